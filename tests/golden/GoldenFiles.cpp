/*
 * Compares produced text byte for byte with stored files and reports a mismatch as the first line
 * that differs, control characters made visible. goldenCases finds the case folders, forEachExport
 * walks one case's list and hands each export line to a callback with the time in force, and
 * expectGolden judges a result. With ROTAMINT_UPDATE_GOLDEN set, expectGolden rewrites the stored
 * file instead of comparing.
 */
#include "GoldenFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "text/Codec.h"

namespace rotamint::test {

namespace fs = std::filesystem;

namespace {

std::string readBytes(const fs::path& file) {
    // Binary mode keeps CR LF as stored, so line endings are compared too. A file that cannot be
    // opened reads as empty.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One line of a text (its CR LF included) with tabs, CRs and LFs made visible; Shift_JIS shown
// as UTF-8 where it converts.
std::string visible(const std::string& line) {
    std::string out;
    for (const char c : toUtf8(line)) {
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
    // The pieces joined give the text again: "a\r\nb" splits into "a\r\n" and "b", and an empty
    // text gives no lines.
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
    if (i == want.size() && i == got.size()) out << "  (the texts differ inside a line break)\n";
    return out.str();
}

}  // namespace

std::vector<fs::path> goldenCases(const fs::path& root, const char* listName) {
    std::vector<fs::path> cases;
    for (const auto& entry : fs::directory_iterator(root / "golden"))
        if (fs::exists(entry.path() / listName)) cases.push_back(entry.path());
    // Directory iteration has no fixed order; sorting keeps runs comparable.
    std::sort(cases.begin(), cases.end());
    return cases;
}

// Returns how many exports were handed on, so an unreadable list gives 0 besides its failure.
int forEachExport(const fs::path& list,
                  const std::function<void(const std::string&, std::istringstream&, const std::string&,
                                           const DateTime&)>& onExport) {
    std::ifstream in(list);
    EXPECT_TRUE(in) << "cannot read " << list;
    // Holds from one 'now' line to the next, so a list can change the time midway.
    std::optional<DateTime> now;
    int exports = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "now") {
            std::string when;
            std::getline(words >> std::ws, when);
            // A bad time also clears the earlier one, so the exports after it fail instead of
            // running at a stale time.
            now = parseDateTime(when);
            if (!now) ADD_FAILURE() << "bad time: " << line;
            continue;
        }
        if (!now) {
            ADD_FAILURE() << "no 'now' line before: " << line;
            continue;
        }
        ++exports;
        // The stream stands just past the kind, ready for the callback to read the remaining
        // words.
        onExport(kind, words, line, *now);
    }
    return exports;
}

void expectGolden(const fs::path& expectedFile, const std::string& actual) {
    // Being set is enough, even to an empty value.
    if (std::getenv("ROTAMINT_UPDATE_GOLDEN") != nullptr) {
        fs::create_directories(expectedFile.parent_path());
        std::ofstream(expectedFile, std::ios::binary) << actual;
        return;
    }
    if (!fs::exists(expectedFile)) {
        ADD_FAILURE() << "missing " << expectedFile;
        return;
    }
    // The failure is not fatal, so the caller's remaining exports are still compared.
    if (const std::string diff = firstDifference(readBytes(expectedFile), actual); !diff.empty()) ADD_FAILURE() << diff;
}

}  // namespace rotamint::test
