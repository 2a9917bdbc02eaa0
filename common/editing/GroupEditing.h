#pragma once
// The duty-group editor without its window: every operation of the group tab on the store, each
// returning whether it changed the store (or why not). What to draw is the window's: it compares
// the store and the editor's place with what it showed before.
//
// GroupEditor is a class, not a set of free functions, because three pieces of state belong to
// the editor and several operations read and write them together: the shown group (the
// selection of the group list), the current row (the outlined frame) and whether the "days"
// unit button is selected (showing a group whose unit is not days right after a days group runs
// the months rule; showing it after another months group does not). The window keeps one
// GroupEditor beside the store and only mirrors these in its widgets.
//
//   GroupEditor ed(store);
//   ed.reset();                                     // after every load of the group file
//   EditResult r = ed.addGroup(titleUtf8);
//   if (r.box == EditBox::Information) box.info(r.message);  // a duplicate title
//   else if (r.box == EditBox::Warning) box.warning(r.message);
//
// Texts: every name and list in the store is Shift_JIS bytes; every text the window shows from
// here (EditResult::message, the reasons of TypedText) is UTF-8 (EditResult.h).
//
// Choices of this editor:
// - Adding a group makes it shown and its first row current.
// - "班削除" always leaves the freed row slot blank and the current row inside the group, also
//   when the group came from a hand-written file that fills all 101 row slots.
// - "追加" (members) on a row whose list holds an item that is not a number is refused with a
//   message that names the group, the row and the item; the user removes the item with "除外"
//   first. Empty items (as in "1,,3") name no one and are skipped in the check.
// - Typed text is refused by the rule of text/TypedText.h (control characters, characters
//   Shift_JIS cannot encode), and also for a title over 999 bytes, a member list over 9999
//   bytes (the group file reader keeps no more), a row key inside a row's name.
#include <optional>
#include <string>
#include <string_view>

#include "text/TypedText.h"
#include <vector>

#include "store/Date.h"
#include "store/EditResult.h"
#include "store/Store.h"

namespace rotamint {

inline constexpr int kEditorMaxGroups = 99;     // "追加" adds a group only below this

// A typed group title (UTF-8): typed text of at most 999 bytes.
TypedText checkTitleInput(std::string_view utf8);
// A typed duty or team name (UTF-8) must not hold a key of the row line that the reader would take for the
// end of the name: "[班]:" or "[メンバー]:" in a duty name, "[メンバー]:" in a team name.
TypedText checkDutyNameInput(std::string_view utf8);
TypedText checkTeamNameInput(std::string_view utf8);
// A member list as it would be stored: empty when it fits the file, else the UTF-8 reason.
std::string memberListRefusal(std::string_view list);

// The cycle controls as showing a group leaves them.
struct CycleControls {
    int32_t Interval = 0;
    bool Days = true;      // "日" selected (else "ヶ月")
    bool Holiday = false;  // "休日判定（日単位）" checked
    Date StartDate;
};

// One line of a team's member list box per item of its member list, in order, so that line s is
// item s: a member's name, a placeholder for a number outside the member table, the item marked
// when it is not a number, "（空欄）" for an empty item as in "1,,3" (Shift_JIS).
std::vector<std::string> teamMemberLines(const Store& store, const TobData& group, int row);

// The line a question about deleting a group adds for its substitutes ("\rこのグループの代理・交代
// N 件も削除されます。", UTF-8); empty for none.
std::string substitutesGoingText(int count);

class GroupEditor {
public:
    explicit GroupEditor(Store& store) : store_(store) {}

    // -1 when there is no group.
    int shown() const { return shown_; }
    int curRow() const { return curRow_; }
    bool daysSelected() const { return daysSelected_; }
    const TobData* shownGroup() const;

    // After a load of the group file: the first group (if any) shown, row 0 current.
    void reset();
    // The user picked group g in the group list: show it, row 0 current.
    EditResult choose(int g);
    // A control of row r's frame got the focus: r becomes current.
    EditResult enterRow(int r);

    // The cycle controls of the shown group, with the effect their click handlers have when
    // showing sets them: a group whose unit is not days, shown while "日" is selected, gets
    // unit 28 and holiday rule 0 without the changed marker; shown while "ヶ月" is selected it
    // keeps its fields. The window sets its controls from the result with their handlers
    // blocked, since this call has already done what they would do. nullopt when there is no
    // group.
    std::optional<CycleControls> fillCycleControls();

    // Groups.
    EditResult addGroup(std::string_view titleUtf8);
    // A renamed group carries its substitutes; a deleted one drops them (ask first, saying how
    // many: shownGroupSubstitutes, substitutesGoingText).
    EditResult renameGroup(std::string_view titleUtf8);
    EditResult deleteGroup();
    int shownGroupSubstitutes() const;

    // Rows.
    EditResult addRow();
    EditResult deleteRow();  // the current row; AskDeleteGroup when it is the only one
    EditResult setDutyName(int r, std::string_view utf8);  // every key event in the box
    EditResult setTeamName(int r, std::string_view utf8);
    EditResult dutyUp(int r);
    EditResult dutyDown(int r);
    EditResult teamUp(int r);
    EditResult teamDown(int r);
    EditResult rotateUp();    // "班▲": teams A, B, C become B, C, A
    EditResult rotateDown();  // "班▼": teams A, B, C become C, A, B

    // Members: memberLines are 0-based lines of the member picker (member number = line + 1),
    // taken from the first line to the last whatever order they come in.
    EditResult addMembers(int r, std::vector<int> memberLines);
    EditResult removeMember(int r, int s);  // line s of row r's member list

    // Cycle settings.
    EditResult setInterval(double boxValue);  // every key event of the cycle box
    EditResult unitClicked(bool days);        // a unit button became checked
    EditResult holidayClicked(bool checked);
    EditResult setStartDate(Date d);

private:
    TobData* group();
    bool validRow(int r) const;
    EditResult swapDuty(int a, int b);
    EditResult swapTeam(int a, int b);
    EditResult rotate(bool up);
    EditResult setName(int r, std::string_view utf8, bool duty);
    std::optional<EditResult> checkGroupTitle(std::string_view utf8, std::string& bytes) const;

    Store& store_;
    int shown_ = -1;
    int curRow_ = 0;
    bool daysSelected_ = true;  // "日" is checked when the window opens
};

}  // namespace rotamint
