#pragma once
// What the two views of the main window show, as data: one entry per shown row (every row with a
// non-empty duty name, groups in table order, rows in order), built for one date.
#include <optional>
#include <string>
#include <vector>

#include "Date.h"
#include "Store.h"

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
};

enum class PersonMark { None, OnDuty, NotStarted };

struct PersonViewRow {
    int group = 0;
    int row = 0;
    std::string title;
    std::string duty;
    PersonMark mark = PersonMark::None;
};

// Rows filled up to the first error; error holds its box text (Shift_JIS) when the refresh had to
// stop (a group whose cycle length is 0, ...). The window fills its frames with the rows it got,
// then shows the error.
template <class Row>
struct ViewResult {
    std::vector<Row> rows;
    std::optional<std::string> error;
};

ViewResult<DutyViewRow> dutyViewRows(const Store& store, Date date);
// memberIndex: 0-based index of the chosen member, -1 for none.
ViewResult<PersonViewRow> personViewRows(const Store& store, Date date, int memberIndex);

}  // namespace rotamint
