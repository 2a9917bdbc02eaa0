#include "Toban.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "AppSetup.h"
#include "CalendarFile.h"
#include "Clock.h"
#include "Codec.h"
#include "DatePicker.h"
#include "GroupFile.h"
#include "MemberFile.h"
#include "Messages.h"
#include "PageControl.h"
#include "TextFile.h"
#include "UiText.h"
#include "Validation.h"

namespace rotamint {

namespace {
const QString kChanged = QStringLiteral("変更あり");

bool marked(const QLabel* marker) { return !marker->text().isEmpty(); }

// Lets pending repaints run, as the reverting steps do before they go on.
void letWindowRepaint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
}  // namespace

Tmain::Tmain(ui::MessageBoxes* boxes, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      store_(std::make_unique<Store>()) {
    if (boxes == nullptr) ownBoxes_ = std::make_unique<ui::QtMessageBoxes>(this);
    boxes_ = boxes != nullptr ? boxes : ownBoxes_.get();
    buildWindow();
    FormCreate();
}

Tmain::~Tmain() = default;

void Tmain::buildWindow() {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Rotamint"));
    setFont(ui::japaneseFont(15));
    setFixedSize(632, 453);
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->hide();

    PageControl1 = new PageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, 0, 629, 437);
    PageControl1->tabBar()->setElideMode(Qt::ElideNone);
    PageControl1->tabBar()->setUsesScrollButtons(false);
    PageControl1->tabBar()->setFont(ui::japaneseFont(14));

    TabSheet1 = buildView1Tab();
    TabSheet2 = buildView2Tab();
    TabSheet3 = buildEditorTab({"TabSheet3", "Button4", "当番グループ保存", "Button3", "当番グループ再読込", "Info3",
                                {440, 348, 177, 21}},
                               Button4, Button3, Info3);
    TabSheet5 = buildEditorTab(
        {"TabSheet5", "Button13", "メンバー保存", "Button12", "メンバー再読込", "Info4", {352, 228, 173, 25}}, Button13,
        Button12, Info4);
    TabSheet4 = buildEditorTab(
        {"TabSheet4", "Button10", "カレンダー保存", "Button7", "カレンダー再読込", "Info5", {16, 276, 308, 25}}, Button10,
        Button7, Info5);
    PageControl1->addTab(TabSheet1, QStringLiteral("　【 当番別で見る 】　"));
    PageControl1->addTab(TabSheet2, QStringLiteral("　【 個人別で見る 】　"));
    PageControl1->addTab(TabSheet3, QStringLiteral("当番グループ設定"));
    PageControl1->addTab(TabSheet5, QStringLiteral("メンバー設定"));
    PageControl1->addTab(TabSheet4, QStringLiteral("カレンダー設定"));

    PageControl1->setChanging([this] { return PageControl1Changing(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, &Tmain::PageControl1Change);
    connect(Button3, &QPushButton::clicked, this, &Tmain::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &Tmain::Button4Click);
    connect(Button7, &QPushButton::clicked, this, &Tmain::Button7Click);
    connect(Button10, &QPushButton::clicked, this, &Tmain::Button10Click);
    connect(Button12, &QPushButton::clicked, this, &Tmain::Button12Click);
    connect(Button13, &QPushButton::clicked, this, &Tmain::Button13Click);
}

QWidget* Tmain::buildEditorTab(const SaveBar& names, QPushButton*& save, QPushButton*& reload, QLabel*& marker) {
    auto* tab = new QWidget;
    tab->setObjectName(QLatin1String(names.tab));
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
    save = button(names.save, names.saveText, 16);
    reload = button(names.reload, names.reloadText, 160);
    button(nullptr, nullptr, 304);
    button(nullptr, nullptr, 448);
    marker = new QLabel(tab);
    marker->setObjectName(QLatin1String(names.marker));
    marker->setGeometry(names.markerPlace);
    marker->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    marker->setAlignment(Qt::AlignCenter);
    QPalette pal = marker->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    marker->setPalette(pal);
    return tab;
}

// ---- start-up and closing ---------------------------------------------------------------

void Tmain::FormCreate() {
    LoadFailed = false;
    const Date today = Clock::today();
    DateTimePicker1->setDate(today);
    DateTimePicker2->setDate(today);
    WeekdayNames = {sj("日"), sj("月"), sj("火"), sj("水"), sj("木"), sj("金"), sj("土")};
    store_->InitBlank(today);
    CurRow = 0;
    if (!loadCalendar()) return;
    if (!loadMembers()) return;
    loadGroups();
}

void Tmain::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (formShown_ || e->spontaneous()) return;
    formShown_ = true;
    FormShow();
}

void Tmain::FormShow() {
    if (LoadFailed) {
        requestClose();
        return;
    }
    Deco(Clock::today());
    if (PageControl1->currentIndex() != 0) PageControl1->setCurrentIndex(0);  // its show handler runs
    else TabSheet1Show();
    DateTimePicker1->setFocus();  // the date is what one changes first on this tab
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
    bool yes = false;
    if (FailedStore != StoreId::Calendar && marked(Info5)) {
        yes = askSave(QStringLiteral("カレンダーの変更が保存されていません、"), false) == ui::BoxAnswer::Yes;
        if (yes) saveCalendar();
        Info5->clear();
    }
    if (FailedStore != StoreId::Members && marked(Info4)) {
        yes = askSave(QStringLiteral("メンバーの変更が保存されていません、"), false) == ui::BoxAnswer::Yes;
        if (yes) {
            if (FailedStore == StoreId::Groups) saveMembersBesidePartialGroups();
            else saveMembers();
        }
        Info4->clear();
    }
    if (FailedStore != StoreId::Groups && marked(Info3)) {
        yes = askSave(QStringLiteral("当番グループの変更が保存されていません、"), false) == ui::BoxAnswer::Yes;
        if (yes) saveGroups(true);
        Info3->clear();
    }
}

// A member save rewrites "toban.txt" with the renumbered team lists; with a partly read group
// table that would drop the unread groups. Only a member list that keeps every member's number
// can be saved then, and it is written alone.
bool Tmain::saveMembersBesidePartialGroups() {
    const Store& s = *store_;
    for (int i = 0; i < s.MemCount; ++i) {
        const std::string& key = s.MemKeys[static_cast<size_t>(i)];
        if (!key.empty() && key != std::to_string(i + 1)) {
            boxes_->error(QStringLiteral("当番データが正しく読み取れなかったため、メンバーの番号が変わる変更は保存できません"));
            return false;
        }
    }
    std::string error;
    bool ok = false;
    {
        ui::WaitCursor wait;
        ok = writeFileAtomically(memberFile(DataFolder()), memberBytes(s), error);
    }
    if (!ok) boxes_->error(ui::fromSj(msg::saveFailure(msg::memberSave(), error)));
    return ok;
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

void Tmain::TabSheet1Show() {
    if (!LoadFailed) TobanView1();
}

void Tmain::TabSheet2Show() {
    if (!LoadFailed) TobanView2();
}

ui::BoxAnswer Tmain::askSave(const QString& firstLine, bool withCancel) {
    return boxes_->show(ui::BoxKind::Information, firstLine + QLatin1Char('\r') + QStringLiteral("保存しますか？"),
                        withCancel ? ui::BoxButtons::YesNoCancel : ui::BoxButtons::YesNo);
}

bool Tmain::HozonCheck() {
    bool result = true;
    // A revert whose load fails ends the guard: the window is closing, and its closing asks
    // about what is left (askOthersAfterLoadFailure).
    if (marked(Info5)) {
        switch (askSave(QStringLiteral("カレンダーの変更が保存されていません、"), true)) {
            case ui::BoxAnswer::Yes: result = saveCalendar() && result; break;
            case ui::BoxAnswer::No: revertCalendar(); break;
            default: result = false; break;
        }
        if (LoadFailed) return true;
    }
    if (marked(Info4)) {
        switch (askSave(QStringLiteral("メンバーの変更が保存されていません、"), true)) {
            case ui::BoxAnswer::Yes: result = saveMembers() && result; break;
            case ui::BoxAnswer::No:
                if (loadMembers()) letWindowRepaint();
                break;
            default: result = false; break;
        }
        if (LoadFailed) return true;
    }
    // Checked afresh: a member save may just have saved the duty groups.
    if (marked(Info3)) {
        switch (askSave(QStringLiteral("当番グループの変更が保存されていません、"), true)) {
            case ui::BoxAnswer::Yes: result = saveGroups(true) && result; break;
            case ui::BoxAnswer::No: revertGroups(); break;
            default: result = false; break;
        }
        if (LoadFailed) return true;
    }
    return result;
}

void Tmain::revertCalendar() {
    if (!loadCalendar()) return;
    KhnLink(ShownMonth);
    letWindowRepaint();
}

void Tmain::revertGroups() {
    if (!loadGroups()) return;
    letWindowRepaint();
    CurRow = 0;  // the group editor shows the selected group from its first row
}

// ---- save and reload buttons ------------------------------------------------------------

void Tmain::Button4Click() {
    if (!marked(Info3)) return;
    if (const auto errors = TobCheck(*store_)) {
        boxes_->error(ui::fromSj(*errors));
        return;
    }
    if (boxes_->show(ui::BoxKind::Information, QStringLiteral("当番グループデータを保存しますか？"),
                     ui::BoxButtons::YesNo) == ui::BoxAnswer::Yes)
        saveGroups(false);
}

void Tmain::Button3Click() { revertGroups(); }

void Tmain::Button13Click() {
    if (!marked(Info4)) return;
    if (boxes_->show(ui::BoxKind::Information, QStringLiteral("メンバーデータを保存しますか？"), ui::BoxButtons::YesNo) ==
        ui::BoxAnswer::Yes)
        saveMembers();
}

void Tmain::Button12Click() {
    if (!loadMembers()) return;
    Info4->clear();
}

void Tmain::Button10Click() {
    if (!marked(Info5)) return;
    if (boxes_->show(ui::BoxKind::Information, QStringLiteral("カレンダーデータを保存しますか？"),
                     ui::BoxButtons::YesNo) == ui::BoxAnswer::Yes)
        saveCalendar();
}

void Tmain::Button7Click() {
    if (!loadCalendar()) return;
    KhnLink(ShownMonth);
}

// ---- loads and saves --------------------------------------------------------------------

void Tmain::loadFailedIn(StoreId which, const std::string& message) {
    LoadFailed = true;
    FailedStore = which;
    boxes_->error(ui::fromSj(message));
    if (formShown_) {
        update();
        requestClose();
    }
}

namespace {
// One read or write of a store under the wait cursor; the cursor is back before any box shows.
template <class Io>
StoreResult underWaitCursor(Io&& io) {
    ui::WaitCursor wait;
    return io();
}
}  // namespace

bool Tmain::loadCalendar() {
    const StoreResult r = underWaitCursor([&] { return CalLoad(*store_, DataFolder()); });
    if (!r.ok()) {
        loadFailedIn(StoreId::Calendar, r.message);
        return false;
    }
    Info5->clear();
    return true;
}

bool Tmain::loadMembers() {
    const StoreResult r = underWaitCursor([&] {
        StoreResult loaded = MemLoad(*store_, DataFolder());
        MemView();
        return loaded;
    });
    if (!r.ok()) {
        loadFailedIn(StoreId::Members, r.message);
        return false;
    }
    Info4->clear();
    return true;
}

bool Tmain::loadGroups() {
    const StoreResult r = underWaitCursor([&] {
        StoreResult loaded = TobLoad(*store_, DataFolder());
        TobView();
        return loaded;
    });
    if (!r.ok()) {
        loadFailedIn(StoreId::Groups, r.message);
        return false;
    }
    Info3->clear();
    return true;
}

// Every failed save is reported, whatever its cause, and leaves its marker set.
bool Tmain::reportSave(const StoreResult& r) {
    if (!r.ok()) boxes_->error(ui::fromSj(r.message));
    return r.ok();
}

bool Tmain::saveCalendar() {
    if (!reportSave(underWaitCursor([&] { return CalSave(*store_, DataFolder()); }))) return false;
    Info5->clear();
    return true;
}

bool Tmain::saveMembers() {
    if (!reportSave(underWaitCursor([&] { return MemSave(*store_, DataFolder()); }))) return false;
    // The member save also wrote the (renumbered) duty groups.
    Info4->clear();
    Info3->clear();
    MemView();
    return true;
}

bool Tmain::saveGroups(bool validate) {
    if (validate) {
        if (const auto errors = TobCheck(*store_)) {
            boxes_->error(ui::fromSj(*errors));
            return false;
        }
    }
    if (!reportSave(underWaitCursor([&] { return TobSave(*store_, DataFolder()); }))) return false;
    Info3->clear();
    return true;
}

// ---- lists kept in step with the stores -------------------------------------------------

void Tmain::MemView() {
    const QSignalBlocker quiet(ComboBox2);
    ComboBox2->clear();
    QStringList names;
    names.reserve(store_->MemCount);
    for (int i = 0; i < store_->MemCount; ++i) names << ui::fromSj(store_->MemTable[static_cast<size_t>(i)]);
    ComboBox2->addItems(names);
    ComboBox2->setCurrentIndex(names.isEmpty() ? -1 : 0);
}

void Tmain::TobView() {
    const QSignalBlocker quiet(TobanList2);
    TobanList2->clear();
    QStringList titles;
    for (int g = 0; g < store_->TobCount; ++g) titles << ui::fromSj(store_->TobTable[static_cast<size_t>(g)].Title);
    TobanList2->addItems(titles);
    TobanList2->setCurrentIndex(titles.isEmpty() ? -1 : 0);
}

// ---- the calendar tab's month (its editor builds on these) -------------------------------

void Tmain::Deco(Date date) {
    const Date first = Date::fromCivil(date.year(), date.month(), 1);
    if (!DayCheck(*store_, first)) return;
    ShownMonth = first;
    KhnLink(first);
}

void Tmain::KhnLink(Date date) {
    if (const auto index = rotamint::KhnLink(*store_, date)) {
        KhnIndex = *index;
        return;
    }
    boxes_->error(ui::fromSj(msg::calendarLoad()));
    KhnIndex = store_->CalMax < 0 ? 0 : store_->CalMax;
    // Through the normal closing path: unsaved changes are still offered, and Cancel keeps the window.
    QTimer::singleShot(0, this, [this] { close(); });
}

}  // namespace rotamint
