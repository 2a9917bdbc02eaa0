#pragma once
// The board's view of the data folder: one immutable snapshot (the four files read together by
// the read-only load) that every request shares, replaced as a whole when the folder changed.
//
// A request asks current(): at most once a second that looks at the files' identities, sizes and
// times (folderState, no read); when they differ from the last try it loads a new store beside
// the old one and swaps it in with one atomic store. A load that meets a save in progress (a
// commit record, a file replaced while read) or fails keeps the old snapshot: requests never see
// a mix of two saves, and never wait for a load another request is doing.
//
//   SnapshotSource source(dir);
//   std::shared_ptr<const Snapshot> s = source.current();  // null until a load succeeded
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "calendar/Clock.h"
#include "files/FolderLoad.h"
#include "store/Store.h"

namespace rotamint::board {

struct Snapshot {
    std::unique_ptr<const Store> store;
    FolderState state;
    uint64_t version = 0;         // 1 for the first snapshot of this process, then counting up
    std::time_t modified = 0;     // the newest of the data files' modification times
    std::vector<std::string> notKept;  // what the load did not keep, UTF-8 lines
    std::chrono::system_clock::time_point loadedAt;
};

struct LoadProblem {
    std::string text;  // UTF-8; empty when the last try loaded (or found nothing new)
    std::chrono::system_clock::time_point at;
};

class SnapshotSource {
public:
    using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
    explicit SnapshotSource(std::filesystem::path dataDir, SteadyClock clock = std::chrono::steady_clock::now);

    // The snapshot to answer from, after a look at the folder when a second has passed since
    // the last.
    std::shared_ptr<const Snapshot> current();
    // Looks at the folder now and loads when it changed (the tests, and the program's start);
    // returns the snapshot then current. Waits for a load another thread is doing.
    std::shared_ptr<const Snapshot> checkNow();
    LoadProblem problem() const;
    const std::filesystem::path& dataDir() const { return dir_; }

private:
    void check();

    const std::filesystem::path dir_;
    const SteadyClock clock_;
    std::atomic<std::shared_ptr<const Snapshot>> current_;
    std::atomic<std::chrono::steady_clock::rep> nextCheck_{0};
    std::mutex loading_;  // one load at a time; guards what follows
    bool tried_ = false;
    FolderState lastTry_;
    uint64_t versions_ = 0;
    mutable std::mutex problemMutex_;
    LoadProblem problem_;
};

}  // namespace rotamint::board
