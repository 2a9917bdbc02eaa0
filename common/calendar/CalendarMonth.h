#pragma once
// The calendar editor's month: the 42 day cells of one month, the steps by month and year, the
// day counts, the holiday toggle, and where the keyboard goes in the grid. The lookups of a date
// in the loaded days are CalendarLookup.h.
//
//   CalendarMonth month(store);              // no month shown yet
//   month.Deco(today);                       // shows today's month if the calendar has it
//   month.step(MonthStep::MonthForward);     // false (and nothing changes) past the calendar
//   for (int i = 0; i < kMonthCells; ++i)    // cell i is "Cal" + (i + 1): row i / 7, column i % 7
//       paint(i, month.cells()[i]);
//   month.toggle(i);                         // false for a blank cell or a day not loaded
//   countText(month.monthCounts().holidays); // "" for 0
//
// Cells map to calendar entries by date, so a day is toggled in the entry that holds that very
// date. The counts come from a CalendarIndex built once per calendar load or change.
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "calendar/CalendarLookup.h"
#include "store/Store.h"

namespace rotamint {

// A count as its panel shows it: decimal, and nothing at all for 0.
std::string countText(int n);

inline constexpr int kMonthCells = 42;  // six rows of seven days, Sunday first

struct MonthCell {
    int day = 0;               // day of the month, 0 for a blank cell
    std::optional<int> entry;  // the calendar entry of this day; nullopt when the day is not loaded
    bool holiday = false;      // that entry's flag is not 0 (false for a day not loaded)
    bool blank() const { return day == 0; }
    // Only a loaded day can be toggled: a change anywhere else would never be saved.
    bool togglable() const { return entry.has_value(); }
};

// "＜年", "＜月", "月＞", "年＞".
enum class MonthStep { YearBack, MonthBack, MonthForward, YearForward };

// The keys that move the keyboard between the days of the grid: arrows, Home, End.
enum class CellKey { Left, Right, Up, Down, Home, End };

class CalendarMonth {
public:
    using Cells = std::array<MonthCell, kMonthCells>;

    // Keeps a reference to the store, which must outlive it.
    explicit CalendarMonth(Store& store);

    // Shows the month that contains the date, provided some day of that month lies inside the
    // loaded days (CalFirstYmd..CalLastYmd); otherwise nothing changes. Returns whether it did.
    bool Deco(Date date);
    // Shows the month of the date or, when the calendar does not reach that month, the loaded
    // month nearest to it (the first one for an earlier date, the last one for a later date), so
    // that an editor opened on a day outside the calendar still shows something to edit.
    // False only when no day is loaded.
    bool showNearest(Date date);
    // The same month one year earlier, the previous month, the next month, the same month one
    // year later, when the calendar has it. Nothing changes while no month is shown.
    bool step(MonthStep step);
    // After the calendar was loaded again: rebuilds the index and the shown month's cells.
    // Returns whether the shown month still has loaded days (false also when none is shown);
    // its cells then map to nothing and cannot be toggled.
    bool calendarReloaded();

    std::optional<std::chrono::year_month> shownMonth() const { return shown_; }
    // The first day of the shown month; nullopt when no month is shown.
    std::optional<Date> shownFirstDay() const;
    const Cells& cells() const { return cells_; }
    // "2005年4月" (Shift_JIS); empty while no month is shown.
    std::string title() const;
    // "2005年4月11日 休日", "… 稼働日" or "… カレンダー外" (Shift_JIS), the name a screen reader
    // speaks for a cell; empty for a blank cell.
    std::string cellDescription(int cell) const;

    // The loaded days of the shown month and of its calendar year; zero while none is shown.
    DayCounts monthCounts() const;
    DayCounts yearCounts() const;
    // The loaded days from the chosen date up to and including the day before its anniversary
    // (for 29 February, up to 28 February of the next year).
    DayCounts SiteiNen(Date chosen) const;

    // Turns a loaded day (cell 0..41) from a working day into a holiday or back, in the store;
    // the cells and counts follow. Returns false, changing nothing, for a blank cell or a day
    // that is not loaded.
    bool toggle(int cell);

    // The keyboard in the grid: one cell at a time takes it, always a day that can be toggled.
    // From a cell, the neighbouring day, the same day a week away, or the month's first or last
    // day, passing over days that cannot be toggled in the direction of the move; at the edge of
    // the month it stays where it is.
    int cellAfter(int cell, CellKey key) const;
    // The cell that takes the keyboard once the month is shown: `current` while it can be
    // toggled, else today's cell when today lies in the month and can be toggled, else the
    // first day that can be; -1 when the month has none.
    int keyboardCell(int current, Date today) const;
    // After a step to another month: the same day of the month, or the last day before it that
    // can be toggled (the 31st becomes the 30th); -1 when there is none.
    int cellOfDayOrBefore(int day) const;

    const CalendarIndex& index() const { return index_; }

private:
    void fill();

    Store& store_;
    CalendarIndex index_;
    std::optional<std::chrono::year_month> shown_;
    Cells cells_{};
};

}  // namespace rotamint
