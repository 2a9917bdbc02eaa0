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
#include "MembersForm.h"
#include "OnEvent.h"
#include "editing/MemberEditing.h"
#include "TabOrder.h"
#include "Toban.h"
#include "UiText.h"

namespace rotamint {

// The form's controls, and the tab's own state.
struct Tmain::MembersTab : MembersForm {
    // While the program moves the list's selection, the list's signals are not a user's click.
    bool moving = false;
};

void Tmain::TabDeleter::operator()(MembersTab* t) const { delete t; }

void Tmain::buildMembersTab(const EditorPage& editorPage) {
    QWidget* page = editorPage.page;
    members_.reset(new MembersTab);
    MembersTab& t = *members_;

    t.setupUi(page, memberNames_);

    // Tab order: the form's, then the save bar.
    std::vector<QWidget*> order = t.tabStops();
    order.insert(order.end(), {editorPage.save, editorPage.reload, editorPage.undo, editorPage.redo});
    keepTabOrder(page, order);
    // The typed name goes to the store only through the buttons: it keeps its own undo.
    takeHistoryKeys(t.MemEdit, false);

    onResize(page, [this, page, marker = editorPage.marker] {
        members_->layOut(page->width(), EditorPage::saveBarTop(page->height()), marker);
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

// The member list follows the names' model by itself (every list of members does); this shows
// the selected member's position and name again after the table was read or written. The
// selection stays on the member the list kept it on; none when that line went.
void Tmain::MemView() {
    MembersTab& t = *members_;
    const int selected = t.MemberList->currentIndex().row();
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
        t.showPosition(QString());
        t.MemEdit->clear();
        return;
    }
    if (index >= count) return;
    if (index < 0) {
        selection->clear();
        t.showPosition(QStringLiteral("0"));
        t.MemEdit->clear();
        return;
    }
    const QModelIndex line = memberNames_->index(index);
    selection->setCurrentIndex(line, QItemSelectionModel::ClearAndSelect);
    // Scrolling lays out every line of the list first; a hidden list (at start-up) scrolls when
    // it is next changed in view.
    if (t.MemberList->isVisible()) t.MemberList->scrollTo(line);
    t.showPosition(QString::number(index + 1));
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

// The step's marker is the history's; the lists already show the table (the models were told).
void Tmain::applyMemberChange(const EditResult& c) {
    showOutcomeBox(c);
    if (c.changed()) MemShow(c.selected);
}

// One step of the member history; what it changed is drawn once the models know of it.
void Tmain::memberEdit(int step, const std::function<EditResult()>& op) {
    EditResult c;
    {
        // The list's current line moves with the rows the model announces: no user's click.
        const QScopedValueRollback quiet(members_->moving, true);
        recordIn(StoreId::Members, MembersForm::stepName(step), [&] { c = op(); });
    }
    applyMemberChange(c);
}

QString Tmain::typedMember() const { return members_->MemEdit->text(); }

// Each button is one step of the member history.
void Tmain::MemButton1Click() {
    memberEdit(0, [this] { return appendMember(*store_, typedMember().toStdString()); });
}

void Tmain::MemButton2Click() {
    memberEdit(1, [this] { return insertMember(*store_, selectedMember(), typedMember().toStdString()); });
}

void Tmain::MemButton3Click() {
    memberEdit(2, [this] { return renameMember(*store_, selectedMember(), typedMember().toStdString()); });
}

void Tmain::MemButton4Click() { memberEdit(3, [this] { return removeMember(*store_, selectedMember()); }); }

void Tmain::MemButton5Click() { moveSelectedMember(MemberMove::Up); }
void Tmain::MemButton6Click() { moveSelectedMember(MemberMove::Down); }
void Tmain::MemButton7Click() { moveSelectedMember(MemberMove::Top); }
void Tmain::MemButton8Click() { moveSelectedMember(MemberMove::Bottom); }

void Tmain::moveSelectedMember(MemberMove move) {
    memberEdit(4 + static_cast<int>(move), [this, move] { return moveMember(*store_, selectedMember(), move); });
}

Tmain::HistoryPlace Tmain::membersPlace() const { return {selectedMember(), -1}; }

// The lists already show the table as the step left it; the member of the step is selected.
void Tmain::showMembersStep(HistoryPlace place) {
    MemShow(place.a < store_->MemCount ? place.a : store_->MemCount - 1);
}

}  // namespace rotamint
