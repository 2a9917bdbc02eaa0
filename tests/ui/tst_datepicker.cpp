// The shared date picker: F4 and Alt+Down open its calendar, picking a day closes it with a
// close-up, and keys in the box report going down and coming up.
#include <QCalendarWidget>
#include <QSignalSpy>
#include <QTest>

#include "DatePicker.h"

using rotamint::Date;
using rotamint::ui::DatePicker;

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
        QSignalSpy closeUps(&picker, &DatePicker::closeUp);
        QTest::keyClick(&picker, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCalendarWidget* cal = picker.calendarWidget();
        QTRY_VERIFY(cal->isVisible());
        QCOMPARE(closeUps.count(), 0);
        cal->setSelectedDate(QDate(2026, 4, 20));
        emit cal->clicked(QDate(2026, 4, 20));  // what a click on a day does
        QTRY_VERIFY(!cal->isVisible());
        QCOMPARE(closeUps.count(), 1);
        QCOMPARE(picker.date(), Date::fromCivil(2026, 4, 20));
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
};

QTEST_MAIN(DatePickerTest)
#include "tst_datepicker.moc"
