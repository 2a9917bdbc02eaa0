#include "rotation/DutyPeriods.h"

#include <algorithm>

#include "text/Codec.h"
#include "files/Validation.h"
#include "text/UserError.h"

namespace rotamint {
namespace {

size_t at(int i) { return static_cast<size_t>(i); }

int64_t magnitude(int32_t interval) { return interval < 0 ? -static_cast<int64_t>(interval) : interval; }

// Day unit. The first pass of the walk is answered by the prefix counts: the period in progress
// opened at the first counted day of its run of counts. The second pass walks forward once for
// the whole group instead of once per row.
std::vector<DutyPeriod> dayPeriods(const TobData& g, const RotationIndex& cal, Date d) {
    const Store& s = cal.store();
    if (!cal.isLoaded(d)) throw UserError(outsideCalendarMessage(d));
    const bool skip = skipsHolidays(g);
    const int S = cal.position(g.StartDate), T = cal.position(d);
    int64_t a = cal.countedDays(S, T, skip);
    int64_t lastQ = 0;
    int first = 0;
    if (a == 0) {
        // No counted day from the start through d (the start and every day since are holidays):
        // the period in progress is the one the views show for d, that of count 0, taken to
        // begin at the start.
        lastQ = PeriodNumber(g, 0);
        first = std::min(S, T);
    } else {
        lastQ = PeriodNumber(g, a);
        const int64_t m = magnitude(g.Interval);
        first = cal.nthCountedDay(S, T, (a - 1) / m * m + 1, skip);
    }
    std::vector<DutyPeriod> periods;
    periods.reserve(kDutyTablePeriods);
    periods.push_back({s.CalTable[at(first)].Ymd, s.CalTable[at(T)].Ymd, HanOffset(g, lastQ)});
    for (int p = T + 1; p < kCalendarSize; ++p) {
        const CalDay& day = s.CalTable[at(p)];
        if (isCountedDay(day, skip)) {
            const int64_t q = PeriodNumber(g, ++a);
            if (q != lastQ) {
                if (periods.size() == kDutyTablePeriods) return periods;
                periods.push_back({day.Ymd, day.Ymd, HanOffset(g, q)});
                lastQ = q;
            }
        }
        periods.back().last = day.Ymd;
    }
    periods.back().last = 0;  // the table ended inside this period: its end is not known
    return periods;
}

// Month unit: period p runs from the anniversary Interval x p to the day before the next one.
// A negative Interval -n counts, as the views do, periods of n months forward from the start
// whose numbers fall (0, -1, -2, ...), so the teams move the other way.
std::vector<DutyPeriod> monthPeriods(const TobData& g, Date d) {
    if (g.Interval == 0) throw UserError(intervalZeroMessage(g));
    const int64_t m = magnitude(g.Interval);
    const int64_t months =
        (static_cast<int64_t>(d.year()) - g.StartDate.year()) * 12 + (d.month() - g.StartDate.month());
    int64_t P = std::max<int64_t>(0, months / m - 1);
    while (P > 0 && *anniversary(g.StartDate, m * P) > d) --P;
    for (auto next = anniversary(g.StartDate, m * (P + 1)); next && *next <= d;
         next = anniversary(g.StartDate, m * (P + 1)))
        ++P;
    std::vector<DutyPeriod> periods;
    periods.reserve(kDutyTablePeriods);
    for (int64_t p = P; p < P + kDutyTablePeriods; ++p) {
        const auto begin = anniversary(g.StartDate, m * p);
        if (!begin) break;
        const auto next = anniversary(g.StartDate, m * (p + 1));
        periods.push_back({begin->ymd(), next ? next->addDays(-1).ymd() : 0, HanOffset(g, g.Interval > 0 ? p : -p)});
        if (!next) break;
    }
    return periods;
}

}  // namespace

std::optional<Date> anniversary(Date start, int64_t months) {
    const int64_t index = static_cast<int64_t>(start.year()) * 12 + (start.month() - 1) + months;
    if (index > 9999LL * 12 + 11) return std::nullopt;
    return IncMonth(start, months);
}

std::vector<DutyPeriod> dutyPeriods(const TobData& g, const RotationIndex& cal, Date d) {
    return g.CycleUnit == kUnitDays ? dayPeriods(g, cal, d) : monthPeriods(g, d);
}

std::string outsideCalendarMessage(Date d) {
    return sj("指定日付 ") + d.text() + sj(" はカレンダーの範囲外です。") + "\r" +
           sj("カレンダーに登録されている日付を指定してください。");
}

}  // namespace rotamint
