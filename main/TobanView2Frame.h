#pragma once
// One row of the view by person: group title, duty, and the mark "当番" / "開始前" / "範囲外" /
// nothing.
#include <QFrame>

class QLabel;

namespace rotamint {

class TFrame3 : public QFrame {
    Q_OBJECT
public:
    explicit TFrame3(QWidget* parent);

    // A note is not a mark: "範囲外" says the date cannot be told, and must not read as a duty.
    // Covering (代理) and Away (代理あり) have colours of their own; their detail (whom the mark
    // is about) is the panel's tooltip and part of what a screen reader says.
    enum class MarkLook { Mark, Note, Covering, Away };
    void showRow(const QString& title, const QString& duty, const QString& mark, MarkLook look = MarkLook::Mark,
                 const QString& detail = {});

    QFrame* Panel21;
    QLabel* TV2P1;
    QLabel* TV2P2;
    QLabel* TV2P3;

private:
    MarkLook look_ = MarkLook::Mark;
};

}  // namespace rotamint
