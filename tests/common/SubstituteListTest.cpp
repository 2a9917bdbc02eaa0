// The substitute list's lines against the plain way of making them: each line built whole in
// Shift_JIS from the window's own duty text (SubstituteDuties), then printed as the command line
// prints stored text. The fast writer reads each group's lists once into chains, finds most
// titles by their bytes, keeps the dates' and names' texts, and writes straight in the output
// encoding: all of it must give the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "rotation/TeamMembers.h"
#include "substitutes/SubstituteEditing.h"
#include "substitutes/SubstituteList.h"
#include "TestSupport.h"
#include "text/Codec.h"
#include "text/OutputLines.h"
#include "RotationFixtures.h"

using namespace rotamint;
using namespace rotamint::test;

namespace {

std::string referenceList(const Store& s, Date first, Date last, bool utf8) {
    std::string text;
    SubstituteDuties duties(s);
    auto field = [&](std::string value) {
        std::replace(value.begin(), value.end(), '\t', ' ');
        text += '\t';
        text += value;
    };
    for (size_t i = 0; i < s.Subs.entries.size(); ++i) {
        const Substitute& e = s.Subs.entries[i];
        if (e.to < first || last < e.from) continue;
        text += std::to_string(i + 1) + '\t' + e.from.text('-') + '\t' + e.to.text('-');
        field(e.group);
        field(duties.text(e));
        field(memberNameText(s, e.absent));
        field(memberNameText(s, e.cover));
        text += '\t' + e.note;
        if (const int partner = swapPartner(s.Subs, static_cast<int>(i)); partner >= 0)
            text += '\t' + std::to_string(partner + 1);
        text += '\n';
    }
    std::string out;
    if (utf8) {
        toUtf8Stream(text, [&](std::string_view piece) { out += piece; }, true);
        return out;
    }
    return test::crLfAsLf(text);
}

std::string listed(const Store& s, Date first, Date last, bool utf8) {
    std::string out;
    OutputLines lines(utf8, [&](std::string_view piece) {
        EXPECT_EQ(piece.back(), '\n') << "a piece ends inside a line";
        out += piece;
    });
    writeSubstituteList(s, first, last, lines);
    lines.finish();
    return out;
}

// Groups whose lists, titles and duties take every way through the writer: members in several
// teams (and twice in one), numbers past the member table and with leading zeros, unnamed rows,
// duties that end in a lead byte or hold a tab, lists with spaces (one that starts as digits and
// commas), a list that is not numbers, a rotation that fails, a title with a tab and a CR and a
// title whose key is another's, long lists of every shape; names and notes with tabs, CRs, CR LF
// and lead bytes at the end.
std::unique_ptr<Store> oddStore(uint32_t seed, int entries) {
    auto s = newStore();
    weekendCalendar(*s, ymd(2005, 3, 1), 300);
    const std::vector<std::string> names = {"\x88\x9F\x81", "\x82\xA0\r", "a\r\nb", "\n", "\x80\xA0\xFD\xFF", "\xB1\xB2\xDF",
                                            "",             "\xE0",       "x\x81\x5B", "a\tb", "x\x81\r", S("田中 美咲")};
    for (size_t i = 0; i < names.size(); ++i) s->MemTable[i] = names[i];
    s->MemCount = static_cast<int>(names.size());
    addGroup(*s, "G", ymd(2005, 3, 7), 1, kUnitDays, 0,
             {{"D0", "H0", "1,2,2"}, {"D1", "", "3,4,5,12,1"}, {"", "H2", "6,1,,"}, {"D3", "H3", "7,8,9,1,0003"},
              {"D4", "H4", "10,11,99999999999999999999,13,0"}});
    s->TobTable[0].TobanNames[3] = "D\x81";
    s->TobTable[0].TobanNames[4] = "D\tT";
    addGroup(*s, "G ", ymd(2005, 3, 7), 1, kUnitDays, 0, {{"E0", "K0", "2"}, {"E1", "K1", "1"}});
    addGroup(*s, "Spaced", ymd(2005, 3, 1), 2, kUnitDays, 1,
             {{"S0", "K0", " 1, 2"}, {"S1", "K1", "3 ,4"}, {"S2", "K2", "1,2, 5"}, {"S3", "K3", "6,+7"}});
    addGroup(*s, "Bad", ymd(2005, 3, 1), 1, kUnitDays, 0, {{"B0", "L0", "1,2"}, {"B1", "L1", "3,x"}});
    addGroup(*s, "T", ymd(2005, 3, 1), 1, kUnitMonths, 0, {{"M0", "N0", "1,3"}, {"M1", "N1", "2,4"}, {"", "N2", "5"}});
    s->TobTable[4].Title = "T\tab\r";
    addGroup(*s, "Zero", ymd(2005, 3, 1), 0, kUnitDays, 0, {{"Z0", "P0", "1"}});
    addGroup(*s, "Late", ymd(2005, 11, 1), 1, kUnitDays, 0, {{"L0", "Q0", "1,2,3"}, {"L1", "Q1", "4,5,6"}});

    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Long lists, read eight bytes at a time: numbers of one to twenty digits (leading zeros
    // too), empty items, and now and then a space beside a comma.
    TobData& lists = addGroup(*s, "Long", ymd(2005, 3, 1), 1, kUnitDays, 0, {});
    for (int r = 0; r < 7; ++r) {
        std::string list;
        for (int k = 0, items = pick(4, 24); k < items; ++k) {
            if (k) list += pick(0, 30) == 0 ? (pick(0, 1) ? ", " : " ,") : ",";
            const int kind = pick(0, 19);
            if (kind == 0) continue;
            std::string number = std::to_string(pick(0, 14));
            if (kind == 1) number = std::string(static_cast<size_t>(pick(5, 12)), '0') + number;
            if (kind == 2) number = std::to_string(pick(1, 9)) + std::string(static_cast<size_t>(pick(6, 18)), '0');
            if (kind == 3) number.insert(0, static_cast<size_t>(pick(1, 3)), '0');
            list += number;
        }
        lists.TobanNames[static_cast<size_t>(r)] = r == 3 ? "" : "W" + std::to_string(r);
        lists.HanMembers[static_cast<size_t>(r)] = list;
        ++lists.RowCount;
    }

    const std::vector<std::string> titles = {"G", "G ", " G", "Spaced", "Bad", "T\tab\r", "Zero", "Late", "Long", "Long", "Nope", ""};
    const std::vector<std::string> notes = {"", "", "n", "note\r", "a\tb", "\x81", "x\r\n"};
    auto member = [&] { return pick(0, 9) == 0 ? pick(-1, 14) : pick(1, s->MemCount); };
    s->Subs.present = s->Subs.loaded = true;
    int32_t swap = 0;
    while (static_cast<int>(s->Subs.entries.size()) < entries) {
        const Date from = ymd(2005, 2, 20).addDays(pick(0, 330));
        const Date to = from.addDays(pick(0, 20) == 0 ? pick(300, 500) : pick(0, 3));
        Substitute e{titles[static_cast<size_t>(pick(0, static_cast<int>(titles.size()) - 1))], from, to, member(), member(),
                     notes[static_cast<size_t>(pick(0, static_cast<int>(notes.size()) - 1))]};
        const int kind = pick(0, 9);
        if (kind == 0) {
            // A swap: two lines one after the other, or parted by another entry.
            e.swap = ++swap;
            s->Subs.entries.push_back(e);
            if (pick(0, 1)) s->Subs.entries.push_back({e.group, to, to, e.cover, e.absent, {}});
            Substitute back{e.group, to.addDays(7), to.addDays(7), e.cover, e.absent, {}};
            back.swap = swap;
            s->Subs.entries.push_back(back);
        } else {
            if (kind == 1) e.swap = pick(1, 3);  // half swaps and numbers met three times
            s->Subs.entries.push_back(e);
        }
    }
    return s;
}

}  // namespace

TEST(SubstituteList, LinesAreThePlainLinesConverted) {
    const Date none = Date(std::numeric_limits<int32_t>::min()), all = Date(std::numeric_limits<int32_t>::max());
    for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
        const auto s = oddStore(seed, 400);
        for (const bool utf8 : {true, false}) {
            for (const auto& [first, last] : {std::pair{none, all}, std::pair{ymd(2005, 6, 1), ymd(2005, 6, 10)},
                                              std::pair{ymd(2005, 9, 3), ymd(2005, 9, 3)}, std::pair{ymd(2007, 1, 1), all}}) {
                const std::string expected = referenceList(*s, first, last, utf8);
                EXPECT_EQ(listed(*s, first, last, utf8), expected)
                    << "seed " << seed << (utf8 ? " utf-8 " : " cp932 ") << first.serial() << ".." << last.serial();
            }
        }
    }
}

TEST(SubstituteList, ALongListGoesOutInPiecesOfWholeLines) {
    const auto s = oddStore(7, 4000);
    const Date none = Date(std::numeric_limits<int32_t>::min()), all = Date(std::numeric_limits<int32_t>::max());
    size_t pieces = 0;
    std::string out;
    OutputLines lines(true, [&](std::string_view piece) {
        ASSERT_EQ(piece.back(), '\n');
        out += piece;
        ++pieces;
    });
    writeSubstituteList(*s, none, all, lines);
    lines.finish();
    EXPECT_GT(pieces, 1u);
    EXPECT_EQ(out, referenceList(*s, none, all, true));
}
