// Byte-level text rules shared by the three data files.
#include <gtest/gtest.h>

#include <algorithm>

#include "text/Codec.h"
#include "text/SjisText.h"
#include "text/TextFile.h"
#include "TestSupport.h"

using namespace rotamint;
using namespace rotamint::test;

namespace {

// What a PieceLines of the given piece size reads of a file: the lines (a line of ten bytes tried
// first, as the calendar reads, when tryTen), with peek before each, and after finish the stamp
// and the notes.
struct PieceRead {
    std::vector<std::string> lines;
    FileStamp stamp;
    std::vector<std::string> notes;
    std::uintmax_t size = 0, markAt = 0;
    size_t markLine = 0;
};

PieceRead readInPieces(const std::filesystem::path& file, size_t piece, bool tryTen) {
    PieceRead r;
    PieceLines lines(piece);
    std::string error;
    EXPECT_TRUE(lines.open(file, error, &r.stamp));
    while (lines.more()) {
        const std::string peeked(lines.peek());
        std::string_view line;
        if (!tryTen || !lines.nextOfLength(10, line)) line = lines.next();
        EXPECT_EQ(line, peeked);
        r.lines.emplace_back(line);
        EXPECT_EQ(lines.count(), r.lines.size());
    }
    EXPECT_TRUE(lines.finish(error)) << error;
    r.notes = lines.formatNotes();
    r.size = lines.size();
    r.markAt = lines.markAt();
    r.markLine = lines.markLine();
    return r;
}

// Checks a read in pieces against the reads of the whole text.
void expectAsWhole(const PieceRead& r, const std::string& bytes, const std::string& label) {
    const auto whole = splitLines(bytes);
    EXPECT_EQ(r.lines, std::vector<std::string>(whole.begin(), whole.end())) << label;
    EXPECT_EQ(r.stamp.size, bytes.size()) << label;
    EXPECT_EQ(r.stamp.hash, contentHash(bytes)) << label;
    EXPECT_TRUE(r.stamp.hashed) << label;
    EXPECT_EQ(r.notes, formatNotes(bytes)) << label;
    EXPECT_EQ(r.size, bytes.size()) << label;
    const size_t mark = bytes.find('\x1A');
    EXPECT_EQ(r.markAt, mark == std::string::npos ? std::uintmax_t(-1) : mark) << label;
    if (mark != std::string::npos) {
        const auto crs = std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(mark), '\r');
        EXPECT_EQ(r.markLine, static_cast<size_t>(crs) + 1) << label;
    }
}

}  // namespace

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

TEST(Lines, ReadInPiecesTheyAreTheLinesOfTheWholeText) {
    // Seeded files of line ends, end marks, Shift_JIS and UTF-8 characters and ten-byte lines,
    // read through pieces of 1 to 11 bytes: every line end, CR LF pair and character falls on a
    // piece's edge somewhere, and most lines are longer than a piece.
    const std::string parts[] = {"\r", "\n", "\r\n", "a", "20240229,1", "\x1A", S("当"), "\xE3\x81\x82", "\xEF\xBB\xBF",
                                 "\x81\r", "bc"};
    TempDir dir;
    uint32_t state = 7;
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        const size_t count = round % 40;
        for (size_t k = 0; k < count; ++k) {
            state = state * 1103515245u + 12345u;
            // Few end marks and UTF-8 characters, so that most files read to their end.
            const size_t pick = (state >> 16) % std::size(parts);
            if ((parts[pick] == "\x1A" || parts[pick][0] == '\xE3') && (state >> 8) % 4 != 0) continue;
            bytes += parts[pick];
        }
        if (round % 7 == 0) bytes = "\xEF\xBB\xBF" + bytes;
        dir.write("f.txt", bytes);
        for (size_t piece = 1; piece <= 11; ++piece)
            expectAsWhole(readInPieces(dir.path() / "f.txt", piece, round % 2 == 0), bytes,
                          std::to_string(round) + "/" + std::to_string(piece));
    }
}

TEST(Lines, PiecesOfTheUsualSizeJoinAtTheirEdges) {
    // The reading size of the loads: a CR LF whose LF opens the second piece, a two-byte
    // character across the next edge, a line of three pieces, and an end mark far after.
    const size_t piece = PieceLines::kPieceBytes;
    std::string bytes(piece - 1, 'x');
    bytes += "\r\n";
    bytes += std::string(piece - 4, 'y') + S("当番") + "\r\n";
    bytes += std::string(3 * piece + 5, 'z') + "\r\n" + "tail\x1A" + std::string(piece, 'w');
    TempDir dir;
    dir.write("f.txt", bytes);
    for (int twice = 0; twice < 2; ++twice) {  // the second read takes the first one's buffer
        const PieceRead r = readInPieces(dir.path() / "f.txt", piece, twice == 1);
        expectAsWhole(r, bytes, "usual size");
        ASSERT_EQ(r.lines.size(), 4u);
        EXPECT_EQ(r.lines[1], std::string(piece - 4, 'y') + S("当番"));
    }
}

TEST(Lines, ReadingNoHashLeavesTheStampUnhashed) {
    TempDir dir;
    dir.write("f.txt", "a\r\nb\r\n");
    FileStamp stamp;
    PieceLines lines;
    std::string error;
    ASSERT_TRUE(lines.open(dir.path() / "f.txt", error, &stamp, false));
    while (lines.more()) lines.next();
    ASSERT_TRUE(lines.finish(error));
    EXPECT_FALSE(stamp.hashed);
    EXPECT_EQ(stamp.size, 6u);
    // Such a stamp can never vouch for the file: it counts as changed.
    EXPECT_TRUE(changedSince(stamp, dir.path() / "f.txt"));
    ASSERT_TRUE(takeStamp(dir.path() / "f.txt", stamp));
    EXPECT_TRUE(stamp.hashed);
    EXPECT_FALSE(changedSince(stamp, dir.path() / "f.txt"));
}

TEST(ContentHash, InPiecesItIsTheValueSavesHaveWritten) {
    // The values of the build that wrote the first save.commit files: a later build reads them.
    const struct {
        std::string bytes;
        std::uint64_t hash;
    } cases[] = {
        {"", 0xfbfbc93bbd097d4dull},
        {"a", 0x0d6de39170c50ebdull},
        {"1234567", 0xaadec41906685a91ull},
        {"12345678", 0xc1e7b5e160d31f35ull},
        {"123456789", 0xc035542fda22d7aeull},
        {"\x93\x96\x94\xd4\r\n\x1A tail bytes after the mark", 0x03db923c918a6df5ull},
    };
    std::string big;
    for (int i = 0; i < 100000; ++i) big += static_cast<char>(i * 7 + i / 13);
    EXPECT_EQ(contentHash(big), 0x2bdcbd3ab6c94829ull);
    for (const auto& c : cases) {
        EXPECT_EQ(contentHash(c.bytes), c.hash) << c.bytes;
        for (size_t a = 0; a <= c.bytes.size(); ++a)
            for (size_t b = a; b <= c.bytes.size(); ++b) {
                ContentHasher h;
                h.add(std::string_view(c.bytes).substr(0, a));
                h.add(std::string_view(c.bytes).substr(a, b - a));
                h.add(std::string_view(c.bytes).substr(b));
                EXPECT_EQ(h.value(), c.hash) << c.bytes << " " << a << " " << b;
            }
    }
}

TEST(Lines, TheCarriageReturnSearchFindsTheFirstAtEveryDistance) {
    // Looked at in line up to 96 bytes (sixteen or eight at a time, then the last few), then by
    // find: a CR at every distance from the start, with bytes one bit away from CR (and CRs
    // themselves) before it.
    for (size_t from = 0; from < 17; ++from)
        for (size_t at = from; at < 140; ++at)
            for (const char filler : {'a', '\x8D', '\x0C', '\x0F', '\x1D'}) {
                std::string bytes(150, filler);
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

TEST(Sjis, FindIsTheWalkOfCharacters) {
    // The search against a walk a character at a time: seeded texts of lead-range bytes (81,
    // 9F, E0, FC), bytes that are only trail or single (40, 5B, A0, DF, FD), and ASCII, with
    // keys that start with either kind, from every starting point.
    auto walk = [](std::string_view text, std::string_view key, size_t from) {
        for (size_t i = from; i + key.size() <= text.size(); i += isLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1)
            if (text.substr(i, key.size()) == key) return i;
        return std::string_view::npos;
    };
    const char alphabet[] = {'\x81', '\x9F', '\xE0', '\xFC', '\x40', '\x5B', '\xA0', '\xDF', '\xFD', 'a', ']'};
    // Keys of every length the word compares treat apart (1 to 3, 4 to 7, 8 to 16, more), put
    // into the text at random places so that they match, on a boundary or not.
    const std::string keys[] = {"[", "\x81", "\x81\x5B", "\x5B\x81", "\x9F\x9F", "a]", "\xE0\xFC\x40",
                                "[\x81\x5B]", "[\x9F\x40]:", "a]\xE0\xFC\x40[\xDF", "[\x81\x5B\x81\x5B]a", "[\xE0\x40\x81\x5B\x9F\xFD]a]\xA0",
                                "[\x81\x5B\x81\x5B\x81\x5B\x81\x5B]:", "[\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40]:a"};
    uint32_t state = 3;
    auto next = [&] { return (state = state * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 6000; ++round) {
        const std::string& key = keys[static_cast<size_t>(round) % std::size(keys)];
        std::string text;
        for (size_t i = 0, n = round % 40; i < n; ++i) {
            text += alphabet[next() % (round % 3 == 0 ? 4 : sizeof alphabet)];
            if (next() % 16 == 0) text += key;
        }
        for (size_t from = 0; from <= text.size() + 1; ++from)
            ASSERT_EQ(sjFind(text, key, from), walk(text, key, from)) << round << " " << from;
    }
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
