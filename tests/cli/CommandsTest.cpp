// The command line builds only the command it runs where it can tell which: that command must
// be the one its entry names, and help the same as when every command is there.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Commands.h"

namespace rotamint::cli {
namespace {

std::vector<CLI::App*> children(CLI::App& app) {
    return app.get_subcommands([](const CLI::App*) { return true; });
}

TEST(CliCommands, EachEntryAddsTheCommandItNames) {
    for (const CommandEntry& c : kCommands) {
        CLI::App app{"", "rotamint-cli"};
        CommandSlot slot;
        c.add(app, slot);
        const auto subs = children(app);
        ASSERT_EQ(subs.size(), 1u) << c.name;
        EXPECT_EQ(subs.front()->get_name(), c.name);
    }
}

TEST(CliCommands, ACommandAloneHelpsAsAmongAll) {
    CLI::App all{"", "rotamint-cli"};
    CommandSlot allSlot;
    addAllCommands(all, allSlot);
    // The command and each command inside it (sub list, sub add...).
    std::function<void(CLI::App*, CLI::App*)> sameHelp = [&](CLI::App* among, CLI::App* alone) {
        ASSERT_NE(alone, nullptr);
        EXPECT_EQ(among->help(), alone->help()) << among->get_name();
        for (CLI::App* part : children(*among)) sameHelp(part, alone->get_subcommand(part->get_name()));
    };
    for (const CommandEntry& c : kCommands) {
        CLI::App app{"", "rotamint-cli"};
        CommandSlot slot;
        c.add(app, slot);
        sameHelp(all.get_subcommand(std::string(c.name)), app.get_subcommand(std::string(c.name)));
    }
}

TEST(CliCommands, OnlyALinePlainlyNamingItsCommandBuildsItAlone) {
    struct Case {
        std::vector<const char*> args;
        const char* command;  // nullptr: every command is built
    };
    const Case cases[] = {
        {{"on-duty", "2030-06-03"}, "on-duty"},
        {{"--data", "dump", "--encoding", "cp932", "check"}, "check"},  // option values are no command
        {{"sub", "list", "--help"}, "sub"},
        {{"dump", "-h"}, "dump"},
        {{}, nullptr},
        {{"--help"}, nullptr},
        {{"-h", "dump"}, nullptr},  // the top level's help lists every command
        {{"--", "dump"}, nullptr},
        {{"nonsense"}, nullptr},
        {{"dump", "check"}, nullptr},  // a second command word is the parser's to judge
        {{"tally", "--from", "2030-01-01", "on-duty"}, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"rotamint-cli"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const CommandEntry* e = commandToRun(static_cast<int>(argv.size()), argv.data());
        const std::string got = e ? std::string(e->name) : "(all)";
        EXPECT_EQ(got, c.command ? c.command : "(all)") << ::testing::PrintToString(c.args);
    }
}

}  // namespace
}  // namespace rotamint::cli
