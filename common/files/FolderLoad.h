#pragma once
// Loading the whole data folder: calendar, members, duty groups and substitutes, in that order,
// stopping at the first failure.
//
// Two modes. Repair is what the programs a person runs use: an interrupted save (a commit record
// left by a crash) is completed first and stale temporaries of killed saves are swept. ReadOnly
// is for a reader that must never write the folder (the board, which may run as a user who can
// only read the share): it completes nothing, sweeps nothing, creates nothing, and it never
// hands back a mix of two saves:
//   - with a commit record present the load fails with Kind::SaveInProgress (retry later);
//   - when any file was replaced while the folder was read, the same.
//
//   auto store = std::make_unique<Store>();
//   store->InitBlank(Clock::today());
//   StoreResult r = loadFolder(*store, dir, LoadMode::ReadOnly);
//   if (r.kind == StoreResult::Kind::SaveInProgress) { /* keep the old snapshot, try again */ }
//
// FolderState tells cheaply (a stat of each file, no read) whether anything may have changed
// since: compare two of them.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "store/Store.h"
#include "store/StoreResult.h"

namespace rotamint {

// The four loads in the order loadFolder runs them; Done: all four succeeded.
enum class LoadStep { Calendar, Members, Groups, Substitutes, Done };

// CalLoad, MemLoad, TobLoad, SubLoad (every load, the substitutes too: a folder without
// daiko.txt has none). What the loads did not keep is in the store's StoreFile::notKept.
// `reached`, when given, is set to the load that failed (the store keeps what that load had
// read, such as the groups before a broken one), or to Done; a read-only load can still fail
// at Done, when a file was replaced while the folder was read.
//
//   LoadStep reached;
//   if (!loadFolder(store, dir, LoadMode::ReadOnly, &reached).ok() && reached < LoadStep::Groups) stop();
// `each`, when given, receives each load's own result by step (a step not run keeps a success),
// for a caller that reports by file, as the window's tabs do.
using LoadResults = std::array<StoreResult, 4>;
// `hash`: StampHash::Skipped for a program that will not save this store (see StampHash).
StoreResult loadFolder(Store& store, const std::filesystem::path& dataDir, LoadMode mode, LoadStep* reached = nullptr,
                       LoadResults* each = nullptr, StampHash hash = StampHash::Taken);

// A failed load's text for a person (Shift_JIS): the store's message, and for a save in progress
// what to do about it.
std::string loadFailureText(const StoreResult& result);

// The identity, size and modification time of the four data files and of the commit record, as
// lstat gives them (a missing file counts too). Equal states: nothing was replaced or written in
// between, as far as the file system's clock can tell.
struct FileIdentity {
    bool exists = false;
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, mtimeNs = 0, ctimeNs = 0;
    bool operator==(const FileIdentity&) const = default;
};
struct FolderState {
    bool folderExists = false;
    std::array<FileIdentity, 5> files;  // calender, member, toban, daiko, save.commit
    bool operator==(const FolderState&) const = default;
};
FolderState folderState(const std::filesystem::path& dataDir);

}  // namespace rotamint
