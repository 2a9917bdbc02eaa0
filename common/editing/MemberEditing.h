#pragma once
// The member editor's operations on the member table. Each key travels with its member through
// every move, insertion and removal, so the teams' lists (which name members by key until the
// next save renumbers them) keep naming the same people; a new member has an empty key.
//
// A window handler is one call and one apply step (EditResult.h):
//   const EditResult c = appendMember(store, typedUtf8);
//   if (c.box != EditBox::None) showBox(c.box, c.message);
//   if (c.changed()) show c.selected;
//
// `selected` is the selected position (0-based); -1, or any value outside 0..MemCount-1, means
// no member is selected. The refusals: EmptyName, NoSelection, Full, AtEnd silently; BadName,
// Duplicate (information), InUse (with the count) in a box.
#include <string>
#include <string_view>
#include <vector>

#include "store/EditResult.h"
#include "store/Store.h"
#include "text/TypedText.h"

namespace rotamint {

// The editor adds members only while there are fewer than this (the table itself holds 1000,
// as a file may fill it).
inline constexpr int kEditorMaxMembers = 999;
// The longest name the editor stores, in Shift_JIS bytes (32 full-width characters): ample
// for a person's name, and it keeps the lists, panels and exports readable.
inline constexpr size_t kMaxMemberNameBytes = 64;

enum class MemberMove { Up, Down, Top, Bottom };

// The typed name (UTF-8, as an edit box holds it) by the rule of text/TypedText.h, at most
// kMaxMemberNameBytes bytes. The duplicate test compares names by spaceInsensitiveKey.
TypedText typedMemberName(std::string_view utf8);

// How many items of the teams' member lists name the member at `position` by its key (each
// occurrence counts); 0 for a member with an empty key.
int memberUsageCount(const Store& store, int position);

// The members (0-based) a typed name (Shift_JIS) may mean, as the command line reads a member
// argument: the one whose name is exactly it; else the one whose name is it without spaces of
// either width (no two members share that key); else every member whose name, without spaces,
// holds it without spaces ("佐藤" finds "佐藤 太郎", on character boundaries). Empty: none.
std::vector<int> membersNamedBy(const Store& store, std::string_view name);

// "末尾に追加": the typed name becomes the last member; selects it.
EditResult appendMember(Store& store, std::string_view typedUtf8);
// "この位置に挿入": the typed name takes the selected position and the members from there on
// move one place down; selects the new member. With no member selected it is appended at the
// end, the one place that is inside the list whatever it holds.
EditResult insertMember(Store& store, int selected, std::string_view typedUtf8);
// "名前変更": the selected member takes the typed name and keeps its key (so its place in every
// team); the duplicate test skips the member itself.
EditResult renameMember(Store& store, int selected, std::string_view typedUtf8);
// "除外": refused with a warning naming the usage count while any team names the member;
// otherwise the members after it move up. Selects the same position, or the new last member.
EditResult removeMember(Store& store, int selected);
// "▲", "▼", "先頭", "末尾": moves the selected member; selects it at its new position.
EditResult moveMember(Store& store, int selected, MemberMove move);

}  // namespace rotamint
