// The checks before every save of the duty groups, and the exact text of their box.
#include <gtest/gtest.h>

#include "files/CalendarFile.h"
#include "TestSupport.h"
#include "files/Validation.h"

using namespace rotamint;
using namespace rotamint::test;

namespace {
TobData& addGroup(Store& s, const char* title) {
    TobData& g = s.TobTable[static_cast<size_t>(s.TobCount++)];
    g = s.TobBlank();
    g.Title = S(title);
    g.StartDate = Date::fromCivil(2005, 4, 2);  // a Saturday: a holiday below
    g.Interval = 1;
    g.CycleUnit = 1;
    return g;
}
void addRow(TobData& g, const char* duty, const char* team, const char* members) {
    const auto r = static_cast<size_t>(g.RowCount++);
    g.TobanNames[r] = S(duty);
    g.HanNames[r] = S(team);
    g.HanMembers[r] = members;
}
}  // namespace

TEST(Validation, PassingGroupsShowNothing) {
    auto s = newStore();
    EXPECT_FALSE(TobCheck(*s));  // no groups
    TobData& g = addGroup(*s, "ルーム");
    addRow(g, "鍵ー", "班ー", " ");  // a list of blanks is not empty; ー is no bracket
    g.HolidayRule = 1;                // the start is not in the (empty) calendar
    TobData& m = addGroup(*s, "月");
    addRow(m, "x", "y", "1");
    m.CycleUnit = 28;
    m.HolidayRule = 1;  // months ignore the holiday rule
    EXPECT_FALSE(TobCheck(*s));
}

TEST(Validation, ErrorsComeGroupByGroupWithTheBracketNoticeLast) {
    auto s = newStore();
    TempDir dir;
    dir.write("calender.txt", "20050401,0\r\n20050402,1\r\n");
    ASSERT_TRUE(CalLoad(*s, dir.path()).ok());

    TobData& a = addGroup(*s, "A");
    addRow(a, "  ", "[x]", "");  // blank duty name, bracket, no members
    addRow(a, "\t", "t", "1");
    a.HolidayRule = 1;  // starts on a holiday
    addGroup(*s, "B");  // no rows at all
    TobData& c = addGroup(*s, "C");
    addRow(c, "d]", "t", "");

    const auto text = TobCheck(*s);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, S("以下のエラーがあるため保存できません\r"
                       "　[A] 1行目の班にメンバーが一人も居ません。\r"
                       "　[A] （休日判定有り）の開始日が休日です。\r"
                       "　[A] に当番（文字指定）が一件もありません。\r"
                       "　[B] に当番（文字指定）が一件もありません。\r"
                       "　[C] 1行目の班にメンバーが一人も居ません。\r"
                       "当番名、班名には\"[\"や\"]\"の文字は使用できません。\r"));
}

TEST(Validation, AStartOnAHolidayIsTheFirstEntryOfItsDateInAnyOrder) {
    // A calendar in order is searched by halving, any other walked: both must find the entry
    // the file names first for the start date, wherever it stands.
    std::string ascending;
    for (int i = 0; i < 1000; ++i) {
        const Date d = Date::fromCivil(2005, 1, 1).addDays(i);
        if (i == 500) continue;  // a gap: a start there is on no day of the calendar
        ascending += std::to_string(d.ymd()) + (i % 7 == 3 ? ",1\r\n" : ",0\r\n");
    }
    struct Case {
        const char* what;
        std::string calendar;
        Date start;
        bool onHoliday;
    };
    const Case cases[] = {
        {"the first day", ascending, Date::fromCivil(2005, 1, 1), false},
        {"a holiday", ascending, Date::fromCivil(2005, 1, 4), true},
        {"the last day, a holiday", ascending, Date::fromCivil(2005, 1, 1).addDays(997), true},
        {"the day after it", ascending, Date::fromCivil(2005, 1, 1).addDays(998), false},
        {"before the calendar", ascending, Date::fromCivil(2004, 12, 31), false},
        {"after it", ascending, Date::fromCivil(2008, 1, 1), false},
        {"in its gap", ascending, Date::fromCivil(2005, 1, 1).addDays(500), false},
        {"the day before the gap", ascending, Date::fromCivil(2005, 1, 1).addDays(499), false},
        {"descending", "20050403,0\r\n20050402,1\r\n20050401,0\r\n", Date::fromCivil(2005, 4, 2), true},
        {"twice, first a working day", "20050402,0\r\n20050401,0\r\n20050402,1\r\n", Date::fromCivil(2005, 4, 2), false},
        {"twice, first a holiday", "20050401,0\r\n20050402,1\r\n20050402,0\r\n", Date::fromCivil(2005, 4, 2), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = newStore();
        TempDir dir;
        dir.write("calender.txt", c.calendar);
        ASSERT_TRUE(CalLoad(*s, dir.path()).ok());
        TobData& g = addGroup(*s, "A");
        addRow(g, "d", "t", "1");
        g.HolidayRule = 1;
        g.StartDate = c.start;
        EXPECT_EQ(TobCheck(*s).has_value(), c.onHoliday);
    }
}
