// "toban.txt": the keyed lines, the byte positions, the limits and the byte-exact writer.
#include <gtest/gtest.h>

#include "files/GroupFile.h"
#include "files/Validation.h"
#include "text/Messages.h"
#include "TestSupport.h"
#include "text/TextFile.h"

using namespace rotamint;
using namespace rotamint::test;

namespace {

std::string lines(std::initializer_list<const char*> utf8Lines) {
    std::string out;
    for (const char* l : utf8Lines) out += S(l) + "\r\n";
    return out;
}

const std::string kSep(80, '-');

struct Loaded {
    std::unique_ptr<Store> store = newStore();
    StoreResult result;
};

Loaded load(const std::string& bytes) {
    TempDir dir;
    dir.write("toban.txt", bytes);
    Loaded l;
    l.result = TobLoad(*l.store, dir.path());
    return l;
}

}  // namespace

TEST(GroupFile, LoadsTheFixtureAndSavesItBackByteForByte) {
    auto s = newStore();
    ASSERT_TRUE(TobLoad(*s, fixtureDir() / "small").ok());
    ASSERT_EQ(s->TobCount, 2);
    const TobData& g = s->TobTable[0];
    EXPECT_EQ(g.Title, S("掃除"));
    EXPECT_EQ(g.StartDate, Date::fromCivil(2005, 4, 4));
    EXPECT_EQ(g.Interval, 2);
    EXPECT_EQ(g.CycleUnit, 1);
    EXPECT_EQ(g.HolidayRule, 1);
    ASSERT_EQ(g.RowCount, 3);
    EXPECT_EQ(g.TobanNames[2], "");
    EXPECT_EQ(g.HanNames[2], S("C班"));
    EXPECT_EQ(g.HanMembers[0], "1,2");
    EXPECT_EQ(g.TobanNames[3], "");  // slots past RowCount stay empty
    const TobData& m = s->TobTable[1];
    EXPECT_EQ(m.CycleUnit, 28);
    EXPECT_EQ(m.TobanNames[0], S("鍵ー管理"));  // ー's second byte is "[" yet is no key
    EXPECT_EQ(m.HanNames[0], S("第ー班"));
    EXPECT_EQ(s->TobTable[2], s->TobBlank());

    TempDir out;
    ASSERT_TRUE(TobSave(*s, out.path()).ok());
    std::string err;
    EXPECT_EQ(out.read("toban.txt"), *readWholeFile(fixtureDir() / "small" / "toban.txt", err));
}

TEST(GroupFile, RowKeysAreTheFormatsKeys) {
    // The row line's reader searches the keys as constants made when compiled.
    EXPECT_EQ(key::kDuty, S("[当番]:"));
    EXPECT_EQ(key::kTeam, S("[班]:"));
    EXPECT_EQ(key::kMembers, S("[メンバー]:"));
    EXPECT_EQ(key::kDuty, key::duty());
    EXPECT_EQ(key::kTeam, key::team());
    EXPECT_EQ(key::kMembers, key::members());
}

TEST(GroupFile, ReaderCases) {
    const Date blankStart = newStore()->TobBlank().StartDate;
    {  // an empty file gives no groups
        auto l = load("");
        EXPECT_TRUE(l.result.ok());
        EXPECT_EQ(l.store->TobCount, 0);
    }
    {  // a final separator opens no group; a blank line after it opens one without title
        auto l = load(lines({"[タイトル]:A", kSep.c_str()}));
        EXPECT_EQ(l.store->TobCount, 1);
        l = load(lines({"[タイトル]:A", kSep.c_str(), ""}));
        ASSERT_EQ(l.store->TobCount, 2);
        EXPECT_EQ(l.store->TobTable[1].Title, S("タイトル無し"));
        EXPECT_EQ(l.store->TobTable[1].RowCount, 0);
    }
    {  // two separators in a row give an empty group between them
        auto l = load(lines({"[タイトル]:A", kSep.c_str(), kSep.c_str(), "[タイトル]:B"}));
        ASSERT_EQ(l.store->TobCount, 3);
        EXPECT_EQ(l.store->TobTable[1].Title, S("タイトル無し"));
        EXPECT_EQ(l.store->TobTable[2].Title, "B");
    }
    {  // a title line alone: the blank record's values; written as months, read back as 28
        auto l = load(lines({"[タイトル]:"}));
        ASSERT_EQ(l.store->TobCount, 1);
        const TobData& g = l.store->TobTable[0];
        EXPECT_EQ(g.Title, "");
        EXPECT_EQ(g.StartDate, blankStart);
        EXPECT_EQ(g.Interval, 0);
        EXPECT_EQ(g.CycleUnit, 0);
        EXPECT_EQ(g.HolidayRule, 0);
        const std::string written = groupBytes(l.store->TobTable, 1);
        EXPECT_NE(written.find(S("[間隔]:0[単位]:月")), std::string::npos);
        EXPECT_EQ(load(written).store->TobTable[0].CycleUnit, 28);
    }
    {  // the unit word must be exact; the date separator is not examined; byte 8 of the holiday line
        auto l = load(lines({"[開始日]:2005-04-04", "[間隔]:3[単位]:日", "[休日]:12"}));
        EXPECT_EQ(l.store->TobTable[0].StartDate, Date::fromCivil(2005, 4, 4));
        EXPECT_EQ(l.store->TobTable[0].Interval, 3);
        EXPECT_EQ(l.store->TobTable[0].CycleUnit, 1);
        EXPECT_EQ(l.store->TobTable[0].HolidayRule, 1);
        l = load(lines({"[間隔]:-3[単位]:日 "}));
        EXPECT_EQ(l.store->TobTable[0].Interval, -3);
        EXPECT_EQ(l.store->TobTable[0].CycleUnit, 0);
    }
    {  // row lines: empty parts, missing keys, later lines of a kind overwrite
        auto l = load(lines({"[タイトル]:A", "[タイトル]:B", "[当番]:ゴミ[班]:[メンバー]:", "[当番]:鍵[メンバー]:1",
                             "[当番]:窓[班]:ー班", "[当番]:扉", "ignored line", ""}));
        const TobData& g = l.store->TobTable[0];
        EXPECT_EQ(g.Title, "B");
        ASSERT_EQ(g.RowCount, 4);
        EXPECT_EQ(g.TobanNames[0], S("ゴミ"));
        EXPECT_EQ(g.HanNames[0], "");
        EXPECT_EQ(g.HanMembers[0], "");
        EXPECT_EQ(g.TobanNames[1], S("鍵"));
        EXPECT_EQ(g.HanMembers[1], "1");
        EXPECT_EQ(g.HanNames[2], S("ー班"));
        EXPECT_EQ(g.TobanNames[3], S("扉"));
    }
}

TEST(GroupFile, BadLinesFailTheLoadKeepingCompleteGroups) {
    const char* bad[] = {
        "[開始日]:2005/13/01", "[開始日]:2005/02/30", "[開始日]:2005/1/1", "[開始日]:",
        "[間隔]:[単位]:日",    "[間隔]:x[単位]:日",   "[間隔]:3",          "[休日]:",
        "[休日]:x",
    };
    for (const char* line : bad) {
        auto l = load(lines({"[タイトル]:Good", "[当番]:a[班]:b[メンバー]:1", "----------", "[タイトル]:Bad", line}));
        EXPECT_FALSE(l.result.ok()) << line;
        EXPECT_EQ(l.result.message, msg::groupLoad());
        EXPECT_EQ(l.store->TobCount, 1) << line;
        EXPECT_EQ(l.store->TobTable[1], l.store->TobBlank());
    }
    TempDir none;
    auto s = newStore();
    EXPECT_FALSE(TobLoad(*s, none.path()).ok());
}

TEST(GroupFile, AReloadLeavesNothingOfTheGroupsReadBefore) {
    // Groups are read in their slots: a second load into the same store, of fewer groups and
    // rows (or one that fails), gives the table a fresh store's load gives.
    std::string big;
    for (int g = 0; g < 3; ++g) {
        if (g) big += kSep + "\r\n";
        big += lines({"[タイトル]:長いタイトルのグループ", "[開始日]:2005/04/01", "[間隔]:2[単位]:月", "[休日]:1"});
        for (int r = 0; r < 5; ++r) big += lines({"[当番]:長い当番の名前です[班]:長い班の名前です[メンバー]:1,2,3,4,5,6,7,8,9,10,11"});
    }
    const std::string small = lines({"[タイトル]:S", "[当番]:a[班]:b[メンバー]:1", "[当番]:c"});
    const std::string failing = small + kSep + "\r\n" + lines({"[タイトル]:Bad", "[当番]:x[班]:y[メンバー]:2", "[間隔]:x[単位]:日"});
    for (const std::string* second : {&small, &failing}) {
        TempDir first, then;
        first.write("toban.txt", big);
        then.write("toban.txt", *second);
        auto reused = newStore(), fresh = newStore();
        for (Store* s : {reused.get(), fresh.get()}) s->InitBlank(Date::fromCivil(2027, 1, 3));
        ASSERT_TRUE(TobLoad(*reused, first.path()).ok());
        const StoreResult again = TobLoad(*reused, then.path());
        const StoreResult once = TobLoad(*fresh, then.path());
        EXPECT_EQ(again.ok(), once.ok());
        EXPECT_EQ(reused->TobCount, fresh->TobCount);
        for (size_t k = 0; k < kGroupSlots; ++k) EXPECT_TRUE(reused->TobTable[k] == fresh->TobTable[k]) << k;
    }
}

TEST(GroupFile, MoreThanTheTableHoldsFailsTheLoad) {
    auto groups = [](int n) {
        std::string b;
        for (int i = 0; i < n; ++i) b += (i ? kSep + "\r\n" : "") + "[" + std::string("x") + "]\r\n";
        return b;
    };
    EXPECT_TRUE(load(groups(100)).result.ok());
    EXPECT_EQ(load(groups(100)).store->TobCount, 100);
    auto over = load(groups(101));
    EXPECT_FALSE(over.result.ok());
    EXPECT_EQ(over.store->TobCount, 100);
    EXPECT_EQ(over.store->TobTable[100].Title, "");  // the blank record is untouched

    auto rows = [](int n) {
        std::string b = S("[タイトル]:R") + "\r\n";
        for (int i = 0; i < n; ++i) b += S("[当番]:d[班]:t[メンバー]:1") + "\r\n";
        return b;
    };
    EXPECT_EQ(load(rows(101)).store->TobTable[0].RowCount, 101);
    EXPECT_FALSE(load(rows(102)).result.ok());
}

TEST(GroupFile, SaveFailureIsReportedWithItsDescription) {
    auto s = newStore();
    s->TobCount = 1;
    s->TobTable[0].RowCount = 1;
    s->TobTable[0].TobanNames[0] = "d";
    s->TobTable[0].HanMembers[0] = "1";
    const auto r = TobSave(*s, "/nonexistent/rotamint");
    EXPECT_EQ(r.kind, StoreResult::Kind::Failed);
    EXPECT_EQ(r.message.rfind(msg::groupSave() + "\r[", 0), 0u);
}

// The save runs the checks itself, so no caller can write a group file the views would refuse;
// the file on disk stays as it was.
TEST(GroupFile, SaveRefusesGroupsThatFailTheChecksAndWritesNothing) {
    TempDir dir;
    const std::string before = lines({"[タイトル]:T", "[開始日]:2005/04/04", "[間隔]:1[単位]:日", "[休日]:0",
                                      "[当番]:d[班]:t[メンバー]:1"});
    dir.write("toban.txt", before);
    auto s = newStore();
    ASSERT_TRUE(TobLoad(*s, dir.path()).ok());
    s->TobTable[0].HanMembers[0].clear();  // a team without members
    const auto r = TobSave(*s, dir.path());
    EXPECT_EQ(r.kind, StoreResult::Kind::Invalid);
    EXPECT_EQ(r.message, *TobCheck(*s));
    EXPECT_EQ(dir.read("toban.txt"), before);
}

TEST(GroupFile, LongTitlesAndListsAreCutOnAWholeCharacterOrItemAndReported) {
    // A title whose 999th byte is the first half of a two-byte character, and a member list
    // whose 9999th byte falls inside a number.
    const std::string title = std::string(998, 'a') + S("班") + "zz";
    std::string list;
    while (list.size() < 9995) list += std::to_string(list.size() % 1000 + 1) + ",";
    list += "123";  // bytes 9996.. lie beyond 9999 once the list is long enough
    while (list.size() <= 9999) list += ",45";
    TempDir dir;
    dir.write("toban.txt", S("[タイトル]:") + title + "\r\n" + S("[当番]:d[班]:t[メンバー]:") + list + "\r\n" +
                              S("[開始日]:2026/01/05\r\n"));
    auto s = newStore();
    const auto r = TobLoad(*s, dir.path());
    ASSERT_TRUE(r.ok());
    const TobData& g = s->TobTable[0];
    EXPECT_EQ(g.Title, std::string(998, 'a'));
    const std::string& kept = g.HanMembers[0];
    EXPECT_LE(kept.size(), 9999u);
    EXPECT_EQ(list.compare(0, kept.size(), kept), 0);
    EXPECT_EQ(list[kept.size()], ',');  // the cut falls between two items
    ASSERT_EQ(r.notKept.size(), 2u);
    EXPECT_NE(r.notKept[0].find(S("1行目: タイトル")), std::string::npos);
    EXPECT_NE(r.notKept[1].find(S("2行目: メンバー")), std::string::npos);
    EXPECT_EQ(TobSave(*s, dir.path()).kind, StoreResult::Kind::LostAtLoad);
}

TEST(GroupFile, LinesTheReaderDoesNotUnderstandAreReportedAsNotKept) {
    // Hand edits that a save would drop or replace: each reported with its line and text, so
    // that check warns, resave refuses and the window asks before writing.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<const char*> noted;  // texts the notes hold, in order
    } cases[] = {
        {"start date typed with a full-width colon",
         lines({"[タイトル]:A", "[開始日]：2026/01/05", "[間隔]:1[単位]:日", "[休日]:0"}),
         {"2行目: 「[開始日]：2026/01/05」", "「A」に開始日の行がありません"}},
        {"interval typed with a full-width colon",
         lines({"[タイトル]:A", "[開始日]:2026/01/05", "[間隔]：5[単位]:日", "[休日]:0"}),
         {"3行目: 「[間隔]：5[単位]:日」"}},
        {"a comment between rows",
         lines({"[タイトル]:A", "[開始日]:2026/01/05", "[間隔]:1[単位]:日", "[当番]:d[班]:t[メンバー]:1",
                "# メモ: 4月から交代", "[当番]:e[班]:u[メンバー]:2"}),
         {"5行目: 「# メモ: 4月から交代」"}},
        {"second group without a start date",
         lines({"[タイトル]:A", "[開始日]:2026/01/05", kSep.c_str(), "[タイトル]:B", "[間隔]:1[単位]:日"}),
         {"「B」に開始日の行がありません"}},
    };
    for (const auto& c : cases) {
        const auto l = load(c.bytes);
        ASSERT_TRUE(l.result.ok()) << c.what;  // reading stays as it was
        ASSERT_EQ(l.result.notKept.size(), c.noted.size()) << c.what;
        for (size_t k = 0; k < c.noted.size(); ++k)
            EXPECT_NE(l.result.notKept[k].find(S(c.noted[k])), std::string::npos) << c.what << ": " << l.result.notKept[k];
        EXPECT_TRUE(l.store->TobFile.lostAtLoad()) << c.what;
    }
    // Blank lines and what the writer itself writes are not findings.
    const auto clean = load(lines({"[タイトル]:A", "[開始日]:2026/01/05", "[間隔]:1[単位]:日", "[休日]:0", "",
                                   "[当番]:d[班]:t[メンバー]:1"}));
    EXPECT_TRUE(clean.result.notKept.empty());
}
