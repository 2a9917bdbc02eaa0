// The iCalendar text compared byte for byte with golden files.
//
// Each folder tests/data/golden/<case>/ that holds a list ics.txt is a case: its TobanData/ is
// loaded (with its daiko.txt, when it has one), and ics.txt names the exports, one a line:
//   now 2024/01/02 03:04:05     DTSTAMP (UTC) of the exports below
//   ics <member> <from> <to>    member number (1-based), dates as YYYY-MM-DD
// and the text of each is expected/ics_<member>_<from>_<to>.ics. (The list and the update rule:
// GoldenFiles.h.)
#include <gtest/gtest.h>

#include "GoldenFiles.h"
#include "IcsCommand.h"
#include "files/CalendarFile.h"
#include "files/GroupFile.h"
#include "files/MemberFile.h"
#include "files/SubstituteFile.h"

namespace rotamint::cli {
namespace {

namespace fs = std::filesystem;

TEST(IcsGolden, EveryCaseMatchesItsExpectedFileByteForByte) {
    ASSERT_EQ(loadIcal(), "");
    const auto cases = test::goldenCases(ROTAMINT_TEST_DATA, "ics.txt");
    ASSERT_FALSE(cases.empty()) << "no golden iCalendar cases found";

    for (const fs::path& dir : cases) {
        SCOPED_TRACE(dir.filename().string());
        auto store = std::make_unique<Store>();
        store->InitBlank(Date::fromCivil(2026, 12, 1));
        for (auto load : {&CalLoad, &MemLoad, &TobLoad, &SubLoad}) ASSERT_TRUE(load(*store, dir / "TobanData", LoadMode::Repair, StampHash::Taken).ok());
        const int exports = test::forEachExport(
            dir / "ics.txt",
            [&](const std::string& kind, std::istringstream& words, const std::string& line, const DateTime& now) {
                int member = 0;
                std::string fromText, toText;
                words >> member >> fromText >> toText;
                const auto from = parseIsoDate(fromText), to = parseIsoDate(toText);
                if (kind != "ics" || !words || !from || !to) {
                    ADD_FAILURE() << "bad line: " << line;
                    return;
                }
                const std::string name = "ics_" + std::to_string(member) + "_" + fromText + "_" + toText + ".ics";
                SCOPED_TRACE(name);
                const auto stretches = memberStretches(*store, member - 1, *from, *to);
                std::string actual;
                appendIcs(actual, {*store, member - 1, stretches, *from, *to, now});
                test::expectGolden(dir / "expected" / name, actual);
            });
        EXPECT_GT(exports, 0) << "a case that exports nothing";
    }
}

}  // namespace
}  // namespace rotamint::cli
