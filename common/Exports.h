#pragma once
// The two clipboard texts: the duty table of one group and the personal table of one member.
// Shift_JIS bytes, every line ending in CR LF. The window only puts them on the clipboard.
#include <string>

#include "Clock.h"
#include "Store.h"

namespace rotamint {

// The duty table of group `group` from date d (d must not be before the group's start: the
// caller shows its warning instead). Throws UserError when it cannot be computed.
std::string dutyTableText(const Store& store, int group, Date d, const DateTime& now);

// The personal table of member `memberIndex` (0-based) for the two months from d.
// Throws UserError when it cannot be computed.
std::string personalTableText(const Store& store, int memberIndex, Date d, const DateTime& now);

}  // namespace rotamint
