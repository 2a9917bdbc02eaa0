// Every kind of step at full capacity with 10 000 substitutes (99 groups x 99 rows, teams of 10,
// 1000 members, 15000 days): undo and redo of each editor action with 代理一覧 closed and open,
// every tab's first and later showing, every dialog's first showing and the edits of the list.
// Each followed by the pending events (layout, repaint), as the event loop runs them before the
// user sees the result. The target is 16 ms of CPU per action.
//   QT_QPA_PLATFORM=offscreen build/bench/rotamint_actions_bench
// (ROTAMINT_BENCH_SUBSTITUTES sets another count.)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "FullWindow.h"
#include "SubstituteDialogs.h"
#include "TobanEditFrame.h"
#include "substitutes/SubstituteEditing.h"

using namespace rotamint;
using bench::FullWindow;
using bench::settle;

namespace {

constexpr int kDutyTab = 0, kPersonTab = 1, kGroupsTab = 2, kMembersTab = 3, kCalendarTab = 4;

template <class T = QWidget>
T* find(QWidget* root, const char* name) {
    return root->findChild<T*>(QLatin1String(name));
}

void click(QWidget* root, const char* name) {
    find<QPushButton>(root, name)->click();
    settle();
}

void typeKey(QWidget* w, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
    settle();
}

SubstituteListDialog* subList(FullWindow& win) { return win.find<SubstituteListDialog>("SubstituteList"); }

// The frame of a row near the top (scrolled there first).
TFrame1* rowFrame(FullWindow& win, int row) {
    auto* box = win.find<QScrollArea>("ScrollBox3");
    if (box->verticalScrollBar()->value() != 0) {
        box->verticalScrollBar()->setValue(0);
        settle();
    }
    return box->findChild<TFrame1*>(QStringLiteral("Frame1_%1").arg(row, 3, 10, QLatin1Char('0')));
}

// One window per state of the list; a step's bench leaves its history where it found it (clean),
// so that no tab's guard asks anything when the next one changes tab.
FullWindow& window(bool listOpen) {
    static FullWindow closed(kDutyTab);
    static FullWindow open(kDutyTab);
    static const bool opened = [] {
        click(open.w.get(), "SubListButton");
        open.w->activateWindow();
        settle();
        return true;
    }();
    (void)opened;
    return listOpen ? open : closed;
}

// ---- undo and redo of every kind ----------------------------------------------------------

struct Kind {
    const char* name;
    int tab;
    const char* undo;
    const char* redo;
    int steps;  // the steps the action records (the last one is timed)
    std::function<void(FullWindow&)> act;
};

void selectMember(FullWindow& win, int p) {
    auto* list = win.find<QListView>("MemberList");
    list->selectionModel()->setCurrentIndex(list->model()->index(p, 0), QItemSelectionModel::ClearAndSelect);
    settle();
}

// At full capacity the member editor's 追加 and 挿入 are refused (1000 members is the most) and
// so is 削除 (every member is in a team), so they have no step to take back here.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"班削除", kGroupsTab, "GroupsUndo", "GroupsRedo", 1, [](FullWindow& w) { click(w.w.get(), "Button9"); }},
        {"班追加 (after a 班削除: 99 rows is the most)", kGroupsTab, "GroupsUndo", "GroupsRedo", 2,
         [](FullWindow& w) {
             click(w.w.get(), "Button9");
             click(w.w.get(), "Button25");
         }},
        {"班▼ (teams rotated)", kGroupsTab, "GroupsUndo", "GroupsRedo", 1, [](FullWindow& w) { click(w.w.get(), "HanNext"); }},
        {"duty ▼", kGroupsTab, "GroupsUndo", "GroupsRedo", 1,
         [](FullWindow& w) {
             rowFrame(w, 0)->TobanDown->click();
             settle();
         }},
        {"team ▼", kGroupsTab, "GroupsUndo", "GroupsRedo", 1,
         [](FullWindow& w) {
             rowFrame(w, 0)->HanDown->click();
             settle();
         }},
        {"duty name typed", kGroupsTab, "GroupsUndo", "GroupsRedo", 1,
         [](FullWindow& w) {
             QLineEdit* box = rowFrame(w, 0)->TobanName;
             box->setFocus();
             box->end(false);
             typeKey(box, Qt::Key_X, QStringLiteral("x"));
         }},
        {"member 追加", kGroupsTab, "GroupsUndo", "GroupsRedo", 1,
         [](FullWindow& w) {
             auto* picker = w.find<QListView>("MemberList2");
             picker->selectionModel()->select(picker->model()->index(998, 0), QItemSelectionModel::ClearAndSelect);
             rowFrame(w, 0)->MemAdd->click();
             settle();
         }},
        {"member 除外", kGroupsTab, "GroupsUndo", "GroupsRedo", 1,
         [](FullWindow& w) {
             TFrame1* f = rowFrame(w, 0);
             f->HanMemList->setCurrentRow(0);
             f->MemDel->click();
             settle();
         }},
        {"group 変更 (title)", kGroupsTab, "GroupsUndo", "GroupsRedo", 1,
         [](FullWindow& w) {
             w.find<QLineEdit>("TobTitle")->setText(QStringLiteral("改名"));
             click(w.w.get(), "Button18");
         }},
        {"group 削除", kGroupsTab, "GroupsUndo", "GroupsRedo", 1,
         [](FullWindow& w) {
             w.boxes.answer(ui::BoxAnswer::Yes);
             click(w.w.get(), "Button26");
             w.boxes.clear();
         }},
        {"group 追加", kGroupsTab, "GroupsUndo", "GroupsRedo", 2,
         [](FullWindow& w) {
             // 99 groups and one slot: one deleted first, so that the add has room.
             w.boxes.answer(ui::BoxAnswer::Yes);
             click(w.w.get(), "Button26");
             w.boxes.clear();
             w.find<QLineEdit>("TobTitle")->setText(QStringLiteral("新しいグループ"));
             click(w.w.get(), "Button17");
         }},
        {"cycle typed", kGroupsTab, "GroupsUndo", "GroupsRedo", 1,
         [](FullWindow& w) {
             auto* cycle = w.find<QLineEdit>("Cycle1");
             cycle->setFocus();
             cycle->selectAll();
             const bool seven = cycle->text() == QStringLiteral("7");
             typeKey(cycle, seven ? Qt::Key_6 : Qt::Key_7, seven ? QStringLiteral("6") : QStringLiteral("7"));
         }},
        {"holiday check", kGroupsTab, "GroupsUndo", "GroupsRedo", 1,
         [](FullWindow& w) {
             w.find<QCheckBox>("CheckBox1")->click();
             settle();
         }},
        {"substitute added", kGroupsTab, "GroupsUndo", "GroupsRedo", 1,
         [](FullWindow& w) {
             Store& s = w.w->store();
             const Date d = Date::fromCivil(2030, 6, 4);
             w.w->changeSubstitutes([&](Store& st) { return addSubstitute(st, {s.TobTable[3].Title, d, d, 12, 700, {}}); });
             settle();
         }},
        {"member 名前変更", kMembersTab, "MembersUndo", "MembersRedo", 1,
         [](FullWindow& w) {
             selectMember(w, 500);
             w.find<QLineEdit>("MemEdit")->setText(QStringLiteral("改名"));
             click(w.w.get(), "MemButton3");
         }},
        {"member ▼", kMembersTab, "MembersUndo", "MembersRedo", 1,
         [](FullWindow& w) {
             selectMember(w, 500);
             click(w.w.get(), "MemButton6");
         }},
        {"member 先頭", kMembersTab, "MembersUndo", "MembersRedo", 1,
         [](FullWindow& w) {
             selectMember(w, 500);
             click(w.w.get(), "MemButton7");
         }},
        {"calendar day", kCalendarTab, "CalendarUndo", "CalendarRedo", 1,
         [](FullWindow& w) {
             w.find<QAbstractButton>("Cal17")->click();
             settle();
         }},
    };
    return all;
}

// range(0): the kind; range(1): 1 with 代理一覧 open; range(2): 1 times the undo, 0 the redo.
void BM_Step(benchmark::State& state) {
    const Kind& kind = kinds()[static_cast<size_t>(state.range(0))];
    FullWindow& win = window(state.range(1) != 0);
    const bool timeUndo = state.range(2) != 0;
    state.SetLabel(kind.name);
    win.showTab(kind.tab);
    kind.act(win);
    auto* undo = win.find<QPushButton>(kind.undo);
    auto* redo = win.find<QPushButton>(kind.redo);
    if (!undo->isEnabled()) {
        state.SkipWithError("the action recorded no step");
        return;
    }
    for (auto _ : state) {
        if (!timeUndo) state.PauseTiming();
        undo->click();
        settle();
        if (!timeUndo) state.ResumeTiming();
        else state.PauseTiming();
        redo->click();
        settle();
        if (timeUndo) state.ResumeTiming();
    }
    for (int i = 0; i < kind.steps; ++i) {
        undo->click();
        settle();
    }
}

void stepArgs(benchmark::internal::Benchmark* b) {
    for (int k = 0; k < static_cast<int>(kinds().size()); ++k)
        for (int open : {0, 1})
            for (int undo : {1, 0}) b->Args({k, open, undo});
}
BENCHMARK(BM_Step)->Apply(stepArgs)->ArgNames({"kind", "list", "undo"})->Unit(benchmark::kMillisecond)->MinTime(0.2);

// ---- the tabs -----------------------------------------------------------------------------

// A tab clicked for the first time in a new window (opened on the view by duty, tab 0).
void BM_TabFirstShow(benchmark::State& state) {
    const int tab = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto win = std::make_unique<FullWindow>(kDutyTab);
        state.ResumeTiming();
        win->showTab(tab);
        state.PauseTiming();
        win.reset();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TabFirstShow)->DenseRange(kPersonTab, kCalendarTab)->Unit(benchmark::kMillisecond)->Iterations(8);

// A later showing: the tab shown once before, another tab in between (the view by duty, or the
// view by person for the view by duty itself).
void BM_TabLaterShow(benchmark::State& state) {
    const int tab = static_cast<int>(state.range(0));
    const int between = tab == kDutyTab ? kPersonTab : kDutyTab;
    FullWindow& win = window(false);
    win.showTab(tab);
    for (auto _ : state) {
        state.PauseTiming();
        win.showTab(between);
        state.ResumeTiming();
        win.showTab(tab);
    }
    win.showTab(kDutyTab);
}
BENCHMARK(BM_TabLaterShow)->DenseRange(kDutyTab, kCalendarTab)->Unit(benchmark::kMillisecond)->MinTime(0.2);

// ---- the dialogs --------------------------------------------------------------------------

// The list's dialogs through its buttons: 追加 (0), 変更 of the first line (1), 不在を登録 (2).
// The dialog opens window-modal and is closed untimed.
void BM_ListDialogFirstShow(benchmark::State& state) {
    static const char* buttons[] = {"SubListAdd", "SubListChange", "SubListAway"};
    static const char* dialogs[] = {"SubstituteDialog", "SubstituteDialog", "AbsenceDialog"};
    const auto which = static_cast<size_t>(state.range(0));
    FullWindow& win = window(true);
    SubstituteListDialog* list = subList(win);
    list->selectEntry(0);
    list->activateWindow();
    settle();
    for (auto _ : state) {
        click(list, buttons[which]);
        state.PauseTiming();
        auto* dialog = list->window()->findChild<QDialog*>(QLatin1String(dialogs[which]));
        if (dialog == nullptr) dialog = win.w->findChild<QDialog*>(QLatin1String(dialogs[which]));
        if (dialog == nullptr) {
            state.SkipWithError("no dialog");
            break;
        }
        const QPointer<QDialog> alive(dialog);
        dialog->reject();  // closed, deleted on close
        settle();
        delete alive.data();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListDialogFirstShow)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(0.2);

// 当番表を印刷…: the month and groups dialog (modal), closed as soon as it has been shown.
void BM_MonthTableDialogFirstShow(benchmark::State& state) {
    FullWindow& win = window(false);
    win.showTab(kDutyTab);
    for (auto _ : state) {
        QTimer::singleShot(0, [&win] {
            if (auto* d = win.w->findChild<QDialog*>(QStringLiteral("MonthTableDialog"))) d->reject();
        });
        win.find<QPushButton>("MonthPrintButton")->click();
        settle();
    }
}
BENCHMARK(BM_MonthTableDialogFirstShow)->Unit(benchmark::kMillisecond)->MinTime(0.2);

// ---- the list's edits ---------------------------------------------------------------------

// An entry added (0), changed (1) and removed (2) as the list's dialogs make them once the
// user chose: one step of the group history, the list and the views following. Taken back
// untimed.
void BM_ListEdit(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    FullWindow& win = window(true);
    win.showTab(kGroupsTab);
    Store& s = win.w->store();
    const Date d = Date::fromCivil(2030, 6, 4);
    for (auto _ : state) {
        switch (which) {
            case 0:
                win.w->changeSubstitutes([&](Store& st) { return addSubstitute(st, {s.TobTable[3].Title, d, d, 12, 700, {}}); });
                break;
            case 1: {
                Substitute e = s.Subs.entries[5];
                e.note.append(1, 'x');
                win.w->changeSubstitutes([&](Store& st) { return changeSubstitute(st, 5, e); });
                break;
            }
            default: win.w->changeSubstitutes([](Store& st) { return removeSubstitute(st, 5); }); break;
        }
        settle();
        state.PauseTiming();
        click(win.w.get(), "GroupsUndo");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListEdit)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(0.2);

}  // namespace

int main(int argc, char** argv) {
    setenv("ROTAMINT_BENCH_SUBSTITUTES", "10000", 0);
    return bench::runWindowBenchmarks(argc, argv);
}
