// The three editors at full capacity (99 groups x 99 rows, teams of 10, 1000 members, a
// 15000-day calendar): every action a user takes, each followed by the pending events (layout,
// repaint) as the event loop runs them before the user sees the result, and the first showing
// of the group editor in a new window. Wall and CPU time side by side; the target is 16 ms of
// CPU per action, one frame at 60 Hz.
//   QT_QPA_PLATFORM=offscreen build/bench/rotamint_editors_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "FullWindow.h"
#include "TobanEditFrame.h"

using namespace rotamint;
using bench::FullWindow;
using bench::settle;

namespace {

constexpr int kGroupsTab = 2, kMembersTab = 3, kCalendarTab = 4;

FullWindow& groupsWindow() {
    static FullWindow win(kGroupsTab);
    return win;
}
FullWindow& membersWindow() {
    static FullWindow win(kMembersTab);
    return win;
}
FullWindow& calendarWindow() {
    static FullWindow win(kCalendarTab);
    return win;
}

// The frame of a row near the top; the rows are scrolled to the top first (班追加 shows the
// last row).
TFrame1* rowFrame(FullWindow& win, int row) {
    auto* box = win.find<QScrollArea>("ScrollBox3");
    if (box->verticalScrollBar()->value() != 0) {
        box->verticalScrollBar()->setValue(0);
        settle();
    }
    return box->findChild<TFrame1*>(QStringLiteral("Frame1_%1").arg(row, 3, 10, QLatin1Char('0')));
}

// A key pressed and released, as a user types it.
void typeKey(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
}

void click(FullWindow& win, const char* button) { win.find<QPushButton>(button)->click(); }

// ---- group editor -----------------------------------------------------------------------

// A new window opened on the view by duty, then the group editor's tab clicked: its rows are
// built at this first showing.
void BM_GroupsFirstShow(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto win = std::make_unique<FullWindow>(0);
        state.ResumeTiming();
        win->showTab(kGroupsTab);
        state.PauseTiming();
        win.reset();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GroupsFirstShow)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same for the member and the calendar editor: the tab clicked in a new window.
void BM_EditorTabFirstShow(benchmark::State& state) {
    const int tab = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto win = std::make_unique<FullWindow>(0);
        state.ResumeTiming();
        win->showTab(tab);
        state.PauseTiming();
        win.reset();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorTabFirstShow)->Arg(kMembersTab)->Arg(kCalendarTab)->Unit(benchmark::kMillisecond)->Iterations(10);

// A later showing of the group editor: from the view by duty (rebuilt on its own show) and back.
void BM_GroupsLaterShow(benchmark::State& state) {
    FullWindow& win = groupsWindow();
    for (auto _ : state) {
        state.PauseTiming();
        win.showTab(0);
        state.ResumeTiming();
        win.showTab(kGroupsTab);
    }
}
BENCHMARK(BM_GroupsLaterShow)->Unit(benchmark::kMillisecond);

// Between two groups of 99 rows.
void BM_GroupChoose(benchmark::State& state) {
    FullWindow& win = groupsWindow();
    auto* list = win.find<QComboBox>("TobanList");
    int g = 0;
    for (auto _ : state) {
        g = g == 0 ? 1 : 0;
        list->setCurrentIndex(g);
        emit list->activated(g);
        settle();
    }
}
BENCHMARK(BM_GroupChoose)->Unit(benchmark::kMillisecond);

// 班削除 on a group of 99 rows (the frames are rebuilt for 98); 班追加 puts the row back untimed.
void BM_GroupRowDelete(benchmark::State& state) {
    FullWindow& win = groupsWindow();
    for (auto _ : state) {
        click(win, "Button9");
        settle();
        state.PauseTiming();
        click(win, "Button25");
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GroupRowDelete)->Unit(benchmark::kMillisecond);

// 班追加 on a group of 98 rows, which makes 99.
void BM_GroupRowAdd(benchmark::State& state) {
    FullWindow& win = groupsWindow();
    for (auto _ : state) {
        state.PauseTiming();
        click(win, "Button9");
        settle();
        state.ResumeTiming();
        click(win, "Button25");
        settle();
    }
}
BENCHMARK(BM_GroupRowAdd)->Unit(benchmark::kMillisecond);

// Undo and redo of 班削除 on a group of 99 rows, the keyboard in a row (the frames are rebuilt
// and the keyboard put back in the nearest row). The other one of the pair runs untimed.
void rowDeleteStep(benchmark::State& state, bool timeUndo) {
    FullWindow& win = groupsWindow();
    click(win, "Button9");
    settle();
    auto* undo = win.find<QPushButton>("GroupsUndo");
    auto* redo = win.find<QPushButton>("GroupsRedo");
    for (auto _ : state) {
        if (!timeUndo) state.PauseTiming();
        rowFrame(win, 1)->TobanName->setFocus();
        undo->click();
        settle();
        if (!timeUndo) state.ResumeTiming();
        else state.PauseTiming();
        rowFrame(win, 1)->TobanName->setFocus();
        redo->click();
        settle();
        if (timeUndo) state.ResumeTiming();
    }
    undo->click();
    settle();
}
void BM_GroupRowDeleteUndo(benchmark::State& state) { rowDeleteStep(state, true); }
void BM_GroupRowDeleteRedo(benchmark::State& state) { rowDeleteStep(state, false); }
BENCHMARK(BM_GroupRowDeleteUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupRowDeleteRedo)->Unit(benchmark::kMillisecond);

void BM_GroupRotateTeams(benchmark::State& state) {
    FullWindow& win = groupsWindow();
    for (auto _ : state) {
        click(win, "HanNext");
        settle();
    }
}
BENCHMARK(BM_GroupRotateTeams)->Unit(benchmark::kMillisecond);

void BM_GroupSwapDuties(benchmark::State& state) {
    FullWindow& win = groupsWindow();
    for (auto _ : state) {
        rowFrame(win, 0)->TobanDown->click();
        settle();
    }
}
BENCHMARK(BM_GroupSwapDuties)->Unit(benchmark::kMillisecond);

void BM_GroupSwapTeams(benchmark::State& state) {
    FullWindow& win = groupsWindow();
    for (auto _ : state) {
        rowFrame(win, 0)->HanDown->click();
        settle();
    }
}
BENCHMARK(BM_GroupSwapTeams)->Unit(benchmark::kMillisecond);

// One key pressed and released in a duty name: both store the name.
void BM_GroupDutyNameKey(benchmark::State& state) {
    FullWindow& win = groupsWindow();
    for (auto _ : state) {
        typeKey(rowFrame(win, 0)->TobanName, Qt::Key_End);
        settle();
    }
}
BENCHMARK(BM_GroupDutyNameKey)->Unit(benchmark::kMillisecond);

// 追加 of a member chosen in the picker to row 0's team; 除外 takes it out again untimed.
void BM_GroupMemberAdd(benchmark::State& state) {
    FullWindow& win = groupsWindow();
    auto* picker = win.find<QListView>("MemberList2");
    picker->selectionModel()->select(picker->model()->index(998, 0), QItemSelectionModel::ClearAndSelect);
    for (auto _ : state) {
        rowFrame(win, 0)->MemAdd->click();
        settle();
        state.PauseTiming();
        TFrame1* f = rowFrame(win, 0);
        f->HanMemList->setCurrentRow(f->HanMemList->count() - 1);
        f->MemDel->click();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GroupMemberAdd)->Unit(benchmark::kMillisecond);

void BM_GroupMemberRemove(benchmark::State& state) {
    FullWindow& win = groupsWindow();
    auto* picker = win.find<QListView>("MemberList2");
    picker->selectionModel()->select(picker->model()->index(998, 0), QItemSelectionModel::ClearAndSelect);
    for (auto _ : state) {
        state.PauseTiming();
        rowFrame(win, 0)->MemAdd->click();
        settle();
        TFrame1* f = rowFrame(win, 0);
        f->HanMemList->setCurrentRow(f->HanMemList->count() - 1);
        state.ResumeTiming();
        f->MemDel->click();
        settle();
    }
}
BENCHMARK(BM_GroupMemberRemove)->Unit(benchmark::kMillisecond);

// 変更 of the shown group's title: both group lists show the new one.
void BM_GroupRename(benchmark::State& state) {
    FullWindow& win = groupsWindow();
    auto* title = win.find<QLineEdit>("TobTitle");
    int n = 0;
    for (auto _ : state) {
        title->setText(QStringLiteral("改名%1").arg(n++ % 2));
        click(win, "Button18");
        settle();
    }
}
BENCHMARK(BM_GroupRename)->Unit(benchmark::kMillisecond);

// 削除 of the shown group of 99, its question answered はい; the file is read again untimed.
void BM_GroupDelete(benchmark::State& state) {
    FullWindow& win = groupsWindow();
    for (auto _ : state) {
        win.boxes.answer(ui::BoxAnswer::Yes);
        click(win, "Button26");
        settle();
        state.PauseTiming();
        click(win, "Button3");
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GroupDelete)->Unit(benchmark::kMillisecond)->Iterations(20);

// 追加 of a group when 98 are there; the file is read again untimed.
void BM_GroupAdd(benchmark::State& state) {
    FullWindow& win = groupsWindow();
    auto* title = win.find<QLineEdit>("TobTitle");
    for (auto _ : state) {
        state.PauseTiming();
        win.boxes.answer(ui::BoxAnswer::Yes);
        click(win, "Button26");
        settle();
        title->setText(QStringLiteral("新しいグループ"));
        state.ResumeTiming();
        click(win, "Button17");
        settle();
        state.PauseTiming();
        click(win, "Button3");
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GroupAdd)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_GroupCycleKey(benchmark::State& state) {
    FullWindow& win = groupsWindow();
    for (auto _ : state) {
        typeKey(win.find<QWidget>("Cycle1"), Qt::Key_Up);
        settle();
    }
}
BENCHMARK(BM_GroupCycleKey)->Unit(benchmark::kMillisecond);

void BM_GroupHolidayRule(benchmark::State& state) {
    FullWindow& win = groupsWindow();
    for (auto _ : state) {
        win.find<QCheckBox>("CheckBox1")->click();
        settle();
    }
}
BENCHMARK(BM_GroupHolidayRule)->Unit(benchmark::kMillisecond);

// ---- member editor ----------------------------------------------------------------------

void selectMember(FullWindow& win, int p) {
    auto* list = win.find<QListView>("MemberList");
    list->selectionModel()->setCurrentIndex(list->model()->index(p, 0), QItemSelectionModel::ClearAndSelect);
}

// ▼ and ▲ by turns on member 500 of 1000: every member list of the window is refilled.
void BM_MemberMove(benchmark::State& state) {
    FullWindow& win = membersWindow();
    selectMember(win, 500);
    settle();
    bool down = true;
    for (auto _ : state) {
        click(win, down ? "MemButton6" : "MemButton5");
        down = !down;
        settle();
    }
}
BENCHMARK(BM_MemberMove)->Unit(benchmark::kMillisecond);

void BM_MemberRename(benchmark::State& state) {
    FullWindow& win = membersWindow();
    selectMember(win, 500);
    settle();
    auto* edit = win.find<QLineEdit>("MemEdit");
    int n = 0;
    for (auto _ : state) {
        edit->setText(QStringLiteral("改名%1").arg(n++ % 2));
        click(win, "MemButton3");
        settle();
    }
}
BENCHMARK(BM_MemberRename)->Unit(benchmark::kMillisecond);

void BM_MemberSelect(benchmark::State& state) {
    FullWindow& win = membersWindow();
    int p = 0;
    for (auto _ : state) {
        selectMember(win, p);
        p = (p + 337) % 1000;
        settle();
    }
}
BENCHMARK(BM_MemberSelect)->Unit(benchmark::kMillisecond);

// ---- calendar editor --------------------------------------------------------------------

void BM_CalendarToggleDay(benchmark::State& state) {
    FullWindow& win = calendarWindow();
    for (auto _ : state) {
        win.find<QAbstractButton>("Cal17")->click();
        settle();
    }
}
BENCHMARK(BM_CalendarToggleDay)->Unit(benchmark::kMillisecond);

void BM_CalendarStepMonth(benchmark::State& state) {
    FullWindow& win = calendarWindow();
    bool forward = true;
    for (auto _ : state) {
        click(win, forward ? "TukiTugi" : "TukiMae");
        forward = !forward;
        settle();
    }
}
BENCHMARK(BM_CalendarStepMonth)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWindowBenchmarks(argc, argv); }
