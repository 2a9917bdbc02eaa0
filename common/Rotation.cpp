/*
 * Works out which team holds a duty on a date. RotationAt chains the steps: ElapsedCount counts
 * the days or months since the group's start, PeriodNumber turns that into completed cycles, and
 * HanOffset reduces these to a shift within the rows. HanIndex then applies the shift to a single
 * row. RotationIndex prepares the store's calendar for fast lookups; it keeps a pointer to the
 * store, so it must not outlive it and has to be rebuilt when the calendar changes.
 */
#include "Rotation.h"

#include <algorithm>

#include "Codec.h"
#include "UserError.h"

namespace rotamint {

// A date outside the calendar gives 0, the same as the first entry; RotationIndex::position keeps
// to this result.
int CalIndex(const Store& store, Date date) {
    const int32_t ymd = date.ymd();
    for (int i = 0; i <= store.CalMax; ++i)
        if (store.CalTable[static_cast<size_t>(i)].Ymd == ymd) return i;
    return 0;
}

RotationIndex::RotationIndex(const Store& store) : store_(&store) {
    const int n = store.CalMax + 1;
    // Entry i holds the number of working days before position i. Holiday flags 0, 1, 0 give 0, 1,
    // 1, 2, so positions 0 to 2 contain 2 - 0 = 2 working days.
    workingPrefix_.assign(static_cast<size_t>(n) + 1, 0);
    for (int i = 0; i < n; ++i)
        workingPrefix_[static_cast<size_t>(i) + 1] =
            workingPrefix_[static_cast<size_t>(i)] + (store.CalTable[static_cast<size_t>(i)].Holiday == 0 ? 1 : 0);
    if (n == 0) return;
    consecutive_ = true;
    std::optional<Date> prev;
    // A single gap or invalid date rules out position by subtraction and leads to the sorted table
    // below.
    for (int i = 0; i < n && consecutive_; ++i) {
        const auto d = Date::fromYmd(store.CalTable[static_cast<size_t>(i)].Ymd);
        consecutive_ = d && (!prev || *d == prev->addDays(1));
        prev = d;
    }
    if (consecutive_) {
        firstSerial_ = Date::fromYmd(store.CalTable[0].Ymd)->serial();
        return;
    }
    byYmd_.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) byYmd_.emplace_back(store.CalTable[static_cast<size_t>(i)].Ymd, i);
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

// Both ends count: positions 2 to 4 are three days, and s equal to t is one.
int64_t RotationIndex::countedDays(int s, int t, bool skipHolidays) const {
    if (t < s) return 0;
    if (!skipHolidays) return static_cast<int64_t>(t) - s + 1;
    return workingPrefix_[static_cast<size_t>(t) + 1] - workingPrefix_[static_cast<size_t>(s)];
}

// The start date itself counts as 1 in either unit. By months, from 15 January to 10 March the
// estimate is k = 1; 15 February is not after the date, so k becomes 2, and 15 March is, so 2 is
// returned.
int64_t ElapsedCount(const TobData& g, const RotationIndex& cal, Date date) {
    if (g.CycleUnit == kUnitDays) {
        const int s = cal.position(g.StartDate);
        const int t = cal.position(date);
        return cal.countedDays(s, t, g.HolidayRule == 1);
    }
    // Months: anniversaries IncMonth(start, k) <= date for k = 0, 1, ...; the count is monotone
    // in k, so estimate from the month difference and correct by a step or two.
    const int64_t months = (static_cast<int64_t>(date.year()) - g.StartDate.year()) * 12 + (date.month() - g.StartDate.month());
    int64_t k = std::max<int64_t>(0, months - 1);
    while (k > 0 && IncMonth(g.StartDate, k) > date) --k;
    while (IncMonth(g.StartDate, k) <= date) ++k;
    return k;
}

// The count starts at 1, hence a - 1: with an interval of 7, counts 1 to 7 give period 0 and 8
// gives 1. Zero is refused first because integer division by it is undefined.
int64_t PeriodNumber(const TobData& g, int64_t a) {
    if (g.Interval == 0) throw UserError(intervalZeroMessage(g));
    return (a - 1) / g.Interval;  // C++ division truncates toward zero
}

int HanOffset(const TobData& g, int64_t q) {
    if (g.RowCount <= 0) return 0;
    return static_cast<int>(q % g.RowCount);  // remainder takes the sign of q
}

// One correction each way is enough while r is a valid row and offset comes from HanOffset, whose
// size stays below RowCount. With 3 rows, row 2 and offset 2 give 4 - 3 = 1; row 0 and offset -1
// give 2.
int HanIndex(const TobData& g, int r, int offset) {
    int t = r + offset;
    if (t > g.RowCount - 1) t -= g.RowCount;
    if (t < 0) t += g.RowCount;
    return t;
}

Rotation RotationAt(const TobData& g, const RotationIndex& cal, Date date) {
    // Returning before the division means that an interval of 0 raises no error for dates before
    // the start.
    if (date < g.StartDate) return {true, 0};
    return {false, HanOffset(g, PeriodNumber(g, ElapsedCount(g, cal, date)))};
}

std::string intervalZeroMessage(const TobData& g) {
    return sj("当番グループ「") + g.Title + sj("」の周期が0のため、当番を計算できません。") + "\r" +
           sj("当番グループ設定で周期を1以上にしてください。");
}

}  // namespace rotamint
