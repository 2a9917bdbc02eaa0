#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include "AppSetup.h"
#include "calendar/Clock.h"
#include "text/Codec.h"
#include "DatePicker.h"
#include "MessageBoxes.h"
#include "Viewer_main.h"
#include "WheelBoard.h"

using rotamint::TLumo_main;
using rotamint::ui::BoxAnswer;
using rotamint::ui::BoxButtons;
using rotamint::ui::BoxKind;
using rotamint::ui::ScriptedMessageBoxes;

Q_DECLARE_METATYPE(QList<int>)

namespace {

const QString kNoGroups = QStringLiteral("表示できる当番データが見つかりませんでした。\rプログラムを終了します。");

std::filesystem::path fixture(const char* name) {
    return std::filesystem::path(ROTAMINT_VIEWER_DATA) / name / "TobanData";
}

// Pixels that are not white, and among them the red of member names.
struct Ink {
    int dark = 0, red = 0;
};
Ink inkOf(const QImage& image) {
    Ink ink;
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c != Qt::white) ++ink.dark;
            if (c.red() > 200 && c.green() < 120 && c.blue() < 120) ++ink.red;
        }
    return ink;
}

// Answers as scripted, but first runs the events that a real modal box runs while it is up.
class ModalBoxes : public ScriptedMessageBoxes {
public:
    BoxAnswer show(BoxKind kind, const QString& text, BoxButtons buttons) override {
        QCoreApplication::processEvents();
        return ScriptedMessageBoxes::show(kind, text, buttons);
    }
};

// The texts of the context menu that opens on the event, each with its shortcut.
QStringList contextMenuOn(QWidget* target, QContextMenuEvent::Reason reason, QPoint at) {
    QStringList items;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (const QAction* a : menu->actions())
                items << a->text() + QLatin1Char('\t') + a->shortcut().toString(QKeySequence::PortableText);
            menu->close();
        }
    });
    QContextMenuEvent event(reason, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    return items;
}

}  // namespace

class ViewerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        rotamint::ui::setupApplication(*qApp);
        rotamint::Clock::fix(rotamint::DateTime{rotamint::Date::fromCivil(2026, 1, 6)});
    }
    void cleanupTestCase() { rotamint::Clock::fix(std::nullopt); }

    void failedStartClosesTheWindow_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("kinds");
        const int error = static_cast<int>(BoxKind::Error), warning = static_cast<int>(BoxKind::Warning);
        QTest::newRow("no calendar") << "no-calendar"
                                     << QStringList{QStringLiteral("カレンダーデータが正しく読み取れませんでした")}
                                     << QList<int>{error};
        QTest::newRow("empty toban.txt") << "empty-groups" << QStringList{kNoGroups} << QList<int>{warning};
        QTest::newRow("missing toban.txt")
            << "missing-groups" << QStringList{QStringLiteral("当番データが正しく読み取れませんでした"), kNoGroups}
            << QList<int>{error, warning};
        QTest::newRow("missing folder") << "nowhere"
                                        << QStringList{QStringLiteral("カレンダーデータが正しく読み取れませんでした")}
                                        << QList<int>{error};
    }
    void failedStartClosesTheWindow() {
        QFETCH(QString, folder);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, kinds);
        ModalBoxes boxes;
        TLumo_main w(boxes, fixture(folder.toUtf8().constData()));
        QVERIFY(w.LoadFailed);
        QCOMPARE(boxes.shown().size(), static_cast<size_t>(texts.size()));
        for (qsizetype i = 0; i < texts.size(); ++i) {
            QCOMPARE(boxes.shown()[static_cast<size_t>(i)].text, texts[i]);
            QCOMPARE(static_cast<int>(boxes.shown()[static_cast<size_t>(i)].kind), kinds[i]);
        }
        // The program ends at once with a failure status, and no window ever opens.
        QCOMPARE(w.run(), 1);
        QVERIFY(!w.isVisible());
        // A window shown anyway closes by itself, also after two boxes in a row.
        w.show();
        QTRY_VERIFY(!w.isVisible());
        QVERIFY(!w.board()->drawing());
        QCOMPARE(boxes.shown().size(), static_cast<size_t>(texts.size()));  // closing adds no box
    }

    // A failure after the groups were read: the one box, the groups read before it stay listed,
    // and the folder is left exactly as it was (the viewer completes no save and writes nothing).
    void failureAfterTheGroupsKeepsThemAndWritesNothing_data() {
        QTest::addColumn<QString>("spoil");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("groups");
        QTest::newRow("broken fourth group") << "group" << QStringLiteral("当番データが正しく読み取れませんでした") << 3;
        QTest::newRow("unreadable daiko.txt") << "substitutes" << QStringLiteral("代理データが正しく読み取れませんでした")
                                              << 3;
        QTest::newRow("save in progress")
            << "commit"
            << QStringLiteral("保存の途中です（save.commit があります）\r保存が終わってから、もう一度お試しください。\r"
                              "（中断された保存は、Rotamint 本体を起動すると完了します）")
            << 0;
    }
    void failureAfterTheGroupsKeepsThemAndWritesNothing() {
        QFETCH(QString, spoil);
        QFETCH(QString, text);
        QFETCH(int, groups);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::filesystem::path data = std::filesystem::path(dir.path().toStdString()) / "TobanData";
        std::filesystem::copy(fixture("normal"), data);
        if (spoil == "group") {
            QFile f(QString::fromStdString((data / "toban.txt").string()));
            QVERIFY(f.open(QIODevice::Append));
            const std::string separator(80, '-');
            f.write(rotamint::toCp932(separator + "\r\n[タイトル]:壊れた\r\n[開始日]:2026/13/45\r\n").value().c_str());
        } else if (spoil == "substitutes") {
            std::filesystem::create_directory(data / "daiko.txt");
        } else {
            QFile f(QString::fromStdString((data / "save.commit").string()));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("rotamint save commit 1\nend\n");
        }
        auto listing = [&] {
            QStringList names;
            for (const auto& e : std::filesystem::directory_iterator(data)) {
                QFile f(QString::fromStdString(e.path().string()));
                names << QString::fromStdString(e.path().filename().string()) +
                             (f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toHex()) : QString());
            }
            names.sort();
            return names;
        };
        const QStringList before = listing();

        ModalBoxes boxes;
        TLumo_main w(boxes, data);
        QVERIFY(w.LoadFailed);
        QCOMPARE(boxes.shown().size(), size_t{1});
        QCOMPARE(boxes.shown()[0].text, text);
        QCOMPARE(boxes.shown()[0].kind, BoxKind::Error);
        QCOMPARE(w.findChild<QComboBox*>(QStringLiteral("TobanList"))->count(), groups);
        QCOMPARE(w.run(), 1);
        QCOMPARE(listing(), before);
    }

    void normalStartDrawsTheWheel() {
        ScriptedMessageBoxes boxes;
        TLumo_main w(boxes, fixture("normal"));
        QVERIFY(!w.LoadFailed);
        QVERIFY(boxes.shown().empty());
        auto* list = w.findChild<QComboBox*>(QStringLiteral("TobanList"));
        auto* picker = w.findChild<rotamint::ui::DatePicker*>(QStringLiteral("DateTimePicker1"));
        QVERIFY(list && picker);
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->itemText(0), QStringLiteral("清掃"));
        QCOMPARE(list->itemText(2), QStringLiteral("周期ゼロ"));
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(picker->date(), rotamint::Date::fromCivil(2026, 1, 6));

        w.resize(800, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(w.board()->drawing().has_value());
        QCOMPARE(w.board()->size(), w.size());
        // The wheel is centred in the window.
        const auto& rim = w.board()->drawing()->rim;
        QVERIFY(qAbs(rim.left + rim.width / 2.0 - 400) <= 1);
        QVERIFY(qAbs(rim.top + rim.height / 2.0 - 300) <= 1);
        QVERIFY(w.board()->notice().isEmpty());
        const Ink ink = inkOf(w.board()->grab().toImage());
        QVERIFY2(ink.dark > 2000, qPrintable(QString::number(ink.dark)));
        QVERIFY2(ink.red > 50, qPrintable(QString::number(ink.red)));  // the members of named duties
        // A day after the start the teams have moved up one row.
        QCOMPARE(w.board()->accessibleName(), QStringLiteral("清掃 2026/01/06 の当番"));
        QCOMPARE(w.board()->accessibleDescription(),
                 QStringLiteral("教室: 高橋 健一\n廊下: 田中 美咲\n（当番名なし）: 佐藤 太郎、鈴木 花子"));
        QCOMPARE(QAccessible::queryAccessibleInterface(w.board())->text(QAccessible::Description),
                 w.board()->accessibleDescription());
        QVERIFY(boxes.shown().empty());
    }

    void choicesRedrawTheWheel() {
        ScriptedMessageBoxes boxes;
        TLumo_main w(boxes, fixture("normal"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* list = w.findChild<QComboBox*>(QStringLiteral("TobanList"));
        auto* picker = w.findChild<rotamint::ui::DatePicker*>(QStringLiteral("DateTimePicker1"));

        // The second group starts in March: spokes and arrows, and no names.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex(), 1);
        const QString before = QStringLiteral("開始日より前のため、当番はまだありません。");
        QCOMPARE(w.board()->accessibleDescription(), before);
        // The board says so in words, in a box over the centre of the wheel.
        QCOMPARE(w.board()->notice(), before);
        const QImage shown = w.board()->grab().toImage();
        QCOMPARE(inkOf(shown).red, 0);
        const QRect centre(w.width() / 2 - 100, w.height() / 2 - 30, 200, 60);
        QVERIFY(inkOf(shown.copy(centre)).dark > 200);
        QVERIFY(inkOf(shown.copy(centre.adjusted(90, 20, -90, -20))).dark < 200);  // not the hub

        // A typed date redraws at its key events: the day field steps back to the start, where
        // every row keeps its own team.
        list->setCurrentIndex(0);
        picker->setFocus();
        picker->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClick(picker, Qt::Key_Down);
        QCOMPARE(picker->date(), rotamint::Date::fromCivil(2026, 1, 5));
        QCOMPARE(w.board()->accessibleDescription(),
                 QStringLiteral("教室: 佐藤 太郎、鈴木 花子\n廊下: 高橋 健一\n（当番名なし）: 田中 美咲"));
        QVERIFY(w.board()->notice().isEmpty());

        // The mouse wheel over the date box steps the date, and the wheel follows it.
        const QPointF at = QPointF(picker->rect().center());
        QWheelEvent down(at, picker->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(picker, &down);
        QCOMPARE(picker->date(), rotamint::Date::fromCivil(2026, 1, 4));
        QCOMPARE(w.board()->accessibleName(), QStringLiteral("清掃 2026/01/04 の当番"));
        QCOMPARE(w.board()->accessibleDescription(), QStringLiteral("開始日より前のため、当番はまだありません。"));
        QVERIFY(boxes.shown().empty());
    }

    // The day's substitutes are listed under the wheel and in its description; the wheel itself
    // keeps drawing the teams. Another day has none.
    void substitutesAreListedUnderTheWheel() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::filesystem::path data = std::filesystem::path(dir.path().toStdString()) / "TobanData";
        std::filesystem::copy(fixture("normal"), data);
        {
            // 高橋 (3) holds 教室 on the 6th; 佐藤 (1) covers. A junk line is passed over.
            QFile f(QString::fromStdString((data / "daiko.txt").string()));
            QVERIFY(f.open(QIODevice::WriteOnly));
            const auto bytes = rotamint::toCp932(
                "[日付]:2026/01/06[まで]:2026/01/06[本人]:3[代理]:1[メモ]:[グループ]:清 掃\r\nごみ\r\n");
            QVERIFY(bytes);
            f.write(bytes->data(), static_cast<qint64>(bytes->size()));
        }
        ScriptedMessageBoxes boxes;
        TLumo_main w(boxes, data);
        QVERIFY(!w.LoadFailed);
        w.resize(800, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString line = QStringLiteral("教室: 佐藤 太郎（高橋 健一 の代理）");
        QCOMPARE(w.board()->substitutes(), QStringList{line});
        QCOMPARE(w.board()->accessibleDescription(),
                 QStringLiteral("教室: 高橋 健一\n廊下: 田中 美咲\n（当番名なし）: 佐藤 太郎、鈴木 花子\nこの日の代理:\n") + line);
        // The box stands at the bottom left, clear of the wheel's centre.
        const QImage shown = w.board()->grab().toImage();
        QVERIFY(inkOf(shown.copy(QRect(0, w.height() - 80, 200, 80))).dark > 100);

        auto* picker = w.findChild<rotamint::ui::DatePicker*>(QStringLiteral("DateTimePicker1"));
        picker->setFocus();
        picker->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClick(picker, Qt::Key_Up);
        QVERIFY(w.board()->substitutes().isEmpty());
        QVERIFY(!w.board()->accessibleDescription().contains(QStringLiteral("代理")));
        QVERIFY(boxes.shown().empty());
    }

    // Print and save are offered on a context menu, by the mouse and by the Menu key, with
    // their shortcuts; the shortcuts are the window's.
    void contextMenuOffersPrintAndSave() {
        ScriptedMessageBoxes boxes;
        TLumo_main w(boxes, fixture("normal"));
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const QStringList expected{QStringLiteral("印刷…\tCtrl+P"), QStringLiteral("画像/PDFで保存…\tCtrl+S")};
        QCOMPARE(contextMenuOn(w.board(), QContextMenuEvent::Mouse, w.rect().center()), expected);
        w.board()->setFocus(Qt::TabFocusReason);
        QCOMPARE(contextMenuOn(w.board(), QContextMenuEvent::Keyboard, QPoint(10, 10)), expected);
        auto* list = w.findChild<QComboBox*>(QStringLiteral("TobanList"));
        QCOMPARE(contextMenuOn(list, QContextMenuEvent::Keyboard, QPoint(5, 5)), expected);
        QVERIFY(w.printAction()->isEnabled() && w.saveAction()->isEnabled());
        QCOMPARE(w.printAction()->shortcutContext(), Qt::WindowShortcut);
    }

    // A group whose cycle length is 0 cannot be computed: one error box, a blank board, and no
    // pile of boxes from the redraws that follow for the same choice.
    void zeroCycleLeavesTheBoardBlank() {
        ScriptedMessageBoxes boxes;
        TLumo_main w(boxes, fixture("normal"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* list = w.findChild<QComboBox*>(QStringLiteral("TobanList"));
        list->setCurrentIndex(2);
        QCOMPARE(boxes.shown().size(), size_t{1});
        QCOMPARE(boxes.shown()[0].kind, BoxKind::Error);
        QVERIFY(boxes.shown()[0].text.contains(QStringLiteral("周期ゼロ")));
        QVERIFY(!w.board()->drawing());
        QCOMPARE(inkOf(w.board()->grab().toImage()).dark, 0);
        w.resize(w.width() + 40, w.height() + 30);
        QCoreApplication::processEvents();
        QCOMPARE(boxes.shown().size(), size_t{1});
        // Saving explains the blank board again instead of writing an empty page.
        QTemporaryDir dir;
        QVERIFY(!w.saveWheel(dir.filePath(QStringLiteral("x.png"))));
        QCOMPARE(boxes.shown().size(), size_t{2});
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.png"))));
        // Another group draws again.
        list->setCurrentIndex(0);
        QVERIFY(w.board()->drawing().has_value());
    }

    void savesPngAndPdf() {
        ScriptedMessageBoxes boxes;
        TLumo_main w(boxes, fixture("normal"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.defaultFileName(), QStringLiteral("清掃_2026-01-06"));
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("wheel.png")), pdf = dir.filePath(QStringLiteral("wheel.pdf"));
        QVERIFY(w.saveWheel(png));
        QVERIFY(w.saveWheel(pdf));
        QImage image(png);
        QVERIFY(!image.isNull());
        QVERIFY(image.width() > image.height());
        const Ink ink = inkOf(image);
        QVERIFY(ink.dark > 10000);
        QVERIFY(ink.red > 200);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5).startsWith("%PDF-"));
        QVERIFY(file.size() > 1000);
        // The printer gets the same page; a PDF printer stands in for a real one.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
        QVERIFY(w.printWheel(printer));
        QVERIFY(QFileInfo(printer.outputFileName()).size() > 1000);
        // A folder that does not exist: a box, and nothing claimed as saved.
        QVERIFY(!w.saveWheel(dir.filePath(QStringLiteral("no/such/wheel.png"))));
        QCOMPARE(boxes.shown().size(), size_t{1});
        QCOMPARE(boxes.shown()[0].kind, BoxKind::Error);
    }
};

QTEST_MAIN(ViewerTest)
#include "ViewerTest.moc"
