#pragma once
// The controls of the group editor's page (tab 当番グループ設定), built and laid out; no
// behaviour. Tmain's group tab (TobanGroups.cpp) holds one and wires its handlers to it; the
// row frames themselves come from the tab's FrameStack, inside ScrollBox3's content.
//
//   GroupsForm f;
//   f.setupUi(page, groupTitles, memberNames);  // every control, named as the window describes
//   f.layOut(page->width(), saveBarTop, marker);  // on every resize of the page
#include <vector>

class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QWidget;

namespace rotamint {

class TNValEdit;
namespace ui {
class DatePicker;
}

struct GroupsForm {
    static constexpr int kFrameLeft = 3;  // row 0's frame in ScrollBox3's content
    static constexpr int kFrameTop = 3;

    // groupTitles feeds TobanList, memberNames MemberList2; neither is owned.
    void setupUi(QWidget* page, QAbstractItemModel* groupTitles, QAbstractItemModel* memberNames);
    // The rows take what the window gives beyond the designed size; the right-hand column and
    // the title's buttons keep to the right edge, the marker stands clear of the save bar.
    void layOut(int pageWidth, int saveBarTop, QLabel* marker);
    // The page's Tab stops before the rows and after them (the save bar not included).
    std::vector<QWidget*> tabBeforeRows() const;
    std::vector<QWidget*> tabAfterRows() const;

    QWidget* page = nullptr;
    QComboBox* TobanList = nullptr;
    QLabel* Panel23 = nullptr;
    QLineEdit* TobTitle = nullptr;
    QPushButton* Button17 = nullptr;
    QPushButton* Button18 = nullptr;
    QPushButton* Button26 = nullptr;
    QFrame* Panel14 = nullptr;
    QScrollArea* ScrollBox3 = nullptr;
    QFrame* Shape1 = nullptr;
    QFrame* TFrameX = nullptr;
    QFrame* Panel16 = nullptr;
    QLabel* Panel25 = nullptr;
    QListView* MemberList2 = nullptr;
    QLabel* Panel31 = nullptr;
    TNValEdit* Cycle1 = nullptr;
    QFrame* Panel32 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QLabel* Panel30 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Panel28 = nullptr;
    ui::DatePicker* DateTimePicker4 = nullptr;
    QPushButton* HanNext = nullptr;
    QPushButton* HanPrev = nullptr;
    QLabel* Panel15 = nullptr;
    QLabel* Hansu = nullptr;
    QPushButton* Button25 = nullptr;
    QPushButton* Button9 = nullptr;
};

}  // namespace rotamint
