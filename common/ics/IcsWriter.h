#pragma once
// A member's duties as an iCalendar file (RFC 5545), built with libical: rotamint-cli ics and the
// board's feeds.
//
// libical is loaded when a file is exported, by the soname the build checked against the headers
// it compiled with (cli/CMakeLists.txt): linked into the program it cost every command several
// milliseconds of start-up. The writer keeps libical's own lines for what events share and joins
// them; icsEvent is the plain account of one event, which the tests build with libical the
// ordinary way and compare with the writer's text.
//
//   if (auto error = loadIcal(); !error.empty()) ...;  // say so: the library is missing
//   std::string text;
//   appendIcs(text, {store, member, stretches, from, to, stamp});
#include <functional>
#include <span>
#include <string>

#include "calendar/Clock.h"
#include "store/Date.h"
#include "store/Store.h"
#include "substitutes/DutyRange.h"

namespace rotamint {

// Loads libical once; empty when it is there with every function the writer calls, else the
// reason. `soname` replaces the checked one (tests of a library that is missing).
std::string loadIcal(const char* soname = nullptr);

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

// Which of libical's sample lines the writer cuts into frames for the values it joins. Both
// are on in the program; when libical's line for a sample does not hold the sample's value as
// it is (another version's escaping or folding), the writer asks libical for each line instead,
// and the tests turn the frames off to run that path.
struct IcsFrames {
    bool uid = true;
    bool summary = true;
};

// Appends the VCALENDAR with one VEVENT per stretch to text. When `piece` is given it is called
// whenever text has grown past kOutputPiece, to write the text out and clear it.
void appendIcs(std::string& text, const IcsRequest& request, const std::function<void(std::string&)>& piece = {},
               IcsFrames frames = {});

// A calendar of the given events, property by property as appendIcs writes a member's (the
// board's group feeds, whose events are not one member's stretches).
void appendIcsEvents(std::string& text, std::span<const IcsEvent> events, const DateTime& stamp);

// The clock's now in UTC, for DTSTAMP.
DateTime utcNow();

}  // namespace rotamint
