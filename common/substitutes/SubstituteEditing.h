#pragma once
// The edits of the substitutes (add one, add a swap, change one, remove one) as operations on the
// store, with the checks both the window and the command line apply. Each edit either changes
// store.Subs and says which entries it touched (EditResult::entries), or changes nothing and says
// why (EditResult.h: the refusal, a warning's text in UTF-8, the entry in the way of an overlap).
//
//   EditResult e = addSwap(store, {title, day, day, a, b, note}, returnDay);
//   if (!e.changed()) box.warning(QString::fromStdString(e.message));
//
// Choices: an entry that meets an entry of the same A and group on any day is refused (the
// earlier one would stay in force on some days and not on others), not overwritten; the window
// and the command line both say which entry is in the way. Days outside the loaded calendar are
// refused, since no view could show them.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/EditResult.h"
#include "store/Store.h"
#include "text/TypedText.h"

namespace rotamint {

// Why an entry may not stand, with what the command line words on its own: the kinds are the
// editors' refusals (UnknownGroup, UnknownMember, SameMember, ToBeforeFrom, NoCalendar,
// OutsideCalendar, BadNote, Overlap; Full and NoEntry from the edits).
struct SubRefusal {
    using Kind = EditRefusal;
    Kind kind;
    std::string text;        // UTF-8, the window's box text
    Date day;                // OutsideCalendar, Overlap
    int entry = -1;          // Overlap: index into store.Subs.entries
    int64_t member = 0;      // UnknownMember
    std::string noteReason;  // BadNote: UTF-8, without the full stop the box text adds
};

// Whether entry e may stand in the store beside the entries there (the one at ignoreEntry left
// out, for a change); nullopt when it may. The checks in order: group, members, A = B, the days
// against each other and the calendar, the note, an overlap.
std::optional<SubRefusal> checkSubstitute(const Store& store, const Substitute& e, int ignoreEntry = -1);

// A typed note (UTF-8): typed text that the file can hold (no "[" or "]").
TypedText checkNoteInput(std::string_view utf8);

EditResult addSubstitute(Store& store, const Substitute& e);
// B (out.cover) covers A (out.absent) on out's days; A covers B on returnDay. Both or neither.
EditResult addSwap(Store& store, const Substitute& out, Date returnDay);
// A change keeps the entry's link to its swap partner.
EditResult changeSubstitute(Store& store, int entry, const Substitute& e);
// Removes the entry alone; of a swap the other day stays, as a substitute of its own.
EditResult removeSubstitute(Store& store, int entry);
// Removes the entry and, of a swap, its partner: the whole swap.
EditResult removeSwap(Store& store, int entry);

// The other entry of the swap that `entry` belongs to, or -1 (a substitute of its own, or a
// swap whose other line is gone).
int swapPartner(const SubTable& table, int entry);

// The lines of the list of substitutes: one per entry, a swap's two entries on one line (at the
// place of the first), in file order.
struct SubListRow {
    int entry = 0;    // the first entry of the line
    int partner = -1;  // a swap's other entry (later in the file)
    bool operator==(const SubListRow&) const = default;
};
std::vector<SubListRow> substituteListRows(const SubTable& table);

// A place in the member list of a view-by-duty row: the member the team lists there (A) and the
// entry that puts someone else in that place on the day (-1 when A serves). nullopt when the
// team has no such position or its list is not numbers.
struct ListedPlace {
    int group = 0;
    int64_t listed = 0;
    int entry = -1;
};
std::optional<ListedPlace> listedPlace(const Store& store, int group, int team, Date day, int position);

// A's duties in the entry's group on the first day of the entry on which A holds one (at most a
// year on), joined by "・" (Shift_JIS); empty when none (an unknown group, a group the views
// refuse).
std::string substituteDutyText(const Store& store, const Substitute& e);
// The same for every entry of a list: the calendar's index and the groups' titles made once.
class SubstituteDuties {
public:
    explicit SubstituteDuties(const Store& store);
    ~SubstituteDuties();
    std::string text(const Substitute& e);

private:
    struct Lookups;
    const Store& store_;
    std::unique_ptr<Lookups> lookups_;
};
// The same for a whole list at once: the duty rows (sorted) of each entry that meets first..last,
// and the group its title names. Each group's lists are read once for all its entries, one group
// at a time, and nothing of them is kept.
class SubstituteDutyRows {
public:
    SubstituteDutyRows(const Store& store, Date first, Date last);
    // -1 for an entry outside first..last or of no group.
    int group(size_t entry) const { return group_[entry]; }
    // A's rows whose duty names substituteDutyText joins; held until the next call.
    std::span<const int> rows(size_t entry) const;

private:
    static constexpr uint32_t kPooled = 0x100;  // above every row + 1
    static_assert(kRowSlots < kPooled);
    std::vector<int8_t> group_;
    std::vector<uint32_t> found_;  // 0: none; row + 1; or kPooled + the place of a count and rows in pool_
    std::vector<int> pool_;
    mutable int one_ = 0;
};
static_assert(kGroupSlots <= 127);
// The entry's days as the list shows them: "2026/04/15" or "2026/04/15～2026/04/17" (Shift_JIS).
std::string substituteDaysText(const Substitute& e);

// The entry whose A is `absent` in group g on the day (the later one where several meet, as the
// rule reads them), or -1.
int substituteAt(const Store& store, int g, Date day, int64_t absent);

}  // namespace rotamint
