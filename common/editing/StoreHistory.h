#pragma once
// The pieces of undo and redo that need no window: a snapshot of one store's part of the Store
// and the change between that snapshot and the Store after an edit. The window keeps one history
// per store (a QUndoStack) whose commands each hold one StoreChange.
//
//   StoreChange c = recordChange(store, StorePart::Groups, [&] { editor.deleteRow(); });
//   if (!c.empty()) history.push(c);   // later: c.revert(store) undoes, c.apply(store) redoes
//
// What each part holds (everything one store's edits can touch, and nothing another store's
// edits touch, so the three histories never step on each other):
// - Calendar: CalTable, CalMax, CalFirstYmd, CalLastYmd.
// - Members: MemTable, MemKeys, MemCount. A member edit never writes the group table: the teams'
//   lists name members by key, and the key travels with its member (MemberEditing.h), so the
//   lists stay right through every member edit and its undo. Only the member save renumbers
//   the lists (and writes the groups), which is why that save clears both histories.
// - Groups: TobTable (below TobBlank), TobCount and the substitutes' entries, which are saved
//   with the groups and follow a group's rename and delete.
// Stamps, the loss notes and TobBlank belong to loads and saves, never to an edit.
//
// A snapshot copies the used records and one more (the slot an add writes); an edit must change
// nothing beyond that, which every editor operation keeps (each adds at most one record). A
// change keeps only the records between the first and the last that differ, so a step costs
// what it touched, not the table's capacity.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "store/Store.h"

namespace rotamint {

enum class StorePart { Calendar, Members, Groups };

class StoreSnapshot {
public:
    StoreSnapshot(const Store& store, StorePart part);
    StorePart part() const { return part_; }

private:
    friend class StoreChange;
    StorePart part_;
    std::vector<CalDay> days_;
    int calMax_ = -1;
    int32_t calFirst_ = 0, calLast_ = 0;
    std::vector<std::string> names_, keys_;
    int memCount_ = 0;
    std::vector<TobData> groups_;
    int tobCount_ = 0;
    std::vector<Substitute> subs_;
};

// A run of records [first, first + before.size()) with their values before and after.
template <class T>
struct ChangedRun {
    size_t first = 0;
    std::vector<T> before, after;
    bool empty() const { return before.empty(); }
    bool operator==(const ChangedRun&) const = default;
};

class StoreChange {
public:
    // What changed from the snapshot to the store as it is now.
    StoreChange(const StoreSnapshot& before, const Store& now);

    StorePart part() const { return part_; }
    bool empty() const;
    // Redo: puts the state after the edit into the store.
    void apply(Store& store) const;
    // Undo: puts the state before the edit back.
    void revert(Store& store) const;
    // Makes this change reach the state after `later`, an edit that followed it directly (typing
    // one more character into the same box). Only when both touched the same records; false
    // (nothing merged) otherwise.
    bool absorb(const StoreChange& later);
    // Whether redoing (apply) or undoing (revert) this change on the store as it is now would
    // leave a team or a substitute naming a number unknownMembers() did not give before: the
    // verdict of comparing that set before and after the step, without taking the step. A group
    // step leaves the members as they are, so only the records it writes can bring in a missing
    // member; those are read first, and the whole store only when one of them names no one.
    // A member step that keeps every key and every place of a member without a key names no one
    // new; one that does not is put in, checked the plain way and taken out again (the store is
    // as it was on return).
    bool bringsInMissingMembers(Store& store, bool redo) const;

private:
    bool losesMemberNumbers(const Store& store, bool redo) const;
    void put(Store& store, bool after) const;  // the state after the edit, or before it
    StorePart part_;
    ChangedRun<CalDay> days_;
    std::pair<int, int> calMax_;
    std::pair<int32_t, int32_t> calFirst_, calLast_;
    ChangedRun<std::string> names_, keys_;
    std::pair<int, int> memCount_;
    ChangedRun<TobData> groups_;
    std::pair<int, int> tobCount_;
    std::optional<std::pair<std::vector<Substitute>, std::vector<Substitute>>> subs_;
};

// The member numbers that the teams' lists and the substitutes give and that name no member:
// neither a member's key nor the place of a member added since the load. The histories are
// kept per store, so an undo could bring back a team's reference to a member removed since (or
// a redo remove a member a team has named since); the window refuses a step after which this
// set holds a number it did not hold before, as the member editor refuses to remove a member
// in use (StoreChange::bringsInMissingMembers gives that verdict before the step).
//   const auto was = unknownMembers(store);  step.revert(store);
//   if (!std::ranges::includes(was, unknownMembers(store))) step.apply(store);  // refused
std::set<std::string> unknownMembers(const Store& store);

// Snapshots the part, runs the edit, returns what it changed (empty when nothing did).
template <class Edit>
StoreChange recordChange(Store& store, StorePart part, Edit&& edit) {
    const StoreSnapshot before(store, part);
    edit();
    return StoreChange(before, store);
}

}  // namespace rotamint
