#pragma once
// A member or a duty group named by someone at a keyboard or in a URL: the command line's
// arguments and the board's paths find them by the same rule.
//
//   findMember(store, "3")            // the third member (1-based; leading zeros count for nothing)
//   findMember(store, sj("山田太郎"))  // "山田　太郎" too: spaces of either width are ignored
//   findGroup(store, "0")             // the first group (0-based)
#include <string_view>

#include "store/Store.h"

namespace rotamint {

// Whether text is one or more ASCII digits (then it is a number, never a name).
bool allDigits(std::string_view text);

// The 0-based member named by a 1-based number or the Shift_JIS name (exact, else compared
// without spaces of either width, as the editors compare names); -1 for none.
int findMember(const Store& store, std::string_view text);
// The 0-based group named by a 0-based index or the Shift_JIS title (exact, else compared
// without spaces); -1 for none.
int findGroup(const Store& store, std::string_view text);

}  // namespace rotamint
