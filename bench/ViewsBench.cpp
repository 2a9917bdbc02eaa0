// The main window's views at full capacity (99 groups x 99 rows, teams of 10, 1000 members, a
// 15000-day calendar): a rebuild of the view by duty (the number of rows changes), a change of
// date, and a page of scrolling, each followed by the pending events (layout, repaint) as the
// event loop runs them before the user sees the result. Wall and CPU time side by side.
//   QT_QPA_PLATFORM=offscreen build/bench/rotamint_views_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include "DatePicker.h"
#include "FullWindow.h"
#include "views/ViewRows.h"

using namespace rotamint;

namespace {

struct Window : bench::FullWindow {
    ui::DatePicker* picker() { return find<ui::DatePicker>("DateTimePicker1"); }
    QScrollArea* box() { return find<QScrollArea>("ScrollBox2"); }
};

Window& window() {
    static Window win;
    return win;
}

void BM_DutyViewRebuild(benchmark::State& state) {
    Window& win = window();
    std::string& name = win.w->store().TobTable[0].TobanNames[0];
    const std::string kept = name;
    for (auto _ : state) {
        name = name.empty() ? kept : std::string();
        win.w->TobanView1();
        QCoreApplication::processEvents();
    }
    name = kept;
    state.counters["rows"] = shownRowCount(win.w->store());
}
BENCHMARK(BM_DutyViewRebuild)->Unit(benchmark::kMillisecond);

void BM_DutyViewDateChange(benchmark::State& state) {
    Window& win = window();
    win.w->TobanView1();
    int day = 0;
    for (auto _ : state) {
        // As a user's key or wheel changes it: the picker's signal runs the window's handler.
        const Date d = Date::fromCivil(2030, 6, 3 + (day++ % 20));
        win.picker()->setDate(d);
        emit win.picker()->dateEdited(d);
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = shownRowCount(win.w->store());
}
BENCHMARK(BM_DutyViewDateChange)->Unit(benchmark::kMillisecond);

// One page down the rows, round the whole list.
void BM_DutyViewScrollPage(benchmark::State& state) {
    Window& win = window();
    QScrollBar* bar = win.box()->verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_DutyViewScrollPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWindowBenchmarks(argc, argv); }
