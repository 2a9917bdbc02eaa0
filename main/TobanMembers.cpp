// The member editor of Tmain (tab メンバー設定).
#include "Toban.h"

namespace rotamint {

struct Tmain::MembersTab {};

void Tmain::TabDeleter::operator()(MembersTab* t) const { delete t; }

void Tmain::buildMembersTab(QWidget*) { members_.reset(new MembersTab); }

void Tmain::MemView() {
    fillPersonList();
    fillGroupEditorMembers();
}

void Tmain::MemShow(int) {}

}  // namespace rotamint
