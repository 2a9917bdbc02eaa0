// The member tab: reordering, inserting and removing with real clicks, the refusals with their
// reasons, and the whole loop through the saves: "member.txt" in the new order and "toban.txt"
// renumbered so that every team still names the same people, over two saves and a reload.
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "text/Codec.h"
#include "files/GroupFile.h"
#include "MainTestSupport.h"
#include "Toban.h"

using namespace rotamint;
using namespace rotamint::test;
using ui::BoxAnswer;
using ui::BoxKind;

namespace {


// The people of each team of the sample data, row by row (group 0, then group 1).
const std::vector<std::vector<QString>> kTeams = {
    {QStringLiteral("佐藤"), QStringLiteral("鈴木")}, {QStringLiteral("高橋"), QStringLiteral("田中")},
    {QStringLiteral("伊藤"), QStringLiteral("渡辺")}, {QStringLiteral("佐藤")},
    {QStringLiteral("鈴木")},
};

// "member.txt" holding these names in this order.
std::string memberText(const QStringList& order) {
    std::string out;
    for (const QString& n : order) out += sj(n.toStdString()) + "\r\n";
    return out;
}

// "toban.txt" of the sample data with every team naming its people by their place in `order`.
std::string teamsText(const QStringList& order) {
    auto s = sampleStore();
    size_t team = 0;
    for (int g = 0; g < s->TobCount; ++g) {
        TobData& group = s->TobTable[static_cast<size_t>(g)];
        for (int r = 0; r < group.RowCount; ++r, ++team) {
            QStringList numbers;
            for (const QString& person : kTeams[team]) numbers << QString::number(order.indexOf(person) + 1);
            group.HanMembers[static_cast<size_t>(r)] = numbers.join(QLatin1Char(',')).toStdString();
        }
    }
    return groupBytes(s->TobTable, s->TobCount);
}

QStringList split(const char* spaced) { return QString::fromUtf8(spaced).split(QLatin1Char(' ')); }

}  // namespace

class MembersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DataDir> data_;
    ui::ScriptedMessageBoxes boxes_;
    std::unique_ptr<Tmain> w_;

    QAbstractItemView* list() { return child<QAbstractItemView>(w_.get(), "MemberList"); }
    QLineEdit* edit() { return child<QLineEdit>(w_.get(), "MemEdit"); }
    QString gyo() { return child<QLabel>(w_.get(), "MemGyo")->text(); }
    QString info4() { return marker(*w_, "Info4")->text(); }
    void click(const char* button) { QTest::mouseClick(child<QPushButton>(w_.get(), button), Qt::LeftButton); }
    void clickRow(int row) { clickLine(list(), row); }
    void clickTab(int index) { test::clickTab(*w_, index); }
    // Japanese arrives from the input method as committed text.
    void type(const QString& text) {
        edit()->setFocus();
        edit()->selectAll();
        QTest::keyClick(edit(), Qt::Key_Delete);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(edit(), &commit);
    }

private slots:
    void init() {
        data_ = std::make_unique<DataDir>();
        data_->write(*sampleStore());
        boxes_.clear();
        w_ = openWindow(boxes_);
        clickTab(kMembersTab);
        QCOMPARE(tabBarOf(*w_)->currentIndex(), kMembersTab);
    }
    void cleanup() {
        w_.reset();
        data_.reset();
    }

    void opensOnTheFirstMember() {
        QCOMPARE(lines(list()), split("佐藤 鈴木 高橋 田中 伊藤 渡辺"));
        QCOMPARE(list()->currentIndex().row(), 0);
        QCOMPARE(gyo(), QStringLiteral("1"));
        QCOMPARE(edit()->text(), QStringLiteral("佐藤"));
        QVERIFY(info4().isEmpty());
    }

    void reorderInsertRemoveAndSaveKeepEveryTeam() {
        // 田中 to the top.
        clickRow(3);
        QCOMPARE(edit()->text(), QStringLiteral("田中"));
        click("MemButton7");
        QCOMPARE(lines(list()), split("田中 佐藤 鈴木 高橋 伊藤 渡辺"));
        QCOMPARE(gyo(), QStringLiteral("1"));
        QCOMPARE(info4(), QStringLiteral("変更あり"));

        // 中村 inserted at 鈴木's place; 小林 appended, then removed again (no team names a new member).
        clickRow(2);
        type(QStringLiteral("中村"));
        click("MemButton2");
        type(QStringLiteral("小林"));
        click("MemButton1");
        QCOMPARE(list()->currentIndex().row(), 7);
        click("MemButton4");
        const QStringList first = split("田中 佐藤 中村 鈴木 高橋 伊藤 渡辺");
        QCOMPARE(lines(list()), first);
        QCOMPARE(list()->currentIndex().row(), 6);  // the new last member
        QCOMPARE(child<QComboBox>(w_.get(), "ComboBox2")->count(), 7);
        QCOMPARE(child<QComboBox>(w_.get(), "ComboBox2")->currentIndex(), 0);

        // 佐藤 is in two teams: the removal is refused with the count.
        clickRow(1);
        click("MemButton4");
        QCOMPARE(boxes_.shown().size(), size_t{1});
        QCOMPARE(boxes_.shown().back().kind, BoxKind::Warning);
        QCOMPARE(boxes_.shown().back().text, QStringLiteral("班のメンバーとして2箇所で指定されているため除外できません。"));
        QCOMPARE(lines(list()), first);

        // Leaving the tab asks; Yes saves both files.
        boxes_.clear();
        boxes_.answer(BoxAnswer::Yes);
        clickTab(0);
        QCOMPARE(boxes_.shown().size(), size_t{1});
        QCOMPARE(tabBarOf(*w_)->currentIndex(), 0);
        QCOMPARE(data_->readFile("member.txt"), memberText(first));
        QCOMPARE(data_->readFile("toban.txt"), teamsText(first));
        QVERIFY(info4().isEmpty());
        QVERIFY(marker(*w_, "Info3")->text().isEmpty());

        // A second reordering in the same run, saved with the save button: 渡辺 two places up.
        clickTab(kMembersTab);
        clickRow(6);
        click("MemButton5");
        click("MemButton5");
        QCOMPARE(gyo(), QStringLiteral("5"));
        boxes_.clear();
        boxes_.answer(BoxAnswer::Yes);
        click("Button13");
        const QStringList second = split("田中 佐藤 中村 鈴木 渡辺 高橋 伊藤");
        QCOMPARE(data_->readFile("member.txt"), memberText(second));
        QCOMPARE(data_->readFile("toban.txt"), teamsText(second));
        QCOMPARE(list()->currentIndex().row(), 4);  // the save keeps the selection

        // After a reload from the files: 田中 to the bottom, ▼ at the bottom does nothing.
        click("Button12");
        QCOMPARE(lines(list()), second);
        clickRow(0);
        click("MemButton8");
        click("MemButton6");
        const QStringList third = split("佐藤 中村 鈴木 渡辺 高橋 伊藤 田中");
        QCOMPARE(lines(list()), third);
        boxes_.clear();
        boxes_.answer(BoxAnswer::Yes);
        click("Button13");
        QCOMPARE(data_->readFile("member.txt"), memberText(third));
        QCOMPARE(data_->readFile("toban.txt"), teamsText(third));
    }

    void orderButtonsAtTheEndsChangeNothing() {
        click("MemButton5");  // ▲ on the first member
        clickRow(5);
        click("MemButton6");  // ▼ and 末尾 on the last
        click("MemButton8");
        QCOMPARE(lines(list()), split("佐藤 鈴木 高橋 田中 伊藤 渡辺"));
        QVERIFY(info4().isEmpty());
        QVERIFY(boxes_.shown().empty());
    }

    void refusedNamesSayWhy_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");  // -1: no box at all
        QTest::addColumn<QString>("says");
        QTest::newRow("blank") << QStringLiteral("  ") << -1 << QString();
        QTest::newRow("not Shift_JIS") << QStringLiteral("佐藤😀") << int(BoxKind::Warning) << QStringLiteral("Shift_JIS");
        QTest::newRow("control character") << QStringLiteral("佐\t藤") << int(BoxKind::Warning)
                                            << QStringLiteral("制御文字");
        QTest::newRow("too long") << QString(33, QChar(0x3042)) << int(BoxKind::Warning) << QStringLiteral("名前は 64 バイト（全角 32 文字）まで");
        QTest::newRow("duplicate by spaces") << QStringLiteral("佐　藤 ") << int(BoxKind::Information)
                                              << QStringLiteral("同名のメンバーが既に存在します。");
    }
    void refusedNamesSayWhy() {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, says);
        edit()->setText(name);  // as pasted: keys cannot type every one of these
        for (const char* button : {"MemButton1", "MemButton2"}) {
            boxes_.clear();
            click(button);
            if (kind < 0) {
                QVERIFY(boxes_.shown().empty());
            } else {
                QCOMPARE(boxes_.shown().size(), size_t{1});
                QCOMPARE(int(boxes_.shown()[0].kind), kind);
                QVERIFY2(boxes_.shown()[0].text.contains(says), qPrintable(boxes_.shown()[0].text));
            }
            QCOMPARE(list()->model()->rowCount(), 6);
        }
        QVERIFY(info4().isEmpty());
    }

    void renameKeepsTheTypedText() {
        clickRow(1);
        type(QStringLiteral("鈴木 "));  // its own name with a trailing space
        click("MemButton3");
        QCOMPARE(lines(list())[1], QStringLiteral("鈴木 "));
        QCOMPARE(info4(), QStringLiteral("変更あり"));
        QCOMPARE(child<QComboBox>(w_.get(), "ComboBox2")->itemText(1), QStringLiteral("鈴木 "));
    }

    // The list, the name and the buttons in the order they stand, then the save bar.
    void tabVisitsTheControlsInOrder() {
        w_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w_.get()));
        list()->setFocus();
        QStringList visited;
        for (int i = 0; i < 11; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, split("MemEdit MemButton1 MemButton2 MemButton3 MemButton4 MemButton5 MemButton6 "
                                "MemButton7 MemButton8 Button13 Button12"));
        // Moving through the list with the keys shows each member, as a click does.
        list()->setFocus();
        QTest::keyClick(list(), Qt::Key_Down);
        QCOMPARE(gyo(), QStringLiteral("2"));
        QCOMPARE(edit()->text(), QStringLiteral("鈴木"));
    }

    // Enter in the name adds it at the end; the box is emptied and keeps the keyboard, so names
    // can be typed one after another.
    void enterAddsAndKeepsTheBoxForTheNextName() {
        for (const char* name : {"山田", "小林"}) {
            type(QString::fromUtf8(name));
            QTest::keyClick(edit(), Qt::Key_Return);
            QVERIFY(edit()->text().isEmpty());
            QCOMPARE(QApplication::focusWidget(), edit());
        }
        QCOMPARE(lines(list()), split("佐藤 鈴木 高橋 田中 伊藤 渡辺 山田 小林"));
        QCOMPARE(gyo(), QStringLiteral("8"));
        QCOMPARE(info4(), QStringLiteral("変更あり"));
        type(QStringLiteral("佐藤"));  // a duplicate: the box keeps it to be corrected
        boxes_.clear();
        QTest::keyClick(edit(), Qt::Key_Return);
        QCOMPARE(boxes_.shown().size(), size_t{1});
        QCOMPARE(edit()->text(), QStringLiteral("佐藤"));
    }

    // Ctrl+S is the save button of the tab on show, question included; on a view tab it does
    // nothing.
    void ctrlSSavesTheStoreOfTheTabOnShow() {
        click("MemButton8");  // 佐藤 to the end
        boxes_.clear();
        boxes_.answer(BoxAnswer::Yes);
        QTest::keyClick(list(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(boxes_.shown().size(), size_t{1});
        QCOMPARE(boxes_.shown()[0].text, QStringLiteral("メンバーデータを保存しますか？"));
        QVERIFY(info4().isEmpty());
        QCOMPARE(data_->readFile("member.txt"), memberText(split("鈴木 高橋 田中 伊藤 渡辺 佐藤")));

        click("MemButton7");  // and back to the top, unsaved
        boxes_.clear();
        boxes_.answer(BoxAnswer::No);
        clickTab(0);
        QCOMPARE(tabBarOf(*w_)->currentIndex(), 0);
        boxes_.clear();
        QTest::keyClick(tabBarOf(*w_), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(boxes_.shown().empty());
    }

    // No to the guard's member question reads the file again and leaves no member selected, so
    // no button acts on a member the user did not choose; 位置 says so to a screen reader too.
    void noToTheGuardLeavesNoMemberSelected() {
        clickRow(2);
        click("MemButton5");
        QCOMPARE(gyo(), QStringLiteral("2"));
        QCOMPARE(child<QLabel>(w_.get(), "MemGyo")->accessibleName(), QStringLiteral("位置 2"));
        boxes_.answer(BoxAnswer::No);
        clickTab(0);
        QCOMPARE(tabBarOf(*w_)->currentIndex(), 0);
        QCOMPARE(lines(list()), split("佐藤 鈴木 高橋 田中 伊藤 渡辺"));
        QVERIFY(!list()->selectionModel()->hasSelection());
        QCOMPARE(gyo(), QStringLiteral("0"));
        QCOMPARE(child<QLabel>(w_.get(), "MemGyo")->accessibleName(), QStringLiteral("位置 0"));
        QVERIFY(edit()->text().isEmpty());
        click("MemButton5");  // nothing selected: nothing moves
        QVERIFY(info4().isEmpty());
    }
};

QTEST_MAIN(MembersTest)
#include "tst_members.moc"
