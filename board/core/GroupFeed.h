#pragma once
// The events of a group's feed: for each named duty, one all-day event per stretch of duty days
// on which the same team holds it with the same people (substitutes in their places). Holidays
// of the calendar are not duty days, as in a member's feed.
#include <vector>

#include "store/Store.h"
#include "ics/IcsWriter.h"

namespace rotamint::board {

// group -1: every group. The window from..to lies inside the loaded calendar; a stretch that
// runs past it is cut there. Throws UserError as the views do (Interval 0, a list that is not
// numbers). UIDs: "YYYYMMDD-<16 hex digits>@rotamint", the digits from the title, duty, team and
// people, so an event keeps its UID as long as it stays the same.
std::vector<IcsEvent> groupEvents(const Store& store, int group, Date from, Date to);

}  // namespace rotamint::board
