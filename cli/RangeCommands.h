#pragma once
// The commands over a range of days: calendar-init (a new calendar), tally (duty-days per member)
// and ics (a member's duties as an iCalendar file), and the argument readers they share.
#include <CLI/CLI.hpp>
#include <functional>
#include <string>

#include "CliContext.h"

namespace rotamint::cli {

// Registers calendar-init, tally and ics; the chosen one is put in `command`.
void addRangeCommands(CLI::App& app, std::function<int(Context&)>& command);

// A date option's value; a UsageError that shows the form to type otherwise.
Date dateArgument(const std::string& option, const std::string& text);
// The 0-based member named by a 1-based number (all digits) or an exact name; a UsageError
// otherwise.
int memberArgument(const Context& ctx, const std::string& text);
// A UsageError unless from..to is a non-empty range inside the loaded calendar.
void checkRangeInCalendar(const Store& store, Date from, Date to);

int runIcs(Context& ctx, const std::string& member, Date from, Date to, const std::string& now,
           const std::string& output);

}  // namespace rotamint::cli
