// Random and mutated bytes fed to the three readers: no crash, no hang, no write outside a
// table, and whatever loads writes out in a form that reloads to the same bytes.
#include <gtest/gtest.h>

#include <random>

#include "files/CalendarFile.h"
#include "files/GroupFile.h"
#include "files/MemberFile.h"
#include "TestSupport.h"
#include "text/TextFile.h"
#include "files/Validation.h"
#include "FuzzTargets.h"

using namespace rotamint;
using namespace rotamint::test;

namespace {

std::string mutate(std::string s, std::mt19937& rng) {
    static const char interesting[] = {'\r', '\n', '\x1A', '\0', '[', ']', ',', '-', '\x81', '\x5B', ':', '"'};
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
        const size_t pos = s.empty() ? 0 : rng() % s.size();
        switch (rng() % 5) {
            case 0: if (!s.empty()) s[pos] = static_cast<char>(rng()); break;
            case 1: s.insert(pos, 1, interesting[rng() % sizeof interesting]); break;
            case 2: if (!s.empty()) s.erase(pos, 1 + rng() % 16); break;
            case 3: s.resize(pos); break;  // truncated
            default: s.insert(pos, s.substr(pos, rng() % 64)); break;
        }
    }
    return s;
}

}  // namespace

TEST(ReaderFuzz, MutatedFilesNeverBreakTheReaders) {
    std::string err;
    const std::string files[] = {"calender.txt", "member.txt", "toban.txt"};
    std::string originals[3];
    for (int i = 0; i < 3; ++i) originals[i] = *readWholeFile(fixtureDir() / "small" / files[i], err);

    std::mt19937 rng(20261215);
    TempDir dir;
    auto s = newStore();
    for (int round = 0; round < 1500; ++round) {
        const int which = round % 3;
        const std::string bytes = round % 7 == 0 ? std::string(rng() % 300, static_cast<char>(rng()))
                                                 : mutate(originals[which], rng);
        dir.write(files[which], bytes);
        switch (which) {
            case 0:
                CalLoad(*s, dir.path());
                ASSERT_GE(s->CalMax, -1);
                ASSERT_LT(s->CalMax, kCalendarSize);
                break;
            case 1:
                MemLoad(*s, dir.path());
                ASSERT_LE(s->MemCount, kMaxMembers);
                ASSERT_EQ(s->MemTable[kMaxMembers], "");
                break;
            default: {
                const bool ok = TobLoad(*s, dir.path()).ok();
                ASSERT_LE(s->TobCount, kMaxGroups);
                ASSERT_EQ(s->TobTable[kMaxGroups], s->TobBlank());
                // What loads and passes the checks of a save, saves in a form that loads back to
                // the same bytes. (Brackets in names, which the checks refuse, could hide a key.)
                if (!ok || TobCheck(*s)) break;
                const std::string once = groupBytes(s->TobTable, s->TobCount);
                dir.write("toban.txt", once);
                ASSERT_TRUE(TobLoad(*s, dir.path()).ok());
                ASSERT_EQ(groupBytes(s->TobTable, s->TobCount), once);
                break;
            }
        }
    }
}

TEST(ReaderFuzz, MutatedFilesSaveAsFixedPoints) {
    // The fuzzers' own properties (a broken one aborts, naming it) over mutations of the
    // fixture files and of the whole folder.
    std::string err;
    const std::string cal = *readWholeFile(fixtureDir() / "small" / "calender.txt", err);
    const std::string mem = *readWholeFile(fixtureDir() / "small" / "member.txt", err);
    const std::string tob = *readWholeFile(fixtureDir() / "small" / "toban.txt", err);
    const std::string marker(fuzz::kFileMarker);
    std::mt19937 rng(20261216);
    // Each save flushes to disk, so the rounds are few; the fuzzers go much further.
    for (int round = 0; round < 60; ++round) {
        fuzz::calendarInput(mutate(cal, rng));
        fuzz::memberInput(mutate(mem, rng));
        fuzz::groupInput(mutate(tob, rng));
        fuzz::folderInput(mutate(cal + marker + mem + marker + tob, rng));
    }
}
