#pragma once
// Rotamint's main window: five tabs over the three stores.
//
// The house: Toban.cpp holds the start-up, the tabs, the unsaved-changes guard and the table of
// the three stores (marker, questions, load, save, revert). Each tab is a room of its own file,
// which defines the tab's struct (its widgets and its state) and the tab's handlers:
//   TobanViews.cpp     DutyViewTab, PersonViewTab: the views by duty and by person, the exports
//   TobanGroups.cpp    GroupsTab: the group editor (its controls built by GroupsForm)
//   TobanMembers.cpp   MembersTab: the member editor (its controls built by MembersForm)
//   TobanCalendar.cpp  CalendarTab: the calendar editor (its controls built by CalendarForm)
//   TobanSubstitutes.cpp SubstituteRoom: the substitutes' menu on the view by duty (with the
//                      undo of the last substitute change), their dialogs and list (a view of
//                      SubstituteTableModel); every edit of them goes through changeSubstitutes
//   TobanHistory.cpp   undo and redo: the window's side of its EditHistory (the editors run
//                      each user action through recordIn, with the action's name)
// This header names the structs only, so a control added to one tab recompiles that tab alone.
// A recorded edit marks its store through the history (a step leaves it changed, an undo back to
// the file clean) or markChanged(); no editor touches a marker panel, which only shows the
// store's state. Beside the rooms, three pieces that know no tab: EditHistory (the undo
// history, named steps), the models (StoreListModel: the member names and group titles every
// list shows; SubstituteTableModel: the list of substitutes), held by StoreModels, which each
// edit, undo, redo, load and save tells what changed and every view follows by itself, and the
// forms that build a tab's controls (EditorPageForm: an editor page's save bar and marker;
// GroupsForm, MembersForm, CalendarForm).
#include <QPoint>
#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "store/Date.h"
#include "store/EditResult.h"
#include "EditHistory.h"
#include "EditorPageForm.h"
#include "StoreModels.h"
#include "MessageBoxes.h"
#include "store/Store.h"
#include "store/StoreResult.h"

class QLabel;
class QPushButton;

class QPlainTextEdit;

namespace rotamint {

class OpenFolderMark;
class PageControl;
class TFrame2;
enum class MemberMove;

// The three stores, in the order the guard asks about them.
enum class StoreId { Calendar, Members, Groups };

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
    // Whether a store has unsaved changes; its editor tab's marker shows "変更あり" while it has.
    void markChanged(StoreId store);
    bool changed(StoreId store) const;

    void TobanView1();
    void TobanView2();

    // Every edit of the substitutes: runs it on the store; a refusal is shown and changes
    // nothing; a change marks the duty groups changed (the substitutes are saved with them) and
    // refreshes both views and the list. True when it changed.
    bool changeSubstitutes(const std::function<EditResult(Store&)>& edit);
    // Runs an edit of the duty groups' store (the substitutes are part of it) as one step of
    // its undo history.
    void recordGroupChange(const std::function<void()>& edit);

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool warmUpAsked_ = false;
    struct StoreEntry;
    struct DutyViewTab;
    struct PersonViewTab;
    struct GroupsTab;
    struct MembersTab;
    struct CalendarTab;
    struct SubstituteRoom;
    // Each tab's file defines how its struct is destroyed, so this header needs no definition.
    struct TabDeleter {
        void operator()(DutyViewTab* t) const;
        void operator()(PersonViewTab* t) const;
        void operator()(GroupsTab* t) const;
        void operator()(MembersTab* t) const;
        void operator()(CalendarTab* t) const;
        void operator()(SubstituteRoom* t) const;
    };
    template <class T>
    using TabPtr = std::unique_ptr<T, TabDeleter>;

    // An editor tab's page as Toban.cpp builds it (the save bar and the marker), for the tab's
    // file to fill.
    using EditorPage = EditorPageForm;

    // ---- Toban.cpp: start-up, tabs, guard, the stores -----------------------------------
    void buildWindow();
    void keepOnScreen();
    EditorPage buildEditorPage(StoreId store);
    void setChanged(StoreId store, bool changed);
    void FormCreate();
    void FormShow();
    void FormPaint();
    bool FormClose();
    bool PageControl1Changing();
    void PageControl1Change(int index);
    std::optional<StoreId> shownEditor() const;  // the store whose editor tab is shown
    void saveButtonClick(StoreId store);
    void reloadButtonClick(StoreId store);

    StoreEntry& entry(StoreId store) const;
    bool loadStore(StoreId store);
    bool tookLoad(StoreId store, const StoreResult& result);
    bool saveStore(StoreId store);
    bool revertStore(StoreId store);
    void loadFailedIn(StoreId store, const StoreResult& result);
    void askOthersAfterLoadFailure();
    void requestClose();
    ui::BoxAnswer askSave(StoreId store, bool withCancel);
    void showError(const std::string& cp932Text, const std::string& cp932Detail = {});
    // The box an editor's answer asks for (EditResult::box), if any.
    void showOutcomeBox(const EditResult& r);
    // What a store's changes touch, for the models (StoreModels::tell): every place that
    // changes the store tells them, and every view follows them by itself.
    StoreParts partsOf(StoreId store) const;
    using Writer = std::function<StoreResult(Store&, const std::filesystem::path&, SaveConsent)>;
    enum class WriteOutcome { Written, ReadAgain, NotWritten };
    WriteOutcome writeStore(StoreId store, const Writer& write);
    // A group save took the member list someone else saved (StoreResult::membersReloaded).
    void membersTakenFromFile();
    void tellIfOpenElsewhere();

    // ---- TobanViews.cpp: the two views and the exports ----------------------------------
    QWidget* buildDutyViewTab();
    QWidget* buildPersonViewTab();
    void TabSheet1Show();
    void TabSheet2Show();
    void DateTimePicker1CloseUp();
    void DateTimePicker1KeyUp();
    void dutyViewDateChanged();  // a refresh for a new date alone, keeping what the date does not change
    void showDutyRows();         // TobanView1 without forgetting the substitutes' index
    void DateTimePicker2CloseUp();
    void DateTimePicker2KeyUp();
    void ComboBox2Change();
    void Button29Click();
    void Button1Click();
    void copyThroughMemo(const std::string& cp932Text);
    void selectExportGroup(int group);  // TobanList2's line, as the group titles change
    void dutyMemberMenu(TFrame2* frame, int position, QPoint globalPos);

    // ---- TobanGroups.cpp: the group editor ----------------------------------------------
    void buildGroupsTab(const EditorPage& page);
    void TobView();  // both group lists from the group table, the first group selected
    void TobShow(int g);
    void TobanListChange();
    void groupsPageShown();
    // Once, after the window's first paint, while it waits for the user: the group page drawn
    // where no one sees it, so that its first showing finds Qt's first paint of it done.
    void warmGroupsPage();
    void warmSubstituteList();  // the list made, its window too, and drawn once, not opened
    void showRowFrames();
    void fillRowFrame(QWidget* frame, int row);
    void wireRowFrame(QWidget* frame);
    void orderGroupsTabChain();
    struct GroupsSeen;
    void applyEdit(const EditResult& r, const GroupsSeen& before);
    void groupsStoreChanged(StoreParts parts);
    void selectShownGroup();  // in the editor's group list
    void Wakuset();
    void Button17Click();
    void Button18Click();
    void Button26Click();
    void Button25Click();
    void Button9Click();
    void HanNextClick();
    void HanPrevClick();
    void TobTitleEdited();
    void CtrlEnter(int r);
    void TobanNameKeyUp(int r);
    void HanNameKeyUp(int r);
    void TobanUpClick(int r);
    void TobanDownClick(int r);
    void HanUpClick(int r);
    void HanDownClick(int r);
    void MemAddClick(int r);
    void MemDelClick(int r);
    void Cycle1KeyDown();
    void Cycle1KeyUp();
    void RadioButtonClick();
    void CheckBox1Click();
    void DateTimePicker4Change();
    void DateTimePicker4KeyUp();

    // ---- TobanMembers.cpp: the member editor --------------------------------------------
    void buildMembersTab(const EditorPage& page);
    void MemView();  // every member list of the window from the member table
    void MemShow(int index);
    void MemberListClick();  // also the click handler of the group editor's MemberList2
    void MemButton1Click();
    void MemButton2Click();
    void MemButton3Click();
    void MemButton4Click();
    void MemButton5Click();
    void MemButton6Click();
    void MemButton7Click();
    void MemButton8Click();
    int selectedMember() const;
    QString typedMember() const;
    // The core's answer to an edit (MemberEditing.h): its box, then the member it selects.
    void applyMemberChange(const EditResult& change);
    void moveSelectedMember(MemberMove move);
    void memberEdit(int step, const std::function<EditResult()>& op);  // step: MembersForm::stepName

    // ---- TobanCalendar.cpp: the calendar editor -----------------------------------------
    void buildCalendarTab(const EditorPage& page);
    void Deco(Date date);    // the month of the date, or the loaded month nearest to it
    void CalRead();          // the grid, the title and the six counts from the shown month
    void SiteiNen();         // CalD5 and CalD6
    void calendarReloaded();  // the shown month again, from the reloaded table
    void PanelClick(int cell);  // cell 0..41 (Cal1..Cal42)
    void PanelDblClick(int cell);
    void NenMaeClick();
    void TukiMaeClick();
    void TukiTugiClick();
    void NenTugiClick();
    void DateTimePicker3Change();
    void stepMonth(int step);  // a MonthStep, keeping the keyboard on the same day

    // ---- TobanSubstitutes.cpp: substitutes and swaps ------------------------------------
    void buildSubstitutes(QWidget* dutyTab);
    // The menu of the member at `position` of team `team` of group `group` in the view by duty.
    void showMemberMenu(int group, int team, Date day, int position, QPoint globalPos);
    // mode: SubstituteDialog::Mode; entry: the entry a change starts from.
    void openSubstituteDialog(int mode, int group, int64_t absent, Date day, int entry = -1);
    void openSubstituteList();
    void makeSubstituteList();  // the list dialog, once; hidden
    // 不在を登録…: member (1-based, 0 for none chosen) away from the day on, every group's duties.
    void openAbsenceDialog(int64_t member, Date day);
    void removeSubstituteAsked(int entry);
    // 取り消す in the member menu: of a swap, asks whether both days go (the default) or this one.
    void cancelSubstituteAsked(int entry);
    // The dialogs' checks of a cover: refused (with the reason) where the cover already serves in
    // the group that day, asked where the cover holds a duty of another group then.
    bool coverFits(const Substitute& e, int ignoreEntry);
    // The name of a substitute change in the groups' history; the view by duty's Ctrl+Z and
    // 元に戻す take back such a step and no other.
    static inline const QString kSubstituteStep = QStringLiteral("代理・交代");
    bool substituteChangeToUndo() const;
    void undoSubstituteChange();
    void substituteListChanged(bool changed);  // the groups' marker, shown in the open list too

    // ---- TobanHistory.cpp: undo and redo --------------------------------------------------
    // Where the editor of a store stood (the shown group and row, the selected member, the
    // shown month and day): an undo or redo shows the place of its step.
    using HistoryPlace = EditHistory::Place;
    void buildHistory();
    StorePart partOf(StoreId store) const;  // Toban.cpp, from the store table
    EditHistory::Editor historyEditor(StoreId store);
    void showHistoryStep(StoreId store, HistoryPlace place);  // by the store table's showStep
    // The two buttons in the save bar follow the store's history.
    void addHistoryControls(StoreId store, QPushButton* undo, QPushButton* redo);
    // Runs a user action on the store and keeps what it changed as one step named `name` (none
    // when nothing changed). Steps with the same mergeKey (>= 0) that follow each other become
    // one: the keys typed into one box.
    void recordIn(StoreId store, const QString& name, const std::function<void()>& action, int mergeKey = -1);
    // After a load or a save: the history starts again from what the file holds.
    void clearHistory(StoreId store);
    // Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z in a text box mean the store's undo and redo. A box whose
    // text is stored as it is typed (storeText) never undoes on its own, or the box and the
    // history would part; a box for text not yet given to the store keeps its own undo while
    // it has one.
    void takeHistoryKeys(QWidget* box, bool storeText);
    void historyStep(StoreId store, bool back);
    // Each editor's place and step, named in the store table.
    HistoryPlace groupsPlace() const;  // TobanGroups.cpp
    void showGroupsStep(HistoryPlace place);
    void keepKeyboardInRows(int row, const QString& box);  // the same box of the nearest row
    HistoryPlace membersPlace() const;  // TobanMembers.cpp
    void showMembersStep(HistoryPlace place);
    HistoryPlace calendarPlace() const;  // TobanCalendar.cpp
    void showCalendarStep(HistoryPlace place);
    // TobanGroups.cpp: a group editor operation and its result, recorded as one step.
    void groupEdit(const QString& name, const std::function<EditResult()>& op, int mergeKey = -1);

    std::unique_ptr<Store> store_;
    std::unique_ptr<ui::MessageBoxes> ownBoxes_;
    ui::MessageBoxes* boxes_;
    std::unique_ptr<StoreEntry[]> stores_;
    std::unique_ptr<OpenFolderMark> openMark_;  // held while the window lives

    bool LoadFailed = false;
    std::optional<StoreId> FailedStore;  // whose table is partial after a failed load
    bool formShown_ = false;
    bool failureCloseQueued_ = false;
    bool inFailureClose_ = false;

    PageControl* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    StoreModels* models_ = nullptr;  // every list's model, told of every change of the store
    StoreListModel* memberNames_ = nullptr;  // models_'s
    StoreListModel* groupTitles_ = nullptr;
    // The place an undo or redo shows, once the models know what it changed.
    std::optional<std::pair<StoreId, HistoryPlace>> pendingStep_;

    TabPtr<DutyViewTab> view1_;
    TabPtr<PersonViewTab> view2_;
    TabPtr<GroupsTab> groups_;
    TabPtr<MembersTab> members_;
    TabPtr<CalendarTab> calendar_;
    TabPtr<SubstituteRoom> subs_;
    EditHistory* history_ = nullptr;
};

}  // namespace rotamint
