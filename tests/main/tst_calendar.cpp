// The calendar tab: the month on show, days toggled with the mouse and with the keyboard and
// saved to "calender.txt", the counts, and the days outside the loaded calendar that cannot be
// toggled.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <set>

#include "MainTestSupport.h"
#include "Toban.h"

using namespace rotamint;
using namespace rotamint::test;
using ui::BoxAnswer;

namespace {


// "calender.txt" for the days from..to: weekends are holidays, and so are the extra days.
std::string calendarText(Date from, Date to, const std::set<int32_t>& extra = {}) {
    std::string out;
    for (Date d = from; d <= to; d = d.addDays(1)) {
        const bool holiday = d.weekday() == 1 || d.weekday() == 7 || extra.count(d.ymd()) > 0;
        out += std::to_string(d.ymd()) + (holiday ? ",1\r\n" : ",0\r\n");
    }
    return out;
}

Date D(int y, int m, int d) { return Date::fromCivil(y, m, d); }

enum class Way { Click, DoubleClick, DoubleClickAlone, Space, SpaceTwice };

}  // namespace

Q_DECLARE_METATYPE(Way)

class CalendarTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DataDir> data_;
    ui::ScriptedMessageBoxes boxes_;
    std::unique_ptr<Tmain> w_;

    QAbstractButton* cell(int n) { return child<QAbstractButton>(w_.get(), qPrintable(QStringLiteral("Cal%1").arg(n))); }
    QString text(const char* name) { return child<QLabel>(w_.get(), name)->text(); }
    QString focused() { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }
    void key(int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); }
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    void click(const char* name) { click(child<QWidget>(w_.get(), name)); }
    void open() {
        boxes_.clear();
        w_ = openWindow(boxes_);
        QTabBar* bar = tabBarOf(*w_);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(kCalendarTab).center());
        QCOMPARE(bar->currentIndex(), kCalendarTab);
        w_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w_.get()));
    }
    void saveWithButton10() {
        boxes_.answer(BoxAnswer::Yes);
        click("Button10");
        QVERIFY(marker(*w_, "Info5")->text().isEmpty());
    }

private slots:
    void init() {
        data_ = std::make_unique<DataDir>();
        data_->write(*sampleStore());
        QCOMPARE(data_->readFile("calender.txt"), calendarText(D(2026, 1, 1), D(2026, 12, 31)));
    }
    void cleanup() {
        w_.reset();
        data_.reset();
    }

    // April 2026 starts on a Wednesday: day 1 in Cal4, day 30 in Cal33. Today is 15 April.
    void showsTheCurrentMonthWithItsCounts() {
        open();
        QCOMPARE(text("title1"), QStringLiteral("2026年4月"));
        for (int n : {1, 3, 34, 42}) {
            QVERIFY(cell(n)->text().isEmpty());
            QVERIFY(!cell(n)->isEnabled());
        }
        QCOMPARE(cell(4)->text(), QStringLiteral("1"));
        QCOMPARE(cell(4)->accessibleName(), QStringLiteral("2026年4月1日 稼働日"));
        QCOMPARE(cell(7)->accessibleName(), QStringLiteral("2026年4月4日 休日"));
        QVERIFY(cell(7)->isChecked());
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(cell(7));
        QVERIFY(spoken);
        // A screen reader hears a check box, checked for a holiday, with the day as its name.
        QCOMPARE(spoken->role(), QAccessible::CheckBox);
        QVERIFY(spoken->state().checked);
        QCOMPARE(spoken->text(QAccessible::Name), QStringLiteral("2026年4月4日 休日"));
        QVERIFY(!cell(4)->isChecked());
        const char* names[] = {"CalD1", "CalD2", "CalD3", "CalD4", "CalD5", "CalD6"};
        const char* values[] = {"8", "22", "104", "261", "74", "187"};
        for (int i = 0; i < 6; ++i) QCOMPARE(text(names[i]), QString::fromLatin1(values[i]));
        QCOMPARE(child<QLabel>(w_.get(), "CalD1")->accessibleName(), QStringLiteral("月間休日 8日"));
        QCOMPARE(child<QLabel>(w_.get(), "CalD6")->accessibleName(), QStringLiteral("指定日から1年間の稼働日 187日"));

        click("TukiTugi");
        QCOMPARE(text("title1"), QStringLiteral("2026年5月"));
        click("NenTugi");  // 2027 is not loaded
        QCOMPARE(text("title1"), QStringLiteral("2026年5月"));
        click("NenMae");
        QCOMPARE(text("title1"), QStringLiteral("2026年5月"));
        click("TukiMae");
        click("TukiMae");
        QCOMPARE(text("title1"), QStringLiteral("2026年3月"));
        QVERIFY(marker(*w_, "Info5")->text().isEmpty());
    }

    void togglesAndSaves_data() {
        QTest::addColumn<Way>("way");
        QTest::addColumn<bool>("holiday");  // 29 April afterwards
        QTest::newRow("click") << Way::Click << true;
        QTest::newRow("double-click: toggled twice") << Way::DoubleClick << false;
        QTest::newRow("double-click without its second press") << Way::DoubleClickAlone << false;
        QTest::newRow("space") << Way::Space << true;
        QTest::newRow("space twice") << Way::SpaceTwice << false;
    }
    void togglesAndSaves() {
        QFETCH(Way, way);
        QFETCH(bool, holiday);
        open();
        QAbstractButton* april29 = cell(32);
        QCOMPARE(april29->text(), QStringLiteral("29"));
        switch (way) {
            case Way::Click: click(april29); break;
            case Way::DoubleClick:  // as the window system delivers it: the double-click follows a second press
                click(april29);
                QTest::mousePress(april29, Qt::LeftButton);
                QTest::mouseDClick(april29, Qt::LeftButton);
                QTest::mouseRelease(april29, Qt::LeftButton);
                break;
            case Way::DoubleClickAlone:
                click(april29);
                QTest::mouseDClick(april29, Qt::LeftButton);
                QTest::mouseRelease(april29, Qt::LeftButton);
                break;
            case Way::Space: april29->setFocus(); key(Qt::Key_Space); break;
            case Way::SpaceTwice:
                april29->setFocus();
                key(Qt::Key_Space);
                key(Qt::Key_Space);
                break;
        }
        QCOMPARE(april29->isChecked(), holiday);
        QCOMPARE(april29->accessibleName(), holiday ? QStringLiteral("2026年4月29日 休日") : QStringLiteral("2026年4月29日 稼働日"));
        QCOMPARE(text("CalD1"), holiday ? QStringLiteral("9") : QStringLiteral("8"));
        QCOMPARE(text("CalD3"), holiday ? QStringLiteral("105") : QStringLiteral("104"));
        QCOMPARE(marker(*w_, "Info5")->text(), QStringLiteral("変更あり"));  // also when toggled back
        saveWithButton10();
        QCOMPARE(data_->readFile("calender.txt"),
                 calendarText(D(2026, 1, 1), D(2026, 12, 31), holiday ? std::set<int32_t>{20260429} : std::set<int32_t>{}));
    }

    // Tab lands on today's cell; arrows, Home, End and Page Down move; Space toggles.
    void theKeyboardReachesAndTogglesEveryDay() {
        open();
        child<QWidget>(w_.get(), "NenTugi")->setFocus();
        key(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("Cal18"));  // 15 April
        const struct {
            int key;
            const char* to;
        } moves[] = {
            {Qt::Key_Right, "Cal19"}, {Qt::Key_Down, "Cal26"}, {Qt::Key_Up, "Cal19"}, {Qt::Key_Up, "Cal12"},
            {Qt::Key_Up, "Cal5"},     {Qt::Key_Up, "Cal5"},    {Qt::Key_End, "Cal33"}, {Qt::Key_Right, "Cal33"},
            {Qt::Key_Home, "Cal4"},   {Qt::Key_Left, "Cal4"},
        };
        for (const auto& m : moves) {
            key(m.key);
            QCOMPARE(focused(), QString::fromLatin1(m.to));
        }
        key(Qt::Key_Space);  // 1 April
        key(Qt::Key_PageDown);
        QCOMPARE(text("title1"), QStringLiteral("2026年5月"));
        QCOMPARE(focused(), QStringLiteral("Cal6"));  // 1 May, a Friday
        key(Qt::Key_Space);
        key(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("DateTimePicker3"));
        saveWithButton10();
        QCOMPARE(data_->readFile("calender.txt"), calendarText(D(2026, 1, 1), D(2026, 12, 31), {20260401, 20260501}));
    }

    // A calendar that ends on 20 April: the days after it show as outside and cannot be toggled,
    // by the mouse or the keyboard; the counts cover the loaded days only.
    void daysOutsideTheCalendarCannotBeToggled() {
        data_->writeFile("calender.txt", calendarText(D(2026, 1, 1), D(2026, 4, 20)));
        open();
        QCOMPARE(text("title1"), QStringLiteral("2026年4月"));
        QAbstractButton* april21 = cell(24);
        QCOMPARE(april21->text(), QStringLiteral("21"));
        QVERIFY(!april21->isEnabled());
        QCOMPARE(april21->accessibleName(), QStringLiteral("2026年4月21日 カレンダー外"));
        click(april21);
        QVERIFY(!april21->isChecked());
        QVERIFY(marker(*w_, "Info5")->text().isEmpty());
        QVERIFY(boxes_.shown().empty());
        QCOMPARE(text("CalD1"), QStringLiteral("6"));
        QCOMPARE(text("CalD2"), QStringLiteral("14"));

        cell(23)->setFocus();  // 20 April, the last loaded day
        key(Qt::Key_Right);
        QCOMPARE(focused(), QStringLiteral("Cal23"));
        key(Qt::Key_End);
        QCOMPARE(focused(), QStringLiteral("Cal23"));
        click("TukiTugi");
        QCOMPARE(text("title1"), QStringLiteral("2026年4月"));
        QVERIFY(marker(*w_, "Info5")->text().isEmpty());
        saveWithButton10();  // nothing to save: the button does nothing
        QCOMPARE(data_->readFile("calender.txt"), calendarText(D(2026, 1, 1), D(2026, 4, 20)));
    }

    // Today lies after the calendar: the tab opens on its last month rather than on nothing.
    void opensOnTheNearestMonthWhenTodayIsOutside() {
        data_->writeFile("calender.txt", calendarText(D(2025, 1, 1), D(2025, 12, 31)));
        open();
        QCOMPARE(text("title1"), QStringLiteral("2025年12月"));
        click("TukiMae");
        QCOMPARE(text("title1"), QStringLiteral("2025年11月"));
    }

    // The reload button puts the saved marks back into the month on show.
    void reloadShowsTheFileAgain() {
        open();
        click(cell(32));
        QVERIFY(cell(32)->isChecked());
        click("Button7");
        QVERIFY(!cell(32)->isChecked());
        QCOMPARE(text("CalD1"), QStringLiteral("8"));
        QVERIFY(marker(*w_, "Info5")->text().isEmpty());
    }
};

QTEST_MAIN(CalendarTest)
#include "tst_calendar.moc"
