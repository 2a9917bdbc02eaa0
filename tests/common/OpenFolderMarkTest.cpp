// The mark a main window keeps on its data folder: every window after the first is told, and a
// window that died (a crash, kill -9) never leaves a false alarm.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "files/OpenFolderMark.h"
#include "TestSupport.h"

using namespace rotamint;
using namespace rotamint::test;
using State = OpenFolderMark::State;

TEST(OpenFolderMark, EveryWindowAfterTheFirstIsTold) {
    TempDir dir;
    auto first = std::make_unique<OpenFolderMark>(dir.path());
    EXPECT_EQ(first->state(), State::Alone);
    auto second = std::make_unique<OpenFolderMark>(dir.path());
    EXPECT_EQ(second->state(), State::OpenElsewhere);
    first.reset();
    // The second window is still open.
    EXPECT_EQ(OpenFolderMark(dir.path()).state(), State::OpenElsewhere);
    second.reset();
    EXPECT_EQ(OpenFolderMark(dir.path()).state(), State::Alone);
    // Another folder is another mark; a folder that is not there has none.
    TempDir other;
    const OpenFolderMark here(dir.path());
    EXPECT_EQ(OpenFolderMark(other.path()).state(), State::Alone);
    EXPECT_EQ(OpenFolderMark(dir.path() / "missing").state(), State::Unknown);
}

TEST(OpenFolderMark, AKilledWindowLeavesNoMark) {
    TempDir dir;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const OpenFolderMark mark(dir.path());
        const char c = mark.state() == State::Alone ? 'a' : 'x';
        if (write(ready[1], &c, 1) != 1) _exit(2);
        pause();  // until killed
        _exit(0);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    EXPECT_EQ(c, 'a');
    EXPECT_EQ(OpenFolderMark(dir.path()).state(), State::OpenElsewhere);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(OpenFolderMark(dir.path()).state(), State::Alone);
}
