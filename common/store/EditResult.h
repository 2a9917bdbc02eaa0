#pragma once
// What an editor's operation did to the store, as every editor answers it (the duty groups, the
// members, the substitutes): it changed the store, it changed nothing, it was refused (and why),
// or it needs the user's yes first. The caller decides what to draw; the answer says nothing
// about widgets.
//
//   const EditResult r = appendMember(store, typedUtf8);
//   if (r.box == EditBox::Warning) warn(r.message);  // the window: one box per answer at most
//   if (r.changed()) show(r.selected);
//
// Texts: `message` is UTF-8 for every editor, because a refusal may have to quote a character
// that Shift_JIS cannot hold; the store's own texts stay Shift_JIS.
#include <string>
#include <vector>

namespace rotamint {

enum class EditOutcome {
    Changed,         // the store changed
    Unchanged,       // nothing to change (a swap at the edge, a member already in the team...)
    Refused,         // refused: `refusal` says why, `message` (when not silent) in words
    AskDeleteGroup,  // deleting a group's last row deletes the group: ask `message`, Yes/No, no by
                     // default; on Yes call GroupEditor::deleteGroup()
};

// Why an operation was refused.
enum class EditRefusal {
    None,
    EmptyName,        // nothing but blanks typed
    NoSelection,      // no member or group selected, or a row that is not there
    Full,             // a limit reached (groups, rows, members, substitutes)
    BadName,          // typed text the file cannot hold (a character, a length, a key of the line)
    Duplicate,        // the same name as another member or group
    InUse,            // the member is named in teams or substitutes
    AtEnd,            // an order button at the end it would move past
    BadList,          // a team's member list that cannot take the change
    UnknownGroup,     // substitutes: the group is not there
    UnknownMember,    // a member number outside the member table
    SameMember,       // A = B
    ToBeforeFrom,
    NoCalendar,
    OutsideCalendar,
    BadNote,
    Overlap,          // another entry names the same A and group on a day: `entries` holds it
    NoEntry,          // change or remove of an entry that is not there
};

// How the window shows `message`: silent, an information box, a warning box.
enum class EditBox { None, Information, Warning };

struct EditResult {
    EditOutcome outcome = EditOutcome::Unchanged;
    EditRefusal refusal = EditRefusal::None;
    EditBox box = EditBox::None;
    std::string message;  // UTF-8; empty for a silent outcome
    // The member editor: the position to show after a change (-1: none).
    int selected = -1;
    // The substitutes added or changed (indices after the edit); of an Overlap, the entry in
    // the way.
    std::vector<int> entries;

    bool changed() const { return outcome == EditOutcome::Changed; }

    static EditResult done() {
        EditResult r;
        r.outcome = EditOutcome::Changed;
        return r;
    }
    static EditResult refused(EditRefusal why, EditBox box = EditBox::None, std::string message = {}) {
        EditResult r;
        r.outcome = EditOutcome::Refused;
        r.refusal = why;
        r.box = box;
        r.message = std::move(message);
        return r;
    }
};

}  // namespace rotamint
