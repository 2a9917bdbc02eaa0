#pragma once
// The two clipboard texts: the duty table of one group and the personal table of one member.
// Shift_JIS bytes, every line ending in CR LF. The window only puts them on the clipboard.
//
// Where the rules leave a gap, the texts say what they know rather than guess:
// - duty table, day unit: a date that is not a loaded calendar day is refused (UserError), since
//   the walk would otherwise start from the first loaded day; days past the loaded calendar print
//   "0000/00/00" (and "－" for their weekday in the one-day form); when the 15000-entry table ends
//   before 30 periods, the listing ends with the cut period, whose last day is "0000/00/00";
//   with no counted day from the start through d, the first period is the one the views show for
//   d (that of count 0), beginning at the start;
// - duty table, month unit: a negative Interval -n lists n-month periods forward from the start
//   with the teams turning the other way, as the views show them; a period that would end after
//   the year 9999 ends the listing with last day "0000/00/00";
// - personal table: a day that is not a loaded calendar day gets the line
//   " YYYY/MM/DD W（カレンダー範囲外）" without columns, like a holiday;
// - both: member numbers outside 1..MemCount show as "（番号N：未登録）"; empty items of a member
//   list are skipped; an item that is not a whole number stops the text with a UserError.
#include <functional>
#include <string>
#include <string_view>

#include "calendar/Clock.h"
#include "store/Store.h"
#include "text/TextEncoding.h"

namespace rotamint {

// The duty table of group `group` from date d (d must not be before the group's start: the
// caller shows its warning instead). Throws UserError when it cannot be computed.
std::string dutyTableText(const Store& store, int group, Date d, const DateTime& now);

// The personal table of member `memberIndex` (0-based) for the two months from d.
// Throws UserError when it cannot be computed.
std::string personalTableText(const Store& store, int memberIndex, Date d, const DateTime& now);

// The same two texts handed to sink in pieces of about 64 KiB, in either encoding (UTF-8: byte for
// byte what converting the whole text gives, line ends kept as CR LF). They fail as the texts do, and before the first piece: a
// UserError leaves sink untouched.
void writeDutyTable(const Store& store, int group, Date d, const DateTime& now, TextEncoding encoding,
                    const std::function<void(std::string_view)>& sink);
void writePersonalTable(const Store& store, int memberIndex, Date d, const DateTime& now, TextEncoding encoding,
                        const std::function<void(std::string_view)>& sink);

}  // namespace rotamint
