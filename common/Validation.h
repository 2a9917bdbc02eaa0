#pragma once
// The checks every save of the duty groups must pass.
#include <array>
#include <optional>
#include <string>

#include "Store.h"

namespace rotamint {

// Checks groups 0..count-1 against the store's calendar. nullopt when all pass; otherwise the
// error box's text (Shift_JIS, lines joined by CR): "以下のエラーがあるため保存できません", CR,
// then the errors group by group, and the bracket notice last.
std::optional<std::string> TobCheck(const std::array<TobData, kGroupSlots>& groups, int count, const Store& calendar);
inline std::optional<std::string> TobCheck(const Store& store) { return TobCheck(store.TobTable, store.TobCount, store); }

}  // namespace rotamint
