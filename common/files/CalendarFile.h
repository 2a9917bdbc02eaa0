#pragma once
// "calender.txt": one line per day, "YYYYMMDD,H" (H 1 = holiday, 0 = working day). The lookups
// of a date in the loaded days (DayCheck, KhnLink) are CalendarLookup.h.
#include <filesystem>
#include <optional>
#include <string>

#include "store/Store.h"
#include "store/StoreResult.h"
#include "text/TextFile.h"

namespace rotamint {

// Reads the calendar into the store. A line whose date is not a real date (eight digits) or whose
// mark is not a digit fails the load, with the line in the detail. On failure the entries read
// so far stay and CalMax counts them, while CalFirstYmd and CalLastYmd keep their values from
// before. The lines after the 15000th and bytes after the mark are not kept: the result and
// store.CalFile list them.
StoreResult CalLoad(Store& store, const std::filesystem::path& dataDir, LoadMode mode = LoadMode::Repair,
                   StampHash hash = StampHash::Taken);
// Writes entries 0..CalMax back, unless the load lost data or the file changed on disk since
// and consent does not cover it (LostAtLoad, ChangedOnDisk: nothing written). CalSave gives no
// consent; after asking the user, save again with CalSaveConsented. Updates store.CalFile.
StoreResult CalSaveConsented(Store& store, const std::filesystem::path& dataDir, SaveConsent consent);
inline StoreResult CalSave(Store& store, const std::filesystem::path& dataDir) {
    return CalSaveConsented(store, dataDir, SaveConsent{});
}
// A calendar runs forwards, one entry a day at most: the lookups and the counts of the engine
// take the first and last entries for the range. The first entry whose date is not after the
// one before it, as the file's line (entry i is line i + 1), or nullopt when the order holds.
struct CalendarOrderFault {
    int line = 0;
    int32_t ymd = 0, previousYmd = 0;
};
std::optional<CalendarOrderFault> calendarOrderFault(const Store& store);
// "カレンダーの <line>行目: ..." for the check's list (Shift_JIS).
std::string calendarOrderMessage(const CalendarOrderFault& fault);

// The file's bytes for entries 0..CalMax.
std::string calendarBytes(const Store& store);
// The same text in pieces, for a save that writes it as it is made (text/TextFile.h).
void calendarPieces(const Store& store, const PieceSink& put);

}  // namespace rotamint
