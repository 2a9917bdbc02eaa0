#pragma once
// "calender.txt": one line per day, "YYYYMMDD,H" (H 1 = holiday, 0 = working day).
#include <filesystem>
#include <optional>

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

// Whether the date lies inside the loaded days (CalFirstYmd..CalLastYmd, both included).
bool DayCheck(const Store& store, Date date);
// Index of the first loaded day that is not before the date; nullopt when there is none (the
// date lies after the last loaded day, or no day is loaded).
std::optional<int> KhnLink(const Store& store, Date date);

}  // namespace rotamint
