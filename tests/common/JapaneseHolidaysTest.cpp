/*
 * Checks the holiday calculation against known dates, whole-year counts, one complete year and
 * rules that must hold throughout the supported range. Known dates go through both the year's list
 * and the single-day query, so the two cannot disagree on them unnoticed. The tests share no
 * state, read no files and can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "calendar/JapaneseHolidays.h"

namespace rotamint {
namespace {
namespace ch = std::chrono;

// Does no checking: chrono builds an impossible date such as 30 February without complaint, so a
// mistyped row would simply never match a holiday.
ch::year_month_day ymd(int y, unsigned m, unsigned d) { return ch::year{y} / ch::month{m} / ch::day{d}; }

struct DayCase {
    int y;
    unsigned m, d;
    bool holiday;
    // Compared only when holiday is true. Rows for ordinary days carry National as a filler.
    HolidayKind kind;
    const char* why;
};

TEST(JapaneseHolidays, KnownDatesAcrossTheRuleChanges) {
    using K = HolidayKind;
    // Many rows sit on both sides of a rule change, such as 11 August in 2015 and 2016. Others fix
    // how rules interact: in 2009 the third Monday of September is the 21st and the equinox the
    // 23rd, so the 22nd between them becomes a citizens' holiday. When a rule changes, add a row
    // for the last day under the old rule and the first under the new one.
    const DayCase cases[] = {
        {1973, 2, 12, false, K::National, "11 Feb 1973 was a Sunday before the substitute rule"},
        {1973, 4, 30, true, K::Substitute, "first substitute: 29 April on a Sunday"},
        {1973, 9, 24, true, K::Substitute, "autumnal equinox 23 Sep on a Sunday"},
        {1973, 3, 21, true, K::National, "vernal equinox by the pre-1980 constants"},
        {1978, 3, 21, true, K::National, "pre-1980 leap shift truncates toward zero"},
        {1986, 5, 4, false, K::National, "citizens' holiday not on a Sunday before 2007"},
        {1988, 5, 4, true, K::Citizens, "between 3 and 5 May"},
        {1987, 5, 4, true, K::Substitute, "3 May on a Sunday: substitute, not citizens'"},
        {1989, 1, 2, true, K::Substitute, "new year on a Sunday"},
        {1989, 2, 24, true, K::National, "state funeral"},
        {1989, 4, 29, true, K::National, "greenery day"},
        {1989, 12, 23, true, K::National, "emperor's birthday from 1989"},
        {1990, 11, 12, true, K::National, "enthronement ceremony"},
        {1993, 6, 9, true, K::National, "crown prince's wedding"},
        {1996, 7, 20, true, K::National, "marine day, fixed date"},
        {1999, 1, 15, true, K::National, "coming of age day, fixed date"},
        {2000, 1, 10, true, K::National, "coming of age day, second Monday"},
        {2000, 10, 9, true, K::National, "sports day, second Monday"},
        {2003, 7, 21, true, K::National, "marine day, third Monday"},
        {2003, 9, 15, true, K::National, "respect for the aged, third Monday"},
        {2007, 5, 6, false, K::National, "a plain Sunday: 3 to 5 May fell Thursday to Saturday"},
        {2008, 5, 6, true, K::Substitute, "4 May on a Sunday moves past 5 May (2007 rule)"},
        {2009, 5, 6, true, K::Substitute, "3 May on a Sunday moves past 4 and 5 May"},
        {2009, 9, 22, true, K::Citizens, "between respect for the aged and the equinox"},
        {2012, 3, 20, true, K::National, "vernal equinox"},
        {2012, 9, 22, true, K::National, "autumnal equinox"},
        {2016, 8, 11, true, K::National, "mountain day, first year"},
        {2015, 8, 11, false, K::National, "no mountain day before 2016"},
        {2018, 12, 24, true, K::Substitute, "last emperor's birthday in December"},
        {2019, 12, 23, false, K::National, "no emperor's birthday in 2019"},
        {2019, 4, 30, true, K::Citizens, "before the accession day"},
        {2019, 5, 1, true, K::National, "accession day"},
        {2019, 5, 2, true, K::Citizens, "after the accession day"},
        {2019, 10, 22, true, K::National, "enthronement ceremony"},
        {2020, 2, 24, true, K::Substitute, "23 Feb on a Sunday"},
        {2020, 7, 24, true, K::National, "sports day moved for the Games"},
        {2020, 8, 10, true, K::National, "mountain day moved"},
        {2020, 10, 12, false, K::National, "sports day not in October 2020"},
        {2021, 7, 23, true, K::National, "sports day moved again"},
        {2021, 8, 9, true, K::Substitute, "moved mountain day 8 Aug on a Sunday"},
        {2021, 7, 19, false, K::National, "no marine day on the third Monday of 2021"},
        {2024, 9, 23, true, K::Substitute, "autumnal equinox on a Sunday"},
        {2026, 9, 22, true, K::Citizens, "between 21 and 23 September"},
        {2030, 3, 20, true, K::National, "vernal equinox"},
        {2025, 9, 23, true, K::National, "autumnal equinox"},
    };
    for (const DayCase& c : cases) {
        const auto days = japaneseHolidays(c.y);
        // Searches by date alone, so a day listed with the wrong kind is reported as a wrong kind
        // and not as missing.
        const auto it = std::find_if(days.begin(), days.end(), [&](const NationalHoliday& h) { return h.date == ymd(c.y, c.m, c.d); });
        EXPECT_EQ(it != days.end(), c.holiday) << c.y << "-" << c.m << "-" << c.d << ": " << c.why;
        // EXPECT_EQ does not stop the test, so the iterator has to be checked again before it is
        // dereferenced. A missing holiday has already been reported above.
        if (c.holiday && it != days.end()) {
            EXPECT_EQ(it->kind, c.kind) << c.y << "-" << c.m << "-" << c.d << ": " << c.why;
        }
        EXPECT_EQ(isJapaneseHoliday(ymd(c.y, c.m, c.d)), c.holiday) << c.why;
    }
}

TEST(JapaneseHolidays, WholeYears) {
    struct YearCase {
        int year;
        // Counts list entries, so substitute and citizens' holidays are included along with the
        // named ones.
        size_t count;
    };
    // 2019: 22 days (the 10-day Golden Week); 2020: 18; 1989: 17 with the state funeral;
    // 2026: 18 with the citizens' holiday of 22 September.
    for (const YearCase& c : {YearCase{1989, 17}, YearCase{2019, 22}, YearCase{2020, 18}, YearCase{2026, 18}})
        EXPECT_EQ(japaneseHolidays(c.year).size(), c.count) << c.year;

    // 2019 brings the kinds together: one-time days (1 May, 22 October), citizens' holidays on
    // either side of 1 May, and substitutes on 6 May, 12 August and 4 November, each after a
    // holiday on a Sunday.
    const auto days = japaneseHolidays(2019);
    std::vector<std::string> list;
    for (const NationalHoliday& h : days) {
        std::ostringstream s;
        // The casts give plain numbers; streaming the chrono types themselves would print a month
        // name and a zero-padded day.
        s << static_cast<unsigned>(h.date.month()) << "/" << static_cast<unsigned>(h.date.day());
        list.push_back(s.str());
    }
    const std::vector<std::string> want = {"1/1",  "1/14", "2/11", "3/21", "4/29", "4/30", "5/1",  "5/2",
                                           "5/3",  "5/4",  "5/5",  "5/6",  "7/15", "8/11", "8/12", "9/16",
                                           "9/23", "10/14", "10/22", "11/3", "11/4", "11/23"};
    // Compares order as well as content, so an extra, missing or misplaced day fails.
    EXPECT_EQ(list, want);
}

TEST(JapaneseHolidays, SortedEveryYearAndRefusedOutsideTheKnownYears) {
    for (int y = kFirstHolidayYear; y <= kLastHolidayYear; ++y) {
        const auto days = japaneseHolidays(y);
        // Starting at 1 keeps i - 1 in range. The comparison is strict, so it also rules out the
        // same date twice, as could happen when two rules name one day.
        for (size_t i = 1; i < days.size(); ++i)
            ASSERT_LT(ch::sys_days{days[i - 1].date}, ch::sys_days{days[i].date}) << y;
        // 1973 already has twelve named holidays before any substitutes, so a shorter list in any
        // year means that a rule was lost.
        ASSERT_GE(days.size(), 12u) << y;
    }
    // The years just outside the range must throw. An empty list would look like a year without
    // holidays.
    EXPECT_THROW(japaneseHolidays(1972), std::out_of_range);
    EXPECT_THROW(japaneseHolidays(2151), std::out_of_range);
}

}  // namespace
}  // namespace rotamint
