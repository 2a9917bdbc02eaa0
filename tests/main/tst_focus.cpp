// Focus and keys in the editors as a hand expects them, with real key events: an undo that takes
// a row away leaves the keyboard in the nearest row, Ctrl+Z and Ctrl+Y reach the shown editor from
// anywhere in its tab (its tab too), Tab walks a row's names before its buttons, the keys of an
// undo with nothing to undo change nothing, and a screen reader finds every row shown.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>

#include "MainTestSupport.h"
#include "SubstituteDialogs.h"
#include "Toban.h"
#include "TobanEditFrame.h"
#include "text/Codec.h"

using namespace rotamint;
using namespace rotamint::test;

namespace {

// A key as the user presses it: to the widget that has the keyboard.
void press(Tmain& w, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target != nullptr ? target : &w, key, mods);
}
void undoKey(Tmain& w) { press(w, Qt::Key_Z, Qt::ControlModifier); }
void redoKey(Tmain& w) { press(w, Qt::Key_Y, Qt::ControlModifier); }

void openGroups(Tmain& w) {
    clickTab(w, kGroupsTab);
    QCOMPARE(tabBarOf(w)->currentIndex(), kGroupsTab);
}

// Boxes that answer as scripted and, as a real box of the window does when it closes, give the
// activation back to the main window.
class BoxesOfTheWindow : public ui::ScriptedMessageBoxes {
public:
    QWidget* window = nullptr;
    ui::BoxAnswer show(ui::BoxKind kind, const QString& text, ui::BoxButtons buttons) override {
        const ui::BoxAnswer a = ScriptedMessageBoxes::show(kind, text, buttons);
        if (window != nullptr) window->activateWindow();
        return a;
    }
};

}  // namespace

class FocusTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DataDir> data_;

private slots:
    void init() {
        data_ = std::make_unique<DataDir>();
        data_->write(*sampleStore());
    }
    void cleanup() { data_.reset(); }

    // The row the keyboard was in goes with an undo: the keyboard goes to the same box of the
    // nearest row, and the next Ctrl+Z and Ctrl+Y still work.
    void undoThatTakesARowAwayKeepsTheKeyboardInARow_data() {
        QTest::addColumn<QString>("box");
        QTest::newRow("duty name") << QStringLiteral("TobanName");
        QTest::newRow("team name") << QStringLiteral("HanName");
        QTest::newRow("member list") << QStringLiteral("HanMemList");
    }
    void undoThatTakesARowAwayKeepsTheKeyboardInARow() {
        QFETCH(QString, box);
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        openGroups(*w);
        click(child<QPushButton>(w.get(), "Button25"));  // 班追加: row 4
        QCOMPARE(w->store().TobTable[0].RowCount, 4);
        QWidget* inNewRow = rowFrame(*w, 3)->findChild<QWidget*>(box);
        click(inNewRow);
        QCOMPARE(QApplication::focusWidget(), inNewRow);

        undoKey(*w);
        QCOMPARE(w->store().TobTable[0].RowCount, 3);
        QCOMPARE(QApplication::focusWidget(), rowFrame(*w, 2)->findChild<QWidget*>(box));
        if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            QCOMPARE(edit->cursorPosition(), edit->text().size());  // typing goes on at its end
        redoKey(*w);
        QCOMPARE(w->store().TobTable[0].RowCount, 4);
        QVERIFY(QApplication::focusWidget() != nullptr);
        QCOMPARE(QApplication::focusWidget(), rowFrame(*w, 2)->findChild<QWidget*>(box));
        undoKey(*w);
        QCOMPARE(w->store().TobTable[0].RowCount, 3);
    }

    // A row deleted from the keyboard comes back with Ctrl+Z while the keyboard is still in a
    // row: the keyboard stays in that row's box.
    void undoThatBringsARowBackKeepsTheKeyboard() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        openGroups(*w);
        click(rowFrame(*w, 2)->HanName);  // row 3 current
        click(child<QPushButton>(w.get(), "Button9"));  // 班削除
        QCOMPARE(w->store().TobTable[0].RowCount, 2);
        click(rowFrame(*w, 1)->HanName);
        undoKey(*w);
        QCOMPARE(w->store().TobTable[0].RowCount, 3);
        QCOMPARE(QApplication::focusWidget(), rowFrame(*w, 1)->HanName);
        QCOMPARE(rowFrame(*w, 2)->TobanName->text(), QStringLiteral("トイレ"));
    }

    // Ctrl+Z and Ctrl+Y act on the shown editor wherever the keyboard is on its tab: on the
    // tab itself too (just clicked, or pressed by a screen reader), and on a control that is
    // not a text box.
    void historyKeysReachTheShownEditorFromTheTab_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("the tab bar") << QStringLiteral("bar");
        QTest::newRow("a button of the page") << QStringLiteral("Button17");
        QTest::newRow("the group list") << QStringLiteral("TobanList");
    }
    void historyKeysReachTheShownEditorFromTheTab() {
        QFETCH(QString, where);
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        openGroups(*w);
        click(child<QPushButton>(w.get(), "Button25"));
        QCOMPARE(w->store().TobTable[0].RowCount, 4);
        QWidget* target = where == QLatin1String("bar") ? static_cast<QWidget*>(tabBarOf(*w))
                                                        : w->findChild<QWidget*>(where);
        target->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), target);
        undoKey(*w);
        QCOMPARE(w->store().TobTable[0].RowCount, 3);
        QCOMPARE(marker(*w, "Info3")->text(), QString());
        redoKey(*w);
        QCOMPARE(w->store().TobTable[0].RowCount, 4);
        QCOMPARE(marker(*w, "Info3")->text(), QStringLiteral("変更あり"));
    }

    // The same on the member editor's tab: its own history, from its tab.
    void historyKeysReachTheMemberEditorFromItsTab() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        clickTab(*w, kMembersTab);
        auto* list = child<QListView>(w.get(), "MemberList");
        const QStringList names = lines(list);
        clickLine(list, 0);
        click(child<QPushButton>(w.get(), "MemButton8"));  // 末尾
        QCOMPARE(lines(list).last(), names.first());
        tabBarOf(*w)->setFocus(Qt::TabFocusReason);
        undoKey(*w);
        QCOMPARE(lines(list), names);
        QCOMPARE(marker(*w, "Info4")->text(), QString());
        redoKey(*w);
        QCOMPARE(lines(list).last(), names.first());
    }

    // Tab goes from a row's duty name to its team name; the row's ▲▼ come after its names.
    void tabWalksARowsNamesFirst() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        openGroups(*w);
        TFrame1* f = rowFrame(*w, 1);
        click(f->TobanName);
        const QList<QWidget*> expected{f->HanName, f->TobanUp, f->TobanDown, f->HanUp, f->HanDown,
                                       f->MemAdd, f->MemDel, f->HanMemList, rowFrame(*w, 2)->TobanName};
        for (QWidget* next : expected) {
            press(*w, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        press(*w, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), f->HanMemList);
    }

    // Right after a reload nothing has changed: Ctrl+Z in a name box (its Ctrl press included)
    // and Ctrl+Y change nothing and set no marker; a key that does change the name does.
    void historyKeysWithNothingToUndoChangeNothing() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        openGroups(*w);
        click(child<QPushButton>(w.get(), "Button25"));
        click(child<QPushButton>(w.get(), "Button3"));  // 再読込
        QCOMPARE(marker(*w, "Info3")->text(), QString());
        QLineEdit* name = rowFrame(*w, 0)->TobanName;
        click(name);
        undoKey(*w);
        redoKey(*w);
        press(*w, Qt::Key_Left);
        QCOMPARE(marker(*w, "Info3")->text(), QString());
        QVERIFY(!child<QPushButton>(w.get(), "GroupsUndo")->isEnabled());
        QCOMPARE(name->text(), QStringLiteral("教室"));
        name->end(false);
        QTest::keyClicks(name, QStringLiteral("x"));
        QCOMPARE(marker(*w, "Info3")->text(), QStringLiteral("変更あり"));
        QVERIFY(child<QPushButton>(w.get(), "GroupsUndo")->isEnabled());
        // With a change made, keys that change nothing leave the marker as it is.
        press(*w, Qt::Key_Left);
        QCOMPARE(marker(*w, "Info3")->text(), QStringLiteral("変更あり"));
    }

    // A screen reader after 班追加: every row on screen is there with its names, none hidden.
    // 保存 in 代理一覧 asks the window's question; after はい the list still takes the keys.
    void theSubstituteListKeepsTheKeysAfterItsSave() {
        BoxesOfTheWindow boxes;
        auto w = openWindow(boxes);
        boxes.window = w.get();
        w->markChanged(StoreId::Groups);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("SubListButton")), Qt::LeftButton);
        auto* list = w->findChild<SubstituteListDialog*>(QStringLiteral("SubstituteList"));
        QVERIFY(list != nullptr);
        QVERIFY(QTest::qWaitForWindowActive(list));
        auto* save = list->findChild<QPushButton*>(QStringLiteral("SubListSave"));
        save->setFocus(Qt::TabFocusReason);
        boxes.answer(ui::BoxAnswer::Yes);
        QTest::keyClick(save, Qt::Key_Space);
        QCOMPARE(boxes.shown().size(), size_t{1});
        QVERIFY(!w->changed(StoreId::Groups));
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(list));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(save));
        press(*w, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("SubListClose"));
        press(*w, Qt::Key_Escape);
        QTRY_VERIFY(!list->isVisible());
    }

    void rowsAreReadAfterAddingARow() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        openGroups(*w);
        // A screen reader has read the rows before.
        std::function<void(QAccessibleInterface*)> touch = [&](QAccessibleInterface* a) {
            (void)a->text(QAccessible::Name);
            (void)a->state();
            for (int i = 0; i < a->childCount(); ++i)
                if (QAccessibleInterface* c = a->child(i)) touch(c);
        };
        touch(QAccessible::queryAccessibleInterface(w.get()));
        click(child<QPushButton>(w.get(), "Button25"));
        QCOMPARE(w->store().TobTable[0].RowCount, 4);
        for (int row = 0; row < 4; ++row) {
            TFrame1* f = rowFrame(*w, row);
            QVERIFY2(f != nullptr, qPrintable(QString::number(row)));
            const QString n = QString::number(row + 1);
            for (auto [box, name] : {std::pair<QWidget*, QString>{f->TobanName, QStringLiteral("当番名 ") + n},
                                     {f->HanName, QStringLiteral("班名 ") + n},
                                     {f->HanMemList, QStringLiteral("メンバー ") + n}}) {
                QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
                QVERIFY(a != nullptr);
                QCOMPARE(a->text(QAccessible::Name), name);
                QVERIFY2(!a->state().invisible, qPrintable(name));
            }
        }
        // The boxes the tree reaches from the scroll box are those of the rows shown, each once
        // (no hidden template frame at row 1's place).
        QStringList named;
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* a) {
            if (a->role() == QAccessible::EditableText) {
                QVERIFY2(!a->state().invisible, qPrintable(a->object()->parent()->parent()->parent()->objectName()));
                named << a->text(QAccessible::Name);
            }
            for (int i = 0; i < a->childCount(); ++i)
                if (QAccessibleInterface* c = a->child(i)) walk(c);
        };
        walk(QAccessible::queryAccessibleInterface(child<QScrollArea>(w.get(), "ScrollBox3")));
        QCOMPARE(named.size(), 8);
        for (int row = 1; row <= 4; ++row) {
            QCOMPARE(named.count(QStringLiteral("当番名 %1").arg(row)), 1);
            QCOMPARE(named.count(QStringLiteral("班名 %1").arg(row)), 1);
        }
    }
};

QTEST_MAIN(FocusTest)
#include "tst_focus.moc"
