#pragma once
// The duty table of one month for the wall or a spreadsheet: one line per day, a column per named
// duty row, in each cell the team that holds the duty that day. Pure data; the printed page, the
// workbook and the PDF are drawn from it.
//
//   MonthTable t = monthTable(store, g, 2026, 4, MonthDays::Working, Clock::today());
//   for (const MonthLine& line : t.lines)            // periodStart: draw a line above it
//       for (size_t c = 0; c < t.columns.size(); ++c)
//           text = monthCellText(t, line, c);        // "A班：佐藤 太郎、鈴木 花子"
//   for (const std::string& note : monthTableNotes(t)) ...   // what the table could not show
//
// Who holds what comes from the rotation engine (RotationAt, HanIndex) and who serves from the
// substitute rule (forEachServedPlace), so the table agrees with the views day by day. Throws UserError where the views would stop (a cycle of 0, a member list
// that is not numbers).
#include <cstdint>
#include <string>
#include <vector>

#include "store/Date.h"
#include "store/Store.h"

namespace rotamint {

// Which days get a line: working days only, or every day with the calendar's holidays marked.
enum class MonthDays { Working, All };

struct MonthColumn {
    int row = 0;       // the duty row's real index within its group
    std::string duty;  // Shift_JIS, as every text here
    bool operator==(const MonthColumn&) const = default;
};

struct MonthTeam {
    std::string name;
    std::vector<std::string> members;  // names, in list order ("（番号N：未登録）" outside the table)
    bool operator==(const MonthTeam&) const = default;
};

enum class MonthLineState {
    Duty,         // the teams are known
    BeforeStart,  // the day lies before the group's start
    Unknown,      // day unit: the day is not a loaded calendar day, so no team can be told
};

// A place of a cell that someone other than the listed member fills that day.
struct MonthSubstitute {
    size_t column = 0;
    int position = 0;   // in the team's list
    std::string name;   // "B（A の代理）" (coverNameText)
    bool operator==(const MonthSubstitute&) const = default;
};

struct MonthLine {
    Date date;
    bool holiday = false;     // the calendar marks the day 1
    bool inCalendar = true;   // the day is a loaded calendar day (else its holiday mark is unknown)
    MonthLineState state = MonthLineState::Duty;
    int offset = 0;           // the rotation's offset (state Duty)
    std::vector<int> teams;   // the team row of each column (state Duty; empty otherwise)
    // The first line of the table, or the teams (the period) differ from the line above: the
    // printed table draws its period boundary here.
    bool periodStart = false;
    // The places of this line's cells that substitutes fill, by column and position.
    std::vector<MonthSubstitute> substitutes;
    bool operator==(const MonthLine&) const = default;
};

struct MonthTable {
    int group = 0;
    std::string title;
    int year = 0, month = 0;
    MonthDays days = MonthDays::Working;
    Date made;  // the heading's date (the clock's today)
    Date start;             // the group's start
    int rowCount = 0;       // the group's RowCount
    std::vector<MonthColumn> columns;
    std::vector<MonthTeam> teams;  // by team row; filled for the teams that appear in a cell
    std::vector<MonthLine> lines;
    std::vector<Date> notInCalendar;  // days of the month that are not loaded calendar days

    // The team row holding column c on this line; -1 when the line has no teams.
    static int team(const MonthLine& line, size_t c) { return c < line.teams.size() ? line.teams[c] : -1; }
    // Whether any line shows a team: a table without one has nothing to print.
    bool hasDuties() const;
};

// The table of group g (0..TobCount-1) for the month year/month (a valid month of the years
// 1..9999). made is the heading's date.
MonthTable monthTable(const Store& store, int g, int year, int month, MonthDays days, Date made);
// One table per group, in the order given.
std::vector<MonthTable> monthTables(const Store& store, const std::vector<int>& groups, int year, int month,
                                    MonthDays days, Date made);

// The names of the cell's members as they serve that day: the team's names, with "B（A の代理）"
// where a substitute fills A's place. Empty for a line without teams.
std::vector<std::string> monthCellMembers(const MonthTable& t, const MonthLine& line, size_t c);
// "A班：佐藤 太郎、鈴木 花子" (the team alone when it has no members), "開始前" before the start,
// "範囲外" where the team cannot be told.
std::string monthCellText(const MonthTable& t, const MonthLine& line, size_t c);
// "04/01"; and the weekday "水".
std::string monthLineDayText(const MonthLine& line);
const std::string& monthLineWeekday(const MonthLine& line);
// "掃除当番　2026年4月 当番表" and "作成日 2026/04/08".
std::string monthTableHeading(const MonthTable& t);
std::string monthTableMadeText(const MonthTable& t);
// Sentences on what the table could not show: days before the start, days outside the calendar.
std::vector<std::string> monthTableNotes(const MonthTable& t);

}  // namespace rotamint
