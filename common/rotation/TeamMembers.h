#pragma once
// Who a team's member list names (files/TeamLists.h reads the numbers): the teams of each
// member, and the names the views and exports show for them.
//
//   memberNameText(store, 12)        // MemTable[11], or a marked placeholder outside 1..MemCount
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/TeamLists.h"
#include "store/Store.h"

namespace rotamint {

// The team rows of a group whose lists name a member, for many members of a few groups: each
// group's lists are read once, when a member of that group is first asked about (a list that is
// not numbers throws UserError then), into the teams of each member 1..MemCount. A number
// outside the member table is looked for in the lists each time.
class TeamsByMember {
public:
    explicit TeamsByMember(const Store& store);
    // In row order, each team once; the vector is reused by the next call.
    const std::vector<int>& of(int group, int64_t member);

private:
    struct Group {
        std::vector<uint32_t> start;  // member m's teams: teams[start[m] .. start[m + 1])
        std::vector<int> teams;
    };
    const Store& store_;
    std::vector<Group> byGroup_;
    std::vector<int> teams_;
    std::vector<std::pair<uint32_t, int>> pairs_;  // reused while a group is read
};

// How many items of a member list of digits and commas name member m (m >= 1), as
// forEachMemberNumber reads them ("01" is 1; empty items name no one); -1 when the list holds any
// other byte, which only the comma rules may read. One pass over the bytes, comparing each item's
// digits with m's: reading every number of nearly ten thousand lists for one member was a fifth
// of the personal table.
int plainListCount(std::string_view list, int64_t m);
// The same for one member over many lists, m's digits written once.
class PlainListCount {
public:
    explicit PlainListCount(int64_t m);
    int operator()(std::string_view list) const;

private:
    char digits_[24];
    size_t length_;
};

// Member n's name; for a number outside 1..MemCount a placeholder that shows the number, so a
// list that points past the member table never reads outside it and never looks like a name.
std::string memberNameText(const Store& store, int64_t n);
// The same name appended to out, without a copy in between.
void appendMemberName(std::string& out, const Store& store, int64_t n);
// The placeholder of a number that names no member.
std::string unknownMemberText(int64_t n);

}  // namespace rotamint
