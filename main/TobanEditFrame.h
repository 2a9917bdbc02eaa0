#pragma once
// One row of the group editor: the duty half (row number, duty name, ▲▼) and the team half (team
// name, ▲▼, the member list with "追加" and "除外"). The frame knows the row it shows and passes
// it with every signal; the window does the rest. Frames are handed from row to row as the user
// scrolls, so the row, the texts and the accessible names are set by setRow() and fill calls.
#include <QFrame>
#include <QStringList>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace rotamint {

class TFrame1 : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 395;  // at the designed size; the frame grows with the window
    static constexpr int kHeight = 77;
    static constexpr int kHalf = 120;   // the duty half, and the team's name half

    explicit TFrame1(QWidget* parent);

    int row() const { return row_; }
    // The row shown, its number in GyoNum, the row in each control's accessible name, and the
    // ▲▼ buttons enabled except where there is no neighbour.
    void setRow(int row, int rowCount);
    // Texts of the row; a box keeps its caret when its text is already the one given.
    void showTexts(const QString& duty, const QString& team, const QStringList& members);
    QStringList memberLines() const;
    // The selected line of the member list, -1 for none.
    int selectedMember() const;
    // Where Tab stops in the row: its two names first, as the eye reads the row, then the
    // buttons that move them, then the members.
    std::vector<QWidget*> tabStops() const;

    QFrame* SetteiBase;
    QFrame* B1_;
    QFrame* B2_;
    QLabel* GyoNum;
    QLabel* TobPanel;
    QLineEdit* TobanName;
    QPushButton* TobanUp;
    QPushButton* TobanDown;
    QLabel* HanPanel;
    QLineEdit* HanName;
    QPushButton* HanUp;
    QPushButton* HanDown;
    QLabel* Panel1;
    QPushButton* MemAdd;
    QPushButton* MemDel;
    QListWidget* HanMemList;

signals:
    void entered(int row);        // a control of the frame got the focus, or Enter was pressed
    void enteredByKey(int row);   // the focus came from the keyboard: the row should be in view
    void dutyKey(int row);        // a key went down or up in TobanName
    void teamKey(int row);        // a key went down or up in HanName
    void dutyEdited(int row);     // TobanName's text changed without a key (input method, paste)
    void teamEdited(int row);
    void dutyUp(int row);
    void dutyDown(int row);
    void teamUp(int row);
    void teamDown(int row);
    void memberAdd(int row);
    void memberRemove(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void layOut();
    int row_ = -1;
};

}  // namespace rotamint
