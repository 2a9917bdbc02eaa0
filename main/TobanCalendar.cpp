// The calendar editor of Tmain (tab カレンダー設定): one month of day cells under the weekday
// headers, the month and year steps, and the day counts. The month, its cells, the toggle and
// the counts are the core's CalendarMonth; this file draws them and turns clicks and keys into
// its calls.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <chrono>

#include "AppSetup.h"
#include "CalendarForm.h"
#include "calendar/CalendarMonth.h"
#include "calendar/Clock.h"
#include "DatePicker.h"
#include "DayCell.h"
#include "FramePanels.h"
#include "text/Messages.h"
#include "TabOrder.h"
#include "Toban.h"
#include "UiText.h"

namespace rotamint {

// The form's controls, and the tab's own state.
struct Tmain::CalendarTab : CalendarForm {
    explicit CalendarTab(Store& store) : month(store) {}

    CalendarMonth month;
    // The month reads a calendar index built from the table; the first load of the table comes
    // after the tab is built, so the first showing builds it again.
    bool indexBuilt = false;
    // The cell that takes the keyboard: a Tab into the grid lands on it, arrows move it.
    int current = -1;
};

void Tmain::TabDeleter::operator()(CalendarTab* t) const { delete t; }

namespace {

// The keys that move between the days; nullopt for any other.
std::optional<CellKey> cellKey(int key) {
    switch (key) {
        case Qt::Key_Left: return CellKey::Left;
        case Qt::Key_Right: return CellKey::Right;
        case Qt::Key_Up: return CellKey::Up;
        case Qt::Key_Down: return CellKey::Down;
        case Qt::Key_Home: return CellKey::Home;
        case Qt::Key_End: return CellKey::End;
        default: return std::nullopt;
    }
}

}  // namespace

void Tmain::buildCalendarTab(const EditorPage& editorPage) {
    QWidget* page = editorPage.page;
    calendar_.reset(new CalendarTab(*store_));
    CalendarTab& t = *calendar_;

    t.setupUi(page);

    for (int i = 0; i < kMonthCells; ++i) {
        DayCell* cell = t.Cal[static_cast<size_t>(i)];
        connect(cell, &QAbstractButton::clicked, this, [this, i] { PanelClick(i); });
        cell->onDoubleClick = [this, i] { PanelDblClick(i); };
        cell->onFocus = [this, i] {
            // Only the focused cell stays in the Tab chain.
            CalendarTab& ct = *calendar_;
            ct.current = i;
            for (int c = 0; c < kMonthCells; ++c)
                ct.Cal[static_cast<size_t>(c)]->setFocusPolicy(c == i ? Qt::StrongFocus : Qt::ClickFocus);
        };
        cell->onKey = [this, i](int key) {
            switch (key) {
                case Qt::Key_PageUp: stepMonth(static_cast<int>(MonthStep::MonthBack)); return true;
                case Qt::Key_PageDown: stepMonth(static_cast<int>(MonthStep::MonthForward)); return true;
                default: break;
            }
            const std::optional<CellKey> k = cellKey(key);
            if (!k) return false;
            calendar_->Cal[static_cast<size_t>(calendar_->month.cellAfter(i, *k))]->setFocus(Qt::TabFocusReason);
            return true;
        };
    }

    // Tab order: the steps, the grid (its one current cell), the chosen date, the save bar.
    std::vector<QWidget*> order = t.tabStops();
    order.insert(order.end(), {editorPage.save, editorPage.reload, editorPage.undo, editorPage.redo});
    keepTabOrder(page, order);

    connect(t.NenMae, &QPushButton::clicked, this, &Tmain::NenMaeClick);
    connect(t.TukiMae, &QPushButton::clicked, this, &Tmain::TukiMaeClick);
    connect(t.TukiTugi, &QPushButton::clicked, this, &Tmain::TukiTugiClick);
    connect(t.NenTugi, &QPushButton::clicked, this, &Tmain::NenTugiClick);
    connect(t.DateTimePicker3, &QDateEdit::dateChanged, this, &Tmain::DateTimePicker3Change);
}

// Shows the month of a date; when the calendar does not reach it, the loaded month nearest to
// it, so that the editor always has a month to edit while any day is loaded.
void Tmain::Deco(Date date) {
    CalendarTab& t = *calendar_;
    if (!t.indexBuilt) {
        t.month.calendarReloaded();
        t.indexBuilt = true;
    }
    t.current = -1;
    t.month.showNearest(date);
    CalRead();
}

void Tmain::CalRead() {
    CalendarTab& t = *calendar_;
    const CalendarMonth& m = t.month;
    t.current = m.keyboardCell(t.current, Clock::today());
    for (int c = 0; c < kMonthCells; ++c) {
        const MonthCell& mc = m.cells()[static_cast<size_t>(c)];
        DayCell* cell = t.Cal[static_cast<size_t>(c)];
        cell->showDay(mc.day, mc.blank()        ? DayCell::Look::Blank
                              : !mc.togglable() ? DayCell::Look::Outside
                              : mc.holiday      ? DayCell::Look::Holiday
                                                : DayCell::Look::Working);
        cell->setAccessibleName(ui::fromSj(m.cellDescription(c)));
        cell->setFocusPolicy(c == t.current ? Qt::StrongFocus : Qt::ClickFocus);
    }
    setPanelText(t.title1, ui::fromSj(m.title()));
    t.title1->setAccessibleName(m.shownMonth() ? t.title1->text() : QStringLiteral("表示する月がありません"));
    const DayCounts month = m.monthCounts(), year = m.yearCounts();
    const int values[4] = {month.holidays, month.workingDays, year.holidays, year.workingDays};
    for (int n = 0; n < 4; ++n) {
        QLabel* v = t.CalD[static_cast<size_t>(n)];
        v->setText(QString::fromStdString(countText(values[n])));
        v->setAccessibleName(QStringLiteral("%1 %2日").arg(CalendarForm::spokenCount(n)).arg(values[n]));
    }
    SiteiNen();
}

void Tmain::SiteiNen() {
    CalendarTab& t = *calendar_;
    const DayCounts c = t.month.SiteiNen(t.DateTimePicker3->date());
    const int values[2] = {c.holidays, c.workingDays};
    for (int n = 0; n < 2; ++n) {
        QLabel* v = t.CalD[static_cast<size_t>(n + 4)];
        v->setText(QString::fromStdString(countText(values[n])));
        v->setAccessibleName(QStringLiteral("%1 %2日").arg(CalendarForm::spokenCount(n + 4)).arg(values[n]));
    }
}

// After the calendar was read again (the reload button, or No in the guard): the same month,
// mapped onto the days as they now are. When the file no longer reaches that month's first day,
// the data are not what the window was showing: it says so and closes through the normal
// closing path (unsaved changes of the other stores are still offered; Cancel keeps it open,
// with the month's days greyed out).
void Tmain::calendarReloaded() {
    CalendarTab& t = *calendar_;
    t.month.calendarReloaded();
    t.indexBuilt = true;
    if (!t.month.shownMonth()) t.month.showNearest(Clock::today());
    CalRead();
    if (const auto first = t.month.shownFirstDay()) {
        if (!rotamint::KhnLink(*store_, *first)) {
            showError(msg::calendarLoad());
            QTimer::singleShot(0, this, [this] { close(); });
        }
    }
}

// Only a day of the loaded calendar turns; anything else would be a change that is never saved.
void Tmain::PanelClick(int cell) {
    CalendarTab& t = *calendar_;
    recordIn(StoreId::Calendar, QStringLiteral("休日の切り替え"), [&] {
        if (!t.month.toggle(cell)) return;
        markChanged(StoreId::Calendar);
        t.current = cell;
        CalRead();
    });
}

// ---- undo and redo ----------------------------------------------------------------------

Tmain::HistoryPlace Tmain::calendarPlace() const {
    const CalendarTab& t = *calendar_;
    const auto first = t.month.shownFirstDay();
    if (!first) return {};
    return {first->serial(), t.current};
}

// The month of the step, its day with the keyboard; the counts from the table as it now is.
void Tmain::showCalendarStep(HistoryPlace place) {
    CalendarTab& t = *calendar_;
    t.month.calendarReloaded();
    t.indexBuilt = true;
    if (place.a >= 0) t.month.Deco(Date(place.a));
    t.current = place.b;
    CalRead();
}

void Tmain::PanelDblClick(int cell) { PanelClick(cell); }

void Tmain::stepMonth(int step) {
    CalendarTab& t = *calendar_;
    // The keyboard stays on the same day of the month, or the last day of a shorter month.
    const bool hadFocus = t.current >= 0 && t.Cal[static_cast<size_t>(t.current)]->hasFocus();
    const int day = t.current >= 0 ? t.month.cells()[static_cast<size_t>(t.current)].day : 0;
    if (!t.month.step(static_cast<MonthStep>(step))) return;
    t.current = day > 0 ? t.month.cellOfDayOrBefore(day) : -1;
    CalRead();
    if (hadFocus && t.current >= 0) t.Cal[static_cast<size_t>(t.current)]->setFocus(Qt::TabFocusReason);
}

void Tmain::NenMaeClick() { stepMonth(static_cast<int>(MonthStep::YearBack)); }
void Tmain::TukiMaeClick() { stepMonth(static_cast<int>(MonthStep::MonthBack)); }
void Tmain::TukiTugiClick() { stepMonth(static_cast<int>(MonthStep::MonthForward)); }
void Tmain::NenTugiClick() { stepMonth(static_cast<int>(MonthStep::YearForward)); }

void Tmain::DateTimePicker3Change() {
    if (!LoadFailed) SiteiNen();
}

}  // namespace rotamint
