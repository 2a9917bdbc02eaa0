// The two clipboard texts: the duty table of one group and the personal table of one member.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "views/Exports.h"
#include "RotationFixtures.h"
#include "text/Codec.h"
#include "text/UserError.h"

namespace rotamint {
namespace {

using test::addGroup;
using test::exampleGroup;
using test::S;
using test::weekendCalendar;
using test::ymd;

// A fixed print time, so the 出力日時 stamp in the first line of both tables can be compared as an
// exact string.
const DateTime kNow{Date::fromCivil(2005, 4, 11), 14, 5, 3};

// The text's lines in UTF-8, split at CR LF; every line must end in CR LF.
std::vector<std::string> linesOf(const std::string& sjText) {
    std::vector<std::string> lines;
    // After the loop begin stands just past the last CR LF, which is the end of the text only if
    // nothing follows that CR LF. The search goes byte by byte, which Shift_JIS allows because the
    // second byte of a character is 0x40 or above and so cannot be CR or LF.
    size_t begin = 0;
    for (size_t end; (end = sjText.find("\r\n", begin)) != std::string::npos; begin = end + 2)
        lines.push_back(toUtf8(sjText.substr(begin, end - begin)));
    EXPECT_EQ(begin, sjText.size()) << "text does not end in CR LF";
    // Each line found used up one CR LF, so a higher count of either byte means one that stands
    // outside a pair.
    EXPECT_EQ(std::count(sjText.begin(), sjText.end(), '\n'), static_cast<long>(lines.size())) << "a bare LF";
    EXPECT_EQ(std::count(sjText.begin(), sjText.end(), '\r'), static_cast<long>(lines.size())) << "a bare CR";
    return lines;
}

// Gives the error's text in UTF-8 so that it compares with the literals here. If f returns
// normally, the result is "no error", which makes a missing refusal show up as a readable
// mismatch. Exceptions of other types pass through and fail the test.
std::string userError(const std::function<void()>& f) {
    try {
        f();
    } catch (const UserError& e) {
        return toUtf8(e.text());
    }
    return "no error";
}

// The reference store: weekends are holidays; members A, B, C are in H0, H1, H2.
std::unique_ptr<Store> exampleStore(int interval = 2, int holidayRule = 1, int calendarDays = 300) {
    // With the defaults the calendar runs from 2005-03-01 through 2005-12-25, and days marked as
    // holidays are not counted. A holidayRule of 0 counts every day.
    auto s = test::newStore();
    weekendCalendar(*s, ymd(2005, 3, 1), calendarDays);
    test::addMembers(*s, {"A", "B", "C"});
    exampleGroup(*s, interval, holidayRule);
    return s;
}

TEST(DutyTable, DayUnitListsThePeriodInProgressAndTheNext29) {
    auto s = exampleStore();
    const auto lines = linesOf(dutyTableText(*s, 0, ymd(2005, 4, 10), kNow));
    // One line with the print time, then 33 lines for each of the three duties: title, column
    // heads, 30 periods and an empty line.
    ASSERT_EQ(lines.size(), 1u + 3 * 33);
    EXPECT_EQ(lines[0], "当番表作成\t出力日時:2005/04/11 14:05:03");
    EXPECT_EQ(lines[1], "[G][D0] 指定日付:2005/04/10");
    EXPECT_EQ(lines[2], "日付範囲\t班\tメンバー");
    // The group starts on Monday 04-04, and two counted days make a period. 04-08 and 04-11 are
    // counted days 5 and 6, so they form period 2, held by H2, and the uncounted weekend lies
    // inside it.
    EXPECT_EQ(lines[3], " 2005/04/08～2005/04/11\tH2\tC\t");
    EXPECT_EQ(lines[4], " 2005/04/12～2005/04/13\tH0\tA\t");
    // Counted days 04-14 and 04-15 fill this period, but it is printed through Sunday, because it
    // lasts until the day before the next counted day.
    EXPECT_EQ(lines[5], " 2005/04/14～2005/04/17\tH1\tB\t");
    EXPECT_EQ(lines[6], " 2005/04/18～2005/04/19\tH2\tC\t");
    EXPECT_EQ(lines[33], "");
    EXPECT_EQ(lines[34], "[G][D1] 指定日付:2005/04/10");
    // In the same period each duty row is one team further on: row 1 with offset 2 gives (1 + 2) %
    // 3 = 0, so H0.
    EXPECT_EQ(lines[36], " 2005/04/08～2005/04/11\tH0\tA\t");
}

// Sunday 04-10 adds nothing to the count reached on Friday 04-08, so both dates fall in the same
// period. Only the title lines, which print the requested date, may differ, and they are removed
// before the comparison.
TEST(DutyTable, HolidayGivesTheSamePeriodsAsTheWorkingDayBefore) {
    auto s = exampleStore();
    auto sunday = linesOf(dutyTableText(*s, 0, ymd(2005, 4, 10), kNow));
    auto friday = linesOf(dutyTableText(*s, 0, ymd(2005, 4, 8), kNow));
    for (auto* lines : {&sunday, &friday})
        lines->erase(std::remove_if(lines->begin(), lines->end(),
                                    [](const std::string& l) { return l.find("指定日付") != std::string::npos; }),
                     lines->end());
    EXPECT_EQ(sunday, friday);
}

TEST(DutyTable, IntervalOneUsesTheOneDayFormWithWeekday) {
    auto s = exampleStore(1, 1);
    const auto lines = linesOf(dutyTableText(*s, 0, ymd(2005, 4, 4), kNow));
    EXPECT_EQ(lines[3], " 2005/04/04 月\tH0\tA\t");
    EXPECT_EQ(lines[4], " 2005/04/05 火\tH1\tB\t");
    // Counted day 5 is period 4, and 4 % 3 = 1 gives H1. The next row goes straight to Monday,
    // since the one-day form prints no range that would show the weekend.
    EXPECT_EQ(lines[7], " 2005/04/08 金\tH1\tB\t");  // stands for the weekend too
    EXPECT_EQ(lines[8], " 2005/04/11 月\tH2\tC\t");
}

// Each boundary is the start plus a whole number of months, cut to the length of the month
// reached. Stepping from the previous boundary instead would stay on the 28th after February,
// giving 03-28 where 03-31 is expected. This test adds no calendar, as months without the holiday
// rule do not need one.
TEST(DutyTable, MonthUnitBoundariesComeFromTheStartItself) {
    auto s = test::newStore();
    test::addMembers(*s, {"A", "B"});
    addGroup(*s, "M", ymd(2005, 1, 31), 1, kUnitMonths, 0, {{"D0", "H0", "1"}, {"D1", "H1", "2"}});
    const auto lines = linesOf(dutyTableText(*s, 0, ymd(2005, 3, 15), kNow));
    ASSERT_EQ(lines.size(), 1u + 2 * 33);
    EXPECT_EQ(lines[3], " 2005/02/28～2005/03/30\tH1\tB\t");
    EXPECT_EQ(lines[4], " 2005/03/31～2005/04/29\tH0\tA\t");
    EXPECT_EQ(lines[5], " 2005/04/30～2005/05/30\tH1\tB\t");
    // The 30th row is period 1 + 29 = 30, which starts 30 months after 2005-01-31. It is an even
    // period, so the first of the two teams holds the duty.
    EXPECT_EQ(lines[32], " 2007/07/31～2007/08/30\tH0\tA\t");
}

// The sign of the interval turns the teams, not the dates: periods still run forward in time,
// while the team goes 0, 2, 1, 0. The requested date lies in period 1, hence H2 first. An empty
// member list leaves just the tab after the team name.
TEST(DutyTable, MonthUnitWithNegativeIntervalRunsForwardAndTurnsBack) {
    auto s = test::newStore();
    addGroup(*s, "M", ymd(2005, 1, 31), -1, kUnitMonths, 0, {{"D0", "H0", ""}, {"D1", "H1", ""}, {"D2", "H2", ""}});
    const auto lines = linesOf(dutyTableText(*s, 0, ymd(2005, 3, 15), kNow));
    EXPECT_EQ(lines[3], " 2005/02/28～2005/03/30\tH2\t");
    EXPECT_EQ(lines[4], " 2005/03/31～2005/04/29\tH1\t");
    EXPECT_EQ(lines[5], " 2005/04/30～2005/05/30\tH0\t");
}

TEST(DutyTable, DaysPastTheCalendarPrintAsZeros) {
    auto s = exampleStore(2, 0, 60);  // through Friday 2005-04-29
    auto lines = linesOf(dutyTableText(*s, 0, ymd(2005, 4, 28), kNow));
    EXPECT_EQ(lines[3], " 2005/04/28～2005/04/29\tH0\tA\t");
    // The period after the last calendar day has no known dates, yet its team still follows in
    // turn, so the listing goes on with zeros in place of both ends.
    EXPECT_EQ(lines[4], " 0000/00/00～0000/00/00\tH1\tB\t");
    s->TobTable[0].Interval = 1;
    lines = linesOf(dutyTableText(*s, 0, ymd(2005, 4, 29), kNow));
    EXPECT_EQ(lines[4], " 0000/00/00 －\tH2\tC\t");  // no weekday for an unknown day
}

TEST(DutyTable, WalkStopsAtTheEndOfTheCalendarTable) {
    auto s = test::newStore();
    weekendCalendar(*s, ymd(1990, 1, 1), kCalendarSize);
    addGroup(*s, "L", ymd(1990, 1, 1), 1000, kUnitDays, 0, {{"D0", "H0", ""}});
    const auto lines = linesOf(dutyTableText(*s, 0, ymd(1990, 1, 1), kNow));
    // The calendar fills the whole table here, so the listing ends after 15 rows instead of the
    // usual 30. The other lines are the print time, the title, the column heads and the closing
    // empty line.
    ASSERT_EQ(lines.size(), 1u + 2 + 15 + 1);  // 15 periods of 1000 days fit, the last one cut
    EXPECT_EQ(lines[3], " 1990/01/01～" + ymd(1990, 1, 1).addDays(999).text() + "\tH0\t");
    // Row 15 starts 14 * 1000 days after the first day. Its start is known, but its end lies past
    // the table and prints as zeros.
    EXPECT_EQ(lines[17], " " + ymd(1990, 1, 1).addDays(14000).text() + "～0000/00/00\tH0\t");
}

TEST(DutyTable, NoCountedDaySinceTheStartListsTheViewsPeriodFromTheStart) {
    auto s = exampleStore(2, 1);
    s->TobTable[0].StartDate = ymd(2005, 4, 9);  // a Saturday
    // Neither weekend day is counted, so the count on 04-10 is 0. The first two counted days are
    // 04-11 and 04-12, and the period printed reaches back to the start date. Both cases agree
    // with (count - 1) / Interval, divided towards zero: -1 / 2 is 0, while -1 / 1 is -1.
    auto lines = linesOf(dutyTableText(*s, 0, ymd(2005, 4, 10), kNow));
    EXPECT_EQ(lines[3], " 2005/04/09～2005/04/12\tH0\tA\t");
    s->TobTable[0].Interval = 1;  // count 0 is period -1: row 0 is held by the last row's team
    lines = linesOf(dutyTableText(*s, 0, ymd(2005, 4, 10), kNow));
    EXPECT_EQ(lines[3], " 2005/04/09 土\tH2\tC\t");
    EXPECT_EQ(lines[4], " 2005/04/11 月\tH0\tA\t");
}

TEST(DutyTable, RefusesWhatItCannotComputeTruthfully) {
    auto s = exampleStore(2, 1, 60);
    // The start date is 04-04, so the day before it is refused. The 60-day calendar ends on 04-29,
    // so 05-02 is refused as outside it.
    EXPECT_EQ(userError([&] { dutyTableText(*s, 0, ymd(2005, 4, 3), kNow); }),
              "当番運用の開始日以降を指定してください。");
    EXPECT_NE(userError([&] { dutyTableText(*s, 0, ymd(2005, 5, 2), kNow); }).find("2005/05/02 はカレンダーの範囲外"),
              std::string::npos);
    s->TobTable[0].Interval = 0;
    EXPECT_NE(userError([&] { dutyTableText(*s, 0, ymd(2005, 4, 4), kNow); }).find("周期が0"), std::string::npos);
    s->TobTable[0].HanMembers[2] = "3,x";
    // The interval must be valid again before the next check, so that the unreadable list is the
    // one reason left to refuse. The message names the item that is not a number, not the whole
    // list.
    s->TobTable[0].Interval = 2;
    EXPECT_NE(userError([&] { dutyTableText(*s, 0, ymd(2005, 4, 4), kNow); }).find("メンバー「x」が番号ではありません"),
              std::string::npos);
}

TEST(DutyTable, GroupWithoutNamedDutiesGivesTheFirstLineAlone) {
    auto s = exampleStore(0, 1);  // Interval 0 too: nothing asks the engine
    // A row with an empty duty name gets no block in the table, whatever its team and members are.
    // RowCount stays as it was, so it is the names that decide.
    for (auto& name : s->TobTable[0].TobanNames) name.clear();
    EXPECT_EQ(linesOf(dutyTableText(*s, 0, ymd(2005, 4, 4), kNow)).size(), 1u);
}

TEST(DutyTable, MemberNumbersOutsideTheTableShowAPlaceholder) {
    auto s = exampleStore();
    // The list is printed item by item in its own order: the space before 4 is ignored, the empty
    // item is dropped and the repeated 1 prints A twice. With three members, 4 and -2 have no
    // name, so the number itself is shown.
    s->TobTable[0].HanMembers[0] = "1, 4,,-2,1";
    const auto lines = linesOf(dutyTableText(*s, 0, ymd(2005, 4, 4), kNow));
    EXPECT_EQ(lines[3], " 2005/04/04～2005/04/05\tH0\tA\t（番号4：未登録）\t（番号-2：未登録）\tA\t");
}

TEST(DutyTable, HugeMonthIntervalEndsTheListingInsteadOfOverflowing) {
    auto s = test::newStore();
    // The interval still fits in a 32-bit int, but twice it, 4000000000, does not, and even one
    // step leads to a year far beyond any printable date. The one period therefore has a start and
    // no end, and no second row follows.
    addGroup(*s, "M", ymd(2005, 1, 31), 2000000000, kUnitMonths, 0, {{"D0", "H0", ""}});
    const auto lines = linesOf(dutyTableText(*s, 0, ymd(2005, 3, 15), kNow));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], " 2005/01/31～0000/00/00\tH0\t");
}

TEST(PersonalTable, MarksDayByDayAndHolidaysHaveNoColumns) {
    auto s = test::newStore();
    weekendCalendar(*s, ymd(2005, 3, 1), 300);
    test::addMembers(*s, {"A", "B", "C"});
    exampleGroup(*s, 1, 1);
    // Members are passed by index from 0, while the lists hold numbers from 1: index 1 is B,
    // number 2, in team H1.
    const auto lines = linesOf(personalTableText(*s, 1, ymd(2005, 4, 1), kNow));
    ASSERT_EQ(lines.size(), 3u + 61);  // 2005-04-01 .. 2005-05-31
    EXPECT_EQ(lines[0], "当番表作成\t出力日時:2005/04/11 14:05:03");
    EXPECT_EQ(lines[1], "[B]\tG\tG\tG\t");
    EXPECT_EQ(lines[2], "\tD0\tD1\tD2\t");
    EXPECT_EQ(lines[3], " 2005/04/01 金\t―\t―\t―\t");
    // A holiday is labelled as such even before the group's start, where a working day gets a dash
    // in each column.
    EXPECT_EQ(lines[4], " 2005/04/02 土（休）");
    EXPECT_EQ(lines[5], " 2005/04/03 日（休）");
    EXPECT_EQ(lines[6], " 2005/04/04 月\t\t○\t\t");
    // On the second counted day row r is held by team (r + 1) % 3, so H1 has moved from D1 to D0.
    EXPECT_EQ(lines[7], " 2005/04/05 火\t○\t\t\t");
    EXPECT_EQ(lines[8], " 2005/04/06 水\t\t\t○\t");
    EXPECT_EQ(lines.back(), " 2005/05/31 火\t\t\t○\t");  // 42 counted days: period 41
}

// The end is the same day two months later, cut to the month's length, less one day. From
// 2005-12-31 that is 2006-02-28 less one, and in the leap year 2008-02-29 less one. Only the start
// of the last line is compared, because what follows the weekday depends on whether the day is a
// holiday.
TEST(PersonalTable, TwoMonthsEndTheDayBeforeTheClampedDate) {
    auto s = test::newStore();
    weekendCalendar(*s, ymd(2005, 11, 1), 900);
    test::addMembers(*s, {"A"});
    for (const auto& [from, last] : {std::pair{ymd(2005, 12, 31), " 2006/02/27 月"},
                                     std::pair{ymd(2007, 12, 31), " 2008/02/28 木"},
                                     std::pair{ymd(2006, 4, 11), " 2006/06/10 土"}})
        EXPECT_EQ(linesOf(personalTableText(*s, 0, from, kNow)).back().substr(0, std::string(last).size()), last);
}

TEST(PersonalTable, CellsMarkEveryListingAndHolidaysHaveNoColumns) {
    auto s = test::newStore();
    weekendCalendar(*s, ymd(2005, 3, 1), 300);
    test::addMembers(*s, {"A", "B"});
    // B is number 2 and stands twice in H0, which gives two marks in one cell. The row without a
    // duty name gets no column, so P has two columns, not three.
    addGroup(*s, "P", ymd(2005, 4, 4), 7, kUnitDays, 0, {{"D0", "H0", "2,2"}, {"", "H1", "1"}, {"D2", "H2", "1"}});
    addGroup(*s, "Q", ymd(2005, 4, 5), 1, kUnitMonths, 0, {{"E0", "K0", "2"}});
    const auto lines = linesOf(personalTableText(*s, 1, ymd(2005, 4, 4), kNow));
    EXPECT_EQ(lines[1], "[B]\tP\tP\tQ\t");
    EXPECT_EQ(lines[2], "\tD0\tD2\tE0\t");
    EXPECT_EQ(lines[3], " 2005/04/04 月\t○○\t\t―\t");  // Q starts the day after
    EXPECT_EQ(lines[4], " 2005/04/05 火\t○○\t\t○\t");
    EXPECT_EQ(lines[8], " 2005/04/09 土（休）");       // even though P counts weekends
}

TEST(PersonalTable, DaysOutsideTheCalendarAreSaidToBe) {
    auto s = test::newStore();
    weekendCalendar(*s, ymd(2005, 3, 1), 61);  // through 2005-04-30
    test::addMembers(*s, {"A"});
    exampleGroup(*s, 1, 1);
    const auto lines = linesOf(personalTableText(*s, 0, ymd(2005, 4, 29), kNow));
    EXPECT_EQ(lines[3], " 2005/04/29 金\t\t\t○\t");
    // The weekday is still printed because it follows from the date alone. Unlike the duty table,
    // which refuses a requested date past the calendar, this table carries on and labels the day.
    EXPECT_EQ(lines[5], " 2005/05/01 日（カレンダー範囲外）");
}

TEST(PersonalTable, WithoutDutyRowsOnlyTheDayLabelsRemain) {
    auto s = test::newStore();
    weekendCalendar(*s, ymd(2005, 3, 1), 300);
    test::addMembers(*s, {"A"});
    const auto lines = linesOf(personalTableText(*s, 0, ymd(2005, 4, 4), kNow));
    EXPECT_EQ(lines[1], "[A]\t");
    EXPECT_EQ(lines[2], "\t");
    EXPECT_EQ(lines[3], " 2005/04/04 月\t");
}

TEST(PersonalTable, ErrorsStopTheTable) {
    auto s = exampleStore(0, 1);
    EXPECT_NE(userError([&] { personalTableText(*s, 0, ymd(2005, 4, 1), kNow); }).find("周期が0"), std::string::npos);
    // Index 3 is one past the last of three members. The interval is still 0 here, so this message
    // also shows that the member is checked before the rotation is computed.
    EXPECT_EQ(userError([&] { personalTableText(*s, 3, ymd(2005, 4, 1), kNow); }), "メンバーが選択されていません。");
}

// What a table's writer hands its sink; on an error, the error and how much came before it.
struct Written {
    // Holds whatever was handed out even when an error follows, so a test can tell an early
    // failure from one in the middle of the output. The error keeps its stored Shift_JIS form in
    // either output encoding.
    std::string text;
    std::string error;
    bool operator==(const Written&) const = default;
};
// The pieces are appended as they come, since a string_view does not own its bytes. The result is
// declared outside the try block so that text received before an error survives it.
Written written(const std::function<void(const std::function<void(std::string_view)>&)>& write) {
    Written out;
    try {
        write([&](std::string_view piece) { out.text += piece; });
    } catch (const UserError& e) {
        out.error = e.text();
    }
    return out;
}
// The Shift_JIS text converted whole, as the command line printed the tables (CR LF kept).
std::string convertedWhole(const std::string& sjText) {
    std::string text;
    toUtf8Stream(sjText, [&](std::string_view piece) { text += piece; }, false);
    return text;
}

TEST(TablesInUtf8, ThePiecesAreTheStoredTextConverted) {
    // Pieces converted once each and copied after must give what converting the whole text gives:
    // texts ending in a lead byte (U+FFFD, whatever follows), in CR, holding CR LF or a lone LF,
    // bytes no character starts with, half-width katakana, an empty name and a number past the
    // member table; in titles, duties, team and member names.
    const std::vector<std::string> names = test::awkwardNames();
    for (const std::string& title : {std::string("G"), std::string("T\r"), std::string("\x81")}) {
        auto s = test::newStore();
        weekendCalendar(*s, ymd(2005, 3, 1), 300);
        for (size_t i = 0; i < names.size(); ++i) s->MemTable[i] = names[i];
        s->MemCount = static_cast<int>(names.size());
        addGroup(*s, "G", ymd(2005, 4, 4), 1, kUnitDays, 0,
                 {{"D0", "H0", "1,2"}, {"D1", "", "3,4,5,12"}, {"D2", "H2\r", ""}, {"D3", "H3", "6,7,8,9"}});
        TobData& months = addGroup(*s, "M", ymd(2005, 3, 1), 2, kUnitMonths, 1, {{"E0", "K0", "1,1,3"}, {"", "K", "2"}, {"E2", "K2", "9,2"}});
        // A lead byte at the end of a name would pair with the tab or bracket after it if the
        // pieces were simply joined and then converted. The name with its own CR LF breaks a line
        // in mid-table, which is why linesOf is not used here.
        months.TobanNames[0] = "\x82", months.HanNames[0] = "\x81", months.TobanNames[2] = "E\r\n", months.HanNames[2] = "\xFD";
        s->TobTable[0].Title = title;
        s->TobTable[0].HanNames[3] = "\x82";
        s->TobTable[0].TobanNames[1] = "\xB1\x82";
        // A working day, a holiday and a month's end. From 10-31 the personal table runs to 12-30,
        // past the calendar's last day 12-25, so the out-of-range label is converted too.
        for (const Date d : {ymd(2005, 4, 4), ymd(2005, 4, 9), ymd(2005, 10, 31)}) {
            for (int g = 0; g < s->TobCount; ++g)
                EXPECT_EQ(written([&](const auto& sink) { writeDutyTable(*s, g, d, kNow, TextEncoding::Utf8, sink); }),
                          (Written{convertedWhole(dutyTableText(*s, g, d, kNow)), {}}))
                    << toUtf8(title) << " group " << g << " " << d.text('-');
            for (int m = 0; m < s->MemCount; ++m)
                EXPECT_EQ(written([&](const auto& sink) { writePersonalTable(*s, m, d, kNow, TextEncoding::Utf8, sink); }),
                          (Written{convertedWhole(personalTableText(*s, m, d, kNow)), {}}))
                    << toUtf8(title) << " member " << m << " " << d.text('-');
        }
    }
}

TEST(TablesInUtf8, AnErrorComesBeforeAnyPiece) {
    // A list that is not numbers, met late in the table: the writers fail as the texts do, with
    // nothing handed out before, in either encoding.
    auto s = exampleStore(1, 1);
    // On the requested day this team holds the last duty, so a writer that handed out each block
    // once it was ready would already have written the first two.
    s->TobTable[0].HanMembers[2] = S("3,二");
    for (const TextEncoding encoding : {TextEncoding::Cp932, TextEncoding::Utf8}) {
        const Written duty = written([&](const auto& sink) { writeDutyTable(*s, 0, ymd(2005, 4, 4), kNow, encoding, sink); });
        EXPECT_EQ(duty.text, "");
        EXPECT_NE(toUtf8(duty.error).find("メンバー「二」が番号ではありません"), std::string::npos);
        const Written personal =
            written([&](const auto& sink) { writePersonalTable(*s, 0, ymd(2005, 4, 4), kNow, encoding, sink); });
        EXPECT_EQ(personal.text, "");
        EXPECT_EQ(toUtf8(personal.error), userError([&] { personalTableText(*s, 0, ymd(2005, 4, 4), kNow); }));
        EXPECT_NE(toUtf8(personal.error).find("メンバー「二」が番号ではありません"), std::string::npos);
    }
}

}  // namespace
}  // namespace rotamint
