// The group editor of Tmain (tab 当番グループ設定): the group list and title, one row frame per
// row of the shown group, the member picker, the cycle settings and the row buttons. The rules
// are the core's GroupEditor; this file turns events into its calls and does what each result
// asks (boxes, lists, frames, the current-row outline, the marker).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStringListModel>

#include "DatePicker.h"
#include "ElidedComboBox.h"
#include "FrameStack.h"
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
constexpr int kFrameLeft = 3;
constexpr int kFrameTop = 3;

// The keys typed into one box of one group merge into one step of the history.
enum class TypedBox { Duty, Team, Cycle, StartDate };
int typingKey(int group, TypedBox box, int row) {
    return ((group + 1) * 4 + static_cast<int>(box)) * (kRowSlots + 1) + row;
}

QLabel* captionPanel(QWidget* parent, const char* name, const char* text, QRect place) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(place);
    l->setFrameStyle(QFrame::Panel | QFrame::Raised);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QPushButton* pushButton(QWidget* parent, const char* name, const char* text, QRect place) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(place);
    return b;
}

}  // namespace

struct Tmain::GroupsTab {
    explicit GroupsTab(Store& store) : ed(store) {}

    GroupEditor ed;
    int CurRow = 0;           // mirrors ed.curRow(): the outlined row of the shown group
    bool pageShown = false;   // the row frames are built once the tab has been shown
    QString acceptedTitle;    // TobTitle's last text that the group file can hold

    QWidget* page = nullptr;
    std::array<QPushButton*, 4> saveBar{};  // Button4, Button3, GroupsUndo, GroupsRedo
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
    FrameStack* frames = nullptr;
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

    TFrame1* frame(int row) const { return frames->frameAs<TFrame1>(row); }
};

void Tmain::TabDeleter::operator()(GroupsTab* t) const { delete t; }

// ---- building the tab -------------------------------------------------------------------

void Tmain::buildGroupsTab(const EditorPage& editorPage) {
    groups_.reset(new GroupsTab(*store_));
    GroupsTab& t = *groups_;
    QWidget* page = editorPage.page;
    t.page = page;
    t.saveBar = {editorPage.save, editorPage.reload, editorPage.undo, editorPage.redo};

    t.TobanList = new ElidedComboBox(page);
    t.TobanList->setModel(groupTitles_);
    t.TobanList->setObjectName(QStringLiteral("TobanList"));
    t.TobanList->setAccessibleName(QStringLiteral("当番グループ"));
    t.TobanList->setGeometry(8, 8, 169, 23);
    t.Panel23 = captionPanel(page, "Panel23", "グループ", {184, 8, 64, 23});
    t.TobTitle = new QLineEdit(page);
    t.TobTitle->setObjectName(QStringLiteral("TobTitle"));
    t.TobTitle->setAccessibleName(QStringLiteral("グループ名"));
    t.TobTitle->setGeometry(250, 8, 208, 23);
    t.Panel23->setBuddy(t.TobTitle);
    t.Button17 = pushButton(page, "Button17", "追加", {462, 8, 50, 23});
    t.Button18 = pushButton(page, "Button18", "変更", {514, 8, 50, 23});
    t.Button26 = pushButton(page, "Button26", "削除", {566, 8, 50, 23});
    t.Button17->setToolTip(QStringLiteral("入力した名前でグループを追加"));
    t.Button18->setToolTip(QStringLiteral("表示中のグループの名前を変更"));
    t.Button26->setToolTip(QStringLiteral("表示中のグループを削除"));

    // The rows: frames 80 pixels apart; the blue rectangle behind the current one.
    t.Panel14 = new QFrame(page);
    t.Panel14->setObjectName(QStringLiteral("Panel14"));
    t.Panel14->setGeometry(4, 36, 424, 328);
    t.ScrollBox3 = new QScrollArea(t.Panel14);
    t.ScrollBox3->setObjectName(QStringLiteral("ScrollBox3"));
    t.ScrollBox3->setAccessibleName(QStringLiteral("当番と班"));
    t.ScrollBox3->setGeometry(0, 0, 424, 328);
    t.ScrollBox3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t.ScrollBox3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    t.ScrollBox3->setWidgetResizable(false);
    t.ScrollBox3->setFocusPolicy(Qt::NoFocus);  // Tab goes to the rows' controls, not to the box
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ScrollBox3Content"));
    t.ScrollBox3->setWidget(content);
    t.Shape1 = new QFrame(content);
    t.Shape1->setObjectName(QStringLiteral("Shape1"));
    t.Shape1->setGeometry(kFrameLeft - 2, kFrameTop - 2, TFrame1::kWidth + 4, TFrame1::kHeight + 4);
    t.Shape1->setAutoFillBackground(true);
    QPalette blue = t.Shape1->palette();
    blue.setColor(QPalette::Window, Qt::blue);
    t.Shape1->setPalette(blue);
    t.Shape1->hide();
    // The template gives the rows their pitch. A bare frame of a row's size: a hidden copy of a
    // row's boxes at row 1's place would be read out by a screen reader as row 1, hidden and
    // without names.
    t.TFrameX = new QFrame(content);
    t.TFrameX->setObjectName(QStringLiteral("TFrameX"));
    t.TFrameX->setGeometry(kFrameLeft, kFrameTop, TFrame1::kWidth, TFrame1::kHeight);
    t.TFrameX->hide();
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

    // The right-hand column: member picker, cycle settings, row buttons.
    t.Panel16 = new QFrame(page);
    t.Panel16->setObjectName(QStringLiteral("Panel16"));
    t.Panel16->setGeometry(432, 36, 185, 308);
    QWidget* col = t.Panel16;
    t.Panel25 = captionPanel(col, "Panel25", "メンバー選択", {0, 0, 185, 21});
    t.MemberList2 = new QListView(col);
    t.MemberList2->setModel(memberNames_);
    t.MemberList2->setUniformItemSizes(true);
    t.MemberList2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t.MemberList2->setObjectName(QStringLiteral("MemberList2"));
    t.MemberList2->setAccessibleName(QStringLiteral("メンバー選択"));
    t.MemberList2->setGeometry(0, 22, 185, 118);
    t.MemberList2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    t.Panel31 = captionPanel(col, "Panel31", "サイクル", {0, 144, 58, 23});
    t.Cycle1 = new TNValEdit(col);
    t.Cycle1->setObjectName(QStringLiteral("Cycle1"));
    t.Cycle1->setAccessibleName(QStringLiteral("サイクル"));
    t.Cycle1->setGeometry(60, 144, 36, 23);
    t.Cycle1->setMaxDigits(2);
    t.Cycle1->setFixDecimal(0);
    t.Cycle1->setZeroDisplay(true);
    t.Panel32 = new QFrame(col);
    t.Panel32->setObjectName(QStringLiteral("Panel32"));
    t.Panel32->setGeometry(98, 144, 87, 23);
    t.RadioButton1 = new QRadioButton(QStringLiteral("日"), t.Panel32);
    t.RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    t.RadioButton1->setGeometry(2, 1, 38, 21);
    t.RadioButton1->setChecked(true);
    t.RadioButton2 = new QRadioButton(QStringLiteral("ヶ月"), t.Panel32);
    t.RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    t.RadioButton2->setGeometry(40, 1, 47, 21);
    t.Panel30 = captionPanel(col, "Panel30", "条件", {0, 170, 34, 23});
    t.CheckBox1 = new QCheckBox(QStringLiteral("休日判定（日単位）"), col);
    t.CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    t.CheckBox1->setGeometry(36, 170, 149, 23);
    t.Panel28 = captionPanel(col, "Panel28", "開始日", {0, 196, 50, 23});
    t.DateTimePicker4 = new ui::DatePicker(col);
    t.DateTimePicker4->setObjectName(QStringLiteral("DateTimePicker4"));
    t.DateTimePicker4->setAccessibleName(QStringLiteral("開始日"));
    t.DateTimePicker4->setToolTip(QStringLiteral("28日以降は月末指定扱いです。"));
    t.DateTimePicker4->setGeometry(52, 196, 133, 23);
    t.HanNext = pushButton(col, "HanNext", "班▲", {0, 226, 44, 25});
    t.HanPrev = pushButton(col, "HanPrev", "班▼", {46, 226, 44, 25});
    t.HanNext->setToolTip(QStringLiteral("班をひとつ上の当番へ送る"));
    t.HanPrev->setToolTip(QStringLiteral("班をひとつ下の当番へ送る"));
    t.Panel15 = captionPanel(col, "Panel15", "班数", {94, 226, 44, 25});
    t.Hansu = new QLabel(col);
    t.Hansu->setObjectName(QStringLiteral("Hansu"));
    t.Hansu->setGeometry(140, 226, 45, 25);
    t.Hansu->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    t.Hansu->setAlignment(Qt::AlignCenter);
    t.Panel15->setBuddy(t.Hansu);
    t.Button25 = pushButton(col, "Button25", "班追加", {0, 254, 90, 25});
    t.Button9 = pushButton(col, "Button9", "班削除", {95, 254, 90, 25});
    t.Button25->setToolTip(QStringLiteral("最後に行を追加"));
    t.Button9->setToolTip(QStringLiteral("選択中の行を削除"));
    for (QWidget* c : col->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c->y() > t.MemberList2->geometry().bottom()) c->setProperty("designedTop", c->y());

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
    onResize(page, [this, page, marker] {
        GroupsTab& gt = *groups_;
        const int w = page->width();
        const int barTop = EditorPage::saveBarTop(page->height());
        const int right = w - 189;
        for (int i = 0; i < 3; ++i)
            (i == 0 ? gt.Button17 : i == 1 ? gt.Button18 : gt.Button26)->move(w - 159 + 52 * i, 8);
        gt.TobTitle->resize(w - 159 - 4 - gt.TobTitle->x(), gt.TobTitle->height());
        marker->move(right + 8, barTop - marker->height() - 2);
        gt.Panel16->setGeometry(right, 36, 185, std::max(280, marker->y() - 2 - 36));
        gt.Panel14->setGeometry(4, 36, right - 8, barTop - 5 - 36);
        gt.ScrollBox3->setGeometry(0, 0, gt.Panel14->width(), gt.Panel14->height());
        // The member picker takes the column's extra height; what stands below it moves down.
        const int dy = gt.Panel16->height() - 308;
        gt.MemberList2->resize(gt.MemberList2->width(), 118 + dy);
        for (QWidget* c : gt.Panel16->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (const QVariant y = c->property("designedTop"); y.isValid()) c->move(c->x(), y.toInt() + dy);
    });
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
    std::vector<QWidget*> before{t.TobanList, t.TobTitle, t.Button17, t.Button18, t.Button26};
    std::vector<QWidget*> after{t.MemberList2, t.Cycle1,  t.RadioButton1, t.RadioButton2, t.CheckBox1, t.DateTimePicker4,
                                t.HanNext,     t.HanPrev, t.Button25,     t.Button9,      t.saveBar[0], t.saveBar[1],
                                t.saveBar[2],  t.saveBar[3]};
    std::vector<QWidget*> all = before;
    all.insert(all.end(), after.begin(), after.end());
    keepTabOrder(t.page, all);  // the rows have no frame until the tab is first shown
    t.frames->setTabNeighbours(std::move(before), std::move(after));
}

void Tmain::groupsPageShown() {
    GroupsTab& t = *groups_;
    if (t.pageShown) return;
    t.pageShown = true;
    showRowFrames();
    Wakuset();
}

// ---- showing a group --------------------------------------------------------------------

void Tmain::TobView() {
    GroupsTab& t = *groups_;
    t.ed.reset();
    t.CurRow = t.ed.curRow();
    refillGroupLists();
}

// Both group lists from the table, the shown group selected in both.
void Tmain::refillGroupLists() {
    GroupsTab& t = *groups_;
    refillGroupTitles();
    {
        const QSignalBlocker quiet(t.TobanList);
        t.TobanList->setCurrentIndex(t.ed.shown());
    }
    selectDutyViewGroup(t.ed.shown());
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

void Tmain::groupEditorMembersChanged() { groups_->frames->refill(); }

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

// Does what an editor result asks, in the order the window shows it.
void Tmain::applyEdit(const EditResult& r) {
    GroupsTab& t = *groups_;
    if (!r.message.empty()) {
        const QString text = QString::fromStdString(r.message);
        switch (r.outcome) {
            case EditOutcome::Duplicate: boxes_->info(text); break;
            case EditOutcome::AskDeleteGroup:
                // いいえ the default: Enter does not delete a whole group.
                if (boxes_->show(ui::BoxKind::Warning, text, ui::BoxButtons::YesNoDefaultNo) == ui::BoxAnswer::Yes)
                    applyEdit(t.ed.deleteGroup());
                return;
            default: boxes_->warning(text); break;
        }
    }
    if (r.refillLists) {
        refillGroupLists();
        refreshSubstituteList();  // a renamed or deleted group took its substitutes along
    }
    if (r.rowAppended) {
        const int n = t.ed.shownGroup()->RowCount;
        t.Hansu->setText(QString::number(n));
        if (t.pageShown) {
            t.frames->append();
            t.frames->refill(n - 2);  // the former last row gets its ▼ buttons back
            t.frames->scrollTo(n - 1);  // the user sees the row just added
        }
    }
    if (r.showGroup) TobShow(t.ed.shown());
    t.CurRow = t.ed.curRow();
    if (r.placeRow) Wakuset();
    if (r.uncheckHoliday) t.CheckBox1->setChecked(false);  // its handler finds the record agreeing
    if (r.markChanged) markChanged(StoreId::Groups);
}

// ---- groups -----------------------------------------------------------------------------

void Tmain::TobanListChange() {
    if (LoadFailed) return;
    applyEdit(groups_->ed.choose(groups_->TobanList->currentIndex()));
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

void Tmain::CtrlEnter(int r) { applyEdit(groups_->ed.enterRow(r)); }

// Every key in a name box stores its text. A text the file cannot hold is refused with the
// reason, and the box shows the stored name again.
void Tmain::TobanNameKeyUp(int r) {
    GroupsTab& t = *groups_;
    TFrame1* f = t.frame(r);
    if (f == nullptr) return;
    recordIn(StoreId::Groups, QStringLiteral("当番名の入力"), [&] {
        const EditResult res = t.ed.setDutyName(r, f->TobanName->text().toStdString());
        if (res.outcome == EditOutcome::Refused) t.frames->refill(r);
        applyEdit(res);
    }, typingKey(t.ed.shown(), TypedBox::Duty, r));
}

void Tmain::HanNameKeyUp(int r) {
    GroupsTab& t = *groups_;
    TFrame1* f = t.frame(r);
    if (f == nullptr) return;
    recordIn(StoreId::Groups, QStringLiteral("班名の入力"), [&] {
        const EditResult res = t.ed.setTeamName(r, f->HanName->text().toStdString());
        if (res.outcome == EditOutcome::Refused) t.frames->refill(r);
        applyEdit(res);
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

void Tmain::groupEdit(const QString& name, const std::function<EditResult()>& op, int mergeKey) {
    recordIn(StoreId::Groups, name, [&] { applyEdit(op()); }, mergeKey);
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
    refillGroupLists();
    TobShow(t.ed.shown());
    if (t.pageShown) t.frames->scrollTo(t.CurRow);  // TobShow has refilled the frames
    Wakuset();
    substitutesChanged();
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
}

void Tmain::DateTimePicker4KeyUp() { DateTimePicker4Change(); }

}  // namespace rotamint
