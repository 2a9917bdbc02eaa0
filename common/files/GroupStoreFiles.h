#pragma once
// The duty groups as the main window keeps them: "toban.txt" with "daiko.txt", since the
// substitutes name their groups by title. One load reads both, one save writes both as one
// commit (files/SaveCommit.h), so a renamed group and its carried substitutes never part.
//
//   StoreResult r = GroupStoreLoad(store, dir);           // groups, then substitutes
//   r = GroupStoreSaveConsented(store, dir, consent);      // both, or neither
//
// A folder without "daiko.txt" stays without it until an entry exists: the save then writes
// "toban.txt" alone, exactly as before.
#include <filesystem>

#include "store/Store.h"
#include "store/StoreResult.h"

namespace rotamint {

// Whether a save writes "daiko.txt": the folder held it, or the table has entries.
inline bool substitutesToWrite(const SubTable& t) { return t.present || !t.entries.empty(); }

// TobLoad, then SubLoad. The first failure is the result; what either load did not keep is
// reported together (the details one after the other).
StoreResult GroupStoreLoad(Store& store, const std::filesystem::path& dataDir);
// The group store's result from its two loads' (TobLoad's, then SubLoad's): the first failure,
// else one result naming what either did not keep.
StoreResult joinGroupLoads(StoreResult groups, StoreResult subs);

// The group reload of a program that holds the members (the main window's reload button and the
// guard's いいえ): GroupStoreLoad. When someone else saved "member.txt" since the members were
// read, the files' groups are numbered against that list: the store takes it too
// (membersReloaded); while member edits wait to be saved, the groups read are carried over to
// the store's own numbering instead, and a member they name that the store lacks fails the load.
StoreResult GroupStoreReload(Store& store, const std::filesystem::path& dataDir);

// TobCheck, the refusals of both files (a load that lost lines, someone else's change; see
// SaveConsent), then "toban.txt" and, when substitutesToWrite, "daiko.txt" in one commit. On a
// failure before the commit nothing is replaced and memory keeps its stamps.
StoreResult GroupStoreSaveConsented(Store& store, const std::filesystem::path& dataDir, SaveConsent consent);
inline StoreResult GroupStoreSave(Store& store, const std::filesystem::path& dataDir) {
    return GroupStoreSaveConsented(store, dataDir, SaveConsent{});
}

}  // namespace rotamint
