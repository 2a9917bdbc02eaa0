/*
 * Builds one group's duty table for a month and turns its cells, headings and notes into Shift_JIS
 * text. monthTable walks the days in order, asks the rotation for each day's offset, and stores
 * team rows, member names and substitutes in a plain MonthTable. The text functions then work from
 * that table alone, without the store, so later store changes do not reach a table already built.
 * Member names are kept once per team, while substitutes are kept per line and laid over them when
 * a cell is read.
 */
#include "views/MonthTable.h"

#include <chrono>

#include "rotation/Rotation.h"
#include "rotation/TeamMembers.h"
#include "substitutes/Substitutes.h"
#include "text/Codec.h"
#include "views/ViewTexts.h"

namespace rotamint {
namespace {

// The value must not be negative: -1, the "no team" answer, would become a huge index.
size_t at(int i) { return static_cast<size_t>(i); }

// The calendar type works out leap years: 2024/2 gives 29, 2026/2 gives 28.
int daysIn(int year, int month) {
    using namespace std::chrono;
    const year_month_day_last last{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} / std::chrono::last};
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

// Keeps the last two digits only: 4 gives "04", 12 gives "12".
std::string twoDigits(int v) {
    std::string s(2, '0');
    s[0] = static_cast<char>('0' + v / 10 % 10);
    s[1] = static_cast<char>('0' + v % 10);
    return s;
}

// Runs of consecutive days as "2026/04/16～2026/04/30", joined by "、".
std::string dayRuns(const std::vector<Date>& days) {
    std::string out;
    for (size_t i = 0; i < days.size();) {
        // j runs to the last day of the run starting at i, so days must be ascending. Days 1, 2,
        // 3, 5 give "1～3、5": the first run ends at index 2 and the next starts at 3.
        size_t j = i;
        while (j + 1 < days.size() && days[j + 1].serial() == days[j].serial() + 1) ++j;
        if (!out.empty()) out += sj("、");
        out += days[i].text();
        if (j > i) out += sj("～") + days[j].text();
        i = j + 1;
    }
    return out;
}

}  // namespace

// Lines carry the Duty state even when the group has no named row, so the columns are checked
// first.
bool MonthTable::hasDuties() const {
    if (columns.empty()) return false;
    for (const MonthLine& line : lines)
        if (line.state == MonthLineState::Duty) return true;
    return false;
}

MonthTable monthTable(const Store& store, int g, int year, int month, MonthDays days, Date made) {
    const TobData& group = store.TobTable[at(g)];
    MonthTable t;
    t.group = g;
    t.title = group.Title;
    t.year = year;
    t.month = month;
    t.days = days;
    t.made = made;
    t.start = group.StartDate;
    t.rowCount = group.RowCount;
    for (int r = 0; r < group.RowCount; ++r)
        if (!group.TobanNames[at(r)].empty()) t.columns.push_back({r, group.TobanNames[at(r)]});
    // Sized for every row of the group, not just the named ones, because teams are looked up by
    // team row. A team that never reaches a cell keeps an empty entry.
    t.teams.resize(at(std::max(group.RowCount, 0)));

    const RotationIndex cal(store);
    std::vector<bool> teamRead(t.teams.size(), false);
    // The key of the period a line belongs to: its state and, with teams, the period number.
    struct Key {
        MonthLineState state;
        int64_t period;
        bool operator==(const Key&) const = default;
    };
    bool first = true;
    Key previous{MonthLineState::Duty, 0};
    const Date firstDay = Date::fromCivil(year, month, 1);
    const int n = daysIn(year, month);
    // Both ends are included, hence n - 1: for a 30-day month, day 1 to day 30.
    const SubIndex subs(store, firstDay, firstDay.addDays(n - 1));
    for (int d = 0; d < n; ++d) {
        MonthLine line;
        line.date = firstDay.addDays(d);
        line.inCalendar = cal.isLoaded(line.date);
        // Noted before the skip below, so the notes can still name days that get no line.
        if (line.inCalendar) line.holiday = store.CalTable[at(cal.position(line.date))].Holiday == 1;
        else t.notInCalendar.push_back(line.date);
        // A day outside the calendar may be a holiday: only the full listing shows it.
        if (days == MonthDays::Working && (!line.inCalendar || line.holiday)) continue;
        // Period stays 0 for days without teams, so a run of such days counts as one period.
        Key key{MonthLineState::Duty, 0};
        const Rotation rot = RotationAt(group, cal, line.date);
        if (rot.beforeStart) key.state = MonthLineState::BeforeStart;
        else if (rot.outsideCalendar) key.state = MonthLineState::Unknown;
        else {
            line.offset = rot.offset;
            // The period number is compared, not the offset: in a group with one team the offset
            // never changes, yet each period still gets its boundary.
            key.period = PeriodNumber(group, ElapsedCount(group, cal, line.date));
        }
        line.state = key.state;
        // The comparison is with the last line kept, not with yesterday. If a period begins on a
        // skipped holiday, the boundary falls on its first working day.
        line.periodStart = first || !(key == previous);
        first = false;
        previous = key;
        if (line.state == MonthLineState::Duty) {
            line.teams.reserve(t.columns.size());
            for (const MonthColumn& column : t.columns) {
                const int team = HanIndex(group, column.row, line.offset);
                line.teams.push_back(team);
                if (subs.groupHas(g)) {
                    // The column's index in t.columns, as one team is pushed per column.
                    const size_t c = line.teams.size() - 1;
                    forEachServedPlace(store, subs, g, team, line.date, [&](int position, const ServedPlace& p) {
                        if (p.entry >= 0) line.substitutes.push_back({c, position, coverNameText(store, p.serving, p.listed)});
                    });
                }
                // Must come after the substitutes, which are needed on every line, while a team's
                // names are read only on its first appearance.
                if (teamRead[at(team)]) continue;
                teamRead[at(team)] = true;
                MonthTeam& mt = t.teams[at(team)];
                mt.name = group.HanNames[at(team)];
                forEachMemberNumber(group, team, [&](int64_t m) { mt.members.push_back(memberNameText(store, m)); });
            }
        }
        t.lines.push_back(std::move(line));
    }
    return t;
}

// A UserError from one group passes straight through, so the caller gets either all the tables or
// none.
std::vector<MonthTable> monthTables(const Store& store, const std::vector<int>& groups, int year, int month,
                                    MonthDays days, Date made) {
    std::vector<MonthTable> tables;
    tables.reserve(groups.size());
    for (const int g : groups) tables.push_back(monthTable(store, g, year, month, days, made));
    return tables;
}

std::vector<std::string> monthCellMembers(const MonthTable& t, const MonthLine& line, size_t c) {
    const int team = MonthTable::team(line, c);
    if (team < 0) return {};
    std::vector<std::string> members = t.teams[at(team)].members;
    // Works on a copy, since the team's names are shared by every line. A position beyond the list
    // is ignored.
    for (const MonthSubstitute& s : line.substitutes)
        if (s.column == c && static_cast<size_t>(s.position) < members.size()) members[at(s.position)] = s.name;
    return members;
}

std::string monthCellText(const MonthTable& t, const MonthLine& line, size_t c) {
    static const std::string beforeStart = sj("開始前");
    if (line.state == MonthLineState::BeforeStart) return beforeStart;
    if (line.state == MonthLineState::Unknown) return text::markOutsideCalendar();
    // Only Duty lines get here, so the team row is valid as long as c is a column of the table;
    // the two returns above keep out the -1.
    const MonthTeam& team = t.teams[at(t.team(line, c))];
    const std::vector<std::string> members = monthCellMembers(t, line, c);
    static const std::string colon = sj("："), comma = sj("、");
    std::string out = team.name;
    for (size_t i = 0; i < members.size(); ++i) {
        // The colon goes in only between a team name and its first member, so a nameless team
        // starts directly with the member.
        if (i == 0) out += out.empty() ? "" : colon;
        else out += comma;
        out += members[i];
    }
    return out;
}

std::string monthLineDayText(const MonthLine& line) {
    return twoDigits(line.date.month()) + "/" + twoDigits(line.date.day());
}

const std::string& monthLineWeekday(const MonthLine& line) { return text::weekdayName(line.date.weekday()); }

std::string monthTableHeading(const MonthTable& t) {
    return t.title + sj("　") + std::to_string(t.year) + sj("年") + std::to_string(t.month) + sj("月 当番表");
}

std::string monthTableMadeText(const MonthTable& t) { return sj("作成日 ") + t.made.text(); }

std::vector<std::string> monthTableNotes(const MonthTable& t) {
    std::vector<std::string> notes;
    if (t.columns.empty()) notes.push_back(sj("この当番グループには当番名のある行がありません。"));
    // One such line is enough: the sentence covers all days before the start.
    for (const MonthLine& line : t.lines)
        if (line.state == MonthLineState::BeforeStart) {
            notes.push_back(sj("開始日 ") + t.start.text() + sj(" より前の日は、当番がありません。"));
            break;
        }
    if (!t.notInCalendar.empty()) {
        // Compared with the full month, so 30 missing days in April give the short sentence
        // instead of a date run.
        const bool all = t.notInCalendar.size() == static_cast<size_t>(daysIn(t.year, t.month));
        std::string note = all ? sj("この月はカレンダーの範囲外です") : dayRuns(t.notInCalendar) + sj(" はカレンダーの範囲外です");
        if (t.days == MonthDays::Working) note += sj("（休日かどうかわからないため、表に載せていません）。");
        else {
            // In the full listing, missing days may still have known teams. Only if some line is
            // Unknown does the note say the duty cannot be told; otherwise just the holiday mark
            // is in doubt.
            bool unknown = false;
            for (const MonthLine& line : t.lines) unknown = unknown || line.state == MonthLineState::Unknown;
            note += unknown ? sj("（当番がわかりません）。") : sj("（休日かどうかはわかりません）。");
        }
        notes.push_back(std::move(note));
    }
    return notes;
}

}  // namespace rotamint
