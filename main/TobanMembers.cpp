// The member editor of Tmain (tab メンバー設定): the member list, the name box and the eight
// buttons. Every rule is the core's (MemberEditing.h); a handler makes one call and applies
// the change it returns.
#include <QLabel>
#include <QLineEdit>
#include <QItemSelectionModel>
#include <QListView>
#include <QScopedValueRollback>
#include <QPushButton>
#include <array>

#include "FramePanels.h"
#include "OnEvent.h"
#include "editing/MemberEditing.h"
#include "TabOrder.h"
#include "Toban.h"
#include "UiText.h"

namespace rotamint {

struct Tmain::MembersTab {
    // While the program moves the list's selection, the list's signals are not a user's click.
    bool moving = false;
    QLabel* Panel19 = nullptr;
    QListView* MemberList = nullptr;
    QLabel* MemGyoCaption = nullptr;
    QLabel* MemGyo = nullptr;
    QLabel* MemEditCaption = nullptr;
    QLineEdit* MemEdit = nullptr;
    std::array<QPushButton*, 8> MemButton{};  // MemButton1 .. MemButton8
    QLabel* Panel87 = nullptr;
};

void Tmain::TabDeleter::operator()(MembersTab* t) const { delete t; }

namespace {

QLabel* caption(QWidget* page, const char* name, const char* text, QRect place) {
    auto* l = new QLabel(QString::fromUtf8(text), page);
    if (name) l->setObjectName(QLatin1String(name));
    l->setGeometry(place);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

struct ButtonSpec {
    const char* text;
    const char* spoken;  // what a screen reader says, where the caption is a symbol
    const char* tip;
    QRect place;
};

// The position panel and what a screen reader says for it, always the same number.
void showPosition(QLabel* panel, const QString& text) {
    panel->setText(text);
    panel->setAccessibleName(text.isEmpty() ? QStringLiteral("位置") : QStringLiteral("位置 %1").arg(text));
}

const ButtonSpec kButtons[8] = {
    {"末尾に追加", nullptr, "入力した名前をリストの最後に追加します", {276, 92, 156, 28}},
    {"この位置に挿入", nullptr, "入力した名前を選択中のメンバーの位置に挿入します（未選択なら最後に追加）",
     {440, 92, 156, 28}},
    {"名前変更", nullptr, "選択中のメンバーの名前を入力した名前に変えます", {276, 126, 156, 28}},
    {"除外", nullptr, "選択中のメンバーをリストから除きます", {440, 126, 156, 28}},
    {"▲", "一つ上へ", "選択中のメンバーを一つ上へ移します", {276, 190, 76, 28}},
    {"▼", "一つ下へ", "選択中のメンバーを一つ下へ移します", {356, 190, 76, 28}},
    {"先頭", "先頭へ", "選択中のメンバーを先頭へ移します", {440, 190, 76, 28}},
    {"末尾", "末尾へ", "選択中のメンバーを末尾へ移します", {520, 190, 76, 28}},
};

// A step of the member history is named as the button that made it is read out.
QString memberStepName(int button) {
    const ButtonSpec& b = kButtons[button];
    return QString::fromUtf8(b.spoken != nullptr ? b.spoken : b.text);
}

}  // namespace

void Tmain::buildMembersTab(const EditorPage& editorPage) {
    QWidget* page = editorPage.page;
    members_.reset(new MembersTab);
    MembersTab& t = *members_;

    t.Panel19 = caption(page, "Panel19", "メンバー", {16, 8, 240, 21});
    t.MemberList = new QListView(page);
    t.MemberList->setObjectName(QStringLiteral("MemberList"));
    t.MemberList->setModel(memberNames_);
    t.MemberList->setUniformItemSizes(true);
    t.MemberList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t.MemberList->setGeometry(16, 32, 244, 330);
    t.MemberList->setSelectionMode(QAbstractItemView::SingleSelection);
    t.MemberList->setAccessibleName(QStringLiteral("メンバー"));
    t.Panel19->setBuddy(t.MemberList);

    t.MemGyoCaption = caption(page, nullptr, "位置", {276, 8, 60, 21});
    t.MemGyo = new QLabel(page);
    t.MemGyo->setObjectName(QStringLiteral("MemGyo"));
    t.MemGyo->setGeometry(276, 32, 60, 25);
    t.MemGyo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    t.MemGyo->setAlignment(Qt::AlignCenter);
    showPosition(t.MemGyo, QString());

    t.MemEditCaption = caption(page, nullptr, "名前(&A)", {344, 8, 252, 21});
    t.MemEdit = new QLineEdit(page);
    t.MemEdit->setObjectName(QStringLiteral("MemEdit"));
    t.MemEdit->setGeometry(344, 32, 252, 25);
    t.MemEdit->setAccessibleName(QStringLiteral("名前"));
    t.MemEditCaption->setBuddy(t.MemEdit);

    t.Panel87 = caption(page, "Panel87", "表示順番", {276, 166, 240, 21});
    for (int i = 0; i < 8; ++i) {
        const ButtonSpec& b = kButtons[i];
        auto* button = new QPushButton(QString::fromUtf8(b.text), page);
        button->setObjectName(QStringLiteral("MemButton%1").arg(i + 1));
        button->setGeometry(b.place);
        button->setToolTip(QString::fromUtf8(b.tip));
        if (b.spoken) button->setAccessibleName(QString::fromUtf8(b.spoken));
        t.MemButton[static_cast<size_t>(i)] = button;
    }

    // Tab order: the list, the name, the buttons as they stand, then the save bar.
    std::vector<QWidget*> order{t.MemberList, t.MemEdit};
    order.insert(order.end(), t.MemButton.begin(), t.MemButton.end());
    order.insert(order.end(), {editorPage.save, editorPage.reload, editorPage.undo, editorPage.redo});
    keepTabOrder(page, order);
    // The typed name goes to the store only through the buttons: it keeps its own undo.
    takeHistoryKeys(t.MemEdit, false);

    // The list takes what the window gives beyond the designed size, the name box the width;
    // the buttons keep to the right of the list.
    onResize(page, [this, page, marker = editorPage.marker] {
        MembersTab& mt = *members_;
        const int dx = std::max(0, page->width() - 621) / 2;
        mt.MemberList->resize(244 + dx, EditorPage::saveBarTop(page->height()) - 32 - 7);
        mt.Panel19->resize(mt.MemberList->width() - 4, mt.Panel19->height());
        const int left = mt.MemberList->geometry().right() + 16;
        mt.MemGyoCaption->move(left, 8);
        mt.MemGyo->move(left, 32);
        mt.MemEditCaption->move(left + 68, 8);
        mt.MemEdit->setGeometry(left + 68, 32, page->width() - 25 - left - 68, 25);
        for (int i = 0; i < 8; ++i) {
            const QRect designed = kButtons[i].place;
            mt.MemButton[static_cast<size_t>(i)]->move(designed.x() - 276 + left, designed.y());
        }
        mt.Panel87->move(left, 166);
        marker->move(left + 76, marker->y());
    });

    // A click, and a move of the selection with the keys, show the member in the fields.
    connect(t.MemberList->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { MemberListClick(); });
    connect(t.MemberList, &QListView::clicked, this, [this] { MemberListClick(); });
    connect(t.MemButton[0], &QPushButton::clicked, this, &Tmain::MemButton1Click);
    // Enter in the name adds it at the end and leaves the box empty for the next name.
    connect(t.MemEdit, &QLineEdit::returnPressed, this, [this] {
        const int before = store_->MemCount;
        MemButton1Click();
        if (store_->MemCount > before) members_->MemEdit->clear();
        members_->MemEdit->setFocus();
    });
    connect(t.MemButton[1], &QPushButton::clicked, this, &Tmain::MemButton2Click);
    connect(t.MemButton[2], &QPushButton::clicked, this, &Tmain::MemButton3Click);
    connect(t.MemButton[3], &QPushButton::clicked, this, &Tmain::MemButton4Click);
    connect(t.MemButton[4], &QPushButton::clicked, this, &Tmain::MemButton5Click);
    connect(t.MemButton[5], &QPushButton::clicked, this, &Tmain::MemButton6Click);
    connect(t.MemButton[6], &QPushButton::clicked, this, &Tmain::MemButton7Click);
    connect(t.MemButton[7], &QPushButton::clicked, this, &Tmain::MemButton8Click);
}

// Refills every member list of the window from the member table. The selection stays on the
// same line when the list still has it (a save keeps the order, so the same member); otherwise
// no member is selected.
void Tmain::MemView() {
    MembersTab& t = *members_;
    const int selected = t.MemberList->currentIndex().row();
    {
        const QScopedValueRollback quiet(t.moving, true);
        refillMemberNames();
    }
    selectFirstPerson();
    groupEditorMembersChanged();
    MemShow(selected >= 0 && selected < memberNames_->rowCount() ? selected : -1);
}

// Shows member p: selects its line, its position and its name. A negative p selects nothing;
// a p past the last line changes nothing.
void Tmain::MemShow(int index) {
    MembersTab& t = *members_;
    QItemSelectionModel* selection = t.MemberList->selectionModel();
    const QScopedValueRollback quiet(t.moving, true);
    const int count = memberNames_->rowCount();
    if (count == 0) {
        showPosition(t.MemGyo, QString());
        t.MemEdit->clear();
        return;
    }
    if (index >= count) return;
    if (index < 0) {
        selection->clear();
        showPosition(t.MemGyo, QStringLiteral("0"));
        t.MemEdit->clear();
        return;
    }
    const QModelIndex line = memberNames_->index(index);
    selection->setCurrentIndex(line, QItemSelectionModel::ClearAndSelect);
    // Scrolling lays out every line of the list first; a hidden list (at start-up) scrolls when
    // it is next changed in view.
    if (t.MemberList->isVisible()) t.MemberList->scrollTo(line);
    showPosition(t.MemGyo, QString::number(index + 1));
    t.MemEdit->setText(line.data().toString());
}

void Tmain::MemberListClick() {
    if (!members_->moving) MemShow(members_->MemberList->currentIndex().row());
}

// The selected member, or -1: a line is selected only when it is both current and selected.
int Tmain::selectedMember() const {
    const QItemSelectionModel* selection = members_->MemberList->selectionModel();
    const int row = selection->currentIndex().row();
    return row >= 0 && selection->isRowSelected(row) ? row : -1;
}

void Tmain::applyMemberChange(const MemberChange& c) {
    if (c.box == MemberBox::Warning) boxes_->warning(QString::fromStdString(c.message));
    else if (c.box == MemberBox::Information) boxes_->info(QString::fromStdString(c.message));
    if (!c.changed) return;
    MemView();
    MemShow(c.selected);
    markChanged(StoreId::Members);
}

QString Tmain::typedMember() const { return members_->MemEdit->text(); }

// Each button is one step of the member history.
void Tmain::MemButton1Click() {
    recordIn(StoreId::Members, memberStepName(0), [this] { applyMemberChange(appendMember(*store_, typedMember().toStdString())); });
}

void Tmain::MemButton2Click() {
    recordIn(StoreId::Members, memberStepName(1),
             [this] { applyMemberChange(insertMember(*store_, selectedMember(), typedMember().toStdString())); });
}

void Tmain::MemButton3Click() {
    recordIn(StoreId::Members, memberStepName(2),
             [this] { applyMemberChange(renameMember(*store_, selectedMember(), typedMember().toStdString())); });
}

void Tmain::MemButton4Click() {
    recordIn(StoreId::Members, memberStepName(3), [this] { applyMemberChange(removeMember(*store_, selectedMember())); });
}

void Tmain::MemButton5Click() { moveSelectedMember(MemberMove::Up); }
void Tmain::MemButton6Click() { moveSelectedMember(MemberMove::Down); }
void Tmain::MemButton7Click() { moveSelectedMember(MemberMove::Top); }
void Tmain::MemButton8Click() { moveSelectedMember(MemberMove::Bottom); }

void Tmain::moveSelectedMember(MemberMove move) {
    recordIn(StoreId::Members, memberStepName(4 + static_cast<int>(move)), [this, move] { applyMemberChange(moveMember(*store_, selectedMember(), move)); });
}

Tmain::HistoryPlace Tmain::membersPlace() const { return {selectedMember(), -1}; }

// Every member list shows the table as the step left it, the member of the step selected.
void Tmain::showMembersStep(HistoryPlace place) {
    MemView();
    MemShow(place.a < store_->MemCount ? place.a : store_->MemCount - 1);
}

}  // namespace rotamint
