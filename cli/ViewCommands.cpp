#include "ViewCommands.h"

#include <algorithm>
#include <ostream>

#include "calendar/Clock.h"
#include "text/Codec.h"
#include "views/Exports.h"
#include "text/UserError.h"
#include "views/ViewRows.h"
#include "views/ViewTexts.h"

namespace rotamint::cli {
namespace {

bool allDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Date parseDate(const std::string& text) {
    if (auto d = parseIsoDate(text)) return *d;
    throw UsageError{"not a date (YYYY-MM-DD or YYYY/MM/DD): " + text};
}

DateTime parseNow(const std::string& text) {
    if (text.empty()) return Clock::now();
    if (auto t = parseDateTime(text)) return *t;
    throw UsageError{"--now is not \"YYYY/MM/DD HH:NN:SS\": " + text};
}

// An argument as the stored bytes: typed text is UTF-8 unless the output is CP932. Text that
// Shift_JIS cannot hold names nothing stored (and must not match an empty title).
std::string storedBytes(const Context& ctx, const std::string& arg, const char* what) {
    if (ctx.cp932) return arg;
    if (auto bytes = toCp932(arg)) return *bytes;
    throw UsageError{std::string(what) + " has no Shift_JIS form, so nothing stored can match it: " + arg};
}

// A number of digits beyond int range names nothing; leading zeros count for nothing.
int smallNumber(const std::string& digits) {
    const size_t first = std::min(digits.find_first_not_of('0'), digits.size());
    const std::string significant = digits.substr(first);
    if (significant.empty()) return 0;
    return significant.size() > 6 ? -1 : std::stoi(significant);
}

int reportError(Context& ctx, const std::string& cp932Text) {
    ctx.printText(*ctx.err, cp932Text);
    *ctx.err << '\n';
    return kFailure;
}

}  // namespace

int runOnDuty(Context& ctx, const ViewArgs& args) {
    const Date date = parseDate(args.date);
    if (!ctx.loadAll()) return kFailure;
    // All or nothing: half a list would read as the whole duty roster. The walk is checked
    // first, without the text; then the lines are printed as they are made, which costs less than
    // holding the whole text (over a megabyte at full capacity, all of it fresh pages).
    if (auto error = onDutyTextError(*ctx.store, date)) return reportError(ctx, *error);
    const auto error = writeOnDutyText(*ctx.store, date, [&](std::string_view piece) { ctx.printText(*ctx.out, piece); });
    if (error) return reportError(ctx, *error);
    return kOk;
}

int runDutyTable(Context& ctx, const ViewArgs& args) {
    const Date date = parseDate(args.date);
    const DateTime now = parseNow(args.now);
    if (!ctx.loadAll()) return kFailure;
    const Store& s = *ctx.store;
    int group = -1;
    if (allDigits(args.group)) {
        group = smallNumber(args.group);
        if (group >= s.TobCount) group = -1;
    } else {
        const std::string title = storedBytes(ctx, args.group, "the group title");
        for (int g = 0; g < s.TobCount && group < 0; ++g)
            if (s.TobTable[static_cast<size_t>(g)].Title == title) group = g;
    }
    if (group < 0) throw UsageError{"no such duty group: " + args.group};
    try {
        ctx.printText(*ctx.out, dutyTableText(s, group, date, now), false);
    } catch (const UserError& e) {
        return reportError(ctx, e.text());
    }
    return kOk;
}

int runPersonalTable(Context& ctx, const ViewArgs& args) {
    const Date date = parseDate(args.date);
    const DateTime now = parseNow(args.now);
    if (!ctx.loadAll()) return kFailure;
    const Store& s = *ctx.store;
    int member = -1;
    if (allDigits(args.member)) {
        const int n = smallNumber(args.member);
        if (n >= 1 && n <= s.MemCount) member = n - 1;
    } else {
        const std::string name = storedBytes(ctx, args.member, "the member name");
        for (int i = 0; i < s.MemCount && member < 0; ++i)
            if (s.MemTable[static_cast<size_t>(i)] == name) member = i;
    }
    if (member < 0) throw UsageError{"no such member: " + args.member};
    try {
        ctx.printText(*ctx.out, personalTableText(s, member, date, now), false);
    } catch (const UserError& e) {
        return reportError(ctx, e.text());
    }
    return kOk;
}

}  // namespace rotamint::cli
