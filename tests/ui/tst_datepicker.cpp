// The shared date picker: F4 and Alt+Down open its calendar, picking a day closes it with a
// close-up, every change the user makes is reported once, the window's page keys and Tab pass
// through, and a click selects the field it lands on.
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "DatePicker.h"

using rotamint::Date;
using rotamint::ui::DatePicker;

namespace {

// A window around the picker, with a box before and after it, that records the keys reaching
// it, as the main window's page control receives the keys the date box leaves alone.
class KeyRecorder : public QWidget {
public:
    KeyRecorder() {
        auto* layout = new QVBoxLayout(this);
        before = new QLineEdit(this);
        picker = new DatePicker(this);
        after = new QLineEdit(this);
        layout->addWidget(before);
        layout->addWidget(picker);
        layout->addWidget(after);
        picker->setDate(Date::fromCivil(2026, 4, 15));
    }
    QLineEdit* before;
    DatePicker* picker;
    QLineEdit* after;
    QList<QKeyCombination> pressed;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        switch (e->key()) {
            case Qt::Key_Control:
            case Qt::Key_Shift:
            case Qt::Key_Alt: return;  // the modifiers of a combination come on their own
            default: pressed.append(e->keyCombination());
        }
    }
};

}  // namespace

class DatePickerTest : public QObject {
    Q_OBJECT

private slots:
    void keysOpenTheCalendarAndPickingClosesIt_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
    }
    void keysOpenTheCalendarAndPickingClosesIt() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        DatePicker picker;
        picker.setDate(Date::fromCivil(2026, 4, 15));
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QSignalSpy closeUps(&picker, &DatePicker::closeUp), edits(&picker, &DatePicker::dateEdited);
        QTest::keyClick(&picker, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCalendarWidget* cal = picker.calendarWidget();
        QTRY_VERIFY(cal->isVisible());
        QCOMPARE(closeUps.count(), 0);
        cal->setSelectedDate(QDate(2026, 4, 20));
        emit cal->clicked(QDate(2026, 4, 20));  // what a click on a day does
        QTRY_VERIFY(!cal->isVisible());
        QCOMPARE(closeUps.count(), 1);
        QCOMPARE(picker.date(), Date::fromCivil(2026, 4, 20));
        QCOMPARE(edits.count(), 1);
        QCOMPARE(edits.at(0).at(0).value<Date>(), Date::fromCivil(2026, 4, 20));
    }

    void keysReportDownAndUp() {
        DatePicker picker;
        picker.setDate(Date::fromCivil(2026, 4, 15));
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QSignalSpy downs(&picker, &DatePicker::keyDown), ups(&picker, &DatePicker::keyUp);
        QTest::keyClick(&picker, Qt::Key_Up);
        QCOMPARE(downs.count(), 1);
        QCOMPARE(ups.count(), 1);
        QVERIFY(picker.date() != Date::fromCivil(2026, 4, 15));
    }

    // Every way of changing the date reports the new date exactly once; the program's own
    // setDate reports nothing, so a window that refreshes on it never refreshes twice.
    void everyUserChangeIsReportedOnce() {
        DatePicker picker;
        picker.setDate(Date::fromCivil(2026, 4, 15));
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QSignalSpy edits(&picker, &DatePicker::dateEdited);
        const Date start = Date::fromCivil(2026, 4, 15);

        picker.setDate(Date::fromCivil(2026, 4, 16));
        QCOMPARE(edits.count(), 0);
        picker.setDate(start);

        // The mouse wheel over the box steps the selected field (the year first).
        const QPointF at = QPointF(picker.rect().center());
        QWheelEvent up(at, picker.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(&picker, &up);
        QVERIFY(picker.date() != start);
        QCOMPARE(edits.count(), 1);
        QCOMPARE(edits.at(0).at(0).value<Date>(), picker.date());

        // A key press and its release: one report.
        picker.setDate(start);
        edits.clear();
        picker.setFocus();
        picker.setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClick(&picker, Qt::Key_Down);
        QCOMPARE(picker.date(), Date::fromCivil(2026, 4, 14));
        QCOMPARE(edits.count(), 1);

        // A key that changes nothing reports nothing.
        QTest::keyClick(&picker, Qt::Key_Shift);
        QCOMPARE(edits.count(), 1);
    }

    // Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp belong to the window (its tabs): the box
    // lets them through and keeps its date.
    void windowKeysPassThrough_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Ctrl+PgDn") << int(Qt::Key_PageDown) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+PgUp") << int(Qt::Key_PageUp) << int(Qt::ControlModifier);
    }
    void windowKeysPassThrough() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        KeyRecorder window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.picker->setFocus();
        QSignalSpy edits(window.picker, &DatePicker::dateEdited);
        QTest::keyClick(window.picker, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(window.pressed.size(), 1);
        QCOMPARE(window.pressed.at(0), QKeyCombination(Qt::KeyboardModifiers(modifiers), Qt::Key(key)));
        QCOMPARE(window.picker->date(), Date::fromCivil(2026, 4, 15));
        QCOMPARE(edits.count(), 0);
        QVERIFY(window.picker->hasFocus());
    }

    // Tab and Shift+Tab leave the box at the first press, whichever field is selected.
    void tabLeavesTheBoxAtOnce_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("forward");
        QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << true;
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << false;
    }
    void tabLeavesTheBoxAtOnce() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, forward);
        KeyRecorder window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.picker->setFocus(Qt::TabFocusReason);
        window.picker->setSelectedSection(QDateTimeEdit::MonthSection);
        QVERIFY(window.picker->hasFocus());
        QTest::keyClick(window.picker, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(forward ? window.after->hasFocus() : window.before->hasFocus());
        QCOMPARE(window.picker->date(), Date::fromCivil(2026, 4, 15));
    }

    // A click on a field selects it, so the digits typed next replace it.
    void clickSelectsTheField_data() {
        QTest::addColumn<int>("position");  // a character of the field in "2026/04/15"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Date>("expected");
        QTest::newRow("year") << 2 << "2027" << Date::fromCivil(2027, 4, 15);
        QTest::newRow("month") << 6 << "11" << Date::fromCivil(2026, 11, 15);
        QTest::newRow("day") << 9 << "28" << Date::fromCivil(2026, 4, 28);
    }
    void clickSelectsTheField() {
        QFETCH(int, position);
        QFETCH(QString, typed);
        QFETCH(Date, expected);
        KeyRecorder window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.after->setFocus();
        auto* edit = window.picker->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(edit);
        QCOMPARE(edit->text(), QStringLiteral("2026/04/15"));
        // The middle of the character at the position, where a mouse lands on it.
        edit->setCursorPosition(position);
        const QRect a = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        edit->setCursorPosition(position + 1);
        const QRect b = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        edit->setCursorPosition(0);
        const QPoint at((a.center().x() + b.center().x()) / 2, a.center().y());
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(window.picker->hasFocus());
        QSignalSpy edits(window.picker, &DatePicker::dateEdited);
        QTest::keyClicks(window.picker, typed);
        QCOMPARE(window.picker->date(), expected);
        QVERIFY(edits.count() >= 1);
        QCOMPARE(edits.last().at(0).value<Date>(), expected);
    }
};

QTEST_MAIN(DatePickerTest)
#include "tst_datepicker.moc"
