// The substitutes' windows at full capacity with 10 000 substitutes (99 groups x 99 rows, 1000
// members): 代理一覧 opened first and again, an entry removed from it, undo and redo in the group
// editor while it is open, and the first showing of the substitute and swap dialogs (their
// combo boxes hold the 1000 names). Each followed by the pending events, as the event loop runs
// them before the user sees the result. The target is 16 ms of CPU per action.
//   QT_QPA_PLATFORM=offscreen build/bench/rotamint_substitutes_bench
// (ROTAMINT_BENCH_SUBSTITUTES sets another count.)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <cstdlib>

#include "FullWindow.h"
#include "StoreListModels.h"
#include "SubstituteDialogs.h"
#include "calendar/Clock.h"
#include "substitutes/Substitutes.h"

using namespace rotamint;
using bench::FullWindow;
using bench::settle;

namespace {

constexpr int kDutyTab = 0, kGroupsTab = 2;

void click(QWidget* root, const char* name) {
    root->findChild<QPushButton*>(QLatin1String(name))->click();
    settle();
}

SubstituteListDialog* list(FullWindow& win) { return win.find<SubstituteListDialog>("SubstituteList"); }

// A window on the group editor with 代理一覧 open beside it.
FullWindow& groupsWithList() {
    static FullWindow win(kDutyTab);
    static const bool opened = [] {
        click(win.w.get(), "SubListButton");
        win.showTab(kGroupsTab);
        win.w->activateWindow();
        settle();
        return true;
    }();
    (void)opened;
    return win;
}

// A new window on the view by duty, then 代理一覧 clicked: the list and its model are made.
void BM_SubListFirstOpen(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto win = std::make_unique<FullWindow>(kDutyTab);
        state.ResumeTiming();
        click(win->w.get(), "SubListButton");
        state.PauseTiming();
        win.reset();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SubListFirstOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

// Closed and opened again: the model only checks the store.
void BM_SubListLaterOpen(benchmark::State& state) {
    static FullWindow win(kDutyTab);
    click(win.w.get(), "SubListButton");
    for (auto _ : state) {
        state.PauseTiming();
        list(win)->close();
        settle();
        state.ResumeTiming();
        click(win.w.get(), "SubListButton");
    }
    state.counters["lines"] = list(win)->findChild<QTableView*>(QStringLiteral("SubTable"))->model()->rowCount();
}
BENCHMARK(BM_SubListLaterOpen)->Unit(benchmark::kMillisecond);

// 削除 of the selected line (its question answered はい); the undo that brings it back runs
// untimed.
void BM_SubListRemove(benchmark::State& state) {
    FullWindow& win = groupsWithList();
    for (auto _ : state) {
        win.boxes.answer(ui::BoxAnswer::Yes);
        click(list(win), "SubListRemove");
        state.PauseTiming();
        click(win.w.get(), "GroupsUndo");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SubListRemove)->Unit(benchmark::kMillisecond);

// Undo and redo of 班削除 in the group editor while the list is open: the duties of the group's
// substitutes may change, the list's model is synced. The other one of the pair runs untimed.
void rowDeleteStep(benchmark::State& state, bool timeUndo) {
    FullWindow& win = groupsWithList();
    click(win.w.get(), "Button9");
    for (auto _ : state) {
        if (!timeUndo) state.PauseTiming();
        click(win.w.get(), "GroupsUndo");
        if (!timeUndo) state.ResumeTiming();
        else state.PauseTiming();
        click(win.w.get(), "GroupsRedo");
        if (timeUndo) state.ResumeTiming();
    }
    click(win.w.get(), "GroupsUndo");
}
void BM_GroupUndoWithList(benchmark::State& state) { rowDeleteStep(state, true); }
void BM_GroupRedoWithList(benchmark::State& state) { rowDeleteStep(state, false); }
BENCHMARK(BM_GroupUndoWithList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupRedoWithList)->Unit(benchmark::kMillisecond);

// The entry dialog's first showing (0: 代理を立てる, 1: 交代), on the window's store and on list
// models of the 1000 names and 99 titles as the window shares them.
void BM_SubDialogFirstShow(benchmark::State& state) {
    FullWindow& win = groupsWithList();
    Store& store = win.w->store();
    StoreListModel members([&] { return memberNames(store); });
    StoreListModel groups([&] { return groupTitles(store); });
    members.sync();
    groups.sync();
    const auto mode = state.range(0) == 0 ? SubstituteDialog::Mode::Add : SubstituteDialog::Mode::Swap;
    SubstituteDialog::Values start;
    start.group = 3;
    start.absent = 12;
    start.from = start.to = start.returnDay = Clock::today();
    auto propose = [&store](int g, int a, int b, Date d) -> std::optional<Date> {
        try {
            return proposeReturnDay(store, g, a, b, d.addDays(1));
        } catch (...) {
            return std::nullopt;
        }
    };
    for (auto _ : state) {
        auto* dialog = new SubstituteDialog(win.w.get(), mode, &groups, &members, start, propose,
                                            [](const SubstituteDialog::Values&) { return false; });
        dialog->show();
        settle();
        state.PauseTiming();
        delete dialog;
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SubDialogFirstShow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("ROTAMINT_BENCH_SUBSTITUTES", "10000", 0);
    return bench::runWindowBenchmarks(argc, argv);
}
