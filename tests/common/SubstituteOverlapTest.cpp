// The overlaps `check` reports among the substitutes: found by a sweep, they must be exactly the
// pairs the plain definition gives (same group by title key, same member away, a day in common).
#include <gtest/gtest.h>

#include <random>

#include "substitutes/Substitutes.h"
#include "RotationFixtures.h"

using namespace rotamint;
using namespace rotamint::test;

namespace {

std::vector<std::pair<int, int>> overlapsByDefinition(const Store& s) {
    std::vector<std::pair<int, int>> out;
    const auto& e = s.Subs.entries;
    for (size_t i = 0; i < e.size(); ++i)
        for (size_t j = i + 1; j < e.size(); ++j)
            if (groupTitleKey(e[i].group) == groupTitleKey(e[j].group) && e[i].absent == e[j].absent &&
                e[i].from <= e[j].to && e[j].from <= e[i].to)
                out.emplace_back(static_cast<int>(i), static_cast<int>(j));
    return out;
}

}  // namespace

TEST(SubstituteOverlaps, TheSweepFindsThePairsOfTheDefinition) {
    // Titles that match with spaces of either width ignored, short and long entries, identical
    // ones, one inside another, and tables from sparse to dense.
    const char* titles[] = {"G", " G", "G　", "H", "H H", "HH"};
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        std::mt19937 rng(seed);
        auto s = newStore();
        const int count = static_cast<int>(rng() % 200);
        const int span = 1 + static_cast<int>(rng() % 90);
        const int members = 1 + static_cast<int>(rng() % 6);
        for (int i = 0; i < count; ++i) {
            const Date from = ymd(2026, 4, 1).addDays(static_cast<int32_t>(rng() % static_cast<uint32_t>(span)));
            const auto length = static_cast<int32_t>(rng() % 4 == 0 ? rng() % 40 : rng() % 3);
            s->Subs.entries.push_back({S(titles[rng() % 6]), from, from.addDays(length),
                                       static_cast<int32_t>(1 + rng() % static_cast<uint32_t>(members)), 99, {}});
        }
        ASSERT_EQ(overlappingSubstitutes(*s), overlapsByDefinition(*s)) << "seed " << seed;
    }
}

TEST(SubstituteWarnings, TheMembersTeamsGiveWhatTheWalkOfEveryTeamGives) {
    // `check` reads whether A (and B) hold a duty from each member's teams when every list of
    // the group is digits and commas; the same lists written with "+" before each number take
    // the walk through every team of every day. Both must give the same findings: rows without
    // a duty, members in several teams or twice in one, numbers outside the table, empty items,
    // days before the start, both units, and entries that run past the calendar.
    size_t notOnDuty = 0, coverOnDuty = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        auto plain = newStore();
        weekendCalendar(*plain, ymd(2026, 4, 1), 120);
        const int members = 3 + static_cast<int>(rng() % 8);
        for (int m = 0; m < members; ++m) plain->MemTable[static_cast<size_t>(plain->MemCount++)] = "m" + std::to_string(m);
        const int groups = 1 + static_cast<int>(rng() % 4);
        for (int gi = 0; gi < groups; ++gi) {
            TobData& g = plain->TobTable[static_cast<size_t>(plain->TobCount++)];
            g.Title = "G" + std::to_string(gi);
            g.StartDate = ymd(2026, 4, 1).addDays(static_cast<int32_t>(rng() % 40));
            g.Interval = 1 + static_cast<int>(rng() % 3);
            g.CycleUnit = rng() % 4 == 0 ? kUnitMonths : kUnitDays;
            g.HolidayRule = static_cast<int>(rng() % 2);
            g.RowCount = 1 + static_cast<int>(rng() % 6);
            for (int r = 0; r < g.RowCount; ++r) {
                const auto i = static_cast<size_t>(r);
                g.TobanNames[i] = rng() % 3 == 0 ? "" : "D" + std::to_string(r);
                g.HanNames[i] = "H" + std::to_string(r);
                std::string list;
                for (int k = static_cast<int>(rng() % 4); k > 0; --k) {
                    list += std::to_string(1 + rng() % static_cast<uint32_t>(members + 2));
                    list += rng() % 5 == 0 ? ",," : ",";
                }
                g.HanMembers[i] = list;
            }
        }
        for (int i = static_cast<int>(rng() % 60); i > 0; --i) {
            const Date from = ymd(2026, 3, 25).addDays(static_cast<int32_t>(rng() % 130));
            plain->Subs.entries.push_back({"G" + std::to_string(rng() % static_cast<uint32_t>(groups + 1)), from,
                                           from.addDays(static_cast<int32_t>(rng() % 5)),
                                           static_cast<int32_t>(1 + rng() % static_cast<uint32_t>(members + 1)),
                                           static_cast<int32_t>(1 + rng() % static_cast<uint32_t>(members + 1)), {}});
        }
        auto signed_ = std::make_unique<Store>(*plain);
        for (int gi = 0; gi < signed_->TobCount; ++gi) {
            TobData& g = signed_->TobTable[static_cast<size_t>(gi)];
            for (int r = 0; r < g.RowCount; ++r) {
                std::string& list = g.HanMembers[static_cast<size_t>(r)];
                std::string out;
                for (size_t c = 0; c < list.size(); ++c) {
                    if (list[c] != ',' && (c == 0 || list[c - 1] == ',')) out += '+';
                    out += list[c];
                }
                list = out;
            }
        }
        const auto found = substituteWarnings(*plain);
        ASSERT_EQ(found, substituteWarnings(*signed_)) << "seed " << seed;
        for (const std::string& w : found) {
            notOnDuty += w.find(S("本人はこの期間")) != std::string::npos;
            coverOnDuty += w.find(S("代理の人も")) != std::string::npos;
        }
    }
    EXPECT_GT(notOnDuty, 20u);
    EXPECT_GT(coverOnDuty, 20u);
}
