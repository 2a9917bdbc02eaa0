#pragma once
// The rotation rule: for a duty group and a date, whether the rotation has started and which
// team row holds each duty row.
//
//   RotationIndex cal(store);                        // once per refresh or export
//   Rotation rot = RotationAt(group, cal, date);     // once per group and date
//   if (!rot.beforeStart) t = HanIndex(group, r, rot.offset);   // for each shown row r
//
// Interval 0 throws UserError (intervalZeroMessage, files/Validation.h); nothing else fails.
//
// A date that is not among the loaded calendar days takes position 0 (the lookup finds no entry
// and falls back to the first); for the day unit the result then says nothing about the date, so RotationAt marks it
// (outsideCalendar) and the views and exports say so instead of showing a team.
#include <cstdint>

#include "calendar/CalendarPositions.h"
#include "store/Store.h"

namespace rotamint {

// Whether the group counts only the calendar's working days.
inline bool skipsHolidays(const TobData& group) { return group.HolidayRule != 0; }

// Elapsed count a for a date not before the start: counted days from the start through the date
// (day unit), or monthly anniversaries of the start on or before the date (other units).
int64_t ElapsedCount(const TobData& group, const RotationIndex& cal, Date date);
// q = (a - 1) / Interval, truncated toward zero. Throws UserError when Interval is 0.
int64_t PeriodNumber(const TobData& group, int64_t a);
// q modulo RowCount with the sign of q (0 for a group without rows).
int HanOffset(const TobData& group, int64_t q);
// r + offset wrapped into 0..RowCount-1.
inline int HanIndex(const TobData& group, int r, int offset) {
    int t = r + offset;
    if (t > group.RowCount - 1) t -= group.RowCount;
    if (t < 0) t += group.RowCount;
    return t;
}

struct Rotation {
    bool beforeStart = false;
    int offset = 0;
    // Day unit only: the date is not a loaded calendar day, so the offset (computed by the rule
    // from position 0) does not belong to the date.
    bool outsideCalendar = false;
};
Rotation RotationAt(const TobData& group, const RotationIndex& cal, Date date);

}  // namespace rotamint
