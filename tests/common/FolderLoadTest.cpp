// loadFolder stops at the first file that fails, says which one, and leaves the store holding
// what that load had read; a reader that writes nothing is told what to do about a save in
// progress.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "files/FolderLoad.h"
#include "text/Messages.h"
#include "TestSupport.h"

using namespace rotamint;
using namespace rotamint::test;
namespace fs = std::filesystem;

namespace {

// The text ends with the line of 80 dashes that stands between groups, so a further group can be
// appended to it directly, as the broken second group below is. Its one row lists member 1, the
// one member writeGoodFolder writes.
const std::string kGroup = S("[タイトル]:清掃\r\n[開始日]:2026/01/05\r\n[間隔]:1[単位]:日\r\n[休日]:0\r\n"
                             "[当番]:教室[班]:A班[メンバー]:1\r\n") +
                           std::string(80, '-') + "\r\n";

// Leaves daiko.txt out on purpose: the "all good" case still has to reach LoadStep::Done, so a
// folder without substitutes is complete.
void writeGoodFolder(const TempDir& dir) {
    dir.write("calender.txt", "20260105,0\r\n20260106,0\r\n");
    dir.write("member.txt", S("佐藤\r\n"));
    dir.write("toban.txt", kGroup);
}

}  // namespace

TEST(FolderLoad, StopsAtTheFirstFailingFileAndKeepsWhatItRead) {
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> spoil;
        LoadStep reached;
        std::string message;
        // 0 while the load stops before toban.txt. The broken second group still gives 1, since
        // the group read before it stays in the store.
        int groups;  // TobCount after the load
    };
    // Month 13 is what breaks the second group. For daiko.txt a missing file would be no failure,
    // so a directory of that name makes it present but unreadable.
    const Case cases[] = {
        {"all good", [](const TempDir&) {}, LoadStep::Done, "", 1},
        {"no calendar", [](const TempDir& d) { fs::remove(d.path() / "calender.txt"); }, LoadStep::Calendar,
         msg::calendarLoad(), 0},
        {"no members", [](const TempDir& d) { fs::remove(d.path() / "member.txt"); }, LoadStep::Members,
         msg::memberLoad(), 0},
        {"a broken second group",
         [](const TempDir& d) { d.write("toban.txt", kGroup + S("[タイトル]:次\r\n[開始日]:2026/13/45\r\n")); },
         LoadStep::Groups, msg::groupLoad(), 1},
        {"unreadable substitutes", [](const TempDir& d) { fs::create_directory(d.path() / "daiko.txt"); },
         LoadStep::Substitutes, msg::substituteLoad(), 1},
    };
    for (const Case& c : cases) {
        for (const LoadMode mode : {LoadMode::Repair, LoadMode::ReadOnly}) {
            SCOPED_TRACE(std::string(c.name) + (mode == LoadMode::Repair ? " repair" : " read-only"));
            TempDir dir;
            writeGoodFolder(dir);
            c.spoil(dir);
            auto store = newStore();
            LoadStep reached = LoadStep::Calendar;
            const StoreResult r = loadFolder(*store, dir.path(), mode, &reached);
            EXPECT_EQ(reached, c.reached);
            EXPECT_EQ(r.ok(), c.reached == LoadStep::Done);
            EXPECT_EQ(r.message, c.message);
            // For these failures the text shown is the bare message; the advice is added for a
            // save in progress, as the next test shows.
            EXPECT_EQ(loadFailureText(r), c.message);
            EXPECT_EQ(store->TobCount, c.groups);
        }
    }
}

TEST(FolderLoad, AReadOnlyLoadTellsWhatToDoAboutASaveInProgress) {
    TempDir dir;
    writeGoodFolder(dir);
    dir.write("save.commit", "rotamint save commit 1\nend\n");
    auto store = newStore();
    // Starts at the far end, so finding Calendar afterwards proves that loadFolder set it.
    LoadStep reached = LoadStep::Done;
    const StoreResult r = loadFolder(*store, dir.path(), LoadMode::ReadOnly, &reached);
    ASSERT_EQ(r.kind, StoreResult::Kind::SaveInProgress);
    EXPECT_EQ(reached, LoadStep::Calendar);
    EXPECT_EQ(loadFailureText(r), r.message + S("\r保存が終わってから、もう一度お試しください。\r"
                                                "（中断された保存は、Rotamint 本体を起動すると完了します）"));
    // A read-only load must leave the commit record where it is.
    EXPECT_TRUE(fs::exists(dir.path() / "save.commit"));
}
