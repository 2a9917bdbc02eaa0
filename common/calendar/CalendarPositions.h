#pragma once
// Where a date stands among the loaded calendar entries, and how many counted days lie between two
// positions: what the rotation counts on. A position is an entry's index 0..CalMax, not a date.
//
//   RotationIndex cal(store);                      // once per refresh or export
//   int p = cal.position(date);                    // 0 also for a date not loaded: ask isLoaded
#include <cstdint>
#include <utility>
#include <vector>

#include "store/Store.h"

namespace rotamint {

// Position 0..CalMax of the loaded entry whose Ymd equals the date's; 0 when none does.
int CalIndex(const Store& store, Date date);

// A calendar position counts when holidays are not skipped or the day is not a holiday.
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

}  // namespace rotamint
