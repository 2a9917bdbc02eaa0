#pragma once
// A new calendar for a range of days: every day a working day, then the chosen kinds of holiday
// marked. And the reader of the national holiday list published as CSV, for users who follow the
// official list rather than the computed one.
//
//   auto s = std::make_unique<Store>();
//   fillCalendar(*s, {.first = from, .last = to, .weekends = true, .japaneseHolidays = true});
//   CalSave(*s, dir);
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/Store.h"

namespace rotamint {

struct CalendarPlan {
    Date first, last;
    bool weekends = false;          // Saturdays and Sundays
    bool japaneseHolidays = false;  // needs every year of the range to be known (JapaneseHolidays.h)
    std::vector<Date> holidays;     // further days off; those outside the range are ignored
};

// Days from first to last, both included; 0 when last is before first.
int calendarDayCount(Date first, Date last);

// Replaces the store's calendar by the plan's days (at most kCalendarSize; the caller checks) and
// returns the number of holidays marked.
int fillCalendar(Store& store, const CalendarPlan& plan);

// How much of a malformed line a message quotes.
inline constexpr size_t kCsvQuoteChars = 80;

struct HolidayCsv {
    std::vector<Date> days;
    int errorLine = 0;      // 1-based line of the first malformed line, 0 when none
    std::string errorText;  // that line's bytes, at most kCsvQuoteChars characters (sjShortened)
};

// Reads "YYYY/M/D,name" lines after a header line (CR LF, LF or CR line ends, blank lines skipped).
// The first line is taken as data when it already reads as a holiday line, so a list without a
// header loses nothing. Stops at the first malformed line.
HolidayCsv parseHolidayCsv(std::string_view bytes);

}  // namespace rotamint
