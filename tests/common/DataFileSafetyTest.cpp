// What the data files face outside the program: special files, links and modes on a shared
// folder, odd encodings, and two people saving the same store.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "files/CalendarFile.h"
#include "files/FolderLoad.h"
#include "files/SubstituteFile.h"
#include "files/GroupFile.h"
#include "files/MemberFile.h"
#include "text/Messages.h"
#include "TestSupport.h"
#include "text/TextFile.h"

using namespace rotamint;
using namespace rotamint::test;

TEST(DataFileRead, OnlyRegularFilesOfSaneSizeAreRead) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);  // would block a plain open
    std::filesystem::create_symlink("/dev/zero", dir.path() / "zero");  // would read forever
    std::filesystem::create_directory(dir.path() / "folder");
    const struct {
        std::filesystem::path path;
        const char* reason;
    } cases[] = {
        {dir.path() / "fifo", "通常のファイルではありません"},
        {dir.path() / "zero", "通常のファイルではありません"},
        {dir.path() / "folder", "フォルダです"},
        {"/proc/self/mem", "読み取りに失敗しました"},  // a regular file whose read fails
        {dir.path() / "missing", "ファイルがありません"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(readWholeFile(c.path, error)) << c.path;
        EXPECT_NE(error.find(S(c.reason)), std::string::npos) << c.path << ": " << toUtf8(error);
    }
}

TEST(DataFileRead, AFileIsReadWholeWhateverSizeItReports) {
    // Read into a text of the size the file reports, then on past it: a file of several blocks,
    // an empty one, and a system file that reports no size (read past its size to its end).
    TempDir dir;
    std::string big;
    for (int i = 0; big.size() < 200000; ++i) big += std::to_string(i) + ",";
    dir.write("big.txt", big);
    dir.write("empty.txt", "");
    std::string error;
    EXPECT_EQ(readWholeFile(dir.path() / "big.txt", error), big);
    EXPECT_EQ(readWholeFile(dir.path() / "empty.txt", error), "");
    const auto status = readWholeFile("/proc/self/status", error);
    ASSERT_TRUE(status) << toUtf8(error);
    EXPECT_EQ(status->rfind("Name:", 0), 0u);
    EXPECT_NE(status->find("\nPid:"), std::string::npos);
}

TEST(DataFileRead, FormatNotesNameLfOnlyAndUtf8Files) {
    EXPECT_TRUE(formatNotes("A\r\nB\r\n").empty());
    EXPECT_TRUE(formatNotes("A\r\nB\nC\r\n").empty());  // a lone LF inside a line is kept as it is
    EXPECT_TRUE(formatNotes(S("山田\r\n") + "\xB1\xB2\r\n").empty());  // Shift_JIS, half-width kana
    const auto lf = formatNotes("A\nB\n");
    ASSERT_EQ(lf.size(), 1u);
    EXPECT_NE(lf[0].find("LF"), std::string::npos);
    const auto utf8 = formatNotes("山田\r\n");  // the UTF-8 bytes of the literal
    ASSERT_EQ(utf8.size(), 1u);
    EXPECT_NE(utf8[0].find("UTF-8"), std::string::npos);
    EXPECT_EQ(formatNotes("\xEF\xBB\xBF" "A\r\n").size(), 1u);  // a byte-order mark
    // ASCII is passed over 32 and eight bytes at a time: a character after a run of every length.
    for (size_t run = 0; run < 80; ++run) {
        const std::string ascii(run, 'a');
        EXPECT_EQ(formatNotes(ascii + "山田\r\n" + ascii).size(), 1u) << run;
        EXPECT_TRUE(formatNotes(ascii + S("山田") + "\r\n" + ascii).empty()) << run;
        EXPECT_TRUE(formatNotes("\xE5" + ascii + "\r\n").empty()) << run;  // a UTF-8 character cut short
    }
}

TEST(DataFileWrite, ATextWrittenInPiecesIsTheTextAndStampOfItsPiecesJoined) {
    // Pieces of every shape a maker hands over: none, empty ones, single bytes, and pieces that
    // end inside one of the hash's words.
    std::string big;
    for (int i = 0; big.size() < 300000; ++i) big += std::to_string(i) + ",";
    const std::vector<std::vector<std::string>> cases = {
        {},
        {""},
        {"a", "", "b"},
        {"abc", "defghijk", "l", "mnopqrstuvw"},
        {big.substr(0, 70001), "", big.substr(70001, 3), big.substr(70004)},
    };
    for (const auto& pieces : cases) {
        TempDir dir;
        std::string joined;
        for (const auto& p : pieces) joined += p;
        std::string error;
        FileStamp whole, inPieces;
        ASSERT_TRUE(writeFileAtomically(dir.path() / "whole.txt", joined, error, &whole)) << error;
        const TextPieces text = [&pieces](const PieceSink& put) {
            for (const auto& p : pieces) put(p);
        };
        ASSERT_TRUE(writeFileAtomically(dir.path() / "pieces.txt", text, error, &inPieces)) << error;
        EXPECT_EQ(dir.read("pieces.txt"), joined);
        EXPECT_EQ(inPieces.size, joined.size());
        EXPECT_EQ(inPieces.hash, whole.hash);
        EXPECT_EQ(inPieces.hash, contentHash(joined));
        EXPECT_FALSE(changedSince(inPieces, dir.path() / "pieces.txt"));
    }
}

TEST(DataFileWrite, TheGroupFileInPiecesIsTheWholeText) {
    // Large enough for several pieces: 99 groups of 60 rows with long member lists.
    auto store = newStore();
    store->TobCount = 99;
    for (int k = 0; k < store->TobCount; ++k) {
        TobData& g = store->TobTable[static_cast<size_t>(k)];
        g.Title = S("班") + std::to_string(k);
        g.RowCount = 60;
        for (int r = 0; r < g.RowCount; ++r) {
            g.TobanNames[static_cast<size_t>(r)] = S("当番") + std::to_string(r);
            g.HanNames[static_cast<size_t>(r)] = std::to_string(k * 100 + r);
            g.HanMembers[static_cast<size_t>(r)] = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15";
        }
    }
    std::vector<std::string> pieces;
    groupPieces(store->TobTable, store->TobCount, [&pieces](std::string_view p) { pieces.emplace_back(p); });
    EXPECT_GT(pieces.size(), 3u);
    std::string joined;
    for (const auto& p : pieces) joined += p;
    EXPECT_EQ(joined, groupBytes(store->TobTable, store->TobCount));
    // Read back, every group and row is there: no piece lost or doubled at the edges.
    TempDir dir;
    dir.write("toban.txt", joined);
    auto back = newStore();
    ASSERT_TRUE(TobLoad(*back, dir.path()).ok());
    ASSERT_EQ(back->TobCount, store->TobCount);
    for (int k = 0; k < store->TobCount; ++k) {
        const TobData& a = store->TobTable[static_cast<size_t>(k)];
        const TobData& b = back->TobTable[static_cast<size_t>(k)];
        ASSERT_EQ(b.Title, a.Title);
        ASSERT_EQ(b.RowCount, a.RowCount);
        for (int r = 0; r < a.RowCount; ++r) {
            ASSERT_EQ(b.HanNames[static_cast<size_t>(r)], a.HanNames[static_cast<size_t>(r)]);
            ASSERT_EQ(b.HanMembers[static_cast<size_t>(r)], a.HanMembers[static_cast<size_t>(r)]);
        }
    }
}

TEST(DataFileWrite, ASaveThroughALinkOutOfTheFolderAsksFirstThenKeepsModeAndOwner) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "shared");
    const auto shared = dir.path() / "shared" / "toban.txt";
    std::filesystem::create_directory(dir.path() / "TobanData");
    const auto data = dir.path() / "TobanData";
    {
        std::ofstream(shared, std::ios::binary) << "";
    }
    ASSERT_EQ(::chmod(shared.c_str(), 0664), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(shared.c_str(), 4321, 4321), 0);
    }
    std::filesystem::create_symlink("../shared/toban.txt", data / "toban.txt");

    auto s = newStore();
    ASSERT_TRUE(TobLoad(*s, data).ok());  // read through the link
    s->TobCount = 1;
    s->TobTable[0].Title = "T";
    s->TobTable[0].RowCount = 1;
    s->TobTable[0].TobanNames[0] = "d";
    s->TobTable[0].HanMembers[0] = "1";
    // Planted on a shared folder, such a link would make a colleague's save replace a file of
    // theirs: the save names the target and waits for consent.
    const auto refused = TobSave(*s, data);
    EXPECT_EQ(refused.kind, StoreResult::Kind::LinkedOutside);
    EXPECT_NE(refused.message.find("shared/toban.txt"), std::string::npos) << refused.message;
    std::string error;
    EXPECT_EQ(readWholeFile(shared, error), "");
    ASSERT_TRUE(TobSaveConsented(*s, data, {.writeThroughLink = true}).ok());
    EXPECT_TRUE(std::filesystem::is_symlink(data / "toban.txt"));  // still the link
    EXPECT_EQ(readWholeFile(shared, error)->rfind(S("[タイトル]:T\r\n"), 0), 0u);  // the shared file is new
    struct stat st {};
    ASSERT_EQ(::stat(shared.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    if (root) {
        EXPECT_EQ(st.st_uid, 4321u);
    }
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "shared"))
        EXPECT_EQ(e.path().filename(), "toban.txt");  // the temporary file was beside the target

    // A link that stays inside the folder is the folder's own business: no question.
    std::filesystem::remove(data / "toban.txt");
    std::ofstream(data / "groups-2026.txt", std::ios::binary) << "";
    std::filesystem::create_symlink("groups-2026.txt", data / "toban.txt");
    ASSERT_TRUE(TobLoad(*s, data).ok());
    s->TobCount = 1;
    s->TobTable[0].Title = "U";
    s->TobTable[0].RowCount = 1;
    s->TobTable[0].TobanNames[0] = "d";
    s->TobTable[0].HanMembers[0] = "1";
    EXPECT_TRUE(TobSave(*s, data).ok());
    EXPECT_TRUE(std::filesystem::is_symlink(data / "toban.txt"));
    EXPECT_EQ(readWholeFile(data / "groups-2026.txt", error)->rfind(S("[タイトル]:U\r\n"), 0), 0u);
}

namespace {
// The three files of a small folder.
void writeFolder(const TempDir& dir) {
    dir.write("calender.txt", "20260101,1\r\n20260102,0\r\n");
    dir.write("member.txt", "A\r\nB\r\n");
    dir.write("toban.txt", S("[タイトル]:G\r\n[開始日]:2026/01/02\r\n[間隔]:1[単位]:日\r\n[休日]:0\r\n"
                             "[当番]:d[班]:t[メンバー]:1\r\n"));
}
std::unique_ptr<Store> loaded(const TempDir& dir) {
    auto s = newStore();
    EXPECT_TRUE(CalLoad(*s, dir.path()).ok());
    EXPECT_TRUE(MemLoad(*s, dir.path()).ok());
    EXPECT_TRUE(TobLoad(*s, dir.path()).ok());
    return s;
}
}  // namespace

TEST(SharedFolder, TheSecondSaveAsksInsteadOfOverwritingTheFirst) {
    TempDir dir;
    writeFolder(dir);
    auto first = loaded(dir), second = loaded(dir);

    // The first person saves each store; the second person's save of it is then refused.
    first->CalTable[1].Holiday = 1;
    first->MemTable[1] = "Bee";
    first->TobTable[0].Title = "First";
    ASSERT_TRUE(CalSave(*first, dir.path()).ok());
    ASSERT_TRUE(MemSave(*first, dir.path()).ok());  // writes toban.txt too
    const std::string cal = dir.read("calender.txt"), mem = dir.read("member.txt"), tob = dir.read("toban.txt");

    second->TobTable[0].Title = "Second";
    for (const auto& r : {CalSave(*second, dir.path()), MemSave(*second, dir.path()), TobSave(*second, dir.path())}) {
        EXPECT_EQ(r.kind, StoreResult::Kind::ChangedOnDisk);
        EXPECT_EQ(r.message, S("ほかの人がファイルを変更しています"));
        EXPECT_TRUE(r.needsConsent());
    }
    EXPECT_EQ(dir.read("calender.txt"), cal);
    EXPECT_EQ(dir.read("member.txt"), mem);
    EXPECT_EQ(dir.read("toban.txt"), tob);

    // The first person goes on saving: their own saves are no one else's change.
    first->TobTable[0].Title = "First again";
    EXPECT_TRUE(TobSave(*first, dir.path()).ok());

    // Reload: the second store sees the first person's work and may save again.
    ASSERT_TRUE(TobLoad(*second, dir.path()).ok());
    EXPECT_EQ(second->TobTable[0].Title, "First again");
    second->TobTable[0].Title = "Second";
    EXPECT_TRUE(TobSave(*second, dir.path()).ok());
    // Or overwrite, when the user says so.
    EXPECT_EQ(CalSave(*second, dir.path()).kind, StoreResult::Kind::ChangedOnDisk);
    EXPECT_TRUE(CalSaveConsented(*second, dir.path(), {.overwriteOthersChange = true}).ok());
    EXPECT_EQ(dir.read("calender.txt"), "20260101,1\r\n20260102,0\r\n");
}

TEST(SharedFolder, ASameSizeChangeAndADeletedFileCountAsChanges) {
    TempDir dir;
    writeFolder(dir);
    auto s = loaded(dir);
    dir.write("member.txt", "X\r\nY\r\n");  // same size
    EXPECT_TRUE(changedSince(s->MemFile.stamp, dir.path() / "member.txt"));
    std::filesystem::remove(dir.path() / "member.txt");
    EXPECT_TRUE(changedSince(s->MemFile.stamp, dir.path() / "member.txt"));
    EXPECT_FALSE(changedSince(s->CalFile.stamp, dir.path() / "calender.txt"));
}

TEST(SharedFolder, AStoreLoadedWithoutHashesNeverSavesOverAFile) {
    // A program that only reads loads without the files' hashes; should such a store ever be
    // saved, each save asks as for someone else's change instead of writing unasked.
    TempDir dir;
    writeFolder(dir);
    dir.write("daiko.txt", "");
    auto s = newStore();
    ASSERT_TRUE(loadFolder(*s, dir.path(), LoadMode::Repair, nullptr, nullptr, StampHash::Skipped).ok());
    EXPECT_FALSE(s->CalFile.stamp.hashed);
    EXPECT_FALSE(s->TobFile.stamp.hashed);
    EXPECT_FALSE(s->SubFile.stamp.hashed);
    const std::string cal = dir.read("calender.txt"), tob = dir.read("toban.txt");
    s->TobTable[0].Title = "Changed";
    for (const auto& r : {CalSave(*s, dir.path()), MemSave(*s, dir.path()), TobSave(*s, dir.path())})
        EXPECT_EQ(r.kind, StoreResult::Kind::ChangedOnDisk);
    EXPECT_EQ(dir.read("calender.txt"), cal);
    EXPECT_EQ(dir.read("toban.txt"), tob);
    EXPECT_TRUE(TobSaveConsented(*s, dir.path(), {.overwriteOthersChange = true}).ok());
    // The default load takes them, and its saves go through.
    auto t = newStore();
    ASSERT_TRUE(loadFolder(*t, dir.path(), LoadMode::Repair).ok());
    EXPECT_TRUE(t->TobFile.stamp.hashed);
    t->TobTable[0].Title = "Again";
    EXPECT_TRUE(TobSave(*t, dir.path()).ok());
}

TEST(DataFileRead, AReadThatFailsOnTheWayFailsTheLoad) {
    // /proc/self/mem opens as a regular file and fails at its first read: the loads that read
    // in pieces fail as a file that cannot be read at all, keeping no line of it.
    TempDir dir;
    writeFolder(dir);
    auto s = loaded(dir);
    ASSERT_GT(s->TobCount, 0);
    ASSERT_GE(s->CalMax, 0);
    for (const char* name : {"calender.txt", "toban.txt", "daiko.txt"}) {
        std::filesystem::remove(dir.path() / name);
        std::filesystem::create_symlink("/proc/self/mem", dir.path() / name);
    }
    for (const auto& r : {CalLoad(*s, dir.path()), TobLoad(*s, dir.path()), SubLoad(*s, dir.path())}) {
        EXPECT_EQ(r.kind, StoreResult::Kind::Failed);
        EXPECT_NE(r.detail.find(S("読み取りに失敗しました")), std::string::npos) << toUtf8(r.detail);
    }
    EXPECT_EQ(s->CalMax, -1);
    EXPECT_EQ(s->TobCount, 0);
    EXPECT_TRUE(s->Subs.entries.empty());
    PieceLines lines;
    std::string error;
    ASSERT_TRUE(lines.open("/proc/self/mem", error));
    EXPECT_FALSE(lines.more());
    EXPECT_FALSE(lines.finish(error));
    EXPECT_NE(error.find(S("読み取りに失敗しました")), std::string::npos);
}

TEST(DataFileRead, TheFormatsNotesComeBeforeTheLinesOnesInOneCutList) {
    // A file in UTF-8 with an end mark and more unreadable lines than the list holds: the format's
    // notes (known only once the whole file is read) stand first, then the lines' notes in order,
    // then the one summary line; with few lines nothing is cut.
    for (const int unreadable : {3, 30}) {
        std::string bytes = "\xEF\xBB\xBF";  // a UTF-8 byte-order mark, then unreadable lines
        for (int k = 0; k < unreadable; ++k) bytes += "# " + std::to_string(k) + "\r\n";
        bytes += S("[タイトル]:A\r\n[開始日]:2026/01/05\r\n[当番]:d") + "\x1A" + "after";
        TempDir dir;
        dir.write("toban.txt", bytes);
        auto s = newStore();
        ASSERT_TRUE(TobLoad(*s, dir.path()).ok());
        const auto& notes = s->TobFile.notKept;
        ASSERT_EQ(notes.size(), unreadable == 3 ? 5u : 21u);
        EXPECT_EQ(notes[0], formatNotes(bytes).at(0));
        EXPECT_EQ(notes[1], std::to_string(unreadable + 3) + S("行目に終わりの印（1A）があり、そのあとの 5 バイトは読み込まれていません"));
        for (size_t k = 2; k < std::min<size_t>(notes.size(), 20); ++k) {
            EXPECT_EQ(notes[k].find(std::to_string(k - 1) + S("行目: 「")), 0u) << toUtf8(notes[k]);
            EXPECT_NE(notes[k].find("# " + std::to_string(k - 2) + S("」")), std::string::npos) << toUtf8(notes[k]);
        }
        if (unreadable == 30) {
            EXPECT_EQ(notes[20], S("ほかにもあります"));
        }
    }
}
