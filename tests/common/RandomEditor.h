/*
 * Draws one editing action at random and runs it on a single store, through the group editor, the
 * month view or the free functions for members and substitutes. The editors are built on that same
 * store, so what one action changes sets the range of later draws. All randomness comes from one
 * seeded generator, so a run can be repeated from the same store and seed. The returned part names
 * the kind of action, even if nothing changed.
 */
#pragma once
// Random runs of the editors' operations on a store, as the window's handlers run them: the
// generator of the history's property test, shared with the window's model tests.
//
//   RandomEditor ed(store, seed);
//   ed.groups.reset();
//   std::string what;
//   const StorePart part = ed.act(what);  // one action; `what` names it for the trace
#include <random>
#include <string>

#include "calendar/CalendarMonth.h"
#include "editing/GroupEditing.h"
#include "editing/MemberEditing.h"
#include "editing/StoreHistory.h"
#include "store/Store.h"
#include "substitutes/SubstituteEditing.h"
#include "text/Codec.h"

namespace rotamint::test {

// One random editor action on the store, as a window handler would run it.
struct RandomEditor {
    RandomEditor(Store& store, unsigned seed) : s(store), groups(store), month(store), rng(seed) {}
    Store& s;
    GroupEditor groups;
    CalendarMonth month;
    std::mt19937 rng;

    // For n <= 0 it returns 0 without drawing, because the distribution needs a low end not above
    // its high end. With an empty list, index 0 then points at nothing.
    int pick(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng); }
    std::string name() { return "名" + std::to_string(pick(40)); }
    int row() {
        const TobData* g = groups.shownGroup();
        return g ? pick(g->RowCount) : 0;
    }

    // Runs one action; returns its part.
    StorePart act(std::string& what) {
        // Of the 22 numbers, 0 to 14 are group actions and 15 to 19 member actions; 20 and 21 both
        // reach default, so a day toggle is twice as likely as any other case.
        switch (pick(22)) {
            case 0: what = "addGroup"; groups.addGroup(name()); return StorePart::Groups;
            case 1: what = "renameGroup"; groups.renameGroup(name()); return StorePart::Groups;
            case 2: what = "deleteGroup"; if (groups.shownGroup()) groups.deleteGroup(); return StorePart::Groups;
            case 3: what = "addRow"; groups.addRow(); return StorePart::Groups;
            case 4: what = "deleteRow"; groups.deleteRow(); return StorePart::Groups;
            case 5: what = "setDutyName"; groups.setDutyName(row(), name()); return StorePart::Groups;
            case 6: what = "setTeamName"; groups.setTeamName(row(), name()); return StorePart::Groups;
            case 7: what = "dutyUp/teamDown"; pick(2) ? groups.dutyUp(row()) : groups.teamDown(row()); return StorePart::Groups;
            case 8: what = "rotate"; pick(2) ? groups.rotateUp() : groups.rotateDown(); return StorePart::Groups;
            case 9: what = "addMembers"; groups.addMembers(row(), {pick(s.MemCount), pick(s.MemCount)}); return StorePart::Groups;
            case 10: what = "removeMember"; groups.removeMember(row(), pick(3)); return StorePart::Groups;
            case 11: what = "cycle"; groups.setInterval(pick(30)); groups.unitClicked(pick(2) == 0); return StorePart::Groups;
            case 12: what = "holiday/start"; groups.holidayClicked(pick(2) == 0); groups.setStartDate(Date::fromCivil(2005, 4, 1 + pick(28))); return StorePart::Groups;
            // row() is drawn after choose, so it fits the group shown by then.
            case 13: what = "choose"; groups.choose(pick(s.TobCount)); groups.enterRow(row()); return StorePart::Groups;
            case 14: {
                what = "substitute";
                // Without this, pick would give 0 and index an empty TobTable.
                if (s.TobCount == 0 || s.MemCount < 2) return StorePart::Groups;
                const Date d = Date::fromCivil(2005, 4, 1 + pick(60));
                // Members count from 1 here, not from 0 as in the member functions below: with a
                // MemCount of 5 the draws give 1 to 5.
                addSubstitute(s, {s.TobTable[static_cast<size_t>(pick(s.TobCount))].Title, d, d, 1 + pick(s.MemCount),
                                  1 + pick(s.MemCount), sj("用事")});
                if (!s.Subs.entries.empty() && pick(3) == 0) removeSubstitute(s, pick(static_cast<int>(s.Subs.entries.size())));
                return StorePart::Groups;
            }
            case 15: what = "appendMember"; appendMember(s, name()); return StorePart::Members;
            // The + 1 allows a place after the last member: with 5 members, 0 to 5.
            case 16: what = "insertMember"; insertMember(s, pick(s.MemCount + 1), name()); return StorePart::Members;
            case 17: what = "renameMember"; renameMember(s, pick(s.MemCount), name()); return StorePart::Members;
            case 18: what = "removeMember"; removeMember(s, pick(s.MemCount)); return StorePart::Members;
            case 19: what = "moveMember"; moveMember(s, pick(s.MemCount), static_cast<MemberMove>(pick(4))); return StorePart::Members;
            default:
                what = "toggleDay";
                // toggle gets only a cell number, so the month, April to June, must be set first.
                month.Deco(Date::fromCivil(2005, 4 + pick(3), 1));
                month.toggle(pick(kMonthCells));
                return StorePart::Calendar;
        }
    }
};

}  // namespace rotamint::test
