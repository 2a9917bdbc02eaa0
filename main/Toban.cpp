#include "Toban.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <array>
#include <functional>

#include "AppSetup.h"
#include "files/CalendarFile.h"
#include "calendar/Clock.h"
#include "files/GroupFile.h"
#include "files/MemberFile.h"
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

constexpr std::array<StoreId, 3> kGuardOrder{StoreId::Calendar, StoreId::Members, StoreId::Groups};
}  // namespace

// One store as the window sees it: its editor tab's marker and buttons, its questions, how it is
// read and written, and what the window refills after a load.
struct Tmain::StoreEntry {
    StoreId id;
    const char* tab;
    const char* tabCaption;
    const char* saveButton;
    const char* saveCaption;
    const char* reloadButton;
    const char* reloadCaption;
    const char* markerName;
    QRect markerPlace;
    QString unsavedLine;   // the guard's question, before "保存しますか？"
    QString saveQuestion;  // the save button's question
    std::function<StoreResult(Store&, const std::filesystem::path&)> read;
    std::function<StoreResult(Store&, const std::filesystem::path&, SaveConsent)> write;
    void (Tmain::*refill)();  // lists that show the store, after every load; may be null
    QLabel* marker = nullptr;
};

Tmain::Tmain(ui::MessageBoxes* boxes, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      store_(std::make_unique_for_overwrite<Store>()) {
    if (boxes == nullptr) ownBoxes_ = std::make_unique<ui::QtMessageBoxes>(this);
    boxes_ = boxes != nullptr ? boxes : ownBoxes_.get();
    stores_.reset(new StoreEntry[3]{
        {StoreId::Calendar, "TabSheet4", "カレンダー設定", "Button10", "カレンダー保存", "Button7", "カレンダー再読込",
         "Info5", {16, 276, 308, 25}, QStringLiteral("カレンダーの変更が保存されていません、"),
         QStringLiteral("カレンダーデータを保存しますか？"), CalLoad, CalSaveConsented, nullptr},
        {StoreId::Members, "TabSheet5", "メンバー設定", "Button13", "メンバー保存", "Button12", "メンバー再読込", "Info4",
         {352, 228, 173, 25}, QStringLiteral("メンバーの変更が保存されていません、"),
         QStringLiteral("メンバーデータを保存しますか？"), MemLoad, MemSaveConsented, &Tmain::MemView},
        {StoreId::Groups, "TabSheet3", "当番グループ設定", "Button4", "当番グループ保存", "Button3",
         "当番グループ再読込", "Info3", {440, 348, 177, 21}, QStringLiteral("当番グループの変更が保存されていません、"),
         QStringLiteral("当番グループデータを保存しますか？"), TobLoad, TobSaveConsented, &Tmain::TobView},
    });
    buildWindow();
    FormCreate();
}

Tmain::~Tmain() {
    // The tabs' widgets go first, while the structs their signals reach are still there.
    delete PageControl1;
    PageControl1 = nullptr;
}

Tmain::StoreEntry& Tmain::entry(StoreId store) const { return stores_[static_cast<size_t>(store)]; }

void Tmain::markChanged(StoreId store) { entry(store).marker->setText(QStringLiteral("変更あり")); }

bool Tmain::changed(StoreId store) const { return !entry(store).marker->text().isEmpty(); }

// ---- the window ---------------------------------------------------------------------------

void Tmain::buildWindow() {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Rotamint"));
    setFont(ui::japaneseFont(15));
    resize(kDesignSize);
    setMinimumSize(kDesignSize);

    PageControl1 = new PageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, 0, 629, 437);
    PageControl1->tabBar()->setElideMode(Qt::ElideNone);
    PageControl1->tabBar()->setUsesScrollButtons(false);
    PageControl1->tabBar()->setFont(ui::japaneseFont(14));

    TabSheet1 = buildDutyViewTab();
    TabSheet2 = buildPersonViewTab();
    TabSheet3 = buildEditorPage(StoreId::Groups);
    TabSheet5 = buildEditorPage(StoreId::Members);
    TabSheet4 = buildEditorPage(StoreId::Calendar);
    buildGroupsTab(TabSheet3);
    buildMembersTab(TabSheet5);
    buildCalendarTab(TabSheet4);
    PageControl1->addTab(TabSheet1, QStringLiteral("　【 当番別で見る 】　"));
    PageControl1->addTab(TabSheet2, QStringLiteral("　【 個人別で見る 】　"));
    for (StoreId id : {StoreId::Groups, StoreId::Members, StoreId::Calendar}) {
        const StoreEntry& e = entry(id);
        PageControl1->addTab(e.id == StoreId::Groups ? TabSheet3 : e.id == StoreId::Members ? TabSheet5 : TabSheet4,
                             QString::fromUtf8(e.tabCaption));
    }

    PageControl1->setChanging([this] { return PageControl1Changing(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, &Tmain::PageControl1Change);
}

// An editor tab's page: the save bar at its foot with the save and reload buttons and two
// disabled ones without caption, and the store's change marker. The tab's file fills the rest.
QWidget* Tmain::buildEditorPage(StoreId store) {
    StoreEntry& e = entry(store);
    auto* tab = new QWidget;
    tab->setObjectName(QLatin1String(e.tab));
    auto* bar = new QFrame(tab);
    bar->setObjectName(QStringLiteral("SaveBar"));
    bar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bar->setGeometry(8, 369, 605, 33);  // a few pixels up: this tab bar is taller than the designed one
    auto button = [bar](const char* objectName, const char* text, int left) {
        auto* b = new QPushButton(text ? QString::fromUtf8(text) : QString(), bar);
        if (objectName) b->setObjectName(QLatin1String(objectName));
        b->setGeometry(left, 4, 141, 25);
        b->setEnabled(text != nullptr);
        return b;
    };
    connect(button(e.saveButton, e.saveCaption, 16), &QPushButton::clicked, this, [this, store] { saveButtonClick(store); });
    connect(button(e.reloadButton, e.reloadCaption, 160), &QPushButton::clicked, this,
            [this, store] { reloadButtonClick(store); });
    button(nullptr, nullptr, 304);
    button(nullptr, nullptr, 448);
    e.marker = new QLabel(tab);
    e.marker->setObjectName(QLatin1String(e.markerName));
    e.marker->setGeometry(e.markerPlace);
    e.marker->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    e.marker->setAlignment(Qt::AlignCenter);
    QPalette pal = e.marker->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    e.marker->setPalette(pal);
    return tab;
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
    for (StoreId id : kGuardOrder)
        if (!loadStore(id)) return;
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
            if (id == StoreId::Members && FailedStore == StoreId::Groups) {
                // The member save rewrites "toban.txt" too, which would drop the unread groups.
                writeStore(id, MemSaveBesidePartialGroupsConsented);
            } else {
                saveStore(id, true);
            }
        }
        entry(id).marker->clear();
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
            case ui::BoxAnswer::Yes: result = saveStore(id, true) && result; break;
            case ui::BoxAnswer::No: revertStore(id); break;
            default: result = false; break;
        }
        if (LoadFailed) return true;
    }
    return result;
}

// ---- save and reload buttons ------------------------------------------------------------

// A save button does nothing while its store is unchanged; the duty groups are checked before
// the question, so the user is not asked about a save that cannot happen.
void Tmain::saveButtonClick(StoreId store) {
    if (!changed(store)) return;
    if (store == StoreId::Groups) {
        if (const auto errors = TobCheck(*store_)) {
            showError(*errors);
            return;
        }
    }
    if (boxes_->show(ui::BoxKind::Information, entry(store).saveQuestion, ui::BoxButtons::YesNo) == ui::BoxAnswer::Yes)
        saveStore(store, false);
}

// A reload button discards the store's unsaved changes without asking.
void Tmain::reloadButtonClick(StoreId store) {
    if (store == StoreId::Members) {
        if (!loadStore(store)) return;
        MemShow(0);
        return;
    }
    revertStore(store);
}

// ---- loads, saves and reverts -----------------------------------------------------------

QStringList Tmain::memberNames() const {
    QStringList names;
    names.reserve(store_->MemCount);
    for (int i = 0; i < store_->MemCount; ++i) names << ui::fromSj(store_->MemTable[static_cast<size_t>(i)]);
    return names;
}

QStringList Tmain::groupTitles() const {
    QStringList titles;
    titles.reserve(store_->TobCount);
    for (int g = 0; g < store_->TobCount; ++g) titles << ui::fromSj(store_->TobTable[static_cast<size_t>(g)].Title);
    return titles;
}

void Tmain::showError(const std::string& cp932Text, const std::string& cp932Detail) {
    if (cp932Detail.empty()) boxes_->error(ui::fromSj(cp932Text));
    else boxes_->error(ui::fromSj(cp932Text), ui::fromSj(cp932Detail));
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
        if (r.kind == StoreResult::Kind::ChangedOnDisk) {
            const QString text = ui::fromSj(r.message) + QStringLiteral("\r\rはい: 上書きして保存します\rいいえ: ファイルを読み直します（この変更は失われます）\rキャンセル: 保存しません");
            switch (boxes_->showDetailed(ui::BoxKind::Warning, text, ui::fromSj(r.detail), ui::BoxButtons::YesNoCancel)) {
                case ui::BoxAnswer::Yes: consent.overwriteOthersChange = true; continue;
                case ui::BoxAnswer::No: revertStore(store); return WriteOutcome::ReadAgain;
                default: return WriteOutcome::NotWritten;
            }
        }
        if (r.kind == StoreResult::Kind::LostAtLoad) {
            const QString text = ui::fromSj(r.message) + QStringLiteral("\r保存しますか？");
            if (boxes_->showDetailed(ui::BoxKind::Warning, text, ui::fromSj(r.detail), ui::BoxButtons::YesNo) !=
                ui::BoxAnswer::Yes)
                return WriteOutcome::NotWritten;
            consent.writeDespiteLoss = true;
            continue;
        }
        if (!r.ok()) {
            showError(r.message, r.detail);
            return WriteOutcome::NotWritten;
        }
        return WriteOutcome::Written;
    }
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
    StoreEntry& e = entry(store);
    const StoreResult r = [&] {
        ui::WaitCursor wait;
        StoreResult loaded = e.read(*store_, DataFolder());
        if (e.refill != nullptr) (this->*e.refill)();
        return loaded;
    }();
    if (!r.ok()) {
        loadFailedIn(store, r);
        return false;
    }
    // Read, but not whole (a cut title, days past the table's end, a file with LF line ends): the
    // user is told now, and a save will ask before it writes the loss back.
    if (!r.notKept.empty()) boxes_->showDetailed(ui::BoxKind::Warning, ui::fromSj(r.message), ui::fromSj(r.detail), ui::BoxButtons::Ok);
    e.marker->clear();
    return true;
}

// Every failed save is reported, whatever its cause, and leaves its marker set.
bool Tmain::saveStore(StoreId store, bool validate) {
    if (validate && store == StoreId::Groups) {
        if (const auto errors = TobCheck(*store_)) {
            showError(*errors);
            return false;
        }
    }
    switch (writeStore(store, entry(store).write)) {
        case WriteOutcome::NotWritten: return false;
        case WriteOutcome::ReadAgain: return !LoadFailed;
        case WriteOutcome::Written: break;
    }
    entry(store).marker->clear();
    if (store == StoreId::Members) {
        entry(StoreId::Groups).marker->clear();  // the member save also wrote the renumbered groups
        MemView();
    }
    return true;
}

// Reading the file again drops the unsaved changes; the store's tab shows what was read.
void Tmain::revertStore(StoreId store) {
    if (!loadStore(store)) return;
    if (store == StoreId::Calendar) calendarReloaded();
    letWindowRepaint();
    if (store == StoreId::Groups) TobanListChange();
}

}  // namespace rotamint
