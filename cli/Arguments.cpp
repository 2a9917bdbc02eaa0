/*
 * Turns the words typed on the command line into dates, members and groups of the loaded store,
 * and checks them before a command uses them. Names are first converted to the store's Shift_JIS
 * bytes, then looked up. Input that cannot be used throws UsageError with a message that repeats
 * it or says what to do; only the output writer reports failure by its return value.
 */
#include "Arguments.h"

#include <algorithm>
#include <ostream>

#include "calendar/CalendarLookup.h"
#include "editing/MemberEditing.h"
#include "files/OutputFile.h"
#include "substitutes/Substitutes.h"
#include "text/Codec.h"
#include "text/TypedText.h"
#include "views/Lookup.h"

namespace rotamint::cli {
namespace {

std::string isoText(Date d) { return d.text('-'); }

}  // namespace

Date dateArgument(const std::string& option, const std::string& text) {
    if (auto d = parseIsoDate(text)) return *d;
    throw UsageError{option + " " + text + " is not a date: write YYYY-MM-DD, for example " + option + " 2026-04-01"};
}

Date dateOperand(const std::string& text) {
    if (auto d = parseIsoDate(text)) return *d;
    throw UsageError{"not a date (YYYY-MM-DD or YYYY/MM/DD): " + text};
}

// An empty text gives nullopt, which leaves the choice of time to the caller; a text that does not
// parse throws instead of being ignored.
std::optional<DateTime> nowArgument(const std::string& text) {
    if (text.empty()) return std::nullopt;
    if (auto t = parseDateTime(text)) return t;
    throw UsageError{"--now " + text + " is not a time stamp: write \"YYYY/MM/DD HH:NN:SS\""};
}

// With ctx.cp932 set the text is taken as stored bytes already and passed through unchanged.
std::string storedBytes(const Context& ctx, const std::string& text, const char* what) {
    if (ctx.cp932) return text;
    if (auto bytes = toCp932(text)) return *bytes;
    throw UsageError{std::string(what) + " has no Shift_JIS form, so nothing stored can match it: " + text};
}

// Returns the member's index in MemTable, counted from 0, while users see and type numbers from 1.
int memberArgument(const Context& ctx, const std::string& text) {
    const Store& s = *ctx.store;
    // A text of digits is looked up by findMember alone; without a match it goes to the errors
    // below and is not tried as part of a name.
    if (allDigits(text)) {
        if (const int m = findMember(s, text); m >= 0) return m;
    } else {
        const std::vector<int> found = membersNamedBy(s, storedBytes(ctx, text, "the member name"));
        if (found.size() == 1) return found.front();
        if (found.size() > 1) {
            std::string names;
            // Each candidate is listed with the number to type: index 4 is shown as 5.
            for (const int i : found)
                names += "\n  " + std::to_string(i + 1) + " " + ctx.outputText(s.MemTable[static_cast<size_t>(i)]);
            throw UsageError{"the member " + text + " is ambiguous: it is part of " + std::to_string(found.size()) +
                             " names; give the number or more of the name:" + names, true};
        }
    }
    // Tested first, as the message below would otherwise offer numbers from 1 to 0.
    if (s.MemCount == 0)
        throw UsageError{"member.txt has no members yet: add them in Rotamint's member tab, or one name a line"};
    throw UsageError{"no member " + text + ": give a number from 1 to " + std::to_string(s.MemCount) +
                     " or the name (rotamint-cli dump lists the members in order)"};
}

int groupArgument(const Context& ctx, const std::string& text) {
    const Store& s = *ctx.store;
    // Digits have the same bytes in Shift_JIS, so a number needs no conversion.
    if (const int g = findGroup(s, allDigits(text) ? text : storedBytes(ctx, text, "the group title")); g >= 0)
        return g;
    throw UsageError{"no such duty group: " + text};
}

// Replacing byte by byte cannot break a Shift_JIS character, whose second byte is never as low as
// a tab.
std::string field(std::string_view bytes) {
    std::string s(bytes);
    std::replace(s.begin(), s.end(), '\t', ' ');
    return s;
}

// A range of one day passes, with from equal to to. The order is checked first, so the other
// messages can assume it.
void checkRangeInCalendar(const Store& s, Date from, Date to) {
    if (to < from)
        throw UsageError{"--to " + isoText(to) + " is before --from " + isoText(from) + "; swap them: --from " +
                         isoText(to) + " --to " + isoText(from)};
    if (s.CalMax < 0) throw UsageError{"the calendar has no days: make one with rotamint-cli calendar-init"};
    // Both ends must be calendar days; the message names the first and last day available.
    if (!DayCheck(s, from) || !DayCheck(s, to))
        throw UsageError{"the calendar runs from " + ymdText(s.CalFirstYmd) + " to " + ymdText(s.CalLastYmd) +
                         ": choose --from and --to inside it, or extend it with calendar-init"};
}

bool writeOutputOption(Context& ctx, const std::string& option, const std::string& path, std::string_view bytes) {
    // Output written so far is flushed first, so it comes before a possible error message.
    ctx.out->flush();
    std::string error;
    if (writeOutputFile(path, bytes, ctx.data, error)) return true;
    *ctx.err << "rotamint-cli: " << option << " " << path << ": " << error << '\n';
    return false;
}

}  // namespace rotamint::cli
