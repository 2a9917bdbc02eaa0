/*
 * Reads the calendar file into the store's day table and writes it back through one text builder,
 * calendarBytes. Table order is file order: the first and last dates come from the end entries,
 * not from a search for the smallest and largest.
 */
#include "CalendarFile.h"

#include "Messages.h"
#include "SjisText.h"
#include "TextFile.h"

namespace rotamint {

StoreResult CalLoad(Store& store, const std::filesystem::path& dataDir) {
    store.CalTable.fill(CalDay{});
    store.CalMax = -1;
    std::string error;
    const auto bytes = readWholeFile(calendarFile(dataDir), error);
    if (!bytes) return StoreResult::failed(msg::calendarLoad());
    int count = 0;
    for (std::string_view line : splitLines(*bytes)) {
        // Lines past the table's capacity are ignored unparsed, and the load still succeeds.
        if (count == kCalendarSize) break;
        // Fields are taken by column: "20240101,1" gives 20240101 from columns 0-7 and 1 from
        // column 9. A blank line therefore fails the load.
        if (line.size() < 10) return StoreResult::failed(msg::calendarLoad());
        const auto ymd = parseInt(line.substr(0, 8));
        const auto holiday = parseInt(line.substr(9, 1));
        if (!ymd || !holiday) return StoreResult::failed(msg::calendarLoad());
        store.CalTable[static_cast<size_t>(count)] = CalDay{*ymd, *holiday};
        // CalMax is the last filled index, not a count: after three lines it is 2.
        store.CalMax = count++;
    }
    store.CalFirstYmd = count ? store.CalTable[0].Ymd : 0;
    store.CalLastYmd = count ? store.CalTable[static_cast<size_t>(store.CalMax)].Ymd : 0;
    return StoreResult::success();
}

std::string calendarBytes(const Store& store) {
    std::string out;
    // Twelve bytes per day: eight digits, comma, flag, CR LF; an empty calendar (CalMax -1)
    // reserves 0.
    out.reserve(static_cast<size_t>(store.CalMax + 1) * 12);
    for (int i = 0; i <= store.CalMax; ++i) {
        const CalDay& d = store.CalTable[static_cast<size_t>(i)];
        out += std::to_string(d.Ymd);
        out += ',';
        out += std::to_string(d.Holiday);
        out += "\r\n";
    }
    return out;
}

StoreResult CalSave(const Store& store, const std::filesystem::path& dataDir) {
    std::string error;
    if (!writeFileAtomically(calendarFile(dataDir), calendarBytes(store), error))
        return StoreResult::failed(msg::saveFailure(msg::calendarSave(), error));
    return StoreResult::success();
}

}  // namespace rotamint
