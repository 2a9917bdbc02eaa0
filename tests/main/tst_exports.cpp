// The two clipboard exports: the core's texts land on the clipboard as they are, CR LF included,
// with their boxes; a date before the start or a group that cannot be computed copies nothing.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "text/Codec.h"
#include "DatePicker.h"
#include "views/Exports.h"
#include "MainTestSupport.h"
#include "Toban.h"
#include "UiText.h"
#include "text/UserError.h"

using namespace rotamint;
using namespace rotamint::test;
using ui::BoxKind;

namespace {
// Put on the clipboard before each test; finding it there afterwards shows that no export wrote
// anything, not even an empty text.
const QString kUntouched = QStringLiteral("untouched");

QString clipboardText() { return QGuiApplication::clipboard()->text(); }
}  // namespace

// Each test opens its own window over the data folder, clicks export buttons and checks the boxes
// and the clipboard. Successful exports are compared with the text the core gives for the same
// store, date and time; some lines are also compared with literals, so a wrong text from the core
// shows up too.
class ExportsTest : public QObject {
    Q_OBJECT

private slots:
    // The clipboard outlives a test, so it is reset here along with the folder.
    void init() {
        data_ = std::make_unique<DataDir>();
        data_->write(*sampleStore());
        QGuiApplication::clipboard()->setText(kUntouched);
    }
    void cleanup() { data_.reset(); }

    // The window starts on group 0 and on the fixed clock's date. 15 April is seven working days
    // after the start on Monday 6 April, and 7 mod 3 = 1 moves 教室 from A班 to B班, whose members 3
    // and 4 are 高橋 and 田中.
    void dutyTableGoesToTheClipboard() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        QTest::mouseClick(child<QPushButton>(w.get(), "Button29"), Qt::LeftButton);
        const std::string expected = dutyTableText(w->store(), 0, Date::fromCivil(2026, 4, 15), fixedNow());
        QCOMPARE(clipboardText(), ui::fromSj(expected));
        // The text widget returns line breaks as plain LF, so CR is removed from the expected text
        // first.
        QCOMPARE(child<QPlainTextEdit>(w.get(), "Memo1")->toPlainText(), ui::fromSj(expected).remove(QLatin1Char('\r')));
        QCOMPARE(boxes.shown().size(), size_t(1));
        QCOMPARE(boxes.shown()[0].kind, BoxKind::Information);
        QCOMPARE(boxes.shown()[0].text, QStringLiteral("指定の当番表をクリップボードに保存しました。"));
        QVERIFY(!expected.empty());
        const QStringList lines = clipboardText().split(QStringLiteral("\r\n"));
        QCOMPARE(lines[0], QStringLiteral("当番表作成\t出力日時:2026/04/15 10:20:30"));
        QCOMPARE(lines[1], QStringLiteral("[掃除当番][教室] 指定日付:2026/04/15"));
        QCOMPARE(lines[2], QStringLiteral("日付範囲\t班\tメンバー"));
        // One period per working day: the one-day form with the weekday.
        QCOMPARE(lines[3], QStringLiteral(" 2026/04/15 水\tB班\t高橋\t田中\t"));
        QVERIFY(clipboardText().endsWith(QStringLiteral("\r\n")));
    }

    void dutyTableOfTheChosenGroupBeforeItsStartIsRefused() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        auto* groups = child<QComboBox>(w.get(), "TobanList2");
        QTest::keyClick(groups, Qt::Key_Down);  // 日直, from 2026-05-01
        QCOMPARE(groups->currentIndex(), 1);
        // The date is still 15 April, before this group's start.
        QTest::mouseClick(child<QPushButton>(w.get(), "Button29"), Qt::LeftButton);
        QCOMPARE(boxes.shown().size(), size_t(1));
        QCOMPARE(boxes.shown()[0].kind, BoxKind::Warning);
        QCOMPARE(boxes.shown()[0].text, QStringLiteral("当番運用の開始日以降を指定してください。"));
        QCOMPARE(clipboardText(), kUntouched);

        // From its start on it is copied.
        child<ui::DatePicker>(w.get(), "DateTimePicker1")->setDate(Date::fromCivil(2026, 5, 1));
        QTest::mouseClick(child<QPushButton>(w.get(), "Button29"), Qt::LeftButton);
        QCOMPARE(clipboardText(), ui::fromSj(dutyTableText(w->store(), 1, Date::fromCivil(2026, 5, 1), fixedNow())));
    }

    void personalTableGoesToTheClipboard() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        auto* members = child<QComboBox>(w.get(), "ComboBox2");
        members->setCurrentIndex(2);
        QTest::mouseClick(child<QPushButton>(w.get(), "Button1"), Qt::LeftButton);
        const std::string expected = personalTableText(w->store(), 2, Date::fromCivil(2026, 4, 15), fixedNow());
        QCOMPARE(clipboardText(), ui::fromSj(expected));
        QCOMPARE(boxes.shown().size(), size_t(1));
        QCOMPARE(boxes.shown()[0].kind, BoxKind::Information);
        QCOMPARE(boxes.shown()[0].text, QStringLiteral("個人別当番表をクリップボードに保存しました。"));
        QVERIFY(!expected.empty());
        const QStringList lines = clipboardText().split(QStringLiteral("\r\n"));
        // One column per named duty row: three for 掃除当番 and one for 日直, whose second row has no
        // duty name and gets no column.
        QCOMPARE(lines[1], QStringLiteral("[高橋]\t掃除当番\t掃除当番\t掃除当番\t日直\t"));
        QCOMPARE(lines[2], QStringLiteral("\t教室\t廊下\tトイレ\t日直\t"));
        QCOMPARE(lines[3], QStringLiteral(" 2026/04/15 水\t○\t\t\t―\t"));
        QCOMPARE(lines[6], QStringLiteral(" 2026/04/18 土（休）"));
    }

    void exportsThatCannotBeComputedCopyNothing() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        // Changed in the window's own store after loading, so the test does not depend on how a
        // zero interval is read from a file.
        w->store().TobTable[0].Interval = 0;
        bool throws = false;
        // Calling the core directly first establishes that this store makes it throw UserError;
        // the clicks below then show that the window turns the failure into an Error box.
        try {
            dutyTableText(w->store(), 0, Date::fromCivil(2026, 4, 15), fixedNow());
        } catch (const UserError&) {
            throws = true;
        }
        QVERIFY(throws);
        // Button1 must fail as well although only group 0 is broken, since the personal table has
        // columns for both groups.
        for (const char* button : {"Button29", "Button1"}) {
            boxes.clear();
            QTest::mouseClick(child<QPushButton>(w.get(), button), Qt::LeftButton);
            QCOMPARE(boxes.shown().size(), size_t(1));
            QCOMPARE(boxes.shown()[0].kind, BoxKind::Error);
            QCOMPARE(clipboardText(), kUntouched);
            // A failed export must not leave an override cursor behind; overrideCursor() is null
            // when none is set.
            QVERIFY(QApplication::overrideCursor() == nullptr);
        }
    }

    void exportsWithEmptyListsDoNothing() {
        auto empty = sampleStore();
        empty->TobCount = 0;
        empty->MemCount = 0;
        // Replaces the files from init() before the window opens, so it loads neither groups nor
        // members.
        data_->write(*empty);
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        QTest::mouseClick(child<QPushButton>(w.get(), "Button29"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(w.get(), "Button1"), Qt::LeftButton);
        QVERIFY(boxes.shown().empty());
        QCOMPARE(clipboardText(), kUntouched);
    }

private:
    // Reset in cleanup(), after the test's local window is gone, so the window does not outlive
    // its folder.
    std::unique_ptr<DataDir> data_;
};

QTEST_MAIN(ExportsTest)
#include "tst_exports.moc"
