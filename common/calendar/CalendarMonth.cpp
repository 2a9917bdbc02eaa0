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
    const int32_t base = yearOf(ym) * 10000 + monthOf(ym) * 100;
    return base + 1 <= store.CalLastYmd && base + daysIn(ym) >= store.CalFirstYmd;
}

}  // namespace

bool DayCheck(const Store& store, Date date) {
    const int32_t d = date.ymd();
    return store.CalFirstYmd <= d && d <= store.CalLastYmd;
}

std::optional<int> KhnLink(const Store& store, Date date) {
    const int32_t d = date.ymd();
    for (int i = 0; i <= store.CalMax; ++i)
        if (store.CalTable[at(i)].Ymd >= d) return i;
    return std::nullopt;
}

std::string countText(int n) { return n == 0 ? std::string() : std::to_string(n); }

// ---- CalendarIndex ----------------------------------------------------------------------------

CalendarIndex::CalendarIndex(const Store& store) : store_(&store), days_(store) {
    const int n = store.CalMax + 1;
    if (n <= 0) return;
    if (days_.consecutive()) {
        firstSerial_ = Date::fromYmd(store.CalTable[0].Ymd)->serial();
        return;
    }
    std::vector<std::pair<int32_t, bool>> entries;
    entries.reserve(at(n));
    for (int i = 0; i < n; ++i) entries.emplace_back(store.CalTable[at(i)].Ymd, store.CalTable[at(i)].Holiday != 0);
    std::sort(entries.begin(), entries.end());
    sortedYmd_.reserve(at(n));
    holidayPrefix_.assign(at(n) + 1, 0);
    for (int i = 0; i < n; ++i) {
        sortedYmd_.push_back(entries[at(i)].first);
        holidayPrefix_[at(i) + 1] = holidayPrefix_[at(i)] + (entries[at(i)].second ? 1 : 0);
    }
}

std::optional<int> CalendarIndex::entryOf(Date date) const {
    if (!days_.isLoaded(date)) return std::nullopt;
    return days_.position(date);
}

DayCounts CalendarIndex::countBetween(Date from, Date until) const {
    if (until <= from || store_->CalMax < 0) return {};
    if (days_.consecutive()) {
        const int64_t n = store_->CalMax + 1;
        auto position = [&](Date d) { return static_cast<int>(std::clamp<int64_t>(int64_t{d.serial()} - firstSerial_, 0, n)); };
        const int s = position(from), e = position(until);
        if (e <= s) return {};
        const auto working = static_cast<int>(days_.countedDays(s, e - 1, true));
        return {e - s - working, working};
    }
    // Dates and Ymd values share their order, so the range is one run of the sorted values.
    auto rank = [&](Date d) {
        return static_cast<size_t>(std::lower_bound(sortedYmd_.begin(), sortedYmd_.end(), d.ymd()) - sortedYmd_.begin());
    };
    const size_t s = rank(from), e = rank(until);
    const int holidays = holidayPrefix_[e] - holidayPrefix_[s];
    return {holidays, static_cast<int>(e - s) - holidays};
}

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
    index_ = CalendarIndex(store_);
    fill();
    return std::any_of(cells_.begin(), cells_.end(), [](const MonthCell& c) { return c.togglable(); });
}

void CalendarMonth::fill() {
    cells_.fill(MonthCell{});
    if (!shown_) return;
    const Date first = firstDay(*shown_);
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
    if (cell < 0 || cell >= kMonthCells || cells_[at(cell)].blank()) return {};
    const MonthCell& c = cells_[at(cell)];
    const char* state = !c.togglable() ? "カレンダー外" : c.holiday ? "休日" : "稼働日";
    return sj(std::to_string(yearOf(*shown_)) + "年" + std::to_string(monthOf(*shown_)) + "月" +
              std::to_string(c.day) + "日 " + state);
}

DayCounts CalendarMonth::monthCounts() const {
    if (!shown_) return {};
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

bool CalendarMonth::toggle(int cell) {
    if (cell < 0 || cell >= kMonthCells || !cells_[at(cell)].togglable()) return false;
    int32_t& flag = store_.CalTable[at(*cells_[at(cell)].entry)].Holiday;
    flag = flag == 0 ? 1 : 0;
    index_ = CalendarIndex(store_);
    fill();
    return true;
}

}  // namespace rotamint
