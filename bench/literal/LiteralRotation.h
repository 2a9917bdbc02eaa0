#pragma once
// The rotation, the views' rows and the two export texts computed the straightforward way:
// linear calendar scans for every row and day, the duty-table walk repeated for every row. Far
// too slow for the windows; kept as the baseline of the benchmarks and as the reference the fast
// path must match byte for byte. The choices at the edges (dates outside the calendar, a count of
// 0, the end of the table, member numbers outside the table) are the same as the fast path's.
#include <cstdint>
#include <string>

#include "calendar/Clock.h"
#include "store/Store.h"
#include "views/ViewRows.h"

namespace rotamint::literal {

// Elapsed count by scanning the calendar for both positions and counting day by day (day unit),
// or by trying one anniversary after another (month unit).
int64_t ElapsedCount(const Store& store, const TobData& group, Date date);
// (a - 1) / Interval as a real division truncated toward zero; throws UserError for Interval 0.
int64_t PeriodNumber(const TobData& group, int64_t a);
int HanOffset(const TobData& group, int64_t q);
int HanIndex(const TobData& group, int r, int offset);
struct Rotation {
    bool beforeStart = false;
    int offset = 0;
    bool outsideCalendar = false;
};
Rotation RotationAt(const Store& store, const TobData& group, Date date);

ViewResult<DutyViewRow> dutyViewRows(const Store& store, Date date);
ViewResult<PersonViewRow> personViewRows(const Store& store, Date date, int memberIndex);
std::string dutyTableText(const Store& store, int group, Date d, const DateTime& now);
std::string personalTableText(const Store& store, int memberIndex, Date d, const DateTime& now);

}  // namespace rotamint::literal
