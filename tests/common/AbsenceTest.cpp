// An absence across groups: the duties it lists, the covers it proposes and in what order, and
// the entries it records.
#include <gtest/gtest.h>

#include "DutyLines.h"
#include "RotationFixtures.h"
#include "substitutes/Absence.h"
#include "substitutes/Substitutes.h"
#include "text/Codec.h"

using namespace rotamint;
using namespace rotamint::test;

namespace {

// Members A..F; weekends are holidays; three groups in which A serves, counted on working days
// from Monday 2005-04-04:
//   当直  X by A, B and C in turn (the other rows have no duty)
//   掃除  D0 and D1 over teams {A, D}, {E}, {B, F} in turn, one a day
//   会議  Z by A all April (month unit), C's team holds no duty
std::unique_ptr<Store> absenceStore() {
    auto s = newStore();
    addMembers(*s, {"A", "B", "C", "D", "E", "F"});
    weekendCalendar(*s, ymd(2005, 4, 1), 60);
    addGroup(*s, "当直", ymd(2005, 4, 4), 1, kUnitDays, 1, {{"X", "a", "1"}, {"", "b", "2"}, {"", "c", "3"}});
    addGroup(*s, "掃除", ymd(2005, 4, 4), 1, kUnitDays, 1, {{"D0", "t0", "1,4"}, {"D1", "t1", "5"}, {"", "t2", "2,6"}});
    addGroup(*s, "会議", ymd(2005, 4, 1), 1, kUnitMonths, 0, {{"Z", "m0", "1"}, {"", "m1", "3"}});
    s->Subs.present = s->Subs.loaded = true;
    return s;
}

}  // namespace

TEST(Absence, ProposesTheFairestFreeCoverForEveryDutyInEveryGroup) {
    auto s = absenceStore();
    const AbsencePlan plan = planAbsence(*s, 1, ymd(2005, 4, 12), ymd(2005, 4, 15));
    // From the calendar's first day to the 11th, A, B and C held 当直 twice each, B also 掃除
    // four times, C nothing else: C covers 当直 on the 12th. In 掃除 only those whose team holds
    // no duty that day are free, and one who covers elsewhere that day comes last: F, then E,
    // then F. In 会議 C is the only one. On the 15th B and C have six duty-days each (C's
    // covers count) and served last on the 11th: the lower number, B, covers 当直.
    const std::vector<AbsenceDay> expected = {
        {0, ymd(2005, 4, 12), {0}, 3}, {1, ymd(2005, 4, 12), {0}, 6}, {2, ymd(2005, 4, 12), {0}, 3},
        {2, ymd(2005, 4, 13), {0}, 3},
        {1, ymd(2005, 4, 14), {1}, 5}, {2, ymd(2005, 4, 14), {0}, 3},
        {0, ymd(2005, 4, 15), {0}, 2}, {1, ymd(2005, 4, 15), {0}, 6}, {2, ymd(2005, 4, 15), {0}, 3},
    };
    EXPECT_EQ(plan.days, expected);
    EXPECT_EQ(toUtf8(absenceDutyText(*s, plan.days[4])), "掃除 D1");

    // Recorded as one edit: consecutive days of one cover as one entry; the views then show the
    // covers.
    EditResult e = recordAbsence(*s, plan, S("休暇"));
    ASSERT_TRUE(e.changed()) << e.message;
    ASSERT_EQ(s->Subs.entries.size(), 6u);
    EXPECT_EQ(s->Subs.entries[5], (Substitute{S("会議"), ymd(2005, 4, 12), ymd(2005, 4, 15), 1, 3, S("休暇")}));
    const std::string day12 = toUtf8(onDutyText(*s, ymd(2005, 4, 12)).text);
    EXPECT_NE(day12.find("当直\tX\ta\tC（A の代理）"), std::string::npos) << day12;
    EXPECT_NE(day12.find("掃除\tD0\tt0\tF（A の代理）\tD"), std::string::npos) << day12;
    // Planned again, every day has its cover.
    EXPECT_TRUE(planAbsence(*s, 1, ymd(2005, 4, 12), ymd(2005, 4, 15)).days.empty());
    // With 当直 alone B and C tie at two duty-days; B's last was on the 8th, C's on the 11th.
    auto one = absenceStore();
    one->TobCount = 1;
    EXPECT_EQ(planAbsence(*one, 1, ymd(2005, 4, 12), ymd(2005, 4, 15)).days,
              (std::vector<AbsenceDay>{{0, ymd(2005, 4, 12), {0}, 2}, {0, ymd(2005, 4, 15), {0}, 3}}));
    // A group whose teams all hold a duty has nobody free.
    auto full = absenceStore();
    full->TobTable[1].TobanNames[2] = S("D2");
    const AbsencePlan none = planAbsence(*full, 1, ymd(2005, 4, 12), ymd(2005, 4, 12));
    ASSERT_EQ(none.days.size(), 3u);
    EXPECT_EQ(none.days[1].cover, 0);
    EXPECT_EQ(recordAbsence(*full, none).entries.size(), 2u);
    // The user's choice of a cover who is away that day is refused as a whole.
    auto t = absenceStore();
    t->Subs.entries.push_back({S("当直"), ymd(2005, 4, 12), ymd(2005, 4, 12), 1, 3, {}});
    AbsencePlan changed = plan;
    const EditResult refused = recordAbsence(*t, changed);
    EXPECT_FALSE(refused.changed());
    EXPECT_EQ(t->Subs.entries.size(), 1u);
}
