// The group editor of Tmain (tab 当番グループ設定).
#include <QComboBox>

#include "Toban.h"
#include "UiText.h"

namespace rotamint {

struct Tmain::GroupsTab {
    QComboBox* TobanList = nullptr;
    int CurRow = 0;  // the current row of the shown group
};

void Tmain::TabDeleter::operator()(GroupsTab* t) const { delete t; }

void Tmain::buildGroupsTab(QWidget* page) {
    groups_.reset(new GroupsTab);
    GroupsTab& t = *groups_;
    t.TobanList = new QComboBox(page);
    t.TobanList->setObjectName(QStringLiteral("TobanList"));
    t.TobanList->setAccessibleName(QStringLiteral("当番グループ"));
    t.TobanList->setGeometry(8, 8, 169, 23);
    connect(t.TobanList, &QComboBox::activated, this, &Tmain::TobanListChange);
}

void Tmain::TobView() {
    fillDutyViewGroups();
    QComboBox* list = groups_->TobanList;
    const QSignalBlocker quiet(list);
    list->clear();
    for (int g = 0; g < store_->TobCount; ++g) list->addItem(ui::fromSj(store_->TobTable[static_cast<size_t>(g)].Title));
    list->setCurrentIndex(store_->TobCount == 0 ? -1 : 0);
}

void Tmain::TobShow(int) {}

void Tmain::TobanListChange() {
    if (LoadFailed) return;
    TobShow(groups_->TobanList->currentIndex());
    groups_->CurRow = 0;
}

}  // namespace rotamint
