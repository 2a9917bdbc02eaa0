#pragma once
// The checks every save of the duty groups must pass.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "store/Store.h"

namespace rotamint {

// Checks groups 0..count-1 against the store's calendar. nullopt when all pass; otherwise the
// error box's text (Shift_JIS, lines joined by CR): "以下のエラーがあるため保存できません", CR,
// then the errors group by group, and the bracket notice last.
std::optional<std::string> TobCheck(const std::array<TobData, kGroupSlots>& groups, int count, const Store& calendar);
inline std::optional<std::string> TobCheck(const Store& store) { return TobCheck(store.TobTable, store.TobCount, store); }

// What a save lets through but the views, the exports and the viewer then refuse: a group whose
// cycle is 0, a member item that is not a number. One Shift_JIS line per finding, in table order
// (the first line of the message the view would show); empty when every group can be shown.
std::vector<std::string> TobWarnings(const Store& store);

// The text of the Interval-0 error for a group (Shift_JIS): the rotation throws it, a save warns
// with its first line.
std::string intervalZeroMessage(const TobData& group);

}  // namespace rotamint
