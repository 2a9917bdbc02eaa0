// The month's duty table from the view by duty: the dialog's defaults, the print preview, and the
// PDF, which goes through the rules of every output file.
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "DatePicker.h"
#include "MainTestSupport.h"
#include "MonthTablePainter.h"
#include "MonthTablePrinting.h"
#include "Toban.h"
#include "calendar/Clock.h"

using namespace rotamint;
using namespace rotamint::test;

class MonthTableTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        data_ = std::make_unique<DataDir>();
        data_->write(*sampleStore());
    }
    void cleanup() { data_.reset(); }

    // The dialog starts on the shown date's month and the group chosen beside the export; its
    // answer opens the preview of the chosen table on A4.
    void buttonOpensTheDialogThenThePreview() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        child<ui::DatePicker>(w.get(), "DateTimePicker1")->setDate(Date::fromCivil(2026, 5, 20));
        bool sawDialog = false, sawPreview = false;
        int pages = 0;
        QTimer::singleShot(0, this, [&] { answerModal(sawDialog, sawPreview, pages); });
        QTest::mouseClick(child<QPushButton>(w.get(), "MonthPrintButton"), Qt::LeftButton);
        QVERIFY(sawDialog);
        QVERIFY(sawPreview);
        QCOMPARE(pages, 1);
        QVERIFY(boxes.shown().empty());
    }

    // A table for April of group 0 in a PDF whose text holds its dates, duties and names; a data
    // file is never overwritten.
    void pdfHoldsTheTableAndSparesTheDataFiles() {
        auto store = sampleStore();
        ui::MonthTablePrint print(monthTables(*store, {0}, 2026, 4, MonthDays::All, Date::fromCivil(2026, 4, 15)));
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("april.pdf"));
        QString error;
        QVERIFY2(saveMonthTablePdf(print, path, data_->dataPath().toStdString(), error), qPrintable(error));
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(20000));
        const QString got = QString::fromUtf8(text.readAllStandardOutput());
        for (const char* word : {"掃除当番", "2026年4月", "作成日 2026/04/15", "04/06 (月)", "04/04 (土)", "教室", "トイレ",
                                 "A班", "佐藤", "開始前"})
            QVERIFY2(got.contains(QString::fromUtf8(word)), word);

        const std::string before = data_->readFile("toban.txt");
        QVERIFY(!saveMonthTablePdf(print, data_->dataPath() + QStringLiteral("/toban.txt"), data_->dataPath().toStdString(),
                                   error));
        QVERIFY(error.contains(QStringLiteral("toban.txt")));
        QCOMPARE(data_->readFile("toban.txt"), before);
    }

private:
    void answerModal(bool& sawDialog, bool& sawPreview, int& pages) {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<MonthTableDialog*>(modal)) {
            sawDialog = true;
            QCOMPARE(dialog->year(), 2026);
            QCOMPARE(dialog->month(), 5);
            QCOMPARE(dialog->groups(), std::vector<int>{0});
            QCOMPARE(dialog->days(), MonthDays::Working);
            dialog->findChild<QDateEdit*>(QStringLiteral("MonthEdit"))->setDate(QDate(2026, 4, 1));
            dialog->findChild<QCheckBox*>(QStringLiteral("AllDaysCheck"))->setChecked(true);
            dialog->accept();
        } else if (auto* preview = qobject_cast<QPrintPreviewDialog*>(modal)) {
            sawPreview = true;
            // The picture for the eyes of whoever runs the test by hand.
            if (const QByteArray shot = qgetenv("ROTAMINT_PREVIEW_PNG"); !shot.isEmpty()) {
                preview->resize(1000, 760);
                QTest::qWait(300);
                preview->grab().save(QString::fromUtf8(shot));
            }
            auto* widget = preview->findChild<QPrintPreviewWidget*>();
            if (widget) pages = widget->pageCount();
            preview->reject();
            return;
        }
        QTimer::singleShot(20, this, [&] { answerModal(sawDialog, sawPreview, pages); });
    }

    std::unique_ptr<DataDir> data_;
};

QTEST_MAIN(MonthTableTest)
#include "tst_monthtable.moc"
