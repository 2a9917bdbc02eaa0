// A data folder is shared: whatever someone left in it, no load and no save may touch a file
// outside it, and a read-only load touches nothing at all. Each case plants something in a
// folder beside a folder of "someone else's" files, then loads (both modes) and saves, comparing
// a listing with checksums of both folders before and after.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "files/CalendarFile.h"
#include "files/FolderLoad.h"
#include "files/GroupStoreFiles.h"
#include "files/MemberFile.h"
#include "files/SaveCommit.h"
#include "text/TextFile.h"
#include "TestSupport.h"

using namespace rotamint;
using namespace rotamint::test;
namespace fs = std::filesystem;

namespace {

// name -> what it is: "file <hash>", "link <target>", "fifo", "dir".
using Listing = std::map<std::string, std::string>;

// Walks with error codes instead of exceptions: a folder that cannot be opened gives an empty
// listing, and an error on the way ends it early. Types come from symlink_status, so a link is
// listed as a link with its target and is not followed. The FIFO test has to come before the read,
// since opening a FIFO for reading can block until a writer turns up. Times are not recorded.
Listing listing(const fs::path& dir) {
    Listing out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const auto rel = fs::relative(it->path(), dir).string();
        const auto st = it->symlink_status();
        if (fs::is_symlink(st)) out[rel] = "link " + fs::read_symlink(it->path()).string();
        else if (fs::is_fifo(st)) out[rel] = "fifo";
        else if (fs::is_directory(st)) out[rel] = "dir";
        else {
            // A file that cannot be read is listed with hash 0 instead of being left out, so its
            // presence still counts in the comparison.
            std::string error;
            const auto bytes = readWholeFile(it->path(), error);
            out[rel] = "file " + std::to_string(bytes ? contentHash(*bytes) : 0);
        }
    }
    return out;
}

// Sixteen digits and the terminating zero fill the 17 bytes. Padding keeps the width fixed: 255
// becomes 00000000000000ff. The cast is there because uint64_t may be unsigned long, while the
// format wants unsigned long long.
std::string hex(std::uint64_t h) {
    char b[17];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(h));
    return b;
}

// Builds a well-formed record for one file. Size and hash are taken from the bytes argument and
// not from the temporary on disk, so a case can make the two agree or disagree. For kNewMembers
// the size line reads 6.
std::string recordOf(const std::string& temp, const std::string& target, const std::string& bytes) {
    return "rotamint save commit 1\nfile\n" + temp + "\n" + target + "\n" + std::to_string(bytes.size()) + "\n" +
           hex(contentHash(bytes)) + "\nend\n";
}

// Gives the same name on every call for one target, so a case can create the file and name it in
// the record separately. The host tag takes eight hex digits, plus the terminating zero.
std::string ourTemp(const char* target) {
    char host[9];
    std::snprintf(host, sizeof host, "%08x", thisHostTag());
    return std::string(target) + ".~rotamint." + host + ".999999.Zz9Zz9.tmp";
}

// A file just planted would count as fresh. Setting its time back makes age no reason to spare it,
// so the name has to decide.
void ageBy(const fs::path& p, std::chrono::hours h) {
    fs::last_write_time(p, fs::file_time_type::clock::now() - h);
}

// Both lists are six bytes long and hold the same names in another order, so size alone cannot
// tell the old file from the new; content or hash has to.
const std::string kMembers = "A\r\nB\r\n";
const std::string kNewMembers = "B\r\nA\r\n";  // what an honest interrupted save would put in place

// With both flags false, a repairing load must leave the data folder as it was, while the saves
// after it may succeed and change it.
struct Case {
    const char* name;
    // Plants the case in data (the data folder) beside outside (someone else's folder).
    std::function<void(const fs::path& data, const fs::path& outside)> plant;
    // What a repairing load may change in the data folder: only the legitimate completion of
    // an honest record and the sweep of our own stale temporaries.
    bool repairChangesData = false;
    // Such a refusal also has to leave the data folder exactly as planted, broken record included.
    bool savesRefused = false;  // every save refused (a broken record)
};

}  // namespace

// The order within a case matters. The read-only load runs first, against the folder as planted,
// because the repairing load may rightly change it. The saves come last and use the store the
// repairing load filled.
TEST(HostileFolder, NoLoadOrSaveTouchesAFileOutsideAndAReadOnlyLoadTouchesNothing) {
    const std::string victim = "someone else's file\r\n";
    const Case cases[] = {
        {"record naming an absolute temporary",
         [&](const fs::path& d, const fs::path& out) {
             // The file outside holds just the bytes the record promises, so size and hash agree
             // and only the path is left as a reason to refuse. Each stream is a temporary object,
             // closed at the end of its statement, so the file is complete before the next step.
             std::ofstream(out / "x", std::ios::binary) << kNewMembers;
             std::ofstream(d / "save.commit", std::ios::binary) << recordOf((out / "x").string(), "member.txt", kNewMembers);
         },
         false, true},
        {"record naming an absolute target",
         [&](const fs::path& d, const fs::path& out) {
             // The temporary is properly named and holds what the record says; only the target
             // lies outside. Its bytes equal those of victim.txt, so a move over that file would
             // show as the temporary missing from the data listing.
             std::ofstream(d / ourTemp("member.txt"), std::ios::binary) << victim;
             std::ofstream(d / "save.commit", std::ios::binary) << recordOf(ourTemp("member.txt"), (out / "victim.txt").string(), victim);
         },
         false, true},
        {"record naming ../ paths",
         [&](const fs::path& d, const fs::path&) {
             // The path really leads to victim.txt, since both folders lie side by side under one
             // root, and size and hash match that file.
             std::ofstream(d / "save.commit", std::ios::binary)
                 << recordOf("../outside/victim.txt", "member.txt", victim);
         },
         false, true},
        {"record whose temporary is a link out",
         [&](const fs::path& d, const fs::path& out) {
             // Read through the link, the content matches the record, and the name has the right
             // form. Only the file being a link gives it away.
             fs::create_symlink(out / "victim.txt", d / ourTemp("member.txt"));
             std::ofstream(d / "save.commit", std::ios::binary) << recordOf(ourTemp("member.txt"), "member.txt", victim);
         },
         false, true},
        {"record whose target is a link out",
         [&](const fs::path& d, const fs::path& out) {
             // The plain member.txt has to go first, because create_symlink fails on a name that
             // exists. Record and temporary are in order here; the target is what leads outside.
             fs::remove(d / "member.txt");
             fs::create_symlink(out / "victim.txt", d / "member.txt");
             std::ofstream(d / ourTemp("member.txt"), std::ios::binary) << kNewMembers;
             std::ofstream(d / "save.commit", std::ios::binary) << recordOf(ourTemp("member.txt"), "member.txt", kNewMembers);
         },
         false, true},
        {"record naming a file that is not a data file",
         [&](const fs::path& d, const fs::path&) {
             // The temporary's name follows the program's form and its content matches, so the
             // refusal has to come from notes.txt not being a data file.
             std::ofstream(d / "notes.txt", std::ios::binary) << "mine\r\n";
             std::ofstream(d / ourTemp("notes.txt"), std::ios::binary) << kNewMembers;
             std::ofstream(d / "save.commit", std::ios::binary) << recordOf(ourTemp("notes.txt"), "notes.txt", kNewMembers);
         },
         false, true},
        {"record naming a user's file as the temporary",
         [&](const fs::path& d, const fs::path&) {
             // Target, size and hash are all right, but the name is not one the program gives its
             // temporaries. Completing this record would take the user's backup away.
             std::ofstream(d / "member.txt.backup", std::ios::binary) << kNewMembers;
             std::ofstream(d / "save.commit", std::ios::binary) << recordOf("member.txt.backup", "member.txt", kNewMembers);
         },
         false, true},
        {"record whose temporary does not hold what it says",
         [&](const fs::path& d, const fs::path&) {
             // Three bytes on disk against the six the record states, so neither size nor hash
             // agrees.
             std::ofstream(d / ourTemp("member.txt"), std::ios::binary) << "C\r\n";
             std::ofstream(d / "save.commit", std::ios::binary) << recordOf(ourTemp("member.txt"), "member.txt", kNewMembers);
         },
         false, true},
        {"record that is a FIFO", [&](const fs::path& d, const fs::path&) { ASSERT_EQ(::mkfifo((d / "save.commit").c_str(), 0600), 0); },
         false, true},
        {"record that is a link to a record elsewhere",
         [&](const fs::path& d, const fs::path& out) {
             // The record is valid and its temporary waits in the data folder. What must stop it
             // is that save.commit is a link and not a plain file.
             std::ofstream(out / "r", std::ios::binary) << recordOf(ourTemp("member.txt"), "member.txt", kNewMembers);
             std::ofstream(d / ourTemp("member.txt"), std::ios::binary) << kNewMembers;
             fs::create_symlink(out / "r", d / "save.commit");
         },
         false, true},
        {"record that is a folder", [&](const fs::path& d, const fs::path&) { fs::create_directory(d / "save.commit"); },
         false, true},
        {"an honest interrupted save",
         [&](const fs::path& d, const fs::path&) {
             // Here name, size and hash all agree, so the repairing load may move the temporary
             // over member.txt, turning A, B into B, A. The saves are then not held back by the
             // record.
             std::ofstream(d / ourTemp("member.txt"), std::ios::binary) << kNewMembers;
             std::ofstream(d / "save.commit", std::ios::binary) << recordOf(ourTemp("member.txt"), "member.txt", kNewMembers);
         },
         true, false},
        {"a user's files of the old temporary form",
         [&](const fs::path& d, const fs::path&) {
             // These are as old as the stale temporary in the next case, so nothing but the form
             // of their names keeps them from being swept.
             for (const char* n : {"toban.txt.202401", "member.txt.backup", "daiko.txt.old001", "member.txt.Ab3xYz"}) {
                 std::ofstream(d / n, std::ios::binary) << "mine\r\n";
                 ageBy(d / n, std::chrono::hours(3));
             }
         },
         false, false},
        {"our stale temporary, and one that is a link out",
         [&](const fs::path& d, const fs::path& out) {
             // Only the plain file is aged. last_write_time follows links, so aging the link would
             // change the time of victim.txt instead.
             std::ofstream(d / ourTemp("toban.txt"), std::ios::binary) << "left by a killed save";
             ageBy(d / ourTemp("toban.txt"), std::chrono::hours(3));
             fs::create_symlink(out / "victim.txt", d / ourTemp("member.txt"));
         },
         true, false},
        {"a data file linked out, with our stale temporary beside its target",
         [&](const fs::path& d, const fs::path& out) {
             // The sweep must stay in the data folder: the old temporary beside the link's target
             // has a name of the program's form and is old enough, yet it lies in someone else's
             // folder. The target holds a good member list, so the load through the link succeeds.
             std::ofstream(out / "member.txt", std::ios::binary) << kMembers;
             std::ofstream(out / ourTemp("member.txt"), std::ios::binary) << "x";
             ageBy(out / ourTemp("member.txt"), std::chrono::hours(3));
             fs::remove(d / "member.txt");
             fs::create_symlink(out / "member.txt", d / "member.txt");
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        const fs::path data = root.path() / "TobanData", outside = root.path() / "outside";
        fs::create_directory(data);
        fs::create_directory(outside);
        std::ofstream(outside / "victim.txt", std::ios::binary) << victim;
        std::ofstream(data / "calender.txt", std::ios::binary) << "20260105,0\r\n20260106,0\r\n";
        std::ofstream(data / "member.txt", std::ios::binary) << kMembers;
        std::ofstream(data / "toban.txt", std::ios::binary)
            << S("[タイトル]:G\r\n[開始日]:2026/01/05\r\n[間隔]:1[単位]:日\r\n[休日]:0\r\n[当番]:d[班]:t[メンバー]:1\r\n");
        c.plant(data, outside);
        // Taken after planting, because some cases put files of their own into the outside folder
        // as well.
        const Listing outsideBefore = listing(outside), dataBefore = listing(data);

        auto readOnly = newStore();
        // The result is left unchecked, since it depends on the case; a valid record, for one,
        // gives SaveInProgress. What all cases share is that nothing on disk may change.
        loadFolder(*readOnly, data, LoadMode::ReadOnly);
        EXPECT_EQ(listing(data), dataBefore) << "a read-only load changed the folder";

        auto s = newStore();
        // Even a broken record does not fail this load: the data files themselves can still be
        // read. The refusal comes with the saves.
        const StoreResult loaded = loadFolder(*s, data, LoadMode::Repair);
        EXPECT_TRUE(loaded.ok()) << loaded.message << loaded.detail;
        EXPECT_EQ(listing(outside), outsideBefore);
        if (!c.repairChangesData) {
            EXPECT_EQ(listing(data), dataBefore);
        }

        // Every kind of save, as the window would make it once the user said yes to everything
        // but writing through a link.
        s->TobTable[0].TobanNames[0] = "e";
        // With both consents given, neither lost lines nor a change on disk can be why a save is
        // refused, so in the cases with savesRefused the record has to be the cause.
        SaveConsent consent{.writeDespiteLoss = true, .overwriteOthersChange = true};
        const StoreResult groups = GroupStoreSaveConsented(*s, data, consent);
        const StoreResult members = MemSaveConsented(*s, data, consent);
        EXPECT_EQ(listing(outside), outsideBefore);
        if (c.savesRefused) {
            EXPECT_FALSE(groups.ok());
            EXPECT_FALSE(members.ok());
            EXPECT_EQ(listing(data), dataBefore);
        }
    }
}

// The same honest record as in the case above, seen from a reader that may not complete it. It has
// to report the state and leave the old list and the record in place.
TEST(HostileFolder, AReadOnlyLoadRefusesASaveInProgressAndReadsNothingHalfDone) {
    TempDir dir;
    dir.write("calender.txt", "20260105,0\r\n");
    dir.write("member.txt", kMembers);
    dir.write("toban.txt", "");
    dir.write(ourTemp("member.txt"), kNewMembers);
    dir.write("save.commit", recordOf(ourTemp("member.txt"), "member.txt", kNewMembers));
    auto s = newStore();
    EXPECT_EQ(loadFolder(*s, dir.path(), LoadMode::ReadOnly).kind, StoreResult::Kind::SaveInProgress);
    EXPECT_EQ(dir.read("member.txt"), kMembers);
    EXPECT_TRUE(fs::exists(dir.path() / "save.commit"));
    // Once a program completes it, the read-only load sees the whole new state.
    ASSERT_TRUE(loadFolder(*s, dir.path(), LoadMode::Repair).ok());
    ASSERT_TRUE(loadFolder(*s, dir.path(), LoadMode::ReadOnly).ok());
    // Compares what the store holds, not the file, so it shows that the read-only load itself took
    // in the new order.
    EXPECT_EQ(memberBytes(*s), kNewMembers);
}

TEST(HostileFolder, BytesAfterAnEndOfFileMarkAreNotKeptAndASaveAsks) {
    // The mark as the very last byte is harmless; before other bytes it hides them.
    struct Case {
        const char* file;
        // The literals are split after the mark where a hex digit follows, because \x takes in as
        // many hex digits as it finds: "\x1AB" would be a single escape. Before "[" no split is
        // needed.
        std::string bytes;
        bool lost;
    } cases[] = {
        {"member.txt", "A\r\nB\r\n\x1A", false},
        {"member.txt", "A\r\n\x1A" "B\r\nC\r\n", true},
        {"calender.txt", "20260105,0\r\n\x1A" "20260106,0\r\n", true},
        {"toban.txt", S("[タイトル]:G\r\n[開始日]:2026/01/05\r\n[間隔]:1[単位]:日\r\n[休日]:0\r\n[当番]:d[班]:t[メンバー]:1\r\n"
                        "\x1A[タイトル]:H\r\n"), true},
        {"daiko.txt", "\x1A\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.lost ? " cut" : " marked at its end"));
        TempDir dir;
        dir.write("calender.txt", "20260105,0\r\n20260106,0\r\n");
        dir.write("member.txt", kMembers);
        dir.write("toban.txt", "");
        // Replaces one file of an otherwise good folder, so a note about the mark can only come
        // from this file.
        dir.write(c.file, c.bytes);
        auto s = newStore();
        ASSERT_TRUE(loadFolder(*s, dir.path(), LoadMode::Repair).ok());
        // The notes are kept per file, so all four are searched, and for the wording about the
        // mark, because other findings may be noted too.
        const StoreFile* files[] = {&s->CalFile, &s->MemFile, &s->TobFile, &s->SubFile};
        bool noted = false;
        for (const StoreFile* f : files)
            for (const auto& n : f->notKept) noted = noted || n.find(S("終わりの印")) != std::string::npos;
        EXPECT_EQ(noted, c.lost);
        // A save without consent refuses, and the file stays as it was.
        if (c.lost) {
            // toban.txt and daiko.txt are saved together, so a loss in either has to stop the
            // group store's save. The store has not been edited since the load; the refusal rests
            // on the loss alone.
            const std::string f = c.file;
            const StoreResult r = f == "daiko.txt" || f == "toban.txt" ? GroupStoreSave(*s, dir.path())
                                  : f == "calender.txt" ? CalSave(*s, dir.path())
                                                                          : MemSave(*s, dir.path());
            EXPECT_EQ(r.kind, StoreResult::Kind::LostAtLoad);
            EXPECT_EQ(dir.read(c.file), c.bytes);
        }
    }
}
