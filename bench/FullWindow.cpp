#include "FullWindow.h"

#include <QDir>
#include <QTabWidget>

#include "BenchData.h"
#include "calendar/Clock.h"
#include "files/CalendarFile.h"
#include "files/GroupFile.h"
#include "files/MemberFile.h"
#include "files/SubstituteFile.h"
#include "text/TextFile.h"

namespace rotamint::bench {

FullFolder::FullFolder() {
    QDir(dir_.path()).mkdir(QStringLiteral("TobanData"));
    const auto store = generatedStore();
    const std::filesystem::path data = dir_.path().toStdString() + "/TobanData";
    std::string error;
    writeFileAtomically(calendarFile(data), calendarBytes(*store), error);
    writeFileAtomically(memberFile(data), memberBytes(*store), error);
    writeFileAtomically(groupFile(data), groupBytes(store->TobTable, store->TobCount), error);
    if (const int n = substitutesFromEnvironment(); n > 0) {
        addSubstitutes(*store, n);
        writeFileAtomically(substituteFile(data), substituteBytes(store->Subs), error);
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

}  // namespace rotamint::bench
