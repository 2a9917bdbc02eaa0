// The two clipboard texts compared byte for byte with golden files.
//
// Each folder tests/data/golden/<case>/ holds a data folder TobanData/ (calender.txt, member.txt,
// toban.txt as the programs read them), a list exports.txt and the expected texts in expected/.
// exports.txt has one export per line; blank lines and lines starting with '#' are skipped:
//   now 2005/04/11 14:05:03        the time written in the header line of the exports below
//   duty-table <group> <date>      group index (0-based), date as YYYY-MM-DD
//   personal-table <member> <date> member index (0-based), date as YYYY-MM-DD
// and the text of each is expected/<kind>_<index>_<date>.txt (Shift_JIS, CR LF).
//
// After a deliberate change of the texts, run this test with ROTAMINT_UPDATE_GOLDEN=1 to write
// the actual texts over the expected files, then read the diff before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "files/CalendarFile.h"
#include "views/Exports.h"
#include "files/GroupFile.h"
#include "files/MemberFile.h"
#include "TestSupport.h"
#include "text/UserError.h"

namespace rotamint {
namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One line of a text (its CR LF included) as UTF-8 with tabs, CRs and LFs made visible.
std::string visible(const std::string& sjLine) {
    std::string out;
    for (const char c : toUtf8(sjLine)) {
        if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

// Lines split after each LF, so a missing or extra CR stays inside the line it belongs to.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t lf = text.find('\n', begin);
        const size_t end = lf == std::string::npos ? text.size() : lf + 1;
        lines.push_back(text.substr(begin, end - begin));
        begin = end;
    }
    return lines;
}

// Empty when equal; otherwise where the texts first part, as a reader wants to see it.
std::string firstDifference(const std::string& expected, const std::string& actual) {
    if (expected == actual) return {};
    const auto want = linesOf(expected), got = linesOf(actual);
    size_t i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
    std::ostringstream out;
    out << "first difference in line " << i + 1 << " (expected " << want.size() << " lines, actual "
        << got.size() << ")\n";
    if (i > 0) out << "  same:     " << visible(want[i - 1]) << "\n";
    out << "  expected: " << (i < want.size() ? visible(want[i]) : "(end of text)") << "\n";
    out << "  actual:   " << (i < got.size() ? visible(got[i]) : "(end of text)") << "\n";
    return out.str();
}

struct Export {
    std::string kind;
    int index = 0;
    std::string date;
};

TEST(GoldenExports, EveryCaseMatchesItsExpectedTextByteForByte) {
    const bool update = std::getenv("ROTAMINT_UPDATE_GOLDEN") != nullptr;
    std::vector<fs::path> cases;
    for (const auto& entry : fs::directory_iterator(test::fixtureDir() / "golden"))
        if (entry.is_directory()) cases.push_back(entry.path());
    std::sort(cases.begin(), cases.end());
    ASSERT_FALSE(cases.empty()) << "no golden cases found";

    for (const fs::path& dir : cases) {
        SCOPED_TRACE(dir.filename().string());
        auto store = test::newStore();
        const fs::path data = dir / "TobanData";
        for (auto load : {&CalLoad, &MemLoad, &TobLoad})
            ASSERT_TRUE(load(*store, data).ok()) << "cannot load " << data;

        std::ifstream list(dir / "exports.txt");
        ASSERT_TRUE(list) << "no exports.txt";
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
            Export e{kind, -1, {}};
            words >> e.index >> e.date;
            const auto date = parseIsoDate(e.date);
            ASSERT_TRUE(words && date && (kind == "duty-table" || kind == "personal-table")) << "bad line: " << line;
            ASSERT_TRUE(now) << "no 'now' line before: " << line;

            const std::string name = kind + "_" + std::to_string(e.index) + "_" + e.date + ".txt";
            SCOPED_TRACE(name);
            std::string actual;
            try {
                actual = kind == "duty-table" ? dutyTableText(*store, e.index, *date, *now)
                                              : personalTableText(*store, e.index, *date, *now);
            } catch (const UserError& error) {
                ADD_FAILURE() << "refused: " << toUtf8(error.text());
                continue;
            }
            ++exports;
            const fs::path expectedFile = dir / "expected" / name;
            if (update) {
                fs::create_directories(expectedFile.parent_path());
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
}  // namespace rotamint
