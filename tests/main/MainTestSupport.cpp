/*
 * Sets up what a main window test runs on, then drives that window with simulated input. A store
 * built in memory becomes three text files in a temporary folder, and a window opened afterwards
 * loads them from there, so a test creates the DataDir, writes to it and then calls openWindow.
 * The current directory and the fixed clock belong to the whole process, not to one window. The
 * other helpers find widgets by object name and send them events, or read back what a list shows.
 */
#include "MainTestSupport.h"

#include <QScrollArea>

#include "TobanEditFrame.h"

#include <QAbstractItemView>
#include <QFile>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "files/CalendarFile.h"
#include "text/Codec.h"
#include "files/GroupFile.h"
#include "files/MemberFile.h"
#include "text/TextFile.h"
#include "Toban.h"

namespace rotamint::test {

DateTime fixedNow() { return DateTime{Date::fromCivil(2026, 4, 15), 10, 20, 30}; }

std::unique_ptr<Store> sampleStore() {
    auto s = std::make_unique<Store>();
    s->InitBlank(fixedNow().date);
    int i = 0;
    for (Date d = Date::fromCivil(2026, 1, 1); d <= Date::fromCivil(2026, 12, 31); d = d.addDays(1), ++i) {
        const int wd = d.weekday();
        s->CalTable[static_cast<size_t>(i)] = CalDay{d.ymd(), (wd == 1 || wd == 7) ? 1 : 0};
    }
    // i ends one past the last day: 365 days fill entries 0 to 364, so CalMax is 364, the last
    // index and not a count.
    s->CalMax = i - 1;
    s->CalFirstYmd = s->CalTable[0].Ymd;
    s->CalLastYmd = s->CalTable[static_cast<size_t>(s->CalMax)].Ymd;

    const char* names[] = {"佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺"};
    for (const char* n : names) {
        s->MemTable[static_cast<size_t>(s->MemCount)] = sj(n);
        // Keys start at 1 while table entries start at 0: 高橋 is entry 2 with key "3", and the
        // groups' member lists below name keys.
        s->MemKeys[static_cast<size_t>(s->MemCount)] = std::to_string(s->MemCount + 1);
        ++s->MemCount;
    }

    // Appends at RowCount and raises it, so the blank group must be assigned before the first
    // call; assigning it later would drop the rows.
    auto row = [](TobData& g, const char* duty, const char* team, const char* members) {
        const auto r = static_cast<size_t>(g.RowCount++);
        g.TobanNames[r] = sj(duty);
        g.HanNames[r] = sj(team);
        g.HanMembers[r] = members;
    };
    TobData& cleaning = s->TobTable[0];
    cleaning = s->TobBlank();
    cleaning.Title = sj("掃除当番");
    cleaning.StartDate = Date::fromCivil(2026, 4, 6);
    cleaning.Interval = 1;
    cleaning.CycleUnit = kUnitDays;
    cleaning.HolidayRule = 1;
    row(cleaning, "教室", "A班", "1,2");
    row(cleaning, "廊下", "B班", "3,4");
    row(cleaning, "トイレ", "C班", "5,6");
    TobData& daily = s->TobTable[1];
    daily = s->TobBlank();
    daily.Title = sj("日直");
    daily.StartDate = Date::fromCivil(2026, 5, 1);
    daily.Interval = 1;
    daily.CycleUnit = kUnitMonths;
    daily.HolidayRule = 0;
    row(daily, "日直", "佐藤", "1");
    row(daily, "", "鈴木", "2");
    s->TobCount = 2;
    return s;
}

DataDir::DataDir() : oldCwd_(QDir::currentPath()) {
    QDir(dir_.path()).mkdir(QStringLiteral("TobanData"));
    QDir::setCurrent(dir_.path());
}

// Runs before the members are destroyed, so the process has left the folder when dir_ removes it;
// some systems refuse to delete a current directory.
DataDir::~DataDir() { QDir::setCurrent(oldCwd_); }

QString DataDir::dataPath() const { return dir_.path() + QStringLiteral("/TobanData"); }

void DataDir::writeFile(const char* name, const std::string& bytes) const {
    std::string error;
    const std::filesystem::path target = dataPath().toStdString() + "/" + name;
    if (!writeFileAtomically(target, bytes, error)) qFatal("cannot write %s: %s", name, error.c_str());
}

void DataDir::write(const Store& store) const {
    writeFile("calender.txt", calendarBytes(store));
    writeFile("member.txt", memberBytes(store));
    writeFile("toban.txt", groupBytes(store.TobTable, store.TobCount));
}

// Opened without text mode, so CR LF comes back unchanged. A file that cannot be opened gives the
// same empty string as an empty file.
std::string DataDir::readFile(const char* name) const {
    QFile f(dataPath() + QLatin1Char('/') + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

void DataDir::removeFile(const char* name) const { QFile::remove(dataPath() + QLatin1Char('/') + QLatin1String(name)); }

void DataDir::hide() const { QDir(dir_.path()).rename(QStringLiteral("TobanData"), QStringLiteral("Hidden")); }

void DataDir::back() const { QDir(dir_.path()).rename(QStringLiteral("Hidden"), QStringLiteral("TobanData")); }

// Fixes the clock before the window exists, so its construction already sees fixedNow(). The
// window goes on using boxes, which must therefore outlive it.
std::unique_ptr<Tmain> openWindow(ui::ScriptedMessageBoxes& boxes, bool show) {
    Clock::fix(fixedNow());
    auto w = std::make_unique<Tmain>(&boxes);
    if (show) {
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) qWarning("window not exposed");
    }
    return w;
}

QTabBar* tabBarOf(Tmain& w) { return child<QTabWidget>(&w, "PageControl1")->tabBar(); }

QLabel* marker(Tmain& w, const char* name) { return child<QLabel>(&w, name); }

void clickTab(Tmain& w, int index) {
    QTabBar* bar = tabBarOf(w);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

void click(QWidget* w, Qt::KeyboardModifiers mods) { QTest::mouseClick(w, Qt::LeftButton, mods, w->rect().center()); }

void clickLine(QAbstractItemView* list, int line, Qt::KeyboardModifiers mods) {
    const QModelIndex index = list->model()->index(line, 0);
    // Scrolled into view first, since the visualRect of a hidden line lies outside the viewport
    // that receives the click.
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, list->visualRect(index).center());
}

void typeText(QWidget* w, const QString& text) {
    // Split by code point and not by UTF-16 unit, so a character such as U+20BB7, stored as two
    // units, arrives as one key.
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x80) {
            QTest::keyClick(w, static_cast<char>(c));
        } else {
            const QString ch = QString::fromUcs4(&c, 1);
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, ch, Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, ch, Qt::NoModifier);
        }
    }
}

QStringList lines(const QAbstractItemView* list) {
    QStringList out;
    const QAbstractItemModel* m = list->model();
    for (int i = 0; i < m->rowCount(); ++i) out << m->index(i, 0).data().toString();
    return out;
}

TFrame1* rowFrame(Tmain& w, int row) {
    // The number is padded to three digits: row 7 looks for Frame1_007, and only inside
    // ScrollBox3.
    return child<QScrollArea>(&w, "ScrollBox3")->findChild<TFrame1*>(QStringLiteral("Frame1_%1").arg(row, 3, 10, QLatin1Char('0')));
}

}  // namespace rotamint::test
