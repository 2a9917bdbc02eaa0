// Undo and redo in the editors with real keys: a mistaken 末尾 and a mistaken row delete taken
// back with Ctrl+Z (the marker clears with the last undo), made again with Ctrl+Y and
// Ctrl+Shift+Z; the keys typed into one name box are one step; a save starts the history again.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>

#include "MainTestSupport.h"
#include "Toban.h"
#include "TobanEditFrame.h"
#include "substitutes/SubstituteEditing.h"
#include "text/Codec.h"

using namespace rotamint;
using namespace rotamint::test;
using ui::BoxAnswer;

namespace {


// A key as the user presses it: to the widget that has the keyboard.
void press(Tmain& w, Qt::Key key, Qt::KeyboardModifiers mods) {
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target != nullptr ? target : &w, key, mods);
}
void undoKey(Tmain& w) { press(w, Qt::Key_Z, Qt::ControlModifier); }

}  // namespace

class HistoryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DataDir> data_;

private slots:
    void init() {
        data_ = std::make_unique<DataDir>();
        data_->write(*sampleStore());
    }
    void cleanup() { data_.reset(); }

    void mistakenMoveAndRowDeleteAreTakenBack() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        const auto loaded = std::make_unique<Store>(w->store());

        // Members: 佐藤 sent to the end by mistake.
        clickTab(*w, kMembersTab);
        auto* list = child<QListView>(w.get(), "MemberList");
        const QStringList names = lines(list);
        clickLine(list, 0);
        click(child<QPushButton>(w.get(), "MemButton8"));
        QCOMPARE(lines(list).last(), names.first());
        QCOMPARE(marker(*w, "Info4")->text(), QStringLiteral("変更あり"));
        auto* undo = child<QPushButton>(w.get(), "MembersUndo");
        auto* redo = child<QPushButton>(w.get(), "MembersRedo");
        QVERIFY(undo->isEnabled() && !redo->isEnabled());
        undoKey(*w);
        QCOMPARE(lines(list), names);
        QCOMPARE(marker(*w, "Info4")->text(), QString());
        QVERIFY(w->store().MemTable == loaded->MemTable && w->store().MemKeys == loaded->MemKeys);
        QVERIFY(!undo->isEnabled() && redo->isEnabled());
        QCOMPARE(list->currentIndex().row(), 0);  // the member of the step is selected again
        press(*w, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(lines(list).last(), names.first());
        QCOMPARE(marker(*w, "Info4")->text(), QStringLiteral("変更あり"));
        click(undo);
        QCOMPARE(lines(list), names);

        // Groups: the middle row of 掃除当番 deleted by mistake.
        clickTab(*w, kGroupsTab);
        QCOMPARE(tabBarOf(*w)->currentIndex(), kGroupsTab);
        click(rowFrame(*w, 1)->TobanName);
        click(child<QPushButton>(w.get(), "Button9"));
        QCOMPARE(w->store().TobTable[0].RowCount, 2);
        QCOMPARE(marker(*w, "Info3")->text(), QStringLiteral("変更あり"));
        undoKey(*w);
        QVERIFY(w->store().TobTable == loaded->TobTable);
        QCOMPARE(marker(*w, "Info3")->text(), QString());
        QCOMPARE(rowFrame(*w, 1)->TobanName->text(), QStringLiteral("廊下"));
        QCOMPARE(child<QLabel>(w.get(), "Hansu")->text(), QStringLiteral("3"));
        press(*w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w->store().TobTable[0].RowCount, 2);
        QCOMPARE(rowFrame(*w, 1)->TobanName->text(), QStringLiteral("トイレ"));
        QCOMPARE(marker(*w, "Info3")->text(), QStringLiteral("変更あり"));
        // The member history was not touched by any of this.
        QVERIFY(child<QPushButton>(w.get(), "MembersRedo")->isEnabled());
    }

    // Each step names itself in the buttons' tooltips: what an undo or a redo would take.
    void stepsAreNamedInTheButtons() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        clickTab(*w, kGroupsTab);
        auto* undo = child<QPushButton>(w.get(), "GroupsUndo");
        auto* redo = child<QPushButton>(w.get(), "GroupsRedo");
        const QString plainUndo = undo->toolTip();
        const QString plainRedo = redo->toolTip();
        click(rowFrame(*w, 1)->TobanName);
        click(child<QPushButton>(w.get(), "Button9"));  // 班削除
        QCOMPARE(undo->toolTip(), QStringLiteral("元に戻す: 班削除 (Ctrl+Z)"));
        click(rowFrame(*w, 0)->HanName);
        QTest::keyClicks(rowFrame(*w, 0)->HanName, QStringLiteral("xy"));
        QCOMPARE(undo->toolTip(), QStringLiteral("元に戻す: 班名の入力 (Ctrl+Z)"));
        undoKey(*w);
        QCOMPARE(undo->toolTip(), QStringLiteral("元に戻す: 班削除 (Ctrl+Z)"));
        QCOMPARE(redo->toolTip(), QStringLiteral("やり直し: 班名の入力 (Ctrl+Y)"));
        undoKey(*w);
        QCOMPARE(undo->toolTip(), plainUndo);
        QCOMPARE(redo->toolTip(), QStringLiteral("やり直し: 班削除 (Ctrl+Y)"));
        click(child<QPushButton>(w.get(), "Button25"));  // a new step: nothing left to redo
        QCOMPARE(undo->toolTip(), QStringLiteral("元に戻す: 班追加 (Ctrl+Z)"));
        QCOMPARE(redo->toolTip(), plainRedo);

        boxes.answer(BoxAnswer::No);
        clickTab(*w, kMembersTab);
        auto* list = child<QListView>(w.get(), "MemberList");
        clickLine(list, 0);
        click(child<QPushButton>(w.get(), "MemButton8"));
        QCOMPARE(child<QPushButton>(w.get(), "MembersUndo")->toolTip(), QStringLiteral("元に戻す: 末尾へ (Ctrl+Z)"));
    }

    // Each key stores the name; the keys typed into one box are one step, and Ctrl+Z in that
    // very box is the store's undo (the box shows what the store holds).
    void keysTypedIntoOneBoxAreOneStep() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        clickTab(*w, kGroupsTab);
        QLineEdit* name = rowFrame(*w, 0)->TobanName;
        click(name);
        name->end(false);
        QTest::keyClicks(name, QStringLiteral("ab"));
        QCOMPARE(w->store().TobTable[0].TobanNames[0], sj("教室ab"));
        QCOMPARE(QApplication::focusWidget(), name);
        undoKey(*w);
        QCOMPARE(w->store().TobTable[0].TobanNames[0], sj("教室"));
        QCOMPARE(rowFrame(*w, 0)->TobanName->text(), QStringLiteral("教室"));
        QCOMPARE(marker(*w, "Info3")->text(), QString());
        QVERIFY(!child<QPushButton>(w.get(), "GroupsUndo")->isEnabled());
        press(*w, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(w->store().TobTable[0].TobanNames[0], sj("教室ab"));
    }

    // A day toggled by mistake; a substitute (saved with the duty groups) added from the list
    // and taken back on the group editor's page.
    void dayAndSubstituteAreTakenBack() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        clickTab(*w, kCalendarTab);
        auto* holidays = child<QLabel>(w.get(), "CalD1");  // April 2026: 8 holidays
        QTest::mouseClick(child<QWidget>(w.get(), "Cal18"), Qt::LeftButton);  // 15 April
        QCOMPARE(holidays->text(), QStringLiteral("9"));
        QCOMPARE(marker(*w, "Info5")->text(), QStringLiteral("変更あり"));
        click(child<QPushButton>(w.get(), "TukiTugi"));  // on to May; the undo shows April again
        undoKey(*w);
        QCOMPARE(child<QLabel>(w.get(), "title1")->text(), QStringLiteral("2026年4月"));
        QCOMPARE(holidays->text(), QStringLiteral("8"));
        QCOMPARE(marker(*w, "Info5")->text(), QString());
        QVERIFY(w->store().CalTable == sampleStore()->CalTable);

        clickTab(*w, kGroupsTab);
        const Date day = Date::fromCivil(2026, 4, 16);
        QVERIFY(w->changeSubstitutes([&](Store& s) {
            return addSubstitute(s, {s.TobTable[0].Title, day, day, 1, 3, {}});
        }));
        QCOMPARE(w->store().Subs.entries.size(), size_t{1});
        QCOMPARE(marker(*w, "Info3")->text(), QStringLiteral("変更あり"));
        child<QPushButton>(w.get(), "SubListButton")->click();  // the open list shows the same marker
        auto* listMarker = child<QLabel>(w.get(), "SubListMarker");
        QCOMPARE(listMarker->text(), QStringLiteral("変更あり"));
        clickTab(*w, kGroupsTab);
        undoKey(*w);
        QVERIFY(w->store().Subs.entries.empty());
        QCOMPARE(marker(*w, "Info3")->text(), QString());
        QCOMPARE(listMarker->text(), QString());
        click(child<QPushButton>(w.get(), "GroupsRedo"));
        QCOMPARE(w->store().Subs.entries.size(), size_t{1});
        QCOMPARE(listMarker->text(), QStringLiteral("変更あり"));
    }

    // A save writes what the history leads to: there is nothing left to undo, and the member
    // save (which rewrites the groups renumbered) starts the groups' history again too.
    void saveStartsTheHistoryAgain() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        clickTab(*w, kGroupsTab);
        click(child<QPushButton>(w.get(), "Button25"));  // 班追加
        auto* groupsUndo = child<QPushButton>(w.get(), "GroupsUndo");
        QVERIFY(groupsUndo->isEnabled());
        boxes.answer(BoxAnswer::No);  // the guard: do not save the groups on leaving
        clickTab(*w, kMembersTab);
        QCOMPARE(tabBarOf(*w)->currentIndex(), kMembersTab);
        // The guard's No read the groups again: their history starts again.
        QVERIFY(!groupsUndo->isEnabled());

        auto* list = child<QListView>(w.get(), "MemberList");
        clickLine(list, 0);
        click(child<QPushButton>(w.get(), "MemButton6"));  // ▼
        QVERIFY(child<QPushButton>(w.get(), "MembersUndo")->isEnabled());
        boxes.answer(BoxAnswer::Yes);
        click(child<QPushButton>(w.get(), "Button13"));
        QCOMPARE(marker(*w, "Info4")->text(), QString());
        QVERIFY(!child<QPushButton>(w.get(), "MembersUndo")->isEnabled());
        undoKey(*w);  // nothing to undo: the saved order stays
        QCOMPARE(lines(list).at(1), QStringLiteral("佐藤"));
        QCOMPARE(marker(*w, "Info4")->text(), QString());
    }
};

QTEST_MAIN(HistoryTest)
#include "tst_history.moc"
