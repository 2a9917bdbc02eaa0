// The real message boxes of both programs: the caption is the kind alone (エラー / 情報 / 警告),
// also in a program that names itself, and the answer is the button pressed.
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "AppSetup.h"
#include "MessageBoxes.h"

using rotamint::ui::BoxAnswer;
using rotamint::ui::BoxButtons;
using rotamint::ui::BoxKind;
using rotamint::ui::QtMessageBoxes;

Q_DECLARE_METATYPE(BoxKind)
Q_DECLARE_METATYPE(BoxButtons)
Q_DECLARE_METATYPE(BoxAnswer)

class MessageBoxesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // As the main program starts: its name first, then the shared set-up.
        QApplication::setApplicationName(QStringLiteral("Rotamint"));
        QApplication::setApplicationDisplayName(QStringLiteral("Rotamint"));
        rotamint::ui::setupApplication(*qApp);
    }

    void captionIsTheKindAlone_data() {
        QTest::addColumn<BoxKind>("kind");
        QTest::addColumn<QString>("caption");
        QTest::newRow("error") << BoxKind::Error << QStringLiteral("エラー");
        QTest::newRow("information") << BoxKind::Information << QStringLiteral("情報");
        QTest::newRow("warning") << BoxKind::Warning << QStringLiteral("警告");
    }
    void captionIsTheKindAlone() {
        QFETCH(BoxKind, kind);
        QFETCH(QString, caption);
        QWidget window;
        window.setWindowTitle(QStringLiteral("Rotamint"));
        window.show();
        QtMessageBoxes boxes(&window);
        QString title, shownTitle;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            // What the window system is given: the title, and the display name after " — "
            // unless the title already ends with it (an empty name ends every title).
            const QString name = QGuiApplication::applicationDisplayName();
            shownTitle = title.endsWith(name) ? title : title + QStringLiteral(" — ") + name;
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QMessageBox::YesRole) b->click();
        });
        QCOMPARE(boxes.show(kind, QStringLiteral("一行目\r二行目"), BoxButtons::YesNo), BoxAnswer::Yes);
        QCOMPARE(title, caption);
        QCOMPARE(shownTitle, caption);
    }

    // Enter presses the default button: はい, or いいえ where a Yes cannot be undone, or キャンセル
    // where both answers lose something.
    void enterPressesTheDefaultButton_data() {
        QTest::addColumn<BoxButtons>("buttons");
        QTest::addColumn<BoxAnswer>("answer");
        QTest::newRow("yes/no") << BoxButtons::YesNo << BoxAnswer::Yes;
        QTest::newRow("yes/no, no the default") << BoxButtons::YesNoDefaultNo << BoxAnswer::No;
        QTest::newRow("yes/no/cancel") << BoxButtons::YesNoCancel << BoxAnswer::Yes;
        QTest::newRow("yes/no/cancel, cancel the default") << BoxButtons::YesNoCancelDefaultCancel << BoxAnswer::Cancel;
    }
    void enterPressesTheDefaultButton() {
        QFETCH(BoxButtons, buttons);
        QFETCH(BoxAnswer, answer);
        QWidget window;
        window.show();
        QtMessageBoxes boxes(&window);
        QTimer::singleShot(0, this, [] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(boxes.show(BoxKind::Warning, QStringLiteral("削除してよろしいですか？"), buttons), answer);
    }

    // A box asked for by a dialog over the window stands over that dialog, and the dialog has
    // the keyboard again when the box closes.
    void theBoxBelongsToTheWindowInUse() {
        QWidget window;
        window.show();
        QDialog dialog(&window);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QtMessageBoxes boxes(&window);
        QWidget* boxParent = nullptr;
        QTimer::singleShot(0, this, [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            boxParent = box->parentWidget();
            QTest::keyClick(box, Qt::Key_Return);
        });
        boxes.warning(QStringLiteral("別の人を選んでください。"));
        QCOMPARE(boxParent, &dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
    }
};

QTEST_MAIN(MessageBoxesTest)
#include "tst_messageboxes.moc"
