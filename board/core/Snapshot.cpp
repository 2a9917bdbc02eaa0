#include "Snapshot.h"

#include <malloc.h>

#include <algorithm>

#include "text/Codec.h"

namespace rotamint::board {
namespace {

std::string resultText(const StoreResult& r) {
    std::string text = toUtf8(r.message);
    if (!r.detail.empty()) text += "\n" + toUtf8(r.detail);
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
}

}  // namespace

SnapshotSource::SnapshotSource(std::filesystem::path dataDir, SteadyClock clock)
    : dir_(std::move(dataDir)), clock_(std::move(clock)) {}

std::shared_ptr<const Snapshot> SnapshotSource::current() {
    const auto now = clock_().time_since_epoch().count();
    auto next = nextCheck_.load(std::memory_order_relaxed);
    if (now >= next) {
        const auto second = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::seconds(1));
        // One request of the second looks; the others answer from what is there.
        if (nextCheck_.compare_exchange_strong(next, now + second.count())) {
            std::unique_lock lock(loading_, std::try_to_lock);
            if (lock.owns_lock()) check();
        }
    }
    return current_.load();
}

std::shared_ptr<const Snapshot> SnapshotSource::checkNow() {
    {
        std::lock_guard lock(loading_);
        check();
    }
    return current_.load();
}

LoadProblem SnapshotSource::problem() const {
    std::lock_guard lock(problemMutex_);
    return problem_;
}

void SnapshotSource::check() {
    const FolderState before = folderState(dir_);
    if (tried_ && before == lastTry_) return;
    auto setProblem = [&](std::string text) {
        std::lock_guard lock(problemMutex_);
        problem_ = {std::move(text), std::chrono::system_clock::now()};
    };
    if (!before.folderExists) {
        tried_ = true;
        lastTry_ = before;
        setProblem("the data folder " + dir_.string() + " is missing or cannot be read");
        return;
    }
    auto store = std::make_unique_for_overwrite<Store>();
    store->InitBlank(Clock::today());
    // The board never saves what it loads, so the files' content hashes (a save's test for
    // another program's change) are not taken; a change is told by the folder's state.
    const StoreResult r = loadFolder(*store, dir_, LoadMode::ReadOnly, nullptr, nullptr, StampHash::Skipped);
    const FolderState after = folderState(dir_);
    if (r.kind == StoreResult::Kind::SaveInProgress || (r.ok() && after != before)) {
        // Not remembered as tried: the next look loads again, once the save is over.
        setProblem("a save is in progress; the last complete state is served: " + resultText(r));
        return;
    }
    tried_ = true;
    lastTry_ = before;
    if (!r.ok()) {
        setProblem(resultText(r));
        return;
    }
    auto snap = std::make_shared<Snapshot>();
    snap->state = before;
    snap->version = ++versions_;
    int64_t newest = 0;
    for (size_t i = 0; i < 4; ++i)
        if (before.files[i].exists) newest = std::max(newest, before.files[i].mtimeNs);
    snap->modified = static_cast<std::time_t>(newest / 1000000000);
    const std::pair<const StoreFile*, const char*> files[] = {
        {&store->CalFile, "calender.txt"}, {&store->MemFile, "member.txt"}, {&store->TobFile, "toban.txt"},
        {&store->SubFile, "daiko.txt"}};
    for (const auto& [file, name] : files)
        for (const auto& note : file->notKept) snap->notKept.push_back(std::string(name) + ": " + toUtf8(note));
    snap->loadedAt = std::chrono::system_clock::now();
    snap->store = std::move(store);
    current_.store(std::move(snap));
    setProblem("");
    // The old store's pages go back to the system rather than stay with the thread that loaded.
    ::malloc_trim(0);
}

}  // namespace rotamint::board
