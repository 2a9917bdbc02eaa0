#pragma once
// One row of the view by person: group title, duty, and the mark "当番" / "開始前" / nothing.
#include <QFrame>

class QLabel;

namespace rotamint {

class TFrame3 : public QFrame {
    Q_OBJECT
public:
    explicit TFrame3(QWidget* parent);

    void showRow(const QString& title, const QString& duty, const QString& mark);

    QFrame* Panel21;
    QLabel* TV2P1;
    QLabel* TV2P2;
    QLabel* TV2P3;
};

}  // namespace rotamint
