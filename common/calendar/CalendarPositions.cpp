#include "calendar/CalendarPositions.h"

#include <algorithm>

namespace rotamint {
namespace {

size_t at(int i) { return static_cast<size_t>(i); }

// Whether entries 0..n-1 are consecutive valid days; walked on the YYYYMMDD digits because a
// civil conversion per entry would cost more than the whole rest of the index. A month at a time:
// within it the next day's Ymd is the last one's plus 1, so an entry costs one compare.
bool consecutiveDays(const Store& store, int n) {
    const auto first = Date::fromYmd(store.CalTable[0].Ymd);
    if (!first) return false;
    const CalDay* const days = store.CalTable.data();
    int y = first->year(), m = first->month(), d = first->day();
    int i = 1;
    for (;;) {
        // The days d + 1 .. the month's last at positions i on.
        const int stop = static_cast<int>(std::min<int64_t>(n, int64_t{i} + daysInMonth(y, m) - d));
        for (int32_t ymd = y * 10000 + m * 100 + d + 1; i < stop; ++i, ++ymd)
            if (days[at(i)].Ymd != ymd) return false;
        if (i >= n) return true;
        if (++m > 12) m = 1, ++y;
        d = 0;
    }
}

}  // namespace

int CalIndex(const Store& store, Date date) {
    const int32_t ymd = date.ymd();
    for (int i = 0; i <= store.CalMax; ++i)
        if (store.CalTable[at(i)].Ymd == ymd) return i;
    return 0;
}

RotationIndex::RotationIndex(const Store& store) : store_(&store) {
    const int n = store.CalMax + 1;
    // Position 0 is asked for even with no day loaded (every lookup fails and gives 0).
    const int positions = std::max(n, 1);
    workingPrefix_.resize(at(positions) + 1);
    int32_t* const prefix = workingPrefix_.data();
    const CalDay* const days = store.CalTable.data();
    int32_t working = 0;
    prefix[0] = 0;
    for (int i = 0; i < positions; ++i) prefix[at(i) + 1] = working += days[at(i)].Holiday == 0;
    if (n == 0) return;
    consecutive_ = consecutiveDays(store, n);
    if (consecutive_) {
        firstSerial_ = Date::fromYmd(store.CalTable[0].Ymd)->serial();
        return;
    }
    byYmd_.reserve(at(n));
    for (int i = 0; i < n; ++i) byYmd_.emplace_back(store.CalTable[at(i)].Ymd, i);
    // Stable: among equal Ymd the first position comes first, as the linear scan finds it.
    std::stable_sort(byYmd_.begin(), byYmd_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

int RotationIndex::position(Date date) const {
    if (consecutive_) {
        const int64_t p = static_cast<int64_t>(date.serial()) - firstSerial_;
        return p >= 0 && p <= store_->CalMax ? static_cast<int>(p) : 0;
    }
    const int32_t ymd = date.ymd();
    const auto it = std::lower_bound(byYmd_.begin(), byYmd_.end(), ymd,
                                     [](const auto& e, int32_t v) { return e.first < v; });
    return it != byYmd_.end() && it->first == ymd ? it->second : 0;
}

bool RotationIndex::isLoaded(Date date) const {
    if (store_->CalMax < 0) return false;
    // Consecutive days: loaded exactly where the position falls inside the table (no civil
    // conversion of the date, which was most of the cost of asking).
    if (consecutive_) {
        const int64_t p = static_cast<int64_t>(date.serial()) - firstSerial_;
        return p >= 0 && p <= store_->CalMax;
    }
    return store_->CalTable[at(position(date))].Ymd == date.ymd();
}

int64_t RotationIndex::countedDays(int s, int t, bool skipHolidays) const {
    if (t < s) return 0;
    if (!skipHolidays) return static_cast<int64_t>(t) - s + 1;
    return workingPrefix_[at(t) + 1] - workingPrefix_[at(s)];
}

int RotationIndex::nthCountedDay(int s, int t, int64_t c, bool skipHolidays) const {
    if (c < 1 || t < s) return -1;
    if (!skipHolidays) return c - 1 <= static_cast<int64_t>(t) - s ? s + static_cast<int>(c - 1) : -1;
    // The first p with working days among s..p reaching c.
    const int64_t target = workingPrefix_[at(s)] + c;
    const auto begin = workingPrefix_.begin() + s + 1, end = workingPrefix_.begin() + t + 2;
    const auto it = std::lower_bound(begin, end, target);
    return it == end ? -1 : static_cast<int>(it - workingPrefix_.begin()) - 1;
}

}  // namespace rotamint
