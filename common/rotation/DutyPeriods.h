#pragma once
// The periods that the duty table lists for one group: the period in progress on the chosen
// date and the 29 after it, each with its first and last day and its team offset. The periods
// are the same for every row of the group (only the team differs), so they are worked out once.
//
//   auto periods = dutyPeriods(group, RotationIndex(store), d);
//   for (const DutyPeriod& p : periods) team = HanIndex(group, r, p.offset);
#include <cstdint>
#include <optional>
#include <vector>

#include "rotation/Rotation.h"

namespace rotamint {

inline constexpr int kDutyTablePeriods = 30;

struct DutyPeriod {
    int32_t first = 0;  // Ymd; 0 (printed "0000/00/00") for a day past the loaded calendar
    int32_t last = 0;   // Ymd; 0 also when the period's end cannot be known (end of the table)
    int offset = 0;
    bool operator==(const DutyPeriod&) const = default;
};

// d must not be before the group's start. Throws UserError for Interval 0 and, with the day
// unit, for a date that is not a loaded calendar day. Fewer than 30 periods come back only when
// the calendar table (day unit) or the year 9999 (month unit) ends first; the last period then
// has last day 0.
std::vector<DutyPeriod> dutyPeriods(const TobData& group, const RotationIndex& cal, Date d);

// The date k months after start by IncMonth, or nullopt when it would pass the year 9999.
std::optional<Date> anniversary(Date start, int64_t months);

// The error text for a duty table asked for a day outside the loaded calendar (Shift_JIS).
std::string outsideCalendarMessage(Date d);

}  // namespace rotamint
