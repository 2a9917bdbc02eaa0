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
    enum class MarkLook { Mark, Note };
    void showRow(const QString& title, const QString& duty, const QString& mark, MarkLook look = MarkLook::Mark);

    QFrame* Panel21;
    QLabel* TV2P1;
    QLabel* TV2P2;
    QLabel* TV2P3;

private:
    MarkLook look_ = MarkLook::Mark;
};

}  // namespace rotamint
