// The fast path (per-call calendar index, one walk per group, offsets once per group and day)
// must give exactly what the literal rules give, errors included.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "BenchData.h"
#include "DutyLines.h"
#include "LiteralRotation.h"
#include "text/UserError.h"
#include "views/Exports.h"
#include "views/ViewRows.h"

using namespace rotamint;

namespace {

using test::dutyViewText;
using test::onDutyText;
using test::OnDutyText;

const DateTime kNow{Date::fromCivil(2026, 4, 1), 9, 5, 3};

// The text, or "error: " and the error's text.
std::string outcome(const std::function<std::string()>& f) {
    try {
        return f();
    } catch (const UserError& e) {
        return "error: " + e.text();
    }
}

template <class Rows>
void expectSameRows(const Rows& fast, const Rows& slow, const std::string& where) {
    EXPECT_EQ(fast.error, slow.error) << where;
    ASSERT_EQ(fast.rows.size(), slow.rows.size()) << where;
    for (size_t i = 0; i < fast.rows.size(); ++i) EXPECT_TRUE(fast.rows[i] == slow.rows[i]) << where << " row " << i;
}

void expectSameEverywhere(const Store& s, Date d, int member, const std::string& where) {
    const auto dutyRows = literal::dutyViewRows(s, d);
    expectSameRows(dutyViewRows(s, d), dutyRows, where + " duty view");
    const OnDutyText onDuty = onDutyText(s, d);
    EXPECT_EQ(onDuty.text, dutyViewText(dutyRows.rows)) << where << " on-duty text";
    EXPECT_EQ(onDuty.error, dutyRows.error) << where << " on-duty error";
    EXPECT_EQ(test::onDutyUtf8(s, d), test::convertedOnDutyText(onDuty)) << where << " on-duty in UTF-8";
    expectSameRows(personViewRows(s, d, member), literal::personViewRows(s, d, member), where + " person view");
    for (int g = 0; g < s.TobCount; ++g)
        EXPECT_EQ(outcome([&] { return dutyTableText(s, g, d, kNow); }),
                  outcome([&] { return literal::dutyTableText(s, g, d, kNow); }))
            << where << " duty table of group " << g;
    if (member >= 0) {
        EXPECT_EQ(outcome([&] { return personalTableText(s, member, d, kNow); }),
                  outcome([&] { return literal::personalTableText(s, member, d, kNow); }))
            << where << " personal table";
    }
}

TEST(FastPathEquivalence, RandomSmallStores) {
    std::mt19937 rng(20260401);
    for (int round = 0; round < 600; ++round) {
        const auto store = bench::randomStore(rng);
        for (int k = 0; k < 3; ++k) {
            const Date d = bench::randomDateNear(*store, rng);
            const int member = store->MemCount == 0 ? -1 : std::uniform_int_distribution<int>(-1, store->MemCount - 1)(rng);
            expectSameEverywhere(*store, d, member, "round " + std::to_string(round) + " date " + d.text());
            if (HasFailure()) return;  // one broken store says enough
        }
    }
}

TEST(FastPathEquivalence, GeneratedStoreOfMediumSize) {
    bench::Shape shape;
    shape.groups = 12, shape.rows = 15, shape.members = 60, shape.calendarDays = 3000, shape.teamSize = 4;
    const auto store = bench::generatedStore(shape, 7);
    std::mt19937 rng(5);
    for (int k = 0; k < 4; ++k) {
        const Date d = bench::randomDateNear(*store, rng, 10);
        expectSameEverywhere(*store, d, k * 13, "date " + d.text());
    }
}

TEST(FastPathEquivalence, FullCapacityDutyTablesAndViews) {
    const auto store = bench::generatedStore();
    const Date d = Date::fromCivil(2030, 6, 3);
    const auto dutyRows = literal::dutyViewRows(*store, d);
    expectSameRows(dutyViewRows(*store, d), dutyRows, "duty view");
    EXPECT_EQ(onDutyText(*store, d).text, dutyViewText(dutyRows.rows));
    expectSameRows(personViewRows(*store, d, 0), literal::personViewRows(*store, d, 0), "person view");
    for (int g : {0, 1, 2, 3, 98})
        EXPECT_EQ(dutyTableText(*store, g, d, kNow), literal::dutyTableText(*store, g, d, kNow)) << "group " << g;
}

}  // namespace
