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
