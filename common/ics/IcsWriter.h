#pragma once
// A member's duties as an iCalendar file (RFC 5545), built with libical: rotamint-cli ics and the
// board's feeds.
//
// libical is loaded only for a line whose text it alone decides (a title with a control character,
// a day outside the years 1000 to 2999), by the soname the build checked against the headers it compiled with
// (common/CMakeLists.txt): loading it with ICU and the C++ runtime costs more than writing a
// month of events. Every other line is libical's answer known beforehand (ics/IcsLines.h), which
// the tests hold to libical's own writing. icsEvent is the plain account of one event, which the
// tests build with libical the ordinary way and compare with the writer's text.
//
//   std::string text;
//   try {
//       appendIcs(text, {store, member, stretches, from, to, stamp});
//   } catch (const IcalUnavailable& e) { ... }  // say so: libical was needed and is missing
//
// A program that serves many files (the board) may load libical at its start with loadIcal(), to
// report a missing library at once.
#include <functional>
#include <span>
#include <stdexcept>
#include <string>

#include "calendar/Clock.h"
#include "store/Date.h"
#include "store/Store.h"
#include "substitutes/DutyRange.h"

namespace rotamint {

// Loads libical once; empty when it is there with every function the writer calls, else the
// reason. `soname` replaces the checked one (tests of a library that is missing).
std::string loadIcal(const char* soname = nullptr);

// Thrown by the writers when a line needs libical and it cannot be loaded; what() is the reason.
// The writers throw it before they hand out any piece of the text.
struct IcalUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One event as the calendar program sees it: texts in UTF-8 before iCalendar's escaping.
struct IcsEvent {
    std::string uid;          // "YYYYMMDD-<16 hex digits>@rotamint", the same for the same duty
    std::string summary;      // "[title] duty"
    std::string description;  // "班: team" LF "メンバー: names"
    Date first, end;          // all-day DTSTART and DTEND (the day after the last)
};
IcsEvent icsEvent(const Store& store, int member, const DutyStretch& stretch);

struct IcsRequest {
    const Store& store;
    int member;
    std::span<const DutyStretch> stretches;  // memberStretches(store, member, from, to)
    Date from, to;
    DateTime stamp;  // DTSTAMP, UTC
};

// knownLines: write the lines whose text is known (ics/IcsLines.h) without libical, as the
// program does. Off, every line is asked of libical, which the tests compare with the first.
struct IcsPaths {
    bool knownLines = true;
};

// Appends the VCALENDAR with one VEVENT per stretch to text. When `piece` is given it is called
// whenever text has grown past kOutputPiece, to write the text out and clear it.
void appendIcs(std::string& text, const IcsRequest& request, const std::function<void(std::string&)>& piece = {},
               IcsPaths paths = {});

// A calendar of the given events, property by property as appendIcs writes a member's (the
// board's group feeds, whose events are not one member's stretches).
void appendIcsEvents(std::string& text, std::span<const IcsEvent> events, const DateTime& stamp, IcsPaths paths = {});

// The clock's now in UTC, for DTSTAMP.
DateTime utcNow();

}  // namespace rotamint
