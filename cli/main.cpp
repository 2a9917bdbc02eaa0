// rotamint-cli: the data stores, the rotation and the exports from a terminal.
#include <CLI/CLI.hpp>
#include <iostream>

#include "CliContext.h"
#include "StoreCommands.h"

using namespace rotamint::cli;

int main(int argc, char** argv) {
    CLI::App app{"Rotamint command line: inspect, check and export duty rotations", "rotamint-cli"};
    app.require_subcommand(1);
    Context ctx;
    ctx.out = &std::cout;
    ctx.err = &std::cerr;
    std::string data = "TobanData", encoding = "utf-8";
    app.add_option("--data", data, "the data folder (holding calender.txt, member.txt, toban.txt)");
    app.add_option("--encoding", encoding, "encoding of what is printed")->check(CLI::IsMember({"utf-8", "cp932"}));

    int (*command)(Context&) = nullptr;
    app.add_subcommand("dump", "print the loaded data as JSON")->callback([&] { command = runDump; });
    app.add_subcommand("check", "validate the duty groups as a save would")->callback([&] { command = runCheck; });
    app.add_subcommand("resave", "write the three files back, renumbered and validated")
        ->callback([&] { command = runResave; });

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "rotamint-cli: " << e.what() << '\n';
        return kUsage;
    }
    ctx.data = data;
    ctx.cp932 = encoding == "cp932";
    try {
        return command(ctx);
    } catch (const UsageError& e) {
        std::cerr << "rotamint-cli: " << e.text << '\n';
        return kUsage;
    }
}
