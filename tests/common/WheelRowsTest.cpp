#include <gtest/gtest.h>

#include "TestSupport.h"
#include "text/UserError.h"
#include "views/WheelRows.h"

namespace rotamint {
namespace {

using test::S;

// One group of three rows counting every day from 2026-01-05, on a calendar of all of 2026.
struct Fixture {
    std::unique_ptr<Store> store = test::newStore();
    WheelRows rows;
    Fixture() {
        Date d = Date::fromCivil(2026, 1, 1);
        for (int i = 0; i < 365; ++i, d = d.addDays(1)) store->CalTable[static_cast<size_t>(i)] = {d.ymd(), 0};
        store->CalMax = 364;
        TobData& g = store->TobTable[0];
        g.Title = S("清掃");
        g.StartDate = Date::fromCivil(2026, 1, 5);
        g.Interval = 1;
        g.CycleUnit = kUnitDays;
        g.RowCount = 3;
        g.TobanNames = {S("教室"), "", S("階段")};
        g.HanMembers = {"1", "2,3", ""};
        store->TobCount = 1;
        store->MemTable[0] = S("佐藤");
        store->MemTable[1] = S("鈴木");
        store->MemTable[2] = S("高橋");
        store->MemCount = 3;
        for (auto& s : rows.DispToban) s = "old";
        for (auto& s : rows.DispMembers) s = "old";
    }
    TobData& group() { return store->TobTable[0]; }
    WheelState check(Date date, int index = 0) { return TobanCheck(*store, RotationIndex(*store), index, date, rows); }
};

TEST(TobanCheck, TeamsMoveUpOneRowPerPeriod) {
    struct Case {
        int day;  // of January 2026
        bool started;
        std::array<const char*, 3> members;
    };
    const Case cases[] = {
        {4, false, {"", "", ""}},      // the day before the start empties every row
        {5, true, {"1", "2,3", ""}},   // the start: every row keeps its own team
        {6, true, {"2,3", "", "1"}},   // a row without a duty name still gets its team
        {7, true, {"", "1", "2,3"}},
        {8, true, {"1", "2,3", ""}},
    };
    for (const Case& c : cases) {
        Fixture f;
        EXPECT_EQ(f.check(Date::fromCivil(2026, 1, c.day)) == WheelState::Shown, c.started) << c.day;
        for (size_t r = 0; r < 3; ++r) {
            EXPECT_EQ(f.rows.DispMembers[r], c.members[r]) << c.day << " row " << r;
            EXPECT_EQ(f.rows.DispToban[r], c.started ? f.group().TobanNames[r] : "") << c.day << " row " << r;
        }
        // Rows beyond the group are left alone.
        EXPECT_EQ(f.rows.DispToban[3], "old");
        EXPECT_EQ(f.rows.DispMembers[3], "old");
    }
}

TEST(TobanCheck, ADayOutsideTheCalendarShowsNoNames) {
    Fixture f;  // the calendar ends on 2026-12-31
    EXPECT_EQ(f.check(Date::fromCivil(2027, 1, 4)), WheelState::OutsideCalendar);
    EXPECT_EQ(f.rows.DispToban[0], "");
    EXPECT_EQ(f.rows.DispMembers[1], "");
    EXPECT_EQ(wheelDescription(f.group(), WheelState::OutsideCalendar, f.rows, f.store->MemTable),
              S("カレンダーの範囲外の日付のため、当番を表示できません。"));
    f.group().CycleUnit = kUnitMonths;  // months need no calendar
    EXPECT_EQ(f.check(Date::fromCivil(2027, 1, 4)), WheelState::Shown);
    EXPECT_EQ(f.rows.DispToban[0], S("教室"));
}

TEST(TobanCheck, ZeroCycleThrowsAndKeepsTheRows) {
    Fixture f;
    f.group().Interval = 0;
    EXPECT_THROW(f.check(Date::fromCivil(2026, 1, 5)), UserError);
    EXPECT_EQ(f.rows.DispToban[0], "old");
    // Before the start, or without rows, nothing is divided.
    EXPECT_NO_THROW(f.check(Date::fromCivil(2026, 1, 4)));
    f.group().RowCount = 0;
    EXPECT_NO_THROW(f.check(Date::fromCivil(2026, 1, 5)));
}

TEST(TobanCheck, IndexOutsideTheGroupsDoesNothing) {
    Fixture f;
    for (int index : {-1, 1, 100, 101}) {
        f.check(Date::fromCivil(2026, 1, 5), index);
        EXPECT_EQ(f.rows.DispToban[0], "old") << index;
    }
}

TEST(WheelDescription, StatesEachDutyWithItsMembers) {
    Fixture f;
    f.group().HanMembers[2] = "3,x,9";
    const Date day = Date::fromCivil(2026, 1, 6);
    const WheelState started = f.check(day);
    EXPECT_EQ(wheelAccessibleName(f.group(), day), S("清掃 2026/01/06 の当番"));
    EXPECT_EQ(wheelDescription(f.group(), started, f.rows, f.store->MemTable),
              S("教室: 鈴木、高橋\n（当番名なし）: 高橋、？x\n階段: 佐藤"));

    const Date before = Date::fromCivil(2026, 1, 1);
    EXPECT_EQ(wheelDescription(f.group(), f.check(before), f.rows, f.store->MemTable),
              S("開始日より前のため、当番はまだありません。"));
    // The board says the same in words; with names shown it says nothing.
    EXPECT_EQ(wheelNotice(f.group(), f.check(before)), S("開始日より前のため、当番はまだありません。"));
    EXPECT_EQ(wheelNotice(f.group(), started), "");

    f.group().RowCount = 1;
    f.group().HanMembers[0] = "";
    EXPECT_EQ(wheelDescription(f.group(), f.check(Date::fromCivil(2026, 1, 5)), f.rows, f.store->MemTable),
              S("教室: メンバーなし"));
}

TEST(WheelSubstitutes, ListsThePlacesTakenThatDay) {
    Fixture f;
    const Date d6 = Date::fromCivil(2026, 1, 6), d7 = Date::fromCivil(2026, 1, 7);
    // On the 6th: 教室 has 鈴木, 高橋; the unnamed row 高橋; 階段 佐藤.
    f.store->Subs.entries = {
        {S("清　掃"), d6, d6, 2, 1, S("出張")},  // the title matched without its spaces
        {S("清掃"), d6, d7, 1, 3, ""},
        {S("清掃"), d6, d6, 3, 1, ""},           // 高橋 again: the later entry for the same day wins
        {S("清掃"), d6, d6, 3, 2, ""},
        {S("別の当番"), d6, d6, 2, 3, ""},
    };
    f.store->Subs.present = f.store->Subs.loaded = true;
    EXPECT_EQ(wheelSubstituteLines(*f.store, 0, d6, f.check(d6), f.rows),
              (std::vector<std::string>{S("教室: 佐藤（鈴木 の代理）"), S("教室: 鈴木（高橋 の代理）"),
                                        S("階段: 高橋（佐藤 の代理）")}));

    struct Case {
        const char* what;
        Date day;
        int group;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // On the 7th 佐藤 is in the unnamed row only: no duty, no line.
        {"unnamed row", d7, 0, {}},
        {"no entry that day", Date::fromCivil(2026, 1, 8), 0, {}},
        {"before the start", Date::fromCivil(2026, 1, 2), 0, {}},
        {"outside the calendar", Date::fromCivil(2027, 3, 1), 0, {}},
        {"no such group", d6, 1, {}},
    };
    for (const Case& c : cases) {
        const WheelState state = f.check(c.day, c.group);
        EXPECT_EQ(wheelSubstituteLines(*f.store, c.group, c.day, state, f.rows), c.lines) << c.what;
    }
}

}  // namespace
}  // namespace rotamint
