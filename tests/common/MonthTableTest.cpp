// The month's duty table as data: which days get a line, who holds each duty, where the periods
// change, and what the table says it could not show.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "RotationFixtures.h"
#include "rotation/Rotation.h"
#include "text/UserError.h"
#include "views/MonthTable.h"

namespace rotamint {
namespace {

using test::addGroup;
using test::S;
using test::weekendCalendar;
using test::ymd;

// A line as "-04* H0,H1,H2": '-' where a period starts, the day, '*' for a holiday, '?' for a
// day outside the calendar, then the teams of the columns ("before" / "unknown" without teams).
std::string render(const MonthTable& t, const MonthLine& line) {
    std::string s = line.periodStart ? "-" : " ";
    s += toUtf8(monthLineDayText(line)).substr(3);
    if (line.holiday) s += '*';
    if (!line.inCalendar) s += '?';
    s += ' ';
    if (line.state == MonthLineState::BeforeStart) return s + "before";
    if (line.state == MonthLineState::Unknown) return s + "unknown";
    for (size_t c = 0; c < t.columns.size(); ++c) {
        if (c) s += ',';
        s += toUtf8(t.teams[static_cast<size_t>(MonthTable::team(line, c))].name);
    }
    return s;
}

// G: Monday 2005-04-04, every 2 days, holidays skipped, teams H0..H2 of members A, B, C.
// G0: the same counting every day. M: a month group from 2005-01-31 (the 31st: February's period
// changes on the 28th). U: G with its middle row unnamed.
void spring(Store& s, int calendarDays) {
    weekendCalendar(s, ymd(2005, 3, 1), calendarDays);
    test::addMembers(s, {"A", "B", "C"});
    test::exampleGroup(s, 2, 1);
    test::exampleGroup(s, 2, 0).Title = S("G0");
    addGroup(s, "M", ymd(2005, 1, 31), 1, kUnitMonths, 1, {{"E0", "K0", "1,2"}, {"E1", "K1", ""}});
    addGroup(s, "U", ymd(2005, 4, 4), 2, kUnitDays, 1, {{"D0", "H0", "1"}, {"", "H1", "2"}, {"D2", "H2", "3"}});
}

struct Case {
    const char* name;
    int calendarDays;  // from 2005-03-01; 46 ends on Friday 2005-04-15
    int group, year, month;
    MonthDays days;
    size_t lineCount;
    std::vector<std::string> firstLines;  // the table's first lines, rendered
    std::vector<std::string> moreLines;   // lines found further on
    std::vector<std::string> notes;       // UTF-8, all of them
};

const std::string kBeforeNote = "開始日 2005/04/04 より前の日は、当番がありません。";

const Case kCases[] = {
    {"day group skipping holidays, working days", 300, 0, 2005, 4, MonthDays::Working, 21,
     {"-01 before", "-04 H0,H1,H2", " 05 H0,H1,H2", "-06 H1,H2,H0", " 07 H1,H2,H0", "-08 H2,H0,H1", " 11 H2,H0,H1",
      "-12 H0,H1,H2"},
     {"-28 H0,H1,H2", " 29 H0,H1,H2"},
     {kBeforeNote}},
    // The weekend belongs to the period of the Friday before it.
    {"day group skipping holidays, every day", 300, 0, 2005, 4, MonthDays::All, 30,
     {"-01 before", " 02* before", " 03* before", "-04 H0,H1,H2", " 05 H0,H1,H2", "-06 H1,H2,H0", " 07 H1,H2,H0",
      "-08 H2,H0,H1", " 09* H2,H0,H1", " 10* H2,H0,H1", " 11 H2,H0,H1", "-12 H0,H1,H2"},
     {"-28 H0,H1,H2", " 29 H0,H1,H2", " 30* H0,H1,H2"},
     {kBeforeNote}},
    // Counting every day, the weekend moves the teams on like any other day.
    {"day group counting every day", 300, 1, 2005, 4, MonthDays::All, 30,
     {"-01 before", " 02* before", " 03* before", "-04 H0,H1,H2", " 05 H0,H1,H2", "-06 H1,H2,H0", " 07 H1,H2,H0",
      "-08 H2,H0,H1", " 09* H2,H0,H1", "-10* H0,H1,H2", " 11 H0,H1,H2", "-12 H1,H2,H0"},
     {"-16* H0,H1,H2", " 17* H0,H1,H2", "-28 H0,H1,H2", " 29 H0,H1,H2", "-30* H1,H2,H0"},
     {"開始日 2005/04/04 より前の日は、当番がありません。"}},
    {"month group", 300, 2, 2005, 3, MonthDays::Working, 23, {"-01 K1,K0", " 02 K1,K0"}, {" 30 K1,K0", "-31 K0,K1"}, {}},
    {"month group, every day", 300, 2, 2005, 2, MonthDays::All, 28,
     {"-01? K0,K1"},
     {" 27? K0,K1", "-28? K1,K0"},
     {"この月はカレンダーの範囲外です（休日かどうかはわかりません）。"}},
    // The calendar ends on Friday 2005-04-15: the working days after it are unknown.
    {"calendar ending mid-month, working days", 46, 0, 2005, 4, MonthDays::Working, 11,
     {"-01 before", "-04 H0,H1,H2"},
     {"-14 H1,H2,H0", " 15 H1,H2,H0"},
     {kBeforeNote, "2005/04/16～2005/04/30 はカレンダーの範囲外です（休日かどうかわからないため、表に載せていません）。"}},
    {"calendar ending mid-month, every day", 46, 0, 2005, 4, MonthDays::All, 30,
     {"-01 before"},
     {" 15 H1,H2,H0", "-16? unknown", " 17? unknown", " 30? unknown"},
     {kBeforeNote, "2005/04/16～2005/04/30 はカレンダーの範囲外です（当番がわかりません）。"}},
    {"month group past the calendar's end", 46, 2, 2005, 4, MonthDays::All, 30,
     {"-01 K0,K1"},
     {" 15 K0,K1", " 16? K0,K1", " 29? K0,K1", "-30? K1,K0"},
     {"2005/04/16～2005/04/30 はカレンダーの範囲外です（休日かどうかはわかりません）。"}},
    {"month before the start", 300, 0, 2005, 3, MonthDays::Working, 23, {"-01 before", " 02 before"}, {" 31 before"},
     {kBeforeNote}},
    {"month wholly outside the calendar", 300, 0, 2004, 2, MonthDays::Working, 0, {}, {},
     {"この月はカレンダーの範囲外です（休日かどうかわからないため、表に載せていません）。"}},
    // An unnamed row has no column, and the teams of the others turn as if it were there.
    {"unnamed row", 300, 3, 2005, 4, MonthDays::Working, 21, {"-01 before", "-04 H0,H2", " 05 H0,H2", "-06 H1,H0"},
     {}, {kBeforeNote}},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MonthTableCases : public testing::TestWithParam<Case> {};

TEST_P(MonthTableCases, LinesTeamsAndNotes) {
    const Case& c = GetParam();
    auto s = test::newStore();
    spring(*s, c.calendarDays);
    const MonthTable t = monthTable(*s, c.group, c.year, c.month, c.days, ymd(2005, 4, 20));
    std::vector<std::string> lines;
    for (const MonthLine& line : t.lines) lines.push_back(render(t, line));
    ASSERT_EQ(lines.size(), c.lineCount);
    for (size_t i = 0; i < c.firstLines.size(); ++i) EXPECT_EQ(lines[i], c.firstLines[i]) << "line " << i;
    for (const std::string& line : c.moreLines)
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << " not in\n" << [&] {
            std::string all;
            for (const std::string& l : lines) all += l + "\n";
            return all;
        }();
    std::vector<std::string> notes;
    for (const std::string& n : monthTableNotes(t)) notes.push_back(toUtf8(n));
    EXPECT_EQ(notes, c.notes);
    bool anyDuty = false;
    for (const MonthLine& line : t.lines) anyDuty = anyDuty || line.state == MonthLineState::Duty;
    EXPECT_EQ(t.hasDuties(), anyDuty);
}

INSTANTIATE_TEST_SUITE_P(Cases, MonthTableCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) {
                             std::string n = param.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// Every day of the table shows the teams the views show for that day.
TEST(MonthTable, AgreesWithTheRotationDayByDay) {
    auto s = test::newStore();
    spring(*s, 300);
    for (int g = 0; g < s->TobCount; ++g)
        for (const MonthDays days : {MonthDays::Working, MonthDays::All}) {
            const MonthTable t = monthTable(*s, g, 2005, 5, days, ymd(2005, 4, 20));
            const RotationIndex cal(*s);
            for (const MonthLine& line : t.lines) {
                const Rotation rot = RotationAt(s->TobTable[static_cast<size_t>(g)], cal, line.date);
                ASSERT_FALSE(rot.beforeStart);
                for (size_t c = 0; c < t.columns.size(); ++c)
                    EXPECT_EQ(MonthTable::team(line, c),
                              HanIndex(s->TobTable[static_cast<size_t>(g)], t.columns[c].row, rot.offset));
            }
        }
}

TEST(MonthTable, NinetyNineRows) {
    auto s = test::newStore();
    weekendCalendar(*s, ymd(2030, 1, 1), 400);
    for (int m = 0; m < 1000; ++m) s->MemTable[static_cast<size_t>(s->MemCount++)] = "m" + std::to_string(m + 1);
    TobData& g = addGroup(*s, "Big", ymd(2030, 1, 7), 1, kUnitDays, 1, {});
    for (int r = 0; r < 99; ++r) {
        g.TobanNames[static_cast<size_t>(r)] = "D" + std::to_string(r);
        g.HanNames[static_cast<size_t>(r)] = "T" + std::to_string(r);
        std::string list;
        for (int k = 0; k < 10; ++k) list += (k ? "," : "") + std::to_string(r * 10 + k + 1);
        g.HanMembers[static_cast<size_t>(r)] = list;
    }
    g.RowCount = 99;
    const MonthTable t = monthTable(*s, 0, 2030, 6, MonthDays::Working, ymd(2030, 6, 1));
    ASSERT_EQ(t.columns.size(), 99u);
    ASSERT_EQ(t.lines.size(), 20u);  // June 2030: 30 days, 10 of them weekend days
    // One team per working day: the 104th working day from the start (2030-06-03) has offset 103 % 99.
    const MonthLine& first = t.lines.front();
    EXPECT_EQ(first.date, ymd(2030, 6, 3));
    const int offset = RotationAt(g, RotationIndex(*s), first.date).offset;
    EXPECT_GT(offset, 0);
    for (size_t c = 0; c < 99; ++c) EXPECT_EQ(MonthTable::team(first, c), (static_cast<int>(c) + offset) % 99);
    for (const MonthLine& line : t.lines) EXPECT_TRUE(line.periodStart);
    EXPECT_TRUE(toUtf8(monthCellText(t, first, 98)).starts_with("T" + std::to_string((98 + offset) % 99) + "：m"));
    EXPECT_EQ(t.teams[static_cast<size_t>(MonthTable::team(first, 0))].members.size(), 10u);
}

TEST(MonthTable, CellHeadingAndMadeTexts) {
    auto s = test::newStore();
    spring(*s, 300);
    s->TobTable[0].HanMembers[1] = "2,7,,2";
    s->TobTable[0].HanMembers[2] = "";
    const MonthTable t = monthTable(*s, 0, 2005, 4, MonthDays::Working, ymd(2005, 4, 20));
    const MonthLine& l = t.lines[1];  // 04-04: every team on its own row
    EXPECT_EQ(toUtf8(monthCellText(t, l, 0)), "H0：A");
    EXPECT_EQ(toUtf8(monthCellText(t, l, 1)), "H1：B、（番号7：未登録）、B");
    EXPECT_EQ(toUtf8(monthCellText(t, l, 2)), "H2");
    EXPECT_EQ(toUtf8(monthCellText(t, t.lines[0], 0)), "開始前");
    EXPECT_EQ(toUtf8(monthLineDayText(l)), "04/04");
    EXPECT_EQ(toUtf8(monthLineWeekday(l)), "月");
    EXPECT_EQ(toUtf8(monthTableHeading(t)), "G　2005年4月 当番表");
    EXPECT_EQ(toUtf8(monthTableMadeText(t)), "作成日 2005/04/20");
    s->TobTable[0].HanNames[0] = "";
    EXPECT_EQ(toUtf8(monthCellText(monthTable(*s, 0, 2005, 4, MonthDays::Working, ymd(2005, 4, 20)), l, 0)), "A");
}

// Where the views stop with an error box, so does the table: a half table would read as whole.
TEST(MonthTable, FailsWhereTheRotationFails) {
    auto s = test::newStore();
    spring(*s, 300);
    s->TobTable[0].Interval = 0;
    EXPECT_THROW(monthTable(*s, 0, 2005, 4, MonthDays::Working, ymd(2005, 4, 20)), UserError);
    // Before the start nothing is computed, so nothing fails.
    EXPECT_NO_THROW(monthTable(*s, 0, 2005, 3, MonthDays::Working, ymd(2005, 4, 20)));
    s->TobTable[1].HanMembers[2] = "3,x";
    EXPECT_THROW(monthTable(*s, 1, 2005, 4, MonthDays::Working, ymd(2005, 4, 20)), UserError);
}

TEST(MonthTable, SeveralGroupsInTheOrderGiven) {
    auto s = test::newStore();
    spring(*s, 300);
    const auto tables = monthTables(*s, {2, 0}, 2005, 4, MonthDays::Working, ymd(2005, 4, 20));
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].title, S("M"));
    EXPECT_EQ(tables[1].title, S("G"));
    EXPECT_EQ(tables[1].columns.size(), 3u);
}

}  // namespace
}  // namespace rotamint
