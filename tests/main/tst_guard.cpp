// Start-up, closing, the unsaved-changes guard on tab changes and the save and reload buttons.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QWheelEvent>
#include <QComboBox>
#include <QMessageBox>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#include "text/TextFile.h"

#include "text/Codec.h"
#include "MainTestSupport.h"
#include "Toban.h"
#include "UiText.h"

using namespace rotamint;
using namespace rotamint::test;
using ui::BoxAnswer;
using ui::BoxButtons;
using ui::BoxKind;

namespace {
const QString kCalendarQ = QStringLiteral("カレンダーの変更が保存されていません、\r保存しますか？");
const QString kMemberQ = QStringLiteral("メンバーの変更が保存されていません、\r保存しますか？");
const QString kGroupQ = QStringLiteral("当番グループの変更が保存されていません、\r保存しますか？");

bool groupsChanged(Tmain& w) { return w.changed(StoreId::Groups); }

QStringList texts(const ui::ScriptedMessageBoxes& boxes) {
    QStringList out;
    for (const auto& b : boxes.shown()) out << b.text;
    return out;
}

enum class Way { Mouse, ArrowKey, CtrlTab, CtrlPageDown, Wheel, ScreenReader, Code };

// Asks for a change from tab 0 to tab 1 the way a user (or a screen reader, or the program)
// would.
void leaveFirstTab(Tmain& w, Way way) {
    QTabBar* bar = tabBarOf(w);
    auto* pages = child<QTabWidget>(&w, "PageControl1");
    switch (way) {
        case Way::Mouse: QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center()); break;
        case Way::ArrowKey: QTest::keyClick(bar, Qt::Key_Right); break;
        case Way::CtrlTab: QTest::keyClick(pages, Qt::Key_Tab, Qt::ControlModifier); break;
        case Way::CtrlPageDown: QTest::keyClick(pages, Qt::Key_PageDown, Qt::ControlModifier); break;
        case Way::Wheel: {
            const QPointF at = bar->tabRect(0).center();
            QWheelEvent wheel(at, bar->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
            QApplication::sendEvent(bar, &wheel);
            break;
        }
        case Way::ScreenReader: {
            // What the accessibility bridge does for a screen reader's "press" on a page tab.
            QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(bar)->child(1);
            QVERIFY(tab && tab->actionInterface());
            tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            break;
        }
        case Way::Code: pages->setCurrentIndex(1); break;
    }
}
}  // namespace

Q_DECLARE_METATYPE(Way)

class GuardTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        data_ = std::make_unique<DataDir>();
        data_->write(*sampleStore());
    }
    void cleanup() { data_.reset(); }

    void startsOnTheFirstTabWithTheStoresLoaded() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        QCOMPARE(w->windowTitle(), QStringLiteral("Rotamint"));
        QCOMPARE(w->size(), QSize(632, 453));
        // The designed size is the default and the least; a taller window gives the rows the room.
        QCOMPARE(w->minimumSize(), QSize(632, 453));
        QVERIFY(w->maximumSize().height() > 453);
        auto* rows = child<QWidget>(w.get(), "ScrollBox2");
        const int rowsHeight = rows->height();
        w->resize(800, 753);
        QCOMPARE(rows->height(), rowsHeight + 300);
        w->resize(632, 453);
        QCOMPARE(rows->height(), rowsHeight);
        auto* pages = child<QTabWidget>(w.get(), "PageControl1");
        const QStringList captions = {QStringLiteral("　【 当番別で見る 】　"), QStringLiteral("　【 個人別で見る 】　"),
                                      QStringLiteral("当番グループ設定"), QStringLiteral("メンバー設定"),
                                      QStringLiteral("カレンダー設定")};
        const QStringList sheets = {"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet5", "TabSheet4"};
        QCOMPARE(pages->count(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(pages->tabText(i), captions[i]);
            QCOMPARE(pages->widget(i)->objectName(), sheets[i]);
            // Every tab is reachable without scrolling the bar.
            QVERIFY(tabBarOf(*w)->tabRect(i).right() < pages->width());
            // ... and shows its whole caption.
            QVERIFY(tabBarOf(*w)->tabRect(i).width() >= tabBarOf(*w)->fontMetrics().horizontalAdvance(captions[i]));
        }
        QCOMPARE(pages->currentIndex(), 0);
        QVERIFY(boxes.shown().empty());
        QCOMPARE(w->store().MemCount, 6);
        QCOMPARE(w->store().TobCount, 2);
        QCOMPARE(child<QComboBox>(w.get(), "TobanList2")->currentText(), QStringLiteral("掃除当番"));
        QCOMPARE(child<QComboBox>(w.get(), "ComboBox2")->currentText(), QStringLiteral("佐藤"));
        // The exports' buffer is made by the first export, and never shown.
        QVERIFY(!child<QWidget>(w.get(), "Memo1"));
    }

    // A later file missing at the start: its store's box alone, the stores before it kept, and
    // the window goes without a question.
    void startupStopsAtTheFirstFileThatFails_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("members");
        QTest::newRow("members") << "member.txt" << QStringLiteral("メンバーデータが正しく読み取れませんでした") << 0;
        QTest::newRow("groups") << "toban.txt" << QStringLiteral("当番データが正しく読み取れませんでした") << 6;
    }
    void startupStopsAtTheFirstFileThatFails() {
        QFETCH(QString, file);
        QFETCH(QString, box);
        QFETCH(int, members);
        data_->removeFile(file.toStdString().c_str());
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes, false);
        QCOMPARE(texts(boxes), QStringList{box});
        QVERIFY(w->loadFailed());
        QCOMPARE(w->store().MemCount, members);
        QCOMPARE(w->store().TobCount, 0);
        w->show();
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(boxes.shown().size(), size_t(1));
    }

    // A missing calendar: one box, nothing else loaded, and the window goes without a question.
    void startupWithoutCalendarClosesAtOnce() {
        data_->removeFile("calender.txt");
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes, false);
        QCOMPARE(texts(boxes), QStringList{QStringLiteral("カレンダーデータが正しく読み取れませんでした")});
        QCOMPARE(boxes.shown()[0].kind, BoxKind::Error);
        QVERIFY(w->loadFailed());
        QCOMPARE(w->store().MemCount, 0);
        QCOMPARE(w->store().TobCount, 0);
        w->show();
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(boxes.shown().size(), size_t(1));
    }

    void closingAsksInOrderAndCancelDoesNotStopTheLaterQuestions() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        w->store().MemTable[0] = sj("佐藤 花子");
        w->store().TobTable[0].Title = sj("変えた題");
        for (StoreId id : {StoreId::Calendar, StoreId::Members, StoreId::Groups}) w->markChanged(id);
        boxes.answer(BoxAnswer::Cancel);
        boxes.answer(BoxAnswer::No);
        boxes.answer(BoxAnswer::No);
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QCOMPARE(texts(boxes), (QStringList{kCalendarQ, kMemberQ, kGroupQ}));
        for (const auto& b : boxes.shown()) {
            QCOMPARE(b.kind, BoxKind::Information);
            QCOMPARE(b.buttons, BoxButtons::YesNoCancel);
        }
        // Cancel kept the calendar's changes; No reverted the other two from their files.
        QVERIFY(!marker(*w, "Info5")->text().isEmpty());
        QVERIFY(marker(*w, "Info4")->text().isEmpty());
        QVERIFY(marker(*w, "Info3")->text().isEmpty());
        QCOMPARE(w->store().MemTable[0], sj("佐藤"));
        QCOMPARE(w->store().TobTable[0].Title, sj("掃除当番"));
    }

    // Yes saves; a member save also writes the duty groups, so their question is not asked.
    void closingWithYesSavesAndCloses() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        w->store().CalTable[0].Holiday = 1;
        w->store().MemTable[0] = sj("佐藤 花子");
        w->store().TobTable[0].Title = sj("新しい題");
        for (StoreId id : {StoreId::Calendar, StoreId::Members, StoreId::Groups}) w->markChanged(id);
        boxes.answer(BoxAnswer::Yes);
        boxes.answer(BoxAnswer::Yes);
        QVERIFY(w->close());
        QCOMPARE(texts(boxes), (QStringList{kCalendarQ, kMemberQ}));
        QVERIFY(data_->readFile("calender.txt").starts_with("20260101,1\r\n"));
        QVERIFY(data_->readFile("member.txt").starts_with(sj("佐藤 花子") + "\r\n"));
        QVERIFY(data_->readFile("toban.txt").find(sj("新しい題")) != std::string::npos);
        for (const char* m : {"Info3", "Info4", "Info5"}) QVERIFY(marker(*w, m)->text().isEmpty());
    }

    void tabChangeIsRefusedWhenTheGroupsDoNotPass_data() {
        QTest::addColumn<Way>("way");
        QTest::newRow("mouse") << Way::Mouse;
        QTest::newRow("arrow key on the bar") << Way::ArrowKey;
        QTest::newRow("Ctrl+Tab") << Way::CtrlTab;
        QTest::newRow("Ctrl+PgDn") << Way::CtrlPageDown;
        QTest::newRow("wheel") << Way::Wheel;
        QTest::newRow("screen reader press") << Way::ScreenReader;
        QTest::newRow("program") << Way::Code;
    }
    // Yes with a team without members: the validation box, and the tab stays. No then reverts
    // and lets the change happen.
    void tabChangeIsRefusedWhenTheGroupsDoNotPass() {
        QFETCH(Way, way);
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        auto* pages = child<QTabWidget>(w.get(), "PageControl1");
        w->store().TobTable[0].HanMembers[1].clear();
        w->markChanged(StoreId::Groups);

        boxes.answer(BoxAnswer::Yes);
        leaveFirstTab(*w, way);
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(boxes.shown().size(), size_t(2));
        QCOMPARE(boxes.shown()[0].text, kGroupQ);
        QCOMPARE(boxes.shown()[1].kind, BoxKind::Error);
        QVERIFY(boxes.shown()[1].text.startsWith(QStringLiteral("以下のエラーがあるため保存できません\r")));
        QVERIFY(!marker(*w, "Info3")->text().isEmpty());
        QCOMPARE(w->store().TobTable[0].HanMembers[1], std::string());

        boxes.clear();
        boxes.answer(BoxAnswer::No);
        leaveFirstTab(*w, way);
        QCOMPARE(pages->currentIndex(), 1);
        QCOMPARE(texts(boxes), QStringList{kGroupQ});
        QCOMPARE(w->store().TobTable[0].HanMembers[1], std::string("3,4"));
        QVERIFY(marker(*w, "Info3")->text().isEmpty());
    }

    // The fault a screen reader could cause: a member moved, then the group tab pressed through
    // the accessibility interface. The guard asks; Cancel returns to the member tab with the
    // change kept, asked once; Yes saves both files renumbered before the group tab shows.
    void aScreenReaderPressIsGuardedAndCancelReturnsToTheTabLeft() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        auto* pages = child<QTabWidget>(w.get(), "PageControl1");
        clickTab(*w, 3);
        QCOMPARE(pages->currentIndex(), 3);
        QTest::mouseClick(child<QPushButton>(w.get(), "MemButton8"), Qt::LeftButton);  // 末尾 on 佐藤
        QVERIFY(w->changed(StoreId::Members));
        QAccessibleInterface* groupsTab = QAccessible::queryAccessibleInterface(tabBarOf(*w))->child(2);
        boxes.answer(BoxAnswer::Cancel);
        groupsTab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(pages->currentIndex(), 3);
        QCOMPARE(texts(boxes), QStringList{kMemberQ});
        QVERIFY(w->changed(StoreId::Members));

        boxes.clear();
        boxes.answer(BoxAnswer::Yes);
        groupsTab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(pages->currentIndex(), 2);
        QCOMPARE(texts(boxes), QStringList{kMemberQ});
        QVERIFY(!w->changed(StoreId::Members));
        QCOMPARE(w->store().TobTable[0].HanMembers[0], std::string("6,1"));  // 佐藤 is now number 6
    }

    void tabChangeWithoutChangesAsksNothing() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        auto* pages = child<QTabWidget>(w.get(), "PageControl1");
        for (int i = 1; i < 5; ++i) {
            QTest::keyClick(tabBarOf(*w), Qt::Key_Right);
            QCOMPARE(pages->currentIndex(), i);
        }
        // At the last tab the arrow goes nowhere and asks nothing, even with a change.
        w->markChanged(StoreId::Calendar);
        QTest::keyClick(tabBarOf(*w), Qt::Key_Right);
        QCOMPARE(pages->currentIndex(), 4);
        QVERIFY(boxes.shown().empty());
    }

    void answeringNoRevertsTheMembers() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        auto* pages = child<QTabWidget>(w.get(), "PageControl1");
        w->store().MemTable[2] = sj("別人");
        w->markChanged(StoreId::Members);
        boxes.answer(BoxAnswer::No);
        leaveFirstTab(*w, Way::Mouse);
        QCOMPARE(texts(boxes), QStringList{kMemberQ});
        QCOMPARE(pages->currentIndex(), 1);
        QCOMPARE(w->store().MemTable[2], sj("高橋"));
        QVERIFY(marker(*w, "Info4")->text().isEmpty());
        QCOMPARE(child<QComboBox>(w.get(), "ComboBox2")->itemText(2), QStringLiteral("高橋"));
    }

    // A save that fails is reported and keeps its marker; inside the guard it keeps the window.
    void failedSaveIsReportedAndKeepsTheWindow() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        w->markChanged(StoreId::Calendar);
        data_->hide();
        boxes.answer(BoxAnswer::Yes);
        QVERIFY(!w->close());
        QCOMPARE(boxes.shown().size(), size_t(2));
        QCOMPARE(boxes.shown()[1].kind, BoxKind::Error);
        QVERIFY(boxes.shown()[1].text.startsWith(QStringLiteral("カレンダーデータ保存中にエラーが有りました\r[")));
        QVERIFY(boxes.shown()[1].text.endsWith(QLatin1Char(']')));
        QVERIFY(!marker(*w, "Info5")->text().isEmpty());

        // The save button reports it the same way.
        boxes.clear();
        boxes.answer(BoxAnswer::Yes);
        QTest::mouseClick(child<QPushButton>(w.get(), "Button10"), Qt::LeftButton);
        QCOMPARE(boxes.shown().size(), size_t(2));
        QCOMPARE(boxes.shown()[0].text, QStringLiteral("カレンダーデータを保存しますか？"));
        QCOMPARE(boxes.shown()[0].buttons, BoxButtons::YesNo);
        QVERIFY(boxes.shown()[1].text.startsWith(QStringLiteral("カレンダーデータ保存中にエラーが有りました")));
        QVERIFY(!marker(*w, "Info5")->text().isEmpty());

        data_->back();
        boxes.clear();
        boxes.answer(BoxAnswer::Yes);
        QVERIFY(w->close());
    }

    void saveButtonsDoNothingWithoutChanges() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        const std::string before = data_->readFile("toban.txt");
        data_->removeFile("toban.txt");
        for (const char* b : {"Button4", "Button13", "Button10"})
            QTest::mouseClick(child<QPushButton>(w.get(), b), Qt::LeftButton);
        QVERIFY(boxes.shown().empty());
        QVERIFY(data_->readFile("toban.txt").empty());
        data_->writeFile("toban.txt", before);
    }

    void saveButtonsAskThenSave() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        w->store().TobTable[1].Title = sj("当直");
        w->markChanged(StoreId::Groups);
        boxes.answer(BoxAnswer::No);
        QTest::mouseClick(child<QPushButton>(w.get(), "Button4"), Qt::LeftButton);
        QCOMPARE(texts(boxes), QStringList{QStringLiteral("当番グループデータを保存しますか？")});
        QVERIFY(!marker(*w, "Info3")->text().isEmpty());
        boxes.answer(BoxAnswer::Yes);
        QTest::mouseClick(child<QPushButton>(w.get(), "Button4"), Qt::LeftButton);
        QVERIFY(marker(*w, "Info3")->text().isEmpty());
        QVERIFY(data_->readFile("toban.txt").find(sj("当直")) != std::string::npos);
    }

    void reloadButtonsDiscardWithoutAsking() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        w->store().TobTable[0].Title = sj("捨てる題");
        w->store().MemTable[0] = sj("捨てる名");
        w->store().CalTable[0].Holiday = 1;
        for (StoreId id : {StoreId::Calendar, StoreId::Members, StoreId::Groups}) w->markChanged(id);
        for (const char* b : {"Button3", "Button12", "Button7"})
            QTest::mouseClick(child<QPushButton>(w.get(), b), Qt::LeftButton);
        QVERIFY(boxes.shown().empty());
        QCOMPARE(w->store().TobTable[0].Title, sj("掃除当番"));
        QCOMPARE(w->store().MemTable[0], sj("佐藤"));
        QCOMPARE(w->store().CalTable[0].Holiday, 0);  // 2026-01-01 is a Thursday
        for (const char* m : {"Info3", "Info4", "Info5"}) QVERIFY(marker(*w, m)->text().isEmpty());
        QVERIFY(w->isVisible());
    }

    // After a failed reload the window closes, offering the other stores' changes with Yes and
    // No only, never the store whose table is now partial.
    void failedReloadOffersTheOtherStoresThenCloses() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        w->store().MemTable[0] = sj("残らない名");
        w->store().TobTable[0].Title = sj("残す題");
        for (StoreId id : {StoreId::Calendar, StoreId::Members, StoreId::Groups}) w->markChanged(id);
        const std::string members = data_->readFile("member.txt");
        data_->removeFile("calender.txt");
        boxes.answer(BoxAnswer::Ok);
        boxes.answer(BoxAnswer::No);
        boxes.answer(BoxAnswer::Yes);
        QTest::mouseClick(child<QPushButton>(w.get(), "Button7"), Qt::LeftButton);
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(texts(boxes), (QStringList{QStringLiteral("カレンダーデータが正しく読み取れませんでした"), kMemberQ, kGroupQ}));
        QCOMPARE(boxes.shown()[1].buttons, BoxButtons::YesNo);
        QCOMPARE(boxes.shown()[2].buttons, BoxButtons::YesNo);
        QCOMPARE(data_->readFile("member.txt"), members);
        QVERIFY(data_->readFile("toban.txt").find(sj("残す題")) != std::string::npos);
        QVERIFY(data_->readFile("calender.txt").empty());
    }

    // A member save needs "toban.txt" rewritten; with a partly read group table it is refused
    // unless no member changes number.
    void failedGroupReloadKeepsTheGroupFile() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        std::swap(w->store().MemTable[0], w->store().MemTable[1]);
        std::swap(w->store().MemKeys[0], w->store().MemKeys[1]);
        w->markChanged(StoreId::Members);
        const std::string members = data_->readFile("member.txt");
        data_->removeFile("toban.txt");
        boxes.answer(BoxAnswer::Ok);
        boxes.answer(BoxAnswer::Yes);
        QTest::mouseClick(child<QPushButton>(w.get(), "Button3"), Qt::LeftButton);
        QTRY_VERIFY(!w->isVisible());
        const QStringList shown = texts(boxes);
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0], QStringLiteral("当番データが正しく読み取れませんでした"));
        QCOMPARE(shown[1], kMemberQ);
        QCOMPARE(boxes.shown()[2].kind, BoxKind::Error);
        QCOMPARE(data_->readFile("member.txt"), members);
        QVERIFY(data_->readFile("toban.txt").empty());
    }

    // With the real modal boxes: the load error is on screen, over the still open window, until
    // the user answers it; only then does the window close.
    void failedReloadShowsItsBoxBeforeTheWindowCloses() {
        Clock::fix(fixedNow());
        Tmain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        data_->removeFile("toban.txt");
        QString seen;
        bool windowWasOpen = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            QTest::qWait(100);  // repaints and queued closes get their chance to run under the box
            seen = box->text();
            windowWasOpen = w.isVisible() && box->isVisible();
            box->findChild<QPushButton*>()->click();
        });
        poll.start(20);
        QTest::mouseClick(child<QPushButton>(&w, "Button3"), Qt::LeftButton);
        QTRY_VERIFY(!w.isVisible());
        poll.stop();
        QCOMPARE(seen, QStringLiteral("当番データが正しく読み取れませんでした"));
        QVERIFY(windowWasOpen);
    }

    // Two people on one shared folder: a save never replaces the other's save without asking, and
    // each answer does what it says.
    void saveAsksWhenSomeoneElseChangedTheFile() {
        ui::ScriptedMessageBoxes boxesA, boxesB;
        auto a = openWindow(boxesA);
        auto b = openWindow(boxesB);
        auto saveTitle = [](Tmain& w, const char* title) {
            w.store().TobTable[0].Title = sj(title);
            w.markChanged(StoreId::Groups);
            QTest::mouseClick(child<QPushButton>(&w, "Button4"), Qt::LeftButton);
        };
        auto fileHas = [&](const char* title) { return data_->readFile("toban.txt").find(sj(title)) != std::string::npos; };
        saveTitle(*a, "Aの題");
        QVERIFY(fileHas("Aの題"));

        boxesB.answer(BoxAnswer::Yes);     // save?
        boxesB.answer(BoxAnswer::Cancel);  // someone else changed the file
        saveTitle(*b, "Bの題");
        QVERIFY(fileHas("Aの題"));
        QVERIFY(texts(boxesB).last().startsWith(QStringLiteral("ほかの人がファイルを変更しています")));
        QCOMPARE(boxesB.shown().back().buttons, BoxButtons::YesNoCancelDefaultCancel);
        QVERIFY(groupsChanged(*b));

        boxesB.clear();
        boxesB.answer(BoxAnswer::Yes);
        boxesB.answer(BoxAnswer::Yes);  // overwrite
        saveTitle(*b, "Bの題");
        QVERIFY(fileHas("Bの題"));
        QVERIFY(!groupsChanged(*b));

        // A now reads the file again instead, dropping its own change.
        boxesA.answer(BoxAnswer::Yes);
        boxesA.answer(BoxAnswer::No);
        saveTitle(*a, "Aの二");
        QVERIFY(fileHas("Bの題"));
        QCOMPARE(a->store().TobTable[0].Title, sj("Bの題"));
        QVERIFY(!groupsChanged(*a));
    }

    // A file that did not load whole is named at once, and a save asks before writing the loss back.
    void lossyLoadIsToldAndItsSaveAsks() {
        std::string file = data_->readFile("toban.txt");
        const std::string title = sj("[タイトル]:") + sj("掃除当番");
        const size_t at = file.find(title);
        QVERIFY(at != std::string::npos);
        file.insert(at + title.size(), std::string(1200, 'x'));
        data_->writeFile("toban.txt", file);
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        QCOMPARE(boxes.shown().size(), size_t(1));
        QCOMPARE(boxes.shown()[0].kind, BoxKind::Warning);
        QVERIFY(!boxes.shown()[0].detail.isEmpty());
        boxes.clear();
        boxes.answer(BoxAnswer::Yes);  // save?
        boxes.answer(BoxAnswer::No);   // write the loss back?
        w->markChanged(StoreId::Groups);
        QTest::mouseClick(child<QPushButton>(w.get(), "Button4"), Qt::LeftButton);
        QCOMPARE(data_->readFile("toban.txt"), file);
        QCOMPARE(boxes.shown().size(), size_t(2));
    }

    // A group file linked to a file outside the folder: the save names that file and writes it
    // only after a yes; a question whose yes replaces someone's file does not default to yes.
    void aSaveThroughALinkOutOfTheFolderAsksFirst() {
        QTemporaryDir elsewhere;
        const std::string outside = (elsewhere.path() + QStringLiteral("/toban.txt")).toStdString();
        const std::string before = data_->readFile("toban.txt");
        std::filesystem::rename((data_->dataPath() + QStringLiteral("/toban.txt")).toStdString(), outside);
        std::filesystem::create_symlink(outside, (data_->dataPath() + QStringLiteral("/toban.txt")).toStdString());
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        QVERIFY(boxes.shown().empty());
        w->store().TobTable[1].Title = sj("当直");
        w->markChanged(StoreId::Groups);
        boxes.answer(BoxAnswer::Yes);  // save?
        boxes.answer(BoxAnswer::No);   // through the link?
        QTest::mouseClick(child<QPushButton>(w.get(), "Button4"), Qt::LeftButton);
        QCOMPARE(boxes.shown().size(), size_t(2));
        QCOMPARE(boxes.shown()[1].buttons, ui::BoxButtons::YesNoDefaultNo);
        QVERIFY(boxes.shown()[1].text.contains(QString::fromStdString(outside)));
        std::string error;
        QCOMPARE(*readWholeFile(outside, error), before);
        QVERIFY(!marker(*w, "Info3")->text().isEmpty());
        boxes.answer(BoxAnswer::Yes);
        boxes.answer(BoxAnswer::Yes);
        QTest::mouseClick(child<QPushButton>(w.get(), "Button4"), Qt::LeftButton);
        QVERIFY(readWholeFile(outside, error)->find(sj("当直")) != std::string::npos);
        QVERIFY(std::filesystem::is_symlink((data_->dataPath() + QStringLiteral("/toban.txt")).toStdString()));
    }

    // A commit record that is not one of a save of this folder: the window opens, says so, and
    // refuses every save (the record is named) until it is removed.
    void aBrokenCommitRecordOpensTheFolderReadOnly() {
        data_->writeFile("save.commit", "rotamint save commit 1\nfile\n/etc/passwd\nmember.txt\n1\n0000000000000000\nend\n");
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        QVERIFY(!boxes.shown().empty());
        QVERIFY(boxes.shown()[0].detail.contains(QStringLiteral("save.commit")));
        boxes.clear();
        const std::string before = data_->readFile("toban.txt");
        w->store().TobTable[1].Title = sj("当直");
        w->markChanged(StoreId::Groups);
        for (int k = 0; k < 4; ++k) boxes.answer(BoxAnswer::Yes);
        QTest::mouseClick(child<QPushButton>(w.get(), "Button4"), Qt::LeftButton);
        QCOMPARE(data_->readFile("toban.txt"), before);
        QCOMPARE(boxes.shown().back().kind, BoxKind::Error);
        QVERIFY(boxes.shown().back().detail.contains(QStringLiteral("save.commit")));
        QVERIFY(!marker(*w, "Info3")->text().isEmpty());
        data_->removeFile("save.commit");
    }

    // The calendar tab's month no longer in the reloaded calendar: one box, then the normal
    // closing path (which asks nothing here).
    void reloadedCalendarWithoutTheShownMonthClosesTheWindow() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        auto shorter = sampleStore();
        shorter->CalMax = 59;  // up to 2026-03-01
        data_->write(*shorter);
        QTest::mouseClick(child<QPushButton>(w.get(), "Button7"), Qt::LeftButton);
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(texts(boxes), QStringList{QStringLiteral("カレンダーデータが正しく読み取れませんでした")});
        QVERIFY(!w->loadFailed());
    }

private:
    std::unique_ptr<DataDir> data_;
};

QTEST_MAIN(GuardTest)
#include "tst_guard.moc"
