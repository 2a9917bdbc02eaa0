#pragma once
// What the viewer's wheel shows for one group and one date: the duty name of every row and the
// member list of the team that serves it, plus the texts that tell a screen reader the same.
//
//   WheelRows rows;
//   RotationIndex cal(store);
//   TobanCheck(store, cal, group, date, rows);   // may throw UserError (a cycle length of 0)
//   for (int r = 0; r < store.TobTable[group].RowCount; ++r) use(rows.DispToban[r], rows.DispMembers[r]);
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "store/Date.h"
#include "rotation/Rotation.h"
#include "store/Store.h"

namespace rotamint {

struct WheelRows {
    std::array<std::string, kRowSlots> DispToban;    // duty name of row r (Shift_JIS)
    std::array<std::string, kRowSlots> DispMembers;  // member numbers of the team serving row r
};

// What the wheel can show for a group and a date.
enum class WheelState {
    Shown,
    BeforeStart,      // the date lies before the group's start: no names
    OutsideCalendar,  // days are counted and the date is not a loaded calendar day: no names,
                      // rather than teams counted from a calendar that does not cover the date
};

// Fills rows 0..RowCount-1 of the group for the date; entries above keep what they held. Before
// the group's start, or outside the calendar, every row is emptied. Every row takes part, also
// one without a duty name. Throws UserError when the group's cycle length is 0; the rows are then
// left as they were. An index outside 0..TobCount-1 does nothing.
WheelState TobanCheck(const Store& store, const RotationIndex& cal, int groupIndex, Date date, WheelRows& rows);

// The text drawn for one item of a member list: the name of member m (m from 1 to 1000; a number
// above the loaded members gives the empty name slot). Any other item cannot come from the main
// program; it is shown as "？" followed by the item as written, so the wheel stays whole and the
// odd entry is visible instead of silently dropped.
std::string wheelMemberText(std::string_view item, const std::array<std::string, kMemberSlots>& memTable);

// What the board says in words when it shows no names (Shift_JIS): a group without rows, a date
// before the group's start, a date outside the calendar. Empty when the names are shown.
std::string wheelNotice(const TobData& group, WheelState state);

// For screen readers (Shift_JIS): a short name ("<title> <date> の当番") and a description with
// one line per row, "<duty>: <member>、<member>", lines joined by LF.
std::string wheelAccessibleName(const TobData& group, Date date);
std::string wheelDescription(const TobData& group, WheelState state, const WheelRows& rows,
                             const std::array<std::string, kMemberSlots>& memTable);

// The day's substitutes of the group as the viewer lists them under the wheel (the wheel itself
// shows the teams): one Shift_JIS line per place taken, "<duty>: B（A の代理）", in row order and
// in the order of the team's list. A row without a duty name is no duty and lists none, as in the
// views. Empty when the state shows no names, or the group has no substitute that day.
std::vector<std::string> wheelSubstituteLines(const Store& store, int groupIndex, Date date, WheelState state,
                                              const WheelRows& rows);

}  // namespace rotamint
