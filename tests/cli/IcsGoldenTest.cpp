// The iCalendar text compared byte for byte with golden files.
//
// Each folder tests/data/golden/<case>/ that holds a list ics.txt is a case: its TobanData/ is
// loaded, and ics.txt names the exports, one a line (blank lines and '#' lines skipped):
//   now 2024/01/02 03:04:05     DTSTAMP (UTC) of the exports below
//   ics <member> <from> <to>    member number (1-based), dates as YYYY-MM-DD
// and the text of each is expected/ics_<member>_<from>_<to>.ics.
//
// After a deliberate change of the text, run this test with ROTAMINT_UPDATE_GOLDEN=1 to write
// the actual texts over the expected files, then read the diff before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "IcsCommand.h"
#include "files/CalendarFile.h"
#include "files/GroupFile.h"
#include "files/MemberFile.h"

namespace rotamint::cli {
namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where two texts first part, line by line, CR and LF made visible.
std::string firstDifference(const std::string& expected, const std::string& actual) {
    if (expected == actual) return {};
    auto lineAt = [](const std::string& text, size_t n) -> std::string {
        size_t begin = 0;
        for (; n > 0 && begin < text.size(); --n) begin = std::min(text.find('\n', begin), text.size() - 1) + 1;
        if (begin >= text.size()) return "(end of text)";
        std::string line = text.substr(begin, text.find('\n', begin) - begin + 1);
        std::string shown;
        for (const char c : line) shown += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
        return shown;
    };
    size_t line = 0;
    while (lineAt(expected, line) == lineAt(actual, line)) ++line;
    std::ostringstream out;
    out << "first difference in line " << line + 1 << "\n  expected: " << lineAt(expected, line)
        << "\n  actual:   " << lineAt(actual, line) << '\n';
    return out.str();
}

TEST(IcsGolden, EveryCaseMatchesItsExpectedFileByteForByte) {
    ASSERT_EQ(loadIcal(), "");
    const bool update = std::getenv("ROTAMINT_UPDATE_GOLDEN") != nullptr;
    std::vector<fs::path> cases;
    for (const auto& entry : fs::directory_iterator(fs::path(ROTAMINT_TEST_DATA) / "golden"))
        if (fs::exists(entry.path() / "ics.txt")) cases.push_back(entry.path());
    std::sort(cases.begin(), cases.end());
    ASSERT_FALSE(cases.empty()) << "no golden iCalendar cases found";

    for (const fs::path& dir : cases) {
        SCOPED_TRACE(dir.filename().string());
        auto store = std::make_unique<Store>();
        store->InitBlank(Date::fromCivil(2026, 12, 1));
        for (auto load : {&CalLoad, &MemLoad, &TobLoad}) ASSERT_TRUE(load(*store, dir / "TobanData").ok());
        std::ifstream list(dir / "ics.txt");
        std::optional<DateTime> now;
        int exports = 0;
        for (std::string line; std::getline(list, line);) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            if (kind == "now") {
                std::string when;
                std::getline(words >> std::ws, when);
                now = parseDateTime(when);
                ASSERT_TRUE(now) << "bad time: " << line;
                continue;
            }
            int member = 0;
            std::string fromText, toText;
            words >> member >> fromText >> toText;
            const auto from = parseIsoDate(fromText), to = parseIsoDate(toText);
            ASSERT_TRUE(kind == "ics" && words && from && to && now) << "bad line: " << line;
            const std::string name = "ics_" + std::to_string(member) + "_" + fromText + "_" + toText + ".ics";
            SCOPED_TRACE(name);
            const auto stretches = memberStretches(*store, member - 1, *from, *to);
            std::string actual;
            appendIcs(actual, {*store, member - 1, stretches, *from, *to, *now});
            ++exports;
            const fs::path expectedFile = dir / "expected" / name;
            if (update) {
                std::ofstream(expectedFile, std::ios::binary) << actual;
                continue;
            }
            ASSERT_TRUE(fs::exists(expectedFile)) << "missing " << expectedFile;
            if (const std::string diff = firstDifference(readBytes(expectedFile), actual); !diff.empty())
                ADD_FAILURE() << diff;
        }
        EXPECT_GT(exports, 0) << "a case that exports nothing";
    }
}

}  // namespace
}  // namespace rotamint::cli
