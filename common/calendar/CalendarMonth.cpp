/*
 * Lays one month out on a 42-cell grid and edits the store's holiday flags through it. Deco,
 * showNearest and step choose the month; fill then rebuilds the cells, asking index_ for the entry
 * of each day. Texts, counts and keyboard moves are answered from shown_, cells_ and index_
 * without changing them. Any change to the store's calendar must therefore be followed by a new
 * index and then fill: toggle does this itself, and calendarReloaded does it after a change made
 * elsewhere.
 */
#include "calendar/CalendarMonth.h"

#include <algorithm>

#include "text/Codec.h"

namespace rotamint {
namespace {
namespace ch = std::chrono;

size_t at(int i) { return static_cast<size_t>(i); }

int yearOf(ch::year_month ym) { return static_cast<int>(ym.year()); }
int monthOf(ch::year_month ym) { return static_cast<int>(static_cast<unsigned>(ym.month())); }
int daysIn(ch::year_month ym) { return static_cast<int>(static_cast<unsigned>((ym / ch::last).day())); }
Date firstDay(ch::year_month ym) { return Date::fromCivil(yearOf(ym), monthOf(ym), 1); }
Date dateOf(ch::year_month_day d) {
    return Date::fromCivil(static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
                           static_cast<int>(static_cast<unsigned>(d.day())));
}

// Whether some day of the month lies inside CalFirstYmd..CalLastYmd. A calendar may start or
// end inside a month; that month is shown with its days outside the calendar left untoggleable.
bool hasLoadedDays(const Store& store, ch::year_month ym) {
    if (store.CalMax < 0 || !ym.ok() || yearOf(ym) < 1 || yearOf(ym) > 9999) return false;
    // For April 2005 base is 20050400, so the month spans 20050401 to 20050430 and overlaps a
    // calendar that starts on 20050411. Only the two bounds are compared: a month lying in a gap
    // of the calendar passes too, with no cell that can be toggled.
    const int32_t base = yearOf(ym) * 10000 + monthOf(ym) * 100;
    return base + 1 <= store.CalLastYmd && base + daysIn(ym) >= store.CalFirstYmd;
}

}  // namespace

std::string countText(int n) { return n == 0 ? std::string() : std::to_string(n); }

// ---- CalendarMonth ----------------------------------------------------------------------------

CalendarMonth::CalendarMonth(Store& store) : store_(store), index_(store) {}

bool CalendarMonth::Deco(Date date) {
    const ch::year_month_day c = date.civil();
    const ch::year_month ym{c.year(), c.month()};
    if (!hasLoadedDays(store_, ym)) return false;
    shown_ = ym;
    fill();
    return true;
}

bool CalendarMonth::showNearest(Date date) {
    if (Deco(date)) return true;
    if (store_.CalMax < 0) return false;
    const int32_t edge = date.ymd() < store_.CalFirstYmd ? store_.CalFirstYmd : store_.CalLastYmd;
    const std::optional<Date> d = Date::fromYmd(edge);
    return d && Deco(*d);
}

bool CalendarMonth::step(MonthStep step) {
    if (!shown_) return false;
    // Works on a copy, so a refused step leaves shown_ and the cells as they were. Month steps
    // carry into the year: one month back from January 2005 is December 2004.
    ch::year_month ym = *shown_;
    switch (step) {
        case MonthStep::YearBack: ym -= ch::years{1}; break;
        case MonthStep::MonthBack: ym -= ch::months{1}; break;
        case MonthStep::MonthForward: ym += ch::months{1}; break;
        case MonthStep::YearForward: ym += ch::years{1}; break;
    }
    if (!hasLoadedDays(store_, ym)) return false;
    shown_ = ym;
    fill();
    return true;
}

bool CalendarMonth::calendarReloaded() {
    // The index comes first because fill reads the entries from it. shown_ is kept even when the
    // new calendar lacks that month.
    index_ = CalendarIndex(store_);
    fill();
    return std::any_of(cells_.begin(), cells_.end(), [](const MonthCell& c) { return c.togglable(); });
}

void CalendarMonth::fill() {
    cells_.fill(MonthCell{});
    if (!shown_) return;
    const Date first = firstDay(*shown_);
    // 1 April 2005 is a Friday, weekday 6, so lead is 5 and the 30th lands in cell 34. The largest
    // case, lead 6 with 31 days, ends at cell 36 and fits the grid.
    const int lead = first.weekday() - 1;  // Sunday is column 0
    for (int d = 1, n = daysIn(*shown_); d <= n; ++d) {
        MonthCell& cell = cells_[at(lead + d - 1)];
        cell.day = d;
        cell.entry = index_.entryOf(first.addDays(d - 1));
        cell.holiday = cell.entry && store_.CalTable[at(*cell.entry)].Holiday != 0;
    }
}

std::string CalendarMonth::title() const {
    if (!shown_) return {};
    return sj(std::to_string(yearOf(*shown_)) + "年" + std::to_string(monthOf(*shown_)) + "月");
}

std::string CalendarMonth::cellDescription(int cell) const {
    // fill leaves every cell blank while no month is shown, so getting past this test also means
    // that shown_ has a value.
    if (cell < 0 || cell >= kMonthCells || cells_[at(cell)].blank()) return {};
    const MonthCell& c = cells_[at(cell)];
    const char* state = !c.togglable() ? "カレンダー外" : c.holiday ? "休日" : "稼働日";
    return sj(std::to_string(yearOf(*shown_)) + "年" + std::to_string(monthOf(*shown_)) + "月" +
              std::to_string(c.day) + "日 " + state);
}

DayCounts CalendarMonth::monthCounts() const {
    if (!shown_) return {};
    // countBetween excludes its end, hence the first day of the next month; for December that is 1
    // January of the next year.
    return index_.countBetween(firstDay(*shown_), firstDay(*shown_ + ch::months{1}));
}

DayCounts CalendarMonth::yearCounts() const {
    if (!shown_) return {};
    const ch::year y = shown_->year();
    return index_.countBetween(firstDay(y / ch::January), firstDay((y + ch::years{1}) / ch::January));
}

DayCounts CalendarMonth::SiteiNen(Date chosen) const {
    const ch::year_month_day c = chosen.civil();
    ch::year_month_day until{c.year() + ch::years{1}, c.month(), c.day()};
    // 29 February has no anniversary: the window then ends with 28 February.
    if (!until.ok()) until = ch::year_month_day{until.year(), ch::March, ch::day{1}};
    return index_.countBetween(chosen, dateOf(until));
}

int CalendarMonth::cellAfter(int cell, CellKey key) const {
    if (cell < 0 || cell >= kMonthCells) return cell;
    int lastDay = 0;
    for (const MonthCell& c : cells_) lastDay = std::max(lastDay, c.day);
    const int day = cells_[at(cell)].day;
    int to = 0, step = 0;
    switch (key) {
        case CellKey::Left: to = day - 1; step = -1; break;
        case CellKey::Right: to = day + 1; step = 1; break;
        case CellKey::Up: to = day - 7; step = -7; break;
        case CellKey::Down: to = day + 7; step = 7; break;
        case CellKey::Home: to = 1; step = 1; break;
        case CellKey::End: to = lastDay; step = -1; break;
    }
    // A move repeats its own step until it meets a day that can be toggled. If the calendar starts
    // on the 11th, Home tries 1, 2 and so on up to 11, while Up from the 15th tries 8 and 1, runs
    // out of the month and returns the original cell.
    for (; to >= 1 && to <= lastDay; to += step)
        for (int c = 0; c < kMonthCells; ++c)
            if (cells_[at(c)].day == to && cells_[at(c)].togglable()) return c;
    return cell;
}

int CalendarMonth::keyboardCell(int current, Date today) const {
    auto usable = [this](int c) { return c >= 0 && c < kMonthCells && cells_[at(c)].togglable(); };
    if (usable(current)) return current;
    const ch::year_month_day t = today.civil();
    const bool todayShown = shown_ && *shown_ == ch::year_month{t.year(), t.month()};
    int first = -1;
    for (int c = 0; c < kMonthCells; ++c) {
        if (!usable(c)) continue;
        // Remembered but not returned yet, since today's cell may still follow and takes
        // precedence.
        if (first < 0) first = c;
        if (todayShown && cells_[at(c)].day == static_cast<int>(static_cast<unsigned>(t.day()))) return c;
    }
    return first;
}

int CalendarMonth::cellOfDayOrBefore(int day) const {
    int best = -1;
    for (int c = 0; c < kMonthCells; ++c)
        if (cells_[at(c)].togglable() && cells_[at(c)].day <= day) best = c;
    return best;
}

bool CalendarMonth::toggle(int cell) {
    if (cell < 0 || cell >= kMonthCells || !cells_[at(cell)].togglable()) return false;
    int32_t& flag = store_.CalTable[at(*cells_[at(cell)].entry)].Holiday;
    // Any value other than 0 counts as a holiday and becomes 0; the way back always writes 1. The
    // index must be rebuilt afterwards, or its counts would still reflect the old flag.
    flag = flag == 0 ? 1 : 0;
    index_ = CalendarIndex(store_);
    fill();
    return true;
}

std::optional<Date> CalendarMonth::shownFirstDay() const {
    if (!shown_) return std::nullopt;
    return firstDay(*shown_);
}

}  // namespace rotamint
