#include "RangeCommands.h"

#include <algorithm>
#include <charconv>
#include <ostream>
#include <span>
#include <system_error>
#include <vector>

#include "files/CalendarFile.h"
#include "calendar/CalendarInit.h"
#include "calendar/CalendarLookup.h"
#include "text/Codec.h"
#include "rotation/DutyRange.h"
#include "calendar/JapaneseHolidays.h"
#include "text/TextFile.h"
#include "text/UserError.h"

namespace rotamint::cli {
namespace {

size_t at(int i) { return static_cast<size_t>(i); }

std::string isoText(Date d) { return d.text('-'); }

struct CalendarInitArgs {
    std::string from, to, csv;
    bool weekends = false, jpHolidays = false, force = false;
};

int runCalendarInit(Context& ctx, const CalendarInitArgs& a) {
    const Date from = dateArgument("--from", a.from), to = dateArgument("--to", a.to);
    if (to < from)
        throw UsageError{"--to " + isoText(to) + " is before --from " + isoText(from) + "; swap them: --from " +
                         isoText(to) + " --to " + isoText(from)};
    const int days = calendarDayCount(from, to);
    if (days > kCalendarSize)
        throw UsageError{isoText(from) + " to " + isoText(to) + " is " + std::to_string(days) +
                         " days; a calendar holds at most " + std::to_string(kCalendarSize) +
                         " days (about 41 years): try --to " + isoText(from.addDays(kCalendarSize - 1))};
    if (a.jpHolidays && (!japaneseHolidaysKnown(from.year()) || !japaneseHolidaysKnown(to.year())))
        throw UsageError{"--jp-holidays knows the years " + std::to_string(kFirstHolidayYear) + " to " +
                         std::to_string(kLastHolidayYear) +
                         ": choose --from and --to inside them, or mark the holidays from a list with "
                         "--holidays-csv FILE"};
    CalendarPlan plan{from, to, a.weekends, a.jpHolidays, {}};
    if (!a.csv.empty()) {
        std::string error;
        const auto bytes = readWholeFile(a.csv, error);
        if (!bytes) throw UsageError{"cannot read the holiday list " + a.csv + " (" + error + "): check the file name"};
        HolidayCsv csv = parseHolidayCsv(*bytes);
        if (csv.errorLine) {
            *ctx.err << "rotamint-cli: " << a.csv << ":" << csv.errorLine << ": not a holiday line: \""
                     << toUtf8(csv.errorText)
                     << "\"\n  each line after the header must be YYYY/M/D,name, for example 2026/1/1,元日; "
                        "nothing was written\n";
            return kFailure;
        }
        plan.holidays = std::move(csv.days);
    }

    const auto target = calendarFile(ctx.data);
    std::error_code ec;
    if (std::filesystem::exists(target, ec) && !a.force) {
        *ctx.err << "rotamint-cli: " << target.string()
                 << " already exists; nothing was written. Add --force to replace it (its holiday marks are "
                    "lost), or give another folder with --data DIR\n";
        return kFailure;
    }
    std::filesystem::create_directories(ctx.data, ec);
    if (ec) {
        *ctx.err << "rotamint-cli: cannot create the folder " << ctx.data.string() << " (" << ec.message() << ")\n";
        return kFailure;
    }
    Store& s = *ctx.store;
    const int holidays = fillCalendar(s, plan);
    StoreResult r = CalSave(s, ctx.data);
    if (!r.ok()) {
        ctx.printText(*ctx.err, r.message);
        *ctx.err << '\n';
        return kFailure;
    }
    *ctx.out << "wrote " << target.string() << ": " << days << " days from " << isoText(from) << " to " << isoText(to)
             << ", " << holidays << " holidays\n";
    // The windows need all three files to start: missing ones begin empty.
    for (const auto& file : {memberFile(ctx.data), groupFile(ctx.data)}) {
        if (std::filesystem::exists(file, ec)) continue;
        std::string error;
        if (!writeFileAtomically(file, "", error)) {
            *ctx.err << "rotamint-cli: cannot create " << file.string() << " (" << error << ")\n";
            return kFailure;
        }
        *ctx.out << "created " << file.string() << " (empty)\n";
    }
    return kOk;
}

// Tabs inside a stored text would shift the columns.
std::string field(std::string_view bytes) {
    std::string s(bytes);
    std::replace(s.begin(), s.end(), '\t', ' ');
    return s;
}

int runTally(Context& ctx, const std::string& fromText, const std::string& toText) {
    const Date from = dateArgument("--from", fromText), to = dateArgument("--to", toText);
    if (!ctx.loadAll()) return kFailure;
    const Store& s = *ctx.store;
    checkRangeInCalendar(s, from, to);
    DutyTally tally;
    try {
        tally = tallyDuties(s, from, to);
    } catch (const UserError& e) {
        ctx.printText(*ctx.err, e.text());
        *ctx.err << '\n';
        return kFailure;
    }
    // Written in pieces of whole lines, so that the output never needs a buffer of its own size.
    std::string text;
    text.reserve(kOutputPiece + 64 + (tally.groups.size() + 1) * 16);
    text += "number\tmember\tworking\tholiday\ttotal";
    for (const int g : tally.groups) {
        const std::string title = field(s.TobTable[at(g)].Title);
        text += '\t' + title + " working\t" + title + " holiday";
    }
    text += '\n';
    // One member's line is written through a pointer into room for its longest form: the name
    // and 2 x (groups + 1) + 1 numbers of at most 20 characters, each with a tab or line end.
    const size_t numbersRoom = 21 * (2 * (tally.groups.size() + 1) + 1);
    std::vector<char> line;
    for (int m = 0; m < s.MemCount; ++m) {
        const std::span<const DutyCount> counts = tally.counts[at(m)];
        DutyCount all;
        for (const DutyCount& c : counts) all.working += c.working, all.holiday += c.holiday;
        const std::string name = field(s.MemTable[at(m)]);
        if (line.size() < name.size() + numbersRoom) line.resize(name.size() + numbersRoom);
        char* w = line.data();
        auto number = [&](int64_t v) { w = std::to_chars(w, w + 20, v).ptr; };
        auto tab = [&] { *w++ = '\t'; };
        number(m + 1), tab();
        w = std::copy(name.begin(), name.end(), w);
        tab(), number(all.working), tab(), number(all.holiday), tab(), number(all.total());
        for (const DutyCount& c : counts) tab(), number(c.working), tab(), number(c.holiday);
        *w++ = '\n';
        text.append(line.data(), static_cast<size_t>(w - line.data()));
        if (text.size() >= kOutputPiece) {
            ctx.printText(*ctx.out, text);
            text.clear();
        }
    }
    ctx.printText(*ctx.out, text);
    return kOk;
}

}  // namespace

Date dateArgument(const std::string& option, const std::string& text) {
    if (auto d = parseIsoDate(text)) return *d;
    throw UsageError{option + " " + text + " is not a date: write YYYY-MM-DD, for example " + option + " 2026-04-01"};
}

int memberArgument(const Context& ctx, const std::string& text) {
    const Store& s = *ctx.store;
    const bool digits = !text.empty() && text.size() < 7 &&
                        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) {
        const int n = std::stoi(text);
        if (n >= 1 && n <= s.MemCount) return n - 1;
    } else {
        const std::string name = ctx.cp932 ? text : toCp932(text).value_or(std::string());
        for (int i = 0; i < s.MemCount; ++i)
            if (s.MemTable[at(i)] == name) return i;
    }
    if (s.MemCount == 0)
        throw UsageError{"member.txt has no members yet: add them in Rotamint's member tab, or one name a line"};
    throw UsageError{"no member " + text + ": give a number from 1 to " + std::to_string(s.MemCount) +
                     " or the exact name (rotamint-cli dump lists the members in order)"};
}

void checkRangeInCalendar(const Store& s, Date from, Date to) {
    if (to < from)
        throw UsageError{"--to " + isoText(to) + " is before --from " + isoText(from) + "; swap them: --from " +
                         isoText(to) + " --to " + isoText(from)};
    if (s.CalMax < 0) throw UsageError{"the calendar has no days: make one with rotamint-cli calendar-init"};
    if (!DayCheck(s, from) || !DayCheck(s, to))
        throw UsageError{"the calendar runs from " + ymdText(s.CalFirstYmd) + " to " + ymdText(s.CalLastYmd) +
                         ": choose --from and --to inside it, or extend it with calendar-init"};
}

void addRangeCommands(CLI::App& app, std::function<int(Context&)>& command) {
    static CalendarInitArgs init;
    auto* c = app.add_subcommand("calendar-init", "write a new calender.txt for a range of days");
    c->add_option("--from", init.from, "first day, YYYY-MM-DD")->required();
    c->add_option("--to", init.to, "last day, YYYY-MM-DD (at most 15000 days in all)")->required();
    c->add_flag("--weekends", init.weekends, "mark Saturdays and Sundays as holidays");
    c->add_flag("--jp-holidays", init.jpHolidays, "mark Japan's national holidays (years 1973 to 2150)");
    c->add_option("--holidays-csv", init.csv,
                  "also mark the days of a holiday list: Shift_JIS CSV, a header line, then YYYY/M/D,name lines "
                  "(the Cabinet Office's national holiday CSV)");
    c->add_flag("--force", init.force, "replace an existing calender.txt");
    c->footer(
        "Creates the --data folder when it is missing, and an empty member.txt and toban.txt when they are.\n"
        "Example:\n"
        "  rotamint-cli --data TobanData calendar-init --from 2026-01-01 --to 2035-12-31 --weekends --jp-holidays");
    c->callback([&] { command = [](Context& ctx) { return runCalendarInit(ctx, init); }; });

    static std::string tallyFrom, tallyTo;
    auto* t = app.add_subcommand("tally", "duty-days of every member from --from to --to, tab-separated");
    t->add_option("--from", tallyFrom, "first day, YYYY-MM-DD")->required();
    t->add_option("--to", tallyTo, "last day, YYYY-MM-DD")->required();
    t->footer(
        "One line per member: number, name, duty-days on working days, on holidays and in all, then the\n"
        "working and holiday duty-days of each group. A duty-day is one duty held for one day.\n"
        "Example:\n"
        "  rotamint-cli tally --from 2026-04-01 --to 2027-03-31 > tally.tsv");
    t->callback([&] { command = [](Context& ctx) { return runTally(ctx, tallyFrom, tallyTo); }; });

    static std::string icsMember, icsFrom, icsTo, icsNow, icsOutput;
    auto* i = app.add_subcommand("ics", "one member's duties as an iCalendar file, to import into a calendar program");
    i->add_option("MEMBER", icsMember, "1-based member number, or the exact name")->required();
    i->add_option("--from", icsFrom, "first day, YYYY-MM-DD")->required();
    i->add_option("--to", icsTo, "last day, YYYY-MM-DD")->required();
    i->add_option("-o,--output", icsOutput, "write the file here instead of standard output");
    i->add_option("--now", icsNow, "DTSTAMP, \"YYYY/MM/DD HH:NN:SS\" in UTC (default: now)");
    i->footer(
        "One all-day event per stretch of days on which the member's team holds a duty; the calendar's\n"
        "holidays are not duty days. A stretch that runs past --from or --to is exported whole, and the\n"
        "same data give the same UIDs, so importing again updates the events. Always UTF-8.\n"
        "Example:\n"
        "  rotamint-cli ics 3 --from 2026-04-01 --to 2027-03-31 -o duties.ics");
    i->callback([&] {
        command = [](Context& ctx) {
            return runIcs(ctx, icsMember, dateArgument("--from", icsFrom), dateArgument("--to", icsTo), icsNow,
                          icsOutput);
        };
    });
}

}  // namespace rotamint::cli
