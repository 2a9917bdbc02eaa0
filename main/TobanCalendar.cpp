// The calendar editor of Tmain (tab カレンダー設定).
#include <QTimer>
#include <chrono>

#include "CalendarFile.h"
#include "CalendarMonth.h"
#include "Messages.h"
#include "Toban.h"

namespace rotamint {

struct Tmain::CalendarTab {
    std::optional<std::chrono::year_month> ShownMonth;  // none until a month lies in the calendar
    int KhnIndex = 0;  // calendar index of the shown month's first day
};

void Tmain::TabDeleter::operator()(CalendarTab* t) const { delete t; }

namespace {
Date firstDay(std::chrono::year_month m) {
    return Date::fromCivil(static_cast<int>(m.year()), static_cast<int>(static_cast<unsigned>(m.month())), 1);
}
}  // namespace

void Tmain::buildCalendarTab(QWidget*) { calendar_.reset(new CalendarTab); }

// Shows the month of a date, when that month's first day lies in the loaded calendar.
void Tmain::Deco(Date date) {
    const Date first = Date::fromCivil(date.year(), date.month(), 1);
    if (!DayCheck(*store_, first)) return;
    calendar_->ShownMonth = std::chrono::year{date.year()} / std::chrono::month{static_cast<unsigned>(date.month())};
    KhnLink(first);
    CalRead(first);
}

void Tmain::KhnLink(Date date) {
    if (const auto index = rotamint::KhnLink(*store_, date)) {
        calendar_->KhnIndex = *index;
        return;
    }
    showError(msg::calendarLoad());
    calendar_->KhnIndex = store_->CalMax < 0 ? 0 : store_->CalMax;
    // Through the normal closing path: unsaved changes are still offered, and Cancel keeps the window.
    QTimer::singleShot(0, this, [this] { close(); });
}

void Tmain::CalRead(Date) {}

void Tmain::calendarReloaded() {
    if (!calendar_->ShownMonth) return;
    const Date first = firstDay(*calendar_->ShownMonth);
    KhnLink(first);
    CalRead(first);
}

}  // namespace rotamint
