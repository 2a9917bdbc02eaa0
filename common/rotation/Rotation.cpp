#include "rotation/Rotation.h"

#include <algorithm>

#include "files/Validation.h"
#include "text/UserError.h"

namespace rotamint {

int64_t ElapsedCount(const TobData& g, const RotationIndex& cal, Date date) {
    if (g.CycleUnit == kUnitDays) {
        const int s = cal.position(g.StartDate);
        const int t = cal.position(date);
        return cal.countedDays(s, t, skipsHolidays(g));
    }
    // Months: anniversaries IncMonth(start, k) <= date for k = 0, 1, ...; they grow with k, so
    // start from the month difference and correct by a step or two.
    const int64_t months =
        (static_cast<int64_t>(date.year()) - g.StartDate.year()) * 12 + (date.month() - g.StartDate.month());
    int64_t k = std::max<int64_t>(0, months - 1);
    while (k > 0 && IncMonth(g.StartDate, k) > date) --k;
    while (IncMonth(g.StartDate, k) <= date) ++k;
    return k;
}

int64_t PeriodNumber(const TobData& g, int64_t a) {
    if (g.Interval == 0) throw UserError(intervalZeroMessage(g));
    return (a - 1) / g.Interval;  // C++ division truncates toward zero
}

int HanOffset(const TobData& g, int64_t q) {
    if (g.RowCount <= 0) return 0;
    return static_cast<int>(q % g.RowCount);  // the remainder takes the sign of q
}

Rotation RotationAt(const TobData& g, const RotationIndex& cal, Date date) {
    if (date < g.StartDate) return {true, 0, false};
    const int offset = HanOffset(g, PeriodNumber(g, ElapsedCount(g, cal, date)));
    return {false, offset, g.CycleUnit == kUnitDays && !cal.isLoaded(date)};
}

}  // namespace rotamint
