#pragma once
// Every rotamint-cli command, registered one way. A command's file defines
//   void addXxxCommand(CLI::App& app, CommandSlot& command);
// which adds its subcommand with its options and, when the subcommand is chosen, puts its run
// into `command` (main runs it after parsing). Adding a command is one new file XxxCommand.cpp
// (the build picks up every *Command.cpp and *Commands.cpp) and one line in the list below,
// whose order is the order of `--help`.
#include <CLI/CLI.hpp>
#include <functional>

#include "CliContext.h"

namespace rotamint::cli {

using CommandSlot = std::function<int(Context&)>;

#define ROTAMINT_CLI_COMMANDS(X) \
    X(Dump)                      \
    X(Check)                     \
    X(Resave)                    \
    X(OnDuty)                    \
    X(DutyTable)                 \
    X(PersonalTable)             \
    X(MonthTable)                \
    X(CalendarInit)              \
    X(Tally)                     \
    X(Ics)                       \
    X(Sub)                       \
    X(Remind)

#define ROTAMINT_CLI_DECLARE(name) void add##name##Command(CLI::App& app, CommandSlot& command);
ROTAMINT_CLI_COMMANDS(ROTAMINT_CLI_DECLARE)
#undef ROTAMINT_CLI_DECLARE

// Every command above, in that order.
inline void addAllCommands(CLI::App& app, CommandSlot& command) {
#define ROTAMINT_CLI_ADD(name) add##name##Command(app, command);
    ROTAMINT_CLI_COMMANDS(ROTAMINT_CLI_ADD)
#undef ROTAMINT_CLI_ADD
}

}  // namespace rotamint::cli
