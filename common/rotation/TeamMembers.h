#pragma once
// A team's member list read as member numbers, and the names the views and exports show for
// them.
//
//   teamMemberNumbers(group, t)      // "3, 1,,3" -> {3, 1, 3}; "3,x" throws UserError
//   memberNameText(store, 12)        // MemTable[11], or a marked placeholder outside 1..MemCount
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/SjisText.h"
#include "store/Store.h"
#include "text/UserError.h"

namespace rotamint {

// Numbers stop growing here, well inside the range: such a number names no member however large
// it is.
inline constexpr int64_t kNumberSaturation = int64_t{1} << 50;

// A whole number written in decimal with an optional sign ("+3", "-2", "007"); nullopt for
// anything else. Values beyond the int64 range saturate (they name no member either way).
inline std::optional<int64_t> wholeNumber(std::string_view item) {
    bool negative = false;
    if (!item.empty() && (item.front() == '+' || item.front() == '-')) {
        negative = item.front() == '-';
        item.remove_prefix(1);
    }
    if (item.empty()) return std::nullopt;
    int64_t v = 0;
    for (const char c : item) {
        if (c < '0' || c > '9') return std::nullopt;
        if (v < kNumberSaturation) v = v * 10 + (c - '0');
    }
    return negative ? -v : v;
}

// The numbers of the member list of team row `team`, in list order, split by the comma-text
// rules. Empty items (as in "1,,3" or "1,") name no one and are skipped. An item that is not a
// whole number throws UserError naming the group, the team and the item.
std::vector<int64_t> teamMemberNumbers(const TobData& group, int team);
// The same numbers handed one by one to f(int64_t), without building the vector.
template <class F>
void forEachMemberNumber(const TobData& group, int team, F&& f);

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

// The error text for such an item (Shift_JIS).
std::string notANumberMessage(const TobData& group, int team, std::string_view item);

// Member n's name; for a number outside 1..MemCount a placeholder that shows the number, so a
// list that points past the member table never reads outside it and never looks like a name.
std::string memberNameText(const Store& store, int64_t n);
// The same name appended to out, without a copy in between.
void appendMemberName(std::string& out, const Store& store, int64_t n);

template <class F>
void forEachMemberNumber(const TobData& group, int team, F&& f) {
    const std::string& text = group.HanMembers[static_cast<size_t>(team)];
    // Digits and commas only (the usual list): read in one pass by the same rules.
    if (isPlainCommaList(text)) {
        int64_t v = 0;
        bool any = false;
        for (const char c : text) {
            if (c == ',') {
                if (any) f(v);
                v = 0, any = false;
            } else {
                if (v < kNumberSaturation) v = v * 10 + (c - '0');
                any = true;
            }
        }
        if (any) f(v);
        return;
    }
    forEachCommaItem(group.HanMembers[static_cast<size_t>(team)], [&](std::string_view item) {
        if (item.empty()) return;
        const auto n = wholeNumber(item);
        if (!n) throw UserError(notANumberMessage(group, team, item));
        f(*n);
    });
}

}  // namespace rotamint
