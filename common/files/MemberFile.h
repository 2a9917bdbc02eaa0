#pragma once
// "member.txt": one name per line; the renumbering of the teams' member lists, and the member
// save that keeps "member.txt" and "toban.txt" in step.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/Store.h"
#include "store/StoreResult.h"

namespace rotamint {

// Reads the members (blank lines skipped, at most 1000); member n gets the key "n". Members
// after the 1000th are not kept: the result and store.MemFile say so.
StoreResult MemLoad(Store& store, const std::filesystem::path& dataDir, LoadMode mode = LoadMode::Repair,
                   StampHash hash = StampHash::Taken);

// The member reload of a program that holds the duty groups (the main window's reload button
// and the guard's いいえ): MemLoad, and when the file holds another list than the one the teams'
// lists and the substitutes are numbered against (someone else saved the members since), those
// are carried over to it by name (groupsCarried). When they cannot be (a member they name is gone
// or ambiguous), nothing changes: Invalid, with the reason naming the member.
StoreResult MemReload(Store& store, const std::filesystem::path& dataDir);

// Renumbers the member lists of groups 0..count-1 from the store's keys to the members' current
// numbers (each item at most once, so swaps and rotations come out right). Returns whether any
// list changed. The keys themselves are left alone.
bool renumberMemberLists(std::array<TobData, kGroupSlots>& groups, int count, const Store& members);

// Renumbers the store's lists, then makes every key equal to its member's number. Returns
// whether any list changed (the duty groups then count as changed).
bool MemCheck(Store& store);

// All or nothing: renumbers a copy of the groups and validates it; errors change nothing
// (Invalid, with the validation box's text). Both files must be safe to replace (see
// SaveConsent: a load that lost data, someone else's change; MemSave gives no consent).
// Otherwise writes "member.txt" and "toban.txt"; if a write fails, memory does not change and
// the files are put back (Failed, with the message of the store whose file failed; when putting
// back fails too, the message says which file holds what). Only when both files are written do
// the renumbered lists and keys replace the old ones.
StoreResult MemSaveConsented(Store& store, const std::filesystem::path& dataDir, SaveConsent consent);
// The same, with loaded substitutes in the commit whenever there are any, also when the save
// changes none of their numbers: for a save that writes every file, which would write them next.
StoreResult MemSaveWithSubstitutesConsented(Store& store, const std::filesystem::path& dataDir, SaveConsent consent);
inline StoreResult MemSave(Store& store, const std::filesystem::path& dataDir) {
    return MemSaveConsented(store, dataDir, SaveConsent{});
}

// The member save after the duty groups failed to load: the group table holds only part of the
// file, so "toban.txt" must not be written. Refuses (Failed, "当番データが正しく読み取れなかったため、
// メンバーの番号が変わる変更は保存できません") when any member's number changed; otherwise
// writes "member.txt" alone (new members are appended and get their numbers as keys).
StoreResult MemSaveBesidePartialGroupsConsented(Store& store, const std::filesystem::path& dataDir,
                                               SaveConsent consent);
inline StoreResult MemSaveBesidePartialGroups(Store& store, const std::filesystem::path& dataDir) {
    return MemSaveBesidePartialGroupsConsented(store, dataDir, SaveConsent{});
}

std::string memberBytes(const Store& store);

// The member names of a file's bytes as MemLoad reads them (blank lines skipped, at most 1000);
// what is not kept goes to state.notKept.
std::vector<std::string> memberNames(std::string_view bytes, StoreFile& state);

// The member table becomes `names` (at most kMaxMembers), numbered 1..n, and the list the teams
// are numbered against.
void takeMemberList(Store& store, std::vector<std::string> names);

// Whether the member table is the list the teams are numbered against (store.MemNumbered), with
// every key its member's number: no member edit is waiting to be saved.
bool membersAsNumbered(const Store& store);

// Carries member numbers from one member list to another by name: old member n (from[n-1])
// becomes the member of `to` whose name has the same spaceInsensitiveKey. Only numbers that
// the lists use need a match; numbers below 1 name no one in either list and stay, and items
// that are not numbers stay as written.
//   const auto refusal = carryMemberNumbers(groups, count, &subs, {"A", "B"}, {"B", "A"});
//   // nullopt: every list and entry now names the same people by the numbers of `to`
// On a refusal (Shift_JIS lines joined by CR, naming the member and where it is used: gone
// from `to`, two members of `to` match, a number past the end of `from`) groups and subs may be
// half carried: pass copies.
std::optional<std::string> carryMemberNumbers(std::array<TobData, kGroupSlots>& groups, int count, SubTable* subs,
                                              const std::vector<std::string>& from,
                                              const std::vector<std::string>& to);

}  // namespace rotamint
