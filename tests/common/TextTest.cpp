// Byte-level text rules shared by the three data files.
#include <gtest/gtest.h>

#include <algorithm>

#include "text/Codec.h"
#include "text/SjisText.h"
#include "text/TextFile.h"

using namespace rotamint;

TEST(Lines, SplitByTheFileRules) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\nb\nc", {"a\nb\nc"}},            // a lone LF stays in the line
        {"a\rb\r\n", {"a", "b"}},            // a lone CR ends a line
        {"a\r\n\nb", {"a", "\nb"}},          // only one LF is skipped
        {"a\r\nb\x1A" "c\r\n", {"a", "b"}},  // 0x1A ends the file
        {"\x1A" "abc", {}},
        {"ab\r\n\rc\r\n", {"ab", "", "c"}},
        {"a\rb\r\nab\r\x1A\n", {"a", "b", "ab"}},
        {"a\nb\r\n", {"a\nb"}},
    };
    for (const auto& c : cases) {
        const auto got = splitLines(c.bytes);
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.lines) << c.bytes;
        // Read one at a time, trying first a line of each length (the calendar's short way).
        for (size_t n = 0; n < 4; ++n) {
            LineReader reader(c.bytes);
            std::vector<std::string> read;
            while (reader.more()) {
                std::string_view line;
                if (!reader.nextOfLength(n, line)) line = reader.next();
                read.emplace_back(line);
                EXPECT_EQ(reader.count(), read.size());
            }
            EXPECT_EQ(read, c.lines) << c.bytes << " " << n;
        }
    }
}

TEST(Lines, TheReservationCountsEveryCarriageReturn) {
    // The line vector is reserved for one line per CR (counted eight bytes at a time) and one
    // more, so it is never moved as it fills: bytes that differ from CR in one bit each (0x8D
    // only in the high bit), runs of CRs across the eight-byte steps, and every length to 40.
    const char alphabet[] = {'\r', '\n', 'a', '\x8D', '\x0C', '\x0F', '\x2D', '\x00'};
    uint32_t state = 26;
    for (size_t length = 0; length <= 40; ++length)
        for (int round = 0; round < 20; ++round) {
            std::string bytes;
            for (size_t i = 0; i < length; ++i) {
                state = state * 1103515245u + 12345u;
                bytes += alphabet[(state >> 16) % (round < 5 ? 2 : sizeof alphabet)];
            }
            const auto lines = splitLines(bytes);
            EXPECT_EQ(lines.capacity(), static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\r')) + 1) << length;
        }
}

TEST(Lines, TheCarriageReturnSearchFindsTheFirstAtEveryDistance) {
    // Looked at eight bytes at a time up to 16, then by find: a CR at every distance from the
    // start, with bytes one bit away from CR (and CRs themselves) before it.
    for (size_t from = 0; from < 9; ++from)
        for (size_t at = from; at < 90; ++at)
            for (const char filler : {'a', '\x8D', '\x0C', '\x0F', '\x1D'}) {
                std::string bytes(100, filler);
                bytes[at] = '\r';
                if (at + 3 < bytes.size()) bytes[at + 3] = '\r';
                if (from > 0) bytes[from - 1] = '\r';  // before the start: not seen
                EXPECT_EQ(nextCarriageReturn(bytes, from), at) << from << " " << at;
                EXPECT_EQ(nextCarriageReturn(bytes.substr(0, at), from), std::string_view::npos) << from << " " << at;
            }
}

TEST(Sjis, FindRespectsCharacterBoundaries) {
    const std::string longVowel = sj("ー");  // 81 5B: its second byte is "["
    ASSERT_EQ(longVowel, "\x81\x5B");
    EXPECT_EQ(sjFind(longVowel, "["), std::string::npos);
    EXPECT_EQ(sjFind(longVowel + "[", "["), 2u);
    const std::string row = sj("[当番]:ルーム[班]:ー[メンバー]:1");
    EXPECT_EQ(sjFind(row, sj("[班]:"), 7), 13u);
    // A single-byte katakana (A1..DF) is one byte: the next byte is a boundary again.
    EXPECT_EQ(sjFind("\xB1[", "["), 1u);
}

TEST(Sjis, TrimAndBlank) {
    EXPECT_EQ(trimBlank(std::string(" \t\x01" "a b\x1f ")), "a b");
    EXPECT_TRUE(isBlank(std::string("\x00 \t", 3)));
    EXPECT_FALSE(isBlank(sj("　")));  // a full-width space is not blank
}

TEST(Sjis, CommaText) {
    struct Case {
        std::string text;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"1,3,12", {"1", "3", "12"}},
        {" 1, 3 ", {"1", "3"}},
        {"1 3", {"1", "3"}},              // a run of blanks ends an item
        {"1,,3", {"1", "", "3"}},
        {"1,", {"1", ""}},
        {"2, ", {"2", ""}},  // blanks after the last comma change nothing
        {"2 ,\t", {"2", ""}},
        {",1", {"", "1"}},
        {"\"a,b\",c", {"a,b", "c"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {std::string("1,2\0,3", 6), {"1", "2"}},  // NUL ends the text
    };
    for (const auto& c : cases) EXPECT_EQ(splitCommaText(c.text), c.items) << c.text;
    EXPECT_EQ(joinCommaText({"1", "3"}), "1,3");
}

TEST(Sjis, StrictIntegers) {
    EXPECT_EQ(parseInt("12"), 12);
    EXPECT_EQ(parseInt("-3"), -3);
    EXPECT_EQ(parseInt("+3"), 3);
    for (const char* bad : {"", "-", "+", " 1", "1 ", "1a", "+-1", "99999999999"}) EXPECT_FALSE(parseInt(bad)) << bad;
}

TEST(Codec, RoundTripsAndRefusesWhatShiftJisCannotHold) {
    const std::string u = "当番ー～①ｱ\\~";
    const auto b = toCp932(u);
    ASSERT_TRUE(b);
    EXPECT_EQ(toUtf8(*b), u);
    EXPECT_FALSE(toCp932("😀"));
    EXPECT_FALSE(toCp932("\xff"));  // not UTF-8
    // Bytes that are not Shift_JIS still display, as U+FFFD.
    EXPECT_EQ(toUtf8("a\x81"), "a\xEF\xBF\xBD");
}
