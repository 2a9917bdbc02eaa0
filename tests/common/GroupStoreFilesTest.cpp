// The group store of the main window: toban.txt with daiko.txt, read together and written as one
// commit; a folder without daiko.txt keeps its bytes and gets no new file.
#include <gtest/gtest.h>
#include <unistd.h>

#include "files/CalendarFile.h"
#include "files/GroupFile.h"
#include "files/GroupStoreFiles.h"
#include "files/MemberFile.h"
#include "files/SaveCommit.h"
#include "files/SubstituteFile.h"
#include "substitutes/Substitutes.h"
#include "text/TextFile.h"
#include "TestSupport.h"

using namespace rotamint;
using namespace rotamint::test;

namespace {

// Gives the exact bytes the writer produces for one group with this title, so a test can compare
// toban.txt with it directly. The title goes in as a plain UTF-8 literal because S is applied
// here; callers do not wrap it themselves. Members 1,2,3 are the three lines writeFolder puts in
// member.txt.
std::string groups(const char* title) {
    return S("[タイトル]:") + S(title) +
           S("\r\n[開始日]:2026/04/01\r\n[間隔]:1[単位]:日\r\n[休日]:0\r\n[当番]:D[班]:H[メンバー]:1,2,3\r\n");
}
// Still UTF-8, so each use passes it through S. The entry points to its group by title alone,
// which is why it has to say 掃除, the title writeFolder gives the group.
const char* kSubLine = "[日付]:2026/04/01[まで]:2026/04/01[本人]:1[代理]:3[グループ]:掃除\r\n";

// Without withSubs, daiko.txt is absent rather than empty, and the store keeps the two apart in
// Subs.present. The calendar runs from 1 to 3 April 2026, and the entries the tests add fall on
// those days.
void writeFolder(const TempDir& dir, bool withSubs) {
    dir.write("calender.txt", "20260401,0\r\n20260402,0\r\n20260403,0\r\n");
    dir.write("member.txt", "A\r\nB\r\nC\r\n");
    dir.write("toban.txt", groups("掃除"));
    if (withSubs) dir.write("daiko.txt", S(kSubLine));
}

// Uses EXPECT because the ASSERT macros return without a value and so cannot stand in a function
// that returns the store. A failed load is therefore reported, and the test goes on with whatever
// the store holds.
std::unique_ptr<Store> loaded(const TempDir& dir) {
    auto s = newStore();
    EXPECT_TRUE(CalLoad(*s, dir.path()).ok());
    EXPECT_TRUE(MemLoad(*s, dir.path()).ok());
    const auto r = GroupStoreLoad(*s, dir.path());
    EXPECT_TRUE(r.ok()) << r.message << r.detail;
    return s;
}

// 掃除 renamed to 清掃 with its entry carried, as the group editor does it.
void renameAndSave(const std::filesystem::path& dir) {
    // The exit codes tell the failures apart: 3 for a load, 4 for the save. _exit ends the process
    // on the spot, with no exit handlers and no unwinding. The crash test also calls this function
    // directly to get the new pair, and there a failure would end the whole test program.
    auto s = newStore();
    if (!CalLoad(*s, dir).ok() || !MemLoad(*s, dir).ok() || !GroupStoreLoad(*s, dir).ok()) _exit(3);
    s->TobTable[0].Title = S("清掃");
    // Entries refer to the group by its title, so changing Title alone would leave the entry
    // naming 掃除, a group that no longer exists.
    renameSubstituteGroup(s->Subs, S("掃除"), S("清掃"));
    if (!GroupStoreSave(*s, dir).ok()) _exit(4);
}


}  // namespace

TEST(GroupStoreFiles, WithoutDaikoTheSaveWritesTobanAloneAndNoNewFile) {
    TempDir dir;
    writeFolder(dir, false);
    auto s = loaded(dir);
    EXPECT_FALSE(s->Subs.present);
    s->TobTable[0].Title = S("清掃");
    ASSERT_TRUE(GroupStoreSave(*s, dir.path()).ok());
    EXPECT_EQ(dir.read("toban.txt"), groups("清掃"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "daiko.txt"));
    // The first entry brings the file; removing the last keeps it, empty.
    s->Subs.entries.push_back({S("清掃"), Date::fromCivil(2026, 4, 2), Date::fromCivil(2026, 4, 2), 2, 1, {}});
    // This save passes without consent although the one before it rewrote toban.txt, so that save
    // must have renewed the stamp. Otherwise the program's own write would count as a change on
    // disk.
    ASSERT_TRUE(GroupStoreSave(*s, dir.path()).ok());
    EXPECT_EQ(dir.read("daiko.txt"), S("[日付]:2026/04/02[まで]:2026/04/02[本人]:2[代理]:1[グループ]:清掃\r\n"));
    s->Subs.entries.clear();
    ASSERT_TRUE(GroupStoreSave(*s, dir.path()).ok());
    EXPECT_EQ(dir.read("daiko.txt"), "");
}

// Each case saves twice. The plain save has to be refused with both files untouched, then the same
// store is saved with the one consent flag that fits the refusal, and that has to go through.
TEST(GroupStoreFiles, RefusalsOfEitherFileAskFirst) {
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> meddle;  // after the load
        const char* daiko;                           // the file as written before the load
        StoreResult::Kind expected;
        SaveConsent consent;                         // that overrules it
    };
    const Case cases[] = {
        {"daiko.txt changed by someone else", [](const TempDir& d) { d.write("daiko.txt", ""); }, kSubLine,
         StoreResult::Kind::ChangedOnDisk, {.writeDespiteLoss = false, .overwriteOthersChange = true}},
        {"toban.txt changed by someone else", [](const TempDir& d) { d.write("toban.txt", groups("他")); }, kSubLine,
         StoreResult::Kind::ChangedOnDisk, {.writeDespiteLoss = false, .overwriteOthersChange = true}},
        {"daiko.txt made by someone else", [](const TempDir& d) { d.write("daiko.txt", S(kSubLine)); }, nullptr,
         StoreResult::Kind::ChangedOnDisk, {.writeDespiteLoss = false, .overwriteOthersChange = true}},
        {"a junk line in daiko.txt", [](const TempDir&) {}, "junk\r\n[日付]:2026/04/01[まで]:2026/04/01[本人]:1[代理]:3[グループ]:掃除\r\n",
         StoreResult::Kind::LostAtLoad, {.writeDespiteLoss = true, .overwriteOthersChange = false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFolder(dir, false);
        // A null daiko leaves the file absent at the load. In that case the change on disk is a
        // file appearing where the load found none.
        if (c.daiko) dir.write("daiko.txt", S(c.daiko));
        auto s = newStore();
        ASSERT_TRUE(CalLoad(*s, dir.path()).ok());
        ASSERT_TRUE(MemLoad(*s, dir.path()).ok());
        const auto load = GroupStoreLoad(*s, dir.path());
        ASSERT_EQ(load.kind, StoreResult::Kind::Ok);
        // A junk line does not fail the load: the kind is still Ok and the line is listed in
        // notKept. It is the later save that turns this into LostAtLoad, so notes are expected in
        // that case alone.
        EXPECT_EQ(load.notKept.empty(), c.expected != StoreResult::Kind::LostAtLoad);
        c.meddle(dir);
        // The values after the title are first day, last day, 本人 and 代理: 2, 1 is written as
        // [本人]:2[代理]:1. The new entry gives the save something to put into daiko.txt even where no
        // such file was loaded.
        s->Subs.entries.push_back({S("掃除"), Date::fromCivil(2026, 4, 3), Date::fromCivil(2026, 4, 3), 2, 1, {}});
        const std::string tobanBefore = dir.read("toban.txt");
        // The "-" stands for an absent file, so a file wrongly created empty would differ from
        // none at all. Both files are read after meddle, so the other program's change is part of
        // what a refused save must preserve.
        const std::string daikoBefore = std::filesystem::exists(dir.path() / "daiko.txt") ? dir.read("daiko.txt") : "-";
        EXPECT_EQ(GroupStoreSave(*s, dir.path()).kind, c.expected);
        EXPECT_EQ(dir.read("toban.txt"), tobanBefore);
        EXPECT_EQ(std::filesystem::exists(dir.path() / "daiko.txt") ? dir.read("daiko.txt") : "-", daikoBefore);
        ASSERT_TRUE(GroupStoreSaveConsented(*s, dir.path(), c.consent).ok());
        EXPECT_EQ(dir.read("daiko.txt"), substituteBytes(s->Subs));
    }
}

// A folder of that name exists but cannot be read as a file, so it must not pass for the harmless
// case of no daiko.txt. toban.txt is good here, which leaves the substitutes as the cause of the
// failure.
TEST(GroupStoreFiles, AFailedDaikoLoadFailsTheGroupLoad) {
    TempDir dir;
    writeFolder(dir, false);
    std::filesystem::create_directory(dir.path() / "daiko.txt");
    auto s = newStore();
    const auto r = GroupStoreLoad(*s, dir.path());
    EXPECT_EQ(r.kind, StoreResult::Kind::Failed);
    EXPECT_EQ(r.message, S("代理データが正しく読み取れませんでした"));
    EXPECT_NE(r.detail.find("daiko.txt"), std::string::npos);
}

TEST(GroupStoreFiles, ACrashAtEveryStepLeavesTheOldPairOrTheNewPair) {
    struct Pair {
        std::string groups, subs;
        // Compares both strings, so a renamed group beside an entry that still has the old title
        // equals neither the old pair nor the new one.
        bool operator==(const Pair&) const = default;
    };
    // Judges a stop by what a fresh store loads from the folder, written back to bytes, and not by
    // the raw files lying there.
    auto read = [](const TempDir& dir) {
        auto s = newStore();
        EXPECT_TRUE(GroupStoreLoad(*s, dir.path()).ok());
        return Pair{groupBytes(s->TobTable, s->TobCount), substituteBytes(s->Subs)};
    };
    const Pair oldPair{groups("掃除"), S(kSubLine)};
    Pair newPair;
    {
        // The new pair comes from a run that is not stopped. The two asserts make sure it really
        // differs from the old pair; if both were equal, every stop would match.
        TempDir dir;
        writeFolder(dir, true);
        renameAndSave(dir.path());
        newPair = read(dir);
        ASSERT_EQ(newPair.groups, groups("清掃"));
        ASSERT_NE(newPair.subs.find(S("[グループ]:清掃")), std::string::npos);
    }
    // Each matching stop adds one to one of the counts. Without the checks on them below, a run
    // whose stops all fell on the same side of the commit would pass as well.
    int olds = 0, news = 0;
    const int completedByLoad = stopSaveAtEveryStep([](TempDir& dir) { writeFolder(dir, true); }, renameAndSave,
                                                    [&](TempDir& dir, bool) {
                                                        const Pair seen = read(dir);
                                                        EXPECT_TRUE(seen == oldPair || seen == newPair);
                                                        olds += seen == oldPair;
                                                        news += seen == newPair;
                                                    });
    EXPECT_GT(olds, 0);
    EXPECT_GT(news, 1);
    EXPECT_GT(completedByLoad, 0);
}

TEST(GroupStoreFiles, AMemberSaveWritesSubstitutesAddedSinceTheirLastSave) {
    // The member save clears the group store's marker (it writes toban.txt as it stands), so an
    // entry added in memory must reach the disk with it, also when no number changes.
    for (const bool withFile : {false, true}) {
        SCOPED_TRACE(withFile ? "with daiko.txt" : "without daiko.txt");
        TempDir dir;
        writeFolder(dir, withFile);
        auto s = loaded(dir);
        s->Subs.entries.push_back({S("掃除"), Date::fromCivil(2026, 4, 3), Date::fromCivil(2026, 4, 3), 2, 1, {}});
        s->MemTable[0] = S("A2");  // a rename: nothing renumbered
        ASSERT_TRUE(MemSave(*s, dir.path()).ok());
        EXPECT_EQ(dir.read("daiko.txt"), substituteBytes(s->Subs));
        // When no daiko.txt was loaded, present starts out false; the member save that creates the
        // file has to set it.
        EXPECT_TRUE(s->Subs.present);
    }
}

TEST(GroupStoreFiles, TheMemberSaveWithSubstitutesWritesThemInItsCommitAndStillSeesOthersChanges) {
    // A member renamed, nothing renumbered: daiko.txt joins the commit as it is. A change to any
    // of the three files by another program after the load refuses the save, nothing written.
    for (const char* changed : {"", "member.txt", "toban.txt", "daiko.txt"}) {
        SCOPED_TRACE(changed);
        TempDir dir;
        writeFolder(dir, true);
        auto s = loaded(dir);
        s->MemTable[0] = S("A2");
        // One extra line break is enough: what counts is that the file differs from the one
        // loaded, even if its meaning is the same. The empty name is the round in which nobody
        // interferes.
        if (*changed) dir.write(changed, dir.read(changed) + "\r\n");
        const std::string members = dir.read("member.txt"), toban = dir.read("toban.txt"), daiko = dir.read("daiko.txt");
        const StoreResult r = MemSaveWithSubstitutesConsented(*s, dir.path(), SaveConsent{});
        // Holds after a refusal as well as after a success. A record left behind would make the
        // next read-only load report a save in progress.
        EXPECT_FALSE(std::filesystem::exists(commitRecordFile(dir.path())));
        if (*changed) {
            EXPECT_EQ(r.kind, StoreResult::Kind::ChangedOnDisk);
            EXPECT_EQ(dir.read("member.txt"), members);
            EXPECT_EQ(dir.read("toban.txt"), toban);
            EXPECT_EQ(dir.read("daiko.txt"), daiko);
            continue;
        }
        ASSERT_TRUE(r.ok()) << r.message << r.detail;
        // Only the first name differs. Member numbers are line positions, and none moved, so
        // toban.txt and daiko.txt must come out with the bytes they had.
        EXPECT_EQ(dir.read("member.txt"), S("A2\r\nB\r\nC\r\n"));
        EXPECT_EQ(dir.read("toban.txt"), groups("掃除"));
        EXPECT_EQ(dir.read("daiko.txt"), S(kSubLine));
        // The stamps are of the files as written: the next save sees no one else's change.
        EXPECT_FALSE(changedSince(s->SubFile.stamp, substituteFile(dir.path())));
        EXPECT_FALSE(changedSince(s->TobFile.stamp, groupFile(dir.path())));
        EXPECT_TRUE(SubSave(*s, dir.path()).ok());
    }
}

TEST(GroupStoreFiles, TheMemberSaveWithSubstitutesStoppedAtEveryStepLeavesTheOldOrTheNewFolder) {
    auto save = [](const std::filesystem::path& dir) {
        auto s = newStore();
        if (!CalLoad(*s, dir).ok() || !MemLoad(*s, dir).ok() || !GroupStoreLoad(*s, dir).ok()) _exit(3);
        s->MemTable[0] = S("A2");
        if (!MemSaveWithSubstitutesConsented(*s, dir, SaveConsent{}).ok()) _exit(4);
    };
    int olds = 0, news = 0;
    const int completedByLoad = stopSaveAtEveryStep([](TempDir& dir) { writeFolder(dir, true); }, save,
                                                    [&](TempDir& dir, bool) {
                                                        // Loading comes first because it may finish the
                                                        // stopped save; the files are looked at only
                                                        // afterwards, when no commit record may be left.
                                                        auto s = loaded(dir);
                                                        EXPECT_FALSE(std::filesystem::exists(commitRecordFile(dir.path())));
                                                        // These two files have the same bytes before and
                                                        // after this save, so member.txt alone tells the old
                                                        // folder from the new one.
                                                        EXPECT_EQ(dir.read("toban.txt"), groups("掃除"));
                                                        EXPECT_EQ(dir.read("daiko.txt"), S(kSubLine));
                                                        const std::string members = dir.read("member.txt");
                                                        EXPECT_TRUE(members == "A\r\nB\r\nC\r\n" || members == S("A2\r\nB\r\nC\r\n")) << members;
                                                        olds += members == "A\r\nB\r\nC\r\n";
                                                        news += members == S("A2\r\nB\r\nC\r\n");
                                                    });
    EXPECT_GT(olds, 0);
    EXPECT_GT(news, 1);
    EXPECT_GT(completedByLoad, 0);
}
