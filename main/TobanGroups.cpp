// The group editor of Tmain (tab 当番グループ設定): the group list and title, one row frame per
// row of the shown group, the member picker, the cycle settings and the row buttons. The rules
// are the core's GroupEditor, the controls GroupsForm's; this file wires the form's controls to
// the handlers, turns events into the editor's calls and does what each result asks (boxes,
// lists, frames, the current-row outline, the marker).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>

#include "DatePicker.h"
#include "ElidedComboBox.h"
#include "FrameStack.h"
#include "GroupsForm.h"
#include "editing/GroupEditing.h"
#include "NValEdit.h"
#include "OnEvent.h"
#include "TabOrder.h"
#include "Toban.h"
#include "TobanEditFrame.h"
#include "UiText.h"

namespace rotamint {

namespace {

constexpr int kRowPitch = TFrame1::kHeight + 3;  // the frames stand 3 pixels apart
constexpr int kFrameLeft = GroupsForm::kFrameLeft;
constexpr int kFrameTop = GroupsForm::kFrameTop;

// The keys typed into one box of one group merge into one step of the history.
enum class TypedBox { Duty, Team, Cycle, StartDate };
int typingKey(int group, TypedBox box, int row) {
    return ((group + 1) * 4 + static_cast<int>(box)) * (kRowSlots + 1) + row;
}

}  // namespace

// What the editor showed before an operation: the window draws what the operation changed
// against it.
struct Tmain::GroupsSeen {
    int shown = -1;
    int curRow = 0;
    int groups = 0;
    std::optional<TobData> group;
};

struct Tmain::GroupsTab : GroupsForm {
    explicit GroupsTab(Store& store) : ed(store) {}

    GroupEditor ed;
    int CurRow = 0;           // mirrors ed.curRow(): the outlined row of the shown group
    bool pageShown = false;   // the row frames are built once the tab has been shown
    bool stale = false;       // the store changed while the page was hidden: shown again on show
    QString acceptedTitle;    // TobTitle's last text that the group file can hold

    std::array<QPushButton*, 4> saveBar{};  // Button4, Button3, GroupsUndo, GroupsRedo
    FrameStack* frames = nullptr;

    TFrame1* frame(int row) const { return frames->frameAs<TFrame1>(row); }

    GroupsSeen seen(const Store& store) const {
        const TobData* g = ed.shownGroup();
        return {ed.shown(), ed.curRow(), store.TobCount, g ? std::optional<TobData>(*g) : std::nullopt};
    }
};

void Tmain::TabDeleter::operator()(GroupsTab* t) const { delete t; }

// ---- building the tab -------------------------------------------------------------------

void Tmain::buildGroupsTab(const EditorPage& editorPage) {
    groups_.reset(new GroupsTab(*store_));
    GroupsTab& t = *groups_;
    QWidget* page = editorPage.page;
    t.setupUi(page, groupTitles_, memberNames_);
    t.saveBar = {editorPage.save, editorPage.reload, editorPage.undo, editorPage.redo};

    // Like the views, frames only for the rows in view: a group of 99 rows would cost its first
    // showing 99 frames.
    t.frames = new FrameStack(t.ScrollBox3, {.left = kFrameLeft, .top = kFrameTop, .pitch = t.TFrameX->height() + 3,
                                             .namePrefix = QStringLiteral("Frame1_"), .fillWidth = true},
                              [this](QWidget* parent) {
                                  auto* f = new TFrame1(parent);
                                  wireRowFrame(f);
                                  return f;
                              },
                              [this](QWidget* f, int row) { fillRowFrame(f, row); });

    t.frames->setFrameTabStops([](const QWidget* f) { return static_cast<const TFrame1*>(f)->tabStops(); });


    // The title is given to the store by 追加 and 変更 only: it keeps its own undo while typing.
    takeHistoryKeys(t.TobTitle, false);
    takeHistoryKeys(t.Cycle1, true);
    takeHistoryKeys(t.DateTimePicker4, true);
    connect(t.TobanList, &QComboBox::activated, this, &Tmain::TobanListChange);
    connect(t.TobTitle, &QLineEdit::textEdited, this, &Tmain::TobTitleEdited);
    connect(t.Button17, &QPushButton::clicked, this, &Tmain::Button17Click);
    connect(t.Button18, &QPushButton::clicked, this, &Tmain::Button18Click);
    connect(t.Button26, &QPushButton::clicked, this, &Tmain::Button26Click);
    connect(t.Button25, &QPushButton::clicked, this, &Tmain::Button25Click);
    connect(t.Button9, &QPushButton::clicked, this, &Tmain::Button9Click);
    connect(t.HanNext, &QPushButton::clicked, this, &Tmain::HanNextClick);
    connect(t.HanPrev, &QPushButton::clicked, this, &Tmain::HanPrevClick);
    connect(t.Cycle1, &TNValEdit::keyDown, this, &Tmain::Cycle1KeyDown);
    connect(t.Cycle1, &TNValEdit::keyUp, this, &Tmain::Cycle1KeyUp);
    connect(t.Cycle1, &TNValEdit::editedWithoutKey, this, &Tmain::Cycle1KeyUp);
    // toggled, not clicked: a check set by the program runs the handler as a click would.
    connect(t.RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on) RadioButtonClick();
    });
    connect(t.RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on) RadioButtonClick();
    });
    connect(t.CheckBox1, &QCheckBox::toggled, this, &Tmain::CheckBox1Click);
    connect(t.DateTimePicker4, &ui::DatePicker::closeUp, this, &Tmain::DateTimePicker4Change);
    connect(t.DateTimePicker4, &ui::DatePicker::keyDown, this, &Tmain::DateTimePicker4KeyUp);
    connect(t.DateTimePicker4, &ui::DatePicker::keyUp, this, &Tmain::DateTimePicker4KeyUp);
    // The wheel, typed digits and a paste change the date without closing a calendar: kept all
    // the same.
    connect(t.DateTimePicker4, &ui::DatePicker::dateEdited, this, &Tmain::DateTimePicker4Change);
    orderGroupsTabChain();
    onShow(page, [this] { groupsPageShown(); });
    // The rows take what the window gives beyond the designed size; the right-hand column and
    // the title's buttons keep to the right edge, the marker stands clear of the save bar.
    QLabel* marker = editorPage.marker;
    onResize(page, [this, page, marker] { groups_->layOut(page->width(), EditorPage::saveBarTop(page->height()), marker); });
    connect(models_, &StoreModels::changed, this, &Tmain::groupsStoreChanged);
    connect(t.frames, &FrameStack::resized, this, [this] {
        if (groups_->pageShown) Wakuset();
    });
}

void Tmain::wireRowFrame(QWidget* frame) {
    auto* f = static_cast<TFrame1*>(frame);
    takeHistoryKeys(f->TobanName, true);
    takeHistoryKeys(f->HanName, true);
    connect(f, &TFrame1::entered, this, &Tmain::CtrlEnter);
    connect(f, &TFrame1::enteredByKey, this, [this](int r) { groups_->frames->scrollTo(r); });
    connect(f, &TFrame1::dutyKey, this, &Tmain::TobanNameKeyUp);
    connect(f, &TFrame1::dutyEdited, this, &Tmain::TobanNameKeyUp);
    connect(f, &TFrame1::teamKey, this, &Tmain::HanNameKeyUp);
    connect(f, &TFrame1::teamEdited, this, &Tmain::HanNameKeyUp);
    connect(f, &TFrame1::dutyUp, this, &Tmain::TobanUpClick);
    connect(f, &TFrame1::dutyDown, this, &Tmain::TobanDownClick);
    connect(f, &TFrame1::teamUp, this, &Tmain::HanUpClick);
    connect(f, &TFrame1::teamDown, this, &Tmain::HanDownClick);
    connect(f, &TFrame1::memberAdd, this, &Tmain::MemAddClick);
    connect(f, &TFrame1::memberRemove, this, &Tmain::MemDelClick);
}

// Tab walks the page top to bottom: the group line, the rows (the frame stack keeps their part
// of the chain as frames come and go), the right-hand column, the save bar.
void Tmain::orderGroupsTabChain() {
    GroupsTab& t = *groups_;
    std::vector<QWidget*> before = t.tabBeforeRows();
    std::vector<QWidget*> after = t.tabAfterRows();
    after.insert(after.end(), t.saveBar.begin(), t.saveBar.end());
    std::vector<QWidget*> all = before;
    all.insert(all.end(), after.begin(), after.end());
    keepTabOrder(t.page, all);  // the rows have no frame until the tab is first shown
    t.frames->setTabNeighbours(std::move(before), std::move(after));
}

void Tmain::groupsPageShown() {
    GroupsTab& t = *groups_;
    if (!t.pageShown) {
        t.pageShown = true;
        t.stale = false;
        showRowFrames();
        Wakuset();
        return;
    }
    if (!t.stale) return;
    t.stale = false;
    selectShownGroup();
    TobShow(t.ed.shown());
    Wakuset();
}

// A page's first showing pays Qt's first paint of its controls (their polish, the style's
// pixmaps, the glyphs of their texts) and the making of the rows' frames, which by real input
// took a frame and more. At idle time the page is drawn once into an image and the frames a
// view needs are made as spare ones (hidden, answering to no row) and drawn too: nothing of it
// is seen, and the first showing fills and places them as scrolling does.
void Tmain::warmGroupsPage() {
    GroupsTab& t = *groups_;
    if (t.pageShown || t.page->isVisible() || t.page->size().isEmpty()) return;
    QImage image(t.page->size(), QImage::Format_ARGB32_Premultiplied);
    t.page->render(&image);  // lays the page out to its size first
    for (QWidget* f : t.frames->reserve()) {
        QImage row(f->size(), QImage::Format_ARGB32_Premultiplied);
        f->render(&row);
    }
}

// The rows show the store's members by name, and the group's teams as a save renumbered them:
// changed while the page is in view (a group save that took the member list from the file), the
// frames in view are filled again; changed while it is hidden, the page is shown again when it
// is next shown. The editor's own edits and steps draw themselves.
void Tmain::groupsStoreChanged(StoreParts parts) {
    GroupsTab& t = *groups_;
    if (!parts.members && !parts.groups) return;
    if (!t.page->isVisible()) t.stale = true;
    else if (parts.members) t.frames->refill();
}

// ---- showing a group --------------------------------------------------------------------

void Tmain::TobView() {
    GroupsTab& t = *groups_;
    t.ed.reset();
    t.CurRow = t.ed.curRow();
    selectShownGroup();
}

// The group list follows the titles' model by itself; which line is the shown group is the
// editor's.
void Tmain::selectShownGroup() {
    GroupsTab& t = *groups_;
    if (t.TobanList->currentIndex() == t.ed.shown()) return;
    const QSignalBlocker quiet(t.TobanList);
    t.TobanList->setCurrentIndex(t.ed.shown());
}

// Shows the selected group. The editor tracks the selection (every caller passes it), so the
// group shown is always the one its operations act on.
void Tmain::TobShow(int) {
    if (LoadFailed) {
        requestClose();
        return;
    }
    GroupsTab& t = *groups_;
    const TobData* group = t.ed.shownGroup();
    if (group == nullptr) {
        t.Panel14->hide();
        t.Panel16->hide();
        t.TobTitle->clear();
        t.acceptedTitle.clear();
        return;
    }
    t.Panel14->show();
    t.Panel16->show();
    t.acceptedTitle = ui::fromSj(group->Title);
    t.TobTitle->setText(t.acceptedTitle);
    t.TobTitle->setCursorPosition(0);  // a long title is read from its beginning
    if (const auto c = t.ed.fillCycleControls()) {
        // The editor has done what the controls' handlers would do; they stay quiet here.
        const QSignalBlocker q1(t.RadioButton1), q2(t.RadioButton2), q3(t.CheckBox1), q4(t.DateTimePicker4);
        t.Cycle1->setValue(c->Interval);
        (c->Days ? t.RadioButton1 : t.RadioButton2)->setChecked(true);
        t.CheckBox1->setChecked(c->Holiday);
        t.DateTimePicker4->setDate(c->StartDate);
    }
    t.Hansu->setText(QString::number(group->RowCount));
    showRowFrames();
}

// The frames of the shown group's rows: all new when their number changed, else refilled. Not
// before the tab is first shown: start-up shows the group editor's controls but builds no frame.
void Tmain::showRowFrames() {
    GroupsTab& t = *groups_;
    const TobData* group = t.ed.shownGroup();
    if (!t.pageShown || group == nullptr) return;
    const int n = std::min(group->RowCount, kRowSlots);
    if (t.frames->count() != n) {
        t.frames->rebuild(n);
    } else {
        t.frames->refill();
    }
}

void Tmain::fillRowFrame(QWidget* frame, int row) {
    auto* f = static_cast<TFrame1*>(frame);
    const TobData* group = groups_->ed.shownGroup();
    if (group == nullptr || row >= group->RowCount) return;
    const auto r = static_cast<size_t>(row);
    f->setRow(row, group->RowCount);
    QStringList members;
    for (const std::string& line : teamMemberLines(*store_, *group, row)) members << ui::fromSj(line);
    f->showTexts(ui::fromSj(group->TobanNames[r]), ui::fromSj(group->HanNames[r]), members);
}

void Tmain::Wakuset() {
    GroupsTab& t = *groups_;
    if (store_->TobCount == 0) {
        t.Shape1->hide();
        return;
    }
    t.Shape1->setGeometry(kFrameLeft - 2, kFrameTop - 2 + kRowPitch * t.CurRow, t.frames->frameWidth() + 4, TFrame1::kHeight + 4);
    t.Shape1->lower();
    t.Shape1->show();
}

// Shows an operation's box, then draws what it changed in the store and in the editor's place
// against what was shown before it.
void Tmain::applyEdit(const EditResult& r, const GroupsSeen& before) {
    GroupsTab& t = *groups_;
    showOutcomeBox(r);
    const TobData* g = t.ed.shownGroup();
    const bool otherGroup = t.ed.shown() != before.shown || store_->TobCount != before.groups || !g || !before.group;
    if (otherGroup) {
        selectShownGroup();
        TobShow(t.ed.shown());
    } else if (g->RowCount == before.group->RowCount + 1) {
        const int n = g->RowCount;
        t.Hansu->setText(QString::number(n));
        if (t.pageShown) {
            t.frames->append();
            t.frames->refill(n - 2);  // the former last row gets its ▼ buttons back
            t.frames->scrollTo(n - 1);  // the user sees the row just added
        }
    } else if (g->RowCount != before.group->RowCount) {
        TobShow(t.ed.shown());
    } else {
        // Only the rows that differ: the box being typed in already shows its text.
        for (int row = 0; row < std::min(g->RowCount, kRowSlots); ++row) {
            const auto i = static_cast<size_t>(row);
            const TobData& b = *before.group;
            if (g->TobanNames[i] != b.TobanNames[i] || g->HanNames[i] != b.HanNames[i] || g->HanMembers[i] != b.HanMembers[i])
                t.frames->refill(row);
        }
        // Months are counted whole: the holiday rule went with the unit. Its handler would find
        // the record agreeing; it stays quiet.
        if (g->HolidayRule == 0 && t.CheckBox1->isChecked()) {
            const QSignalBlocker quiet(t.CheckBox1);
            t.CheckBox1->setChecked(false);
        }
    }
    t.CurRow = t.ed.curRow();
    if (otherGroup || t.CurRow != before.curRow) Wakuset();
}

// ---- groups -----------------------------------------------------------------------------

void Tmain::TobanListChange() {
    if (LoadFailed) return;
    GroupsTab& t = *groups_;
    if (t.ed.choose(t.TobanList->currentIndex()).outcome == EditOutcome::Refused) return;
    // Shown whole, also the group already shown: a revert runs this after reading the file.
    selectShownGroup();
    TobShow(t.ed.shown());
    t.CurRow = t.ed.curRow();
    Wakuset();
}

// A title the group file cannot hold is refused as it is typed (or pasted), with the reason;
// the box goes back to the last text it could hold.
void Tmain::TobTitleEdited() {
    GroupsTab& t = *groups_;
    const TypedText typed = checkTitleInput(t.TobTitle->text().toStdString());
    if (typed.accepted()) {
        t.acceptedTitle = t.TobTitle->text();
        return;
    }
    t.TobTitle->setText(t.acceptedTitle);
    boxes_->warning(QString::fromStdString(typed.refusal));
}

void Tmain::Button17Click() {
    groupEdit(QStringLiteral("グループ追加"), [this] { return groups_->ed.addGroup(groups_->TobTitle->text().toStdString()); });
}

void Tmain::Button18Click() {
    groupEdit(QStringLiteral("グループ名変更"), [this] { return groups_->ed.renameGroup(groups_->TobTitle->text().toStdString()); });
}

// A whole group with all its rows goes: asked first, いいえ the default.
void Tmain::Button26Click() {
    GroupsTab& t = *groups_;
    if (t.TobanList->count() == 0 || t.ed.shownGroup() == nullptr) return;
    const QString question = QStringLiteral("グループ「%1」を削除します、%2\r削除してよろしいですか？")
                                 .arg(ui::fromSj(t.ed.shownGroup()->Title),
                                      QString::fromStdString(substitutesGoingText(t.ed.shownGroupSubstitutes())));
    if (boxes_->show(ui::BoxKind::Warning, question, ui::BoxButtons::YesNoDefaultNo) != ui::BoxAnswer::Yes) return;
    groupEdit(QStringLiteral("グループ削除"), [&t] { return t.ed.deleteGroup(); });
}

// ---- rows -------------------------------------------------------------------------------

void Tmain::Button25Click() { groupEdit(QStringLiteral("班追加"), [this] { return groups_->ed.addRow(); }); }

void Tmain::Button9Click() { groupEdit(QStringLiteral("班削除"), [this] { return groups_->ed.deleteRow(); }); }

void Tmain::HanNextClick() { groupEdit(QStringLiteral("班▲"), [this] { return groups_->ed.rotateUp(); }); }

void Tmain::HanPrevClick() { groupEdit(QStringLiteral("班▼"), [this] { return groups_->ed.rotateDown(); }); }

void Tmain::CtrlEnter(int r) {
    const GroupsSeen before = groups_->seen(*store_);
    applyEdit(groups_->ed.enterRow(r), before);
}

// Every key in a name box stores its text. A text the file cannot hold is refused with the
// reason, and the box shows the stored name again.
void Tmain::TobanNameKeyUp(int r) {
    GroupsTab& t = *groups_;
    TFrame1* f = t.frame(r);
    if (f == nullptr) return;
    groupEdit(QStringLiteral("当番名の入力"), [&] {
        const EditResult res = t.ed.setDutyName(r, f->TobanName->text().toStdString());
        if (res.outcome == EditOutcome::Refused) t.frames->refill(r);
        return res;
    }, typingKey(t.ed.shown(), TypedBox::Duty, r));
}

void Tmain::HanNameKeyUp(int r) {
    GroupsTab& t = *groups_;
    TFrame1* f = t.frame(r);
    if (f == nullptr) return;
    groupEdit(QStringLiteral("班名の入力"), [&] {
        const EditResult res = t.ed.setTeamName(r, f->HanName->text().toStdString());
        if (res.outcome == EditOutcome::Refused) t.frames->refill(r);
        return res;
    }, typingKey(t.ed.shown(), TypedBox::Team, r));
}

void Tmain::TobanUpClick(int r) { groupEdit(QStringLiteral("当番名の入れ替え"), [this, r] { return groups_->ed.dutyUp(r); }); }
void Tmain::TobanDownClick(int r) { groupEdit(QStringLiteral("当番名の入れ替え"), [this, r] { return groups_->ed.dutyDown(r); }); }
void Tmain::HanUpClick(int r) { groupEdit(QStringLiteral("班の入れ替え"), [this, r] { return groups_->ed.teamUp(r); }); }
void Tmain::HanDownClick(int r) { groupEdit(QStringLiteral("班の入れ替え"), [this, r] { return groups_->ed.teamDown(r); }); }

// ---- members and cycle ------------------------------------------------------------------

void Tmain::MemAddClick(int r) {
    GroupsTab& t = *groups_;
    std::vector<int> lines;
    for (const QModelIndex& i : t.MemberList2->selectionModel()->selectedRows()) lines.push_back(i.row());
    groupEdit(QStringLiteral("メンバー追加"), [&] { return t.ed.addMembers(r, std::move(lines)); });
}

void Tmain::MemDelClick(int r) {
    GroupsTab& t = *groups_;
    TFrame1* f = t.frame(r);
    if (f == nullptr) return;
    const int s = f->selectedMember();
    if (s < 0) return;
    groupEdit(QStringLiteral("メンバー除外"), [&] { return t.ed.removeMember(r, s); });
}

void Tmain::Cycle1KeyDown() {
    groupEdit(QStringLiteral("サイクル"), [this] { return groups_->ed.setInterval(groups_->Cycle1->value()); },
              typingKey(groups_->ed.shown(), TypedBox::Cycle, 0));
}

void Tmain::Cycle1KeyUp() { Cycle1KeyDown(); }

void Tmain::RadioButtonClick() { groupEdit(QStringLiteral("サイクルの単位"), [this] { return groups_->ed.unitClicked(groups_->RadioButton1->isChecked()); }); }

void Tmain::CheckBox1Click() { groupEdit(QStringLiteral("休日判定"), [this] { return groups_->ed.holidayClicked(groups_->CheckBox1->isChecked()); }); }

void Tmain::DateTimePicker4Change() {
    if (LoadFailed) return;
    groupEdit(QStringLiteral("開始日"), [this] { return groups_->ed.setStartDate(groups_->DateTimePicker4->date()); },
              typingKey(groups_->ed.shown(), TypedBox::StartDate, 0));
}

// ---- undo and redo ----------------------------------------------------------------------

// The operation runs as one step; what it changed is drawn once the models know of it. Deleting
// the last row asks first and, on yes, deletes the group within the same step.
void Tmain::groupEdit(const QString& name, const std::function<EditResult()>& op, int mergeKey) {
    GroupsTab& t = *groups_;
    const GroupsSeen before = t.seen(*store_);
    EditResult r;
    recordIn(StoreId::Groups, name, [&] {
        r = op();
        if (r.outcome != EditOutcome::AskDeleteGroup) return;
        // いいえ the default: Enter does not delete a whole group.
        const bool yes = boxes_->show(ui::BoxKind::Warning, QString::fromStdString(r.message), ui::BoxButtons::YesNoDefaultNo) ==
                         ui::BoxAnswer::Yes;
        r = yes ? t.ed.deleteGroup() : EditResult{};
    }, mergeKey);
    applyEdit(r, before);
}

Tmain::HistoryPlace Tmain::groupsPlace() const { return {groups_->ed.shown(), groups_->ed.curRow()}; }

// The group of the step shown, its row current; the lists, the views and the substitutes'
// list show the store as the step left it. A step that adds or removes a row builds the frames
// again: the keyboard, when it was in a row, goes to the same box of the nearest row rather than
// nowhere (where Ctrl+Z would no longer reach the page).
void Tmain::showGroupsStep(HistoryPlace place) {
    GroupsTab& t = *groups_;
    QWidget* focused = QApplication::focusWidget();
    const int focusRow = t.frames->rowOf(focused);
    const QString focusBox = focusRow >= 0 ? focused->objectName() : QString();
    if (place.a >= 0 && place.a < store_->TobCount) {
        t.ed.choose(place.a);
        t.ed.enterRow(place.b);
    } else {
        t.ed.reset();
    }
    t.CurRow = t.ed.curRow();
    selectShownGroup();
    TobShow(t.ed.shown());
    if (t.pageShown) t.frames->scrollTo(t.CurRow);  // TobShow has refilled the frames
    Wakuset();
    t.stale = false;
    if (focusRow >= 0 && QApplication::focusWidget() != focused) keepKeyboardInRows(focusRow, focusBox);
}

void Tmain::keepKeyboardInRows(int row, const QString& box) {
    GroupsTab& t = *groups_;
    if (t.frames->count() == 0) {
        t.TobanList->setFocus(Qt::OtherFocusReason);
        return;
    }
    const int nearest = std::clamp(row, 0, t.frames->count() - 1);
    t.frames->scrollTo(nearest);
    TFrame1* f = t.frame(nearest);
    QWidget* target = f != nullptr ? f->findChild<QWidget*>(box) : nullptr;
    if (target == nullptr || !target->isEnabled()) target = f != nullptr ? static_cast<QWidget*>(f->TobanName) : t.TobanList;
    target->setFocus(Qt::OtherFocusReason);
    // A name box shows a long name from its beginning; typing on goes to its end.
    if (auto* edit = qobject_cast<QLineEdit*>(target)) edit->end(false);
}

void Tmain::DateTimePicker4KeyUp() { DateTimePicker4Change(); }

}  // namespace rotamint
