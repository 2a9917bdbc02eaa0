#pragma once
// An absence across groups (不在): member A away from D1 to D2. Every group in which A serves in
// a place of their own on a working day of those days gets a substitute, with a cover proposed
// for each day; the user may change any proposal, and the entries are recorded together.
//
//   AbsencePlan plan = planAbsence(store, a, d1, d2);   // throws UserError as the rotation does
//   plan.days[i].cover = 7;                             // the user's choice
//   EditResult e = recordAbsence(store, plan, note);      // all the entries, or none
//
// The proposal for a group and a day is a member of that group's teams who is free there that
// day (holds none of its duties, and is away from no group): first one who serves in no other
// group either (nor covers another of A's duties that day), then the one with the
// fewest duty-days on working days in the 90 days before D1 (all groups, as tally counts them; the duties a
// proposal of the plan gives count too, so a week's covers take turns), then the one whose last
// duty-day in those 90 days lies furthest back (none at all first), then the lower number.
// A group whose teams all hold a duty that day has nobody free: no proposal (cover 0).
// A day A is already away from a group (an entry takes A's place there) is left out: it has
// its cover. Days A only fills someone else's place are not A's own duties and are left out too.
#include <cstdint>
#include <string>
#include <vector>

#include "store/Store.h"
#include "substitutes/SubstituteEditing.h"

namespace rotamint {

struct AbsenceDay {
    int group = 0;
    Date day;
    std::vector<int> rows;  // the named rows A's teams hold that day
    int64_t cover = 0;      // the proposal (1-based), 0: nobody is free
    bool operator==(const AbsenceDay&) const = default;
};

struct AbsencePlan {
    int64_t member = 0;  // A, 1-based
    Date from, to;
    std::vector<AbsenceDay> days;  // by day, then group
};

// How many days before the absence's first day the fairness count looks at.
inline constexpr int kAbsenceTallyDays = 90;

AbsencePlan planAbsence(const Store& store, int64_t member, Date from, Date to);

// The duties of a day of the plan as the lists show them: "掃除当番 トイレ・廊下" (Shift_JIS).
std::string absenceDutyText(const Store& store, const AbsenceDay& day);

// Records the plan's days that have a cover, as substitutes of A (runs of consecutive days of
// one group and cover as one entry), all checked first: either every entry is added or none,
// with the first refusal. Days without a cover are left out.
EditResult recordAbsence(Store& store, const AbsencePlan& plan, const std::string& note = {});

}  // namespace rotamint
