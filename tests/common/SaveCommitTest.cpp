// The member save as one commit: a crash at any instant leaves the old pair of files or the new
// pair, a rename that fails after the commit is completed by the next load, and the temporary
// files of a killed save are swept once their writer is gone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "files/GroupFile.h"
#include "files/MemberFile.h"
#include "files/SaveCommit.h"
#include "files/StoreIo.h"
#include "TestSupport.h"

using namespace rotamint;
using namespace rotamint::test;

namespace {

// The file holds names alone, so a member's number is its place: A is 1, D is 4. The team lists
// use these numbers, which is why moving a member changes both files.
const std::string kOldMembers = "A\r\nB\r\nC\r\nD\r\n";
std::string oldGroups() {
    // With A moved to the end, A becomes 4, D becomes 3 and C becomes 2, so the lists "1" and
    // "4,3" must turn into "4" and "3,2".
    return S("[タイトル]:G\r\n[開始日]:2026/01/05\r\n[間隔]:1[単位]:日\r\n[休日]:0\r\n"
             "[当番]:d[班]:t[メンバー]:1\r\n[当番]:e[班]:u[メンバー]:4,3\r\n");
}

// Large enough that the group file is written in several pieces, with a stop between them.
std::string manyGroups() {
    std::string out;
    for (int k = 0; k < 40; ++k) {
        if (k) out += std::string(80, '-') + "\r\n";
        out += S("[タイトル]:G") + std::to_string(k) + S("\r\n[開始日]:2026/01/05\r\n[間隔]:1[単位]:日\r\n[休日]:0\r\n");
        for (int r = 0; r < 60; ++r)
            out += S("[当番]:d") + std::to_string(r) + S("[班]:t") + std::to_string(r) + S("[メンバー]:") + (r % 2 ? "4,3" : "1") + "\r\n";
    }
    return out;
}

struct Pair {
    std::string members, groups;
    // Both texts take part, so new members beside old groups equal neither the old pair nor the
    // new one.
    bool operator==(const Pair&) const = default;
};

// Goes through the loads instead of reading the raw files, so a save left pending is completed
// first. What comes back is the loaded store written out again, so an input text compared with it
// must survive that round trip byte for byte.
Pair loadPair(const std::filesystem::path& dir) {
    auto s = newStore();
    const auto m = MemLoad(*s, dir), g = TobLoad(*s, dir);
    EXPECT_TRUE(m.ok()) << m.message << m.detail;
    EXPECT_TRUE(g.ok()) << g.message << g.detail;
    return {memberBytes(*s), groupBytes(s->TobTable, s->TobCount)};
}

// Member A to the end, as 末尾へ and メンバー保存 do: every team list is renumbered.
void saveWithAToTheEnd(const std::filesystem::path& dir) {
    auto s = newStore();
    if (!MemLoad(*s, dir).ok() || !TobLoad(*s, dir).ok()) _exit(3);
    // Taken before the shift below overwrites slot 0. The key moves with the name, since it tells
    // the save which old number in the team lists belongs to this member.
    std::string name = s->MemTable[0], key = s->MemKeys[0];
    for (int i = 0; i + 1 < s->MemCount; ++i) {
        s->MemTable[static_cast<size_t>(i)] = s->MemTable[static_cast<size_t>(i + 1)];
        s->MemKeys[static_cast<size_t>(i)] = s->MemKeys[static_cast<size_t>(i + 1)];
    }
    s->MemTable[static_cast<size_t>(s->MemCount - 1)] = name;
    s->MemKeys[static_cast<size_t>(s->MemCount - 1)] = key;
    if (!MemSave(*s, dir).ok()) _exit(4);
}

}  // namespace

TEST(SaveCommit, ACrashAtEveryStepLeavesTheOldPairOrTheNewPair) {
    // The small group file and the large one run through the same checks; the large one adds stops
    // in the middle of writing.
    for (const std::string& groups : {oldGroups(), manyGroups()}) {
        SCOPED_TRACE(groups.size());
        Pair oldPair{kOldMembers, groups}, newPair;
        {
            // An uninterrupted save in a folder of its own supplies the new pair. The two
            // assertions on it prove that the save changes both files; otherwise old and new could
            // be equal and the crash checks would prove nothing.
            TempDir dir;
            dir.write("member.txt", kOldMembers);
            dir.write("toban.txt", groups);
            saveWithAToTheEnd(dir.path());
            newPair = loadPair(dir.path());
            ASSERT_EQ(newPair.members, "B\r\nC\r\nD\r\nA\r\n");
            ASSERT_NE(newPair.groups.find(S("[メンバー]:3,2")), std::string::npos);  // D and C, renumbered
        }
        int olds = 0, news = 0;
        const int completedByLoad = stopSaveAtEveryStep(
            [&groups](TempDir& dir) {
                dir.write("member.txt", kOldMembers);
                dir.write("toban.txt", groups);
            },
            saveWithAToTheEnd,
            [&](TempDir& dir, bool) {
                // This load is the recovery under test: it either finds the old pair or finishes
                // the committed save, and in both cases no record may remain afterwards.
                const Pair seen = loadPair(dir.path());
                EXPECT_TRUE(seen == oldPair || seen == newPair) << seen.members << "\n" << seen.groups;
                olds += seen == oldPair;
                news += seen == newPair;
                EXPECT_FALSE(std::filesystem::exists(commitRecordFile(dir.path())));
            });
        // These counts keep the test from passing emptily: stops must have fallen before the
        // commit as well as after it.
        EXPECT_GT(olds, 0);
        EXPECT_GT(news, 1);
        EXPECT_GT(completedByLoad, 0);  // some stops fell between the commit and the last rename
    }
}

TEST(SaveCommit, ARenameThatFailsAfterTheCommitIsCompletedByTheNextLoadAndNothingIsDeleted) {
    TempDir dir;
    dir.write("member.txt", kOldMembers);
    dir.write("toban.txt", oldGroups());
    // Right after member.txt is replaced, toban.txt becomes a folder: its rename fails.
    static std::filesystem::path blocked;
    // Static, because the hook is a lambda without captures and could not reach a local variable
    // otherwise.
    blocked = dir.path() / "toban.txt";
    setSaveStepHook([](const char* step) {
        static bool done = false;
        // The text is compared, not the pointer. The flag limits the hook to the first rename, so
        // later steps find the folder left in place.
        if (!done && std::string_view(step) == "rename") {
            done = true;
            // The file has to go first, as a folder cannot be created under a name already taken;
            // a file cannot then be renamed over the folder.
            std::filesystem::remove(blocked);
            std::filesystem::create_directory(blocked);
        }
    });
    auto s = newStore();
    ASSERT_TRUE(MemLoad(*s, dir.path()).ok());
    ASSERT_TRUE(TobLoad(*s, dir.path()).ok());
    // A and D trade places together with their keys, so 1 becomes 4 and 4 becomes 1 while 3 stays:
    // the lists "1" and "4,3" should end as "4" and "1,3".
    std::swap(s->MemTable[0], s->MemTable[3]);
    std::swap(s->MemKeys[0], s->MemKeys[3]);
    const auto r = MemSave(*s, dir.path());
    setSaveStepHook(nullptr);
    // The save reports failure although member.txt is already new, and its detail text says that
    // the next load will finish the work.
    EXPECT_EQ(r.kind, StoreResult::Kind::Failed);
    EXPECT_NE(r.detail.find(S("次に読み込むとき")), std::string::npos) << r.detail;
    EXPECT_EQ(dir.read("member.txt"), "D\r\nB\r\nC\r\nA\r\n");  // never deleted
    EXPECT_TRUE(std::filesystem::exists(commitRecordFile(dir.path())));
    // While the folder is in the way, loads refuse and say why instead of mixing the pair.
    auto fresh = newStore();
    const auto blockedLoad = TobLoad(*fresh, dir.path());
    EXPECT_EQ(blockedLoad.kind, StoreResult::Kind::Failed);
    EXPECT_NE(blockedLoad.detail.find("save.commit"), std::string::npos) << blockedLoad.detail;
    // The folder is empty, so a plain remove takes it away. No toban.txt of either version exists
    // now; the new one has to come from the pending save.
    std::filesystem::remove(blocked);
    const Pair seen = loadPair(dir.path());
    EXPECT_EQ(seen.members, "D\r\nB\r\nC\r\nA\r\n");
    // The line end is part of the search: without it, the old list "4,3" would match as well.
    EXPECT_NE(seen.groups.find(S("[メンバー]:4\r\n")), std::string::npos) << seen.groups;
    EXPECT_NE(seen.groups.find(S("[メンバー]:1,3\r\n")), std::string::npos) << seen.groups;
    EXPECT_FALSE(std::filesystem::exists(commitRecordFile(dir.path())));
}

TEST(SaveCommit, ADamagedRecordIsReportedKeptAndBlocksEverySave) {
    // Three records: one that breaks off after its first lines, one that is not in the form at
    // all, and one that runs to its end line but names a file the folder does not hold.
    for (const std::string record : {"rotamint save commit 1\nfile\nx\n", "garbage", "rotamint save commit 1\nfile\n"
                                     "member.txt.gone00\nmember.txt\n4\n0000000000000001\nend\n"}) {
        TempDir dir;
        dir.write("member.txt", kOldMembers);
        dir.write("toban.txt", oldGroups());
        dir.write("save.commit", record);
        auto s = newStore();
        // The folder opens as it is, with the record named in what the load could not use.
        const auto r = MemLoad(*s, dir.path());
        // Unlike a pending record, whose blocked rename makes a load fail, a damaged one lets the
        // load succeed and is listed in notKept.
        ASSERT_TRUE(r.ok()) << record;
        ASSERT_FALSE(s->MemFile.notKept.empty());
        EXPECT_NE(s->MemFile.notKept[0].find("save.commit"), std::string::npos) << s->MemFile.notKept[0];
        ASSERT_TRUE(TobLoad(*s, dir.path()).ok());
        // No consent overrules it: only removing the record does.
        const auto saved = MemSaveConsented(*s, dir.path(), SaveConsent::all());
        EXPECT_EQ(saved.kind, StoreResult::Kind::Failed);
        EXPECT_NE(saved.detail.find("save.commit"), std::string::npos) << saved.detail;
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "save.commit"));
        EXPECT_EQ(dir.read("member.txt"), kOldMembers);
    }
}

TEST(SaveCommit, TemporaryFilesOfAWriterThatIsGoneAreSweptAfterAMinute) {
    // The child exits at once and is waited for, which gives a process number whose owner is gone;
    // without the wait it would linger as a zombie and its number would still exist.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    char here[9], there[9];
    std::snprintf(here, sizeof here, "%08x", thisHostTag());
    // Flipping the lowest bit gives a tag that surely differs from this host's.
    std::snprintf(there, sizeof there, "%08x", thisHostTag() ^ 1u);
    auto temp = [](const char* target, const char* host, pid_t pid, const char* random) {
        return std::string(target) + ".~rotamint." + host + "." + std::to_string(pid) + "." + random + ".tmp";
    };
    TempDir dir;
    dir.write("member.txt", "A\r\n");
    const auto now = std::filesystem::file_time_type::clock::now();
    // A process number means something only on its own host, so another host's file is kept at 120
    // seconds and swept at two hours. The last two names stay at any age shown: one has a foreign
    // target, the other a random part of four characters instead of six.
    struct Case {
        std::string name;
        std::chrono::seconds age;
        bool swept;
    } cases[] = {
        {temp("member.txt", here, child, "aaaaaa"), std::chrono::seconds(120), true},      // writer gone
        {temp("member.txt", here, child, "bbbbbb"), std::chrono::seconds(5), false},       // just now
        {temp("member.txt", here, getpid(), "cccccc"), std::chrono::seconds(120), false},  // writer running
        {temp("member.txt", there, child, "dddddd"), std::chrono::seconds(120), false},    // another host's
        {temp("member.txt", there, child, "eeeeee"), std::chrono::hours(2), true},         // older than an hour
        {temp("save.commit", here, child, "ffffff"), std::chrono::seconds(120), true},     // a record never placed
        {temp("daiko.txt", here, child, "gggggg"), std::chrono::seconds(120), true},       // another store's too
        {temp("notes.txt", here, child, "hhhhhh"), std::chrono::hours(2), false},          // no file of ours
        {temp("member.txt", here, child, "iiii"), std::chrono::hours(2), false},           // not the form
    };
    for (const auto& c : cases) {
        dir.write(c.name, "x");
        // Set after the write, which would otherwise stamp the file with the present time.
        std::filesystem::last_write_time(dir.path() / c.name, now - c.age);
    }
    auto s = newStore();
    ASSERT_TRUE(MemLoad(*s, dir.path()).ok());
    for (const auto& c : cases) EXPECT_EQ(!std::filesystem::exists(dir.path() / c.name), c.swept) << c.name;
}

TEST(SaveCommit, AFailedCommitIsReportedByTheFileThatFailed) {
    // The outcomes are made by hand and only the report built from them is checked, so nothing
    // needs to exist under this path.
    const std::filesystem::path dir = "/data";
    const CommitFile files[] = {{dir / "member.txt", "m"}, {dir / "toban.txt", "t"}, {dir / "daiko.txt", "d"}};
    const std::string messages[] = {S("メンバー"), S("当番"), S("代理")};
    // The index failed picks the file and its message: 1 of 3 gives toban.txt and its text. An
    // index equal to count means the commit record itself: 2 of 2 names the record's path under
    // the first file's message.
    struct Case {
        CommitOutcome::Kind kind;
        size_t failed, count;
        const char* message;
        std::filesystem::path path;
        const char* note;
    } cases[] = {
        {CommitOutcome::Kind::NotWritten, 1, 3, "当番", dir / "toban.txt", "member.txt と toban.txt と daiko.txt はどれも前の内容のままです"},
        {CommitOutcome::Kind::NotWritten, 2, 2, "メンバー", commitRecordFile(dir), "member.txt と toban.txt はどちらも前の内容のままです"},
        {CommitOutcome::Kind::Pending, 2, 3, "代理", dir / "daiko.txt", "保存の内容は記録されています"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        CommitOutcome outcome;
        outcome.kind = c.kind;
        outcome.failedFile = c.failed;
        outcome.error = "No space left on device";
        // Only the first count entries are passed, so with two files the note must not speak of
        // daiko.txt.
        const StoreResult r = commitFailure(outcome, std::span(files, c.count), std::span(messages, c.count), dir);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.message, S(c.message) + "\r[No space left on device]");
        EXPECT_NE(r.detail.find(c.path.string()), std::string::npos) << r.detail;
        EXPECT_NE(r.detail.find(S(c.note)), std::string::npos) << r.detail;
    }
}
