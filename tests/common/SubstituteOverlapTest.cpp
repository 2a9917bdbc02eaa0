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
