// The calendar editor's month: layout of the 42 cells, steps, counts, the one-year window and
// the toggle; the index's counts against the plain definitions.
#include <gtest/gtest.h>

#include <functional>

#include "calendar/CalendarMonth.h"
#include "TestSupport.h"

using namespace rotamint;
using namespace rotamint::test;
namespace ch = std::chrono;

namespace {

Date D(int y, int m, int d) { return Date::fromCivil(y, m, d); }

// A calendar of consecutive days from..to (at most the table's size); holiday(d) marks days.
std::unique_ptr<Store> calendar(Date from, Date to, const std::function<bool(Date)>& holiday) {
    auto s = newStore();
    for (Date d = from; d <= to && s->CalMax + 1 < kCalendarSize; d = d.addDays(1))
        s->CalTable[static_cast<size_t>(++s->CalMax)] = CalDay{d.ymd(), holiday(d) ? 1 : 0};
    s->CalFirstYmd = s->CalTable[0].Ymd;
    s->CalLastYmd = s->CalTable[static_cast<size_t>(s->CalMax)].Ymd;
    return s;
}

bool weekend(Date d) { return d.weekday() == 1 || d.weekday() == 7; }
bool never(Date) { return false; }

// The cell (0-based) that shows day d of the shown month.
int cellOf(const CalendarMonth& m, int day) {
    for (int i = 0; i < kMonthCells; ++i)
        if (m.cells()[static_cast<size_t>(i)].day == day) return i;
    return -1;
}

}  // namespace

TEST(CalendarMonth, DaysSitUnderTheirWeekdays) {
    struct Case {
        int y, m;
        int firstCell, lastCell;  // 1-based, as Cal1..Cal42
    };
    const Case cases[] = {
        {2005, 4, 6, 35},   // starts on a Friday
        {2005, 10, 7, 37},  // 31 days from a Saturday: six rows
        {2009, 2, 1, 28},   // 28 days from a Sunday: four rows exactly
        {2008, 2, 6, 34},   // leap year: 29 days
        {2100, 2, 2, 29},   // divisible by 100, not by 400: 28 days
        {2000, 2, 3, 31},   // divisible by 400: 29 days
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m));
        auto s = calendar(D(c.y, 1, 1), D(c.y, 12, 31), never);
        CalendarMonth month(*s);
        ASSERT_TRUE(month.Deco(D(c.y, c.m, 15)));
        EXPECT_EQ(month.shownMonth(), ch::year{c.y} / ch::month{static_cast<unsigned>(c.m)});
        for (int i = 0; i < kMonthCells; ++i) {
            const MonthCell& cell = month.cells()[static_cast<size_t>(i)];
            const int cellNo = i + 1;
            if (cellNo < c.firstCell || cellNo > c.lastCell) {
                EXPECT_TRUE(cell.blank()) << cellNo;
                EXPECT_FALSE(cell.togglable()) << cellNo;
            } else {
                EXPECT_EQ(cell.day, cellNo - c.firstCell + 1);
                ASSERT_TRUE(cell.entry) << cellNo;
                EXPECT_EQ(s->CalTable[static_cast<size_t>(*cell.entry)].Ymd, D(c.y, c.m, cell.day).ymd());
            }
        }
    }
    auto s = calendar(D(2005, 1, 1), D(2005, 12, 31), weekend);
    CalendarMonth month(*s);
    EXPECT_EQ(month.title(), "");
    ASSERT_TRUE(month.Deco(D(2005, 4, 30)));
    EXPECT_EQ(month.title(), S("2005年4月"));
    EXPECT_EQ(month.cellDescription(cellOf(month, 2)), S("2005年4月2日 休日"));
    EXPECT_EQ(month.cellDescription(cellOf(month, 11)), S("2005年4月11日 稼働日"));
    EXPECT_EQ(month.cellDescription(0), "");
}

TEST(CalendarMonth, StepsStayInsideTheCalendar) {
    // Loaded from 11 April 2005 to 20 March 2007: the first and last months are partial.
    auto s = calendar(D(2005, 4, 11), D(2007, 3, 20), weekend);
    struct Case {
        ch::year_month from;
        MonthStep step;
        std::optional<ch::year_month> to;  // nullopt: refused, the month stays
    };
    using namespace std::chrono;
    const Case cases[] = {
        {2005y / April, MonthStep::MonthBack, std::nullopt},
        {2005y / April, MonthStep::MonthForward, 2005y / May},
        {2005y / December, MonthStep::MonthForward, 2006y / January},
        {2006y / January, MonthStep::MonthBack, 2005y / December},
        {2005y / May, MonthStep::YearBack, std::nullopt},
        {2006y / April, MonthStep::YearBack, 2005y / April},
        {2006y / March, MonthStep::YearForward, 2007y / March},
        {2006y / April, MonthStep::YearForward, std::nullopt},
        {2007y / March, MonthStep::MonthForward, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.from.year())) + "-" +
                     std::to_string(static_cast<unsigned>(c.from.month())));
        CalendarMonth month(*s);
        ASSERT_TRUE(month.Deco(Date::fromCivil(static_cast<int>(c.from.year()),
                                               static_cast<int>(static_cast<unsigned>(c.from.month())), 1)));
        EXPECT_EQ(month.step(c.step), c.to.has_value());
        EXPECT_EQ(month.shownMonth(), c.to.value_or(c.from));
    }
    CalendarMonth unset(*s);
    EXPECT_FALSE(unset.Deco(D(2005, 3, 31)));
    EXPECT_FALSE(unset.step(MonthStep::MonthForward));
    EXPECT_FALSE(unset.shownMonth());
    EXPECT_EQ(unset.monthCounts().workingDays, 0);
    for (const MonthCell& c : unset.cells()) EXPECT_TRUE(c.blank());
    EXPECT_FALSE(CalendarMonth(*newStore()).Deco(D(2005, 4, 1)));  // nothing loaded
}

TEST(CalendarMonth, ADayOutsideTheCalendarShowsTheNearestLoadedMonth) {
    auto s = calendar(D(2005, 4, 11), D(2007, 3, 20), weekend);
    using namespace std::chrono;
    const struct {
        Date date;
        year_month shown;
    } cases[] = {
        {D(2006, 8, 31), 2006y / August},  // inside: its own month
        {D(2005, 4, 1), 2005y / April},    // before the first day, in the first month
        {D(1999, 1, 1), 2005y / April},    // long before: the first month
        {D(2031, 6, 1), 2007y / March},    // after: the last month
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.text());
        CalendarMonth month(*s);
        EXPECT_TRUE(month.showNearest(c.date));
        EXPECT_EQ(month.shownMonth(), c.shown);
    }
    auto nothing = newStore();
    CalendarMonth empty(*nothing);
    EXPECT_FALSE(empty.showNearest(D(2005, 4, 1)));
    EXPECT_FALSE(empty.shownMonth());
}

TEST(CalendarMonth, CountsCoverOnlyLoadedDays) {
    auto s = calendar(D(2005, 4, 11), D(2007, 3, 20), weekend);
    CalendarMonth month(*s);
    struct Case {
        Date shown;
        DayCounts monthCounts, yearCounts;
    };
    const Case cases[] = {
        // April 2005 from the 11th: 20 days, weekends 16,17,23,24,30. The year: 265 days from
        // 11 April, 75 of them weekend days.
        {D(2005, 4, 1), {5, 15}, {75, 190}},
        {D(2006, 4, 1), {10, 20}, {105, 260}},  // a whole month, a whole year
        // March 2007 up to the 20th: weekends 3,4,10,11,17,18. The year: 79 days.
        {D(2007, 3, 1), {6, 14}, {22, 57}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.text());
        ASSERT_TRUE(month.Deco(c.shown));
        EXPECT_EQ(month.monthCounts().holidays, c.monthCounts.holidays);
        EXPECT_EQ(month.monthCounts().workingDays, c.monthCounts.workingDays);
        EXPECT_EQ(month.yearCounts().holidays, c.yearCounts.holidays);
        EXPECT_EQ(month.yearCounts().workingDays, c.yearCounts.workingDays);
    }
    // A month without holidays shows nothing rather than 0.
    auto plain = calendar(D(2005, 1, 1), D(2005, 12, 31), never);
    CalendarMonth quiet(*plain);
    ASSERT_TRUE(quiet.Deco(D(2005, 6, 1)));
    EXPECT_EQ(countText(quiet.monthCounts().holidays), "");
    EXPECT_EQ(countText(quiet.monthCounts().workingDays), "30");
}

TEST(CalendarMonth, OneYearWindowEndsTheDayBeforeTheAnniversary) {
    // Holidays only on the days around the window's ends.
    const Date marked[] = {D(2005, 4, 10), D(2005, 4, 11), D(2006, 4, 10), D(2006, 4, 11),
                           D(2008, 2, 28), D(2008, 2, 29), D(2009, 2, 28), D(2009, 3, 1)};
    auto s = calendar(D(2005, 1, 1), D(2009, 12, 31), [&](Date d) {
        for (Date m : marked)
            if (d == m) return true;
        return false;
    });
    CalendarMonth month(*s);
    struct Case {
        Date chosen;
        DayCounts counts;
    };
    const Case cases[] = {
        {D(2005, 4, 11), {2, 363}},  // 2005-04-11 .. 2006-04-10
        {D(2008, 2, 29), {2, 364}},  // 2008-02-29 .. 2009-02-28: 366 days
        {D(2009, 6, 1), {0, 214}},   // runs past the calendar's end: loaded days only
        {D(2004, 6, 1), {2, 149}},   // starts before it: 2005-01-01 .. 2005-05-31
        {D(2011, 1, 1), {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.text());
        EXPECT_EQ(month.SiteiNen(c.chosen).holidays, c.counts.holidays);
        EXPECT_EQ(month.SiteiNen(c.chosen).workingDays, c.counts.workingDays);
    }
}

TEST(CalendarMonth, OnlyLoadedDaysToggle) {
    auto s = calendar(D(2005, 4, 11), D(2005, 6, 20), weekend);
    CalendarMonth month(*s);
    ASSERT_TRUE(month.Deco(D(2005, 4, 1)));
    const auto before = s->CalTable;
    const int refused[] = {-1, 0, cellOf(month, 10), 41, kMonthCells};
    for (const int cell : refused) {
        EXPECT_FALSE(month.toggle(cell)) << cell;
        EXPECT_EQ(s->CalTable, before);
    }
    // The first loaded day: a working day becomes a holiday and the counts follow at once.
    const int first = cellOf(month, 11);
    ASSERT_TRUE(month.cells()[static_cast<size_t>(first)].togglable());
    EXPECT_EQ(month.monthCounts().holidays, 5);
    EXPECT_TRUE(month.toggle(first));
    EXPECT_EQ(s->CalTable[0].Holiday, 1);
    EXPECT_TRUE(month.cells()[static_cast<size_t>(first)].holiday);
    EXPECT_EQ(month.monthCounts().holidays, 6);
    EXPECT_EQ(month.yearCounts().holidays, 6 + 9 + 6);
    EXPECT_TRUE(month.toggle(first));  // twice restores it
    EXPECT_EQ(s->CalTable, before);

    // After the last loaded day.
    ASSERT_TRUE(month.Deco(D(2005, 6, 1)));
    EXPECT_TRUE(month.toggle(cellOf(month, 20)));
    EXPECT_FALSE(month.toggle(cellOf(month, 21)));
    EXPECT_EQ(s->CalTable[static_cast<size_t>(s->CalMax + 1)], CalDay{});

    // A mark 2 read from a file is a holiday; a toggle makes it a working day.
    s->CalTable[0].Holiday = 2;
    ASSERT_TRUE(month.calendarReloaded());
    ASSERT_TRUE(month.Deco(D(2005, 4, 1)));
    EXPECT_TRUE(month.cells()[static_cast<size_t>(first)].holiday);
    EXPECT_TRUE(month.toggle(first));
    EXPECT_EQ(s->CalTable[0].Holiday, 0);
}

// The keyboard in the grid of April 2026 when the calendar starts on the 10th: it walks only
// over days that can be toggled and stays put at the month's edges.
TEST(CalendarMonth, KeysMoveOverTheDaysThatCanBeToggled) {
    auto s = calendar(D(2026, 4, 10), D(2026, 5, 31), weekend);
    CalendarMonth month(*s);
    ASSERT_TRUE(month.Deco(D(2026, 4, 1)));
    struct Case {
        int fromDay;
        CellKey key;
        int toDay;
    };
    const Case cases[] = {
        {10, CellKey::Left, 10},   // the 9th and before are not loaded
        {10, CellKey::Right, 11},  {11, CellKey::Left, 10},
        {20, CellKey::Up, 13},     {15, CellKey::Up, 15},     // the 8th and the 1st are not loaded
        {23, CellKey::Down, 30},   {28, CellKey::Down, 28},   // there is no 35th
        {30, CellKey::Right, 30},  {25, CellKey::Home, 10},   {12, CellKey::End, 30},
    };
    for (const Case& c : cases) {
        const int to = month.cellAfter(cellOf(month, c.fromDay), c.key);
        EXPECT_EQ(month.cells()[static_cast<size_t>(to)].day, c.toDay) << c.fromDay << " key " << static_cast<int>(c.key);
    }

    // Which cell takes the keyboard when the month is shown.
    EXPECT_EQ(month.keyboardCell(cellOf(month, 20), D(2026, 4, 15)), cellOf(month, 20));  // kept
    EXPECT_EQ(month.keyboardCell(-1, D(2026, 4, 15)), cellOf(month, 15));                  // today
    EXPECT_EQ(month.keyboardCell(cellOf(month, 5), D(2026, 4, 5)), cellOf(month, 10));     // not loaded
    EXPECT_EQ(month.keyboardCell(-1, D(2026, 5, 15)), cellOf(month, 10));  // today is another month
    EXPECT_EQ(month.keyboardCell(0, D(2026, 4, 15)), cellOf(month, 15));   // a blank cell

    // After a step: the same day, or the last one before it.
    EXPECT_EQ(month.cellOfDayOrBefore(31), cellOf(month, 30));
    EXPECT_EQ(month.cellOfDayOrBefore(12), cellOf(month, 12));
    EXPECT_EQ(month.cellOfDayOrBefore(5), -1);

    // A month of which no day can be toggled has no keyboard cell.
    auto none = newStore();
    CalendarMonth empty(*none);
    EXPECT_EQ(empty.keyboardCell(-1, D(2026, 4, 15)), -1);
}

TEST(CalendarMonth, AFullTableEndsInsideItsLastMonth) {
    auto s = calendar(D(1990, 1, 1), D(2100, 1, 1), weekend);
    ASSERT_EQ(s->CalMax, kCalendarSize - 1);
    const Date last = *Date::fromYmd(s->CalLastYmd);
    ASSERT_EQ(last.ymd(), 20310125);  // the month goes on past the table
    CalendarMonth month(*s);
    ASSERT_TRUE(month.Deco(last));
    EXPECT_EQ(month.cells()[static_cast<size_t>(cellOf(month, last.day()))].entry, kCalendarSize - 1);
    const int after = cellOf(month, last.day() + 1);
    EXPECT_FALSE(month.cells()[static_cast<size_t>(after)].togglable());
    EXPECT_FALSE(month.toggle(after));
    EXPECT_FALSE(month.step(MonthStep::MonthForward));
    EXPECT_EQ(month.monthCounts().holidays + month.monthCounts().workingDays, last.day());
}

TEST(CalendarMonth, ReloadRemapsTheShownMonth) {
    auto s = calendar(D(2005, 1, 1), D(2005, 12, 31), weekend);
    CalendarMonth month(*s);
    ASSERT_TRUE(month.Deco(D(2005, 11, 1)));
    // The file now ends in June: the shown month keeps showing, but nothing in it toggles.
    auto shorter = calendar(D(2005, 1, 1), D(2005, 6, 30), weekend);
    *s = *shorter;
    EXPECT_FALSE(month.calendarReloaded());
    EXPECT_EQ(month.shownMonth(), std::chrono::year{2005} / std::chrono::November);
    for (const MonthCell& c : month.cells()) EXPECT_FALSE(c.togglable());
    EXPECT_EQ(month.monthCounts().workingDays, 0);
}

TEST(CalendarIndex, CountsEqualTheLinearDefinitionOnAnyCalendar) {
    // Working days only (gaps), a repeated day, and days out of order.
    auto s = newStore();
    int n = 0;
    for (Date d = D(2005, 3, 1); d <= D(2005, 8, 31); d = d.addDays(1))
        if (d.weekday() != 1) s->CalTable[static_cast<size_t>(n++)] = CalDay{d.ymd(), d.weekday() == 7 ? 1 : 0};
    s->CalTable[static_cast<size_t>(n++)] = CalDay{20050502, 1};  // repeats 2 May
    s->CalTable[static_cast<size_t>(n++)] = CalDay{20050115, 1};  // before the rest
    s->CalTable[static_cast<size_t>(n++)] = CalDay{20050901, 0};
    s->CalMax = n - 1;
    s->CalFirstYmd = s->CalTable[0].Ymd;
    s->CalLastYmd = s->CalTable[static_cast<size_t>(s->CalMax)].Ymd;
    const CalendarIndex index(*s);
    const std::pair<Date, Date> ranges[] = {
        {D(2005, 1, 1), D(2006, 1, 1)}, {D(2005, 5, 1), D(2005, 6, 1)}, {D(2005, 5, 2), D(2005, 5, 3)},
        {D(2005, 4, 11), D(2005, 4, 11)}, {D(2004, 1, 1), D(2005, 1, 16)}, {D(2005, 8, 31), D(2009, 1, 1)},
    };
    for (const auto& [from, until] : ranges) {
        SCOPED_TRACE(from.text() + " .. " + until.text());
        DayCounts linear;
        for (int i = 0; i <= s->CalMax; ++i) {
            const CalDay& d = s->CalTable[static_cast<size_t>(i)];
            if (from.ymd() <= d.Ymd && d.Ymd < until.ymd()) ++(d.Holiday ? linear.holidays : linear.workingDays);
        }
        const DayCounts fast = index.countBetween(from, until);
        EXPECT_EQ(fast.holidays, linear.holidays);
        EXPECT_EQ(fast.workingDays, linear.workingDays);
    }
    EXPECT_EQ(index.entryOf(D(2005, 3, 1)), 0);
    EXPECT_EQ(index.entryOf(D(2005, 3, 6)), std::nullopt);  // a Sunday, not loaded
    EXPECT_EQ(index.entryOf(D(2005, 1, 15)), n - 2);
    EXPECT_EQ(s->CalTable[static_cast<size_t>(*index.entryOf(D(2005, 5, 2)))].Holiday, 0);  // the first one

    // The month maps its cells by date, so a toggle changes the day clicked.
    CalendarMonth month(*s);
    ASSERT_TRUE(month.Deco(D(2005, 5, 1)));
    EXPECT_FALSE(month.cells()[static_cast<size_t>(cellOf(month, 1))].togglable());  // Sunday
    const int cell = cellOf(month, 10);
    ASSERT_TRUE(month.toggle(cell));
    EXPECT_EQ(s->CalTable[static_cast<size_t>(*index.entryOf(D(2005, 5, 10)))].Holiday, 1);
}
