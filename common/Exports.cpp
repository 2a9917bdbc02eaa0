#include "Exports.h"

// Placeholder until the export texts are built; see the rotation engine's change.
namespace rotamint {

std::string dutyTableText(const Store&, int, Date, const DateTime&) { return {}; }
std::string personalTableText(const Store&, int, Date, const DateTime&) { return {}; }

}  // namespace rotamint
