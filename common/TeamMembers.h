#pragma once
// A team's member list read as member numbers, and the names the views and exports show for
// them.
//
//   teamMemberNumbers(group, t)      // "3, 1,,3" -> {3, 1, 3}; "3,x" throws UserError
//   memberNameText(store, 12)        // MemTable[11], or a marked placeholder outside 1..MemCount
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Store.h"

namespace rotamint {

// A whole number written in decimal with an optional sign ("+3", "-2", "007"); nullopt for
// anything else. Values beyond the int64 range saturate (they name no member either way).
std::optional<int64_t> wholeNumber(std::string_view item);

// The numbers of the member list of team row `team`, in list order, split by the comma-text
// rules. Empty items (as in "1,,3" or "1,") name no one and are skipped. An item that is not a
// whole number throws UserError naming the group, the team and the item.
std::vector<int64_t> teamMemberNumbers(const TobData& group, int team);

// The error text for such an item (Shift_JIS).
std::string notANumberMessage(const TobData& group, int team, std::string_view item);

// Member n's name; for a number outside 1..MemCount a placeholder that shows the number, so a
// list that points past the member table never reads outside it and never looks like a name.
std::string memberNameText(const Store& store, int64_t n);

}  // namespace rotamint
