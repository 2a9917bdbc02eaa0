// The overlaps `check` reports among the substitutes: found by a sweep, they must be exactly the
// pairs the plain definition gives (same group by title key, same member away, a day in common).
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "substitutes/Substitutes.h"
#include "text/Codec.h"
#include "RotationFixtures.h"

using namespace rotamint;
using namespace rotamint::test;

namespace {

std::vector<std::pair<int, int>> overlapsByDefinition(const Store& s) {
    std::vector<std::pair<int, int>> out;
    const auto& e = s.Subs.entries;
    for (size_t i = 0; i < e.size(); ++i)
        for (size_t j = i + 1; j < e.size(); ++j)
            if (groupTitleKey(e[i].group) == groupTitleKey(e[j].group) && e[i].absent == e[j].absent &&
                e[i].from <= e[j].to && e[j].from <= e[i].to)
                out.emplace_back(static_cast<int>(i), static_cast<int>(j));
    return out;
}

}  // namespace

TEST(SubstituteOverlaps, TheSweepFindsThePairsOfTheDefinition) {
    // Titles that match with spaces of either width ignored, short and long entries, identical
    // ones, one inside another, and tables from sparse to dense.
    const char* titles[] = {"G", " G", "G　", "H", "H H", "HH"};
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        std::mt19937 rng(seed);
        auto s = newStore();
        const int count = static_cast<int>(rng() % 200);
        const int span = 1 + static_cast<int>(rng() % 90);
        const int members = 1 + static_cast<int>(rng() % 6);
        for (int i = 0; i < count; ++i) {
            const Date from = ymd(2026, 4, 1).addDays(static_cast<int32_t>(rng() % static_cast<uint32_t>(span)));
            const auto length = static_cast<int32_t>(rng() % 4 == 0 ? rng() % 40 : rng() % 3);
            s->Subs.entries.push_back({S(titles[rng() % 6]), from, from.addDays(length),
                                       static_cast<int32_t>(1 + rng() % static_cast<uint32_t>(members)), 99, {}});
        }
        ASSERT_EQ(overlappingSubstitutes(*s), overlapsByDefinition(*s)) << "seed " << seed;
    }
}

TEST(SubstituteWarnings, TheMembersTeamsGiveWhatTheWalkOfEveryTeamGives) {
    // `check` reads whether A (and B) hold a duty from each member's teams when every list of
    // the group is digits and commas; the same lists written with "+" before each number take
    // the walk through every team of every day. Both must give the same findings: rows without
    // a duty, members in several teams or twice in one, numbers outside the table, empty items,
    // leading zeros, days before the start, both units, a cycle of 0, and entries that run past
    // the calendar.
    size_t notOnDuty = 0, coverOnDuty = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        auto plain = newStore();
        weekendCalendar(*plain, ymd(2026, 4, 1), 120);
        const int members = 3 + static_cast<int>(rng() % 8);
        for (int m = 0; m < members; ++m) plain->MemTable[static_cast<size_t>(plain->MemCount++)] = "m" + std::to_string(m);
        const int groups = 1 + static_cast<int>(rng() % 4);
        for (int gi = 0; gi < groups; ++gi) {
            TobData& g = plain->TobTable[static_cast<size_t>(plain->TobCount++)];
            g.Title = "G" + std::to_string(gi);
            g.StartDate = ymd(2026, 4, 1).addDays(static_cast<int32_t>(rng() % 40));
            g.Interval = rng() % 8 == 0 ? 0 : 1 + static_cast<int>(rng() % 3);  // 0: refused by the views
            g.CycleUnit = rng() % 4 == 0 ? kUnitMonths : kUnitDays;
            g.HolidayRule = static_cast<int>(rng() % 2);
            g.RowCount = 1 + static_cast<int>(rng() % 6);
            for (int r = 0; r < g.RowCount; ++r) {
                const auto i = static_cast<size_t>(r);
                g.TobanNames[i] = rng() % 3 == 0 ? "" : "D" + std::to_string(r);
                g.HanNames[i] = "H" + std::to_string(r);
                std::string list;
                for (int k = static_cast<int>(rng() % 6); k > 0; --k) {
                    // Leading zeros give every length of number up to a dozen digits; now and
                    // then one far outside the table.
                    if (rng() % 3 == 0) list += std::string(rng() % 12, '0');
                    list += rng() % 20 == 0 ? std::to_string(rng()) + std::to_string(rng())
                                            : std::to_string(1 + rng() % static_cast<uint32_t>(members + 2));
                    list += rng() % 5 == 0 ? ",," : ",";
                }
                g.HanMembers[i] = list;
            }
        }
        for (int i = static_cast<int>(rng() % 60); i > 0; --i) {
            const Date from = ymd(2026, 3, 25).addDays(static_cast<int32_t>(rng() % 130));
            plain->Subs.entries.push_back({"G" + std::to_string(rng() % static_cast<uint32_t>(groups + 1)), from,
                                           from.addDays(static_cast<int32_t>(rng() % 5)),
                                           static_cast<int32_t>(1 + rng() % static_cast<uint32_t>(members + 1)),
                                           static_cast<int32_t>(1 + rng() % static_cast<uint32_t>(members + 1)), {}});
        }
        auto signed_ = std::make_unique<Store>(*plain);
        for (int gi = 0; gi < signed_->TobCount; ++gi) {
            TobData& g = signed_->TobTable[static_cast<size_t>(gi)];
            for (int r = 0; r < g.RowCount; ++r) {
                std::string& list = g.HanMembers[static_cast<size_t>(r)];
                std::string out;
                for (size_t c = 0; c < list.size(); ++c) {
                    if (list[c] != ',' && (c == 0 || list[c - 1] == ',')) out += '+';
                    out += list[c];
                }
                list = out;
            }
        }
        const auto found = substituteWarnings(*plain);
        ASSERT_EQ(found, substituteWarnings(*signed_)) << "seed " << seed;
        for (const std::string& w : found) {
            notOnDuty += w.find(S("本人はこの期間")) != std::string::npos;
            coverOnDuty += w.find(S("代理の人も")) != std::string::npos;
        }
    }
    EXPECT_GT(notOnDuty, 20u);
    EXPECT_GT(coverOnDuty, 20u);
}

namespace {

// 掃除当番 from Monday 2026-04-06, a day a turn, weekends skipped: on 04-06 members 1, 2 and 3
// serve (4's row has no duty), on 04-07 members 3 and 4. 日直 has member 5 every day.
std::unique_ptr<Store> findingsStore() {
    auto s = newStore();
    weekendCalendar(*s, ymd(2026, 4, 1), 30);
    addMembers(*s, {"佐藤 太郎", "鈴木 花子", "高橋 健", "田中 美咲", "伊藤 翼"});
    addGroup(*s, "掃除当番", ymd(2026, 4, 6), 1, kUnitDays, 1, {{"教室", "A班", "1,2"}, {"廊下", "B班", "3"}, {"", "C班", "4"}});
    addGroup(*s, "日直", ymd(2026, 4, 6), 1, kUnitDays, 0, {{"日直", "佐藤", "5"}});
    return s;
}

void addEntry(Store& s, const std::string& group, Date from, Date to, int32_t absent, int32_t cover) {
    s.Subs.entries.push_back({group, from, to, absent, cover, {}});
}

std::string warningLines(const Store& s, const std::string& prefix) {
    std::string text;
    for (const std::string& w : substituteWarnings(s)) text += prefix + w + "\n";
    return text;
}

std::string written(const Store& s, const std::string& prefix, bool utf8) {
    std::string text;
    writeSubstituteWarnings(s, prefix, utf8, [&](std::string_view piece) { text += piece; });
    return text;
}

}  // namespace

TEST(SubstituteWarnings, EveryFindingInFileOrderWithItsText) {
    auto s = findingsStore();
    const Date mon = ymd(2026, 4, 6), tue = ymd(2026, 4, 7);
    addEntry(*s, S("掃除当番"), mon, mon, 1, 3);     // 3 serves that day too
    addEntry(*s, S("日直"), mon, tue, 5, 1);         // nothing to say
    addEntry(*s, S("掃除当番"), mon, mon, 4, 1);     // 4's row has no duty that day
    addEntry(*s, S("なし"), mon, mon, 1, 2);
    addEntry(*s, S("日直"), mon, mon, 9, 5);         // 9 is nobody, and so holds no duty
    addEntry(*s, S("掃除当番"), ymd(2026, 3, 31), mon, 2, 1);
    addEntry(*s, S(" 掃除当番"), mon, tue, 1, 5);    // the first entry's group, A and day again
    const std::vector<std::string> expected = {
        "daiko.txt: 1件目（2026/04/06 掃除当番 佐藤 太郎→高橋 健）: 2026/04/06 は代理の人もこのグループの当番です",
        "daiko.txt: 3件目（2026/04/06 掃除当番 田中 美咲→佐藤 太郎）: 本人はこの期間、このグループの当番ではありません",
        "daiko.txt: 4件目（2026/04/06 なし 佐藤 太郎→鈴木 花子）: そのタイトルの当番グループがありません",
        "daiko.txt: 5件目（2026/04/06 日直 （番号9：未登録）→伊藤 翼）: メンバー 9 はメンバー表にいません",
        "daiko.txt: 5件目（2026/04/06 日直 （番号9：未登録）→伊藤 翼）: 本人はこの期間、このグループの当番ではありません",
        "daiko.txt: 6件目（2026/03/31～2026/04/06 掃除当番 鈴木 花子→佐藤 太郎）: カレンダーの範囲外の日があります",
        "daiko.txt: 7件目（2026/04/06～2026/04/07  掃除当番 佐藤 太郎→伊藤 翼）: 1件目と同じ本人・グループ・日が重なっています（後の行が優先されます）",
    };
    std::vector<std::string> found;
    for (const std::string& w : substituteWarnings(*s)) found.push_back(toUtf8(w));
    EXPECT_EQ(found, expected);
}

TEST(SubstituteWarnings, WrittenInEitherEncodingAsTheTextConverted) {
    // Names and titles that end inside a character (a lone lead byte, which the next piece's
    // first byte would complete), hold a line feed, end in a CR or are empty: the UTF-8 written
    // from pieces must be what converting the Shift_JIS lines gives.
    std::vector<std::string> names = {S("佐藤") + "\x81", "\x85\x81", S("高橋") + "\n" + S("健"), S("美"), "\x81",
                                      S("田中") + "\r", "", "\xA0", S("伊藤 翼")};
    for (int i = 0; i < 40; ++i) names.push_back(S("長い名前の人") + std::to_string(i) + (i % 3 == 0 ? "\x88" : ""));
    auto s = findingsStore();
    s->MemCount = 0;
    for (const std::string& n : names) s->MemTable[static_cast<size_t>(s->MemCount++)] = n;
    s->TobTable[1].Title = S("日直") + "\x88";
    s->TobTable[1].HanMembers[0] = "1,2,3,4,5,6,7,8,9";
    const Date mon = ymd(2026, 4, 6);
    for (const std::string& title : {S("掃除当番"), S("日直") + "\x88", S(" 日直") + "\x88", S("なし") + "\x81"})
        for (int32_t a = 1; a <= s->MemCount + 1; ++a)
            for (const int32_t b : {a % (s->MemCount + 1) + 1, (a + 4) % (s->MemCount + 1) + 1})  // each name as A and as B
                if (a != b) addEntry(*s, title, mon, mon.addDays(a % 2), a, b);
    const std::string prefix = S("警告: ");
    const std::string sjLines = warningLines(*s, prefix);
    ASSERT_GT(sjLines.size(), 20000u);
    std::string utf8;
    toUtf8Stream(sjLines, [&](std::string_view piece) { utf8 += piece; }, true);
    EXPECT_EQ(written(*s, prefix, true), utf8);
    // Shift_JIS as printing writes it: CR LF and a lone CR as LF.
    std::string sjPrinted;
    for (size_t i = 0; i < sjLines.size(); ++i) {
        sjPrinted += sjLines[i] == '\r' ? '\n' : sjLines[i];
        if (sjLines[i] == '\r' && i + 1 < sjLines.size() && sjLines[i + 1] == '\n') ++i;
    }
    EXPECT_EQ(written(*s, prefix, false), sjPrinted);
}
