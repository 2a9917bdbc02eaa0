#pragma once
// Where a date stands in the loaded calendar: inside its days or not (DayCheck), the first loaded
// day from a date on (KhnLink), and an index of the loaded days for lookups and counts that do
// not scan the table. For the editor, the command line and the views alike; no month model.
//
//   if (!DayCheck(store, from)) refuse();          // before the first or after the last day
//   const CalendarIndex index(store);              // once per load or change of the calendar
//   DayCounts year = index.countBetween(from, from.addDays(365));
#include <cstdint>
#include <optional>
#include <vector>

#include "calendar/CalendarPositions.h"
#include "store/Date.h"
#include "store/Store.h"

namespace rotamint {

// Whether the date lies inside the loaded days: CalFirstYmd <= its Ymd <= CalLastYmd. With no
// day loaded both bounds are 0 and every date is outside.
bool DayCheck(const Store& store, Date date);
// Index of the first loaded day that is not before the date; nullopt when there is none (the
// date lies after the last loaded day, or no day is loaded).
std::optional<int> KhnLink(const Store& store, Date date);

struct DayCounts {
    int holidays = 0;
    int workingDays = 0;
};

// The loaded calendar entries (0..CalMax) indexed by date, with prefix sums of the holidays, so
// that looking up a date and counting a date range cost O(1) on a calendar of consecutive days
// (the files the program writes), O(log n) otherwise. Valid while the calendar is unchanged.
class CalendarIndex {
public:
    explicit CalendarIndex(const Store& store);
    // The entry that holds the date (the first one, should the file repeat it); nullopt when
    // the date is not loaded.
    std::optional<int> entryOf(Date date) const;
    // Holidays (flag not 0) and working days among the loaded entries dated from..until-1.
    DayCounts countBetween(Date from, Date until) const;

private:
    const Store* store_;
    RotationIndex days_;
    int32_t firstSerial_ = 0;
    // Only for a calendar whose days are not consecutive: the Ymd values in ascending order and
    // the holidays among the first i of them.
    std::vector<int32_t> sortedYmd_;
    std::vector<int32_t> holidayPrefix_;
};

}  // namespace rotamint
