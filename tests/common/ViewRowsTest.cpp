// The rows of the two views as data.
#include <gtest/gtest.h>

#include "DutyLines.h"
#include "RotationFixtures.h"
#include "views/ViewRows.h"

namespace rotamint {
namespace {

using test::addGroup;
using test::dutyViewText;
using test::onDutyText;
using test::OnDutyText;
using test::S;
using test::weekendCalendar;
using test::ymd;

// G: the reference group with an unnamed row 1; L: a month group that starts later.
std::unique_ptr<Store> viewStore() {
    auto s = test::newStore();
    weekendCalendar(*s, ymd(2005, 3, 1), 300);
    test::addMembers(*s, {"A", "B", "C"});
    addGroup(*s, "G", ymd(2005, 4, 4), 2, kUnitDays, 1, {{"D0", "H0", "1"}, {"", "H1", "2,9,2"}, {"D2", "H2", "3"}});
    addGroup(*s, "L", ymd(2005, 5, 1), 1, kUnitMonths, 0, {{"E0", "K0", "1"}});
    return s;
}

TEST(DutyView, ShowsNamedRowsWhileUnnamedOnesKeepTheirPlace) {
    auto s = viewStore();
    const auto result = dutyViewRows(*s, ymd(2005, 4, 6));  // period 1, offset 1
    ASSERT_FALSE(result.error);
    ASSERT_EQ(result.rows.size(), 3u);
    const DutyViewRow& r0 = result.rows[0];
    EXPECT_EQ(r0.row, 0);
    EXPECT_EQ(r0.team, 1);
    EXPECT_EQ(r0.teamName, S("H1"));
    // Repeated numbers repeat the name; a number outside the table shows itself.
    EXPECT_EQ(r0.memberNames, (std::vector<std::string>{S("B"), S("（番号9：未登録）"), S("B")}));
    EXPECT_EQ(result.rows[1].row, 2);
    EXPECT_EQ(result.rows[1].teamName, S("H0"));
    EXPECT_TRUE(result.rows[2].beforeStart);
    EXPECT_EQ(result.rows[2].title, S("L"));
    EXPECT_EQ(result.rows[2].duty, S("E0"));
    EXPECT_TRUE(result.rows[2].memberNames.empty());
    EXPECT_EQ(onDutyText(*s, ymd(2005, 4, 6)).text, dutyViewText(result.rows));
    // Names asked for later are the names given at once.
    const auto later = dutyViewRows(*s, ymd(2005, 4, 6), MemberNames::Later);
    ASSERT_EQ(later.rows.size(), result.rows.size());
    for (size_t j = 0; j < later.rows.size(); ++j) {
        EXPECT_TRUE(later.rows[j].memberNames.empty());
        EXPECT_EQ(dutyMemberNames(*s, later.rows[j]), result.rows[j].memberNames);
        EXPECT_EQ(withStoreTexts(*s, later.rows[j], SubIndex(*s, ymd(2005, 4, 6), ymd(2005, 4, 6)), ymd(2005, 4, 6)), result.rows[j]);
    }
    EXPECT_EQ(toUtf8(dutyViewText(result.rows)),
              "G\tD0\tH1\tB\t（番号9：未登録）\tB\n"
              "G\tD2\tH0\tA\n"
              "L\tE0\t開始日以前です\n");
}

TEST(DutyView, StopsAtTheFirstErrorKeepingTheRowsBefore) {
    auto s = viewStore();
    s->TobTable[1].StartDate = ymd(2005, 4, 1);
    s->TobTable[1].Interval = 0;
    auto result = dutyViewRows(*s, ymd(2005, 4, 6));
    EXPECT_EQ(result.rows.size(), 2u);
    ASSERT_TRUE(result.error);
    EXPECT_NE(toUtf8(*result.error).find("「L」の周期が0"), std::string::npos);
    // The stopped row's title and duty are known before its rotation is asked.
    ASSERT_TRUE(result.stopped);
    EXPECT_EQ(result.stopped->title, S("L"));
    EXPECT_EQ(result.stopped->duty, S("E0"));
    EXPECT_TRUE(result.stopped->teamName.empty());
    const OnDutyText text = onDutyText(*s, ymd(2005, 4, 6));
    EXPECT_EQ(text.text, dutyViewText(result.rows));
    EXPECT_EQ(text.error, result.error);
    // Before its start the same group is no error.
    EXPECT_FALSE(dutyViewRows(*s, ymd(2005, 3, 31)).error);

    s = viewStore();
    s->TobTable[0].HanMembers[0] = S("1,二");
    result = dutyViewRows(*s, ymd(2005, 4, 4));
    EXPECT_TRUE(result.rows.empty());
    EXPECT_EQ(onDutyText(*s, ymd(2005, 4, 4)).text, "");  // a half-written line is taken back
    ASSERT_TRUE(result.error);
    EXPECT_NE(toUtf8(*result.error).find("「G」の班「H0」のメンバー「二」が番号ではありません"), std::string::npos);
    EXPECT_EQ(dutyViewRows(*s, ymd(2005, 4, 4), MemberNames::Later).error, result.error);
}

TEST(DutyView, OnDutyInUtf8IsTheStoredTextConverted) {
    // Names converted once each and copied after must give what converting each line gives:
    // names ending in a lead byte (U+FFFD, whatever follows), in CR (CR LF is one LF at a line's
    // end), holding CR LF or a lone LF, bytes no character starts with, half-width katakana,
    // an empty name and a number past the member table; a line stopped by an error is taken back.
    // A name longer than the copy of a short one, and a list of thousands of bytes that names
    // members with and without a name all through it (its names go in one go, in room made for
    // the whole list, which a name-less member's own text takes from).
    std::vector<std::string> names = test::awkwardNames();
    names.push_back("");
    for (int i = 0; i < 45; ++i) names.back() += "\x82\xA0";
    std::string longList;
    for (int i = 0; i < 1500; ++i) longList += std::to_string(i % 14 + 1) + (i % 7 ? "," : ",,");
    for (const std::string& title : {std::string("G"), std::string("T\r"), std::string("\x81")}) {
        auto s = test::newStore();
        weekendCalendar(*s, ymd(2005, 3, 1), 300);
        for (size_t i = 0; i < names.size(); ++i) s->MemTable[i] = names[i];
        s->MemCount = static_cast<int>(names.size());
        addGroup(*s, "G", ymd(2005, 4, 4), 1, kUnitDays, 0,
                 {{"D0", "H0", "1,2"}, {"D1", "", "3,4,5,12"}, {"D2", "H2\r", ""}, {"D3", "H3", "6,7,8,9"},
                  {"D4", "H4", longList.c_str()}});
        s->TobTable[0].Title = title;
        s->TobTable[0].HanNames[3] = "\x82";
        for (const Date d : {ymd(2005, 4, 4), ymd(2005, 4, 5), ymd(2005, 4, 6), ymd(2005, 4, 7), ymd(2005, 4, 1)}) {
            const OnDutyText stored = onDutyText(*s, d);
            EXPECT_EQ(test::onDutyUtf8(*s, d), test::convertedOnDutyText(stored)) << toUtf8(title) << " " << d.text('-');
            EXPECT_EQ(test::wholeOnDuty(*s, d, TextEncoding::Utf8), test::convertedOnDutyText(stored)) << toUtf8(title);
        }
        s->TobTable[0].HanMembers[1] = S("3,二");
        const OnDutyText stored = onDutyText(*s, ymd(2005, 4, 5));
        ASSERT_TRUE(stored.error);
        EXPECT_EQ(test::onDutyUtf8(*s, ymd(2005, 4, 5)), test::convertedOnDutyText(stored));
        EXPECT_EQ(test::wholeOnDuty(*s, ymd(2005, 4, 5), TextEncoding::Utf8), (OnDutyText{"", stored.error}));
    }
}

TEST(DutyView, DayOutsideTheCalendarShowsNoTeam) {
    auto s = viewStore();
    const auto result = dutyViewRows(*s, ymd(2006, 1, 2));  // past the 300 loaded days
    ASSERT_EQ(result.rows.size(), 3u);
    EXPECT_TRUE(result.rows[0].outsideCalendar);
    EXPECT_EQ(result.rows[0].team, -1);
    EXPECT_EQ(result.rows[0].teamName, S("カレンダー範囲外です"));
    EXPECT_TRUE(result.rows[0].memberNames.empty());
    EXPECT_FALSE(result.rows[2].outsideCalendar);  // months need no calendar
    EXPECT_EQ(result.rows[2].teamName, S("K0"));
}

TEST(PersonView, MarksTheDutiesHeldByTheMembersTeam) {
    auto s = viewStore();
    struct Case {
        Date date;
        int member;
        std::vector<const char*> marks;  // per shown row
    } cases[] = {
        {ymd(2005, 4, 4), 0, {"当番", "", "開始前"}},
        {ymd(2005, 4, 6), 1, {"当番", "", "開始前"}},  // H1 holds row 0 in period 1
        {ymd(2005, 4, 6), 2, {"", "", "開始前"}},
        {ymd(2005, 5, 2), 0, {"", "当番", "当番"}},  // period 10: H0 holds row 2
        {ymd(2005, 4, 4), -1, {"", "", "開始前"}},  // nobody chosen
        {ymd(2006, 1, 2), 0, {"範囲外", "範囲外", "当番"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.text() + " member " + std::to_string(c.member));
        const auto result = personViewRows(*s, c.date, c.member);
        ASSERT_FALSE(result.error);
        ASSERT_EQ(result.rows.size(), c.marks.size());
        for (size_t i = 0; i < c.marks.size(); ++i) EXPECT_EQ(toUtf8(personMarkText(result.rows[i])), c.marks[i]) << i;
    }
}

TEST(PersonView, NumberZeroNeverMarksWhenNobodyIsChosen) {
    auto s = viewStore();
    s->TobTable[0].HanMembers[0] = "0";
    EXPECT_EQ(personViewRows(*s, ymd(2005, 4, 4), -1).rows[0].mark, PersonMark::None);
}

}  // namespace
}  // namespace rotamint
