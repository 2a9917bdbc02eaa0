#pragma once
// The content lines of a member's calendar whose text is fixed by their value, written without
// asking libical: the calendar's head, all-day dates, the time stamp, the transparency, and TEXT
// values made only of bytes whose escaping is known. Loading libical (with the ICU and C++
// runtime it needs) costs more than writing a month of events, so the writer asks the library
// only for what these cannot answer, and loads it only then.
//
// Every answer here is libical's own: the tests compare each with what libical writes for the
// same value (every byte, every CP932 character, random and hostile texts, boundary years), so a
// libical that changed its writing fails the build's tests instead of changing the files.
//
//   std::string line = "SUMMARY:";
//   if (!appendKnownText(line, "[班] 掃除, 窓")) ...;  // ask libical: a byte it decides alone
//   // line == "SUMMARY:[班] 掃除\\, 窓"
#include <string>
#include <string_view>

#include "calendar/Clock.h"
#include "store/Date.h"

namespace rotamint {

// What libical writes for a calendar with VERSION, PRODID and CALSCALE, up to its events.
inline constexpr std::string_view kIcsCalendarHead =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Rotamint//rotamint-cli//JA\r\nCALSCALE:GREGORIAN\r\n";
inline constexpr std::string_view kIcsCalendarEnd = "END:VCALENDAR\r\n";
inline constexpr std::string_view kIcsTranspLine = "TRANSP:TRANSPARENT\r\n";

// Appends libical's TEXT value of `utf8` (a backslash before \ ; and , and LF as \n; the rest as
// it is) and returns true, when every byte is printable ASCII, a tab, LF or above 0x7F. For any
// other byte (libical drops some control characters and stops at NUL) it returns false with
// `out` as it was.
bool appendKnownText(std::string& out, std::string_view utf8);

// Whether the UTF-8 of a Shift_JIS text is one appendKnownText takes, told from its own bytes:
// the bytes it refuses are ASCII controls, which CP932 never uses inside a character, so a text
// without them converts to none.
bool knownShiftJisText(std::string_view cp932);

// "DTSTART;VALUE=DATE:20300603\r\n" for name "DTSTART". Years 1000 to 2999 only: libical writes
// 0001-01-01 as a date-time and days from 3001 on as a null time, so days far out are asked of it
// (false, `out` as it was).
bool appendDateLine(std::string& out, std::string_view name, Date day);
// Whether appendDateLine takes the day.
bool knownDay(Date day);

// "DTSTAMP:20270103T040506Z\r\n" for a time in UTC, within years 1000 to 2999 and a clock's ranges;
// false, `out` as it was, for any other.
bool appendStampLine(std::string& out, const DateTime& utc);

}  // namespace rotamint
