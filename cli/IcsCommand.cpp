/*
 * Exports one member's duties in a date range as iCalendar text. Registration binds the options to
 * a shared argument block and leaves a closure in the command slot, which runs after parsing. The
 * run checks the arguments, loads the store, gathers the member's stretches of duty and hands them
 * to the calendar writer. The text then goes to standard output in pieces or to a file in one
 * write.
 */
#include "IcsCommand.h"

#include <ostream>

#include "Arguments.h"
#include "Commands.h"
#include "rotation/TeamMembers.h"
#include "text/Codec.h"
#include "text/UserError.h"

namespace rotamint::cli {
namespace {

size_t at(int i) { return static_cast<size_t>(i); }

struct IcsArgs {
    std::string member, from, to, now, output;
    bool outputGiven = false;
};

int runIcs(Context& ctx, const IcsArgs& a) {
    const Date from = dateArgument("--from", a.from), to = dateArgument("--to", a.to);
    // An empty --now counts as none given, so the current UTC time is used.
    const DateTime stamp = nowArgument(a.now).value_or(utcNow());
    // Without this test an empty name would pass for standard output further down, where an empty
    // output means just that.
    if (a.outputGiven && a.output.empty())
        throw UsageError{"-o needs a file name: give one, - for standard output, or leave the option out"};
    if (!ctx.loadAll()) return kFailure;
    if (!ctx.calendarInOrder()) return kFailure;
    const Store& s = *ctx.store;
    // The lookup needs the loaded member names, so an unknown member is reported only after the
    // load, unlike a bad date.
    const int member = memberArgument(ctx, a.member);
    checkRangeInCalendar(s, from, to);

    std::vector<DutyStretch> stretches;
    try {
        // The empty callback discards the numbers; the walk is made only for the UserError it may
        // throw. Once streaming has begun, pieces already sent could not be taken back.
        stretches = memberStretches(s, member, from, to);
        // A team list that is not numbers is reported here, before any output is made.
        for (const DutyStretch& st : stretches) forEachMemberNumber(s.TobTable[at(st.group)], st.team, [](int64_t) {});
    } catch (const UserError& e) {
        ctx.printText(*ctx.err, e.text());
        *ctx.err << '\n';
        return kFailure;
    }

    const IcsRequest request{s, member, stretches, from, to, stamp};
    std::string text;
    try {
        // To standard output the text goes in pieces as it is made; a file is written whole, so
        // that it is replaced all at once. A missing libical is found before the first piece.
        const bool streamed = a.output.empty() || a.output == "-";
        if (streamed) {
            text.reserve(kOutputPiece + 4096);
            // Emptying the piece lets the same buffer be filled again. The bytes bypass the
            // context's printing methods, so the --encoding choice does not touch them.
            auto write = [&](std::string& piece) {
                ctx.out->write(piece.data(), static_cast<std::streamsize>(piece.size()));
                piece.clear();
            };
            appendIcs(text, request, write);
            // Sends the tail that is still in the buffer when the writer returns.
            write(text);
            return kOk;
        }
        // A size estimate that spares regrowth, not a limit: ten stretches reserve 512 + 4800 =
        // 5312 bytes.
        text.reserve(512 + stretches.size() * 480);
        appendIcs(text, request);
    } catch (const IcalUnavailable& e) {
        *ctx.err << "rotamint-cli: cannot load libical (" << e.what() << "): install the package libical3\n";
        return kFailure;
    }
    return writeOutputOption(ctx, "-o", a.output, text) ? kOk : kFailure;
}

constexpr const char* kIcsFooter =
    "One all-day event per stretch of days on which the member's team holds a duty; the calendar's\n"
    "holidays are not duty days. A stretch that runs past --from or --to is exported whole, and the\n"
    "same data give the same UIDs, so importing again updates the events. Always UTF-8.\n"
    "-o writes a new file or replaces a file whole; a device, a FIFO or - (standard output) is written\n"
    "straight through; the data folder's own files are never replaced.\n"
    "Example:\n"
    "  rotamint-cli ics 3 --from 2026-04-01 --to 2027-03-31 -o duties.ics";

}  // namespace

void addIcsCommand(CLI::App& app, CommandSlot& command) {
    // The options write into this block during parsing and the command reads it later, both after
    // this function has returned, so the closures share its ownership.
    auto a = std::make_shared<IcsArgs>();
    auto* i = app.add_subcommand("ics", "one member's duties as an iCalendar file, to import into a calendar program");
    i->add_option("MEMBER", a->member, kMemberHelp)->required();
    i->add_option("--from", a->from, "first day, YYYY-MM-DD")->required();
    i->add_option("--to", a->to, "last day, YYYY-MM-DD")->required();
    i->add_option("-o,--output", a->output, "write the file here instead of standard output");
    i->add_option("--now", a->now, "DTSTAMP, \"YYYY/MM/DD HH:NN:SS\" in UTC (default: now)");
    i->footer(kIcsFooter);
    i->callback([&command, a, i] {
        // The count tells an -o given with an empty value from no -o at all; the string is empty
        // in both cases.
        a->outputGiven = i->count("--output") > 0;
        command = [a](Context& ctx) { return runIcs(ctx, *a); };
    });
}

}  // namespace rotamint::cli
