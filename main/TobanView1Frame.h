#pragma once
// One row of the view by duty: group title, duty, the team holding it and the team's members.
#include <QFrame>
#include <QList>
#include <QPoint>
#include <QStringList>

class QLabel;
class QListWidget;

namespace rotamint {

class TFrame2 : public QFrame {
    Q_OBJECT
public:
    explicit TFrame2(QWidget* parent);

    // A place of the member list taken by a substitute: its line, and what a screen reader says.
    struct Covered {
        int position;
        QString spoken;
    };
    // Rewrites the row; unchanged texts and lists are left alone. Covered lines are drawn in
    // their own colour.
    void showRow(const QString& title, const QString& duty, const QString& team, const QStringList& members,
                 const QList<Covered>& covered = {});

signals:
    // The context menu of a member line (right click, the Menu key, Shift+F10): its line and
    // where the menu goes.
    void memberMenuRequested(int position, QPoint globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

public:
    QStringList memberNames() const;

    QFrame* Panel21;
    QLabel* TV1P1;
    QLabel* TV1P2;
    QLabel* TV1P3;
    QListWidget* TV1List;  // a real list, so a screen reader reads one name at a time
};

}  // namespace rotamint
