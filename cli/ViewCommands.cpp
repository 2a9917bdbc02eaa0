// on-duty, duty-table and personal-table: the rotation from a terminal, and the two export texts.
#include <functional>
#include <memory>
#include <ostream>

#include "Arguments.h"
#include "Commands.h"
#include "calendar/Clock.h"
#include "text/Codec.h"
#include "text/UserError.h"
#include "views/Exports.h"
#include "views/ViewRows.h"

namespace rotamint::cli {
namespace {

struct ViewArgs {
    std::string date;
    std::string group;   // duty-table: as groupArgument reads it
    std::string member;  // personal-table: as memberArgument reads it
    std::string now;     // "YYYY/MM/DD HH:NN:SS"; empty for the clock's now
};

int reportError(Context& ctx, const std::string& cp932Text) {
    ctx.printText(*ctx.err, cp932Text);
    *ctx.err << '\n';
    return kFailure;
}

// The clipboard texts keep their CR LF line ends on the terminal too.
TextEncoding encoding(const Context& ctx) { return ctx.cp932 ? TextEncoding::Cp932 : TextEncoding::Utf8; }
std::function<void(std::string_view)> write(Context& ctx) {
    return [&ctx](std::string_view piece) { ctx.out->write(piece.data(), static_cast<std::streamsize>(piece.size())); };
}

int runOnDuty(Context& ctx, const ViewArgs& args) {
    const Date date = dateOperand(args.date);
    if (!ctx.loadAll()) return kFailure;
    // All or nothing: half a list would read as the whole duty roster. The walk is checked
    // first; then the lines are printed as they are made, which costs less than holding the
    // whole text (over a megabyte at full capacity, all of it fresh pages).
    const auto error =
        ctx.cp932 ? writeWholeOnDuty(*ctx.store, date, TextEncoding::Cp932,
                                     [&](std::string_view piece) { ctx.printText(*ctx.out, piece); })
                  : writeWholeOnDuty(*ctx.store, date, TextEncoding::Utf8, write(ctx));
    if (error) return reportError(ctx, *error);
    return kOk;
}

int runDutyTable(Context& ctx, const ViewArgs& args) {
    const Date date = dateOperand(args.date);
    const DateTime now = nowArgument(args.now).value_or(Clock::now());
    if (!ctx.loadAll()) return kFailure;
    const Store& s = *ctx.store;
    const int group = groupArgument(ctx, args.group);
    try {
        // Nothing is written before the table is known to succeed (it fails before its first piece).
        writeDutyTable(s, group, date, now, encoding(ctx), write(ctx));
    } catch (const UserError& e) {
        reportError(ctx, e.text());
        // The window's warning names neither, as its group and date are in view; here they are not.
        const TobData& g = s.TobTable[static_cast<size_t>(group)];
        if (date < g.StartDate) {
            *ctx.err << "rotamint-cli: the group ";
            ctx.printText(*ctx.err, g.Title);
            *ctx.err << " (" << group << ") starts on " << g.StartDate.text('-') << ", after "
                     << date.text('-') << ": give a date from " << g.StartDate.text('-') << " on\n";
        }
        return kFailure;
    }
    return kOk;
}

int runPersonalTable(Context& ctx, const ViewArgs& args) {
    const Date date = dateOperand(args.date);
    const DateTime now = nowArgument(args.now).value_or(Clock::now());
    if (!ctx.loadAll()) return kFailure;
    const int member = memberArgument(ctx, args.member);
    try {
        writePersonalTable(*ctx.store, member, date, now, encoding(ctx), write(ctx));
    } catch (const UserError& e) {
        return reportError(ctx, e.text());
    }
    return kOk;
}

constexpr const char* kDateHelp = "YYYY-MM-DD or YYYY/MM/DD";
constexpr const char* kNowHelp = "time stamp of the first line, \"YYYY/MM/DD HH:NN:SS\" (default: now)";

}  // namespace

void addOnDutyCommand(CLI::App& app, CommandSlot& command) {
    auto args = std::make_shared<ViewArgs>();
    auto* c = app.add_subcommand("on-duty", "who holds each duty on DATE, one tab-separated line per duty");
    c->add_option("DATE", args->date, kDateHelp)->required();
    c->callback([&command, args] { command = [args](Context& ctx) { return runOnDuty(ctx, *args); }; });
}

void addDutyTableCommand(CLI::App& app, CommandSlot& command) {
    auto args = std::make_shared<ViewArgs>();
    auto* c = app.add_subcommand("duty-table", "the duty table of one group from DATE, as the clipboard gets it");
    c->add_option("GROUP", args->group, kGroupHelp)->required();
    c->add_option("DATE", args->date, kDateHelp)->required();
    c->add_option("--now", args->now, kNowHelp);
    c->callback([&command, args] { command = [args](Context& ctx) { return runDutyTable(ctx, *args); }; });
}

void addPersonalTableCommand(CLI::App& app, CommandSlot& command) {
    auto args = std::make_shared<ViewArgs>();
    auto* c = app.add_subcommand("personal-table", "the personal table of one member for two months from DATE");
    c->add_option("MEMBER", args->member, kMemberHelp)->required();
    c->add_option("DATE", args->date, kDateHelp)->required();
    c->add_option("--now", args->now, kNowHelp);
    c->callback([&command, args] { command = [args](Context& ctx) { return runPersonalTable(ctx, *args); }; });
}

}  // namespace rotamint::cli
