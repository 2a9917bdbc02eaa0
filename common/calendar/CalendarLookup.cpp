/*
 * Finds dates in a store's calendar and counts holidays and working days in a range. DayCheck and
 * KhnLink read the store on each call, while CalendarIndex prepares its data once in the
 * constructor. Consecutive days need only arithmetic on serials; other calendars get a sorted copy
 * of the dates with running holiday totals. The index keeps a pointer to the store, which must
 * outlive it.
 */
#include "calendar/CalendarLookup.h"

#include <algorithm>
#include <utility>

namespace rotamint {
namespace {
size_t at(int i) { return static_cast<size_t>(i); }
}  // namespace

bool DayCheck(const Store& store, Date date) {
    const int32_t d = date.ymd();
    return store.CalFirstYmd <= d && d <= store.CalLastYmd;
}

// Takes the first match in table order, so it is the nearest day only while the entries ascend.
std::optional<int> KhnLink(const Store& store, Date date) {
    const int32_t d = date.ymd();
    for (int i = 0; i <= store.CalMax; ++i)
        if (store.CalTable[at(i)].Ymd >= d) return i;
    return std::nullopt;
}

CalendarIndex::CalendarIndex(const Store& store) : store_(&store), days_(store) {
    const int n = store.CalMax + 1;
    if (n <= 0) return;
    if (days_.consecutive()) {
        firstSerial_ = Date::fromYmd(store.CalTable[0].Ymd)->serial();
        return;
    }
    std::vector<std::pair<int32_t, bool>> entries;
    entries.reserve(at(n));
    for (int i = 0; i < n; ++i) entries.emplace_back(store.CalTable[at(i)].Ymd, store.CalTable[at(i)].Holiday != 0);
    std::sort(entries.begin(), entries.end());
    sortedYmd_.reserve(at(n));
    holidayPrefix_.assign(at(n) + 1, 0);
    for (int i = 0; i < n; ++i) {
        sortedYmd_.push_back(entries[at(i)].first);
        // Flags working, holiday, holiday give the prefix 0, 0, 1, 2.
        holidayPrefix_[at(i) + 1] = holidayPrefix_[at(i)] + (entries[at(i)].second ? 1 : 0);
    }
}

std::optional<int> CalendarIndex::entryOf(Date date) const {
    if (!days_.isLoaded(date)) return std::nullopt;
    return days_.position(date);
}

DayCounts CalendarIndex::countBetween(Date from, Date until) const {
    if (until <= from || store_->CalMax < 0) return {};
    if (days_.consecutive()) {
        const int64_t n = store_->CalMax + 1;
        // Clamping trims the range to the loaded days: with firstSerial_ 100 and 30 days, serials
        // 95 to 103 become positions 0 to 3. A range wholly outside collapses to s == e.
        auto position = [&](Date d) { return static_cast<int>(std::clamp<int64_t>(int64_t{d.serial()} - firstSerial_, 0, n)); };
        const int s = position(from), e = position(until);
        if (e <= s) return {};
        const auto working = static_cast<int>(days_.countedDays(s, e - 1, true));
        return {e - s - working, working};
    }
    // Dates and Ymd values share their order, so the range is one run of the sorted values.
    auto rank = [&](Date d) {
        return static_cast<size_t>(std::lower_bound(sortedYmd_.begin(), sortedYmd_.end(), d.ymd()) - sortedYmd_.begin());
    };
    const size_t s = rank(from), e = rank(until);
    const int holidays = holidayPrefix_[e] - holidayPrefix_[s];
    return {holidays, static_cast<int>(e - s) - holidays};
}

}  // namespace rotamint
