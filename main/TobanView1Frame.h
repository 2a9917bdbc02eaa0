#pragma once
// One row of the view by duty: group title, duty, the team holding it and the team's members.
#include <QFrame>
#include <QStringList>

class QLabel;

namespace rotamint {

class NameList;

class TFrame2 : public QFrame {
    Q_OBJECT
public:
    explicit TFrame2(QWidget* parent);

    // Rewrites the row; unchanged texts and lists are left alone so that a date change that
    // moves few teams costs little.
    void showRow(const QString& title, const QString& duty, const QString& team, const QStringList& members);

    QFrame* Panel21;
    QLabel* TV1P1;
    QLabel* TV1P2;
    QLabel* TV1P3;
    NameList* TV1List;
};

}  // namespace rotamint
