#pragma once
// "member.txt": one name per line; the renumbering of the teams' member lists, and the member
// save that keeps "member.txt" and "toban.txt" in step.
#include <array>
#include <filesystem>

#include "Store.h"
#include "StoreResult.h"

namespace rotamint {

// Reads the members (blank lines skipped, at most 1000); member n gets the key "n".
StoreResult MemLoad(Store& store, const std::filesystem::path& dataDir);

// Renumbers the member lists of groups 0..count-1 from the store's keys to the members' current
// numbers (each item at most once, so swaps and rotations come out right). Returns whether any
// list changed. The keys themselves are left alone.
bool renumberMemberLists(std::array<TobData, kGroupSlots>& groups, int count, const Store& members);

// Renumbers the store's lists, then makes every key equal to its member's number. Returns
// whether any list changed (the duty groups then count as changed).
bool MemCheck(Store& store);

// The renumbered groups' validation, as a member save would run it: nullopt when the save may
// go ahead, otherwise the error box's text. Changes nothing.
std::optional<std::string> MemSaveCheck(const Store& store);

// All or nothing: renumbers a copy of the groups and validates it; errors change nothing
// (Invalid, with the validation box's text). Otherwise writes "member.txt" and "toban.txt"; if a
// write fails, neither file nor memory changes (Failed, with the member save message). Only when
// both files are written do the renumbered lists and keys replace the old ones.
StoreResult MemSave(Store& store, const std::filesystem::path& dataDir);

std::string memberBytes(const Store& store);

}  // namespace rotamint
