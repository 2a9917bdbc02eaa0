// The fast path (per-call calendar index, one walk per group, offsets once per group and day)
// must give exactly what the literal rules give, errors included.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "BenchData.h"
#include "DutyLines.h"
#include "LiteralRotation.h"
#include "text/Codec.h"
#include "text/UserError.h"
#include "views/Exports.h"
#include "views/ViewRows.h"

using namespace rotamint;

namespace {

using test::dutyViewText;
using test::onDutyText;
using test::OnDutyText;

// Both paths get the same print time, so a difference in the tables cannot come from the clock.
const DateTime kNow{Date::fromCivil(2026, 4, 1), 9, 5, 3};

// The text, or "error: " and the error's text.
std::string outcome(const std::function<std::string()>& f) {
    // Turns a refusal into an ordinary result, so two paths that fail with the same message count
    // as equal, and one that fails alone shows as a difference.
    try {
        return f();
    } catch (const UserError& e) {
        return "error: " + e.text();
    }
}

using Sink = std::function<void(std::string_view)>;

// What a table's writer hands its sink, in UTF-8; on an error, "error: ", the error and how much
// was written before it.
std::string writtenInUtf8(const std::function<void(const Sink&)>& write) {
    // Declared outside the try block so that the handler can still tell how much was handed out
    // before the error.
    std::string text;
    try {
        write([&](std::string_view piece) { text += piece; });
    } catch (const UserError& e) {
        return "error: " + e.text() + " after " + std::to_string(text.size()) + " bytes";
    }
    return text;
}
// The same from the Shift_JIS text's outcome, converted whole as the command line converted it:
// nothing written before an error.
std::string convertedWhole(const std::string& outcome) {
    // The prefix tells a refusal from a table, since a table's text begins with its own title.
    // Adding 0 bytes makes the comparison fail if a writer hands out even one piece before it
    // throws.
    if (outcome.starts_with("error: ")) return outcome + " after 0 bytes";
    std::string text;
    toUtf8Stream(outcome, [&](std::string_view piece) { text += piece; }, false);
    return text;
}

// Serves both the duty view and the person view. Error and rows are compared separately, so rows
// listed before an error must agree as well. ASSERT leaves this helper when the sizes differ,
// which keeps the loop from indexing past the shorter list.
template <class Rows>
void expectSameRows(const Rows& fast, const Rows& slow, const std::string& where) {
    EXPECT_EQ(fast.error, slow.error) << where;
    ASSERT_EQ(fast.rows.size(), slow.rows.size()) << where;
    for (size_t i = 0; i < fast.rows.size(); ++i) EXPECT_TRUE(fast.rows[i] == slow.rows[i]) << where << " row " << i;
}

// Compares every output for one store, date and member with the literal rules. The literal duty
// rows are computed once and serve as the reference for the view and the on-duty text, which in
// turn is the reference for the UTF-8 and whole forms.
void expectSameEverywhere(const Store& s, Date d, int member, const std::string& where) {
    const auto dutyRows = literal::dutyViewRows(s, d);
    expectSameRows(dutyViewRows(s, d), dutyRows, where + " duty view");
    const OnDutyText onDuty = onDutyText(s, d);
    EXPECT_EQ(onDuty.text, dutyViewText(dutyRows.rows)) << where << " on-duty text";
    EXPECT_EQ(onDuty.error, dutyRows.error) << where << " on-duty error";
    // This reference comes from the on-duty text just compared with the literal rows, so a
    // mismatch here alone points to the conversion and not to the rotation.
    EXPECT_EQ(test::onDutyUtf8(s, d), test::convertedOnDutyText(onDuty)) << where << " on-duty in UTF-8";
    // All or nothing: every line when none fails, else nothing but the same error.
    const OnDutyText nothing{"", onDuty.error};
    EXPECT_EQ(test::wholeOnDuty(s, d, TextEncoding::Cp932), onDuty.error ? nothing : onDuty) << where << " whole on-duty";
    EXPECT_EQ(test::wholeOnDuty(s, d, TextEncoding::Utf8), onDuty.error ? nothing : test::onDutyUtf8(s, d))
        << where << " whole on-duty in UTF-8";
    expectSameRows(personViewRows(s, d, member), literal::personViewRows(s, d, member), where + " person view");
    for (int g = 0; g < s.TobCount; ++g) {
        // The literal table is built once per group and used twice: as it is for the Shift_JIS
        // text, and converted for what the writer hands out in UTF-8.
        const std::string table = outcome([&] { return literal::dutyTableText(s, g, d, kNow); });
        EXPECT_EQ(outcome([&] { return dutyTableText(s, g, d, kNow); }), table) << where << " duty table of group " << g;
        EXPECT_EQ(writtenInUtf8([&](const Sink& sink) { writeDutyTable(s, g, d, kNow, TextEncoding::Utf8, sink); }),
                  convertedWhole(table))
            << where << " duty table of group " << g << " in UTF-8";
    }
    // A member of -1 stands for no selection. The person view is compared for it above, but there
    // is no personal table to build.
    if (member >= 0) {
        const std::string table = outcome([&] { return literal::personalTableText(s, member, d, kNow); });
        EXPECT_EQ(outcome([&] { return personalTableText(s, member, d, kNow); }), table) << where << " personal table";
        EXPECT_EQ(writtenInUtf8([&](const Sink& sink) { writePersonalTable(s, member, d, kNow, TextEncoding::Utf8, sink); }),
                  convertedWhole(table))
            << where << " personal table in UTF-8";
    }
}

TEST(FastPathEquivalence, RandomSmallStores) {
    // The fixed seed makes a failing round repeatable with the same standard library. The engine's
    // numbers are set by the standard, but those of uniform_int_distribution are not, so another
    // library may draw other members.
    std::mt19937 rng(20260401);
    for (int round = 0; round < 600; ++round) {
        const auto store = bench::randomStore(rng);
        for (int k = 0; k < 3; ++k) {
            const Date d = bench::randomDateNear(*store, rng);
            const int member = store->MemCount == 0 ? -1 : std::uniform_int_distribution<int>(-1, store->MemCount - 1)(rng);
            expectSameEverywhere(*store, d, member, "round " + std::to_string(round) + " date " + d.text());
            // HasFailure also sees failures recorded inside the helpers, whose ASSERT ends just
            // the helper and not this loop.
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
        // The members are 0, 13, 26 and 39, all below the 60 in the shape. More dates or a larger
        // step must keep k * 13 under that count.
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
    // A sample of groups, each needing a full literal table. No outcome wrapper is used here, so
    // an error in either path fails the test instead of being compared.
    for (int g : {0, 1, 2, 3, 98})
        EXPECT_EQ(dutyTableText(*store, g, d, kNow), literal::dutyTableText(*store, g, d, kNow)) << "group " << g;
    // Texts far longer than one piece, whose header lines are longer than one too.
    EXPECT_EQ(writtenInUtf8([&](const Sink& sink) { writeDutyTable(*store, 0, d, kNow, TextEncoding::Utf8, sink); }),
              convertedWhole(literal::dutyTableText(*store, 0, d, kNow)));
    // The indexes assume that the default shape has at least 500 members, as 98 above assumes at
    // least 99 groups. Shrinking that shape means changing these numbers too.
    for (const int member : {0, 499})
        EXPECT_EQ(writtenInUtf8([&](const Sink& sink) { writePersonalTable(*store, member, d, kNow, TextEncoding::Utf8, sink); }),
                  convertedWhole(literal::personalTableText(*store, member, d, kNow)))
            << "member " << member;
}

}  // namespace
