/*
 * Pairs each duty row of a group with the member list of the team serving it on a date, and puts
 * the result into words. TobanCheck fills the rows and returns a state; the description and the
 * substitute lines read both, so it must run first, for the same group and date. The functions
 * that walk the rows take their count from rowsOf, which keeps them on the same range.
 */
#include "views/WheelRows.h"

#include <algorithm>

#include "text/Codec.h"
#include "text/SjisText.h"
#include "rotation/TeamMembers.h"
#include "substitutes/Substitutes.h"

namespace rotamint {

namespace {
// A stored count below 0 or above the slots would index outside the row arrays; -3 counts as no
// rows.
int rowsOf(const TobData& g) { return std::clamp(g.RowCount, 0, kRowSlots); }
}  // namespace

WheelState TobanCheck(const Store& store, const RotationIndex& cal, int groupIndex, Date date, WheelRows& rows) {
    if (groupIndex < 0 || groupIndex >= std::min(store.TobCount, kMaxGroups)) return WheelState::Shown;
    const TobData& g = store.TobTable[static_cast<size_t>(groupIndex)];
    const int n = rowsOf(g);
    auto emptyRows = [&](WheelState state) {
        for (int r = 0; r < n; ++r) {
            rows.DispToban[static_cast<size_t>(r)].clear();
            rows.DispMembers[static_cast<size_t>(r)].clear();
        }
        return state;
    };
    // This exit and the one for no rows come before RotationAt, so a group that has not started or
    // has no rows does not raise the cycle length error.
    if (date < g.StartDate) return emptyRows(WheelState::BeforeStart);
    if (n == 0) return WheelState::Shown;
    const Rotation rot = RotationAt(g, cal, date);  // throws before any row changes
    if (rot.outsideCalendar) return emptyRows(WheelState::OutsideCalendar);
    for (int r = 0; r < n; ++r) {
        // The duty name stays with row r; only the team index depends on the day's offset.
        const int t = HanIndex(g, r, rot.offset);
        rows.DispToban[static_cast<size_t>(r)] = g.TobanNames[static_cast<size_t>(r)];
        rows.DispMembers[static_cast<size_t>(r)] = g.HanMembers[static_cast<size_t>(t)];
    }
    return WheelState::Shown;
}

std::string wheelMemberText(std::string_view item, const std::array<std::string, kMemberSlots>& memTable) {
    const auto m = wholeNumber(item);
    // Item 12 reads slot 11. Items 0 and 1001 fail the range test and, like text that is no
    // number, are shown with the mark in front.
    if (m && *m >= 1 && *m <= kMaxMembers) return memTable[static_cast<size_t>(*m - 1)];
    return sj("？") + std::string(item);
}

std::string wheelAccessibleName(const TobData& group, Date date) {
    return group.Title + " " + date.text('/') + sj(" の当番");
}

std::string wheelNotice(const TobData& group, WheelState state) {
    // Tested before the state, since a group without rows can also come with BeforeStart; the
    // missing rows are then what is reported.
    if (rowsOf(group) == 0) return sj("当番がありません。");
    if (state == WheelState::BeforeStart) return sj("開始日より前のため、当番はまだありません。");
    if (state == WheelState::OutsideCalendar) return sj("カレンダーの範囲外の日付のため、当番を表示できません。");
    return {};
}

std::string wheelDescription(const TobData& group, WheelState state, const WheelRows& rows,
                             const std::array<std::string, kMemberSlots>& memTable) {
    if (std::string notice = wheelNotice(group, state); !notice.empty()) return notice;
    const int n = rowsOf(group);
    std::string out;
    for (int r = 0; r < n; ++r) {
        const std::string& duty = rows.DispToban[static_cast<size_t>(r)];
        if (!out.empty()) out += '\n';
        out += isBlank(duty) ? sj("（当番名なし）") : std::string(trimBlank(duty));
        out += ": ";
        const auto items = splitCommaText(rows.DispMembers[static_cast<size_t>(r)]);
        std::string names;
        for (const auto& item : items) {
            const std::string name = wheelMemberText(item, memTable);
            // A number above the loaded members gives an empty name. Skipping it avoids a stray
            // separator, and a list with nothing but such names reads as having no members.
            if (name.empty()) continue;
            if (!names.empty()) names += sj("、");
            names += name;
        }
        out += names.empty() ? sj("メンバーなし") : names;
    }
    return out;
}

std::vector<std::string> wheelSubstituteLines(const Store& store, int groupIndex, Date date, WheelState state,
                                              const WheelRows& rows) {
    std::vector<std::string> lines;
    if (state != WheelState::Shown || groupIndex < 0 || groupIndex >= std::min(store.TobCount, kMaxGroups)) return lines;
    // The index spans just this one day, so groupHas can end the work before any member list is
    // split.
    const SubIndex subs(store, date, date);
    if (!subs.groupHas(groupIndex)) return lines;
    const int n = rowsOf(store.TobTable[static_cast<size_t>(groupIndex)]);
    for (int r = 0; r < n; ++r) {
        const std::string& duty = rows.DispToban[static_cast<size_t>(r)];
        if (isBlank(duty)) continue;
        // The wheel draws odd items as they stand; here they name no one who could be covered.
        for (const auto& item : splitCommaText(rows.DispMembers[static_cast<size_t>(r)])) {
            const auto member = wholeNumber(item);
            if (!member) continue;
            // A negative result means nobody serves in this member's place that day; otherwise it
            // is the position to pass to entry. The lookup is made per item, so a member listed
            // twice gives two lines.
            const int e = subs.find(groupIndex, date, *member);
            if (e < 0) continue;
            lines.push_back(std::string(trimBlank(duty)) + ": " + coverNameText(store, subs.entry(e).cover, *member));
        }
    }
    return lines;
}

}  // namespace rotamint
