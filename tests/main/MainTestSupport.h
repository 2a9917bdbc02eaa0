#pragma once
// What the main window's tests share: a private data folder made the current directory, a small
// data set written through the core's writers, the fixed clock, and a shown window with scripted
// boxes.
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "calendar/Clock.h"
#include "MessageBoxes.h"
#include "store/Store.h"

class QAbstractItemView;
class QLabel;
class QTabBar;
class QWidget;

namespace rotamint {
class TFrame1;
class Tmain;
}

namespace rotamint::test {

// The editor tabs' places in the tab bar.
constexpr int kGroupsTab = 2;
constexpr int kMembersTab = 3;
constexpr int kCalendarTab = 4;

// 2026-04-15 (a Wednesday), 10:20:30.
DateTime fixedNow();

// The data set of the tests, as a store:
//   calendar 2026-01-01 .. 2026-12-31, weekends are holidays;
//   members 佐藤 鈴木 高橋 田中 伊藤 渡辺 (numbers 1..6);
//   group 0 "掃除当番", from Monday 2026-04-06, one working day per period: 教室/A班 1,2,
//           廊下/B班 3,4, トイレ/C班 5,6;
//   group 1 "日直", monthly from 2026-05-01: 日直/佐藤 1, and a row without duty name /鈴木 2.
// So the views show 4 rows.
std::unique_ptr<Store> sampleStore();

// A temporary folder holding TobanData/, made the current directory for the object's lifetime.
class DataDir {
public:
    DataDir();
    ~DataDir();
    DataDir(const DataDir&) = delete;
    DataDir& operator=(const DataDir&) = delete;

    QString dataPath() const;  // .../TobanData
    void write(const Store& store) const;  // all three files
    void writeFile(const char* name, const std::string& bytes) const;
    std::string readFile(const char* name) const;
    void removeFile(const char* name) const;
    // Moves TobanData away, so that every save and load fails; back() undoes it.
    void hide() const;
    void back() const;

private:
    QTemporaryDir dir_;
    QString oldCwd_;
};

// A window over the current data folder with scripted boxes, shown and exposed.
std::unique_ptr<Tmain> openWindow(ui::ScriptedMessageBoxes& boxes, bool show = true);

template <class T>
T* child(QObject* parent, const char* name) {
    return parent->findChild<T*>(QLatin1String(name));
}

QTabBar* tabBarOf(Tmain& w);
QLabel* marker(Tmain& w, const char* name);

// Real input, as a user gives it.
// A click on a tab of the page control; the tab changes unless something refuses it.
void clickTab(Tmain& w, int index);
void click(QWidget* w, Qt::KeyboardModifiers mods = {});
// A click on a line of a list (with Ctrl to add it to a selection).
void clickLine(QAbstractItemView* list, int line, Qt::KeyboardModifiers mods = {});
// Types text a key at a time; characters outside ASCII arrive as a key with their text (as
// QTest::keyClicks does for Latin-1 only).
void typeText(QWidget* w, const QString& text);

// The lines a list shows, in order.
QStringList lines(const QAbstractItemView* list);

// Row frame `row` of the group editor (Frame1_000 ...), null when it is not built.
TFrame1* rowFrame(Tmain& w, int row);

}  // namespace rotamint::test
