#pragma once
// "calender.txt": one line per day, "YYYYMMDD,H" (H 1 = holiday, 0 = working day). The lookups
// of a date in the loaded days (DayCheck, KhnLink) live with the month model, CalendarMonth.h.
#include <filesystem>
#include <string>

#include "Store.h"
#include "StoreResult.h"

namespace rotamint {

// Reads the calendar into the store. On failure the entries read so far stay and CalMax counts
// them, while CalFirstYmd and CalLastYmd keep their values from before.
StoreResult CalLoad(Store& store, const std::filesystem::path& dataDir);
// Writes entries 0..CalMax back.
StoreResult CalSave(const Store& store, const std::filesystem::path& dataDir);
// The file's bytes for entries 0..CalMax.
std::string calendarBytes(const Store& store);

}  // namespace rotamint
