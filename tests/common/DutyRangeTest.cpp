#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "substitutes/DutyRange.h"
#include "rotation/Rotation.h"
#include "RotationFixtures.h"
#include "rotation/TeamMembers.h"

namespace rotamint {
namespace {
using test::ymd;

// The duty-days by their definition: every calendar day, every group started, every named row,
// each member of the holding team once.
std::vector<std::vector<DutyCount>> naiveTally(const Store& s, Date from, Date to) {
    const RotationIndex cal(s);
    std::vector<std::vector<DutyCount>> counts(static_cast<size_t>(s.MemCount));
    for (int gi = 0; gi < s.TobCount; ++gi) {
        const TobData& g = s.TobTable[static_cast<size_t>(gi)];
        bool named = false;
        for (int r = 0; r < g.RowCount; ++r) named = named || !g.TobanNames[static_cast<size_t>(r)].empty();
        if (!named) continue;
        for (auto& c : counts) c.push_back({});
        for (Date d = from; d <= to; d = d.addDays(1)) {
            const Rotation rot = RotationAt(g, cal, d);
            if (rot.beforeStart || !cal.isLoaded(d)) continue;
            const bool holiday = s.CalTable[static_cast<size_t>(cal.position(d))].Holiday == 1;
            for (int r = 0; r < g.RowCount; ++r) {
                if (g.TobanNames[static_cast<size_t>(r)].empty()) continue;
                const auto list = teamMemberNumbers(g, HanIndex(g, r, rot.offset));
                for (const int64_t n : std::set<int64_t>(list.begin(), list.end()))
                    if (n >= 1 && n <= s.MemCount) (holiday ? counts[static_cast<size_t>(n - 1)].back().holiday
                                                            : counts[static_cast<size_t>(n - 1)].back().working) += 1;
            }
        }
    }
    return counts;
}

// A member's stretches by their definition: for every team whose list names the member and every
// named row, the runs of consecutive days of the whole calendar on which that team holds that
// row; those that meet from..to, by first day, group, row and team.
std::vector<DutyStretch> naiveStretches(const Store& s, int memberIndex, Date from, Date to) {
    const RotationIndex cal(s);
    const Date calFirst = *Date::fromYmd(s.CalFirstYmd), calLast = *Date::fromYmd(s.CalLastYmd);
    std::vector<DutyStretch> out;
    for (int gi = 0; gi < s.TobCount; ++gi) {
        const TobData& g = s.TobTable[static_cast<size_t>(gi)];
        for (int t = 0; t < g.RowCount; ++t) {
            const auto list = teamMemberNumbers(g, t);
            if (std::find(list.begin(), list.end(), int64_t{memberIndex} + 1) == list.end()) continue;
            for (int r = 0; r < g.RowCount; ++r) {
                if (g.TobanNames[static_cast<size_t>(r)].empty()) continue;
                std::optional<DutyStretch> open;
                auto close = [&] {
                    if (open && !(open->last < from) && !(to < open->first)) out.push_back(*open);
                    open.reset();
                };
                for (Date d = calFirst; d <= calLast; d = d.addDays(1)) {
                    const bool held = !(d < g.StartDate) && cal.isLoaded(d) &&
                                      s.CalTable[static_cast<size_t>(cal.position(d))].Holiday != 1 &&
                                      HanIndex(g, r, RotationAt(g, cal, d).offset) == t;
                    if (!held) close();
                    else if (open) open->last = d;
                    else open = DutyStretch{gi, r, t, d, d, false, {}};
                }
                close();
            }
        }
    }
    std::sort(out.begin(), out.end(), [](const DutyStretch& a, const DutyStretch& b) {
        return std::tuple(a.first.serial(), a.group, a.row, a.team) < std::tuple(b.first.serial(), b.group, b.row, b.team);
    });
    return out;
}

// Every kind of group the rotation knows, over a calendar with weekends and days marked 2.
void everyKindOfGroup(Store& s) {
    test::weekendCalendar(s, ymd(2005, 1, 1), 500);
    test::addMembers(s, {"A", "B", "C", "D"});
    test::exampleGroup(s, 2, 1);
    test::exampleGroup(s, 3, 0);
    test::addGroup(s, "M", ymd(2005, 1, 31), 1, kUnitMonths, 1, {{"E0", "K0", "1,4"}, {"E1", "K1", "2,2,9"}});
    test::addGroup(s, "N", ymd(2005, 2, 10), -2, kUnitDays, 1, {{"F0", "L0", "3"}, {"", "L1", "4"}, {"F2", "L2", "1"}});
    test::addGroup(s, "Q", ymd(2004, 12, 1), 2, kUnitMonths, 0, {{"P0", "Q0", "2"}, {"P1", "Q1", "3"}, {"P2", "Q2", "4"}});
    test::addGroup(s, "Empty", ymd(2005, 1, 1), 1, kUnitDays, 0, {{"", "Z", "1"}});
    // Steps of one day either way, a start on a skipped holiday (a count of 0 first), one row.
    test::addGroup(s, "S", ymd(2005, 1, 1), 1, kUnitDays, 1, {{"S0", "T0", "1"}, {"S1", "T1", "2"}, {"S2", "T2", "3,4"}});
    test::addGroup(s, "R", ymd(2005, 1, 2), -1, kUnitDays, 0, {{"R0", "U0", "2"}, {"R1", "U1", "1"}});
    test::addGroup(s, "V", ymd(2005, 1, 8), -3, kUnitDays, 1, {{"V0", "W0", "4"}, {"V1", "W1", "1"}, {"V2", "W2", "3"}});
    test::addGroup(s, "O", ymd(2005, 1, 3), 1, kUnitDays, 1, {{"O0", "X0", "2"}});
    // Member 1 in three teams of one group: several stretches begin on the same day.
    test::addGroup(s, "T", ymd(2005, 1, 5), 1, kUnitDays, 0,
                   {{"T0", "Y0", "1,3"}, {"T1", "Y1", "1"}, {"", "Y2", "2"}, {"T3", "Y3", "1"}});
    // Days marked 2: not counted by groups that skip holidays, yet working days in the tally.
    s.CalTable[40].Holiday = 2;
    s.CalTable[41].Holiday = 2;
    s.CalTable[200].Holiday = 2;
}

const std::pair<Date, Date> kRanges[] = {{ymd(2005, 1, 1), ymd(2006, 5, 15)}, {ymd(2005, 4, 9), ymd(2005, 4, 10)},
                                         {ymd(2005, 2, 27), ymd(2005, 8, 31)}, {ymd(2005, 3, 3), ymd(2005, 3, 3)}};

TEST(DutyRange, TallyEqualsTheDefinitionForEveryKindOfGroup) {
    auto store = std::make_unique<Store>();
    Store& s = *store;
    everyKindOfGroup(s);
    for (const auto& [from, to] : kRanges) {
        const DutyTally t = tallyDuties(s, from, to);
        EXPECT_EQ(t.groups, (std::vector<int>{0, 1, 2, 3, 4, 6, 7, 8, 9, 10}));
        EXPECT_EQ(t.counts, naiveTally(s, from, to)) << from.text() << ".." << to.text();
    }
    // A calendar with a gap (a hand-edited file): the days around it still follow the definition.
    s.CalTable[100].Ymd = ymd(2005, 4, 20).ymd();
    EXPECT_EQ(tallyDuties(s, ymd(2005, 3, 1), ymd(2005, 6, 1)).counts, naiveTally(s, ymd(2005, 3, 1), ymd(2005, 6, 1)));
}

// The stretches' walk (team offsets carried from day to day, lists searched as text, a packed
// sort key) against the definition, for every member: one in several teams of a group, one
// listed twice, one whose stretches run past both ends of the range.
TEST(DutyRange, StretchesEqualTheDefinitionForEveryKindOfGroup) {
    auto store = std::make_unique<Store>();
    Store& s = *store;
    everyKindOfGroup(s);
    for (const auto& [from, to] : kRanges)
        for (int m = 0; m < s.MemCount; ++m)
            EXPECT_EQ(memberStretches(s, m, from, to), naiveStretches(s, m, from, to))
                << "member " << m << " " << from.text() << ".." << to.text();
    // A calendar with a gap (a hand-edited file): a missing day ends a stretch.
    s.CalTable[100].Ymd = ymd(2005, 4, 20).ymd();
    for (int m = 0; m < s.MemCount; ++m)
        EXPECT_EQ(memberStretches(s, m, ymd(2005, 3, 1), ymd(2005, 6, 1)), naiveStretches(s, m, ymd(2005, 3, 1), ymd(2005, 6, 1)))
            << "member " << m;
}

TEST(DutyRange, StretchesAreTakenWholeAndSplitByHolidaysAndTeams) {
    auto store = std::make_unique<Store>();
    Store& s = *store;
    test::weekendCalendar(s, ymd(2005, 3, 1), 92);
    test::addMembers(s, {"A", "B", "C"});
    // Member 1 holds D0 on days 1-2 of every 6 counted days, D2 on days 3-4, D1 on days 5-6.
    test::exampleGroup(s, 2, 1);
    const auto st = memberStretches(s, 0, ymd(2005, 4, 5), ymd(2005, 4, 11));
    const std::vector<DutyStretch> want = {
        {0, 0, 0, ymd(2005, 4, 4), ymd(2005, 4, 5), false, {}},  // began before --from: taken whole
        {0, 2, 0, ymd(2005, 4, 6), ymd(2005, 4, 7), false, {}},
        {0, 1, 0, ymd(2005, 4, 8), ymd(2005, 4, 8), false, {}},  // the weekend ends it
        {0, 1, 0, ymd(2005, 4, 11), ymd(2005, 4, 11), false, {}},
    };
    EXPECT_EQ(st, want);
    EXPECT_TRUE(memberStretches(s, 0, ymd(2005, 4, 9), ymd(2005, 4, 10)).empty());  // a weekend only
    EXPECT_TRUE(memberStretches(s, 0, ymd(2005, 3, 1), ymd(2005, 4, 1)).empty());   // before the start
}

TEST(DutyRange, AMemberIsFoundHoweverTheListWritesTheNumber) {
    auto store = std::make_unique<Store>();
    Store& s = *store;
    test::weekendCalendar(s, ymd(2005, 3, 1), 92);
    test::addMembers(s, {"A", "B", "C", "D", "E"});
    test::addGroup(s, "G", ymd(2005, 3, 1), 1, kUnitDays, 0,
                   {{"D0", "H0", "11,21"}, {"D1", "H1", "01,5"}, {"D2", "H2", "10,2"}, {"D3", "H3", "3,\"1\""},
                    {"D4", "H4", "1"}, {"D5", "H5", "21,001"}, {"D6", "H6", "0,10"}, {"D7", "H7", "1,"},
                    {"D8", "H8", ",1"}, {"D9", "H9", "2,,1"}, {"D10", "H10", "100000000000000000001"}, {"D11", "H11", ""},
                    {"D12", "H12", ",,"}, {"D13", "H13", "2,0001,"}, {"D14", "H14", "112,121,211"},
                    // Longer than a step of eight bytes: items across the steps, and after them.
                    {"D15", "H15", "10,11,12,13,14,15,16,1"}, {"D16", "H16", "10,11,12,13,14,15,16,17,100,1000"},
                    {"D17", "H17", "21,22,23,24,25,26,27,\"1\""}, {"D18", "H18", "22222222,0000000000000001,3"},
                    {"D19", "H19", "2222222,1"}});
    std::set<int> teams;
    for (const DutyStretch& st : memberStretches(s, 0, ymd(2005, 3, 2), ymd(2005, 3, 2))) teams.insert(st.team);
    EXPECT_EQ(teams, (std::set<int>{1, 3, 4, 5, 7, 8, 9, 13, 15, 17, 18, 19}));
}

// Random lists of digits and commas (zeros before numbers, empty items, lists of any length)
// are searched as text; the definition reads them by the comma rules.
TEST(DutyRange, StretchesFindTheMemberInRandomPlainLists) {
    std::mt19937 rng(7);
    for (int folder = 0; folder < 20; ++folder) {
        auto store = std::make_unique<Store>();
        Store& s = *store;
        test::weekendCalendar(s, ymd(2005, 3, 1), 20);
        test::addMembers(s, {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"});
        TobData& g = test::addGroup(s, "G", ymd(2005, 3, 1), 1, kUnitDays, 0, {});
        const char* const items[] = {"1", "01", "001", "10", "11", "12", "2", "21", "0", "", "7", "100", "0012"};
        for (int r = 0; r < 24; ++r) {
            const auto i = static_cast<size_t>(g.RowCount++);
            g.TobanNames[i] = "D" + std::to_string(r);
            g.HanNames[i] = "H" + std::to_string(r);
            for (int k = static_cast<int>(rng() % 9); k > 0; --k)
                g.HanMembers[i] += std::string(items[rng() % std::size(items)]) + (k > 1 ? "," : "");
        }
        for (int m = 0; m < s.MemCount; ++m)
            ASSERT_EQ(memberStretches(s, m, ymd(2005, 3, 1), ymd(2005, 3, 10)), naiveStretches(s, m, ymd(2005, 3, 1), ymd(2005, 3, 10)))
                << "folder " << folder << ", member " << m;
    }
}

TEST(DutyRange, IntervalZeroIsReported) {
    auto store = std::make_unique<Store>();
    Store& s = *store;
    test::weekendCalendar(s, ymd(2005, 3, 1), 92);
    test::addMembers(s, {"A"});
    test::exampleGroup(s, 0, 1);
    EXPECT_THROW(tallyDuties(s, ymd(2005, 4, 1), ymd(2005, 5, 1)), UserError);
    EXPECT_THROW(memberStretches(s, 0, ymd(2005, 4, 1), ymd(2005, 5, 1)), UserError);
}

}  // namespace
}  // namespace rotamint
