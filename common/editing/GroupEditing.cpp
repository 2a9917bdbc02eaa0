/*
 * Carries out the edits a user makes to the duty groups, directly in the store's group table, with
 * one group shown at a time. The position of the shown group and the current row are the state the
 * operations share, so reset or choose has to set them before a row or cycle setting can be
 * edited. Typed UTF-8 text is checked and converted to the store's bytes before anything is
 * written, and a refused edit leaves the table as it was. Each edit reports through its result
 * whether it was refused, changed nothing or changed the data. Substitutes refer to a group by its
 * title, so renaming or deleting a group updates them in the same step.
 */
#include "editing/GroupEditing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "calendar/Clock.h"
#include "text/Codec.h"
#include "files/GroupFile.h"
#include "text/SjisText.h"
#include "rotation/TeamMembers.h"
#include "substitutes/Substitutes.h"

namespace rotamint {

namespace {

// A refusal with a text is a warning; one without is silent.
EditResult refused(EditRefusal why, std::string message = {}) {
    // Decided before the message is moved into the result, because the string may be empty
    // afterwards.
    const EditBox box = message.empty() ? EditBox::None : EditBox::Warning;
    return EditResult::refused(why, box, std::move(message));
}

EditResult unchanged() { return {}; }

EditResult changed() { return EditResult::done(); }

EditResult duplicateTitle() {
    return EditResult::refused(EditRefusal::Duplicate, EditBox::Information, "同名のグループが既に存在します。");
}

// A row is spread over three parallel arrays, so all three slots are emptied together. RowCount is
// left to the caller.
void clearRow(TobData& g, size_t i) {
    g.TobanNames[i].clear();
    g.HanNames[i].clear();
    g.HanMembers[i].clear();
}

}  // namespace

TypedText checkTitleInput(std::string_view utf8) { return typedText(utf8, kMaxTitleBytes, "タイトル"); }

namespace {

// A row line is "[当番]:duty[班]:team[メンバー]:list": the reader ends the duty name at the first
// "[班]:" or "[メンバー]:" and the team name at the first "[メンバー]:" after it.
TypedText refuseKeys(std::string_view utf8, std::initializer_list<const std::string*> keys, const char* what) {
    // A refusal from the general text check is returned first; the separator keys are looked for
    // only in text that could be converted.
    TypedText t = typedText(utf8);
    if (!t.accepted()) return t;
    for (const std::string* k : keys) {
        // Compares the converted bytes, the form in which the name is stored. A duty typed as
        // "A[班]:B" would otherwise be read back as duty "A" with a team name starting at "B".
        if (sjContains(t.bytes, *k)) {
            t.refusal = "「" + toUtf8(*k) + "」は" + what + "に使えません（保存すると区切りとして読まれます）。";
            return t;
        }
    }
    return t;
}

}  // namespace

TypedText checkDutyNameInput(std::string_view utf8) {
    return refuseKeys(utf8, {&key::team(), &key::members()}, "当番名");
}

// "[班]:" is allowed here: the reader has already passed the first one when it reaches the team
// name, and only "[メンバー]:" ends that name.
TypedText checkTeamNameInput(std::string_view utf8) { return refuseKeys(utf8, {&key::members()}, "班名"); }

// An empty result means the list fits. The limit counts bytes, commas included, and a list of
// exactly kMaxMemberListBytes still passes.
std::string memberListRefusal(std::string_view list) {
    if (list.size() <= kMaxMemberListBytes) return {};
    return "班のメンバーが多すぎて保存できません（メンバー欄は 9999 バイトまでです）。";
}


// The row is used as an index without a check, so it must be a valid slot of the group.
std::vector<std::string> teamMemberLines(const Store& store, const TobData& group, int row) {
    std::vector<std::string> lines;
    forEachCommaItem(group.HanMembers[static_cast<size_t>(row)], [&](std::string_view item) {
        if (item.empty()) {
            lines.push_back(sj("（空欄）"));
        } else if (const auto n = wholeNumber(item)) {
            lines.push_back(memberNameText(store, *n));
        } else {
            // Kept as a line of its own so that line s stays item s and "除外" can remove it.
            lines.push_back(sj("（番号ではありません：") + std::string(item) + sj("）"));
        }
    });
    return lines;
}

// The pointer leads into the store's table and is null when no group is shown. Deleting a group
// shifts the table, so a pointer kept across that would stand for another group.
const TobData* GroupEditor::shownGroup() const {
    return shown_ >= 0 && shown_ < store_.TobCount ? &store_.TobTable[static_cast<size_t>(shown_)] : nullptr;
}

// Shares the range check with the const version. Casting const away is allowed because the editor
// holds the store as modifiable.
TobData* GroupEditor::group() { return const_cast<TobData*>(std::as_const(*this).shownGroup()); }

// The second bound keeps a RowCount larger than the arrays from leading to an index past their
// end.
bool GroupEditor::validRow(int r) const {
    const TobData* g = shownGroup();
    return g && r >= 0 && r < g->RowCount && r < kRowSlots;
}

void GroupEditor::reset() {
    shown_ = store_.TobCount > 0 ? 0 : -1;
    curRow_ = 0;
}

// Choosing is not an edit, so success reports no change. An index out of range keeps the previous
// selection.
EditResult GroupEditor::choose(int g) {
    if (g < 0 || g >= store_.TobCount) return refused(EditRefusal::NoSelection);
    shown_ = g;
    curRow_ = 0;
    return unchanged();
}

// The row is stored unchecked; deleteRow clamps it before using it.
EditResult GroupEditor::enterRow(int r) {
    curRow_ = r;
    return {};
}

std::optional<CycleControls> GroupEditor::fillCycleControls() {
    TobData* g = group();
    if (!g) return std::nullopt;
    CycleControls c;
    c.Interval = g->Interval;
    c.Days = g->CycleUnit == kUnitDays;
    // Setting the unit buttons runs their click handler when the selection changes.
    if (c.Days != daysSelected_) unitClicked(c.Days);
    // Read after the unit handler has run, since switching to months sets HolidayRule to 0 and the
    // box must show the value that results.
    c.Holiday = g->HolidayRule == 1;
    c.StartDate = g->StartDate;
    return c;
}

// Returns nullopt and fills bytes when the title is usable; on a refusal bytes stays untouched.
// Only the test for a blank title uses trimmed text, the full text goes on to the check.
std::optional<EditResult> GroupEditor::checkGroupTitle(std::string_view utf8, std::string& bytes) const {
    if (trimBlank(utf8).empty()) return refused(EditRefusal::EmptyName);
    TypedText t = checkTitleInput(utf8);
    if (!t.accepted()) return refused(EditRefusal::BadName, std::move(t.refusal));
    bytes = std::move(t.bytes);
    return std::nullopt;
}

EditResult GroupEditor::addGroup(std::string_view titleUtf8) {
    std::string title;
    if (auto r = checkGroupTitle(titleUtf8, title)) return *r;
    if (store_.TobCount >= kEditorMaxGroups) return refused(EditRefusal::Full);
    // Titles are compared by key, the same one the rename check and the substitute count use, so
    // titles with equal keys count as one group.
    const std::string key = spaceInsensitiveKey(title);
    for (int k = 0; k < store_.TobCount; ++k) {
        if (spaceInsensitiveKey(store_.TobTable[static_cast<size_t>(k)].Title) == key) {
            return duplicateTitle();
        }
    }
    TobData& g = store_.TobTable[static_cast<size_t>(store_.TobCount)];
    g = store_.TobBlank();
    g.Title = std::move(title);
    g.StartDate = Clock::today();
    g.Interval = 1;
    g.CycleUnit = kUnitDays;
    g.HolidayRule = 1;
    g.RowCount = 1;
    // The new group's index is the old count: with three groups it goes into slot 3, shown_
    // becomes 3 and TobCount 4.
    shown_ = store_.TobCount++;
    curRow_ = 0;
    return changed();
}

EditResult GroupEditor::renameGroup(std::string_view titleUtf8) {
    TobData* g = group();
    if (!g) return refused(EditRefusal::NoSelection);
    std::string title;
    if (auto r = checkGroupTitle(titleUtf8, title)) return *r;
    const std::string key = spaceInsensitiveKey(title);
    for (int k = 0; k < store_.TobCount; ++k) {
        // The shown group is left out of the comparison, so a title can be changed to another
        // spelling with the same key.
        if (k != shown_ && spaceInsensitiveKey(store_.TobTable[static_cast<size_t>(k)].Title) == key) {
            return duplicateTitle();
        }
    }
    // The substitutes name the group by title: they go with it.
    renameSubstituteGroup(store_.Subs, g->Title, title);
    // Comes after the substitutes are renamed, because that step needs the old title in the group
    // and the new one still in the local string.
    g->Title = std::move(title);
    return changed();
}

int GroupEditor::shownGroupSubstitutes() const {
    const TobData* g = shownGroup();
    if (!g) return 0;
    const std::string key = spaceInsensitiveKey(g->Title);
    return static_cast<int>(std::ranges::count_if(store_.Subs.entries, [&](const Substitute& s) {
        return spaceInsensitiveKey(s.group) == key;
    }));
}

// Begins with CR because it is appended to a sentence. For a count of 0 it is empty and adds no
// line to the question.
std::string substitutesGoingText(int count) {
    if (count <= 0) return {};
    return "\rこのグループの代理・交代 " + std::to_string(count) + " 件も削除されます。";
}

EditResult GroupEditor::deleteGroup() {
    if (!group()) return refused(EditRefusal::NoSelection);
    // Must run while the group is still in its slot, since the title is read from there.
    dropSubstituteGroup(store_.Subs, group()->Title);
    // Close the gap; the freed record at the end becomes blank again.
    auto& t = store_.TobTable;
    // With four groups and shown_ 1, groups 2 and 3 move to slots 1 and 2, and slot 3 is the one
    // blanked.
    const auto first = t.begin() + shown_;
    std::move(first + 1, t.begin() + store_.TobCount, first);
    --store_.TobCount;
    t[static_cast<size_t>(store_.TobCount)] = store_.TobBlank();
    reset();
    return changed();
}

EditResult GroupEditor::addRow() {
    TobData* g = group();
    if (!g) return refused(EditRefusal::NoSelection);
    if (g->RowCount >= kEditorMaxRows) return refused(EditRefusal::Full);
    // The slot past the last row is blank already; clearing it keeps a stale row from coming
    // back even if it were not.
    clearRow(*g, static_cast<size_t>(g->RowCount));
    ++g->RowCount;
    return changed();
}

EditResult GroupEditor::deleteRow() {
    TobData* g = group();
    if (!g) return refused(EditRefusal::NoSelection);
    const int n = g->RowCount;
    if (n <= 1) {
        // The last row is not removed here. The result only asks the question; deleteGroup does
        // the deletion.
        EditResult r;
        r.outcome = EditOutcome::AskDeleteGroup;
        r.box = EditBox::Warning;
        r.message = "班が０行になる場合グループから削除します、" + substitutesGoingText(shownGroupSubstitutes()) +
                    "\r削除してよろしいですか？";
        return r;
    }
    // The current row goes, the rows below move up, the freed last slot becomes blank. A current
    // row outside the group removes the last row.
    const int from = std::clamp(curRow_, 0, n - 1);
    // With four rows and row 1 current, rows 2 and 3 move to 1 and 2. Names and members move
    // together so that each row stays whole.
    for (int i = from; i < n - 1; ++i) {
        const auto a = static_cast<size_t>(i), b = a + 1;
        g->TobanNames[a] = std::move(g->TobanNames[b]);
        g->HanNames[a] = std::move(g->HanNames[b]);
        g->HanMembers[a] = std::move(g->HanMembers[b]);
    }
    // Needed because a string that was moved from has no guaranteed content.
    clearRow(*g, static_cast<size_t>(n - 1));
    g->RowCount = n - 1;
    // The current row stays at its index, which now holds the row from below; if the last row
    // went, it steps back to the new last one. At least two rows existed, so n - 2 is not
    // negative.
    curRow_ = std::clamp(curRow_, 0, n - 2);
    return changed();
}

// The duty flag selects both the check and the array, which must match because the two names
// forbid different keys.
EditResult GroupEditor::setName(int r, std::string_view utf8, bool duty) {
    if (!validRow(r)) return refused(EditRefusal::NoSelection);
    TypedText t = duty ? checkDutyNameInput(utf8) : checkTeamNameInput(utf8);
    if (!t.accepted()) return refused(EditRefusal::BadName, std::move(t.refusal));
    TobData* g = group();
    (duty ? g->TobanNames : g->HanNames)[static_cast<size_t>(r)] = std::move(t.bytes);
    // Every key event in the box counts as a change, also one that changed nothing.
    return changed();
}

EditResult GroupEditor::setDutyName(int r, std::string_view utf8) { return setName(r, utf8, true); }
EditResult GroupEditor::setTeamName(int r, std::string_view utf8) { return setName(r, utf8, false); }

// Only the duty names trade places; teams and members stay, so the two teams exchange duties. An
// index outside the group changes nothing, which is how moving the first row up or the last one
// down ends.
EditResult GroupEditor::swapDuty(int a, int b) {
    if (!validRow(a) || !validRow(b)) return unchanged();
    TobData* g = group();
    std::swap(g->TobanNames[static_cast<size_t>(a)], g->TobanNames[static_cast<size_t>(b)]);
    return changed();
}

EditResult GroupEditor::swapTeam(int a, int b) {
    if (!validRow(a) || !validRow(b)) return unchanged();
    TobData* g = group();
    const auto i = static_cast<size_t>(a), j = static_cast<size_t>(b);
    // A team's members belong to its name, so both are swapped.
    std::swap(g->HanNames[i], g->HanNames[j]);
    std::swap(g->HanMembers[i], g->HanMembers[j]);
    return changed();
}

EditResult GroupEditor::dutyUp(int r) { return swapDuty(r - 1, r); }
EditResult GroupEditor::dutyDown(int r) { return swapDuty(r, r + 1); }
EditResult GroupEditor::teamUp(int r) { return swapTeam(r - 1, r); }
EditResult GroupEditor::teamDown(int r) { return swapTeam(r, r + 1); }

// Turns the teams past the duties, which stay in place. Teams A, B, C become B, C, A going up and
// C, A, B going down.
EditResult GroupEditor::rotate(bool up) {
    TobData* g = group();
    if (!g || g->RowCount < 2) return unchanged();
    // Only the rows in use take part; including the blank slots behind them would bring an empty
    // team into the group.
    const auto n = static_cast<size_t>(std::min(g->RowCount, kRowSlots));
    const auto rot = [&](auto& a) {
        if (up)
            std::rotate(a.begin(), a.begin() + 1, a.begin() + static_cast<long>(n));
        else
            std::rotate(a.begin(), a.begin() + static_cast<long>(n - 1), a.begin() + static_cast<long>(n));
    };
    rot(g->HanNames);
    rot(g->HanMembers);
    return changed();
}

EditResult GroupEditor::rotateUp() { return rotate(true); }
EditResult GroupEditor::rotateDown() { return rotate(false); }

EditResult GroupEditor::addMembers(int r, std::vector<int> memberLines) {
    if (!validRow(r)) return refused(EditRefusal::NoSelection);
    // The picker's lines from the first to the last, whatever order the selection came in.
    std::sort(memberLines.begin(), memberLines.end());
    // Lines that match no member are dropped silently before the list is looked at.
    std::erase_if(memberLines, [&](int line) { return line < 0 || line >= store_.MemCount; });
    if (memberLines.empty()) return unchanged();
    TobData* g = group();
    // Works on a copy, so a refusal further down leaves the stored list unchanged.
    std::string list = g->HanMembers[static_cast<size_t>(r)];

    std::vector<int64_t> present;
    std::string notNumber;
    bool anyItem = false;
    forEachCommaItem(list, [&](std::string_view item) {
        anyItem = true;
        if (item.empty()) return;  // names no one
        if (const auto n = wholeNumber(item))
            present.push_back(*n);
        else if (notNumber.empty())
            notNumber = std::string(item);
    });
    if (!notNumber.empty()) {
        return refused(EditRefusal::BadList, "当番グループ「" + toUtf8(g->Title) + "」の " + std::to_string(r + 1) + " 行目のメンバー「" +
                       toUtf8(notNumber) + "」が番号ではないため、追加できません。\r" +
                       "「除外」で取り除いてから追加してください。");
    }

    bool added = false;
    for (const int line : memberLines) {
        const int64_t number = line + 1;
        if (std::find(present.begin(), present.end(), number) != present.end()) continue;
        const std::string text = std::to_string(number);
        list = anyItem ? list + "," + text : text;
        anyItem = true;
        // Recorded at once so that a line chosen twice is added only once.
        present.push_back(number);
        added = true;
    }
    if (!added) return unchanged();
    if (std::string why = memberListRefusal(list); !why.empty()) return refused(EditRefusal::BadList, std::move(why));
    g->HanMembers[static_cast<size_t>(r)] = std::move(list);
    return changed();
}

// The index s counts items as teamMemberLines lists them, entries that are not numbers included:
// removing item 1 of "3,x,7" leaves "3,7".
EditResult GroupEditor::removeMember(int r, int s) {
    if (!validRow(r)) return refused(EditRefusal::NoSelection);
    std::string& list = group()->HanMembers[static_cast<size_t>(r)];
    std::vector<std::string> items = splitCommaText(list);
    if (s < 0 || static_cast<size_t>(s) >= items.size()) return unchanged();
    items.erase(items.begin() + s);
    list = joinCommaText(items);
    return changed();
}

// Fractions are rounded to the nearest whole number, with halves going to the even one in the
// default rounding mode: 2.5 gives 2 and 3.5 gives 4. The clamp keeps the conversion within
// int32_t.
EditResult GroupEditor::setInterval(double boxValue) {
    TobData* g = group();
    if (!g) return refused(EditRefusal::NoSelection);
    // The box holds at most two digits, so the rounded value always fits.
    g->Interval = static_cast<int32_t>(std::nearbyint(std::clamp(boxValue, -1e9, 1e9)));
    return changed();  // every key event counts as a change
}

EditResult GroupEditor::unitClicked(bool days) {
    // Remembered even when no group is shown, so that fillCycleControls can tell whether the
    // selection differs from the next group's unit.
    daysSelected_ = days;
    TobData* g = group();
    if (!g) return refused(EditRefusal::NoSelection);
    EditResult r;
    // Compared before the unit is overwritten below; clicking the unit already set reports no
    // change.
    if (days != (g->CycleUnit == kUnitDays)) {
        r.outcome = EditOutcome::Changed;
    }
    if (days) {
        g->CycleUnit = kUnitDays;
    } else {
        // Months are counted whole; holidays only matter when days are counted.
        g->CycleUnit = kUnitMonths;
        // Going back to days does not restore the rule; it stays 0 until the holiday box is
        // checked again.
        g->HolidayRule = 0;
    }
    return r;
}

EditResult GroupEditor::holidayClicked(bool checked) {
    TobData* g = group();
    if (!g) return refused(EditRefusal::NoSelection);
    const bool differs = checked ? g->HolidayRule == 0 : g->HolidayRule != 0;
    g->HolidayRule = checked ? 1 : 0;
    return differs ? changed() : unchanged();
}

EditResult GroupEditor::setStartDate(Date d) {
    TobData* g = group();
    if (!g) return refused(EditRefusal::NoSelection);
    // Taken before the assignment, so choosing the same date again does not count as a change.
    const bool differs = g->StartDate != d;
    g->StartDate = d;
    return differs ? changed() : unchanged();
}

}  // namespace rotamint
