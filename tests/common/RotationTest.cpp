// The rotation rule: counts, periods, offsets and team rows.
#include <gtest/gtest.h>

#include "rotation/Rotation.h"
#include "RotationFixtures.h"
#include "text/UserError.h"

namespace rotamint {
namespace {

using test::addGroup;
using test::S;
using test::exampleGroup;
using test::weekendCalendar;
using test::ymd;

// One expected answer. `offset` is the period's remainder by the group's row count and keeps the
// period's sign: with three rows, period 3 gives 0 and period -2 gives -2.
struct Case {
    Date date;
    int64_t count;
    int64_t period;
    int offset;
};

// The index is built here from the store, so the calendar and its marks must be complete before
// the call. Dates must lie on or after the group's start and, for the day unit, inside the loaded
// calendar, since both flags are expected false. PeriodNumber gets the expected count, not the
// computed one, so a wrong count and a wrong period fail separately.
void expectCases(const Store& s, const TobData& g, std::initializer_list<Case> cases) {
    const RotationIndex cal(s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.text());
        EXPECT_EQ(ElapsedCount(g, cal, c.date), c.count);
        EXPECT_EQ(PeriodNumber(g, c.count), c.period);
        const Rotation rot = RotationAt(g, cal, c.date);
        EXPECT_FALSE(rot.beforeStart);
        EXPECT_FALSE(rot.outsideCalendar);
        EXPECT_EQ(rot.offset, c.offset);
    }
}

// The count includes the start day, and the period is (count - 1) / Interval. On 2005-04-08 the
// fifth working day gives (5 - 1) / 2 = 2; on 04-12 the seventh gives 3, which three rows turn
// back to offset 0.
TEST(Rotation, DayUnitSkippingHolidays) {
    auto s = test::newStore();
    weekendCalendar(*s, ymd(2005, 3, 1), 300);
    const TobData& g = exampleGroup(*s, 2, 1);
    // This day is in the calendar, which begins on 03-01, so the flag can only come from the
    // group's start date.
    EXPECT_TRUE(RotationAt(g, RotationIndex(*s), ymd(2005, 4, 3)).beforeStart);
    expectCases(*s, g,
                {{ymd(2005, 4, 4), 1, 0, 0},
                 {ymd(2005, 4, 5), 2, 0, 0},
                 {ymd(2005, 4, 6), 3, 1, 1},
                 {ymd(2005, 4, 7), 4, 1, 1},
                 {ymd(2005, 4, 8), 5, 2, 2},
                 {ymd(2005, 4, 9), 5, 2, 2},  // a holiday keeps the working day's teams
                 {ymd(2005, 4, 10), 5, 2, 2},
                 {ymd(2005, 4, 11), 6, 2, 2},
                 {ymd(2005, 4, 12), 7, 3, 0}});
    // Rows 0..2 on 2005-04-06 (offset 1) are held by H1, H2, H0.
    EXPECT_EQ(HanIndex(g, 0, 1), 1);
    EXPECT_EQ(HanIndex(g, 1, 1), 2);
    // 2 + 1 = 3 runs past the last row and wraps to row 0.
    EXPECT_EQ(HanIndex(g, 2, 1), 0);
}

// With rule 0 the weekend moves the rotation: Sunday 04-10 is day 7, so (7 - 1) / 2 = 3, where the
// skipping rule stays at count 5.
TEST(Rotation, DayUnitCountingEveryDay) {
    auto s = test::newStore();
    weekendCalendar(*s, ymd(2005, 3, 1), 300);
    const TobData& g = exampleGroup(*s, 2, 0);
    expectCases(*s, g, {{ymd(2005, 4, 9), 6, 2, 2}, {ymd(2005, 4, 10), 7, 3, 0}});
}

TEST(Rotation, AnyNonZeroHolidayRuleSkipsAndAnyNonZeroMarkIsNotCounted) {
    auto s = test::newStore();
    weekendCalendar(*s, ymd(2005, 3, 1), 300);
    // The calendar holds one entry per day from 03-01, so the difference of the serials is the
    // table position, here 35. The mark has to be set before expectCases builds its index.
    s->CalTable[static_cast<size_t>(ymd(2005, 4, 5).serial() - ymd(2005, 3, 1).serial())].Holiday = 2;
    const TobData& g = exampleGroup(*s, 1, 2);
    // Mon counted, Tue marked 2 not counted, Wed counted.
    expectCases(*s, g, {{ymd(2005, 4, 5), 1, 0, 0}, {ymd(2005, 4, 6), 2, 1, 1}});
}

// Each anniversary is reckoned from the start date, not from the one before it. Otherwise 01-31
// would shrink to 02-28 and then stay on the 28th, and 03-30 would already count 3.
TEST(Rotation, MonthUnitCountsAnniversariesFromTheStartItself) {
    auto s = test::newStore();
    const TobData& g = addGroup(*s, "M", ymd(2005, 1, 31), 1, kUnitMonths, 1, {{"D0", "H0", "1"}, {"D1", "H1", "2"}});
    EXPECT_TRUE(RotationAt(g, RotationIndex(*s), ymd(2005, 1, 30)).beforeStart);
    // No calendar loaded: the month unit never looks at it, and the holiday rule is ignored.
    expectCases(*s, g,
                {{ymd(2005, 1, 31), 1, 0, 0},
                 {ymd(2005, 2, 27), 1, 0, 0},
                 {ymd(2005, 2, 28), 2, 1, 1},
                 {ymd(2005, 3, 30), 2, 1, 1},
                 {ymd(2005, 3, 31), 3, 2, 0},
                 {ymd(2005, 4, 30), 4, 3, 1},
                 {ymd(2008, 2, 28), 37, 36, 0},  // leap year: the 29th is the anniversary
                 {ymd(2008, 2, 29), 38, 37, 1}});
}

// February has no 30th, so its last day is the third anniversary: count 4, and (4 - 1) / 3 = 1. A
// day earlier the count is 3 and the period still 0.
TEST(Rotation, MonthUnitWithLongerPeriod) {
    auto s = test::newStore();
    const TobData& g = addGroup(*s, "M", ymd(2005, 11, 30), 3, kUnitMonths, 0, {{"D0", "H0", "1"}, {"D1", "H1", "2"}});
    expectCases(*s, g, {{ymd(2006, 2, 27), 3, 0, 0}, {ymd(2006, 2, 28), 4, 1, 1}, {ymd(2006, 5, 30), 7, 2, 0}});
}

TEST(Rotation, EveryUnitOtherThanOneMeansMonths) {
    auto s = test::newStore();
    weekendCalendar(*s, ymd(2005, 3, 1), 300);
    for (const int unit : {0, 5, 28, -1}) {
        SCOPED_TRACE(unit);
        TobData& g = exampleGroup(*s, 1, 1);
        g.CycleUnit = unit;
        // By the day unit 05-03 would be the 22nd working day; a count of 1 shows that months are
        // being counted.
        expectCases(*s, g, {{ymd(2005, 5, 3), 1, 0, 0}, {ymd(2005, 5, 4), 2, 1, 1}});
    }
}

// The day is cut only against the target month, so 01-31 plus two months is 03-31 again. 1900 and
// 2000 cover the century leap rule, and the -1 case steps backwards.
TEST(Rotation, IncMonthKeepsTheDayOrTakesTheMonthsLastDay) {
    const struct {
        Date from;
        int64_t months;
        Date to;
    } cases[] = {
        {ymd(2005, 1, 31), 1, ymd(2005, 2, 28)}, {ymd(2008, 1, 31), 1, ymd(2008, 2, 29)},
        {ymd(2005, 1, 31), 2, ymd(2005, 3, 31)}, {ymd(2005, 1, 31), 3, ymd(2005, 4, 30)},
        {ymd(2004, 2, 29), 12, ymd(2005, 2, 28)}, {ymd(1900, 1, 31), 1, ymd(1900, 2, 28)},
        {ymd(2000, 1, 31), 1, ymd(2000, 2, 29)}, {ymd(2005, 1, 28), 1, ymd(2005, 2, 28)},
        {ymd(2005, 11, 15), 14, ymd(2007, 1, 15)}, {ymd(2005, 3, 31), -1, ymd(2005, 2, 28)},
    };
    for (const auto& c : cases) EXPECT_EQ(IncMonth(c.from, c.months), c.to) << c.from.text() << " + " << c.months;
}

// The division truncates toward zero: (0 - 1) / 1 is -1, but (0 - 1) / 2 is 0.
TEST(Rotation, CountZeroGivesPeriodMinusOneOnlyForIntervalOne) {
    auto s = test::newStore();
    weekendCalendar(*s, ymd(2005, 3, 1), 300);
    // The start is a Saturday, a holiday: on it the count is 0.
    TobData& g = exampleGroup(*s, 1, 1);
    g.StartDate = ymd(2005, 4, 9);
    const RotationIndex cal(*s);
    EXPECT_EQ(ElapsedCount(g, cal, g.StartDate), 0);
    EXPECT_EQ(RotationAt(g, cal, g.StartDate).offset, -1);
    // A negative offset wraps from the front: 0 - 1 becomes the last row, 2.
    EXPECT_EQ(HanIndex(g, 0, -1), 2);
    EXPECT_EQ(HanIndex(g, 1, -1), 0);
    EXPECT_EQ(HanIndex(g, 2, -1), 1);
    // Interval and RowCount are read from the group at each call, so the index built above stays
    // usable after these changes.
    g.Interval = 2;
    EXPECT_EQ(RotationAt(g, cal, g.StartDate).offset, 0);
    g.RowCount = 1;
    g.Interval = 1;
    EXPECT_EQ(HanIndex(g, 0, RotationAt(g, cal, g.StartDate).offset), 0);
}

// Truncation applies here too: count 2 gives 1 / -2 = 0, count 3 gives 2 / -2 = -1, and count 7
// gives -3, whose remainder by three rows is 0.
TEST(Rotation, NegativeIntervalTurnsTheOtherWay) {
    auto s = test::newStore();
    weekendCalendar(*s, ymd(2005, 3, 1), 300);
    const TobData& g = exampleGroup(*s, -2, 0);
    expectCases(*s, g,
                {{ymd(2005, 4, 4), 1, 0, 0},
                 {ymd(2005, 4, 5), 2, 0, 0},
                 {ymd(2005, 4, 6), 3, -1, -1},
                 {ymd(2005, 4, 8), 5, -2, -2},
                 {ymd(2005, 4, 10), 7, -3, 0}});
    EXPECT_EQ(HanIndex(g, 0, -1), 2);  // row 0's duty goes to the last row's team
    EXPECT_EQ(HanIndex(g, 0, -2), 1);
}

TEST(Rotation, IntervalZeroIsAnErrorNamingTheGroup) {
    auto s = test::newStore();
    weekendCalendar(*s, ymd(2005, 3, 1), 300);
    for (const int unit : {kUnitDays, kUnitMonths}) {
        TobData& g = exampleGroup(*s, 0, 1);
        g.CycleUnit = unit;
        const RotationIndex cal(*s);
        EXPECT_TRUE(RotationAt(g, cal, ymd(2005, 4, 1)).beforeStart);  // before the start nothing is divided
        try {
            // The count on the start is 1, so this would be 0 / 0: the error must come even when
            // the dividend is zero.
            RotationAt(g, cal, ymd(2005, 4, 4));
            ADD_FAILURE() << "no error for Interval 0";
        } catch (const UserError& e) {
            EXPECT_NE(e.text().find(S("「G」")), std::string::npos);
        }
    }
}

TEST(Rotation, StartBeforeTheCalendarCountsFromItsFirstDay) {
    auto s = test::newStore();
    weekendCalendar(*s, ymd(2005, 4, 6), 300);  // begins on a Wednesday
    const TobData& g = exampleGroup(*s, 1, 1);  // starts Monday 2005-04-04
    // The working days 04-04 and 04-05 are not in the calendar and add nothing, so 04-06 counts 1
    // rather than 3.
    expectCases(*s, g, {{ymd(2005, 4, 6), 1, 0, 0}, {ymd(2005, 4, 7), 2, 1, 1}});
}

TEST(Rotation, DatesOutsideTheCalendarAreMarkedForTheDayUnitOnly) {
    auto s = test::newStore();
    weekendCalendar(*s, ymd(2005, 3, 1), 60);  // through 2005-04-29
    TobData& g = exampleGroup(*s, 1, 1);
    const RotationIndex cal(*s);
    // Position 0 is the answer for a date not found as well as for the first day; only isLoaded
    // tells the two apart.
    EXPECT_EQ(CalIndex(*s, ymd(2005, 5, 2)), 0);
    EXPECT_FALSE(cal.isLoaded(ymd(2005, 5, 2)));
    EXPECT_TRUE(cal.isLoaded(ymd(2005, 3, 1)));
    EXPECT_TRUE(RotationAt(g, cal, ymd(2005, 5, 2)).outsideCalendar);
    EXPECT_FALSE(RotationAt(g, cal, ymd(2005, 4, 29)).outsideCalendar);
    g.CycleUnit = kUnitMonths;
    EXPECT_FALSE(RotationAt(g, cal, ymd(2005, 5, 2)).outsideCalendar);
}

TEST(Rotation, EmptyCalendarCountsPositionZeroAsOneWorkingDay) {
    auto s = test::newStore();
    const TobData& g = exampleGroup(*s, 2, 1);
    const RotationIndex cal(*s);
    // The date is not found and falls back to position 0, so the count is 1 however far it lies
    // from the start.
    EXPECT_EQ(ElapsedCount(g, cal, ymd(2005, 6, 1)), 1);
    EXPECT_TRUE(RotationAt(g, cal, ymd(2005, 6, 1)).outsideCalendar);
}

// A hand-edited calendar may skip or repeat days: the index must still answer as the scan does.
TEST(Rotation, IndexMatchesTheScanOnCalendarsWithGapsAndRepeats) {
    auto s = test::newStore();
    weekendCalendar(*s, ymd(2005, 3, 1), 120);
    auto expectTheScan = [&](bool consecutive) {
        const RotationIndex cal(*s);
        EXPECT_EQ(cal.consecutive(), consecutive);
        for (int i = -5; i < 130; ++i) {
            const Date d = ymd(2005, 3, 1).addDays(i);
            EXPECT_EQ(cal.position(d), CalIndex(*s, d)) << d.text();
            EXPECT_EQ(cal.isLoaded(d), s->CalTable[static_cast<size_t>(CalIndex(*s, d))].Ymd == d.ymd()) << d.text();
        }
    };
    expectTheScan(true);
    s->CalTable[10].Ymd = s->CalTable[9].Ymd;                  // a repeated day
    s->CalTable[40].Ymd = ymd(2005, 3, 1).addDays(45).ymd();   // a day out of order
    s->CalTable[80].Ymd = 20050230;                            // not a date at all
    expectTheScan(false);

    // Across month and year ends, and each broken where a month turns (the check goes a month
    // at a time).
    const Date start = ymd(2003, 12, 20);
    auto at = [&](Date d) { return static_cast<size_t>(d.serial() - start.serial()); };
    const std::pair<Date, int32_t> breaks[] = {
        {ymd(2004, 1, 1), 20031232}, {ymd(2004, 3, 1), 20040230}, {ymd(2004, 2, 29), 20040301},
        {ymd(2004, 3, 31), 20040401}, {ymd(2004, 4, 1), 20040331}, {ymd(2005, 1, 1), 20050101 + 10000},
    };
    for (const auto& [where, ymdThere] : breaks) {
        weekendCalendar(*s, start, 400);
        {
            SCOPED_TRACE("whole");
            const RotationIndex cal(*s);
            EXPECT_TRUE(cal.consecutive());
        }
        s->CalTable[at(where)].Ymd = ymdThere;
        SCOPED_TRACE(where.text());
        const RotationIndex cal(*s);
        EXPECT_FALSE(cal.consecutive());
        for (int i = -3; i < 403; ++i) EXPECT_EQ(cal.position(start.addDays(i)), CalIndex(*s, start.addDays(i))) << i;
    }
}

// The arguments are the first position, the last position allowed, the number of the day wanted,
// and whether holidays are skipped. The first position itself counts if it qualifies.
TEST(Rotation, NthCountedDayFindsPositionsByCount) {
    auto s = test::newStore();
    weekendCalendar(*s, ymd(2005, 4, 4), 14);  // Mon 04-04 .. Sun 04-17
    const RotationIndex cal(*s);
    EXPECT_EQ(cal.nthCountedDay(0, 13, 5, true), 4);   // Friday
    EXPECT_EQ(cal.nthCountedDay(0, 13, 6, true), 7);   // next Monday
    EXPECT_EQ(cal.nthCountedDay(5, 13, 1, true), 7);   // from Saturday
    // The two weeks hold ten working days, so there is no eleventh.
    EXPECT_EQ(cal.nthCountedDay(0, 13, 11, true), -1);
    // Counting all days, the sixth from position 2 is 2 + 6 - 1 = 7; the next call stops at 5 and
    // finds none.
    EXPECT_EQ(cal.nthCountedDay(2, 13, 6, false), 7);
    EXPECT_EQ(cal.nthCountedDay(2, 5, 6, false), -1);
}

}  // namespace
}  // namespace rotamint
