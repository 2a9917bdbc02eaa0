#include "Toban.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "AppSetup.h"
#include "EditorPageForm.h"
#include "files/CalendarFile.h"
#include "calendar/Clock.h"
#include "files/GroupFile.h"
#include "files/FolderLoad.h"
#include "files/GroupStoreFiles.h"
#include "files/MemberFile.h"
#include "files/OpenFolderMark.h"
#include "text/Messages.h"
#include "PageControl.h"
#include "text/TextFile.h"
#include "UiText.h"
#include "files/Validation.h"

namespace rotamint {

namespace {
// The designed size of the window: its default and, where the screen allows, its minimum.
constexpr QSize kDesignSize{632, 453};

// Lets pending repaints run, as the reverting steps do before they go on.
void letWindowRepaint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

constexpr size_t kStoreCount = 3;
constexpr std::array<StoreId, kStoreCount> kGuardOrder{StoreId::Calendar, StoreId::Members, StoreId::Groups};
// The editor tabs after the two views, in the order the window shows them.
constexpr std::array<StoreId, kStoreCount> kTabOrder{StoreId::Groups, StoreId::Members, StoreId::Calendar};
}  // namespace

// One store as the window sees it: its editor tab, the tab's marker and buttons, its questions,
// how it is read, checked and written, and what the window does after a load, a save and a
// revert. Everything that differs between the stores is here; the code around the table asks
// no question about which store it holds. Steps that a store does not need are empty.
struct Tmain::StoreEntry {
    using Step = std::function<void(Tmain&)>;

    StoreId id;
    const char* tabCaption;
    EditorPageForm::Names names;  // the page's, its save bar's and its marker's
    QString unsavedLine;   // the guard's question, before "保存しますか？"
    QString saveQuestion;  // the save button's question
    void (Tmain::*build)(const EditorPage&);  // the tab's own controls
    std::function<StoreResult(Store&, const std::filesystem::path&)> read;
    Writer write;  // checks and writes; the core refuses what its checks refuse
    // Checked before the save button asks, so the user is not asked about a save that cannot
    // happen.
    std::function<std::optional<std::string>(const Store&)> checkFirst;
    // Stores whose files this store's save writes as well (the member save rewrites the groups
    // renumbered): saved with it.
    std::vector<StoreId> alsoWrites;
    // The save when one of alsoWrites failed to load: that table holds only part of its file,
    // which must not be written.
    Writer writeBesidePartial;
    Step refill;       // the lists that show the store, after every load
    Step afterSave;    // after the file was written
    Step afterRevert;  // after the file was read again to drop the changes (guard and button)
    Step afterReload;  // the reload button's own step, after the revert
    // Its undo history: the part of the store it keeps, its buttons, where the editor stands
    // and how it shows a step; whether a step must leave no team or substitute naming a member
    // who is not there (the member and group histories are apart).
    StorePart part;
    HistoryPlace (Tmain::*historyPlace)() const;
    void (Tmain::*showStep)(HistoryPlace);
    bool stepChecksMembers;

    QWidget* page = nullptr;
    QLabel* marker = nullptr;
    bool changed = false;  // what the marker shows
};

Tmain::Tmain(ui::MessageBoxes* boxes, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      store_(std::make_unique_for_overwrite<Store>()) {
    if (boxes == nullptr) ownBoxes_ = std::make_unique<ui::QtMessageBoxes>(this);
    boxes_ = boxes != nullptr ? boxes : ownBoxes_.get();
    // Indexed by StoreId.
    stores_.reset(new StoreEntry[kStoreCount]{
        {.id = StoreId::Calendar, .tabCaption = "カレンダー設定",
         .names = {.page = "TabSheet4", .save = "Button10", .saveCaption = "カレンダー保存", .reload = "Button7",
                   .reloadCaption = "カレンダー再読込", .undo = "CalendarUndo", .redo = "CalendarRedo", .marker = "Info5",
                   .markerPlace = {16, 276, 308, 25}},
         .unsavedLine = QStringLiteral("カレンダーの変更が保存されていません、"),
         .saveQuestion = QStringLiteral("カレンダーデータを保存しますか？"), .build = &Tmain::buildCalendarTab,
         .read = [](Store& s, const std::filesystem::path& d) { return CalLoad(s, d); }, .write = CalSaveConsented, .checkFirst = {}, .alsoWrites = {}, .writeBesidePartial = {},
         .refill = {}, .afterSave = {}, .afterRevert = [](Tmain& w) { w.calendarReloaded(); }, .afterReload = {},
         .part = StorePart::Calendar,
         .historyPlace = &Tmain::calendarPlace, .showStep = &Tmain::showCalendarStep, .stepChecksMembers = false},
        {.id = StoreId::Members, .tabCaption = "メンバー設定",
         .names = {.page = "TabSheet5", .save = "Button13", .saveCaption = "メンバー保存", .reload = "Button12",
                   .reloadCaption = "メンバー再読込", .undo = "MembersUndo", .redo = "MembersRedo", .marker = "Info4",
                   .markerPlace = {352, 228, 173, 25}},
         .unsavedLine = QStringLiteral("メンバーの変更が保存されていません、"),
         .saveQuestion = QStringLiteral("メンバーデータを保存しますか？"), .build = &Tmain::buildMembersTab,
         .read = MemReload, .write = MemSaveConsented, .checkFirst = {}, .alsoWrites = {StoreId::Groups},
         .writeBesidePartial = MemSaveBesidePartialGroupsConsented, .refill = [](Tmain& w) { w.MemView(); },
         // The renumbered groups show their members by the new numbers.
         .afterSave = [](Tmain& w) { w.MemView(); },
         // The guard's revert leaves no member selected, so nothing is moved by mistake.
         .afterRevert = [](Tmain& w) { w.MemShow(-1); }, .afterReload = [](Tmain& w) { w.MemShow(0); },
         .part = StorePart::Members,
         .historyPlace = &Tmain::membersPlace, .showStep = &Tmain::showMembersStep, .stepChecksMembers = true},
        {.id = StoreId::Groups, .tabCaption = "当番グループ設定",
         .names = {.page = "TabSheet3", .save = "Button4", .saveCaption = "当番グループ保存", .reload = "Button3",
                   .reloadCaption = "当番グループ再読込", .undo = "GroupsUndo", .redo = "GroupsRedo", .marker = "Info3",
                   .markerPlace = {440, 348, 177, 21}},
         .unsavedLine = QStringLiteral("当番グループの変更が保存されていません、"),
         .saveQuestion = QStringLiteral("当番グループデータを保存しますか？"), .build = &Tmain::buildGroupsTab,
         // With the substitutes (daiko.txt), which name groups by title: read and written together.
         .read = GroupStoreReload, .write = GroupStoreSaveConsented,
         .checkFirst = [](const Store& s) { return TobCheck(s); }, .alsoWrites = {}, .writeBesidePartial = {},
         .refill = [](Tmain& w) { w.TobView(); }, .afterSave = {},
         .afterRevert = [](Tmain& w) { w.TobanListChange(); }, .afterReload = {},
         .part = StorePart::Groups,
         .historyPlace = &Tmain::groupsPlace, .showStep = &Tmain::showGroupsStep, .stepChecksMembers = true},
    });
    buildWindow();
    FormCreate();
}

Tmain::~Tmain() {
    // The tabs' widgets go first, while the structs their signals reach are still there.
    delete PageControl1;
    PageControl1 = nullptr;
    delete history_;
    history_ = nullptr;
}

Tmain::StoreEntry& Tmain::entry(StoreId store) const { return stores_[static_cast<size_t>(store)]; }

StorePart Tmain::partOf(StoreId store) const { return entry(store).part; }

EditHistory::Editor Tmain::historyEditor(StoreId store) {
    const StoreEntry& e = entry(store);
    return {.place = [this, &e] { return (this->*e.historyPlace)(); },
            // Shown once the models have been told what the step changed (historyStep).
            .show = [this, store](HistoryPlace p) { pendingStep_ = {store, p}; },
            .checksMembers = e.stepChecksMembers};
}

void Tmain::showHistoryStep(StoreId store, HistoryPlace place) { (this->*entry(store).showStep)(place); }

void Tmain::setChanged(StoreId store, bool changed) {
    StoreEntry& e = entry(store);
    e.changed = changed;
    e.marker->setText(changed ? QStringLiteral("変更あり") : QString());
    if (store == StoreId::Groups) substituteListChanged(changed);
}

void Tmain::markChanged(StoreId store) { setChanged(store, true); }

bool Tmain::changed(StoreId store) const { return entry(store).changed; }

// ---- the window ---------------------------------------------------------------------------

void Tmain::buildWindow() {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Rotamint"));
    setFont(ui::japaneseFont(15));
    resize(kDesignSize);
    setMinimumSize(kDesignSize);

    models_ = new StoreModels(*store_, this);
    memberNames_ = models_->memberNames();
    groupTitles_ = models_->groupTitles();

    PageControl1 = new PageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, 0, 629, 437);
    PageControl1->tabBar()->setElideMode(Qt::ElideNone);
    PageControl1->tabBar()->setUsesScrollButtons(false);
    PageControl1->tabBar()->setFont(ui::japaneseFont(14));

    buildHistory();  // before the editor pages, which hold its buttons
    TabSheet1 = buildDutyViewTab();
    TabSheet2 = buildPersonViewTab();
    PageControl1->addTab(TabSheet1, QStringLiteral("　【 当番別で見る 】　"));
    PageControl1->addTab(TabSheet2, QStringLiteral("　【 個人別で見る 】　"));
    for (StoreId id : kTabOrder) {
        const StoreEntry& e = entry(id);
        (this->*e.build)(buildEditorPage(id));
        PageControl1->addTab(e.page, QString::fromUtf8(e.tabCaption));
    }

    PageControl1->setChanging([this] { return PageControl1Changing(); });

    // Ctrl+S saves the store of the tab on show, the same way as its save button.
    auto* save = new QShortcut(QKeySequence::Save, this);
    save->setContext(Qt::WindowShortcut);
    connect(save, &QShortcut::activated, this, [this] {
        if (const auto id = shownEditor()) saveButtonClick(*id);
    });
    connect(PageControl1, &PageControl::changed, this, &Tmain::PageControl1Change);
}

std::optional<StoreId> Tmain::shownEditor() const {
    const QWidget* shown = PageControl1->currentWidget();
    for (StoreId id : kTabOrder)
        if (shown != nullptr && entry(id).page == shown) return id;
    return std::nullopt;
}

// An editor tab's page: the save bar at its foot with the save, reload, undo and redo buttons,
// and the store's change marker. The tab's file fills the rest.
Tmain::EditorPage Tmain::buildEditorPage(StoreId store) {
    StoreEntry& e = entry(store);
    EditorPageForm form;
    form.setupUi(e.names);
    e.page = form.page;
    e.marker = form.marker;
    connect(form.save, &QPushButton::clicked, this, [this, store] { saveButtonClick(store); });
    connect(form.reload, &QPushButton::clicked, this, [this, store] { reloadButtonClick(store); });
    addHistoryControls(store, form.undo, form.redo);
    return form;
}

// The page control fills the window; each tab lays out its own page when the page resizes.
void Tmain::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (PageControl1 != nullptr) PageControl1->setGeometry(0, 0, width() - 3, height() - 16);
}

// The designed size where the screen has room for it; on a small (or magnified) screen the window
// gets smaller rather than its title bar and tabs leaving the screen.
void Tmain::keepOnScreen() {
    const QScreen* s = screen();
    if (s == nullptr) return;
    const QRect avail = s->availableGeometry();
    const QSize room = avail.size() - QSize(16, 48);  // the frame the window manager draws
    setMinimumSize(kDesignSize.boundedTo(room));
    resize(size().boundedTo(room).expandedTo(minimumSize()));
    QRect frame = frameGeometry();
    frame.moveCenter(avail.center());
    frame.moveTop(std::max(frame.top(), avail.top()));
    frame.moveLeft(std::max(frame.left(), avail.left()));
    move(frame.topLeft());
}

// ---- start-up and closing ---------------------------------------------------------------

void Tmain::FormCreate() {
    LoadFailed = false;
    store_->InitBlank(Clock::today());
    // The folder is read as every program reads it; then each tab takes its store's part, in
    // the order of the loads, and the first failure ends the start with that tab's error.
    LoadResults each;
    {
        ui::WaitCursor wait;
        loadFolder(*store_, DataFolder(), LoadMode::Repair, nullptr, &each);
    }
    const auto step = [&](LoadStep s) { return std::move(each[static_cast<size_t>(s)]); };
    static_assert(kGuardOrder[0] == StoreId::Calendar && kGuardOrder[1] == StoreId::Members &&
                  kGuardOrder[2] == StoreId::Groups, "the tabs take the loads in the order they ran");
    if (!tookLoad(StoreId::Calendar, step(LoadStep::Calendar))) return;
    if (!tookLoad(StoreId::Members, step(LoadStep::Members))) return;
    if (!tookLoad(StoreId::Groups, joinGroupLoads(step(LoadStep::Groups), step(LoadStep::Substitutes)))) return;
    tellIfOpenElsewhere();
}

// Two windows on one folder each save over the other's work, or are asked to; the second one is
// told at its start, then works as usual.
void Tmain::tellIfOpenElsewhere() {
    const std::filesystem::path dir = DataFolder();
    openMark_ = std::make_unique<OpenFolderMark>(dir);
    if (openMark_->state() != OpenFolderMark::State::OpenElsewhere) return;
    boxes_->info(QStringLiteral("このデータフォルダーは、ほかの Rotamint の画面でも開かれています。\r"
                                "両方で変更すると、後から保存する側で、先に保存された変更を上書きするかどうかを尋ねます。\r") +
                 QString::fromStdString(dir.string()));
}

void Tmain::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (formShown_ || e->spontaneous()) return;
    formShown_ = true;
    keepOnScreen();
    FormShow();
}

void Tmain::FormShow() {
    if (LoadFailed) {
        requestClose();
        return;
    }
    Deco(Clock::today());
    MemShow(0);
    TobShow(0);
    if (PageControl1->currentIndex() != 0) PageControl1->setCurrentIndex(0);  // its show handler runs
    else TabSheet1Show();
}

void Tmain::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    FormPaint();
    if (!warmUpAsked_ && windowHandle() != nullptr && windowHandle()->isExposed()) {
        // After the first paint that reaches the screen, never before it: the start is what the
        // user waits for.
        warmUpAsked_ = true;
        QTimer::singleShot(0, this, [this] {
            warmGroupsPage();
            warmSubstituteList();
        });
    }
}

void Tmain::FormPaint() {
    if (LoadFailed) requestClose();
}

// After a load failure the window closes once the failing action and its box are over.
void Tmain::requestClose() {
    if (failureCloseQueued_) return;
    failureCloseQueued_ = true;
    QTimer::singleShot(0, this, [this] { close(); });
}

void Tmain::closeEvent(QCloseEvent* e) {
    if (FormClose()) e->accept();
    else e->ignore();
}

bool Tmain::FormClose() {
    if (!LoadFailed) {
        const bool mayClose = HozonCheck();
        if (!LoadFailed) return mayClose;
    }
    if (inFailureClose_) return false;  // a repaint during the questions below: the outer close decides
    inFailureClose_ = true;
    askOthersAfterLoadFailure();
    inFailureClose_ = false;
    return true;
}

// The window closes after a failed load, but the other stores' unsaved work is offered for
// saving first. The failed store is never offered: its table holds only what was read.
void Tmain::askOthersAfterLoadFailure() {
    for (StoreId id : kGuardOrder) {
        if (id == FailedStore || !changed(id)) continue;
        if (askSave(id, false) == ui::BoxAnswer::Yes) {
            const StoreEntry& e = entry(id);
            if (std::ranges::find(e.alsoWrites, *FailedStore) != e.alsoWrites.end()) writeStore(id, e.writeBesidePartial);
            else saveStore(id);
        }
        setChanged(id, false);
    }
}

// ---- tabs and the guard -----------------------------------------------------------------

bool Tmain::PageControl1Changing() {
    if (LoadFailed) return true;
    return HozonCheck();
}

void Tmain::PageControl1Change(int index) {
    if (index == PageControl1->indexOf(TabSheet1)) TabSheet1Show();
    else if (index == PageControl1->indexOf(TabSheet2)) TabSheet2Show();
}

ui::BoxAnswer Tmain::askSave(StoreId store, bool withCancel) {
    return boxes_->show(ui::BoxKind::Information, entry(store).unsavedLine + QLatin1Char('\r') + QStringLiteral("保存しますか？"),
                        withCancel ? ui::BoxButtons::YesNoCancel : ui::BoxButtons::YesNo);
}

bool Tmain::HozonCheck() {
    bool result = true;
    // Each marker is read when its turn comes: a member save may just have saved the duty groups.
    // A revert whose load fails ends the guard: the window is closing, and its closing asks about
    // what is left (askOthersAfterLoadFailure).
    for (StoreId id : kGuardOrder) {
        if (!changed(id)) continue;
        switch (askSave(id, true)) {
            case ui::BoxAnswer::Yes: result = saveStore(id) && result; break;
            // A revert that was refused (the teams could not follow the file's members) keeps
            // the changes, and the user on the tab.
            case ui::BoxAnswer::No: result = (revertStore(id) || LoadFailed) && result; break;
            default: result = false; break;
        }
        if (LoadFailed) return true;
    }
    return result;
}

// ---- save and reload buttons ------------------------------------------------------------

// A save button does nothing while its store is unchanged; a store with a check runs it before
// the question, so the user is not asked about a save that cannot happen.
void Tmain::saveButtonClick(StoreId store) {
    const StoreEntry& e = entry(store);
    if (!changed(store)) return;
    if (e.checkFirst) {
        if (const auto errors = e.checkFirst(*store_)) {
            showError(*errors);
            return;
        }
    }
    if (boxes_->show(ui::BoxKind::Information, e.saveQuestion, ui::BoxButtons::YesNo) == ui::BoxAnswer::Yes)
        saveStore(store);
}

// A reload button discards the store's unsaved changes without asking.
void Tmain::reloadButtonClick(StoreId store) {
    if (!revertStore(store)) return;
    if (const auto& step = entry(store).afterReload) step(*this);
}

// ---- loads, saves and reverts -----------------------------------------------------------

StoreParts Tmain::partsOf(StoreId store) const { return StoreParts::of(partOf(store)); }

void Tmain::showError(const std::string& cp932Text, const std::string& cp932Detail) {
    if (cp932Detail.empty()) boxes_->error(ui::fromSj(cp932Text));
    else boxes_->error(ui::fromSj(cp932Text), ui::fromSj(cp932Detail));
}

void Tmain::showOutcomeBox(const EditResult& r) {
    switch (r.box) {
        case EditBox::Information: boxes_->info(QString::fromStdString(r.message)); break;
        case EditBox::Warning: boxes_->warning(QString::fromStdString(r.message)); break;
        case EditBox::None: break;
    }
}

// Writes a store, asking the user where the writer refuses without consent: someone else changed
// the file since it was read (overwrite, read it again and drop this change, or cancel), or the
// store's load did not keep the whole file (write the loss back, or cancel).
Tmain::WriteOutcome Tmain::writeStore(StoreId store, const Writer& write) {
    SaveConsent consent;
    for (;;) {
        const StoreResult r = [&] {
            ui::WaitCursor wait;
            return write(*store_, DataFolder(), consent);
        }();
        if (r.membersReloaded) membersTakenFromFile();
        if (r.kind == StoreResult::Kind::ChangedOnDisk) {
            const QString text = ui::fromSj(r.message) + QStringLiteral("\r\rはい: 上書きして保存します\rいいえ: ファイルを読み直します（この変更は失われます）\rキャンセル: 保存しません");
            // はい replaces the other's save, いいえ drops this one: Enter does neither.
            switch (boxes_->showDetailed(ui::BoxKind::Warning, text, ui::fromSj(r.detail),
                                         ui::BoxButtons::YesNoCancelDefaultCancel)) {
                case ui::BoxAnswer::Yes: consent.overwriteOthersChange = true; continue;
                case ui::BoxAnswer::No: return revertStore(store) ? WriteOutcome::ReadAgain : WriteOutcome::NotWritten;
                default: return WriteOutcome::NotWritten;
            }
        }
        // A link out of the folder (someone may have planted it: the file it names is replaced
        // only when the user, told which file it is, says so) and a load that lost data: a
        // yes-or-no question each, no by default.
        if (bool* agreed = r.kind == StoreResult::Kind::LinkedOutside ? &consent.writeThroughLink
                           : r.kind == StoreResult::Kind::LostAtLoad  ? &consent.writeDespiteLoss
                                                                      : nullptr) {
            const QString text = ui::fromSj(r.message) + QStringLiteral("\r保存しますか？");
            if (boxes_->showDetailed(ui::BoxKind::Warning, text, ui::fromSj(r.detail), ui::BoxButtons::YesNoDefaultNo) !=
                ui::BoxAnswer::Yes)
                return WriteOutcome::NotWritten;
            *agreed = true;
            continue;
        }
        if (!r.ok()) {
            showError(r.message, r.detail);
            return WriteOutcome::NotWritten;
        }
        return WriteOutcome::Written;
    }
}

// The store now holds the members of the file, and the teams and substitutes numbered for them:
// every list that shows members shows those, and no earlier member step would restore them.
void Tmain::membersTakenFromFile() {
    clearHistory(StoreId::Members);
    setChanged(StoreId::Members, false);
    models_->tell(partsOf(StoreId::Members) | partsOf(StoreId::Groups), StoreCause::Load);
    MemView();
}

// The box comes first and the window closes after it: a close while the box is still open would
// take the box away unread.
void Tmain::loadFailedIn(StoreId store, const StoreResult& result) {
    showError(result.message, result.detail);
    LoadFailed = true;
    FailedStore = store;
    if (formShown_) {
        update();
        requestClose();
    }
}

bool Tmain::loadStore(StoreId store) {
    StoreResult loaded = [&] {
        ui::WaitCursor wait;
        return entry(store).read(*store_, DataFolder());
    }();
    return tookLoad(store, std::move(loaded));
}

// What follows a load of one store, from its result.
bool Tmain::tookLoad(StoreId store, const StoreResult& r) {
    const StoreEntry& e = entry(store);
    // A load may carry the other table along (membersReloaded, groupsCarried). A refused
    // reload changed nothing; a failed one leaves a partial table that no view may show
    // before the window closes.
    if (r.ok()) {
        StoreParts parts = partsOf(store);
        if (r.membersReloaded) parts = parts | partsOf(StoreId::Members);
        if (r.groupsCarried) parts = parts | partsOf(StoreId::Groups);
        models_->tell(parts, StoreCause::Load);
    }
    if (e.refill) e.refill(*this);
    // A reload the core refused changed nothing: the store keeps its changes and its history.
    if (r.kind == StoreResult::Kind::Invalid) {
        showError(r.message, r.detail);
        return false;
    }
    clearHistory(store);
    if (r.membersReloaded) membersTakenFromFile();
    if (r.groupsCarried) {
        // The teams name the same people by the numbers of the list read (the group editor's
        // rows follow the models).
        clearHistory(StoreId::Groups);
    }
    if (!r.ok()) {
        loadFailedIn(store, r);
        return false;
    }
    // Read, but not whole (a cut title, days past the table's end, a file with LF line ends): the
    // user is told now, and a save will ask before it writes the loss back.
    if (!r.notKept.empty()) boxes_->showDetailed(ui::BoxKind::Warning, ui::fromSj(r.message), ui::fromSj(r.detail), ui::BoxButtons::Ok);
    setChanged(store, false);
    return true;
}

// Every failed save is reported, whatever its cause (the core's checks included), and leaves
// its marker set.
bool Tmain::saveStore(StoreId store) {
    const StoreEntry& e = entry(store);
    switch (writeStore(store, e.write)) {
        case WriteOutcome::NotWritten: return false;
        case WriteOutcome::ReadAgain: return !LoadFailed;
        case WriteOutcome::Written: break;
    }
    // What the files hold now is where each history starts; the member save also renumbered the
    // teams' lists, so no earlier step of the groups would restore what it showed.
    clearHistory(store);
    setChanged(store, false);
    for (StoreId other : e.alsoWrites) {
        clearHistory(other);
        setChanged(other, false);
    }
    // The member save renumbered the teams and the substitutes.
    StoreParts parts = partsOf(store);
    for (StoreId other : e.alsoWrites) parts = parts | partsOf(other);
    models_->tell(parts, StoreCause::Save);
    if (e.afterSave) e.afterSave(*this);
    return true;
}

// Reading the file again drops the unsaved changes; the store's tab shows what was read, once
// pending repaints have run. False when the load failed.
bool Tmain::revertStore(StoreId store) {
    if (!loadStore(store)) return false;
    letWindowRepaint();
    if (const auto& step = entry(store).afterRevert) step(*this);
    return true;
}

}  // namespace rotamint
