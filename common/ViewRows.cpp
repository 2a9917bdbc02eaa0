#include "ViewRows.h"

// Placeholder until the views' rows are built; see the rotation engine's change.
namespace rotamint {

int shownRowCount(const Store& store) {
    int n = 0;
    for (int g = 0; g < store.TobCount; ++g) {
        const TobData& t = store.TobTable[static_cast<size_t>(g)];
        for (int r = 0; r < t.RowCount; ++r)
            if (!t.TobanNames[static_cast<size_t>(r)].empty()) ++n;
    }
    return n;
}

ViewResult<DutyViewRow> dutyViewRows(const Store&, Date) { return {}; }
ViewResult<PersonViewRow> personViewRows(const Store&, Date, int) { return {}; }

}  // namespace rotamint
