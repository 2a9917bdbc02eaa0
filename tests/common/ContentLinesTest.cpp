#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/ContentLines.h"

namespace rotamint {
namespace {

TEST(ContentLines, FoldsAt75OctetsOnCharacterBoundaries) {
    struct Case {
        std::string line;
        std::vector<size_t> lengths;  // octets of each physical line, the fold's space included
    };
    const std::string a75(75, 'a'), kana = "\xE3\x81\x82";  // あ, three octets
    std::string kanaLine = "X:";
    for (int i = 0; i < 30; ++i) kanaLine += kana;  // 2 + 90 octets
    const Case cases[] = {
        {a75, {75}},
        {a75 + "b", {75, 2}},
        {std::string(75 + 74 + 1, 'a'), {75, 75, 2}},
        // 2 + 24 x 3 = 74 fits, the 25th character would pass 75: it moves whole to the next line.
        {kanaLine, {74, 1 + 18}},
        {"", {0}},
    };
    for (const Case& c : cases) {
        const std::string folded = foldContentLines(c.line + "\n");
        std::vector<size_t> lengths;
        size_t p = 0;
        while (p < folded.size()) {
            const size_t end = folded.find("\r\n", p);
            ASSERT_NE(end, std::string::npos);
            lengths.push_back(end - p);
            p = end + 2;
        }
        EXPECT_EQ(lengths, c.lengths) << c.line;
        EXPECT_EQ(unfoldContentLines(folded), c.line + "\n");
    }
}

TEST(ContentLines, KeepsLinesAndTakesCrLfOrLf) {
    EXPECT_EQ(foldContentLines("A:1\r\nB:2\n"), "A:1\r\nB:2\r\n");
    EXPECT_EQ(unfoldContentLines("A:1\r\n 2\r\n\t3\r\nB:4\r\n"), "A:123\nB:4\n");
}

}  // namespace
}  // namespace rotamint
