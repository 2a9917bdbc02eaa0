// Two programs on one folder: B saves its members (member.txt and toban.txt renumbered), then A,
// which read the folder before, saves. Whatever A writes, every team and every substitute must
// still name the people it named, or A is refused and keeps its changes in memory.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editing/MemberEditing.h"
#include "files/CalendarFile.h"
#include "files/GroupFile.h"
#include "files/GroupStoreFiles.h"
#include "files/MemberFile.h"
#include "files/SubstituteFile.h"
#include "rotation/TeamMembers.h"
#include "substitutes/Substitutes.h"
#include "text/TypedText.h"
#include "TestSupport.h"

using namespace rotamint;
using namespace rotamint::test;

namespace {

// 伊藤 is in no team.
void writeFolder(const TempDir& dir) {
    dir.write("calender.txt", "20260401,0\r\n20260402,0\r\n");
    dir.write("member.txt", S("佐藤\r\n鈴木\r\n高橋\r\n田中\r\n伊藤\r\n"));
    dir.write("toban.txt", S("[タイトル]:掃除\r\n[開始日]:2026/04/01\r\n[間隔]:1[単位]:日\r\n[休日]:0\r\n"
                             "[当番]:教室[班]:A班[メンバー]:1,2\r\n[当番]:廊下[班]:B班[メンバー]:3,4\r\n"));
    dir.write("daiko.txt", S("[日付]:2026/04/01[まで]:2026/04/01[本人]:1[代理]:3[グループ]:掃除\r\n"));
}

std::unique_ptr<Store> loaded(const std::filesystem::path& dir) {
    auto s = newStore();
    EXPECT_TRUE(CalLoad(*s, dir).ok());
    EXPECT_TRUE(MemLoad(*s, dir).ok());
    EXPECT_TRUE(GroupStoreLoad(*s, dir).ok());
    return s;
}

// Who the teams and the substitutes name, by name (spaces of either width left out, as the
// editors compare names): "A班=佐藤,鈴木", "代理=佐藤>高橋".
std::vector<std::string> namesIn(const Store& s) {
    const auto memberNameText = [](const Store& st, int64_t n) { return spaceInsensitiveKey(rotamint::memberNameText(st, n)); };
    std::vector<std::string> out;
    const TobData& g = s.TobTable[0];
    for (int r = 0; r < g.RowCount; ++r) {
        std::string line = g.HanNames[static_cast<size_t>(r)] + "=";
        bool first = true;
        for (const int64_t n : teamMemberNumbers(g, r)) {
            line += (first ? "" : ",") + memberNameText(s, n);
            first = false;
        }
        out.push_back(line);
    }
    for (const Substitute& e : s.Subs.entries)
        out.push_back(S("代理=") + memberNameText(s, e.absent) + ">" + memberNameText(s, e.cover));
    return out;
}
std::vector<std::string> namesOnDisk(const std::filesystem::path& dir) { return namesIn(*loaded(dir)); }

int position(const Store& s, const char* name) {
    for (int i = 0; i < s.MemCount; ++i)
        if (s.MemTable[static_cast<size_t>(i)] == S(name)) return i;
    return -1;
}

// B: reads the folder, changes its members as the member editor does, saves them.
void othersMemberSave(const std::filesystem::path& dir, const std::function<void(Store&)>& edit) {
    auto b = loaded(dir);
    edit(*b);
    const auto r = MemSave(*b, dir);
    ASSERT_TRUE(r.ok()) << r.message;
}
void move(Store& s, const char* name, MemberMove m) { ASSERT_TRUE(moveMember(s, position(s, name), m).changed()); }

// A's group edit: the first duty renamed, and 伊藤 put into B班 when `addIto`.
void editGroups(Store& a, bool addIto) {
    a.TobTable[0].TobanNames[0] = S("音楽室");
    if (addIto) a.TobTable[0].HanMembers[1] += ",5";
}

}  // namespace

TEST(TwoPrograms, AGroupSaveCarriesTheTeamsOverToTheListSomeoneElseSaved) {
    struct Case {
        const char* what;
        std::function<void(Store&)> others;  // B's member edit; null: member.txt written by hand
        const char* handWritten;              // member.txt as someone wrote it
        bool addIto;                          // A puts 伊藤 into a team
        bool tobanRewritten;                  // B's save changed toban.txt's bytes (A is asked first)
        const char* refusedNaming;            // null: carried
    };
    const Case cases[] = {
        {"the last member moved to the top", [](Store& s) { move(s, "田中", MemberMove::Top); }, nullptr, false, true, nullptr},
        {"two members swapped", [](Store& s) { move(s, "鈴木", MemberMove::Up); }, nullptr, false, true, nullptr},
        {"a member appended", [](Store& s) { appendMember(s, "山本"); }, nullptr, true, false, nullptr},
        {"a member inserted at the top", [](Store& s) { insertMember(s, 0, "山本"); }, nullptr, true, true, nullptr},
        {"an unused member removed", [](Store& s) { removeMember(s, position(s, "伊藤")); }, nullptr, false, false, nullptr},
        {"a member renamed with a space", [](Store& s) { renameMember(s, 0, "佐　藤"); }, nullptr, false, false, nullptr},
        {"a member A uses removed", [](Store& s) { removeMember(s, position(s, "伊藤")); }, nullptr, true, false, "伊藤"},
        {"a member renamed", [](Store& s) { renameMember(s, 1, "鈴木一郎"); }, nullptr, false, false, "鈴木"},
        {"a name that matches two members", nullptr, "佐藤\r\n鈴木\r\n高橋\r\n田中\r\n伊藤\r\n佐 藤\r\n", false, false, "佐藤"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFolder(dir);
        auto a = loaded(dir.path());
        const auto before = namesIn(*a);
        if (c.others) othersMemberSave(dir.path(), c.others);
        else dir.write("member.txt", S(c.handWritten));
        editGroups(*a, c.addIto);
        auto expected = before;
        if (c.addIto) expected[1] += S(",伊藤");
        const auto aBefore = namesIn(*a);
        const std::string toban = dir.read("toban.txt"), daiko = dir.read("daiko.txt"), members = dir.read("member.txt");

        StoreResult r = GroupStoreSave(*a, dir.path());
        if (c.refusedNaming) {
            EXPECT_EQ(r.kind, StoreResult::Kind::Failed);
            EXPECT_NE(r.message.find(S("「") + S(c.refusedNaming) + S("」")), std::string::npos) << r.message;
            EXPECT_FALSE(r.membersReloaded);
            // Nothing written, nothing of A's lost.
            EXPECT_EQ(dir.read("toban.txt"), toban);
            EXPECT_EQ(dir.read("daiko.txt"), daiko);
            EXPECT_EQ(namesIn(*a), aBefore);
            EXPECT_EQ(a->TobTable[0].TobanNames[0], S("音楽室"));
            // Consent to overwrite does not change that.
            EXPECT_EQ(GroupStoreSaveConsented(*a, dir.path(), SaveConsent::all()).kind, StoreResult::Kind::Failed);
            EXPECT_EQ(dir.read("toban.txt"), toban);
            continue;
        }
        if (c.tobanRewritten) {
            // B's save replaced toban.txt: A is asked before B's groups are replaced.
            EXPECT_EQ(r.kind, StoreResult::Kind::ChangedOnDisk);
            EXPECT_EQ(dir.read("toban.txt"), toban);
            r = GroupStoreSaveConsented(*a, dir.path(), {.writeDespiteLoss = false, .overwriteOthersChange = true});
        }
        ASSERT_TRUE(r.ok()) << r.message;
        EXPECT_TRUE(r.membersReloaded);
        EXPECT_EQ(namesOnDisk(dir.path()), expected);
        EXPECT_EQ(dir.read("member.txt"), members);
        // A now holds the file's members, so its window and its next save agree with the folder.
        EXPECT_EQ(namesIn(*a), expected);
        EXPECT_EQ(memberBytes(*a), members);
        EXPECT_TRUE(membersAsNumbered(*a));
        EXPECT_EQ(loaded(dir.path())->TobTable[0], a->TobTable[0]);
        a->TobTable[0].TobanNames[0] = S("理科室");
        ASSERT_TRUE(GroupStoreSave(*a, dir.path()).ok());
        EXPECT_EQ(namesOnDisk(dir.path()), expected);
    }
}

TEST(TwoPrograms, UnsavedMemberEditsAreNotDroppedForSomeoneElsesList) {
    TempDir dir;
    writeFolder(dir);
    auto a = loaded(dir.path());
    othersMemberSave(dir.path(), [](Store& s) { move(s, "田中", MemberMove::Top); });
    // A's own member edit, not saved (a guard whose member save was refused goes on to the groups).
    ASSERT_TRUE(moveMember(*a, 0, MemberMove::Bottom).changed());
    editGroups(*a, false);
    const std::string toban = dir.read("toban.txt");
    const auto r = GroupStoreSaveConsented(*a, dir.path(), SaveConsent::all());
    EXPECT_EQ(r.kind, StoreResult::Kind::Failed);
    EXPECT_NE(r.message.find(S("メンバーの変更が保存されていません")), std::string::npos);
    EXPECT_EQ(dir.read("toban.txt"), toban);
    EXPECT_EQ(a->MemTable[4], S("佐藤"));
}

// Reading one store again after someone else's member save: the teams in memory follow the
// file's members, or the reload is refused and changes nothing.
TEST(TwoPrograms, AReloadKeepsTheTeamsOnTheirPeople) {
    struct Case {
        const char* what;
        std::function<void(Store&)> others;
        bool reloadGroups;   // the group reload; else the member reload
        bool ownMemberEdit;  // A appended a member and has not saved it
        bool refused;
    };
    const Case cases[] = {
        {"members, after a move", [](Store& s) { move(s, "田中", MemberMove::Top); }, false, false, false},
        {"members, after a rename", [](Store& s) { renameMember(s, 0, "佐藤花子"); }, false, false, true},
        {"groups, after a move", [](Store& s) { move(s, "田中", MemberMove::Top); }, true, false, false},
        {"groups beside unsaved members, after a move", [](Store& s) { move(s, "田中", MemberMove::Top); }, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFolder(dir);
        auto a = loaded(dir.path());
        const auto before = namesIn(*a);
        othersMemberSave(dir.path(), c.others);
        if (c.ownMemberEdit) {
            ASSERT_TRUE(appendMember(*a, "山本").changed());
        }
        const std::string memberTable = memberBytes(*a);
        const StoreResult r = c.reloadGroups ? GroupStoreReload(*a, dir.path()) : MemReload(*a, dir.path());
        if (c.refused) {
            EXPECT_EQ(r.kind, StoreResult::Kind::Invalid);
            EXPECT_NE(r.message.find(S("「佐藤」")), std::string::npos);
            EXPECT_EQ(memberBytes(*a), memberTable);
            EXPECT_EQ(namesIn(*a), before);
            continue;
        }
        ASSERT_TRUE(r.ok()) << r.message << r.detail;
        EXPECT_EQ(r.membersReloaded, c.reloadGroups && !c.ownMemberEdit);
        EXPECT_EQ(r.groupsCarried, !c.reloadGroups);
        if (c.ownMemberEdit) {
            // The member table is A's own, unsaved; the teams are numbered for it.
            EXPECT_EQ(memberBytes(*a), memberTable);
            ASSERT_TRUE(MemSave(*a, dir.path()).kind == StoreResult::Kind::ChangedOnDisk);
            ASSERT_TRUE(MemSaveConsented(*a, dir.path(), SaveConsent::all()).ok());
            EXPECT_EQ(namesOnDisk(dir.path()), before);
            continue;
        }
        EXPECT_EQ(namesIn(*a), before);
        EXPECT_EQ(memberBytes(*a), dir.read("member.txt"));
        // Its next group save writes what the folder's members mean.
        editGroups(*a, false);
        ASSERT_TRUE(GroupStoreSaveConsented(*a, dir.path(), SaveConsent::all()).ok());
        EXPECT_EQ(namesOnDisk(dir.path()), before);
    }
}

// A member save that overwrites someone else's member list (with the user's consent) writes a
// consistent folder: its own members, its groups and its substitutes, all numbered alike.
TEST(TwoPrograms, AMemberSaveOverAnotherListNumbersEveryFileAgainstItsOwn) {
    struct Case {
        const char* what;
        bool loadSubs;     // A read daiko.txt (the window); or not (it then reads it at the save)
        bool partialGroups;  // A's groups failed to load: member.txt alone would be written
    };
    const Case cases[] = {{"the window", true, false}, {"a program without the substitutes", false, false},
                          {"beside groups read only in part", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFolder(dir);
        auto a = newStore();
        ASSERT_TRUE(CalLoad(*a, dir.path()).ok());
        ASSERT_TRUE(MemLoad(*a, dir.path()).ok());
        ASSERT_TRUE((c.loadSubs ? GroupStoreLoad(*a, dir.path()) : TobLoad(*a, dir.path())).ok());
        const auto before = namesOnDisk(dir.path());
        othersMemberSave(dir.path(), [](Store& s) { move(s, "田中", MemberMove::Top); });
        ASSERT_TRUE(appendMember(*a, "山本").changed());
        const std::string members = dir.read("member.txt");
        const StoreResult r = c.partialGroups ? MemSaveBesidePartialGroupsConsented(*a, dir.path(), SaveConsent::all())
                                              : MemSaveConsented(*a, dir.path(), SaveConsent::all());
        if (c.partialGroups) {
            EXPECT_EQ(r.kind, StoreResult::Kind::Failed);
            EXPECT_EQ(dir.read("member.txt"), members);
        } else {
            ASSERT_TRUE(r.ok()) << r.message;
            EXPECT_EQ(dir.read("member.txt"), S("佐藤\r\n鈴木\r\n高橋\r\n田中\r\n伊藤\r\n山本\r\n"));
        }
        EXPECT_EQ(namesOnDisk(dir.path()), before);
    }
}

TEST(TwoPrograms, CarryingNumbersBetweenLists) {
    const std::vector<std::string> from = {S("佐藤"), S("鈴木"), S("高橋")};
    struct Case {
        const char* what;
        std::vector<std::string> to;
        const char* list;      // a team's list before
        const char* expected;  // after; null: refused
        const char* reason;    // a piece of the refusal
    };
    const Case cases[] = {
        {"reversed", {S("高橋"), S("鈴木"), S("佐藤")}, "1,3", "3,1", nullptr},
        {"blanks, quotes and odd numbers", {S("鈴木"), S("佐藤"), S("高橋")}, " 1, \"2\",003", "2,1,003", nullptr},
        {"what names no one stays", {S("鈴木"), S("佐藤"), S("高橋")}, "1,x,0,-2", "2,x,0,-2", nullptr},
        {"the same list", {S("佐藤"), S("鈴木"), S("高橋")}, "1, 2", "1, 2", nullptr},
        {"a number past the list", {S("佐藤"), S("鈴木"), S("高橋"), S("田中")}, "1,4", nullptr, "メンバー番号 4"},
        {"gone", {S("佐藤"), S("高橋")}, "1,2,3,2", nullptr, "「鈴木」がいまのメンバー一覧にいません（当番グループ「G」の班「H」 ほか 1 か所）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = newStore();
        s->TobCount = 1;
        s->TobTable[0].Title = S("G");
        s->TobTable[0].RowCount = 1;
        s->TobTable[0].HanNames[0] = S("H");
        s->TobTable[0].HanMembers[0] = c.list;
        const auto refusal = carryMemberNumbers(s->TobTable, s->TobCount, nullptr, from, c.to);
        if (c.expected) {
            EXPECT_FALSE(refusal) << *refusal;
            EXPECT_EQ(s->TobTable[0].HanMembers[0], c.expected);
        } else {
            ASSERT_TRUE(refusal);
            EXPECT_NE(refusal->find(S(c.reason)), std::string::npos) << *refusal;
        }
    }
}
