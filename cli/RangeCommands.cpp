// calendar-init and tally: a new calendar, and the duty-days of every member over a range of days.
#include <memory>
#include <ostream>
#include <system_error>

#include "Arguments.h"
#include "Commands.h"
#include "files/CalendarFile.h"
#include "calendar/CalendarInit.h"
#include "calendar/CalendarLookup.h"
#include "text/Codec.h"
#include "substitutes/DutyRange.h"
#include "substitutes/TallyText.h"
#include "calendar/JapaneseHolidays.h"
#include "text/TextFile.h"
#include "text/UserError.h"

namespace rotamint::cli {
namespace {

// Builds two commands over a first and a last day: one writes a new calendar with the files it
// needs beside it, the other prints duty-days per member. The two add functions at the end only
// declare options and put a runnable function in the caller's slot, so no work happens during
// parsing. The run functions then turn the texts into dates and throw UsageError for a wrong
// option; failures met later come back as kFailure. Both use the context's store, which the tally
// must load first and the calendar command fills itself.
std::string isoText(Date d) { return d.text('-'); }

struct CalendarInitArgs {
    std::string from, to, csv;
    bool csvGiven = false;  // an empty --holidays-csv "" names no file, which is not the same as none
    bool weekends = false, jpHolidays = false, force = false;
};

// The option, list and existing-file checks all come before the first write, so a run they refuse
// leaves the folder as it was. The calendar is saved before the two other files are created.
int runCalendarInit(Context& ctx, const CalendarInitArgs& a) {
    const Date from = dateArgument("--from", a.from), to = dateArgument("--to", a.to);
    if (to < from)
        throw UsageError{"--to " + isoText(to) + " is before --from " + isoText(from) + "; swap them: --from " +
                         isoText(to) + " --to " + isoText(from)};
    const int days = calendarDayCount(from, to);
    // Both ends count, so the longest range ends kCalendarSize - 1 days after from: with the 15000
    // days named in the option help, the suggested --to is from plus 14999.
    if (days > kCalendarSize)
        throw UsageError{isoText(from) + " to " + isoText(to) + " is " + std::to_string(days) +
                         " days; a calendar holds at most " + std::to_string(kCalendarSize) +
                         " days (about 41 years): try --to " + isoText(from.addDays(kCalendarSize - 1))};
    // Testing the two end years is enough, because the known years form one unbroken span and from
    // is not after to.
    if (a.jpHolidays && (!japaneseHolidaysKnown(from.year()) || !japaneseHolidaysKnown(to.year())))
        throw UsageError{"--jp-holidays knows the years " + std::to_string(kFirstHolidayYear) + " to " +
                         std::to_string(kLastHolidayYear) +
                         ": choose --from and --to inside them, or mark the holidays from a list with "
                         "--holidays-csv FILE"};
    CalendarPlan plan{from, to, a.weekends, a.jpHolidays, {}};
    if (a.csvGiven && a.csv.empty())
        throw UsageError{"--holidays-csv needs a file name: give the holiday list's path, or leave the option out"};
    if (!a.csv.empty()) {
        std::string error;
        const auto bytes = readWholeFile(a.csv, error);
        if (!bytes)
            throw UsageError{"cannot read the holiday list " + a.csv + " (" + ctx.outputText(error) +
                             "): check the file name"};
        HolidayCsv csv = parseHolidayCsv(*bytes);
        // A nonzero errorLine is the number of the first line that could not be read; the run
        // stops there and uses none of the list's days.
        if (csv.errorLine) {
            *ctx.err << "rotamint-cli: " << a.csv << ":" << csv.errorLine << ": not a holiday line: \""
                     << ctx.outputText(csv.errorText)
                     << "\"\n  each line after the header must be YYYY/M/D,name, for example 2026/1/1,"
                     << ctx.outputText(sj("元日")) << "; nothing was written\n";
            return kFailure;
        }
        plan.holidays = std::move(csv.days);
    }

    const auto target = calendarFile(ctx.data);
    std::error_code ec;
    // --force lifts only this refusal. Member and group files that exist are kept with or without
    // it, by the loop further down.
    if (std::filesystem::exists(target, ec) && !a.force) {
        *ctx.err << "rotamint-cli: " << target.string()
                 << " already exists; nothing was written. Add --force to replace it (its holiday marks are "
                    "lost), or give another folder with --data DIR\n";
        return kFailure;
    }
    // A folder that is already there is no error for create_directories, which also makes missing
    // parents, so ec is tested and not the return value.
    std::filesystem::create_directories(ctx.data, ec);
    if (ec) {
        *ctx.err << "rotamint-cli: cannot create the folder " << ctx.data.string() << " (" << ec.message() << ")\n";
        return kFailure;
    }
    Store& s = *ctx.store;
    // fillCalendar changes the store in memory and returns the holiday count for the closing
    // message; CalSave then writes the store to the folder.
    const int holidays = fillCalendar(s, plan);
    StoreResult r = CalSave(s, ctx.data);
    if (!r.ok()) {
        // The message, then the detail with the file's path and the system's reason.
        ctx.printResult(r);
        return kFailure;
    }
    *ctx.out << "wrote " << target.string() << ": " << days << " days from " << isoText(from) << " to " << isoText(to)
             << ", " << holidays << " holidays\n";
    // The windows need all three files to start: missing ones begin empty.
    for (const auto& file : {memberFile(ctx.data), groupFile(ctx.data)}) {
        // A link counts as there, dangling or not: it is never followed to make a file elsewhere.
        if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) continue;
        std::string error;
        // The calendar is already saved at this point and stays when this write fails, so running
        // the same command again needs --force.
        if (!writeFileAtomically(file, "", error)) {
            *ctx.err << "rotamint-cli: cannot create " << file.string() << " (" << error << ")\n";
            return kFailure;
        }
        *ctx.out << "created " << file.string() << " (empty)\n";
    }
    return kOk;
}

// The date texts are parsed before the load, so a mistyped date is refused at once; the range
// itself can be checked only against the loaded calendar.
int runTally(Context& ctx, const std::string& fromText, const std::string& toText) {
    const Date from = dateArgument("--from", fromText), to = dateArgument("--to", toText);
    if (!ctx.loadAll()) return kFailure;
    if (!ctx.calendarInOrder()) return kFailure;
    const Store& s = *ctx.store;
    checkRangeInCalendar(s, from, to);
    DutyColumns tally;
    try {
        // The whole tally is computed before a byte is written, so a UserError leaves the output
        // stream untouched.
        tally = tallyColumns(s, from, to);
    } catch (const UserError& e) {
        ctx.printText(*ctx.err, e.text());
        *ctx.err << '\n';
        return kFailure;
    }
    // Written in pieces of whole lines, so that the output never needs a buffer of its own size.
    std::ostream& os = *ctx.out;
    writeTallyText(s, tally, ctx.cp932 ? TextEncoding::Cp932 : TextEncoding::Utf8,
                   [&os](std::string_view piece) { os.write(piece.data(), static_cast<std::streamsize>(piece.size())); });
    return kOk;
}

constexpr const char* kCalendarInitFooter =
    "Creates the --data folder when it is missing, and an empty member.txt and toban.txt when they are.\n"
    "Example:\n"
    "  rotamint-cli --data TobanData calendar-init --from 2026-01-01 --to 2035-12-31 --weekends --jp-holidays";

constexpr const char* kTallyFooter =
    "One line per member: number, name, duty-days on working days, on holidays and in all, then the\n"
    "working and holiday duty-days of each group. A duty-day is one duty held for one day. With\n"
    "substitutes (daiko.txt) each covered day counts for the one who served, and two more columns\n"
    "give the duty-days served for others and the duty-days others served for the member.\n"
    "Example:\n"
    "  rotamint-cli tally --from 2026-04-01 --to 2027-03-31 > tally.tsv";

}  // namespace

// CLI11 keeps references to the fields it fills, so they must outlive this function: the shared
// pointer captured by the callback keeps them alive. `command` is captured by reference and must
// still exist when the command line is parsed.
void addCalendarInitCommand(CLI::App& app, CommandSlot& command) {
    auto a = std::make_shared<CalendarInitArgs>();
    auto* c = app.add_subcommand("calendar-init", "write a new calender.txt for a range of days");
    c->add_option("--from", a->from, "first day, YYYY-MM-DD")->required();
    c->add_option("--to", a->to, "last day, YYYY-MM-DD (at most 15000 days in all)")->required();
    c->add_flag("--weekends", a->weekends, "mark Saturdays and Sundays as holidays");
    c->add_flag("--jp-holidays", a->jpHolidays, "mark Japan's national holidays (years 1973 to 2150)");
    c->add_option("--holidays-csv", a->csv,
                  "also mark the days of a holiday list: Shift_JIS CSV, a header line, then YYYY/M/D,name lines "
                  "(the Cabinet Office's national holiday CSV)");
    c->add_flag("--force", a->force, "replace an existing calender.txt");
    c->footer(kCalendarInitFooter);
    // Runs once the subcommand's options are filled in. The count tells an option given with an
    // empty value from one left out, which the string alone cannot.
    c->callback([&command, a, c] {
        a->csvGiven = c->count("--holidays-csv") > 0;
        command = [a](Context& ctx) { return runCalendarInit(ctx, *a); };
    });
}

void addTallyCommand(CLI::App& app, CommandSlot& command) {
    auto a = std::make_shared<std::pair<std::string, std::string>>();
    auto* t = app.add_subcommand("tally", "duty-days of every member from --from to --to, tab-separated");
    t->add_option("--from", a->first, "first day, YYYY-MM-DD")->required();
    t->add_option("--to", a->second, "last day, YYYY-MM-DD")->required();
    t->footer(kTallyFooter);
    t->callback([&command, a] { command = [a](Context& ctx) { return runTally(ctx, a->first, a->second); }; });
}

}  // namespace rotamint::cli
