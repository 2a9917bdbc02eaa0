// What an export's output path may be: written through, written whole, or refused untouched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <thread>

#include "TestSupport.h"
#include "files/OutputFile.h"

namespace rotamint {
namespace {

namespace fs = std::filesystem;

// If stat fails the zeroed struct comes back, so a caller's type check fails as well. ASSERT is
// not possible here because it needs a function returning void.
struct stat statOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st;
}

// A folder with a data folder beside the place the output goes.
struct OutputFixture {
    test::TempDir dir;
    fs::path data = dir.path() / "TobanData";
    OutputFixture() {
        fs::create_directories(data);
        // stillData compares with this same text, so the two must change together.
        for (const char* name : {"calender.txt", "member.txt", "toban.txt"}) dir.write(std::string("TobanData/") + name, "old\r\n");
    }
};

// These are 32 bytes. The standard output test relies on the text being short: it writes all of it
// into a pipe before anyone reads, then fetches it with one read of at most 256 bytes.
constexpr std::string_view kText = "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n";

// One row of the table. A null refusal means the write must succeed; otherwise it must fail with
// that text in the error. written is separate because success does not always leave bytes to read
// back: the character device row has a null refusal but written false.
struct Case {
    const char* name;
    // Prepares what sits at the path and returns the path to write; an empty path skips the case
    // (a special file this machine does not let the test make).
    std::function<fs::path(OutputFixture&)> setup;
    bool written;           // the bytes arrive
    const char* refusal;    // a part of the error when refused
    // What must hold of the path afterwards.
    std::function<void(OutputFixture&, const fs::path&)> after;
};

// Takes the path only to fit the type of after. All three files are read, not just the one aimed
// at, so damage to a neighbour shows too.
void stillData(OutputFixture& f, const fs::path&) {
    for (const char* name : {"calender.txt", "member.txt", "toban.txt"})
        EXPECT_EQ(f.dir.read(std::string("TobanData/") + name), "old\r\n") << name;
}

// Making a device node normally needs privilege, so failure is not a test error: the empty path
// tells the loop to skip the case.
fs::path specialNode(OutputFixture& f, mode_t kind, dev_t dev) {
    const fs::path p = f.dir.path() / "node";
    if (::mknod(p.c_str(), kind | 0666, dev) != 0) return {};
    return p;
}

TEST(OutputFile, EachKindOfTargetIsWrittenOrRefusedUntouched) {
    const Case cases[] = {
        {"a new file gets the usual mode",
         [](OutputFixture& f) { return f.dir.path() / "new.ics"; }, true, nullptr,
         [](OutputFixture&, const fs::path& p) {
             // umask returns the old mask only while setting a new one, so the second call puts it
             // back at once. With a mask of 022 the file must have 0666 & ~022 = 0644.
             const mode_t mask = ::umask(0);
             ::umask(mask);
             EXPECT_EQ(statOf(p).st_mode & 07777, 0666 & ~mask);
         }},
        {"a regular file is replaced and keeps its mode",
         [](OutputFixture& f) {
             // Longer than the 32 bytes of kText, so writing over it without cutting it would
             // leave a tail that the comparison finds.
             f.dir.write("old.ics", "older text that is longer than the new one................................");
             fs::permissions(f.dir.path() / "old.ics", fs::perms(0640));
             return f.dir.path() / "old.ics";
         },
         true, nullptr, [](OutputFixture&, const fs::path& p) { EXPECT_EQ(statOf(p).st_mode & 07777, 0640u); }},
        {"a character device stays a device",
         [](OutputFixture& f) {
             // Without the right to make a node, the system's own /dev/null: a user who may not
             // make nodes may not replace anything in /dev either, were the rule broken.
             const fs::path node = specialNode(f, S_IFCHR, makedev(1, 3));
             return node.empty() && ::geteuid() != 0 ? fs::path("/dev/null") : node;
         },
         false, nullptr,
         [](OutputFixture&, const fs::path& p) { EXPECT_TRUE(S_ISCHR(statOf(p).st_mode)); }},
        {"a folder is refused",
         [](OutputFixture& f) {
             fs::create_directory(f.dir.path() / "out");
             return f.dir.path() / "out";
         },
         false, "folder", [](OutputFixture&, const fs::path& p) { EXPECT_TRUE(fs::is_directory(p)); }},
        {"a block device is refused",
         [](OutputFixture& f) { return specialNode(f, S_IFBLK, makedev(7, 200)); }, false, "block device",
         [](OutputFixture&, const fs::path& p) { EXPECT_TRUE(S_ISBLK(statOf(p).st_mode)); }},
        {"a socket is refused",
         [](OutputFixture& f) {
             const fs::path p = f.dir.path() / "sock";
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             std::strncpy(addr.sun_path, p.c_str(), sizeof addr.sun_path - 1);
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             // bind creates the socket file, which stays after the descriptor is closed. If socket
             // failed, s is -1, bind fails too and the case is skipped.
             const bool bound = ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
             ::close(s);
             return bound ? p : fs::path();
         },
         false, "socket", [](OutputFixture&, const fs::path& p) { EXPECT_TRUE(S_ISSOCK(statOf(p).st_mode)); }},
        {"the calendar itself is refused",
         [](OutputFixture& f) { return f.data / "calender.txt"; }, false, "calender.txt", stillData},
        {"the member file by another spelling is refused",
         [](OutputFixture& f) { return f.dir.path() / "TobanData" / "." / ".." / "TobanData" / "member.txt"; }, false,
         "member.txt", stillData},
        {"a link to the group file is refused",
         [](OutputFixture& f) {
             fs::create_symlink(f.data / "toban.txt", f.dir.path() / "link.ics");
             return f.dir.path() / "link.ics";
         },
         false, "toban.txt", stillData},
        {"a hard link to the group file is refused",
         [](OutputFixture& f) {
             // There is no link to follow here: both names are equal entries for one file, tied
             // together by device and inode number.
             fs::create_hard_link(f.data / "toban.txt", f.dir.path() / "hard.ics");
             return f.dir.path() / "hard.ics";
         },
         false, "toban.txt", stillData},
        {"a data file not made yet is refused",
         [](OutputFixture& f) {
             // With the file gone there is no inode to compare, so the refusal has to come from
             // the path.
             fs::remove(f.data / "member.txt");
             return f.data / "member.txt";
         },
         false, "member.txt", [](OutputFixture&, const fs::path& p) { EXPECT_FALSE(fs::exists(p)); }},
        {"the substitutes are refused",
         [](OutputFixture& f) {
             f.dir.write("TobanData/daiko.txt", "old\r\n");
             return f.data / "daiko.txt";
         },
         false, "daiko.txt", [](OutputFixture& f, const fs::path&) { EXPECT_EQ(f.dir.read("TobanData/daiko.txt"), "old\r\n"); }},
        {"the commit record is refused, made or not",
         [](OutputFixture& f) { return f.data / "save.commit"; }, false, "save.commit",
         [](OutputFixture&, const fs::path& p) { EXPECT_FALSE(fs::exists(p)); }},
        {"a save's temporary is refused",
         [](OutputFixture& f) { return f.data / "member.txt.~rotamint.0000abcd.42.Abc123.tmp"; }, false, "member.txt.~rotamint",
         [](OutputFixture&, const fs::path& p) { EXPECT_FALSE(fs::exists(p)); }},
        {"a read-only file is refused",
         [](OutputFixture& f) {
             f.dir.write("ro.ics", "mine");
             // Root can open a file of mode 0444 for writing, so a run as root passes only if the
             // mode itself counts, not whether an open works.
             fs::permissions(f.dir.path() / "ro.ics", fs::perms(0444));
             return f.dir.path() / "ro.ics";
         },
         false, "read-only", [](OutputFixture& f, const fs::path&) { EXPECT_EQ(f.dir.read("ro.ics"), "mine"); }},
        {"a missing folder is named",
         [](OutputFixture& f) { return f.dir.path() / "nowhere" / "out.ics"; }, false, "does not exist",
         [](OutputFixture&, const fs::path& p) { EXPECT_FALSE(fs::exists(p.parent_path())); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New folders for each row, since setups share names such as node and may remove
        // member.txt.
        OutputFixture f;
        const fs::path target = c.setup(f);
        if (target.empty()) {
            std::cout << "[ skipped  ] " << c.name << ": this machine does not let the test make it\n";
            continue;
        }
        std::string error;
        const bool ok = writeOutputFile(target, kText, f.data, error);
        EXPECT_EQ(ok, c.refusal == nullptr) << error;
        if (c.refusal) {
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        }
        if (c.written) {
            EXPECT_EQ(f.dir.read(fs::relative(target, f.dir.path()).string()), kText);
        }
        // Runs for refused rows too, where it proves that the target was left alone.
        c.after(f, target);
    }
}

TEST(OutputFile, AFifoIsWrittenThroughToItsReader) {
    OutputFixture f;
    const fs::path fifo = f.dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a fifo for reading waits for a writer and the reverse, so the reader needs its own
    // thread. received belongs to that thread until join.
    std::thread reader([&] { received = f.dir.read("fifo"); });
    std::string error;
    const bool ok = writeOutputFile(fifo, kText, f.data, error);
    EXPECT_TRUE(ok) << error;
    // Had the write been refused without opening the fifo, the reader would still be waiting and
    // join would never return.
    if (!ok) ::close(::open(fifo.c_str(), O_WRONLY));  // lets the reader's open return
    reader.join();
    EXPECT_EQ(received, kText);
    EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));
}

// "-" and the path of standard output are that stream, also when it is a pipe (which has no
// name to replace).
TEST(OutputFile, StandardOutputByDashOrByPath) {
    OutputFixture f;
    // On Linux /dev/stdout leads to /proc/self/fd/1, which is whatever descriptor 1 is at that
    // moment; hence the swap below.
    for (const char* target : {"-", "/dev/stdout", "/proc/self/fd/1"}) {
        SCOPED_TRACE(target);
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const int saved = ::dup(STDOUT_FILENO);
        // Text still buffered here would otherwise reach the pipe at a later flush and mix with
        // the received bytes.
        std::fflush(stdout);
        ::dup2(pipeFds[1], STDOUT_FILENO);
        std::string error;
        // The checks wait until standard output is restored, since their failure messages go there
        // too.
        const bool ok = writeOutputFile(target, kText, f.data, error);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        ::close(pipeFds[1]);
        std::string received(256, '\0');
        // Both write ends are closed by now, the copy on descriptor 1 by the dup2 that restored
        // it. If nothing was written, read therefore returns 0 instead of blocking.
        const ssize_t n = ::read(pipeFds[0], received.data(), received.size());
        ::close(pipeFds[0]);
        received.resize(n > 0 ? static_cast<size_t>(n) : 0);
        EXPECT_TRUE(ok) << error;
        EXPECT_EQ(received, kText);
    }
}

// Someone else's file in a folder everyone may write: the folder would allow the rename, but the
// file is not this user's to replace. Needs root to make the other user's file and then act as
// that other user.
TEST(OutputFile, AnotherUsersFileIsNotReplaced) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make another user's file";
    OutputFixture f;
    fs::permissions(f.dir.path(), fs::perms(0777));
    f.dir.write("theirs.ics", "theirs");
    fs::permissions(f.dir.path() / "theirs.ics", fs::perms(0644));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Only the child gives up root; the parent keeps it for the checks below. The group goes
    // first, because after setuid the process may no longer change it. _exit runs no destructors,
    // so the fixture is taken down once, by the parent.
    if (child == 0) {
        // As "nobody": exit 0 when refused with the reason, 1 when written, 2 when refused for another reason.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        std::string error;
        if (writeOutputFile(f.dir.path() / "theirs.ics", kText, f.data, error)) ::_exit(1);
        ::_exit(error.find("read-only for you") != std::string::npos ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by signal 9 has status 9 on Linux, whose WEXITSTATUS is 0 and would pass for
    // success.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: replaced, 2: another message, 3: could not become another user";
    EXPECT_EQ(f.dir.read("theirs.ics"), "theirs");
    // A file put in place by the child would belong to 65534, so a replacement shows even if the
    // content matches.
    EXPECT_EQ(statOf(f.dir.path() / "theirs.ics").st_uid, 0u);
}

}  // namespace
}  // namespace rotamint
