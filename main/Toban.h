#pragma once
// Rotamint's main window: five tabs over the three stores. Toban.cpp holds the start-up, the
// tabs, the unsaved-changes guard and the save and reload buttons; TobanViews.cpp the two views
// and the two clipboard exports. The other tabs' editors add their own files.
#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Date.h"
#include "MessageBoxes.h"
#include "Store.h"
#include "StoreResult.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace rotamint {

namespace ui {
class DatePicker;
}  // namespace ui

class PageControl;
class TFrame2;
class TFrame3;

class Tmain : public QWidget {
    Q_OBJECT
public:
    // boxes: where every message box goes; null for the real modal boxes. Not owned.
    explicit Tmain(ui::MessageBoxes* boxes = nullptr, QWidget* parent = nullptr);
    ~Tmain() override;

    Store& store() { return *store_; }
    bool loadFailed() const { return LoadFailed; }

    // The unsaved-changes guard: asks about each changed store (calendar, members, duty groups);
    // true when the caller may leave the tab or close the window.
    bool HozonCheck();

    void TobanView1();
    void TobanView2();

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    enum class StoreId { None, Calendar, Members, Groups };

    // Start-up, tabs, guard (Toban.cpp).
    void buildWindow();
    // The save bar and change marker of an editor tab; each control is named and captioned as given.
    struct SaveBar {
        const char* tab;
        const char* save;
        const char* saveText;
        const char* reload;
        const char* reloadText;
        const char* marker;
        QRect markerPlace;
    };
    QWidget* buildEditorTab(const SaveBar& names, QPushButton*& save, QPushButton*& reload, QLabel*& marker);
    void FormCreate();
    void FormShow();
    void FormPaint();
    bool FormClose();
    bool PageControl1Changing();
    void PageControl1Change(int index);
    void TabSheet1Show();
    void TabSheet2Show();
    void Button3Click();
    void Button4Click();
    void Button7Click();
    void Button10Click();
    void Button12Click();
    void Button13Click();

    // Loads and saves as the window sees them: wait cursor, box, markers, LoadFailed.
    bool loadCalendar();
    bool loadMembers();
    bool loadGroups();
    bool reportSave(const StoreResult& result);
    bool saveCalendar();
    bool saveMembers();
    bool saveGroups(bool validate);
    void loadFailedIn(StoreId store, const std::string& message);
    void revertCalendar();
    void revertGroups();
    void askOthersAfterLoadFailure();
    bool saveMembersBesidePartialGroups();
    void KhnLink(Date date);
    void Deco(Date date);
    void MemView();
    void TobView();
    ui::BoxAnswer askSave(const QString& firstLine, bool withCancel);
    void requestClose();

    // The views and the exports (TobanViews.cpp).
    QWidget* buildView1Tab();
    QWidget* buildView2Tab();
    void DateTimePicker1CloseUp();
    void DateTimePicker1KeyUp();
    void DateTimePicker2CloseUp();
    void DateTimePicker2KeyUp();
    void ComboBox2Change();
    void Button29Click();
    void Button1Click();
    void copyThroughMemo(const std::string& cp932Text);

    std::unique_ptr<Store> store_;
    std::unique_ptr<ui::MessageBoxes> ownBoxes_;
    ui::MessageBoxes* boxes_;

    bool LoadFailed = false;
    StoreId FailedStore = StoreId::None;  // whose table is partial after a failed load
    bool formShown_ = false;
    bool failureCloseQueued_ = false;
    bool inFailureClose_ = false;
    int CurRow = 0;
    Date ShownMonth;  // day 0 until a month has been shown
    int KhnIndex = 0;
    std::array<std::string, 7> WeekdayNames;

    PageControl* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QWidget* TabSheet5 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    ui::DatePicker* DateTimePicker1 = nullptr;
    QScrollArea* ScrollBox2 = nullptr;
    TFrame2* TFrame2X = nullptr;
    QComboBox* TobanList2 = nullptr;
    QPushButton* Button29 = nullptr;
    std::vector<TFrame2*> frames1_;

    ui::DatePicker* DateTimePicker2 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    TFrame3* TFrame3X = nullptr;
    QPushButton* Button1 = nullptr;
    std::vector<TFrame3*> frames2_;

    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button10 = nullptr;
    QPushButton* Button12 = nullptr;
    QPushButton* Button13 = nullptr;
    QLabel* Info3 = nullptr;
    QLabel* Info4 = nullptr;
    QLabel* Info5 = nullptr;
};

}  // namespace rotamint
