#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "substitutes/TallyText.h"
#include "TestSupport.h"
#include "text/Codec.h"
#include "text/Decimal.h"

namespace rotamint {
namespace {

TEST(Decimal, WritesWhatToCharsWrites) {
    auto same = [](int64_t v) {
        char want[kDecimalRoom], got[kDecimalRoom + 4];
        char* wantEnd = std::to_chars(want, want + kDecimalRoom, v).ptr;
        char* gotEnd = writeDecimal(got, v);
        ASSERT_EQ(std::string_view(got, static_cast<size_t>(gotEnd - got)), std::string_view(want, static_cast<size_t>(wantEnd - want))) << v;
    };
    // The whole range of the short path and its edges, then the long path's.
    for (int64_t v = -1000; v <= 100000; ++v) same(v);
    for (const int64_t v : {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                            int64_t{-9999}, int64_t{-10000}, int64_t{4294967295}, int64_t{4294967296} + 5})
        same(v);
    std::mt19937_64 random(7);
    for (int i = 0; i < 100000; ++i) same(static_cast<int64_t>(random()) >> (random() % 64));
}

// The text by its definition: the lines built whole, stored texts with tabs as spaces, numbers by
// std::to_string, then converted as a whole as the command line prints stored text.
std::string plainTallyText(const Store& s, const DutyColumns& t) {
    auto field = [](std::string text) {
        std::replace(text.begin(), text.end(), '\t', ' ');
        return text;
    };
    std::string text = "number\tmember\tworking\tholiday\ttotal";
    for (const int g : t.groups) {
        const std::string title = field(s.TobTable[static_cast<size_t>(g)].Title);
        text += '\t' + title + " working\t" + title + " holiday";
    }
    if (!t.coveredForOthers.empty()) text += "\tcovered for others\tcovered by others";
    text += '\n';
    for (int m = 0; m < s.MemCount; ++m) {
        std::vector<DutyCount> counts;
        for (size_t k = 0; k < t.groups.size(); ++k) counts.push_back({t.at(k, m).working, t.at(k, m).holiday});
        DutyCount all;
        for (const DutyCount& c : counts) all.working += c.working, all.holiday += c.holiday;
        text += std::to_string(m + 1) + '\t' + field(s.MemTable[static_cast<size_t>(m)]) + '\t' +
                std::to_string(all.working) + '\t' + std::to_string(all.holiday) + '\t' + std::to_string(all.total());
        for (const DutyCount& c : counts) text += '\t' + std::to_string(c.working) + '\t' + std::to_string(c.holiday);
        if (!t.coveredForOthers.empty())
            text += '\t' + std::to_string(t.coveredForOthers[static_cast<size_t>(m)]) + '\t' +
                    std::to_string(t.coveredByOthers[static_cast<size_t>(m)]);
        text += '\n';
    }
    return text;
}

// Names and titles of every awkward kind (a lead byte at the end, CR, CR LF, a tab, half-width
// kana, bytes CP932 does not have, empty), 1000 members so that the text comes in several
// pieces, counts across the short and long number paths; with and without the substitutes'
// columns.
TEST(TallyText, IsTheStoredTextInTheOutputEncoding) {
    const std::vector<std::string> texts = {
        "", "a", sj("山田 太郎"), "\x82", "ab\x82", "\x82\xa0", "x\ry", "x\r", "x\r\ny", "\r\n", "\t", "a\tb\t",
        "\xb1\xb2\xb3", "\x80\xa0\xfd\xfe\xff", sj("当番") + "\x83", "\x81\t", sj("長い名前") + std::string(300, 'z'),
        "\x82\r", "\x82\n"};
    auto s = std::make_unique<Store>();
    std::mt19937 random(11);
    s->MemCount = 1000;
    for (int m = 0; m < s->MemCount; ++m) s->MemTable[static_cast<size_t>(m)] = texts[random() % texts.size()];
    s->TobCount = static_cast<int>(texts.size());
    DutyColumns t;
    t.memberCount = s->MemCount;
    for (int g = 0; g < s->TobCount; ++g) {
        s->TobTable[static_cast<size_t>(g)].Title = texts[static_cast<size_t>(g)];
        if (g % 3 != 1) t.groups.push_back(g);
    }
    // Pairs of every kind, repeated as a team's members repeat them and colliding in any small
    // table of pairs.
    const int64_t values[] = {0, 1, 9, 10, 99, 100, 365, 999, 1000, 9999, 10000, 15000, 123456789};
    for (size_t i = 0; i < t.groups.size() * 1000; ++i)
        t.counts.push_back({static_cast<int32_t>(values[random() % std::size(values)]),
                            static_cast<int32_t>(values[random() % std::size(values)])});
    for (const bool substitutes : {false, true}) {
        if (substitutes)
            for (int m = 0; m < s->MemCount; ++m) {
                t.coveredForOthers.push_back(values[random() % std::size(values)]);
                t.coveredByOthers.push_back(values[random() % std::size(values)]);
            }
        const std::string cp932 = test::crLfAsLf(plainTallyText(*s, t));
        std::string utf8;
        toUtf8Stream(plainTallyText(*s, t), [&](std::string_view piece) { utf8 += piece; }, true);
        for (const TextEncoding encoding : {TextEncoding::Cp932, TextEncoding::Utf8}) {
            std::string got;
            size_t pieces = 0;
            writeTallyText(*s, t, encoding, [&](std::string_view piece) {
                EXPECT_FALSE(piece.empty());
                EXPECT_EQ(piece.back(), '\n');  // whole lines
                EXPECT_LE(piece.size(), kOutputPiece + 8192);
                got += piece;
                ++pieces;
            });
            EXPECT_EQ(got, encoding == TextEncoding::Utf8 ? utf8 : cp932) << substitutes;
            EXPECT_GT(pieces, 2u);
        }
    }
}

}  // namespace
}  // namespace rotamint
