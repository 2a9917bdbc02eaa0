/*
 * Opens main windows for the benchmarks on one shared data folder. The first FullWindow has the
 * folder written, the current directory changed and the clock fixed, all before its Tmain is made;
 * later windows reuse that state.
 */
#include "FullWindow.h"

#include <QApplication>
#include <QDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <QTabWidget>

#include "AppSetup.h"
#include "BenchData.h"
#include "calendar/Clock.h"

namespace rotamint::bench {

FullFolder::FullFolder() {
    // writeFullFolder is given this directory as its target, so it is made first.
    QDir(dir_.path()).mkdir(QStringLiteral("TobanData"));
    std::string error;
    if (!writeFullFolder(dir_.path().toStdString() + "/TobanData", error)) {
        std::fprintf(stderr, "the full folder could not be written: %s\n", error.c_str());
        std::exit(1);
    }
    QDir::setCurrent(dir_.path());
    Clock::fix(DateTime{Date::fromCivil(2030, 6, 3), 9, 0, 0});
}

const FullFolder& fullFolder() {
    static const FullFolder folder;
    return folder;
}

FullWindow::FullWindow(int tab) {
    fullFolder();
    w = std::make_unique<Tmain>(&boxes);
    w->show();
    settle();
    showTab(tab);
}

void FullWindow::showTab(int tab) {
    find<QTabWidget>("PageControl1")->setCurrentIndex(tab);
    settle();
}

int runWindowBenchmarks(int argc, char** argv) {
    // QApplication reads the platform when constructed, so the variable must be set before it.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ui::setupApplication(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace rotamint::bench
