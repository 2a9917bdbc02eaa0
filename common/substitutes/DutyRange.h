#pragma once
// Duties over a range of days rather than on one date: the stretches of days on which one member
// holds a duty (the iCalendar export) and the count of duty-days of every member (the tally).
//
// A duty-day is one named duty row held for one day. Days before a group's start hold nothing.
// The range must lie inside the loaded calendar (the caller checks it with DayCheck); days the
// calendar marks 1 are its holidays.
//
//   auto stretches = memberStretches(store, 0, from, to);   // throws UserError (Interval 0, ...)
//   auto tally = tallyDuties(store, from, to);
#include <cstdint>
#include <vector>

#include "store/Store.h"

namespace rotamint {

// Consecutive days on which the member's team `team` holds the duty of row `row` of `group`.
// Holidays of the calendar are not duty days, so they end a stretch. With substitutes, a day
// the member is away from is no duty day, and a day the member fills someone's place in team
// `team`, and none of their own there (also when away from it), is one (covering: true; such a
// stretch is never joined to one of the member's own, nor to one that covers other members).
struct DutyStretch {
    int group = 0;
    int row = 0;
    int team = 0;
    Date first, last;
    bool covering = false;
    std::vector<int64_t> coveredFor;  // covering: the members whose places the member fills
    bool operator==(const DutyStretch&) const = default;
};

// The member's stretches that meet from..to, each taken whole: one that began before `from` or
// goes on after `to` keeps its true first and last day (within the loaded calendar), so the same
// stretch is the same event whatever range is asked for. Sorted by first day, group, row, team.
std::vector<DutyStretch> memberStretches(const Store& store, int memberIndex, Date from, Date to);

struct DutyCount {
    int64_t working = 0;
    int64_t holiday = 0;
    int64_t total() const { return working + holiday; }
    bool operator==(const DutyCount&) const = default;
};

struct DutyTally {
    std::vector<int> groups;                   // the groups with a named row, in table order
    std::vector<std::vector<DutyCount>> counts;  // [member index][position in groups]
    // Duty-days a member served in someone else's place, and duty-days someone served in the
    // member's place (substitutes); empty when the store has none. counts already hold them:
    // the day moved from the absent member to the one who covered.
    std::vector<int64_t> coveredForOthers, coveredByOthers;  // [member index]
};

// Every member's duty-days from..to, per group, split by the calendar's mark of the day. A member
// number listed twice in one team counts once; numbers outside 1..MemCount count for no one.
// A day missing from the calendar (a gap in a hand-edited file) holds nothing. Substitutes move
// each duty-day they cover from A to B (B gains none where B is in the same team already).
DutyTally tallyDuties(const Store& store, Date from, Date to);

// One member's count in one group, as the block of DutyColumns holds it: 32 bits each are
// enough (at most a duty-day a team a day: 101 teams x 15 000 days), and the block of
// 99 groups x 1 000 members takes half the memory of DutyCount's, which keeps a tally of a
// folder with 10 000 substitutes within the large pages the one without takes.
struct ColumnCount {
    int32_t working = 0;
    int32_t holiday = 0;
    bool operator==(const ColumnCount&) const = default;
};
static_assert(sizeof(ColumnCount) == 8);

// The same counts group by group, as the tally makes them: each group's column of members'
// counts in one block, written where it is summed (no table of a vector per member to fill).
struct DutyColumns {
    int memberCount = 0;
    std::vector<int> groups;           // as DutyTally's
    std::vector<ColumnCount> counts;   // [position in groups * memberCount + member index]
    std::vector<int64_t> coveredForOthers, coveredByOthers;  // as DutyTally's
    const ColumnCount& at(size_t group, int member) const {
        return counts[group * static_cast<size_t>(memberCount) + static_cast<size_t>(member)];
    }
};
DutyColumns tallyColumns(const Store& store, Date from, Date to);

}  // namespace rotamint
