// "member.txt", the renumbering of the teams' lists, and the all-or-nothing member save.
#include <gtest/gtest.h>

#include <chrono>

#include "files/CalendarFile.h"
#include "files/GroupFile.h"
#include "files/MemberFile.h"
#include "text/Messages.h"
#include "TestSupport.h"

using namespace rotamint;
using namespace rotamint::test;

TEST(MemberFile, SkipsBlankLinesAndKeepsNamesAsWritten) {
    TempDir dir;
    dir.write("member.txt", " A \r\n\r\n \t\r\n" + S("　") + "\r\nB\nC");
    auto s = newStore();
    ASSERT_TRUE(MemLoad(*s, dir.path()).ok());
    ASSERT_EQ(s->MemCount, 3);
    EXPECT_EQ(s->MemTable[0], " A ");
    EXPECT_EQ(s->MemTable[1], S("　"));  // a full-width space is a name
    EXPECT_EQ(s->MemTable[2], "B\nC");   // a lone LF stays inside the name
    EXPECT_EQ(s->MemKeys[1], "2");
    EXPECT_EQ(s->MemKeys[3], "");
    ASSERT_TRUE(MemSave(*s, dir.path()).ok());
    EXPECT_EQ(dir.read("member.txt"), " A \r\n" + S("　") + "\r\nB\nC\r\n");
}

TEST(MemberFile, StopsAtAThousandAndEmptiesOnReload) {
    TempDir dir;
    std::string big;
    for (int i = 1; i <= 1001; ++i) big += "m" + std::to_string(i) + "\r\n";
    dir.write("member.txt", big);
    auto s = newStore();
    const auto loaded = MemLoad(*s, dir.path());
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(s->MemCount, 1000);
    EXPECT_EQ(s->MemTable[999], "m1000");
    EXPECT_EQ(s->MemTable[1000], "");
    ASSERT_EQ(loaded.notKept.size(), 1u);  // member 1001 is named as not kept
    EXPECT_NE(loaded.notKept[0].find(S(" 1 人（1001行目以降）")), std::string::npos);
    EXPECT_EQ(MemSave(*s, dir.path()).kind, StoreResult::Kind::LostAtLoad);
    EXPECT_EQ(dir.read("member.txt"), big);
    dir.write("member.txt", "");
    ASSERT_TRUE(MemLoad(*s, dir.path()).ok());
    EXPECT_EQ(s->MemCount, 0);
    EXPECT_EQ(s->MemTable[0], "");
    TempDir none;
    const auto r = MemLoad(*s, none.path());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.message, msg::memberLoad());
}

namespace {
// Members A, B, C loaded as 1, 2, 3 and one group whose rows use them.
std::unique_ptr<Store> abcStore(std::initializer_list<const char*> lists) {
    auto s = newStore();
    s->MemCount = 3;
    for (int i = 0; i < 3; ++i) {
        s->MemTable[static_cast<size_t>(i)] = std::string(1, static_cast<char>('A' + i));
        s->MemKeys[static_cast<size_t>(i)] = std::to_string(i + 1);
    }
    s->TobCount = 1;
    TobData& g = s->TobTable[0];
    g.Title = "G";
    g.CycleUnit = 1;
    g.Interval = 1;
    for (const char* l : lists) {
        const auto r = static_cast<size_t>(g.RowCount++);
        g.TobanNames[r] = "d";
        g.HanNames[r] = "t";
        g.HanMembers[r] = l;
    }
    return s;
}
void moveToTop(Store& s, int from) {
    for (auto* table : {&s.MemTable, &s.MemKeys}) {
        std::string v = (*table)[static_cast<size_t>(from)];
        for (int i = from; i > 0; --i) (*table)[static_cast<size_t>(i)] = (*table)[static_cast<size_t>(i - 1)];
        (*table)[0] = v;
    }
}
}  // namespace

TEST(MemberFile, RenumberingFollowsEveryMove) {
    auto s = abcStore({"1,3", "2", " 1, 3 ", "9", ""});
    moveToTop(*s, 2);  // C, A, B with keys 3, 1, 2
    EXPECT_TRUE(MemCheck(*s));
    const TobData& g = s->TobTable[0];
    EXPECT_EQ(g.HanMembers[0], "2,1");
    EXPECT_EQ(g.HanMembers[1], "3");
    EXPECT_EQ(g.HanMembers[2], "2,1");  // blanks go, items are renumbered
    EXPECT_EQ(g.HanMembers[3], "9");    // no such key: unchanged
    EXPECT_EQ(g.HanMembers[4], "");
    EXPECT_EQ(s->MemKeys[0], "1");
    EXPECT_EQ(s->MemKeys[2], "3");
    EXPECT_FALSE(MemCheck(*s));  // keys are numbers again: nothing more to do
}

TEST(MemberFile, ANewMemberNeverTakesAnEmptyItem) {
    // D was appended after the load (empty key); empty items name no one and stay empty.
    auto s = abcStore({"1,,3", "2,", "2, "});
    s->MemTable[3] = "D";
    s->MemCount = 4;
    MemCheck(*s);
    const TobData& g = s->TobTable[0];
    EXPECT_EQ(g.HanMembers[0], "1,,3");
    EXPECT_EQ(g.HanMembers[1], "2,");
    EXPECT_EQ(g.HanMembers[2], "2,");  // the same list as "2,", written the one way
    EXPECT_EQ(s->MemKeys[3], "4");
}

TEST(MemberFile, SaveBesidePartialGroupsWritesTheMemberFileAlone) {
    TempDir dir;
    dir.write("toban.txt", "partly read");
    auto s = abcStore({"1,3"});
    s->MemTable[3] = "D";  // appended: numbers unchanged
    s->MemCount = 4;
    ASSERT_TRUE(MemSaveBesidePartialGroups(*s, dir.path()).ok());
    EXPECT_EQ(dir.read("member.txt"), "A\r\nB\r\nC\r\nD\r\n");
    EXPECT_EQ(dir.read("toban.txt"), "partly read");
    EXPECT_EQ(s->MemKeys[3], "4");

    moveToTop(*s, 2);  // a change of numbers cannot be written without the groups
    const auto r = MemSaveBesidePartialGroups(*s, dir.path());
    EXPECT_EQ(r.kind, StoreResult::Kind::Failed);
    EXPECT_EQ(r.message, S("当番データが正しく読み取れなかったため、メンバーの番号が変わる変更は保存できません"));
    EXPECT_EQ(dir.read("member.txt"), "A\r\nB\r\nC\r\nD\r\n");
}

TEST(MemberFile, ALoadLeavesFilesOfTheOldTemporaryFormAlone) {
    // A person may well keep "toban.txt.202401" or "member.txt.backup" in the folder.
    TempDir dir;
    dir.write("member.txt", "A\r\n");
    const char* names[] = {"member.txt.Ab3xYz", "member.txt.backup", "toban.txt.202401", "daiko.txt.old001"};
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
    for (const char* name : names) {
        dir.write(name, "x");
        std::filesystem::last_write_time(dir.path() / name, old);
    }
    auto s = newStore();
    ASSERT_TRUE(MemLoad(*s, dir.path()).ok());
    for (const char* name : names) EXPECT_TRUE(std::filesystem::exists(dir.path() / name)) << name;
}

TEST(MemberFile, SaveWritesBothFilesRenumbered) {
    TempDir dir;
    auto s = abcStore({"1,3", "2"});
    moveToTop(*s, 2);
    ASSERT_TRUE(MemSave(*s, dir.path()).ok());
    EXPECT_EQ(dir.read("member.txt"), "C\r\nA\r\nB\r\n");
    EXPECT_NE(dir.read("toban.txt").find(S("[メンバー]:2,1\r\n")), std::string::npos);
    EXPECT_EQ(s->TobTable[0].HanMembers[0], "2,1");
    // A second reordering after the save starts from the new numbers.
    moveToTop(*s, 2);  // B, C, A
    ASSERT_TRUE(MemSave(*s, dir.path()).ok());
    EXPECT_EQ(s->TobTable[0].HanMembers[0], "3,2");  // still A and C
    EXPECT_EQ(s->TobTable[0].HanMembers[1], "1");    // still B
}

TEST(MemberFile, InvalidGroupsStopTheWholeSave) {
    TempDir dir;
    dir.write("member.txt", "old\r\n");
    auto s = abcStore({"1,3", ""});  // a team without members
    moveToTop(*s, 2);
    const auto before = s->TobTable[0];
    const auto r = MemSave(*s, dir.path());
    EXPECT_EQ(r.kind, StoreResult::Kind::Invalid);
    EXPECT_EQ(r.message, S("以下のエラーがあるため保存できません\r　[G] 2行目の班にメンバーが一人も居ません。\r"));
    EXPECT_EQ(dir.read("member.txt"), "old\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "toban.txt"));
    EXPECT_EQ(s->TobTable[0], before);
    EXPECT_EQ(s->MemKeys[0], "3");
}

TEST(MemberFile, AFailedWriteChangesNeitherFileNorMemory) {
    // A folder where a data file should be makes its rename fail, whoever runs the test. With
    // "toban.txt" in the way, "member.txt" has already been replaced and must be put back.
    for (const char* blocked : {"member.txt", "toban.txt"}) {
        TempDir dir;
        const std::string other = std::string(blocked) == "member.txt" ? "toban.txt" : "member.txt";
        dir.write(other, "old\r\n");
        std::filesystem::create_directory(dir.path() / blocked);
        auto s = abcStore({"1,3"});
        moveToTop(*s, 2);
        const auto before = s->TobTable[0];
        const auto r = MemSave(*s, dir.path());
        EXPECT_EQ(r.kind, StoreResult::Kind::Failed) << blocked;
        // The message names the store whose file failed.
        const std::string& named = other == "toban.txt" ? msg::memberSave() : msg::groupSave();
        EXPECT_EQ(r.message.rfind(named + "\r[", 0), 0u) << blocked;
        // The detail says where, and that both files still hold what they held.
        EXPECT_NE(r.detail.find(blocked), std::string::npos) << r.detail;
        if (other == "member.txt") {
            EXPECT_NE(r.detail.find(S("どちらも前の内容のまま")), std::string::npos) << r.detail;
        }
        EXPECT_EQ(dir.read(other), "old\r\n") << blocked;
        EXPECT_TRUE(std::filesystem::is_directory(dir.path() / blocked));
        EXPECT_EQ(s->TobTable[0], before);
        EXPECT_EQ(s->MemKeys[0], "3");
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))  // no temporary file left
            EXPECT_TRUE(e.path().filename() == "member.txt" || e.path().filename() == "toban.txt") << e.path();
    }
}

TEST(MemberFile, ARenumberingThatEmptiesAListIsCaught) {
    // A list of one quoted empty item renumbers to the empty text, which the check refuses.
    TempDir dir;
    auto s = abcStore({"\"\""});
    const auto r = MemSave(*s, dir.path());
    EXPECT_EQ(r.kind, StoreResult::Kind::Invalid);
    EXPECT_EQ(s->TobTable[0].HanMembers[0], "\"\"");
}
