/*
 * Builds a store's calendar from a plan, and turns a CSV holiday list into dates. For the CSV,
 * parseHolidayCsv cuts the bytes into lines and parseCsvLine passes each line's first field to
 * parseSlashDate. The dates it returns can go into a plan's holidays, which fillCalendar merges
 * with the weekends and the computed national holidays. The merging is done on serial numbers, so
 * a day named by several sources is still one holiday.
 */
#include "calendar/CalendarInit.h"

#include <algorithm>
#include <unordered_set>

#include "calendar/JapaneseHolidays.h"
#include "text/SjisText.h"

namespace rotamint {
namespace {

// "YYYY/M/D": one to two digits for month and day, a valid date.
std::optional<Date> parseSlashDate(std::string_view s) {
    int parts[3] = {0, 0, 0};
    int part = 0;
    size_t digits = 0;
    for (const char c : s) {
        if (c == '/') {
            if (digits == 0 || part == 2) return std::nullopt;
            ++part;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            // The digit limit is checked before the digit is added, so no part can overflow. A
            // short year is taken literally: "24/1/5" is a day in the year 24.
            if (++digits > (part == 0 ? 4u : 2u)) return std::nullopt;
            parts[part] = parts[part] * 10 + (c - '0');
        } else {
            return std::nullopt;
        }
    }
    if (part != 2 || digits == 0) return std::nullopt;
    return Date::fromCivilChecked(parts[0], parts[1], parts[2]);
}

std::optional<Date> parseCsvLine(std::string_view line) {
    const size_t comma = line.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    return parseSlashDate(trimBlank(line.substr(0, comma)));
}

}  // namespace

int calendarDayCount(Date first, Date last) { return last < first ? 0 : last.serial() - first.serial() + 1; }

int fillCalendar(Store& store, const CalendarPlan& plan) {
    const int count = std::min(calendarDayCount(plan.first, plan.last), kCalendarSize);
    std::unordered_set<int32_t> extra;
    for (const Date d : plan.holidays) extra.insert(d.serial());
    std::unordered_set<int32_t> national;
    if (plan.japaneseHolidays && count > 0) {
        // Only years that are really filled are asked for. japaneseHolidays throws for a year it
        // does not know; as the table is cleared only afterwards, the store then keeps its old
        // calendar.
        for (int y = plan.first.year(); y <= plan.first.addDays(count - 1).year(); ++y)
            for (const NationalHoliday& h : japaneseHolidays(y))
                national.insert(Date::fromCivil(y, static_cast<int>(static_cast<unsigned>(h.date.month())),
                                                static_cast<int>(static_cast<unsigned>(h.date.day())))
                                    .serial());
    }
    store.CalTable.fill(CalDay{});
    int holidays = 0;
    for (int i = 0; i < count; ++i) {
        const Date d = plan.first.addDays(i);
        const int wd = d.weekday();
        const bool off = (plan.weekends && (wd == 1 || wd == 7)) || national.count(d.serial()) || extra.count(d.serial());
        store.CalTable[static_cast<size_t>(i)] = CalDay{d.ymd(), off ? 1 : 0};
        holidays += off;
    }
    // CalMax is the last index, not the count: an empty plan gives -1.
    store.CalMax = count - 1;
    store.CalFirstYmd = count ? store.CalTable[0].Ymd : 0;
    store.CalLastYmd = count ? store.CalTable[static_cast<size_t>(count - 1)].Ymd : 0;
    return holidays;
}

HolidayCsv parseHolidayCsv(std::string_view bytes) {
    HolidayCsv out;
    int lineNo = 0;
    size_t p = 0;
    while (p < bytes.size()) {
        // CR LF, LF or CR alone: spreadsheets still export the old CR-only line ends.
        const size_t end = std::min(bytes.find_first_of("\r\n", p), bytes.size());
        std::string_view line = bytes.substr(p, end - p);
        // For a last line without a line end, end equals bytes.size(): substr there yields an
        // empty view, and p moves past the size, which ends the loop.
        p = end + (bytes.substr(end, 2) == "\r\n" ? 2 : 1);
        ++lineNo;
        if (lineNo == 1 && line.size() >= 3 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        if (isBlank(line)) continue;
        const auto d = parseCsvLine(line);
        if (lineNo == 1 && !d) continue;  // the header
        if (!d) {
            out.errorLine = lineNo;
            out.errorText = sjShortened(line, kCsvQuoteChars);
            // The caller gets the whole list or an error, never the days read so far.
            out.days.clear();
            return out;
        }
        out.days.push_back(*d);
    }
    return out;
}

}  // namespace rotamint
