#pragma once
// What the two views of the main window show, as data: one entry per shown row (every row with a
// non-empty duty name, groups in table order, rows in order), built for one date.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/Date.h"
#include "store/Store.h"
#include "substitutes/Substitutes.h"
#include "text/TextEncoding.h"

namespace rotamint {

// Number of rows the views show: rows with a non-empty duty name over groups 0..TobCount-1.
int shownRowCount(const Store& store);

struct DutyViewRow {
    int group = 0;
    int row = 0;               // the row's real index within its group
    bool beforeStart = false;  // the date lies before the group's start
    int team = -1;             // team row holding the duty (-1 before the start)
    std::string title;         // Shift_JIS, as every text here
    std::string duty;
    std::string teamName;      // empty before the start (the window shows its own text)
    std::vector<std::string> memberNames;
    // The places in the team's list whose member is away that day, taken by a substitute: the
    // name at `position` of memberNames then reads "B（A の代理）" (coverNameText). Empty when
    // no substitute touches the row.
    struct Place {
        int position = 0;
        int64_t absent = 0, cover = 0;  // member numbers
        bool operator==(const Place&) const = default;
    };
    std::vector<Place> substitutes;
    // Day unit, date not among the loaded calendar days: no team can be told; teamName holds
    // "カレンダー範囲外です", team is -1 and there are no members.
    bool outsideCalendar = false;

    bool operator==(const DutyViewRow&) const = default;
};

// The team panel's text: the team's name, "開始日以前です" or "カレンダー範囲外です" (Shift_JIS).
const std::string& dutyTeamText(const DutyViewRow& row);

// Covering: the member serves in someone's place (a substitute); Away: the member's team holds
// the duty but someone serves in the member's place.
enum class PersonMark { None, OnDuty, NotStarted, Covering, Away };

struct PersonViewRow {
    int group = 0;
    int row = 0;
    std::string title;
    std::string duty;
    PersonMark mark = PersonMark::None;
    // Covering: the member covered for; Away: the member who serves instead (numbers).
    int64_t other = 0;
    // Day unit, date not among the loaded calendar days: mark is None, and the panel should say
    // so (personMarkText) rather than look like "not on duty".
    bool outsideCalendar = false;

    bool operator==(const PersonViewRow&) const = default;
};

// The mark panel's text: "当番", "開始前", "範囲外", "代理" (covering), "代理あり" (away) or
// empty (Shift_JIS).
const std::string& personMarkText(const PersonViewRow& row);
// Whom a substitute mark is about, for the panel's tooltip and screen readers: Covering "<A> の
//代理で当番", Away "<B> が代理で当番" (Shift_JIS); empty for the other marks.
std::string personMarkDetail(const Store& store, const PersonViewRow& row);

// Rows filled up to the first error; error holds its box text (Shift_JIS) when the refresh had to
// stop (a group whose cycle length is 0, ...). The window fills its frames with the rows it got,
// then shows the error.
template <class Row>
struct ViewResult {
    std::vector<Row> rows;
    std::optional<std::string> error;
    // With an error: the row where the refresh stopped, its title and duty only (they are known
    // before the rotation is asked; the team is not).
    std::optional<Row> stopped;
};

// Later: the rows carry no texts of the store and no substitutes, only where they come from
// (group, row, team) and their marks: copying titles, duties and names, and looking up who is
// away, cost most of a refresh of thousands of rows. The window asks withStoreTexts for the rows
// it shows. The lists are still read, so a list that is not numbers stops the refresh as it would
// with the names.
enum class MemberNames { Now, Later };
ViewResult<DutyViewRow> dutyViewRows(const Store& store, Date date, MemberNames names = MemberNames::Now);
// The member names of a row's team, as dutyViewRows would have given them; none when the row has
// no team or the store no longer has it.
std::vector<std::string> dutyMemberNames(const Store& store, const DutyViewRow& row);
// A row of a Later refresh of `date` with its title, duty, team name, substitutes and member
// names read from the store, as a refresh with MemberNames::Now gives them. subs: an index of
// the store's substitutes that holds the date (made once for all the rows in view).
DutyViewRow withStoreTexts(const Store& store, const DutyViewRow& row, const SubIndex& subs, Date date);
// memberIndex: 0-based index of the chosen member, -1 for none.
ViewResult<PersonViewRow> personViewRows(const Store& store, Date date, int memberIndex);

// The rows of the view by duty as text, built straight from the store without the rows
// (rotamint-cli on-duty): tab-separated lines ending in LF, one per row before the first error:
// title, duty, team text, then one field per member name ("開始日以前です" before the start, with
// no member fields; a substitute as "B（A の代理）" in A's place).
// Shift_JIS. Handed to sink in pieces of whole lines (about 64 KiB each) as
// they are made; returns the error that stopped them.
std::optional<std::string> writeOnDutyText(const Store& store, Date date,
                                           const std::function<void(std::string_view)>& sink);
// The same lines in UTF-8, CR and CR LF turned into LF: byte for byte what converting
// writeOnDutyText's text with toUtf8Stream(text, sink, true) gives, at a fraction of the cost.
std::optional<std::string> writeOnDutyUtf8(const Store& store, Date date,
                                           const std::function<void(std::string_view)>& sink);
// The error writeOnDutyText would return, found by the same walk without making the text, so that
// a caller printing all or nothing can stream the lines once this says none fails.
std::optional<std::string> onDutyTextError(const Store& store, Date date);
// All or nothing, for a caller that prints the lines as they come (rotamint-cli on-duty): when a
// row would fail, sink gets nothing and the error comes back; otherwise every line, as
// writeOnDutyText (Cp932) or writeOnDutyUtf8 (Utf8) writes them. Each group's rotation and each
// list are checked once before the first line, and the lines take what the check found.
std::optional<std::string> writeWholeOnDuty(const Store& store, Date date, TextEncoding encoding,
                                            const std::function<void(std::string_view)>& sink);

}  // namespace rotamint
