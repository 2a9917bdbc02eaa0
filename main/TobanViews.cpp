// The two views (by duty, by person) and the two clipboard exports of Tmain.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QStringListModel>

#include "AppSetup.h"
#include "calendar/Clock.h"
#include "DatePicker.h"
#include "ElidedComboBox.h"
#include "views/Exports.h"
#include "FrameStack.h"
#include "MonthTablePrinting.h"
#include "Toban.h"
#include "TobanView1Frame.h"
#include "TobanView2Frame.h"
#include "UiText.h"
#include "text/UserError.h"
#include "views/ViewRows.h"
#include "views/ViewTexts.h"
#include "rotation/TeamMembers.h"

namespace rotamint {

// What one view tab holds: its controls, the frame stack, and the rows of the last refresh (the
// frames show them as they come into view). A refresh that stops at an error keeps the rows it
// did not reach as they were.
template <class Row>
struct ViewTabBase {
    ui::DatePicker* picker = nullptr;
    QScrollArea* box = nullptr;
    QFrame* templ = nullptr;
    QPushButton* clip = nullptr;
    FrameStack* frames = nullptr;
    std::vector<Row> rows;
    std::optional<Date> shownDate;  // the date of the last refresh

    // Refreshes the rows for the picker's date with rows(date) and fills the frames (rebuilt
    // when the number of rows changed); returns the error that stopped the refresh.
    template <class Rows>
    std::optional<std::string> refresh(const Store& store, Rows rowsFor) {
        const Date date = picker->date();
        shownDate = date;
        const int n = shownRowCount(store);
        ViewResult<Row> view;
        try {
            view = rowsFor(date);
        } catch (const UserError& e) {
            view.error = e.text();
        }
        std::optional<std::string> error = view.error;
        take(std::move(view), n);
        if (n != frames->count()) frames->rebuild(n);
        else frames->refill();
        return error;
    }

    void take(ViewResult<Row>&& view, int count) {
        rows.resize(static_cast<size_t>(count));
        for (size_t j = 0; j < view.rows.size() && j < rows.size(); ++j) rows[j] = std::move(view.rows[j]);
        // The stopped row shows its title and duty; its team is not known.
        if (view.stopped && view.rows.size() < rows.size()) rows[view.rows.size()] = *view.stopped;
    }
};

struct Tmain::DutyViewTab : ViewTabBase<DutyViewRow> {
    // The substitutes for the rows in view: of the shown date, made when a row is shown after a
    // refresh, or of all days (subsAllDays) once the date alone has changed. Every refresh
    // drops or keeps it whole, so it always holds the shown date.
    std::optional<SubIndex> subs;
    bool subsAllDays = false;
    QComboBox* TobanList2 = nullptr;
    QLabel* emptyHint = nullptr;  // where to begin, while there is no group to show
};

struct Tmain::PersonViewTab : ViewTabBase<PersonViewRow> {
    QComboBox* ComboBox2 = nullptr;
};

void Tmain::TabDeleter::operator()(DutyViewTab* t) const { delete t; }
void Tmain::TabDeleter::operator()(PersonViewTab* t) const { delete t; }

namespace {

QScrollArea* scrollBox(QWidget* tab, const char* name) {
    auto* box = new QScrollArea(tab);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(QStringLiteral("当番一覧"));
    box->setGeometry(0, 28, 621, 379);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setWidgetResizable(false);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("%1Content").arg(QLatin1String(name)));
    box->setWidget(content);
    content->resize(box->viewport()->width(), 0);
    return box;
}

// The date picker at the top left of a view tab: wide enough for a whole date in this font.
ui::DatePicker* viewDatePicker(QWidget* tab, const char* name) {
    auto* picker = new ui::DatePicker(tab);
    picker->setObjectName(QLatin1String(name));
    picker->setAccessibleName(QStringLiteral("日付"));
    picker->setGeometry(0, 4, 122, 23);
    picker->setDate(Clock::today());
    return picker;
}

// The "当番表⇒Clip" export button at the top right of a view tab.
QPushButton* clipButton(QWidget* tab, const char* name) {
    auto* button = new QPushButton(QStringLiteral("当番表⇒Clip"), tab);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(508, 4, 113, 23);
    return button;
}

QComboBox* dropDown(QWidget* tab, const char* name, const char* accessibleName, QRect place) {
    auto* combo = new ElidedComboBox(tab);
    combo->setObjectName(QLatin1String(name));
    combo->setAccessibleName(QString::fromUtf8(accessibleName));
    combo->setGeometry(place);
    return combo;
}

// The scroll box takes whatever height the tab has below its top row of controls.
class StretchDown : public QObject {
public:
    StretchDown(QWidget* tab, QWidget* box) : QObject(tab), box_(box), bottomGap_(407 - 28 - 379) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Resize) {
            auto* tab = static_cast<QWidget*>(watched);
            box_->resize(box_->width(), std::max(100, tab->height() - box_->y() - bottomGap_));
        }
        return false;
    }

private:
    QWidget* box_;
    int bottomGap_;
};

// A view's date picker: the close-up of its calendar refreshes; a key, the wheel or any other
// change of the date refreshes when the date differs from the one shown.
template <class Window>
void connectPicker(ui::DatePicker* picker, Window* w, void (Window::*closeUp)(), void (Window::*keyUp)()) {
    QObject::connect(picker, &ui::DatePicker::closeUp, w, closeUp);
    QObject::connect(picker, &ui::DatePicker::dateEdited, w, keyUp);
    QObject::connect(picker, &ui::DatePicker::keyDown, w, keyUp);
    QObject::connect(picker, &ui::DatePicker::keyUp, w, keyUp);
}

template <class Frame, class Tab>
void buildStack(Tab& t, QWidget* tab, QScrollArea* box, const char* templName, int templHeight, const char* prefix,
                std::function<void(Frame*, int)> fill) {
    t.box = box;
    auto* templ = new Frame(box->widget());
    templ->setObjectName(QLatin1String(templName));
    templ->resize(templ->width(), templHeight);
    templ->hide();
    t.templ = templ;
    t.frames = new FrameStack(box, {1, 1, templHeight + 1, QString::fromLatin1(prefix)},
                              [](QWidget* content) { return new Frame(content); },
                              [fill](QWidget* f, int row) { fill(static_cast<Frame*>(f), row); });
    tab->installEventFilter(new StretchDown(tab, box));
}

}  // namespace

// ---- tabs -------------------------------------------------------------------------------

QWidget* Tmain::buildDutyViewTab() {
    view1_.reset(new DutyViewTab);
    DutyViewTab& t = *view1_;
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet1"));
    t.picker = viewDatePicker(tab, "DateTimePicker1");
    t.TobanList2 = dropDown(tab, "TobanList2", "当番グループ", {336, 4, 169, 23});
    t.TobanList2->setModel(groupTitles_);
    t.clip = clipButton(tab, "Button29");
    buildStack<TFrame2>(t, tab, scrollBox(tab, "ScrollBox2"), "TFrame2X", 78, "Frame2_", [this](TFrame2* f, int row) {
        DutyViewTab& v = *view1_;
        const Date day = v.shownDate.value_or(Date());
        if (!v.subs) v.subs.emplace(*store_, day, day);
        const DutyViewRow r = withStoreTexts(*store_, v.rows[static_cast<size_t>(row)], *v.subs, day);
        QStringList names;
        for (const std::string& name : r.memberNames) names << ui::fromSj(name);
        QList<TFrame2::Covered> covered;
        for (const DutyViewRow::Place& p : r.substitutes)
            covered.push_back({p.position, QStringLiteral("%1、%2 の代理").arg(ui::fromSj(memberNameText(*store_, p.cover)),
                                                                            ui::fromSj(memberNameText(*store_, p.absent)))});
        f->showRow(ui::fromSj(r.title), ui::fromSj(r.duty), ui::fromSj(dutyTeamText(r)), names, covered);
    });
    // Each frame's member list opens the substitutes' menu, whichever row the frame shows.
    connect(t.frames, &FrameStack::placed, this, [this](QWidget* f, int) {
        if (f->property("memberMenu").toBool()) return;
        f->setProperty("memberMenu", true);
        auto* frame = static_cast<TFrame2*>(f);
        connect(frame, &TFrame2::memberMenuRequested, this,
                [this, frame](int position, QPoint global) { dutyMemberMenu(frame, position, global); });
    });
    buildSubstitutes(tab);

    t.emptyHint = new QLabel(t.box->viewport());
    t.emptyHint->setObjectName(QStringLiteral("EmptyHint"));
    t.emptyHint->setWordWrap(true);
    t.emptyHint->setAlignment(Qt::AlignCenter);
    t.emptyHint->setMargin(24);
    t.emptyHint->hide();
    (new QVBoxLayout(t.box->viewport()))->addWidget(t.emptyHint);

    connectPicker(t.picker, this, &Tmain::DateTimePicker1CloseUp, &Tmain::DateTimePicker1KeyUp);
    // A view in sight follows every change of the store (a substitute made from it, an undo of
    // one); a hidden one is refreshed by its tab's show.
    connect(models_, &StoreModels::changed, this, [this, tab](StoreParts parts, StoreCause cause) {
        if (parts.groups && cause == StoreCause::Load) selectExportGroup(0);
        if (!LoadFailed && tab->isVisible()) TobanView1();
    });
    // The export's group list keeps to the group the editor made, renamed or left: the line
    // added or renamed, the first after a group went.
    connect(groupTitles_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int, int last) { selectExportGroup(last); });
    connect(groupTitles_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& top) { selectExportGroup(top.row()); });
    connect(groupTitles_, &QAbstractItemModel::rowsRemoved, this, [this] { selectExportGroup(0); });
    connect(t.clip, &QPushButton::clicked, this, &Tmain::Button29Click);

    // The month's table for the wall: a button left of the group list and the clipboard export,
    // and both commands in the tab's context menu (right click, or the Menu key).
    auto monthTable = [this](MonthTableOutput output) {
        if (LoadFailed) return;
        monthTableCommand(this, *store_, *boxes_, view1_->TobanList2->currentIndex(), view1_->picker->date(), output);
    };
    auto* print = new QPushButton(QStringLiteral("当番表を印刷…"), tab);
    print->setObjectName(QStringLiteral("MonthPrintButton"));
    print->setToolTip(QStringLiteral("選んだ月の当番表を印刷します（PDFで保存は右クリックから）"));
    print->setGeometry(210, 4, 122, 23);
    connect(print, &QPushButton::clicked, this, [monthTable] { monthTable(MonthTableOutput::Print); });
    auto* printAction = new QAction(QStringLiteral("当番表を印刷…"), tab);
    printAction->setObjectName(QStringLiteral("MonthPrintAction"));
    printAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    printAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(printAction, &QAction::triggered, this, [monthTable] { monthTable(MonthTableOutput::Print); });
    auto* pdfAction = new QAction(QStringLiteral("PDFで保存…"), tab);
    pdfAction->setObjectName(QStringLiteral("MonthPdfAction"));
    connect(pdfAction, &QAction::triggered, this, [monthTable] { monthTable(MonthTableOutput::Pdf); });
    for (QWidget* w : {static_cast<QWidget*>(tab), static_cast<QWidget*>(t.box)}) {
        w->addActions({printAction, pdfAction});
        w->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    return tab;
}

QWidget* Tmain::buildPersonViewTab() {
    view2_.reset(new PersonViewTab);
    PersonViewTab& t = *view2_;
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet2"));
    t.picker = viewDatePicker(tab, "DateTimePicker2");
    t.ComboBox2 = dropDown(tab, "ComboBox2", "メンバー", {128, 4, 165, 23});
    t.ComboBox2->setModel(memberNames_);
    t.clip = clipButton(tab, "Button1");
    buildStack<TFrame3>(t, tab, scrollBox(tab, "ScrollBox1"), "TFrame3X", 52, "Frame3_", [this](TFrame3* f, int row) {
        const PersonViewRow& r = view2_->rows[static_cast<size_t>(row)];
        using Look = TFrame3::MarkLook;
        const Look look = r.outsideCalendar ? Look::Note
                          : r.mark == PersonMark::Covering ? Look::Covering
                          : r.mark == PersonMark::Away     ? Look::Away
                                                           : Look::Mark;
        f->showRow(ui::fromSj(r.title), ui::fromSj(r.duty), ui::fromSj(personMarkText(r)), look,
                   ui::fromSj(personMarkDetail(*store_, r)));
    });

    // The chosen member's absence from the shown day, in every group.
    auto* away = new QAction(QStringLiteral("不在を登録…"), tab);
    away->setObjectName(QStringLiteral("AbsenceAction"));
    connect(away, &QAction::triggered, this, [this] {
        openAbsenceDialog(view2_->ComboBox2->currentIndex() + 1, view2_->picker->date());
    });
    tab->addAction(away);
    tab->setContextMenuPolicy(Qt::ActionsContextMenu);

    connectPicker(t.picker, this, &Tmain::DateTimePicker2CloseUp, &Tmain::DateTimePicker2KeyUp);
    // Every change of the member table starts the view again from the first member.
    connect(models_, &StoreModels::changed, this, [this, tab](StoreParts parts) {
        if (parts.members) {
            QComboBox* combo = view2_->ComboBox2;
            const QSignalBlocker quiet(combo);
            combo->setCurrentIndex(combo->count() == 0 ? -1 : 0);
        }
        if (!LoadFailed && tab->isVisible()) TobanView2();
    });
    connect(t.ComboBox2, &QComboBox::activated, this, &Tmain::ComboBox2Change);
    connect(t.clip, &QPushButton::clicked, this, &Tmain::Button1Click);
    return tab;
}

void Tmain::selectExportGroup(int group) {
    QComboBox* combo = view1_->TobanList2;
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(combo->count() == 0 ? -1 : std::clamp(group, 0, combo->count() - 1));
}

void Tmain::TabSheet1Show() {
    if (!LoadFailed) TobanView1();
}

void Tmain::TabSheet2Show() {
    if (!LoadFailed) TobanView2();
}

// ---- view by duty -----------------------------------------------------------------------

void Tmain::DateTimePicker1CloseUp() { dutyViewDateChanged(); }

// Whatever changes the date (keys, wheel, paste, the calendar) refreshes the rows. A key that
// leaves the date as it was shown changes nothing on screen; refreshing again would only repeat an
// error box, for instance on the release of the key that closed it.
void Tmain::DateTimePicker1KeyUp() {
    if (view1_->shownDate != view1_->picker->date()) dutyViewDateChanged();
}

// Only the date changed: the substitutes are those of the last refresh, so one index of all their
// days serves this date and the next ones (a user steps through dates with the keys or the
// wheel). Any other refresh (TobanView1) drops it, as the store may have changed.
void Tmain::dutyViewDateChanged() {
    DutyViewTab& v = *view1_;
    if (!v.subsAllDays) {
        v.subs.emplace(*store_);
        v.subsAllDays = true;
    }
    showDutyRows();
}

void Tmain::TobanView1() {
    view1_->subs.reset();
    view1_->subsAllDays = false;
    showDutyRows();
}

void Tmain::showDutyRows() {
    const auto error = view1_->refresh(*store_, [this](Date d) { return dutyViewRows(*store_, d, MemberNames::Later); });
    // A new folder shows nothing: the view says where to begin, with the tabs to click.
    QLabel* hint = view1_->emptyHint;
    if (store_->TobCount == 0) {
        hint->setText(store_->MemCount == 0
                          ? QStringLiteral("当番グループがまだありません。\n\nはじめに「メンバー設定」タブでメンバーを追加し、"
                                           "次に「当番グループ設定」タブで当番グループを作って保存してください。")
                          : QStringLiteral("当番グループがまだありません。\n\n「当番グループ設定」タブで当番グループを作って"
                                           "保存してください。"));
        hint->show();
    } else {
        hint->hide();
    }
    if (error) showError(*error);
}

void Tmain::dutyMemberMenu(TFrame2* frame, int position, QPoint globalPos) {
    const int row = view1_->frames->rowOf(frame);
    if (row < 0 || static_cast<size_t>(row) >= view1_->rows.size() || !view1_->shownDate) return;
    const DutyViewRow& r = view1_->rows[static_cast<size_t>(row)];
    if (r.team >= 0) showMemberMenu(r.group, r.team, *view1_->shownDate, position, globalPos);
}

// ---- view by person ---------------------------------------------------------------------

void Tmain::DateTimePicker2CloseUp() { TobanView2(); }

void Tmain::DateTimePicker2KeyUp() {
    if (view2_->shownDate != view2_->picker->date()) TobanView2();
}

void Tmain::ComboBox2Change() {
    if (!LoadFailed) TobanView2();
}

void Tmain::TobanView2() {
    const int member = view2_->ComboBox2->currentIndex();
    const auto error = view2_->refresh(*store_, [&](Date d) { return personViewRows(*store_, d, member); });
    if (error) showError(*error);
}

// ---- clipboard exports ------------------------------------------------------------------

// Memo1 is the exports' buffer: it keeps the last text. The clipboard gets the text itself, CR LF
// line ends included, so a name holding a lone line feed is copied as it stands. The buffer is
// made at the first export (a text box costs start-up time) and is never shown, so screen readers
// do not meet it.
void Tmain::copyThroughMemo(const std::string& cp932Text) {
    if (Memo1 == nullptr) {
        Memo1 = new QPlainTextEdit(this);
        Memo1->setObjectName(QStringLiteral("Memo1"));
        Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
        Memo1->hide();
    }
    const QString text = ui::fromSj(cp932Text);
    QString shown = text;
    shown.remove(QLatin1Char('\r'));
    Memo1->setPlainText(shown);
    QGuiApplication::clipboard()->setText(text);
}

void Tmain::Button29Click() {
    QComboBox* list = view1_->TobanList2;
    const int g = list->currentIndex();
    if (list->count() == 0 || g < 0 || g >= store_->TobCount) return;
    try {
        std::string text;
        {
            ui::WaitCursor wait;
            text = dutyTableText(*store_, g, view1_->picker->date(), Clock::now());
        }
        copyThroughMemo(text);
    } catch (const UserError& e) {
        if (e.kind() == UserError::Kind::Warning) boxes_->warning(ui::fromSj(e.text()));
        else showError(e.text());
        return;
    }
    boxes_->info(ui::fromSj(text::dutyTableDone()));
}

void Tmain::Button1Click() {
    QComboBox* combo = view2_->ComboBox2;
    const int member = combo->currentIndex();
    if (combo->count() == 0 || member < 0) return;
    try {
        ui::WaitCursor wait;
        copyThroughMemo(personalTableText(*store_, member, view2_->picker->date(), Clock::now()));
    } catch (const UserError& e) {
        showError(e.text());
        return;
    }
    boxes_->info(ui::fromSj(text::personalTableDone()));
}

}  // namespace rotamint
