// Whether writing a loaded folder back would change a byte of it, held against what the saves
// of a resave really write.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "files/CalendarFile.h"
#include "files/FolderAsWritten.h"
#include "files/FolderLoad.h"
#include "files/GroupStoreFiles.h"
#include "files/MemberFile.h"
#include "files/SaveCommit.h"
#include "files/SubstituteFile.h"
#include "TestSupport.h"

using namespace rotamint;
using namespace rotamint::test;

namespace {

const char* const kFiles[] = {"calender.txt", "member.txt", "toban.txt", "daiko.txt"};

std::string group(const char* title, const char* lists) {
    std::string g = S("[タイトル]:") + S(title) + S("\r\n[開始日]:2026/04/01\r\n[間隔]:1[単位]:日\r\n[休日]:0\r\n");
    for (const char* list = lists; *list; list += std::char_traits<char>::length(list) + 1)
        g += S("[当番]:D[班]:H[メンバー]:") + list + "\r\n";
    return g;
}

// What a resave writes: the member save with the substitutes in its commit, then the calendar.
StoreResult writeBack(Store& s, const std::filesystem::path& dir) {
    const bool subsWithMembers = s.Subs.loaded && substitutesToWrite(s.Subs);
    StoreResult r = MemSaveWithSubstitutesConsented(s, dir, SaveConsent{});
    if (r.ok()) r = CalSave(s, dir);
    if (r.ok() && s.Subs.present && !subsWithMembers) r = SubSave(s, dir);
    return r;
}

std::unique_ptr<Store> load(const TempDir& dir) {
    auto s = newStore();
    const StoreResult r = loadFolder(*s, dir.path(), LoadMode::Repair);
    EXPECT_TRUE(r.ok()) << r.message;
    return s;
}

// A folder of two groups, a holiday and a swap, in the form the saves write it.
void writeFolder(const TempDir& dir, bool withSubstitutes) {
    dir.write("calender.txt", "20260401,0\r\n20260402,1\r\n20260403,0\r\n20260404,0\r\n");
    dir.write("member.txt", "A\r\nB\r\nC\r\nD\r\n");
    dir.write("toban.txt", group("掃除", "1,2\0003,4\0") + std::string(80, '-') + "\r\n" + group("日直", "1\0002\0"));
    if (withSubstitutes)
        dir.write("daiko.txt",
                  S("[日付]:2026/04/01[まで]:2026/04/01[本人]:1[代理]:3[交代]:1[グループ]:掃除\r\n"
                    "[日付]:2026/04/03[まで]:2026/04/03[本人]:3[代理]:1[交代]:1[グループ]:掃除\r\n"));
    auto s = load(dir);
    ASSERT_TRUE(writeBack(*s, dir.path()).ok());
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(FolderAsWritten, IsTrueExactlyWhenTheSavesWouldWriteTheSameBytes) {
    // Same: the rule says so and a resave writes every byte back as it was. Differs: the rule
    // says no and a resave changes a file. Saves: the rule says no and leaves it to the saves
    // (validation, refusals), whatever they then write.
    enum class Expect { Same, Differs, Saves };
    struct Case {
        const char* what;
        bool substitutes;
        std::function<void(const TempDir&)> beforeLoad;
        std::function<void(Store&, const TempDir&)> afterLoad;
        Expect expect;
    };
    const auto edit = [](const char* name, const std::string& from, const std::string& to) {
        return [=](const TempDir& dir) { dir.write(name, replaced(dir.read(name), from, to)); };
    };
    const Case cases[] = {
        {"as written", true, {}, {}, Expect::Same},
        {"as written, no daiko.txt", false, {}, {}, Expect::Same},
        {"an empty daiko.txt", false, [](const TempDir& dir) { dir.write("daiko.txt", ""); }, {}, Expect::Same},
        // The calendar is written in the order it was read, a fault that check reports.
        {"a calendar day out of order", true, edit("calender.txt", "20260402,1\r\n20260403,0", "20260403,0\r\n20260402,1"),
         {}, Expect::Same},
        {"a blank line in member.txt", true, edit("member.txt", "B\r\n", "B\r\n\r\n"), {}, Expect::Differs},
        {"a team list with a word, which its renumbering keeps", true, edit("toban.txt", S("[メンバー]:3,4"), S("[メンバー]:3,x")), {},
         Expect::Same},
        {"a team list with a blank", true, edit("toban.txt", S("[メンバー]:3,4"), S("[メンバー]:3, 4")), {}, Expect::Differs},
        {"a blank line in daiko.txt", true, edit("daiko.txt", S("掃除\r\n"), S("掃除\r\n\r\n")), {}, Expect::Differs},
        {"an entry of daiko.txt not in its written form", true, edit("daiko.txt", S("[本人]:3[代理]:1"), S("[本人]:03[代理]:1")),
         {}, Expect::Differs},
        {"daiko.txt removed since the load", true, {},
         [](Store&, const TempDir& dir) { std::filesystem::remove(dir.path() / "daiko.txt"); }, Expect::Saves},
        {"members renumbered since the load", true, {},
         [](Store& s, const TempDir&) {
             std::swap(s.MemTable[0], s.MemTable[1]);
             std::swap(s.MemKeys[0], s.MemKeys[1]);
         },
         Expect::Differs},
        {"a group that fails validation", true, edit("toban.txt", S("[メンバー]:1\r\n"), S("[メンバー]:\r\n")), {},
         Expect::Saves},
        // A lone LF is part of a name and written back as it is; a file of LF line ends is noted.
        {"a lone LF inside a line", true, edit("member.txt", "C\r\n", "C\n"), {}, Expect::Same},
        {"LF line ends (not kept)", true, [](const TempDir& dir) { dir.write("member.txt", "A\nB\nC\nD\n"); }, {},
         Expect::Saves},
        {"a file touched since the load", true, {},
         [](Store&, const TempDir& dir) {
             const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, (dir.path() / "toban.txt").c_str(), times, 0), 0);
         },
         Expect::Saves},
        {"a file replaced since the load", true, {},
         [](Store&, const TempDir& dir) { dir.write("calender.txt", "20260401,0\r\n"); }, Expect::Saves},
        {"a commit record in the folder", true, {}, [](Store&, const TempDir& dir) { dir.write("save.commit", "x"); },
         Expect::Saves},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFolder(dir, c.substitutes);
        if (c.beforeLoad) c.beforeLoad(dir);
        auto s = load(dir);
        if (c.afterLoad) c.afterLoad(*s, dir);
        std::string before[4];
        for (int k = 0; k < 4; ++k)
            before[k] = std::filesystem::exists(dir.path() / kFiles[k]) ? dir.read(kFiles[k]) : "(none)";

        EXPECT_EQ(folderAsWritten(*s, dir.path()), c.expect == Expect::Same);
        const StoreResult r = writeBack(*s, dir.path());
        if (c.expect == Expect::Saves) continue;
        ASSERT_TRUE(r.ok()) << r.message;
        bool same = true;
        for (int k = 0; k < 4; ++k)
            same &= before[k] == (std::filesystem::exists(dir.path() / kFiles[k]) ? dir.read(kFiles[k]) : "(none)");
        EXPECT_EQ(same, c.expect == Expect::Same);
    }
}

TEST(FolderAsWritten, TheFullFolderWrittenBackIsAsWritten) {
    // Pieces of several buffers, 99 groups of 99 rows, 10 000 substitutes: what resave meets.
    TempDir dir;
    std::string calendar, members, groups, subs;
    for (int d = 1; d <= 28; ++d) calendar += "202602" + std::string(d < 10 ? "0" : "") + std::to_string(d) + ",0\r\n";
    for (int m = 1; m <= 1000; ++m) members += "m" + std::to_string(m) + "\r\n";
    for (int g = 0; g < 99; ++g) {
        if (g) groups += std::string(80, '-') + "\r\n";
        groups += "[" + S("タイトル") + "]:g" + std::to_string(g) + S("\r\n[開始日]:2026/02/01\r\n[間隔]:1[単位]:日\r\n[休日]:0\r\n");
        for (int r = 0; r < 99; ++r)
            groups += S("[当番]:d[班]:h[メンバー]:") + std::to_string(r * 10 + 1) + "," + std::to_string(r * 10 + 2) + "\r\n";
    }
    for (int k = 0; k < 10000; ++k)
        subs += S("[日付]:2026/02/0") + std::to_string(k % 9 + 1) + S("[まで]:2026/02/0") + std::to_string(k % 9 + 1) + S("[本人]:") +
                std::to_string(k % 990 + 1) + S("[代理]:") + std::to_string(k % 990 + 2) + S("[グループ]:g") + std::to_string(k % 99) + "\r\n";
    dir.write("calender.txt", calendar);
    dir.write("member.txt", members);
    dir.write("toban.txt", groups);
    dir.write("daiko.txt", subs);
    {
        auto s = load(dir);
        ASSERT_TRUE(writeBack(*s, dir.path()).ok());
    }
    auto s = load(dir);
    ASSERT_EQ(s->TobCount, 99);
    ASSERT_EQ(s->Subs.entries.size(), 10000u);
    EXPECT_TRUE(folderAsWritten(*s, dir.path()));
    // One byte near the end of the largest file is enough.
    std::string written = dir.read("toban.txt");
    const size_t last = written.rfind(":981,982\r\n");
    ASSERT_NE(last, std::string::npos);
    written.replace(last, 9, ":982,981");
    dir.write("toban.txt", written);
    s = load(dir);
    EXPECT_FALSE(folderAsWritten(*s, dir.path()));
}
