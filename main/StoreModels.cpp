#include "StoreModels.h"

namespace rotamint {

StoreModels::StoreModels(const Store& store, QObject* parent)
    : QObject(parent),
      members_(new StoreListModel([&store] { return rotamint::memberNames(store); }, this)),
      groups_(new StoreListModel([&store] { return rotamint::groupTitles(store); }, this)),
      subs_(new SubstituteTableModel(store, this)) {}

void StoreModels::tell(StoreParts parts, StoreCause cause) {
    // A save renumbers the teams, a load may carry the other table along: the name lists cost
    // little to compare, so both are compared whatever the parts say.
    members_->sync();
    groups_->sync();
    // The substitutes' lines name groups and members and show the duties the groups and the
    // calendar give: any change may touch them.
    if (subsShown_) subs_->sync();
    else subsStale_ = true;
    emit changed(parts, cause);
}

void StoreModels::showingSubstitutes(bool shown) {
    subsShown_ = shown;
    if (shown && subsStale_) {
        subs_->sync();
        subsStale_ = false;
    }
}

}  // namespace rotamint
