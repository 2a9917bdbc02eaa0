#pragma once
// The rotation rule: for a duty group and a date, whether the rotation has started and which
// team row holds each duty row.
//
//   RotationIndex cal(store);                        // once per refresh or export
//   Rotation rot = RotationAt(group, cal, date);     // once per group and date
//   if (!rot.beforeStart) t = HanIndex(group, r, rot.offset);   // for each shown row r
//
// Interval 0 throws UserError (its text names the group); nothing else fails.
//
// A date that is not among the loaded calendar days takes position 0 (the lookup finds no entry
// and falls back to the first); for the day unit the result then says nothing about the date, so RotationAt marks it
// (outsideCalendar) and the views and exports say so instead of showing a team.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "store/Store.h"

namespace rotamint {

// Position 0..CalMax of the loaded entry whose Ymd equals the date's; 0 when none does.
int CalIndex(const Store& store, Date date);

// A calendar position counts when holidays are not skipped or the day is not a holiday.
inline bool skipsHolidays(const TobData& group) { return group.HolidayRule != 0; }
inline bool isCountedDay(const CalDay& day, bool skipHolidays) { return !skipHolidays || day.Holiday == 0; }

// A per-call index of the loaded calendar so that a position or a count of counted days costs
// O(1). Its answers equal the linear definitions exactly, also for calendars whose days are not
// consecutive. Valid while the store's calendar is unchanged.
class RotationIndex {
public:
    explicit RotationIndex(const Store& store);
    const Store& store() const { return *store_; }
    // As CalIndex.
    int position(Date date) const;
    // Whether the date is one of the loaded days (CalIndex cannot tell "not found" from 0).
    bool isLoaded(Date date) const;
    // Counted days among positions s..t (both included), 0 when t < s. Positions lie in
    // 0..max(CalMax, 0), as CalIndex returns them.
    int64_t countedDays(int s, int t, bool skipHolidays) const;
    // The position of the c-th counted day (c >= 1) from position s on, searching no further
    // than position t; -1 when there are fewer than c.
    int nthCountedDay(int s, int t, int64_t c, bool skipHolidays) const;
    // Whether the loaded entries are consecutive days in ascending order (then position p holds
    // the p-th day after entry 0's).
    bool consecutive() const { return consecutive_; }

private:
    const Store* store_;
    int32_t firstSerial_ = 0;
    bool consecutive_ = false;
    std::vector<int32_t> workingPrefix_;          // working days among positions 0..i-1
    std::vector<std::pair<int32_t, int>> byYmd_;  // sorted (Ymd, first position), when not consecutive
};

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

// The text of the Interval-0 error for a group (Shift_JIS).
std::string intervalZeroMessage(const TobData& group);

}  // namespace rotamint
