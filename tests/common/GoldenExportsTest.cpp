// The two clipboard texts compared byte for byte with golden files.
//
// Each folder tests/data/golden/<case>/ holds a data folder TobanData/ (calender.txt, member.txt,
// toban.txt as the programs read them), a list exports.txt and the expected texts in expected/.
// exports.txt has one export per line; blank lines and lines starting with '#' are skipped:
//   now 2005/04/11 14:05:03        the time written in the header line of the exports below
//   duty-table <group> <date>      group index (0-based), date as YYYY-MM-DD
//   personal-table <member> <date> member index (0-based), date as YYYY-MM-DD
//   month-table <group> <YYYY-MM>  group index (0-based): the month table's lines, every day,
//                                  "MM/DD W" and the cells, tab-separated
// and the text of each is expected/<kind>_<index>_<date>.txt (Shift_JIS, CR LF). A case's
// daiko.txt, when it has one, is loaded too.
// (The list and the update rule: GoldenFiles.h.)
#include <gtest/gtest.h>

#include "files/CalendarFile.h"
#include "files/GroupFile.h"
#include "files/MemberFile.h"
#include "files/SubstituteFile.h"
#include "GoldenFiles.h"
#include "TestSupport.h"
#include "text/UserError.h"
#include "views/Exports.h"
#include "views/MonthTable.h"

namespace rotamint {
namespace {

namespace fs = std::filesystem;

// The month table as text: what the printed sheet and the workbook show, line by line.
std::string monthTableLines(const Store& store, int group, const std::string& month) {
    const int year = std::stoi(month.substr(0, 4)), m = std::stoi(month.substr(5, 2));
    const MonthTable t = monthTable(store, group, year, m, MonthDays::All, Date::fromCivil(year, m, 1));
    std::string out = monthTableHeading(t) + "\r\n";
    for (const MonthLine& line : t.lines) {
        out += monthLineDayText(line) + " " + monthLineWeekday(line) + (line.holiday ? sj("（休）") : std::string());
        for (size_t c = 0; c < t.columns.size(); ++c) out += "\t" + monthCellText(t, line, c);
        out += "\r\n";
    }
    return out;
}

TEST(GoldenExports, EveryCaseMatchesItsExpectedTextByteForByte) {
    const auto cases = test::goldenCases(test::fixtureDir(), "exports.txt");
    ASSERT_FALSE(cases.empty()) << "no golden cases found";

    for (const fs::path& dir : cases) {
        SCOPED_TRACE(dir.filename().string());
        auto store = test::newStore();
        const fs::path data = dir / "TobanData";
        for (auto load : {&CalLoad, &MemLoad, &TobLoad, &SubLoad})
            ASSERT_TRUE(load(*store, data, LoadMode::Repair, StampHash::Taken).ok()) << "cannot load " << data;

        const int exports = test::forEachExport(
            dir / "exports.txt", [&](const std::string& kind, std::istringstream& words, const std::string& line,
                                     const DateTime& now) {
                int index = -1;
                std::string dateText;
                words >> index >> dateText;
                const std::string name = kind + "_" + std::to_string(index) + "_" + dateText + ".txt";
                if (kind == "month-table" && words && dateText.size() == 7) {
                    SCOPED_TRACE(name);
                    test::expectGolden(dir / "expected" / name, monthTableLines(*store, index, dateText));
                    return;
                }
                const auto date = parseIsoDate(dateText);
                if (!words || !date || (kind != "duty-table" && kind != "personal-table")) {
                    ADD_FAILURE() << "bad line: " << line;
                    return;
                }
                SCOPED_TRACE(name);
                try {
                    test::expectGolden(dir / "expected" / name, kind == "duty-table"
                                                                    ? dutyTableText(*store, index, *date, now)
                                                                    : personalTableText(*store, index, *date, now));
                } catch (const UserError& error) {
                    ADD_FAILURE() << "refused: " << toUtf8(error.text());
                }
            });
        EXPECT_GT(exports, 0) << "a case that exports nothing";
    }
}

}  // namespace
}  // namespace rotamint
