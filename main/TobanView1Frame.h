#pragma once
// One row of the view by duty: group title, duty, the team holding it and the team's members.
#include <QFrame>
#include <QStringList>

class QLabel;
class QListWidget;

namespace rotamint {

class TFrame2 : public QFrame {
    Q_OBJECT
public:
    explicit TFrame2(QWidget* parent);

    // Rewrites the row; unchanged texts and lists are left alone.
    void showRow(const QString& title, const QString& duty, const QString& team, const QStringList& members);
    QStringList memberNames() const;

    QFrame* Panel21;
    QLabel* TV1P1;
    QLabel* TV1P2;
    QLabel* TV1P3;
    QListWidget* TV1List;  // a real list, so a screen reader reads one name at a time
};

}  // namespace rotamint
