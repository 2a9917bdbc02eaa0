#pragma once
// The controls of the member editor's page (tab メンバー設定), built and laid out; no behaviour.
// Tmain's member tab (TobanMembers.cpp) is one and wires its handlers to it.
//
//   MembersForm f;
//   f.setupUi(page, memberNames);                 // every control, named as the window describes
//   f.layOut(page->width(), saveBarTop, marker);  // on every resize of the page
#include <QString>
#include <array>
#include <vector>

class QAbstractItemModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QWidget;

namespace rotamint {

struct MembersForm {
    // memberNames feeds MemberList; not owned.
    void setupUi(QWidget* page, QAbstractItemModel* memberNames);
    // The list takes what the window gives beyond the designed size, the name box the width;
    // the buttons keep to the right of the list, the marker beside them.
    void layOut(int pageWidth, int saveBarTop, QLabel* marker);
    // The page's Tab stops as they stand (the save bar not included).
    std::vector<QWidget*> tabStops() const;
    // The position panel and what a screen reader says for it, always the same number.
    void showPosition(const QString& text);
    // A member step is named as the button that made it is read out (0 to 7).
    static QString stepName(int button);

    QLabel* Panel19 = nullptr;
    QListView* MemberList = nullptr;
    QLabel* MemGyoCaption = nullptr;
    QLabel* MemGyo = nullptr;
    QLabel* MemEditCaption = nullptr;
    QLineEdit* MemEdit = nullptr;
    std::array<QPushButton*, 8> MemButton{};  // MemButton1 .. MemButton8
    QLabel* Panel87 = nullptr;
};

}  // namespace rotamint
