// Substitutes: the rule as the views and exports apply it, its lookup, "daiko.txt" and the member
// save that renumbers it.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>

#include "editing/MemberEditing.h"
#include "files/CalendarFile.h"
#include "files/GroupFile.h"
#include "files/MemberFile.h"
#include "files/SubstituteFile.h"
#include "substitutes/DutyRange.h"
#include "rotation/Rotation.h"
#include "rotation/TeamMembers.h"
#include "substitutes/Substitutes.h"
#include "views/ViewRows.h"
#include "DutyLines.h"
#include "RotationFixtures.h"

using namespace rotamint;
using namespace rotamint::test;

namespace {

Substitute sub(const char* group, Date from, Date to, int32_t a, int32_t b) { return {S(group), from, to, a, b, {}}; }

// Members A..E; calendar from 2005-04-01 with weekend holidays; a day group "G" from Monday
// 2005-04-04 (1 day, every day counts) whose rows D0..D2 go to teams of 1, 2 and 3 in turn, a
// group "T" whose teams list member 1 twice and in two teams, and a month group "M".
std::unique_ptr<Store> subStore() {
    auto s = newStore();
    addMembers(*s, {"A", "B", "C", "D", "E"});
    weekendCalendar(*s, ymd(2005, 4, 1), 120);
    addGroup(*s, "G", ymd(2005, 4, 4), 1, kUnitDays, 0, {{"D0", "H0", "1"}, {"D1", "H1", "2"}, {"D2", "H2", "3"}});
    addGroup(*s, "T", ymd(2005, 4, 4), 1, kUnitDays, 0, {{"X", "P", "1,4,1"}, {"Y", "Q", "1,5"}});
    addGroup(*s, "M", ymd(2005, 4, 1), 1, kUnitMonths, 0, {{"Z0", "M0", "1"}, {"Z1", "M1", "2"}});
    s->Subs.present = s->Subs.loaded = true;
    return s;
}

std::string onDuty(const Store& s, Date d) {
    auto r = onDutyText(s, d);
    EXPECT_FALSE(r.error);
    return toUtf8(r.text);
}

}  // namespace

TEST(Substitutes, TheRuleInTheViewsAndOnDuty) {
    const Date apr4 = ymd(2005, 4, 4);
    struct Case {
        const char* what;
        std::vector<Substitute> entries;
        Date date;
        const char* expected;  // the on-duty text, UTF-8
    };
    const char* plain5 = "G\tD0\tH2\tC\nG\tD1\tH0\tA\nG\tD2\tH1\tB\nT\tX\tP\tA\tD\tA\nT\tY\tQ\tA\tE\nM\tZ0\tM0\tA\nM\tZ1\tM1\tB\n";
    const Case cases[] = {
        {"no entries", {}, apr4.addDays(2), plain5},
        {"a range covers its inner day",
         {sub("G", apr4.addDays(1), apr4.addDays(3), 1, 4)},
         apr4.addDays(2),
         "G\tD0\tH2\tC\nG\tD1\tH0\tD（A の代理）\nG\tD2\tH1\tB\nT\tX\tP\tA\tD\tA\nT\tY\tQ\tA\tE\nM\tZ0\tM0\tA\nM\tZ1\tM1\tB\n"},
        {"a range ends on its last day", {sub("G", apr4, apr4.addDays(1), 1, 4)}, apr4.addDays(2), plain5},
        {"a member on two teams, twice in one: every place taken, in the named group only",
         {sub("T", apr4.addDays(2), apr4.addDays(2), 1, 3)},
         apr4.addDays(2),
         "G\tD0\tH2\tC\nG\tD1\tH0\tA\nG\tD2\tH1\tB\nT\tX\tP\tC（A の代理）\tD\tC（A の代理）\n"
         "T\tY\tQ\tC（A の代理）\tE\nM\tZ0\tM0\tA\nM\tZ1\tM1\tB\n"},
        {"a month group", {sub("M", apr4.addDays(2), apr4.addDays(2), 2, 5)}, apr4.addDays(2),
         "G\tD0\tH2\tC\nG\tD1\tH0\tA\nG\tD2\tH1\tB\nT\tX\tP\tA\tD\tA\nT\tY\tQ\tA\tE\nM\tZ0\tM0\tA\nM\tZ1\tM1\tE（B の代理）\n"},
        {"the later of two overlapping entries wins",
         {sub("G", apr4, apr4.addDays(9), 1, 4), sub("G", apr4.addDays(2), apr4.addDays(2), 1, 5)},
         apr4.addDays(2),
         "G\tD0\tH2\tC\nG\tD1\tH0\tE（A の代理）\nG\tD2\tH1\tB\nT\tX\tP\tA\tD\tA\nT\tY\tQ\tA\tE\nM\tZ0\tM0\tA\nM\tZ1\tM1\tB\n"},
        {"a title with spaces of either width names the group",
         {sub(" G　", apr4.addDays(2), apr4.addDays(2), 2, 4)},
         apr4.addDays(2),
         "G\tD0\tH2\tC\nG\tD1\tH0\tA\nG\tD2\tH1\tD（B の代理）\nT\tX\tP\tA\tD\tA\nT\tY\tQ\tA\tE\nM\tZ0\tM0\tA\nM\tZ1\tM1\tB\n"},
        {"an unknown group changes nothing", {sub("H", apr4, apr4.addDays(9), 1, 4)}, apr4.addDays(2), plain5},
        {"before the start nothing is shown to replace",
         {sub("G", ymd(2005, 4, 1), ymd(2005, 4, 3), 1, 4)},
         ymd(2005, 4, 3),
         "G\tD0\t開始日以前です\nG\tD1\t開始日以前です\nG\tD2\t開始日以前です\nT\tX\t開始日以前です\nT\tY\t開始日以前です\n"
         "M\tZ0\tM0\tA\nM\tZ1\tM1\tB\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = subStore();
        s->Subs.entries = c.entries;
        EXPECT_EQ(onDuty(*s, c.date), c.expected);
        // The duty view's rows say the same, also when their names are read later.
        const auto now = dutyViewRows(*s, c.date);
        EXPECT_EQ(toUtf8(dutyViewText(now.rows)), c.expected);
        const auto later = dutyViewRows(*s, c.date, MemberNames::Later);
        ASSERT_EQ(later.rows.size(), now.rows.size());
        const SubIndex subs(*s, c.date, c.date);
        for (size_t i = 0; i < now.rows.size(); ++i) EXPECT_EQ(withStoreTexts(*s, later.rows[i], subs, c.date), now.rows[i]);
    }
}

TEST(Substitutes, ThePersonViewMarksCoveringAndAway) {
    auto s = subStore();
    const Date d = ymd(2005, 4, 6);  // G: D0 by team 3, D1 by team 1 (A), D2 by team 2
    s->Subs.entries = {sub("G", d, d, 1, 4)};
    auto marks = [&](int member) {
        std::string out;
        for (const auto& row : personViewRows(*s, d, member).rows)
            if (row.group == 0) out += toUtf8(personMarkText(row)) + "|";
        return out;
    };
    EXPECT_EQ(marks(0), "|代理あり||");  // A: away from D1
    EXPECT_EQ(marks(3), "|代理||");      // D: covers D1
    EXPECT_EQ(marks(1), "||当番|");
    const auto rows = personViewRows(*s, d, 3).rows;
    EXPECT_EQ(rows[1].mark, PersonMark::Covering);
    EXPECT_EQ(rows[1].other, 1);
    // Whom the mark is about, for the tooltip and screen readers.
    EXPECT_EQ(toUtf8(personMarkDetail(*s, rows[1])), "A の代理で当番");
    EXPECT_EQ(toUtf8(personMarkDetail(*s, personViewRows(*s, d, 0).rows[1])), "D が代理で当番");
    EXPECT_EQ(personMarkDetail(*s, personViewRows(*s, d, 1).rows[2]), "");
}

TEST(Substitutes, TallyMovesTheCoveredDaysAndCountsThem) {
    auto s = subStore();
    const Date from = ymd(2005, 4, 4), to = ymd(2005, 4, 10);
    const DutyTally before = tallyDuties(*s, from, to);
    EXPECT_TRUE(before.coveredForOthers.empty() == false);  // the folder has the file: the columns exist
    // A on D1 of G on the 6th (a working day) and the range 8th-9th (a weekend: A holds D2 on the 8th
    // and D0 on the 9th... only the days A's team holds a named duty move).
    s->Subs.entries = {sub("G", ymd(2005, 4, 6), ymd(2005, 4, 6), 1, 4), sub("G", ymd(2005, 4, 9), ymd(2005, 4, 9), 1, 5)};
    const DutyTally after = tallyDuties(*s, from, to);
    EXPECT_EQ(after.counts[0][0].working, before.counts[0][0].working - 1);
    EXPECT_EQ(after.counts[0][0].holiday, before.counts[0][0].holiday - 1);
    EXPECT_EQ(after.counts[3][0].working, before.counts[3][0].working + 1);
    EXPECT_EQ(after.counts[4][0].holiday, before.counts[4][0].holiday + 1);
    EXPECT_EQ(after.coveredByOthers[0], 2);
    EXPECT_EQ(after.coveredForOthers[3], 1);
    EXPECT_EQ(after.coveredForOthers[4], 1);
    // An entry that names A as A's own cover moves nothing, also where A is listed twice.
    s->Subs.entries = {sub("G", ymd(2005, 4, 6), ymd(2005, 4, 6), 1, 1), sub("T", ymd(2005, 4, 6), ymd(2005, 4, 6), 1, 1)};
    EXPECT_EQ(tallyDuties(*s, from, to).counts, before.counts);
    EXPECT_EQ(tallyDuties(*s, from, to).coveredByOthers, before.coveredByOthers);
    EXPECT_EQ(tallyDuties(*s, from, to).coveredForOthers, before.coveredForOthers);
    // A folder without the file has no such columns.
    s->Subs = SubTable{};
    EXPECT_TRUE(tallyDuties(*s, from, to).coveredForOthers.empty());
}

TEST(Substitutes, StretchesLeaveOutAwayDaysAndAddCoveredOnes) {
    auto s = subStore();
    // G, day unit, one day a period: A (team row 0) holds D0 on the 4th, D2 on the 5th, D1 on the 6th...
    s->Subs.entries = {sub("G", ymd(2005, 4, 5), ymd(2005, 4, 5), 1, 4)};
    const auto a = memberStretches(*s, 0, ymd(2005, 4, 4), ymd(2005, 4, 6));
    for (const DutyStretch& st : a) EXPECT_FALSE(st.group == 0 && st.first <= ymd(2005, 4, 5) && ymd(2005, 4, 5) <= st.last);
    auto d = memberStretches(*s, 3, ymd(2005, 4, 4), ymd(2005, 4, 6));
    std::erase_if(d, [](const DutyStretch& st) { return st.group != 0; });  // D's own team is in T
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0], (DutyStretch{0, 2, 0, ymd(2005, 4, 5), ymd(2005, 4, 5), true, {1}}));
}

namespace {

// The rule written out the plain way, apart from the index and the fast paths: on a day, in a
// named row, each place of the listed team is served by the cover of the latest entry naming
// that place's member, group and day, else by the member; a member who serves in one or more
// places of the row holds one duty-day there.
struct ModelDuty {
    int group, row, team;
    Date day;
    std::vector<int64_t> serving;  // distinct
    std::vector<std::pair<int64_t, int64_t>> places;  // listed, serving
};
std::vector<ModelDuty> modelDuties(const Store& s, Date from, Date to) {
    std::vector<ModelDuty> out;
    const RotationIndex cal(s);
    for (int g = 0; g < s.TobCount; ++g) {
        const TobData& group = s.TobTable[static_cast<size_t>(g)];
        for (Date d = from; d <= to; d = d.addDays(1)) {
            if (d < group.StartDate || !cal.isLoaded(d)) continue;
            const Rotation rot = RotationAt(group, cal, d);
            for (int r = 0; r < group.RowCount; ++r) {
                if (group.TobanNames[static_cast<size_t>(r)].empty()) continue;
                ModelDuty duty{g, r, HanIndex(group, r, rot.offset), d, {}, {}};
                for (const int64_t n : teamMemberNumbers(group, duty.team)) {
                    int64_t serving = n;
                    for (const Substitute& e : s.Subs.entries)
                        if (substituteGroupIndex(s, e.group) == g && e.absent == n && e.from <= d && d <= e.to) serving = e.cover;
                    duty.places.emplace_back(n, serving);
                    if (std::find(duty.serving.begin(), duty.serving.end(), serving) == duty.serving.end())
                        duty.serving.push_back(serving);
                }
                out.push_back(std::move(duty));
            }
        }
    }
    return out;
}

bool listedIn(const ModelDuty& d, int64_t m) {
    for (const auto& [listed, serving] : d.places)
        if (listed == m && serving == m) return true;
    return false;
}

}  // namespace

TEST(Substitutes, EveryOutputAgreesWithThePlainRule) {
    // Fixed cases first, where the outputs once disagreed, then seeded random folders.
    const Date wed = ymd(2005, 4, 6);
    struct Case {
        const char* what;
        std::vector<Substitute> entries;
    };
    std::vector<Case> cases = {
        {"covering two people in one duty on one day is one duty-day", {sub("T", wed, wed, 1, 3), sub("T", wed, wed, 4, 3)}},
        {"away in one place and covering another's place in the same duty is serving",
         {sub("T", wed, wed, 1, 2), sub("T", wed, wed, 4, 1)}},
        {"covering someone in one's own team", {sub("G", wed, wed.addDays(3), 1, 2), sub("T", wed, wed, 5, 4)}},
        {"a later entry takes the place from an earlier cover", {sub("G", wed, wed.addDays(5), 2, 4), sub("G", wed, wed, 2, 5)}},
        {"a month group and a weekend", {sub("M", wed, wed.addDays(4), 2, 3), sub("G", wed.addDays(3), wed.addDays(4), 3, 1)}},
        {"a cover outside the member table", {sub("G", wed, wed, 1, 9), sub("T", wed, wed, 4, 0)}},
        {"two members covering each other in one duty", {sub("T", wed, wed, 1, 4), sub("T", wed, wed, 4, 1)}},
    };
    std::mt19937 rng(26);
    for (int k = 0; k < 12; ++k) {
        Case c{"random", {}};
        const int n = 1 + static_cast<int>(rng() % 30);
        for (int i = 0; i < n; ++i) {
            const Date from = ymd(2005, 4, 1).addDays(static_cast<int32_t>(rng() % 20));
            const int32_t a = static_cast<int32_t>(1 + rng() % 5);
            int32_t b = static_cast<int32_t>(1 + rng() % 5);
            if (b == a) b = b % 5 + 1;
            c.entries.push_back(sub(rng() % 3 == 0 ? "G" : rng() % 2 ? "T" : "M", from,
                                    from.addDays(static_cast<int32_t>(rng() % 4)), a, b));
        }
        cases.push_back(std::move(c));
    }
    const Date from = ymd(2005, 4, 4), to = ymd(2005, 4, 24);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = subStore();
        s->Subs.entries = c.entries;
        const std::vector<ModelDuty> model = modelDuties(*s, from, to);
        const RotationIndex cal(*s);
        const DutyTally tally = tallyDuties(*s, from, to);
        for (int m = 1; m <= 5; ++m) {
            SCOPED_TRACE(m);
            // tally: one duty-day per duty the member serves in, per group and kind of day.
            std::vector<DutyCount> counts(3);
            // ics: the days of the member's stretches, own or covering.
            std::set<std::tuple<int, int, int32_t, bool>> days;
            int64_t coveredFor = 0, coveredBy = 0;
            for (const ModelDuty& d : model) {
                bool covers = false, isCovered = false;
                for (const auto& [listed, serving] : d.places) {
                    covers = covers || (serving == m && listed != m);
                    isCovered = isCovered || (listed == m && serving != m);
                }
                coveredFor += covers;
                coveredBy += isCovered;
                if (std::find(d.serving.begin(), d.serving.end(), m) == d.serving.end()) continue;
                const bool holiday = s->CalTable[static_cast<size_t>(cal.position(d.day))].Holiday == 1;
                (holiday ? counts[static_cast<size_t>(d.group)].holiday : counts[static_cast<size_t>(d.group)].working)++;
                if (!holiday) days.emplace(d.group, d.row, d.day.serial(), !listedIn(d, m));
            }
            EXPECT_EQ(tally.counts[static_cast<size_t>(m - 1)], counts);
            EXPECT_EQ(tally.coveredForOthers[static_cast<size_t>(m - 1)], coveredFor);
            EXPECT_EQ(tally.coveredByOthers[static_cast<size_t>(m - 1)], coveredBy);
            std::set<std::tuple<int, int, int32_t, bool>> stretchDays;
            for (const DutyStretch& st : memberStretches(*s, m - 1, from, to))
                for (Date d = std::max(st.first, from); d <= std::min(st.last, to); d = d.addDays(1))
                    EXPECT_TRUE(stretchDays.emplace(st.group, st.row, d.serial(), st.covering).second) << d.text();
            EXPECT_EQ(stretchDays, days);
            // The view by person marks the member where the member serves.
            for (Date d = from; d <= to; d = d.addDays(1)) {
                const auto rows = personViewRows(*s, d, m - 1).rows;
                for (const ModelDuty& md : model) {
                    if (!(md.day == d)) continue;
                    const bool serves = std::find(md.serving.begin(), md.serving.end(), m) != md.serving.end();
                    for (const PersonViewRow& row : rows)
                        if (row.group == md.group && row.row == md.row) {
                            EXPECT_EQ(row.mark == PersonMark::OnDuty || row.mark == PersonMark::Covering, serves)
                                << d.text() << " " << md.group << "/" << md.row;
                        }
                }
            }
        }
        // The view by duty and on-duty name who serves in every place.
        for (Date d = from; d <= to; d = d.addDays(1)) {
            const auto rows = dutyViewRows(*s, d).rows;
            for (const ModelDuty& md : model) {
                if (!(md.day == d)) continue;
                for (const DutyViewRow& row : rows) {
                    if (row.group != md.group || row.row != md.row) continue;
                    ASSERT_EQ(row.memberNames.size(), md.places.size());
                    for (size_t i = 0; i < md.places.size(); ++i) {
                        const auto [listed, serving] = md.places[i];
                        EXPECT_EQ(row.memberNames[i], listed == serving ? memberNameText(*s, listed) : coverNameText(*s, serving, listed));
                    }
                }
            }
        }
    }
}

// The tally finds the teams of the members an entry names from the lists it reads for its own
// counts, and passes over a team that holds no duty in the range (its list is not read then);
// numbers outside the member table are looked for in the lists. Short ranges on a group with an
// unnamed row meet all of these.
TEST(Substitutes, TallyAgreesWithThePlainRuleOverShortRanges) {
    std::mt19937 rng(2026);
    for (int k = 0; k < 40; ++k) {
        auto s = subStore();
        addGroup(*s, "U", ymd(2005, 4, 4), 1, kUnitDays, 0,
                 {{"D0", "H0", "1,2"}, {"", "H1", "3"}, {"D2", "H2", "4,1,6"}, {"", "H3", "5,2"}});
        const int n = 1 + static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i) {
            const Date from = ymd(2005, 4, 3).addDays(static_cast<int32_t>(rng() % 12));
            // Now and then a number outside the member table, or a member covering themself.
            const int32_t a = static_cast<int32_t>(rng() % 8 == 0 ? 6 + rng() % 2 : 1 + rng() % 5);
            int32_t b = static_cast<int32_t>(rng() % 8 == 0 ? rng() % 8 : 1 + rng() % 5);
            if (b == a && rng() % 4 != 0) b = b % 5 + 1;
            const char* groups[] = {"U", "U", "G", "T"};
            s->Subs.entries.push_back(sub(groups[rng() % 4], from, from.addDays(static_cast<int32_t>(rng() % 3)), a, b));
        }
        const Date from = ymd(2005, 4, 4).addDays(static_cast<int32_t>(rng() % 10)),
                   to = from.addDays(static_cast<int32_t>(rng() % 4));
        SCOPED_TRACE(from.text() + " " + to.text());
        const RotationIndex cal(*s);
        const DutyTally tally = tallyDuties(*s, from, to);
        const std::vector<ModelDuty> model = modelDuties(*s, from, to);
        for (int m = 1; m <= 5; ++m) {
            std::vector<DutyCount> counts(4);
            int64_t coveredFor = 0, coveredBy = 0;
            for (const ModelDuty& d : model) {
                bool covers = false, isCovered = false;
                for (const auto& [listed, serving] : d.places) {
                    covers = covers || (serving == m && listed != m);
                    isCovered = isCovered || (listed == m && serving != m);
                }
                coveredFor += covers;
                coveredBy += isCovered;
                if (std::find(d.serving.begin(), d.serving.end(), m) == d.serving.end()) continue;
                const bool holiday = s->CalTable[static_cast<size_t>(cal.position(d.day))].Holiday == 1;
                (holiday ? counts[static_cast<size_t>(d.group)].holiday : counts[static_cast<size_t>(d.group)].working)++;
            }
            EXPECT_EQ(tally.counts[static_cast<size_t>(m - 1)], counts) << m;
            EXPECT_EQ(tally.coveredForOthers[static_cast<size_t>(m - 1)], coveredFor) << m;
            EXPECT_EQ(tally.coveredByOthers[static_cast<size_t>(m - 1)], coveredBy) << m;
        }
    }
}

TEST(Substitutes, TheTitleLookupFindsWhatTheLinearSearchFinds) {
    // Titles that differ in one byte only, at either end or in the middle, of every length up to
    // 21 bytes (up to 16 they are compared as two words), in both widths of space and unknown,
    // asked twice each: the lookup's table grows on the way.
    auto s = newStore();
    addMembers(*s, {"A"});
    weekendCalendar(*s, ymd(2005, 4, 1), 10);
    std::vector<std::string> titles = {"掃除 当番", "掃除　当番", "掃除当番", "", " ", "　"};  // UTF-8
    for (int n = 1; n <= 20; ++n)
        for (const char c : {'a', 'b', 'c'}) {
            titles.push_back(std::string(static_cast<size_t>(n), 'x') + c);
            titles.push_back(c + std::string(static_cast<size_t>(n), 'x'));
            titles.push_back(std::string(static_cast<size_t>(n / 2), 'x') + c + std::string(static_cast<size_t>(n - n / 2), 'x'));
        }
    for (size_t i = 0; i < titles.size(); i += 3)
        addGroup(*s, titles[i].c_str(), ymd(2005, 4, 4), 1, kUnitDays, 0, {{"D", "H", "1"}});
    GroupTitleLookup lookup(*s);
    for (int pass = 0; pass < 2; ++pass)
        for (const std::string& t : titles) EXPECT_EQ(lookup(S(t.c_str())), substituteGroupIndex(*s, S(t.c_str()))) << t;
}

TEST(Substitutes, TheLookupAgreesWithTheLinearRule) {
    // The index answers by group, day and member from sorted spans; the rule is "the latest entry
    // in table order that names the group, the member and a range holding the day".
    auto s = subStore();
    std::mt19937 rng(7);
    for (int i = 0; i < 400; ++i) {
        const Date from = ymd(2005, 4, 1).addDays(static_cast<int32_t>(rng() % 60));
        s->Subs.entries.push_back(sub(rng() % 2 ? "G" : "M", from, from.addDays(static_cast<int32_t>(rng() % 8)),
                                      static_cast<int32_t>(1 + rng() % 5), static_cast<int32_t>(1 + rng() % 5)));
    }
    const SubIndex all(*s);
    const SubIndex window(*s, ymd(2005, 4, 20), ymd(2005, 4, 25));
    for (int g : {0, 2})
        for (int day = 0; day < 70; ++day)
            for (int m = 1; m <= 5; ++m) {
                const Date d = ymd(2005, 4, 1).addDays(day);
                int expected = -1;
                for (size_t i = 0; i < s->Subs.entries.size(); ++i) {
                    const Substitute& e = s->Subs.entries[i];
                    if (substituteGroupIndex(*s, e.group) == g && e.absent == m && e.from <= d && d <= e.to)
                        expected = static_cast<int>(i);
                }
                ASSERT_EQ(all.find(g, d, m), expected) << g << " " << d.text() << " " << m;
                if (ymd(2005, 4, 20) <= d && d <= ymd(2005, 4, 25)) {
                    ASSERT_EQ(window.find(g, d, m), expected);
                }
            }
}

TEST(Substitutes, NoTeamThatNamesSomeoneAwayIsPassedOver) {
    // The views skip the lookups for a team whose list cannot name anyone away that day; the
    // answer may be a needless "may", never a wrong "cannot".
    auto s = subStore();
    const Date day = ymd(2005, 4, 6);
    s->Subs.entries = {sub("G", day, day, 7, 2), sub("G", day, day, 1234, 2), sub("G", day, day, -3, 2)};
    const SubIndex subs(*s, day, day);
    const struct {
        const char* list;
        bool mayName;
    } cases[] = {{"7", true},     {"007", true}, {"1,0007,3", true}, {"5,1234", true}, {"1, 7", true},
                 {"７", true},    {"1,2,3", false}, {"", false},     {"12,34", false}, {"-3", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        if (c.mayName) EXPECT_TRUE(subs.listMayName(0, S(c.list)));
        else EXPECT_FALSE(subs.listMayName(0, S(c.list)));
    }
    EXPECT_FALSE(subs.listMayName(1, "7"));  // a group without entries that day
    // A member written with leading zeros is covered like any other.
    s->Subs.entries = {sub("G", day, day, 1, 4)};
    const std::string plain = onDuty(*s, day);
    s->TobTable[0].HanMembers[0] = "0001";
    EXPECT_NE(plain.find("D（A の代理）"), std::string::npos);
    EXPECT_EQ(onDuty(*s, day), plain);
}

TEST(Substitutes, ReturnDayIsBsNextTurnWithoutA) {
    auto s = newStore();
    addMembers(*s, {"A", "B", "C"});
    weekendCalendar(*s, ymd(2005, 4, 1), 60);
    // One member a day, holidays skipped: A on Mon 4th, B on Tue 5th, C on Wed 6th, A on Thu 7th...
    addGroup(*s, "G", ymd(2005, 4, 4), 1, kUnitDays, 1, {{"D", "a", "1"}, {"", "b", "2"}, {"", "c", "3"}});
    EXPECT_EQ(proposeReturnDay(*s, 0, 1, 2, ymd(2005, 4, 4)), ymd(2005, 4, 5));
    EXPECT_EQ(proposeReturnDay(*s, 0, 1, 3, ymd(2005, 4, 7)), ymd(2005, 4, 11));  // past the weekend
    EXPECT_EQ(proposeReturnDay(*s, 0, 1, 4, ymd(2005, 4, 4)), std::nullopt);      // nobody's turn
}

TEST(SubstituteFile, RoundTripsByteForByteAndReportsJunk) {
    TempDir dir;
    const std::string good = S("[日付]:2026/04/15[まで]:2026/04/15[本人]:3[代理]:5[メモ]:出張[グループ]:掃除当番\r\n"
                               "[日付]:2026/04/16[まで]:2026/04/20[本人]:12[代理]:1[グループ]:[会議]ー室 [メモ]:x\r\n");
    dir.write("daiko.txt", good);
    auto s = newStore();
    ASSERT_TRUE(SubLoad(*s, dir.path()).ok());
    ASSERT_EQ(s->Subs.entries.size(), 2u);
    EXPECT_EQ(s->Subs.entries[0], (Substitute{S("掃除当番"), Date::fromCivil(2026, 4, 15), Date::fromCivil(2026, 4, 15), 3, 5, S("出張")}));
    EXPECT_EQ(s->Subs.entries[1].group, S("[会議]ー室 [メモ]:x"));  // the title runs to the line's end
    EXPECT_EQ(substituteBytes(s->Subs), good);
    ASSERT_TRUE(SubSave(*s, dir.path()).ok());
    EXPECT_EQ(dir.read("daiko.txt"), good);

    struct Junk {
        const char* line;
        const char* reason;
    };
    const Junk junk[] = {
        {"2026/04/15,3,5", "[日付]: で始まっていません"},
        {"[日付]:2026/02/30[まで]:2026/03/01[本人]:3[代理]:5[グループ]:G", "実在する日付ではありません"},
        // A byte below '0', above '9' and a full-width digit where a digit stands.
        {"[日付]:2026/0!/15[まで]:2026/04/15[本人]:3[代理]:5[グループ]:G", "日付が YYYY/MM/DD の形"},
        {"[日付]:2026/04/15[まで]:20a6/04/15[本人]:3[代理]:5[グループ]:G", "[まで]: が YYYY/MM/DD の形"},
        {"[日付]:2026/04/１[まで]:2026/04/15[本人]:3[代理]:5[グループ]:G", "日付が YYYY/MM/DD の形"},
        {"[日付]:2026/04/15[まで]:2026/04/14[本人]:3[代理]:5[グループ]:G", "より前です"},
        {"[日付]:2026/04/15[まで]:2026/04/15[本人]:3[代理]:3[グループ]:G", "同じメンバーです"},
        {"[日付]:2026/04/15[まで]:2026/04/15[本人]:x[代理]:3[グループ]:G", "[本人]: がメンバー番号ではありません"},
        {"[日付]:2026/04/15[まで]:2026/04/15[本人]:0[代理]:3[グループ]:G", "[本人]: がメンバー番号ではありません"},
        {"[日付]:2026/04/15[まで]:2026/04/15[本人]:1[代理]:3", "[グループ]: がありません"},
    };
    for (const Junk& j : junk) {
        SCOPED_TRACE(j.line);
        dir.write("daiko.txt", good + S(j.line) + "\r\n");
        const StoreResult r = SubLoad(*s, dir.path());
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(s->Subs.entries.size(), 2u);
        ASSERT_EQ(s->SubFile.notKept.size(), 1u);
        EXPECT_NE(s->SubFile.notKept[0].find(S("3行目")), std::string::npos);
        EXPECT_NE(s->SubFile.notKept[0].find(S(j.reason)), std::string::npos) << toUtf8(s->SubFile.notKept[0]);
        // Nothing is written back worse than it was read, unless the user agrees.
        EXPECT_EQ(SubSave(*s, dir.path()).kind, StoreResult::Kind::LostAtLoad);
        EXPECT_EQ(dir.read("daiko.txt"), good + S(j.line) + "\r\n");
    }
}

// Lines as the program writes them are read by a reader of their own (no key searched for); it
// must take only lines the full reader reads, and read them to the same entry.
TEST(SubstituteFile, AWrittenLineReadsAsTheFullReaderReadsIt) {
    std::mt19937 rng(26);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Titles also longer than what the load looks at before a line's end is found, and one
    // with a lone LF (part of the line).
    const std::string titles[] = {S("掃除当番"), "", S("[グループ]:x"), S("会議ー室 [メモ]:y"), "G", S("[代理]:3"),
                                  S("第二会議室の清掃と戸締まり当番（東棟）"), S("日直\n班"), std::string(520, 'x')};
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; ++i) {
        Substitute e;
        // Years over the whole range and both ends of it, so that every leap rule is met.
        const int32_t lo = Date::fromCivil(1, 1, 1).serial(), hi = Date::fromCivil(9999, 12, 31).serial();
        e.from = Date(i % 3 == 0 ? pick(lo, hi) : pick(Date::fromCivil(1896, 1, 1).serial(), Date::fromCivil(2104, 12, 31).serial()));
        const Date edges[] = {Date(lo), Date(hi), Date::fromCivil(2000, 2, 29), Date::fromCivil(1600, 2, 29),
                              Date::fromCivil(2400, 2, 29), Date::fromCivil(4, 2, 29), Date::fromCivil(1900, 2, 28),
                              Date::fromCivil(1899, 12, 30), Date::fromCivil(2026, 12, 31)};
        if (i < static_cast<int>(std::size(edges))) e.from = edges[i];
        e.to = Date(std::min(hi, e.from.serial() + pick(0, 70)));
        e.absent = pick(1, i % 5 == 0 ? 999999 : 1000);
        do e.cover = pick(1, i % 7 == 0 ? 999999 : 1000);
        while (e.cover == e.absent);
        e.swap = i % 4 == 0 ? pick(1, 999999) : 0;
        e.group = titles[i % std::size(titles)];
        SubTable one;
        one.entries = {e};
        std::string line = substituteBytes(one);
        line.resize(line.size() - 2);  // the CR LF
        Substitute quick, full;
        ASSERT_TRUE(detail::readWrittenSubstituteLine(line, quick)) << toUtf8(line);
        ASSERT_TRUE(detail::readAnySubstituteLine(line, full)) << toUtf8(line);
        ASSERT_EQ(quick, e) << toUtf8(line);
        ASSERT_EQ(full, e) << toUtf8(line);
        lines.push_back(line);
    }
    // Dates that do not exist or are written otherwise, numbers out of their range, keys moved or
    // broken, a note: then each byte of some written lines changed, dropped or doubled.
    for (const char* odd : {"[日付]:2026/02/29[まで]:2026/03/01[本人]:3[代理]:5[グループ]:G",
                            "[日付]:2024/02/29[まで]:2024/02/29[本人]:3[代理]:5[グループ]:G",
                            "[日付]:1900/02/29[まで]:1900/03/01[本人]:3[代理]:5[グループ]:G",
                            "[日付]:2000/02/29[まで]:2000/03/01[本人]:3[代理]:5[グループ]:G",
                            "[日付]:0000/01/01[まで]:2000/03/01[本人]:3[代理]:5[グループ]:G",
                            "[日付]:2026-04-31[まで]:2026.05.01[本人]:3[代理]:5[グループ]:G",
                            "[日付]:2026/04/30[まで]:2026/13/01[本人]:3[代理]:5[グループ]:G",
                            "[日付]:2026/04/30[まで]:2026/12/00[本人]:3[代理]:5[グループ]:G",
                            "[日付]:2026/04/30[まで]:2026/12/32[本人]:3[代理]:5[グループ]:G",
                            "[日付]:2026/04/30[まで]:2026/04/29[本人]:3[代理]:5[グループ]:G",
                            "[日付]:2026/04/30[まで]:2026/04/30[本人]:0003[代理]:000005[グループ]:G",
                            "[日付]:2026/04/30[まで]:2026/04/30[本人]:1234567[代理]:5[グループ]:G",
                            "[日付]:2026/04/30[まで]:2026/04/30[本人]:3[代理]:0[グループ]:G",
                            "[日付]:2026/04/30[まで]:2026/04/30[本人]:3[代理]:3[グループ]:G",
                            "[日付]:2026/04/30[まで]:2026/04/30[本人]:3[代理]:5[交代]:[グループ]:G",
                            "[日付]:2026/04/30[まで]:2026/04/30[本人]:3[代理]:5[交代]:0[グループ]:G",
                            "[日付]:2026/04/30[まで]:2026/04/30[本人]:3[代理]:5[交代]:7[メモ]:x[グループ]:G",
                            "[日付]:2026/04/30[まで]:2026/04/30[本人]:3[代理]:5[メモ]:出張[グループ]:G",
                            "[日付]:2026/04/30[まで]:2026/04/30[本人]:3 [代理]:5[グループ]:G",
                            "[日付]:2026/04/30[まで]:2026/04/30[本人]:3[代理]:5",
                            "[日付]:2026/04/30[まで]:2026/04/30[本人]:3[代理]:5[グループ]"})
        lines.push_back(S(odd));
    const char bytes[] = {'0', '9', '/', 'a', '\0', '\x81', '[', ']', ':', ' '};
    size_t taken = 0;
    // Every line also goes into one file, read as a whole (the date reader remembers the last
    // month from line to line), which must keep what the full reader keeps of each line.
    std::string file;
    std::vector<Substitute> kept;
    auto sameOrRefused = [&](const std::string& line) {
        Substitute quick, full;
        file += line + "\r\n";
        if (detail::readAnySubstituteLine(line, full)) kept.push_back(full);
        if (!detail::readWrittenSubstituteLine(line, quick)) return;
        ++taken;
        ASSERT_TRUE(detail::readAnySubstituteLine(line, full)) << toUtf8(line);
        ASSERT_EQ(quick, full) << toUtf8(line);
    };
    for (size_t k = 0; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        sameOrRefused(line);
        if (k >= 60 && k < 3000) continue;  // the changes of the first written lines and the odd ones
        for (size_t i = 0; i < line.size(); ++i) {
            for (const char b : bytes) {
                std::string changed = line;
                changed[i] = b;
                sameOrRefused(changed);
            }
            sameOrRefused(line.substr(0, i) + line.substr(i + 1));
            sameOrRefused(line.substr(0, i + 1) + line.substr(i));
        }
    }
    EXPECT_GT(taken, lines.size());  // changed lines that still read were taken, not all refused
    SubTable table;
    StoreFile state;
    // A written line that a lone CR ends, then one more.
    for (const char* end : {"\r", "\r\n"}) {
        file += lines[1] + end;
        Substitute full;
        ASSERT_TRUE(detail::readAnySubstituteLine(lines[1], full));
        kept.push_back(full);
    }
    readSubstituteBytes(file, table, state);
    ASSERT_LT(kept.size(), kMaxSubstitutes);
    EXPECT_EQ(table.entries, kept);
    // The load reads written lines straight from the bytes it holds, across the edges of its
    // pieces, and the rest line by line: the same entries, and the same notes of lines not kept.
    TempDir dir;
    dir.write("daiko.txt", file);
    auto s = newStore();
    ASSERT_TRUE(SubLoad(*s, dir.path()).ok());
    EXPECT_EQ(s->Subs.entries, kept);
    EXPECT_EQ(s->SubFile.notKept, state.notKept);
}

// The writer remembers the month of the last date it wrote and writes numbers in place; its
// bytes must stay those of the fields' own texts, also for years Date::text writes otherwise.
TEST(SubstituteFile, TheWriterWritesWhatTheTextsOfItsFieldsSay) {
    std::mt19937 rng(7);
    auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    SubTable table;
    Date d = Date::fromCivil(1999, 12, 20);
    for (int i = 0; i < 4000; ++i) {
        Substitute e;
        // Runs of days over month and year ends (Februaries of leap and other years), then jumps
        // anywhere, years below 0 and above 9999 among them.
        d = i % 50 == 0 ? Date(static_cast<int32_t>(pick(-800000, 3200000))) : d.addDays(static_cast<int32_t>(pick(0, 9)));
        e.from = d;
        e.to = d.addDays(static_cast<int32_t>(pick(0, 40)));
        e.absent = static_cast<int32_t>(i % 97 == 0 ? pick(INT32_MIN, INT32_MAX) : pick(1, 1000));
        e.cover = static_cast<int32_t>(i % 89 == 0 ? pick(INT32_MIN, 0) : pick(1, 999999));
        e.swap = i % 3 == 0 ? static_cast<int32_t>(pick(1, INT32_MAX)) : 0;
        if (i % 5 == 0) e.note = S("出張");
        e.group = i % 2 ? S("掃除当番") : "";
        table.entries.push_back(e);
    }
    std::string expected;
    for (const Substitute& e : table.entries) {
        expected += S("[日付]:") + e.from.text('/') + S("[まで]:") + e.to.text('/') + S("[本人]:") + std::to_string(e.absent) +
                    S("[代理]:") + std::to_string(e.cover);
        if (e.swap > 0) expected += S("[交代]:") + std::to_string(e.swap);
        if (!e.note.empty()) expected += S("[メモ]:") + e.note;
        expected += S("[グループ]:") + e.group + "\r\n";
    }
    EXPECT_EQ(substituteBytes(table), expected);
}

TEST(SubstituteFile, AFolderWithoutTheFileHasNone) {
    TempDir dir;
    auto s = newStore();
    ASSERT_TRUE(SubLoad(*s, dir.path()).ok());
    EXPECT_FALSE(s->Subs.present);
    EXPECT_TRUE(s->Subs.entries.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "daiko.txt"));
    std::filesystem::create_directory(dir.path() / "daiko.txt");  // unreadable: the load fails
    EXPECT_FALSE(SubLoad(*s, dir.path()).ok());
}

namespace {

// A folder of members A..E (1..5), one group naming them, and substitutes naming 1 -> 5 and 3 -> 2.
void writeFolder(const TempDir& dir, bool withSubs) {
    dir.write("calender.txt", "20260401,0\r\n20260402,0\r\n");
    dir.write("member.txt", "A\r\nB\r\nC\r\nD\r\nE\r\n");
    dir.write("toban.txt", S("[タイトル]:G\r\n[開始日]:2026/04/01\r\n[間隔]:1[単位]:日\r\n[休日]:0\r\n"
                             "[当番]:D[班]:H[メンバー]:1,2,3,4,5\r\n"));
    if (withSubs)
        dir.write("daiko.txt", S("[日付]:2026/04/01[まで]:2026/04/01[本人]:1[代理]:5[グループ]:G\r\n"
                                 "[日付]:2026/04/02[まで]:2026/04/02[本人]:3[代理]:2[グループ]:G\r\n"));
}

std::string subLines(const TempDir& dir) {
    std::string out;
    const std::string bytes = dir.read("daiko.txt");  // the lines are views into it
    for (const auto line : splitLines(bytes)) {
        const std::string s(line);
        const size_t a = s.find(S("[本人]:")), g = s.find(S("[グループ]:"));
        if (a != std::string::npos) out += toUtf8(s.substr(a, g - a)) + ";";
    }
    return out;
}

}  // namespace

TEST(SubstituteFile, TheMemberSaveRenumbersItInTheSameCommit) {
    struct Case {
        const char* what;
        MemberMove move;
        int selected;
        bool loadSubs;  // a program that never loaded them (the viewer's kind) renumbers them too
        const char* expected;
    };
    const Case cases[] = {
        {"E to the top", MemberMove::Top, 4, true, "[本人]:2[代理]:1;[本人]:4[代理]:3;"},
        {"A to the end", MemberMove::Bottom, 0, true, "[本人]:5[代理]:4;[本人]:2[代理]:1;"},
        {"A to the end, not loaded", MemberMove::Bottom, 0, false, "[本人]:5[代理]:4;[本人]:2[代理]:1;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFolder(dir, true);
        auto s = newStore();
        ASSERT_TRUE(CalLoad(*s, dir.path()).ok());
        ASSERT_TRUE(MemLoad(*s, dir.path()).ok());
        ASSERT_TRUE(TobLoad(*s, dir.path()).ok());
        if (c.loadSubs) {
            ASSERT_TRUE(SubLoad(*s, dir.path()).ok());
        }
        ASSERT_TRUE(moveMember(*s, c.selected, c.move).changed());
        ASSERT_TRUE(MemSave(*s, dir.path()).ok());
        EXPECT_EQ(subLines(dir), c.expected);
        if (c.loadSubs) {
            EXPECT_EQ(substituteBytes(s->Subs), dir.read("daiko.txt"));
        }
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "save.commit"));
    }
    // Removal: a member named only by substitutes cannot be removed while they name it.
    TempDir dir;
    writeFolder(dir, true);
    dir.write("toban.txt", S("[タイトル]:G\r\n[開始日]:2026/04/01\r\n[間隔]:1[単位]:日\r\n[休日]:0\r\n[当番]:D[班]:H[メンバー]:1,2,3,4\r\n"));
    auto s = newStore();
    ASSERT_TRUE(MemLoad(*s, dir.path()).ok());
    ASSERT_TRUE(TobLoad(*s, dir.path()).ok());
    ASSERT_TRUE(SubLoad(*s, dir.path()).ok());
    const EditResult refused = removeMember(*s, 4);
    EXPECT_FALSE(refused.changed());
    EXPECT_EQ(refused.refusal, EditRefusal::InUse);
    // D (4) is named by no one but the team: removing C's neighbour renumbers nothing it names.
    s->Subs.entries.pop_back();
    ASSERT_TRUE(removeMember(*s, 2).changed() == false);  // C is in the team
}

TEST(SubstituteFile, AMemberSaveWithoutTheFileWritesNone) {
    TempDir dir;
    writeFolder(dir, false);
    auto s = newStore();
    ASSERT_TRUE(MemLoad(*s, dir.path()).ok());
    ASSERT_TRUE(TobLoad(*s, dir.path()).ok());
    ASSERT_TRUE(SubLoad(*s, dir.path()).ok());
    ASSERT_TRUE(moveMember(*s, 4, MemberMove::Top).changed());
    ASSERT_TRUE(MemSave(*s, dir.path()).ok());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "daiko.txt"));
}

TEST(Substitutes, GroupRenameCarriesAndDeleteDropsEntries) {
    SubTable t;
    t.entries = {sub("掃除 当番", ymd(2026, 4, 1), ymd(2026, 4, 1), 1, 2), sub("日直", ymd(2026, 4, 1), ymd(2026, 4, 1), 1, 2),
                 sub("掃除当番　", ymd(2026, 4, 2), ymd(2026, 4, 2), 3, 2)};
    EXPECT_EQ(renameSubstituteGroup(t, S("掃除当番"), S("清掃")), 2);
    EXPECT_EQ(t.entries[0].group, S("清掃"));
    EXPECT_EQ(t.entries[2].group, S("清掃"));
    EXPECT_EQ(dropSubstituteGroup(t, S("清 掃")), 2);
    ASSERT_EQ(t.entries.size(), 1u);
    EXPECT_EQ(t.entries[0].group, S("日直"));
}
