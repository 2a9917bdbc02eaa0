// Substitutes and swaps in the main window, with real input: a member's menu in the view by
// duty, the swap dialog, the list's save, and what the views show afterwards.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "DatePicker.h"
#include "MainTestSupport.h"
#include "MonthTablePainter.h"
#include "MonthTablePrinting.h"
#include "SubstituteDialogs.h"
#include "Toban.h"
#include "TobanEditFrame.h"
#include "TobanView1Frame.h"
#include "TobanView2Frame.h"
#include "UiText.h"
#include "substitutes/SubstituteEditing.h"
#include "views/MonthTable.h"
#include "text/Codec.h"

using namespace rotamint;
using namespace rotamint::test;

namespace {

// The sample data with 教室 left without a duty name: every day one team holds no named duty,
// so a swap has a return day to propose. On 2026-04-15 the rows shown are 廊下 (C班: 伊藤,
// 渡辺) and トイレ (A班: 佐藤, 鈴木); on 04-16 A班 holds 廊下 and B班 トイレ; on 04-17 B班
// (高橋, 田中) holds 廊下 and A班 nothing.
void writeData(const DataDir& dir) {
    auto s = sampleStore();
    s->TobTable[0].TobanNames[0].clear();
    dir.write(*s);
}

TFrame2* dutyFrame(Tmain& w, int row) {
    return child<TFrame2>(&w, QStringLiteral("Frame2_%1").arg(row, 3, 10, QLatin1Char('0')).toLatin1().constData());
}

// The popup menu that is open, after events ran; null when none opened.
QMenu* openMenu() {
    QMenu* menu = nullptr;
    for (int i = 0; i < 40 && menu == nullptr; ++i) {
        QTest::qWait(25);
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    return menu;
}

QAction* menuAction(QMenu* menu, const char* name) { return menu->findChild<QAction*>(QLatin1String(name)); }

void clickAction(QMenu* menu, QAction* a) {
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
}

// A right click on a line of a list, as the platform delivers it: a context-menu event from
// the mouse at the line.
void rightClickLine(QListWidget* list, int line) {
    const QPoint at = list->visualItemRect(list->item(line)).center();
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &e);
}

}  // namespace

class TestSubstitutes : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::fix(fixedNow()); }
    void cleanup() { Clock::fix(std::nullopt); }

    void aSwapFromTheMenuIsSavedAndShown() {
        DataDir dir;
        writeData(dir);
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        TFrame2* toilet = dutyFrame(*w, 1);
        QCOMPARE(toilet->TV1P2->text(), QStringLiteral("トイレ"));
        QCOMPARE(lines(toilet->TV1List), (QStringList{"佐藤", "鈴木"}));

        // 佐藤's line, the Menu key, 交代…
        clickLine(toilet->TV1List, 0);
        QTest::keyClick(toilet->TV1List, Qt::Key_Menu);
        QMenu* menu = openMenu();
        QVERIFY(menu != nullptr);
        QVERIFY(menuAction(menu, "SubAddAction")->isEnabled());
        QVERIFY(!menuAction(menu, "SubCancelAction")->isEnabled());
        clickAction(menu, menuAction(menu, "SubSwapAction"));

        auto* dialog = child<SubstituteDialog>(w.get(), "SubstituteDialog");
        QVERIFY(dialog != nullptr);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(child<QComboBox>(dialog, "SubGroup")->currentText(), QStringLiteral("掃除当番"));
        QCOMPARE(child<QComboBox>(dialog, "SubAbsent")->currentText(), QStringLiteral("佐藤"));
        QCOMPARE(child<ui::DatePicker>(dialog, "SubFrom")->date(), Date::fromCivil(2026, 4, 15));
        auto* ok = child<QPushButton>(dialog, "SubOk");
        QVERIFY(!ok->isEnabled());  // no one chosen yet
        // 田中 is the fourth member, the third choice: 佐藤, who is away, is none.
        auto* cover = child<QComboBox>(dialog, "SubCover");
        QTRY_VERIFY(cover->hasFocus());
        for (int i = 0; i < 3; ++i) QTest::keyClick(cover, Qt::Key_Down);
        QCOMPARE(cover->currentText(), QStringLiteral("田中"));
        QCOMPARE(child<ui::DatePicker>(dialog, "SubReturn")->date(), Date::fromCivil(2026, 4, 17));
        QVERIFY(!child<QLabel>(dialog, "SubReturnHint")->text().isEmpty());
        typeText(child<QWidget>(dialog, "SubNote"), QStringLiteral("出張"));
        click(ok);
        QTRY_VERIFY(!dialog->isVisible());

        QCOMPARE(marker(*w, "Info3")->text(), QStringLiteral("変更あり"));
        QCOMPARE(lines(toilet->TV1List), (QStringList{"田中（佐藤 の代理）", "鈴木"}));
        QCOMPARE(toilet->TV1List->item(0)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("田中、佐藤 の代理"));
        QVERIFY(toilet->TV1List->item(0)->foreground() != toilet->TV1List->item(1)->foreground());

        // The list shows the swap as one entry with its two days; its save is the group save,
        // with its question.
        click(child<QPushButton>(w.get(), "SubListButton"));
        auto* list = child<SubstituteListDialog>(w.get(), "SubstituteList");
        QTRY_VERIFY(list->isVisible());
        auto* table = child<QTableView>(list, "SubTable");
        QCOMPARE(table->model()->rowCount(), 1);
        QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("2026/04/15・2026/04/17（交代）"));
        QCOMPARE(table->model()->index(0, 2).data().toString(), QStringLiteral("トイレ"));
        QCOMPARE(table->model()->index(0, 3).data().toString(), QStringLiteral("佐藤"));
        QCOMPARE(table->model()->index(0, 4).data().toString(), QStringLiteral("田中"));
        QCOMPARE(table->model()->index(0, 5).data().toString(), QStringLiteral("出張"));
        QCOMPARE(child<QLabel>(list, "SubListMarker")->text(), QStringLiteral("変更あり"));
        boxes.clear();
        click(child<QPushButton>(list, "SubListSave"));
        QCOMPARE(boxes.shown().size(), size_t{1});
        QCOMPARE(boxes.shown()[0].text, QStringLiteral("当番グループデータを保存しますか？"));
        QCOMPARE(marker(*w, "Info3")->text(), QString());
        QCOMPARE(child<QLabel>(list, "SubListMarker")->text(), QString());
        QCOMPARE(dir.readFile("daiko.txt"),
                 sj("[日付]:2026/04/15[まで]:2026/04/15[本人]:1[代理]:4[交代]:1[メモ]:出張[グループ]:掃除当番\r\n"
                    "[日付]:2026/04/17[まで]:2026/04/17[本人]:4[代理]:1[交代]:1[メモ]:出張[グループ]:掃除当番\r\n"));
        list->close();

        // Read back by a new window: both days, and the person view's marks.
        w.reset();
        auto again = openWindow(boxes);
        QCOMPARE(lines(dutyFrame(*again, 1)->TV1List), (QStringList{"田中（佐藤 の代理）", "鈴木"}));
        auto* picker = child<ui::DatePicker>(again.get(), "DateTimePicker1");
        picker->setDate(Date::fromCivil(2026, 4, 17));
        emit picker->closeUp();
        QCOMPARE(dutyFrame(*again, 0)->TV1P2->text(), QStringLiteral("廊下"));
        QCOMPARE(lines(dutyFrame(*again, 0)->TV1List), (QStringList{"高橋", "佐藤（田中 の代理）"}));

        clickTab(*again, 1);
        auto* person = child<QComboBox>(again.get(), "ComboBox2");
        person->setCurrentIndex(0);  // 佐藤
        emit person->activated(0);
        auto* toiletRow = child<TFrame3>(again.get(), "Frame3_001");
        QCOMPARE(toiletRow->TV2P2->text(), QStringLiteral("トイレ"));
        QCOMPARE(toiletRow->TV2P3->text(), QStringLiteral("代理あり"));
        QCOMPARE(toiletRow->TV2P3->accessibleName(), QStringLiteral("代理あり（田中 が代理で当番）"));
    }

    void aChangeOfDateShowsTheEntriesOfTheLastChange() {
        // Changes of date keep one index of the substitutes; an edit of them must drop it.
        DataDir dir;
        writeData(dir);
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        auto* picker = child<ui::DatePicker>(w.get(), "DateTimePicker1");
        auto showDate = [&](Date d) {
            picker->setDate(d);
            emit picker->dateEdited(d);  // as a key or the wheel changes it
        };
        const Date apr16 = Date::fromCivil(2026, 4, 16), apr17 = Date::fromCivil(2026, 4, 17);
        showDate(apr17);
        QCOMPARE(lines(dutyFrame(*w, 0)->TV1List), (QStringList{"高橋", "田中"}));
        QVERIFY(w->changeSubstitutes([&](Store& s) { return addSubstitute(s, {sj("掃除当番"), apr17, apr17, 3, 1, {}}); }));
        QCOMPARE(lines(dutyFrame(*w, 0)->TV1List), (QStringList{"佐藤（高橋 の代理）", "田中"}));
        showDate(apr16);
        showDate(apr17);
        QCOMPARE(lines(dutyFrame(*w, 0)->TV1List), (QStringList{"佐藤（高橋 の代理）", "田中"}));
        QVERIFY(w->changeSubstitutes([](Store& s) { return removeSubstitute(s, 0); }));
        showDate(apr16);
        showDate(apr17);
        QCOMPARE(lines(dutyFrame(*w, 0)->TV1List), (QStringList{"高橋", "田中"}));
    }

    void theMenuOfACoveredPlaceCancelsIt() {
        DataDir dir;
        writeData(dir);
        dir.writeFile("daiko.txt", sj("[日付]:2026/04/15[まで]:2026/04/15[本人]:1[代理]:4[グループ]:掃除　当番\r\n"));
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        TFrame2* toilet = dutyFrame(*w, 1);
        QCOMPARE(lines(toilet->TV1List), (QStringList{"田中（佐藤 の代理）", "鈴木"}));
        rightClickLine(toilet->TV1List, 0);
        QMenu* menu = openMenu();
        QVERIFY(menu != nullptr);
        QVERIFY(!menuAction(menu, "SubAddAction")->isEnabled());
        QVERIFY(!menuAction(menu, "SubSwapAction")->isEnabled());
        QVERIFY(menuAction(menu, "SubCancelAction")->isEnabled());
        clickAction(menu, menuAction(menu, "SubCancelAction"));
        QTRY_COMPARE(lines(toilet->TV1List), (QStringList{"佐藤", "鈴木"}));
        QCOMPARE(marker(*w, "Info3")->text(), QStringLiteral("変更あり"));
        // The guard reverts on いいえ: the entry is back, the file untouched.
        boxes.answer(ui::BoxAnswer::No);
        QVERIFY(w->HozonCheck());
        QCOMPARE(w->store().Subs.entries.size(), size_t{1});
        QCOMPARE(dir.readFile("daiko.txt"), sj("[日付]:2026/04/15[まで]:2026/04/15[本人]:1[代理]:4[グループ]:掃除　当番\r\n"));
    }

    // The view by duty takes back its last substitute change with 元に戻す or Ctrl+Z.
    void theViewByDutyTakesBackItsLastSubstituteChange() {
        DataDir dir;
        writeData(dir);
        dir.writeFile("daiko.txt", sj("[日付]:2026/04/15[まで]:2026/04/15[本人]:1[代理]:4[グループ]:掃除当番\r\n"));
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        TFrame2* toilet = dutyFrame(*w, 1);
        const QStringList covered{"田中（佐藤 の代理）", "鈴木"}, plain{"佐藤", "鈴木"};
        auto cancelFromMenu = [&] {
            rightClickLine(toilet->TV1List, 0);
            QMenu* menu = openMenu();
            QVERIFY(menu != nullptr);
            QVERIFY(!menuAction(menu, "SubUndoAction")->isEnabled());
            clickAction(menu, menuAction(menu, "SubCancelAction"));
            QTRY_COMPARE(lines(toilet->TV1List), plain);
        };
        cancelFromMenu();
        rightClickLine(toilet->TV1List, 0);
        QMenu* menu = openMenu();
        QVERIFY(menu != nullptr);
        QAction* undo = menuAction(menu, "SubUndoAction");
        QVERIFY(undo->isEnabled());
        clickAction(menu, undo);
        QTRY_COMPARE(lines(toilet->TV1List), covered);
        QCOMPARE(w->store().Subs.entries.size(), size_t{1});
        QCOMPARE(marker(*w, "Info3")->text(), QString());  // back where it was read

        cancelFromMenu();
        toilet->TV1List->setFocus();
        QTest::keyClick(toilet->TV1List, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(lines(toilet->TV1List), covered);
        QTest::keyClick(toilet->TV1List, Qt::Key_Z, Qt::ControlModifier);  // nothing left: nothing
        QCOMPARE(lines(toilet->TV1List), covered);
    }

    void aSwapIsCancelledWholeUnlessOneDayIsChosen() {
        // 取り消す on either day of a swap asks; はい (the default) takes both days, いいえ this one.
        const std::string swap = sj("[日付]:2026/04/15[まで]:2026/04/15[本人]:1[代理]:4[交代]:1[グループ]:掃除当番\r\n"
                                   "[日付]:2026/04/17[まで]:2026/04/17[本人]:4[代理]:1[交代]:1[グループ]:掃除当番\r\n");
        for (const auto answer : {ui::BoxAnswer::Yes, ui::BoxAnswer::No, ui::BoxAnswer::Cancel}) {
            DataDir dir;
            writeData(dir);
            dir.writeFile("daiko.txt", swap);
            ui::ScriptedMessageBoxes boxes;
            auto w = openWindow(boxes);
            TFrame2* toilet = dutyFrame(*w, 1);
            QCOMPARE(lines(toilet->TV1List), (QStringList{"田中（佐藤 の代理）", "鈴木"}));
            rightClickLine(toilet->TV1List, 0);
            QMenu* menu = openMenu();
            QVERIFY(menu != nullptr);
            boxes.clear();
            boxes.answer(answer);
            clickAction(menu, menuAction(menu, "SubCancelAction"));
            QTRY_COMPARE(boxes.shown().size(), size_t{1});
            QVERIFY(boxes.shown()[0].text.contains(QStringLiteral("両方の日を取り消しますか")));
            QVERIFY(boxes.shown()[0].text.contains(QStringLiteral("2026/04/17")));
            const size_t left = answer == ui::BoxAnswer::Yes ? 0 : answer == ui::BoxAnswer::No ? 1 : 2;
            QCOMPARE(w->store().Subs.entries.size(), left);
            if (left == 1) QCOMPARE(w->store().Subs.entries[0].from, Date::fromCivil(2026, 4, 17));
            QCOMPARE(lines(toilet->TV1List), answer == ui::BoxAnswer::Cancel ? (QStringList{"田中（佐藤 の代理）", "鈴木"})
                                                                             : (QStringList{"佐藤", "鈴木"}));
        }
    }

    void theDialogOffersNoCoverWhoServesInTheGroupThatDay() {
        DataDir dir;
        writeData(dir);
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        TFrame2* toilet = dutyFrame(*w, 1);
        clickLine(toilet->TV1List, 0);
        QTest::keyClick(toilet->TV1List, Qt::Key_Menu);
        QMenu* menu = openMenu();
        QVERIFY(menu != nullptr);
        clickAction(menu, menuAction(menu, "SubAddAction"));
        auto* dialog = child<SubstituteDialog>(w.get(), "SubstituteDialog");
        QTRY_VERIFY(dialog != nullptr && dialog->isVisible());
        auto* cover = child<QComboBox>(dialog, "SubCover");
        // 佐藤, who is away, is no choice; 伊藤 holds 廊下 that day and is refused, with the reason.
        QCOMPARE(cover->count(), 5);
        QCOMPARE(cover->findText(QStringLiteral("佐藤")), -1);
        cover->setCurrentIndex(cover->findText(QStringLiteral("伊藤")));
        boxes.clear();
        click(child<QPushButton>(dialog, "SubOk"));
        QCOMPARE(boxes.shown().size(), size_t{1});
        QVERIFY(boxes.shown()[0].text.contains(QStringLiteral("伊藤 は 2026/04/15 にこの当番グループ（掃除当番）の当番をすでにしています")));
        QVERIFY(dialog->isVisible());
        QCOMPARE(w->store().Subs.entries.size(), size_t{0});
        // Choosing 佐藤 as the one away leaves 佐藤 out of the covers and keeps the cover chosen.
        auto* absent = child<QComboBox>(dialog, "SubAbsent");
        absent->setCurrentIndex(1);  // 鈴木
        QCOMPARE(cover->currentText(), QStringLiteral("伊藤"));
        QVERIFY(cover->findText(QStringLiteral("佐藤")) >= 0);
        QCOMPARE(cover->findText(QStringLiteral("鈴木")), -1);
        absent->setCurrentIndex(0);
        // 高橋's team holds 教室, which is no duty: free.
        cover->setCurrentIndex(cover->findText(QStringLiteral("高橋")));
        boxes.clear();
        click(child<QPushButton>(dialog, "SubOk"));
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(boxes.shown().size(), size_t{0});
        QCOMPARE(w->store().Subs.entries.size(), size_t{1});
        QCOMPARE(w->store().Subs.entries[0].cover, 3);
        QCOMPARE(lines(toilet->TV1List), (QStringList{"高橋（佐藤 の代理）", "鈴木"}));
    }

    void anAbsenceIsRecordedAsOneStepAndPrinted() {
        // 佐藤 is away on the 15th and 16th: トイレ on the 15th, 廊下 on the 16th. 高橋 and 田中
        // (B班, whose 教室 is no duty on the 15th) are free on the 15th, 伊藤 and 渡辺 on the 16th;
        // each pair has the same duty-days so far, so the lower number is proposed.
        DataDir dir;
        writeData(dir);
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        TFrame2* toilet = dutyFrame(*w, 1);
        clickLine(toilet->TV1List, 0);
        QTest::keyClick(toilet->TV1List, Qt::Key_Menu);
        QMenu* menu = openMenu();
        QVERIFY(menu != nullptr);
        clickAction(menu, menuAction(menu, "SubAwayAction"));
        auto* dialog = child<AbsenceDialog>(w.get(), "AbsenceDialog");
        QTRY_VERIFY(dialog != nullptr && dialog->isVisible());
        QCOMPARE(child<QComboBox>(dialog, "AbsMember")->currentText(), QStringLiteral("佐藤"));
        auto* table = child<QTableWidget>(dialog, "AbsTable");
        QCOMPARE(table->model()->rowCount(), 1);
        auto* to = child<ui::DatePicker>(dialog, "AbsTo");
        to->setDate(Date::fromCivil(2026, 4, 16));
        emit to->dateEdited(Date::fromCivil(2026, 4, 16));  // as a key or the calendar changes it
        QCOMPARE(table->model()->rowCount(), 2);
        QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("2026/04/15"));
        QCOMPARE(table->model()->index(0, 1).data().toString(), QStringLiteral("掃除当番 トイレ"));
        QCOMPARE(table->model()->index(1, 1).data().toString(), QStringLiteral("掃除当番 廊下"));
        auto* first = qobject_cast<QComboBox*>(table->cellWidget(0, 2));
        auto* second = qobject_cast<QComboBox*>(table->cellWidget(1, 2));
        QVERIFY(first != nullptr && second != nullptr);
        QCOMPARE(first->currentText(), QStringLiteral("高橋"));
        QCOMPARE(second->currentText(), QStringLiteral("伊藤"));
        // 鈴木 serves in トイレ beside 佐藤 on the 15th: refused, with the reason.
        first->setCurrentIndex(1);
        click(child<QPushButton>(dialog, "AbsOk"));
        QCOMPARE(boxes.shown().size(), size_t{1});
        QVERIFY(boxes.shown()[0].text.contains(QStringLiteral("鈴木 は 2026/04/15 にこの当番グループ（掃除当番）の当番をすでにしています")));
        QVERIFY(dialog->isVisible());
        QVERIFY(w->store().Subs.entries.empty());
        boxes.clear();
        first->setCurrentIndex(2);  // 高橋 again
        second->setFocus();
        QTest::keyClick(second, Qt::Key_Down);  // the user's own choice
        QCOMPARE(second->currentText(), QStringLiteral("渡辺"));
        click(child<QPushButton>(dialog, "AbsOk"));
        QTRY_VERIFY(!dialog->isVisible());
        QVERIFY(boxes.shown().empty());
        QCOMPARE(w->store().Subs.entries.size(), size_t{2});
        QCOMPARE(marker(*w, "Info3")->text(), QStringLiteral("変更あり"));
        QCOMPARE(lines(toilet->TV1List), (QStringList{"高橋（佐藤 の代理）", "鈴木"}));

        // The month table for the wall names them.
        ui::MonthTablePrint print(monthTables(w->store(), {0}, 2026, 4, MonthDays::Working, Date::fromCivil(2026, 4, 15)));
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("april.pdf"));
        QString error;
        QVERIFY2(saveMonthTablePdf(print, path, dir.dataPath().toStdString(), error), qPrintable(error));
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(20000));
        const QString got = QString::fromUtf8(text.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(got.contains(QStringLiteral("高橋（佐藤の代理）")), qPrintable(got));
        QVERIFY2(got.contains(QStringLiteral("渡辺（佐藤の代理）")), qPrintable(got));

        // One step: one undo takes the whole absence back.
        child<QPushButton>(w.get(), "GroupsUndo")->click();
        QCOMPARE(w->store().Subs.entries.size(), size_t{0});
        QCOMPARE(lines(toilet->TV1List), (QStringList{"佐藤", "鈴木"}));
    }

    void theViewByPersonRegistersAnAbsenceOfTheChosenMember() {
        DataDir dir;
        writeData(dir);
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        clickTab(*w, 1);
        auto* person = child<QComboBox>(w.get(), "ComboBox2");
        person->setCurrentIndex(3);  // 田中
        emit person->activated(3);
        child<QAction>(w.get(), "AbsenceAction")->trigger();
        auto* dialog = child<AbsenceDialog>(w.get(), "AbsenceDialog");
        QTRY_VERIFY(dialog != nullptr && dialog->isVisible());
        QCOMPARE(child<QComboBox>(dialog, "AbsMember")->currentText(), QStringLiteral("田中"));
        QCOMPARE(child<ui::DatePicker>(dialog, "AbsFrom")->date(), Date::fromCivil(2026, 4, 15));
        click(child<QPushButton>(dialog, "AbsCancel"));
        QTRY_VERIFY(!dialog->isVisible());
        QVERIFY(w->store().Subs.entries.empty());
    }

    void aRefusedSwapKeepsTheDialogOpen() {
        DataDir dir;
        writeData(dir);
        // 田中 is away on the 17th already: the proposal passes that day, and a return day set
        // there by hand meets that entry.
        dir.writeFile("daiko.txt", sj("[日付]:2026/04/17[まで]:2026/04/17[本人]:4[代理]:3[グループ]:掃除当番\r\n"));
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        TFrame2* toilet = dutyFrame(*w, 1);
        clickLine(toilet->TV1List, 0);
        QTest::keyClick(toilet->TV1List, Qt::Key_F10, Qt::ShiftModifier);
        QMenu* menu = openMenu();
        QVERIFY(menu != nullptr);
        clickAction(menu, menuAction(menu, "SubSwapAction"));
        auto* dialog = child<SubstituteDialog>(w.get(), "SubstituteDialog");
        QTRY_VERIFY(dialog != nullptr && dialog->isVisible());
        auto* cover = child<QComboBox>(dialog, "SubCover");
        for (int i = 0; i < 3; ++i) QTest::keyClick(cover, Qt::Key_Down);
        auto* back = child<ui::DatePicker>(dialog, "SubReturn");
        QVERIFY(Date::fromCivil(2026, 4, 17) < back->date());
        back->setDate(Date::fromCivil(2026, 4, 17));
        boxes.clear();
        click(child<QPushButton>(dialog, "SubOk"));
        QCOMPARE(boxes.shown().size(), size_t{1});
        QVERIFY(boxes.shown()[0].text.contains(QStringLiteral("1件目")));
        QVERIFY(dialog->isVisible());
        QCOMPARE(w->store().Subs.entries.size(), size_t{1});
        QCOMPARE(marker(*w, "Info3")->text(), QString());
        click(child<QPushButton>(dialog, "SubCancel"));
    }

    // The group editor carries the substitutes on a rename (the views and the open list show
    // them under the new title) and says how many go with a deleted group.
    void theGroupEditorRenamesAndDeletesThemWithTheGroup() {
        DataDir dir;
        writeData(dir);
        dir.writeFile("daiko.txt", sj("[日付]:2026/04/15[まで]:2026/04/15[本人]:1[代理]:4[グループ]:掃除当番\r\n"
                                      "[日付]:2026/04/16[まで]:2026/04/16[本人]:2[代理]:4[グループ]:掃除当番\r\n"));
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        click(child<QPushButton>(w.get(), "SubListButton"));
        auto* table = child<QTableView>(w.get(), "SubTable");
        QCOMPARE(table->model()->index(0, 1).data().toString(), QStringLiteral("掃除当番"));

        clickTab(*w, 2);
        auto* title = child<QLineEdit>(w.get(), "TobTitle");
        click(title);
        title->selectAll();
        typeText(title, QStringLiteral("清掃"));
        click(child<QPushButton>(w.get(), "Button18"));
        QCOMPARE(table->model()->index(0, 1).data().toString(), QStringLiteral("清掃"));
        QCOMPARE(table->model()->index(1, 1).data().toString(), QStringLiteral("清掃"));
        clickTab(*w, 0);  // the guard asks about the groups: いいえ would revert, so save
        QCOMPARE(lines(dutyFrame(*w, 1)->TV1List), (QStringList{"田中（佐藤 の代理）", "鈴木"}));
        QCOMPARE(dutyFrame(*w, 1)->TV1P1->text(), QStringLiteral("清掃"));
        QVERIFY(dir.readFile("daiko.txt").find(sj("[グループ]:清掃\r\n")) != std::string::npos);

        clickTab(*w, 2);
        boxes.clear();
        boxes.answer(ui::BoxAnswer::Yes);
        click(child<QPushButton>(w.get(), "Button26"));
        QCOMPARE(boxes.shown().size(), size_t{1});
        QVERIFY2(boxes.shown()[0].text.contains(QStringLiteral("代理・交代 2 件も削除されます")), qPrintable(boxes.shown()[0].text));
        QCOMPARE(table->model()->rowCount(), 0);
        QVERIFY(w->store().Subs.entries.empty());
    }

    void aDaikoThatCannotBeReadFailsTheLoadWithItsReason() {
        DataDir dir;
        writeData(dir);
        QVERIFY(QDir().mkdir(dir.dataPath() + QStringLiteral("/daiko.txt")));
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes, false);
        QVERIFY(w->loadFailed());
        QCOMPARE(boxes.shown().size(), size_t{1});
        QCOMPARE(boxes.shown()[0].kind, ui::BoxKind::Error);
        QCOMPARE(boxes.shown()[0].text, QStringLiteral("代理データが正しく読み取れませんでした"));
        QVERIFY(boxes.shown()[0].detail.contains(QStringLiteral("daiko.txt")));
    }

    void aFolderWithoutSubstitutesGetsNoFileFromAGroupSave() {
        DataDir dir;
        writeData(dir);
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        w->markChanged(StoreId::Groups);
        clickTab(*w, 2);
        click(child<QPushButton>(w.get(), "Button4"));
        QCOMPARE(marker(*w, "Info3")->text(), QString());
        QVERIFY(!QFile::exists(dir.dataPath() + QStringLiteral("/daiko.txt")));
    }

    // After the window's first paint, at idle, the list is made and drawn unseen and the group
    // page drawn once with the frames its rows need, so that their first showing is short. Nothing of it shows: the list stays
    // closed and unread, the group rows have no frames yet, the focus and the tab stay; opened,
    // the list reads the store then.
    void theIdleWarmUpChangesNothingSeen() {
        DataDir dir;
        auto data = sampleStore();
        const Date d = Date::fromCivil(2026, 4, 15);
        data->Subs.entries.push_back({data->TobTable[0].Title, d, d, 1, 4, {}});
        dir.write(*data);
        dir.writeFile("daiko.txt", sj("[日付]:2026/04/15[まで]:2026/04/15[本人]:1[代理]:4[グループ]:掃除当番\r\n"));
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        QWidget* focus = QApplication::focusWidget();
        QTRY_VERIFY(w->findChild<SubstituteListDialog*>(QStringLiteral("SubstituteList")) != nullptr);
        auto* list = child<SubstituteListDialog>(w.get(), "SubstituteList");
        QVERIFY(!list->isVisible());
        auto* table = child<QTableView>(list, "SubTable");
        QCOMPARE(table->model()->rowCount(), 0);
        QVERIFY(child<QPushButton>(w.get(), "Button25")->testAttribute(Qt::WA_WState_Polished));
        // The rows' frames made ahead are spare: hidden, polished, answering to no row.
        const QList<TFrame1*> spare = w->findChildren<TFrame1*>();
        QVERIFY(!spare.isEmpty());
        for (TFrame1* f : spare) {
            QVERIFY(f->isHidden());
            QVERIFY(f->objectName().isEmpty());
            QVERIFY(f->HanMemList->testAttribute(Qt::WA_WState_Polished));
        }
        QCOMPARE(QApplication::focusWidget(), focus);
        QCOMPARE(tabBarOf(*w)->currentIndex(), 0);

        click(child<QPushButton>(w.get(), "SubListButton"));
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(table->model()->rowCount(), 1);
        QCOMPARE(table->model()->index(0, 1).data().toString(), QStringLiteral("掃除当番"));
        // The first showing hands them to the rows in view, filled, as scrolling does.
        clickTab(*w, kGroupsTab);
        QCOMPARE(w->findChildren<TFrame1*>().size(), spare.size());
        auto* row0 = child<TFrame1>(w.get(), "Frame1_000");
        QVERIFY(spare.contains(row0));
        QVERIFY(row0->isVisible());
        QCOMPARE(row0->row(), 0);
        QVERIFY(!row0->TobanName->text().isEmpty());
    }
};

QTEST_MAIN(TestSubstitutes)
#include "tst_substitutes.moc"
