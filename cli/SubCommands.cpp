// sub list, add, swap and remove: the substitutes (daiko.txt) from a terminal.
#include <algorithm>
#include <limits>
#include <memory>
#include <ostream>

#include "Arguments.h"
#include "Commands.h"
#include "calendar/CalendarMonth.h"
#include "files/SubstituteFile.h"
#include "rotation/Rotation.h"
#include "rotation/TeamMembers.h"
#include "substitutes/Absence.h"
#include "substitutes/SubstituteEditing.h"
#include "substitutes/SubstituteList.h"
#include "substitutes/Substitutes.h"
#include "text/Codec.h"
#include "text/Messages.h"
#include "text/OutputLines.h"
#include "text/UserError.h"

namespace rotamint::cli {
namespace {

// Carries out the sub command: addSubCommand binds the options of its five actions to one shared
// SubArgs and leaves the chosen action in the command slot, to run once there is a Context. Date
// operands are read before the stores are loaded, and an action that writes goes on only if the
// substitutes were loaded whole. New entries are built and checked against ctx.store, changed in
// memory first and then written by SubSave, and what was added or removed is printed only after
// that save succeeds. Data that does not fit travels as a thrown Refusal, which runAdd and runSwap
// turn into a message and a failing exit status. Entries and members are counted from 1 for the
// user and from 0 as vector indexes, so conversions by one recur throughout.
size_t at(int i) { return static_cast<size_t>(i); }

// All actions fill this one struct, so a field can serve several: date is DATE, DATE1 or FROM, and
// date2 is DATE2 of a swap or TO of away. An empty string means that the option was not given.
struct SubArgs {
    std::string group, date, absent, cover, date2, to, note, from;
    std::vector<std::string> entries;  // remove: entry numbers as sub list shows them
    bool oneDay = false;               // remove: the given entries only, also of a swap
    bool dryRun = false;               // away: the proposals only
};

// What the data cannot take (an unknown member, a date outside the calendar): said on standard
// error, exit 1, nothing written.
struct Refusal {
    std::string text;  // in the output encoding
};

// The text goes to the stream unconverted, so callers pass it in the output encoding already. The
// closing words hold only while SubSave has not run, so call this before the save. The status is
// returned so that a caller can refuse and leave in one statement.
int refuse(Context& ctx, const std::string& text) {
    *ctx.err << "rotamint-cli: " << substituteFile(ctx.data).string() << ": " << text << "; nothing written\n";
    return kFailure;
}

// The argument readers' usage errors name data that is not there: for these commands a refusal.
template <class F>
auto resolved(F f) {
    try {
        return f();
    } catch (const UsageError& e) {
        // A name that fits several members or groups stays a usage error, since the user can cure
        // it by typing more; only the other errors become refusals.
        if (e.ambiguous) throw;
        throw Refusal{e.text};
    }
}

int runList(Context& ctx, const SubArgs& a) {
    const std::optional<Date> from = a.from.empty() ? std::nullopt : std::optional(dateArgument("--from", a.from));
    const std::optional<Date> to = a.to.empty() ? std::nullopt : std::optional(dateArgument("--to", a.to));
    // Equal days pass and list a single day. This is checked before the load, so a reversed range
    // costs no file reading.
    if (from && to && *to < *from) throw UsageError{"--from " + a.from + " is after --to " + a.to + ": no entry could be listed"};
    if (!ctx.loadAll()) return kFailure;
    // A missing bound becomes the smallest or largest day number a Date can be made from, so the
    // list writer always gets two real bounds and needs no case for an open end.
    const Date first = from.value_or(Date(std::numeric_limits<int32_t>::min())),
               last = to.value_or(Date(std::numeric_limits<int32_t>::max()));
    // Written in the output encoding as the lines are made, in pieces: at 10 000 entries the
    // text is a megabyte, which costs more in fresh pages than in making it.
    OutputLines out(!ctx.cp932, [&](std::string_view piece) {
        ctx.out->write(piece.data(), static_cast<std::streamsize>(piece.size()));
    });
    writeSubstituteList(*ctx.store, first, last, out);
    out.finish();
    return kOk;
}

// The load kept the whole file, or the command refuses to write it back.
bool fileKeptWhole(Context& ctx) {
    // A save writes the list as it stands in memory, so lines that the load dropped would vanish
    // from the file with the next add or remove. Only the substitutes' file is asked about, as it
    // is the one these commands write.
    if (!ctx.store->SubFile.lostAtLoad()) return true;
    ctx.printText(*ctx.err, msg::lostAtLoad());
    *ctx.err << "\nrotamint-cli: nothing written; mend or remove the lines above in daiko.txt "
                "(rotamint-cli resave --force drops them)\n";
    return false;
}

// A new entry checked against the data; throws Refusal.
Substitute newEntry(Context& ctx, const std::string& groupText, Date from, Date to, const std::string& absentText,
                    const std::string& coverText, const std::string& note) {
    const Store& s = *ctx.store;
    // Group, member and substitute are resolved in this order, and the first that fails is the one
    // reported. groupArgument gives an index from 0, used directly on TobTable.
    const int gi = resolved([&] { return groupArgument(ctx, groupText); });
    // memberArgument counts from 0 and an entry stores the member's number from 1: index 2 is
    // stored as 3.
    const int absent = resolved([&] { return memberArgument(ctx, absentText); }) + 1;
    const int cover = resolved([&] { return memberArgument(ctx, coverText); }) + 1;
    // The entry names its group by title, not by index; runSwap has to look the index up again
    // from that title.
    Substitute e{s.TobTable[at(gi)].Title, from, to, absent, cover, note};
    // The check sees only entries already in the store. A command that makes two entries gets no
    // comparison between them here.
    const auto r = checkSubstitute(s, e);
    if (!r) return e;
    using K = SubRefusal::Kind;
    switch (r->kind) {
        case K::SameMember: throw Refusal{"the member and the substitute are the same member (" + absentText + ")"};
        case K::ToBeforeFrom: throw Refusal{"--to " + to.text('-') + " is before " + from.text('-')};
        case K::NoCalendar: throw Refusal{"the calendar has no days: make one with rotamint-cli calendar-init"};
        case K::OutsideCalendar:
            throw Refusal{r->day.text('-') + " is outside the calendar, which runs from " + ymdText(s.CalFirstYmd) + " to " +
                          ymdText(s.CalLastYmd)};
        // The reason is brought to CP932 first because outputText starts from that encoding; if it
        // cannot be converted, the text is used as it is.
        case K::BadNote: throw Refusal{"--note: " + ctx.outputText(toCp932(r->noteReason).value_or(r->noteReason))};
        case K::Overlap:
            // An overlap would leave the older entry in force on some days and not on others:
            // refused, so that the file never holds one the command line made.
            throw Refusal{"entry " + std::to_string(r->entry + 1) + " already names this member in this group on " +
                          r->day.text('-') + " (" + ctx.outputText(substituteLabel(s, r->entry)) +
                          "): remove it first with rotamint-cli sub remove " + std::to_string(r->entry + 1)};
        default: throw Refusal{ctx.outputText(toCp932(r->text).value_or(r->text))};
    }
}

// Appends the entries, saves, and prints them with what check would warn about them.
int addEntries(Context& ctx, const std::vector<Substitute>& entries) {
    Store& s = *ctx.store;
    // Index of the first new entry, and the start of both loops below. With 4 entries stored and 2
    // added it is 4, and the new ones are indexes 4 and 5, shown to the user as 5 and 6.
    const size_t first = s.Subs.entries.size();
    // More would not be read back by the next load.
    if (first + entries.size() > kMaxSubstitutes)
        return refuse(ctx, "the file holds at most " + std::to_string(kMaxSubstitutes) + " entries");
    // Appending at the end leaves the numbers of the older entries as the user last saw them.
    s.Subs.entries.insert(s.Subs.entries.end(), entries.begin(), entries.end());
    const StoreResult r = SubSave(s, ctx.data);
    if (!r.ok()) {
        ctx.printResult(r);
        return kFailure;
    }
    std::string text;
    for (size_t i = first; i < s.Subs.entries.size(); ++i) text += sj("追加: ") + substituteLabel(s, static_cast<int>(i)) + "\n";
    ctx.printText(*ctx.out, text);
    std::string warnings;
    // Only warnings about the new entries are shown, picked by the number at their start. The
    // counter word after the number belongs to the match: without it, entry 1 would also claim the
    // warnings of entry 12. Warnings go to standard error and do not change the exit status.
    for (const auto& w : substituteWarnings(s))
        for (size_t i = first; i < s.Subs.entries.size(); ++i)
            if (w.starts_with("daiko.txt: " + std::to_string(i + 1) + sj("件目"))) warnings += sj("警告: ") + w + "\n";
    ctx.printText(*ctx.err, warnings);
    return kOk;
}

std::string storedNote(const Context& ctx, const std::string& note) {
    return resolved([&] { return storedBytes(ctx, note, "the note"); });
}

int runAdd(Context& ctx, const SubArgs& a) {
    const Date from = dateOperand(a.date);
    // Without --to the entry covers the single day DATE.
    const Date to = a.to.empty() ? from : dateArgument("--to", a.to);
    if (!ctx.loadAll()) return kFailure;
    if (!fileKeptWhole(ctx)) return kFailure;
    try {
        // The note is converted as an argument, before newEntry's body runs, so a note that cannot
        // be stored is reported ahead of an unknown group or member.
        return addEntries(ctx, {newEntry(ctx, a.group, from, to, a.absent, a.cover, storedNote(ctx, a.note))});
    } catch (const Refusal& r) {
        return refuse(ctx, r.text);
    }
}

int runSwap(Context& ctx, const SubArgs& a) {
    const Date day1 = dateOperand(a.date);
    const bool propose = a.date2 == "auto";
    // With auto, day1 only fills the place until the proposal replaces it. A written DATE2 is
    // parsed here, so that a malformed one fails before the stores are loaded.
    const Date given2 = propose ? day1 : dateOperand(a.date2);
    if (!ctx.loadAll()) return kFailure;
    if (!fileKeptWhole(ctx)) return kFailure;
    try {
        // Made first because the proposal below needs its resolved group and member numbers, and
        // because a bad first day should be refused before a return day is sought.
        const Substitute out = newEntry(ctx, a.group, day1, day1, a.absent, a.cover, storedNote(ctx, a.note));
        Date day2 = given2;
        if (propose) {
            // B covers A on day 1; A takes B's next turn: the first day after on which B holds a
            // duty of the group and A none.
            std::optional<Date> d;
            try {
                // The search begins the day after DATE1: for 2026-04-15 it starts at 2026-04-16,
                // so auto cannot propose DATE1 itself.
                d = proposeReturnDay(*ctx.store, substituteGroupIndex(*ctx.store, out.group), out.absent, out.cover,
                                     day1.addDays(1));
            } catch (const UserError& e) {
                throw Refusal{ctx.outputText(e.text())};
            }
            if (!d) throw Refusal{"no day after " + day1.text('-') + " in the calendar on which " + a.cover +
                                  " holds a duty of this group and " + a.absent + " none: give DATE2"};
            day2 = *d;
        }
        // Member and substitute change places for the return day. The note is taken from the first
        // entry, where it is already in stored form; converting a.note again would be needless.
        // Both entries pass their checks before either is added.
        Substitute back = newEntry(ctx, a.group, day2, day2, a.cover, a.absent, out.note);
        // A return day before the day is a swap paid in advance: kept, and said, since the order
        // of the dates decides who is away on which day.
        if (day2 < day1)
            ctx.printText(*ctx.err, "rotamint-cli: note: DATE2 " + day2.text('-') + " is before DATE1 " + day1.text('-') + ": " +
                                        memberNameText(*ctx.store, out.absent) + " covers " + memberNameText(*ctx.store, out.cover) +
                                        " first, on " + day2.text('-') + "\n");
        // The two days are one swap: they share a number, so that neither is removed alone.
        int32_t number = 0;
        // One above the highest number in use: with 1 and 3 present the pair gets 4, and in an
        // empty file it gets 1. Gaps are not filled.
        for (const Substitute& e : ctx.store->Subs.entries) number = std::max(number, e.swap);
        Substitute away = out;
        away.swap = back.swap = number + 1;
        // Both days go in with one call and therefore one save, and the limit on entries admits
        // both or neither. DATE1's entry comes first even when DATE2 is the earlier day.
        return addEntries(ctx, {away, back});
    } catch (const Refusal& r) {
        return refuse(ctx, r.text);
    }
}

int runAway(Context& ctx, const SubArgs& a) {
    const Date from = dateOperand(a.date);
    const Date to = dateOperand(a.date2);
    if (to < from) throw UsageError{"TO " + to.text('-') + " is before FROM " + from.text('-')};
    if (!ctx.loadAll()) return kFailure;
    if (!ctx.calendarInOrder()) return kFailure;
    // A dry run writes nothing, so it may work from a file that was only partly kept.
    if (!a.dryRun && !fileKeptWhole(ctx)) return kFailure;
    Store& s = *ctx.store;
    checkRangeInCalendar(s, from, to);
    // Counted from 1, as entries store members; the lookup in MemTable below takes the 1 off
    // again.
    const int64_t member = memberArgument(ctx, a.absent) + 1;
    const std::string note = storedNote(ctx, a.note);
    // Checked here because the plan is made without the note. It applies to a dry run too, so a
    // note that would be refused shows up before the real run.
    if (auto why = noteRefusal(note)) return refuse(ctx, "--note: " + ctx.outputText(*why));
    AbsencePlan plan;
    try {
        plan = planAbsence(s, member, from, to);
    } catch (const UserError& e) {
        ctx.printText(*ctx.err, e.text());
        *ctx.err << '\n';
        return kFailure;
    }
    // The proposals: day, group and duties, cover.
    std::string text, missing;
    // A cover of 0 means that nobody was found for the day. Such days go to standard error as
    // warnings and the proposals to standard output, so redirected output holds only covered days.
    for (const AbsenceDay& d : plan.days) {
        const std::string line = d.day.text('-') + '\t' + field(absenceDutyText(s, d)) + '\t';
        if (d.cover != 0) text += line + field(memberNameText(s, d.cover)) + '\n';
        else missing += sj("警告: ") + line + sj("空いている人がいません（代理を自分で立ててください）") + '\n';
    }
    if (plan.days.empty()) text += sj("この期間、") + s.MemTable[static_cast<size_t>(member - 1)] + sj(" の当番はありません。") + '\n';
    ctx.printText(*ctx.out, text);
    ctx.printText(*ctx.err, missing);
    if (a.dryRun) return kOk;
    // Taken before recordAbsence extends the list, so that the loop after the save prints just the
    // additions.
    const size_t first = s.Subs.entries.size();
    const EditResult edit = recordAbsence(s, plan, note);
    if (edit.outcome == EditOutcome::Refused) return refuse(ctx, ctx.outputText(toCp932(edit.message).value_or(edit.message)));
    // With no entry made, for instance when no day has a cover, the file is left alone and the
    // command still succeeds.
    if (edit.entries.empty()) return kOk;
    const StoreResult r = SubSave(s, ctx.data);
    if (!r.ok()) {
        ctx.printResult(r);
        return kFailure;
    }
    std::string added;
    for (size_t i = first; i < s.Subs.entries.size(); ++i) added += sj("追加: ") + substituteLabel(s, static_cast<int>(i)) + "\n";
    ctx.printText(*ctx.out, added);
    return kOk;
}

int runRemove(Context& ctx, const SubArgs& a) {
    if (!ctx.loadAll()) return kFailure;
    if (!fileKeptWhole(ctx)) return kFailure;
    Store& s = *ctx.store;
    std::vector<size_t> picked;
    for (const std::string& t : a.entries) {
        // At most 7 digits are accepted, so stoul can neither overflow nor throw. An empty text,
        // "-1" or "12a" becomes 0, which the range test below refuses; "007" is read as 7. Every
        // argument is tested before anything is erased, so one bad number stops the whole command.
        const bool digits = !t.empty() && t.size() < 8 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
        const size_t n = digits ? static_cast<size_t>(std::stoul(t)) : 0;
        if (n < 1 || n > s.Subs.entries.size())
            return refuse(ctx, "no entry " + t + ": give numbers from 1 to " + std::to_string(s.Subs.entries.size()) +
                                   " as rotamint-cli sub list shows them");
        picked.push_back(n - 1);
    }
    // A swap goes whole: its other day with it, unless --one-day.
    if (!a.oneDay)
        for (size_t k = 0, n = picked.size(); k < n; ++k)
            if (const int partner = swapPartner(s.Subs, static_cast<int>(picked[k])); partner >= 0)
                picked.push_back(static_cast<size_t>(partner));
    // An entry can be picked twice, by "2 2" or by naming both days of a swap. Sorting brings the
    // doubles together for unique, and the erasing below relies on the ascending order.
    std::sort(picked.begin(), picked.end());
    picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
    std::string text;
    // The labels are made while the picked indexes still fit the list; after the erasing they
    // would point at other entries.
    for (const size_t i : picked) text += sj("削除: ") + substituteLabel(s, static_cast<int>(i)) + "\n";
    // Erased from the highest index down, so that those still to go do not shift: for 1 and 4,
    // removing 4 first leaves 1 in place, while the other order would turn 4 into 3.
    for (size_t k = picked.size(); k-- > 0;) s.Subs.entries.erase(s.Subs.entries.begin() + static_cast<std::ptrdiff_t>(picked[k]));
    const StoreResult r = SubSave(s, ctx.data);
    if (!r.ok()) {
        ctx.printResult(r);
        return kFailure;
    }
    ctx.printText(*ctx.out, text);
    return kOk;
}

constexpr const char* kAwayFooter =
    "One line per working day and group in which MEMBER holds a duty: the day, the group and its\n"
    "duties, and the proposed cover: a member of that group's teams who serves nowhere that day and\n"
    "is not away, with the fewest duty-days in the 90 days before FROM (ties: the one whose last\n"
    "duty lies furthest back). Then the substitutes are recorded (consecutive days of one cover as one\n"
    "entry); a day nobody is free for is a warning, and left to sub add.\n"
    "Example:\n"
    "  rotamint-cli sub away 佐藤 2026-04-13 2026-04-17 --dry-run";

// The examples give the operands in the order of the add_option calls below, which is what fixes
// their positions; change them together.
constexpr const char* kSubFooter =
    "A substitute: on DATE (to --to), in GROUP, MEMBER does not serve and SUBSTITUTE serves in\n"
    "MEMBER's place wherever MEMBER's team holds a duty. A swap is two: SUBSTITUTE covers MEMBER on\n"
    "DATE1, MEMBER covers SUBSTITUTE on DATE2 (\"auto\": the first day after DATE1 on which\n"
    "SUBSTITUTE holds a duty of GROUP and MEMBER none, and neither is away nor MEMBER covering\n"
    "someone); the two days stay one swap, and sub remove of either removes both. Groups by\n"
    "0-based index or title, members by number, name or a part of one name. Kept in daiko.txt\n"
    "beside the other files.\n"
    "Examples:\n"
    "  rotamint-cli sub add 0 2026-04-15 3 5 --note 出張\n"
    "  rotamint-cli sub swap 日直 2026-04-15 伊藤 auto 田中\n"
    "  rotamint-cli sub away 佐藤 2026-04-13 2026-04-17\n"
    "  rotamint-cli sub list --from 2026-04-01 --to 2026-04-30\n"
    "  rotamint-cli sub remove 2";

}  // namespace

void addSubCommand(CLI::App& app, CommandSlot& command) {
    auto* sub = app.add_subcommand("sub", "substitutes and swaps (daiko.txt): list, add, swap, away, remove");
    // Exactly one action must be given, which is also why all of them can share one SubArgs.
    sub->require_subcommand(1);
    sub->footer(kSubFooter);
    // Held by shared pointer because the callbacks and the stored command use it after this
    // function has returned.
    auto a = std::make_shared<SubArgs>();
    // Works in two stages: the returned callback fires during parsing and merely puts a closure in
    // the slot, and that closure calls the run function later. The slot is captured by reference
    // and must outlive the parsing; the arguments are kept alive by the closure itself.
    auto set = [&command, a](int (*run)(Context&, const SubArgs&)) {
        return [&command, a, run] { command = [a, run](Context& ctx) { return run(ctx, *a); }; };
    };

    auto* list = sub->add_subcommand("list", "one entry a line: number, first and last day, group, duty, member, substitute, note, "
                                             "and for a day of a swap the number of its other day");
    list->add_option("--from", a->from, "only entries that reach this day or later, YYYY-MM-DD");
    list->add_option("--to", a->to, "only entries that begin on this day or earlier, YYYY-MM-DD");
    list->callback(set(runList));

    auto* add = sub->add_subcommand("add", "SUBSTITUTE serves in MEMBER's place in GROUP on DATE (to --to)");
    add->add_option("GROUP", a->group, kGroupHelp)->required();
    add->add_option("DATE", a->date, "YYYY-MM-DD")->required();
    add->add_option("MEMBER", a->absent, std::string("the member who does not serve: ") + kMemberHelp)->required();
    add->add_option("SUBSTITUTE", a->cover, std::string("the member who serves instead: ") + kMemberHelp)->required();
    add->add_option("--to", a->to, "last day, YYYY-MM-DD (default: DATE)");
    add->add_option("--note", a->note, "a note (no [ or ])");
    add->callback(set(runAdd));

    auto* swap = sub->add_subcommand("swap", "SUBSTITUTE covers MEMBER on DATE1, MEMBER covers SUBSTITUTE on DATE2");
    swap->add_option("GROUP", a->group, kGroupHelp)->required();
    swap->add_option("DATE1", a->date, "YYYY-MM-DD")->required();
    swap->add_option("MEMBER", a->absent, kMemberHelp)->required();
    // Kept as text so that runSwap can tell auto from a date.
    swap->add_option("DATE2", a->date2, "YYYY-MM-DD (before DATE1: MEMBER covers first), or auto for the proposed return day")->required();
    swap->add_option("SUBSTITUTE", a->cover, kMemberHelp)->required();
    swap->add_option("--note", a->note, "a note for both entries (no [ or ])");
    swap->callback(set(runSwap));

    auto* away = sub->add_subcommand("away", "MEMBER is away from FROM to TO: a cover proposed and recorded for every duty, in every group");
    away->add_option("MEMBER", a->absent, kMemberHelp)->required();
    away->add_option("FROM", a->date, "first day, YYYY-MM-DD")->required();
    away->add_option("TO", a->date2, "last day, YYYY-MM-DD")->required();
    away->add_flag("--dry-run", a->dryRun, "print the proposals and record nothing");
    away->add_option("--note", a->note, "a note for the entries (no [ or ])");
    away->footer(kAwayFooter);
    away->callback(set(runAway));

    auto* remove = sub->add_subcommand("remove", "remove entries by the numbers sub list shows");
    // Takes several numbers in one call. They all refer to the numbering before the removal, so
    // the user need not allow for entries moving up.
    remove->add_option("ENTRY", a->entries, "entry numbers (a day of a swap removes the whole swap)")->required();
    remove->add_flag("--one-day", a->oneDay, "of a swap, remove only the day given and keep the other");
    remove->callback(set(runRemove));
}

}  // namespace rotamint::cli
