#pragma once
// The main window on the full-capacity store of BenchData.h (99 groups x 99 rows, teams of 10,
// 1000 members, 15000 days), as a user opens it: the store written to a temporary data folder
// with the project's own writers, the window made there with scripted boxes, shown offscreen.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>

#include "MessageBoxes.h"
#include "Toban.h"

namespace rotamint::bench {

// The data folder, written once and made the current directory.
class FullFolder {
public:
    FullFolder();

private:
    QTemporaryDir dir_;
};
const FullFolder& fullFolder();

struct FullWindow {
    ui::ScriptedMessageBoxes boxes;
    std::unique_ptr<Tmain> w;

    // Opens the window on the folder and shows the tab (0 to 4), with every pending event run.
    explicit FullWindow(int tab = 0);
    // The benchmarks keep their window in a static, destroyed after main's QApplication: a widget
    // cannot be destroyed then, and the process is ending anyway.
    ~FullWindow() {
        if (QCoreApplication::instance() == nullptr) (void)w.release();
    }
    void showTab(int tab);

    template <class T>
    T* find(const char* name) const {
        return w->findChild<T*>(QLatin1String(name));
    }
};

// The main of a window benchmark: an application on the offscreen platform unless another is
// asked for, set up as the program sets itself up, then the benchmarks.
int runWindowBenchmarks(int argc, char** argv);

// Runs the pending events (layout, repaint) as the event loop does before the user sees a result.
inline void settle() { QCoreApplication::processEvents(); }

}  // namespace rotamint::bench
