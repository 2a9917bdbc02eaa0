// Two main windows on one folder, driven with real input: B changes the members and saves, then
// A, open since before, saves its groups. Afterwards every duty is held by the same people as
// before both saves (rotamint-cli says so), or A was refused with the reason and keeps its work.
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "MainTestSupport.h"
#include "TobanEditFrame.h"
#include "Toban.h"
#include "text/Codec.h"

using namespace rotamint;
using namespace rotamint::test;
using ui::BoxAnswer;
using ui::BoxButtons;
using ui::BoxKind;

namespace {

// Who holds each duty on the test's day, as the command line tells it to anyone who asks.
QStringList onDuty() {
    QProcess cli;
    cli.start(QStringLiteral(ROTAMINT_CLI), {QStringLiteral("on-duty"), QStringLiteral("2026-04-15")});
    if (!cli.waitForFinished(20000) || cli.exitCode() != 0) return {QStringLiteral("rotamint-cli failed: ") + cli.readAllStandardError()};
    return QString::fromUtf8(cli.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void typeInto(QLineEdit* box, const QString& text) {
    click(box);
    box->selectAll();
    typeText(box, text);
}

QAbstractItemView* memberList(Tmain& w) { return child<QAbstractItemView>(&w, "MemberList"); }

const QString kOpenElsewhere = QStringLiteral("このデータフォルダーは、ほかの Rotamint の画面でも開かれています。");

}  // namespace

class TwoWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        data_ = std::make_unique<DataDir>();
        data_->write(*sampleStore());
    }
    void cleanup() { data_.reset(); }

    void aSavesItsGroupsAfterBSavedItsMembers_data() {
        QTest::addColumn<QString>("others");    // what B does in its member editor
        QTest::addColumn<bool>("overwrite");     // A answers はい to the changed-on-disk question
        QTest::addColumn<QString>("refusedName");  // A is refused naming this member
        QTest::newRow("田中 to the top, A overwrites") << QStringLiteral("top") << true << QString();
        QTest::newRow("鈴木 one place up, A overwrites") << QStringLiteral("up") << true << QString();
        QTest::newRow("田中 to the top, A takes the default") << QStringLiteral("top") << false << QString();
        QTest::newRow("鈴木 renamed") << QStringLiteral("rename") << true << QStringLiteral("鈴木");
    }
    void aSavesItsGroupsAfterBSavedItsMembers() {
        QFETCH(QString, others);
        QFETCH(bool, overwrite);
        QFETCH(QString, refusedName);
        const QStringList before = onDuty();
        QVERIFY(before.size() >= 3);
        QVERIFY(before.join(QLatin1Char('\n')).contains(QStringLiteral("A班\t佐藤\t鈴木")));

        ui::ScriptedMessageBoxes boxesA, boxesB;
        auto a = openWindow(boxesA);
        auto b = openWindow(boxesB);

        // B, with the mouse and the keyboard.
        clickTab(*b, kMembersTab);
        if (others == QLatin1String("top")) {
            clickLine(memberList(*b), 3);
            click(child<QPushButton>(b.get(), "MemButton7"));
        } else if (others == QLatin1String("up")) {
            clickLine(memberList(*b), 1);
            click(child<QPushButton>(b.get(), "MemButton5"));
        } else {
            clickLine(memberList(*b), 1);
            typeInto(child<QLineEdit>(b.get(), "MemEdit"), QStringLiteral("鈴木一郎"));
            click(child<QPushButton>(b.get(), "MemButton3"));
        }
        boxesB.answer(BoxAnswer::Yes);
        click(child<QPushButton>(b.get(), "Button13"));
        QCOMPARE(marker(*b, "Info4")->text(), QString());
        if (others != QLatin1String("rename")) QCOMPARE(onDuty(), before);  // B's save alone keeps every team

        // A, which read the folder before B's save, renames a duty and saves its groups.
        clickTab(*a, kGroupsTab);
        typeInto(rowFrame(*a, 0)->TobanName, QStringLiteral("音楽室"));
        QCOMPARE(marker(*a, "Info3")->text(), QStringLiteral("変更あり"));
        const std::string toban = data_->readFile("toban.txt");
        boxesA.clear();
        boxesA.answer(BoxAnswer::Yes);  // save the duty groups?
        if (overwrite) boxesA.answer(BoxAnswer::Yes);  // someone else changed the file: overwrite
        click(child<QPushButton>(a.get(), "Button4"));

        if (!refusedName.isEmpty()) {
            const auto& last = boxesA.shown().back();
            QCOMPARE(last.kind, BoxKind::Error);
            QVERIFY2(last.text.contains(QStringLiteral("「%1」").arg(refusedName)), qPrintable(last.text));
            QCOMPARE(data_->readFile("toban.txt"), toban);
            QCOMPARE(marker(*a, "Info3")->text(), QStringLiteral("変更あり"));
            QCOMPARE(rowFrame(*a, 0)->TobanName->text(), QStringLiteral("音楽室"));
            return;
        }
        // B's save rewrote toban.txt: A is asked, and Enter would not overwrite.
        const auto& question = boxesA.shown()[1];
        QVERIFY(question.text.startsWith(QStringLiteral("ほかの人がファイルを変更しています")));
        QCOMPARE(question.buttons, BoxButtons::YesNoCancelDefaultCancel);
        if (!overwrite) {
            QCOMPARE(question.answer, BoxAnswer::Cancel);
            QCOMPARE(data_->readFile("toban.txt"), toban);
            QCOMPARE(marker(*a, "Info3")->text(), QStringLiteral("変更あり"));
            return;
        }
        QCOMPARE(marker(*a, "Info3")->text(), QString());
        QStringList expected = before;
        expected[0].replace(QStringLiteral("教室"), QStringLiteral("音楽室"));
        QCOMPARE(onDuty(), expected);
        // A shows the members as the file now lists them, and its views name the same people.
        QCOMPARE(lines(memberList(*a)), lines(memberList(*b)));
        QCOMPARE(marker(*a, "Info4")->text(), QString());
        clickTab(*a, 0);
        QVERIFY(!a->loadFailed());
        QCOMPARE(a->store().MemTable[0], b->store().MemTable[0]);
    }

    // A reads a store again after B's member save (a reload button, or いいえ at the save's
    // question): its teams follow the file's members, and its next save keeps every duty on its
    // people.
    void aReadsAgainAfterBSavedItsMembers_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("the member reload button") << QStringLiteral("Button12");
        QTest::newRow("the group reload button") << QStringLiteral("Button3");
        QTest::newRow("いいえ at the group save's question") << QStringLiteral("no");
    }
    void aReadsAgainAfterBSavedItsMembers() {
        QFETCH(QString, how);
        const QStringList before = onDuty();
        ui::ScriptedMessageBoxes boxesA, boxesB;
        auto a = openWindow(boxesA);
        auto b = openWindow(boxesB);
        clickTab(*b, kMembersTab);
        clickLine(memberList(*b), 3);
        click(child<QPushButton>(b.get(), "MemButton7"));
        click(child<QPushButton>(b.get(), "Button13"));  // はい, the default
        QCOMPARE(marker(*b, "Info4")->text(), QString());

        if (how == QLatin1String("Button12")) {
            clickTab(*a, kMembersTab);
            click(child<QPushButton>(a.get(), "Button12"));
        }
        clickTab(*a, kGroupsTab);
        if (how == QLatin1String("Button3")) click(child<QPushButton>(a.get(), "Button3"));
        if (how == QLatin1String("no")) {
            typeInto(rowFrame(*a, 0)->TobanName, QStringLiteral("理科室"));
            boxesA.answer(BoxAnswer::Yes);  // save?
            boxesA.answer(BoxAnswer::No);   // someone else changed it: read the file again
            click(child<QPushButton>(a.get(), "Button4"));
            QCOMPARE(rowFrame(*a, 0)->TobanName->text(), QStringLiteral("教室"));
        }
        QCOMPARE(lines(memberList(*a)), lines(memberList(*b)));
        QCOMPARE(lines(child<QAbstractItemView>(a.get(), "MemberList2")), lines(memberList(*b)));

        typeInto(rowFrame(*a, 0)->TobanName, QStringLiteral("音楽室"));
        boxesA.clear();
        boxesA.answer(BoxAnswer::Yes);  // save?
        boxesA.answer(BoxAnswer::Yes);  // overwrite, where B's save is still news to A
        click(child<QPushButton>(a.get(), "Button4"));
        QCOMPARE(marker(*a, "Info3")->text(), QString());
        QStringList expected = before;
        expected[0].replace(QStringLiteral("教室"), QStringLiteral("音楽室"));
        QCOMPARE(onDuty(), expected);
    }

    // B renamed a member that A's teams name: A's member reload is refused with the reason and
    // changes nothing, also when the guard offers it (A stays on the tab with its changes).
    void aMemberReloadThatCannotFollowIsRefused() {
        ui::ScriptedMessageBoxes boxesA, boxesB;
        auto a = openWindow(boxesA);
        auto b = openWindow(boxesB);
        clickTab(*b, kMembersTab);
        clickLine(memberList(*b), 0);
        typeInto(child<QLineEdit>(b.get(), "MemEdit"), QStringLiteral("佐藤花子"));
        click(child<QPushButton>(b.get(), "MemButton3"));
        click(child<QPushButton>(b.get(), "Button13"));

        clickTab(*a, kMembersTab);
        const QStringList members = lines(memberList(*a));
        boxesA.clear();
        click(child<QPushButton>(a.get(), "Button12"));
        QCOMPARE(boxesA.shown().size(), size_t(1));
        QCOMPARE(boxesA.shown()[0].kind, BoxKind::Error);
        QVERIFY(boxesA.shown()[0].text.contains(QStringLiteral("「佐藤」")));
        QCOMPARE(lines(memberList(*a)), members);
        QVERIFY(!a->loadFailed());

        clickLine(memberList(*a), 5);
        click(child<QPushButton>(a.get(), "MemButton7"));
        boxesA.clear();
        boxesA.answer(BoxAnswer::No);  // the guard: read the members again
        clickTab(*a, 0);
        QCOMPARE(tabBarOf(*a)->currentIndex(), kMembersTab);
        QCOMPARE(marker(*a, "Info4")->text(), QStringLiteral("変更あり"));
        QCOMPARE(lines(memberList(*a)).first(), QStringLiteral("渡辺"));
        QVERIFY(a->isVisible());
    }

    // The second window is told at its start and works on; a window that has closed leaves no
    // mark; the command line runs beside them all.
    void aSecondWindowIsToldAtItsStart() {
        ui::ScriptedMessageBoxes boxesA, boxesB, boxesC;
        auto a = openWindow(boxesA);
        QCOMPARE(boxesA.shown().size(), size_t(0));
        auto b = openWindow(boxesB);
        QCOMPARE(boxesB.shown().size(), size_t(1));
        QCOMPARE(boxesB.shown()[0].kind, BoxKind::Information);
        QCOMPARE(boxesB.shown()[0].buttons, BoxButtons::Ok);
        QVERIFY(boxesB.shown()[0].text.startsWith(kOpenElsewhere));
        QVERIFY(b->isVisible());
        QVERIFY(!b->loadFailed());
        QVERIFY(onDuty().size() >= 3);

        a.reset();
        b.reset();
        auto c = openWindow(boxesC);
        QCOMPARE(boxesC.shown().size(), size_t(0));
    }

private:
    std::unique_ptr<DataDir> data_;
};

QTEST_MAIN(TwoWindowsTest)
#include "tst_twowindows.moc"
