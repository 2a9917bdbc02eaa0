// Member lists read as numbers, and the comma text they are split by.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "text/SjisText.h"
#include "rotation/TeamMembers.h"
#include "TestSupport.h"
#include "text/UserError.h"

namespace rotamint {
namespace {

TEST(CommaText, SplitsByTheCommaTextRules) {
    const struct {
        std::string text;
        std::vector<std::string> items;
    } cases[] = {
        {"", {}},
        {"  ", {}},
        {" 1, 3", {"1", "3"}},
        {"1,", {"1", ""}},
        {"1, ", {"1", ""}},  // as "1,": a trailing comma gives one empty item, blanks or not
        {"1,,3", {"1", "", "3"}},
        {"1 2\t3", {"1", "2", "3"}},
        {"\"a,b\",c", {"a,b", "c"}},
        {"\"a\"\"b\"", {"a\"b"}},
        {std::string("1,2\0,3", 6), {"1", "2"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitCommaText(c.text), c.items) << c.text;
        std::vector<std::string> walked;
        forEachCommaItem(c.text, [&](std::string_view item) { walked.emplace_back(item); });
        EXPECT_EQ(walked, c.items) << c.text;
    }
}

TEST(CommaText, PlainListsJoinBackToThemselves) {
    // Saves skip the split and join of such lists, so the two must be the identity on them.
    for (const char* text : {"", ",", ",,", "1,", ",1", "1,,3", "12,003,", "7", "290,587,693,51,766,353,519,526"}) {
        EXPECT_TRUE(isPlainCommaList(text)) << text;
        EXPECT_EQ(joinCommaText(splitCommaText(text)), text) << text;
    }
    for (const char* text : {" 1", "1, 2", "\"1\"", "+1", "a"}) EXPECT_FALSE(isPlainCommaList(text)) << text;
    // Every other byte, at each place of an eight-byte step and in the tail.
    for (int b = 0; b < 256; ++b) {
        if (b == ',' || (b >= '0' && b <= '9')) continue;
        for (size_t at = 0; at < 11; ++at) {
            std::string text = "1234567,901";
            text[at] = static_cast<char>(b);
            EXPECT_FALSE(isPlainCommaList(text)) << b << " at " << at;
        }
    }
}

TEST(CommaText, EveryByteOfAnyLengthIsTested) {
    // The test goes eight or sixteen bytes a step with the last step overlapping: at every length
    // up to 40 and every place, a byte other than a digit or a comma is refused, digits and commas
    // alone pass.
    const unsigned char others[] = {0x00, 0x09, ' ', '+', '-', '/', ':', 'a', 0x7F, 0x80, 0x82, 0xA0, 0xFF};
    for (size_t length = 1; length <= 40; ++length) {
        std::string text;
        for (size_t i = 0; i < length; ++i) text += i % 4 == 3 ? ',' : static_cast<char>('0' + (i * 7) % 10);
        EXPECT_TRUE(isPlainCommaList(text)) << text;
        for (size_t at = 0; at < length; ++at)
            for (const unsigned char b : others) {
                std::string bad = text;
                bad[at] = static_cast<char>(b);
                EXPECT_FALSE(isPlainCommaList(bad)) << int{b} << " at " << at << " of " << length;
            }
    }
}

TEST(TeamMembers, ReadsWholeNumbersAndSkipsEmptyItems) {
    TobData g;
    g.RowCount = 1;
    const struct {
        const char* list;
        std::vector<int64_t> numbers;
    } cases[] = {
        {"", {}},
        {"3, 1,,3", {3, 1, 3}},
        {"+2,-1,007", {2, -1, 7}},
        {"\"4\"", {4}},
        // Digits and commas only take a shorter way, which must read the same.
        {",12,,0,", {12, 0}},
        {"007,1000", {7, 1000}},
        {"123456789012345,1", {123456789012345, 1}},
        {"1234567890123456", {1234567890123456}},
    };
    for (const auto& c : cases) {
        g.HanMembers[0] = c.list;
        EXPECT_EQ(teamMemberNumbers(g, 0), c.numbers) << c.list;
    }
    // A list longer than the short way's buffer reads the same.
    std::string longList;
    std::vector<int64_t> longNumbers;
    for (int64_t n = 1; n <= 70; ++n) longList += std::to_string(n) + ",", longNumbers.push_back(n);
    g.HanMembers[0] = longList;
    EXPECT_EQ(teamMemberNumbers(g, 0), longNumbers);
    g.HanMembers[0] = "99999999999999999999999";
    EXPECT_GT(teamMemberNumbers(g, 0).at(0), 1000);  // saturates; still names no member
    for (const char* bad : {"3,x", "1.5", "-", "1e3"}) {
        g.HanMembers[0] = bad;
        EXPECT_THROW(teamMemberNumbers(g, 0), UserError) << bad;
    }
}

TEST(TeamMembers, PlainListsReadAsTheCommaRulesReadThem) {
    // The short way for digits and commas against splitting by the comma rules and reading each
    // item as a whole number: random lists of short and long numbers, empty items, commas at
    // either end; lists past eight bytes, whose items of one to four digits are read a word at
    // a time, with items of every length around that.
    std::mt19937 rng(26);
    TobData g;
    g.RowCount = 1;
    for (int round = 0; round < 4000; ++round) {
        std::string list;
        const int items = static_cast<int>(rng() % (round % 2 ? 8 : 16));
        for (int i = 0; i < items; ++i) {
            if (i) list += ',';
            const int digits = static_cast<int>(rng() % 5 == 0 ? rng() % 25 : rng() % (round % 2 ? 4 : 7));
            for (int d = 0; d < digits; ++d) list += static_cast<char>('0' + rng() % 10);
        }
        std::vector<int64_t> expected;
        for (const auto& item : splitCommaText(list))
            if (!item.empty()) expected.push_back(*wholeNumber(item));
        g.HanMembers[0] = list;
        ASSERT_TRUE(isPlainCommaList(list));
        EXPECT_EQ(teamMemberNumbers(g, 0), expected) << list;
    }
}

TEST(TeamMembers, APlainListCountsAMemberAsTheCommaRulesDo) {
    // The count for one member against reading every number: random lists whose items cross the
    // eight-byte steps, with leading zeros, long numbers, empty items and commas at either end;
    // any byte other than digits and commas leaves the list to the comma rules (-1).
    std::mt19937 rng(1026);
    TobData g;
    g.RowCount = 1;
    for (int round = 0; round < 3000; ++round) {
        std::string list;
        const int items = static_cast<int>(rng() % 12);
        for (int i = 0; i < items; ++i) {
            if (i) list += ',';
            if (rng() % 4 == 0) list += std::string(rng() % 3, '0');
            const int digits = static_cast<int>(rng() % 7 == 0 ? rng() % 22 : rng() % 3);
            for (int d = 0; d < digits; ++d) list += static_cast<char>((d == 0 ? '1' : '0') + rng() % (d == 0 ? 2 : 10));
        }
        g.HanMembers[0] = list;
        const std::vector<int64_t> numbers = teamMemberNumbers(g, 0);
        for (const int64_t m : {1, 2, 10, 11, 100, 1000, 1001}) {
            const auto expected = std::count(numbers.begin(), numbers.end(), m);
            ASSERT_EQ(plainListCount(list, m), expected) << list << " member " << m;
        }
    }
    for (const char* list : {"1,+1", " 1", "1, 2", "1,2,3,4,5,6,7,x", "\x82\x50", "1;2", "-1", "1,2,3,4,5,6,7,8,9,x",
                             "12345678,12345678,1 ", "x1,2,3,4,5,6,7,8,9"})
        EXPECT_EQ(plainListCount(list, 1), -1) << list;
    for (const auto& [list, count] : std::initializer_list<std::pair<const char*, int>>{
             {"", 0}, {",,,", 0}, {"0", 0}, {"1", 1}, {"01,001,1,10,11", 3}, {"12345678,1", 1}, {"1234567,1", 1},
             {"0001,1,1,1,1,1,1,1", 8}, {"1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1", 16}, {"11111111111111111,1", 1},
             {"2,2,2,2,2,2,2,2,1,", 1}})
        EXPECT_EQ(plainListCount(list, 1), count) << list;
}

TEST(TeamMembers, NamesInsideTheTableOnly) {
    auto s = test::newStore();
    s->MemTable[0] = test::S("佐藤");
    s->MemCount = 1;
    s->MemTable[1] = "stale";  // a slot past MemCount is not a member
    EXPECT_EQ(memberNameText(*s, 1), test::S("佐藤"));
    for (const int64_t n : std::initializer_list<int64_t>{0, 2, 1001, -1, int64_t{1} << 40})
        EXPECT_EQ(toUtf8(memberNameText(*s, n)), "（番号" + std::to_string(n) + "：未登録）");
}

TEST(TeamMembers, TheTeamsOfEachMemberAreTheListsThatNameThem) {
    // Each group's lists are read once for all members: for every member, inside the table and
    // outside it, the teams in row order, once each, as reading every list gives them.
    auto s = test::newStore();
    for (int m = 0; m < 7; ++m) s->MemTable[static_cast<size_t>(s->MemCount++)] = "m";
    const char* lists[][5] = {{"1,2,3", "3,3,4", "", "7,1,,0", "9,2"}, {"5", "-1,5,6", "2,2", "12", "+3,4"}};
    for (const auto& rows : lists) {
        TobData& g = s->TobTable[static_cast<size_t>(s->TobCount++)];
        g.RowCount = 5;
        for (int r = 0; r < 5; ++r) g.HanMembers[static_cast<size_t>(r)] = rows[r];
    }
    TeamsByMember teams(*s);
    for (int g = 0; g < 2; ++g)
        for (int64_t m = -1; m <= 12; ++m) {
            std::vector<int> expected;
            for (int t = 0; t < 5; ++t) {
                const auto n = teamMemberNumbers(s->TobTable[static_cast<size_t>(g)], t);
                if (std::find(n.begin(), n.end(), m) != n.end()) expected.push_back(t);
            }
            EXPECT_EQ(teams.of(g, m), expected) << "group " << g << ", member " << m;
        }
}

}  // namespace
}  // namespace rotamint

TEST(CommaText, JoiningWhatWasSplitReadsBackTheSameItems) {
    // A save writes the join of what a load split; the next load must find the same items, or
    // every save changes the list again ("\"3\n" once became "3\n", then "3").
    for (const std::string text : {"\"3\n", "\"3", "\"a b\",c", "\"1,2\"", "\"\"\"x\"", "\"\t\",1", "1,\"\"", "1, 3 ,"}) {
        const auto items = rotamint::splitCommaText(text);
        const std::string saved = rotamint::joinCommaText(items);
        EXPECT_EQ(rotamint::splitCommaText(saved), items) << text << " -> " << saved;
        EXPECT_EQ(rotamint::joinCommaText(rotamint::splitCommaText(saved)), saved) << text;
    }
}
