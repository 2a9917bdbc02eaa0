/*
 * Gives tests throwaway folders, a blank store, and a way to replay a save cut short at successive
 * steps. The replay forks for each run: the child saves and dies by exit code, while the parent
 * keeps the folder and inspects what is left on disk.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "files/SaveCommit.h"

namespace rotamint::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rotamint-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken away write permission, which would block the removal; errors go to ec
    // because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out << bytes;
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::unique_ptr<Store> newStore() {
    auto s = std::make_unique<Store>();
    s->InitBlank(Date::fromCivil(2026, 12, 1));
    return s;
}

namespace {
// The parent sets gStopAt before each fork; gSteps grows only in the child's copy, so every run
// counts from 0.
int gStopAt = 0, gSteps = 0;
void stopHere(const char*) {
    if (++gSteps == gStopAt) _exit(77);  // as abrupt as kill -9: no destructor, no flush of ours
}
}  // namespace

int stopSaveAtEveryStep(const std::function<void(TempDir&)>& prepare,
                        const std::function<void(const std::filesystem::path&)>& save,
                        const std::function<void(TempDir&, bool commitLeft)>& look) {
    int commitsLeft = 0;
    // If a save has 3 steps, runs 1 to 3 exit with 77 and run 4 with 0, which ends the loop after
    // its look.
    for (gStopAt = 1;; ++gStopAt) {
        SCOPED_TRACE("stopped after step " + std::to_string(gStopAt));
        TempDir dir;
        prepare(dir);
        const pid_t child = fork();
        EXPECT_GE(child, 0);
        if (child < 0) return commitsLeft;
        if (child == 0) {
            setSaveStepHook(stopHere);
            save(dir.path());
            // Skips destructors, so the child does not delete the folder the parent is about to
            // read.
            _exit(0);
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        const int rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        EXPECT_TRUE(rc == 0 || rc == 77) << "exit status " << rc;
        if (rc != 0 && rc != 77) return commitsLeft;
        // Checked before look, which may itself load the folder and complete the record.
        const bool commitLeft = std::filesystem::exists(commitRecordFile(dir.path()));
        commitsLeft += commitLeft;
        look(dir, commitLeft);
        if (rc == 0) return commitsLeft;  // the save ran to its end without reaching the step
    }
}

}  // namespace rotamint::test
