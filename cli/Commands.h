#pragma once
// Every rotamint-cli command, registered one way. A command's file defines
//   void addXxxCommand(CLI::App& app, CommandSlot& command);
// which adds its subcommand with its options and, when the subcommand is chosen, puts its run
// into `command` (main runs it after parsing). Adding a command is one new file XxxCommand.cpp
// (the build picks up every *Command.cpp and *Commands.cpp) and one line in the list below,
// whose order is the order of `--help`.
#include <CLI/CLI.hpp>
#include <functional>
#include <string_view>

#include "CliContext.h"

namespace rotamint::cli {

using CommandSlot = std::function<int(Context&)>;

// Each with the name its function gives its subcommand (CliCommands.EachEntryAddsTheCommandItNames).
#define ROTAMINT_CLI_COMMANDS(X)          \
    X(Dump, "dump")                       \
    X(Check, "check")                     \
    X(Resave, "resave")                   \
    X(OnDuty, "on-duty")                  \
    X(DutyTable, "duty-table")            \
    X(PersonalTable, "personal-table")    \
    X(MonthTable, "month-table")          \
    X(CalendarInit, "calendar-init")      \
    X(Tally, "tally")                     \
    X(Ics, "ics")                         \
    X(Sub, "sub")                         \
    X(Remind, "remind")

#define ROTAMINT_CLI_DECLARE(name, text) void add##name##Command(CLI::App& app, CommandSlot& command);
ROTAMINT_CLI_COMMANDS(ROTAMINT_CLI_DECLARE)
#undef ROTAMINT_CLI_DECLARE

struct CommandEntry {
    std::string_view name;
    void (*add)(CLI::App&, CommandSlot&);
};
#define ROTAMINT_CLI_ENTRY(name, text) CommandEntry{text, &add##name##Command},
inline constexpr CommandEntry kCommands[] = {ROTAMINT_CLI_COMMANDS(ROTAMINT_CLI_ENTRY)};
#undef ROTAMINT_CLI_ENTRY

// Every command above, in that order.
inline void addAllCommands(CLI::App& app, CommandSlot& command) {
    for (const CommandEntry& c : kCommands) c.add(app, command);
}

// The command a command line runs, when it can be told before parsing: the first word that is
// no option (nor an option's value), when it names a command and no other word does, and no
// help is asked for before it. nullptr: the line needs every command (the list of `--help`, a
// usage error that lists them, a word the parser must weigh).
inline const CommandEntry* commandToRun(int argc, const char* const* argv) {
    const CommandEntry* found = nullptr;
    int at = 0;
    for (int i = 1; i < argc && !found; ++i) {
        const std::string_view a = argv[i];
        if (a == "-h" || a == "--help" || a == "--") return nullptr;
        if (a == "--data" || a == "--encoding") {
            ++i;
            continue;
        }
        if (a.starts_with("-")) continue;
        for (const CommandEntry& c : kCommands)
            if (c.name == a) found = &c;
        if (!found) return nullptr;
        at = i;
    }
    for (int i = at + 1; found && i < argc; ++i)
        for (const CommandEntry& c : kCommands)
            if (c.name == argv[i]) return nullptr;
    return found;
}

// Building every command's options costs about as much as reading the member file, and only one
// of them runs: the others are left out where the line names its command plainly. A command's
// own help and errors are the same either way (CliCommands.ACommandAloneHelpsAsAmongAll).
inline void addCommandsFor(CLI::App& app, CommandSlot& command, int argc, const char* const* argv) {
    if (const CommandEntry* c = commandToRun(argc, argv)) c->add(app, command);
    else addAllCommands(app, command);
}

}  // namespace rotamint::cli
