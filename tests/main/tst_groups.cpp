// The group editor tab, driven as a user drives it: clicks and typed keys on the real widgets.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include "text/Codec.h"
#include "files/GroupFile.h"
#include "MainTestSupport.h"
#include "NValEdit.h"
#include "Toban.h"
#include "ElidedComboBox.h"
#include "TobanEditFrame.h"
#include "TobanView1Frame.h"

using namespace rotamint;
using namespace rotamint::test;
using ui::BoxAnswer;
using ui::BoxKind;

namespace {

void openTab(Tmain& w, int index) {
    clickTab(w, index);
    QCOMPARE(tabBarOf(w)->currentIndex(), index);
}

QList<TFrame1*> rowFrames(Tmain& w) {
    QList<TFrame1*> out;
    for (TFrame1* f : child<QScrollArea>(&w, "ScrollBox3")->findChildren<TFrame1*>())
        if (f->objectName().startsWith(QStringLiteral("Frame1_")) && f->isVisibleTo(f->parentWidget())) out << f;
    std::sort(out.begin(), out.end(), [](TFrame1* a, TFrame1* b) { return a->objectName() < b->objectName(); });
    return out;
}

void typeInto(QLineEdit* box, const QString& text) {
    click(box);
    box->selectAll();
    typeText(box, text);
}

void chooseGroup(Tmain& w, int g) {
    auto* list = child<QComboBox>(&w, "TobanList");
    list->setCurrentIndex(g);
    emit list->activated(g);
}

}  // namespace

class GroupsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        data_ = std::make_unique<DataDir>();
        data_->write(*sampleStore());
    }
    void cleanup() { data_.reset(); }

    // A new group built with the mouse and the keyboard, saved: the file holds exactly what was
    // typed, the view by duty lists and shows it, and a reload gives the same rows.
    void buildSaveAndReloadAGroup() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        openTab(*w, 2);

        typeInto(child<QLineEdit>(w.get(), "TobTitle"), QStringLiteral("給食当番"));
        click(child<QPushButton>(w.get(), "Button17"));
        QCOMPARE(child<QComboBox>(w.get(), "TobanList")->currentText(), QStringLiteral("給食当番"));
        QCOMPARE(rowFrames(*w).size(), 1);
        click(child<QPushButton>(w.get(), "Button25"));
        click(child<QPushButton>(w.get(), "Button25"));
        QCOMPARE(child<QLabel>(w.get(), "Hansu")->text(), QStringLiteral("3"));
        QCOMPARE(rowFrames(*w).size(), 3);

        const QStringList duties{QStringLiteral("配膳"), QStringLiteral("片付け"), QStringLiteral("牛乳")};
        for (int r = 0; r < 3; ++r) {
            typeInto(rowFrame(*w, r)->TobanName, duties[r]);
            typeInto(rowFrame(*w, r)->HanName, QStringLiteral("%1班").arg(r + 1));
        }
        // Members go in the order of the picker's lines, whatever order they were clicked in.
        auto* picker = child<QAbstractItemView>(w.get(), "MemberList2");
        const struct {
            int row;
            std::vector<int> clicked;
        } adds[] = {{0, {1, 4}}, {1, {0}}, {2, {5, 2}}};
        for (const auto& a : adds) {
            for (size_t i = 0; i < a.clicked.size(); ++i)
                clickLine(picker, a.clicked[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
            click(rowFrame(*w, a.row)->MemAdd);
        }
        QCOMPARE(lines(rowFrame(*w, 0)->HanMemList), (QStringList{QStringLiteral("鈴木"), QStringLiteral("伊藤")}));

        auto* cycle = child<TNValEdit>(w.get(), "Cycle1");
        click(cycle);
        QTest::keyClick(cycle, Qt::Key_Backspace);
        QTest::keyClicks(cycle, QStringLiteral("145"));  // the third digit is refused
        QCOMPARE(cycle->text(), QStringLiteral("14"));
        click(child<QRadioButton>(w.get(), "RadioButton2"));
        QVERIFY(!child<QCheckBox>(w.get(), "CheckBox1")->isChecked());

        boxes.answer(BoxAnswer::Yes);
        click(child<QPushButton>(w.get(), "Button4"));
        QCOMPARE(boxes.shown().size(), size_t{1});
        QVERIFY(marker(*w, "Info3")->text().isEmpty());
        const auto sample = sampleStore();
        const std::string expected = groupBytes(sample->TobTable, sample->TobCount) + std::string(80, '-') + "\r\n" +
                                     sj("[タイトル]:給食当番\r\n"
                                        "[開始日]:2026/04/15\r\n"
                                        "[間隔]:14[単位]:月\r\n"
                                        "[休日]:0\r\n"
                                        "[当番]:配膳[班]:1班[メンバー]:2,5\r\n"
                                        "[当番]:片付け[班]:2班[メンバー]:1\r\n"
                                        "[当番]:牛乳[班]:3班[メンバー]:3,6\r\n");
        QCOMPARE(data_->readFile("toban.txt"), expected);

        click(child<QPushButton>(w.get(), "Button3"));
        chooseGroup(*w, 2);
        QCOMPARE(rowFrames(*w).size(), 3);
        QCOMPARE(rowFrame(*w, 1)->TobanName->text(), QStringLiteral("片付け"));
        QCOMPARE(lines(rowFrame(*w, 2)->HanMemList), (QStringList{QStringLiteral("高橋"), QStringLiteral("渡辺")}));
        QCOMPARE(cycle->text(), QStringLiteral("14"));
        QVERIFY(child<QRadioButton>(w.get(), "RadioButton2")->isChecked());

        openTab(*w, 0);
        auto* list2 = child<QComboBox>(w.get(), "TobanList2");
        QCOMPARE(list2->count(), 3);
        QCOMPARE(list2->itemText(2), QStringLiteral("給食当番"));
        QStringList shownDuties;
        for (TFrame2* f : w->findChildren<TFrame2*>())
            if (f->isVisibleTo(f->parentWidget()) && f->TV1P1->text() == QStringLiteral("給食当番")) shownDuties << f->TV1P2->text();
        shownDuties.sort();
        QStringList want = duties;
        want.sort();
        QCOMPARE(shownDuties, want);
    }

    // One frame per row, 80 pixels apart, named by row; ▲ off in the first row, ▼ off in the
    // last, also after "班追加" and "班削除"; each box says its row to a screen reader.
    void framesFollowTheRows_data() {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("rows");
        QTest::newRow("three rows") << 0 << QString() << 3;
        QTest::newRow("two rows") << 1 << QString() << 2;
        QTest::newRow("row added") << 0 << QStringLiteral("Button25") << 4;
        QTest::newRow("row deleted") << 1 << QStringLiteral("Button9") << 1;
    }
    void framesFollowTheRows() {
        QFETCH(int, group);
        QFETCH(QString, button);
        QFETCH(int, rows);
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        QVERIFY(rowFrames(*w).isEmpty());  // start-up builds no row frame: the tab was never shown
        openTab(*w, 2);
        chooseGroup(*w, group);
        if (!button.isEmpty()) click(child<QPushButton>(w.get(), button.toLatin1().constData()));
        const QList<TFrame1*> frames = rowFrames(*w);
        QCOMPARE(frames.size(), rows);
        for (int j = 0; j < rows; ++j) {
            TFrame1* f = frames[j];
            const QString n = QString::number(j + 1);
            QCOMPARE(f->objectName(), QStringLiteral("Frame1_%1").arg(j, 3, 10, QLatin1Char('0')));
            QCOMPARE(f->pos(), QPoint(3, 3 + 80 * j));
            QCOMPARE(f->GyoNum->text(), n);
            QCOMPARE(f->TobanUp->isEnabled(), j > 0);
            QCOMPARE(f->HanUp->isEnabled(), j > 0);
            QCOMPARE(f->TobanDown->isEnabled(), j < rows - 1);
            QCOMPARE(f->HanDown->isEnabled(), j < rows - 1);
            QCOMPARE(f->TobanName->accessibleName(), QStringLiteral("当番名 ") + n);
            QCOMPARE(f->HanName->accessibleName(), QStringLiteral("班名 ") + n);
            QCOMPARE(f->HanMemList->accessibleName(), QStringLiteral("メンバー ") + n);
            QCOMPARE(f->TobanUp->toolTip(), QStringLiteral("前後の順番入れ替え"));
        }
        QCOMPARE(child<QLabel>(w.get(), "Hansu")->text(), QString::number(rows));
    }

    // Entering a row outlines it; deleting the current last row moves the outline up one row,
    // deleting a middle row leaves it on the row that moved into its place.
    void outlineFollowsTheCurrentRow_data() {
        QTest::addColumn<int>("entered");
        QTest::addColumn<int>("afterDelete");
        QTest::addColumn<QStringList>("dutiesLeft");
        QTest::newRow("middle row") << 1 << 1 << QStringList{QStringLiteral("教室"), QStringLiteral("トイレ")};
        QTest::newRow("last row") << 2 << 1 << QStringList{QStringLiteral("教室"), QStringLiteral("廊下")};
    }
    void outlineFollowsTheCurrentRow() {
        QFETCH(int, entered);
        QFETCH(int, afterDelete);
        QFETCH(QStringList, dutiesLeft);
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        openTab(*w, 2);
        auto* shape = child<QFrame>(w.get(), "Shape1");
        const int width = rowFrame(*w, 0)->width() + 4;  // two pixels beyond the frame on each side
        QVERIFY(width >= 399);
        QCOMPARE(shape->geometry(), QRect(1, 1, width, 81));
        click(rowFrame(*w, entered)->HanName);
        QCOMPARE(shape->geometry(), QRect(1, 1 + 80 * entered, width, 81));
        click(child<QPushButton>(w.get(), "Button9"));
        QCOMPARE(shape->geometry(), QRect(1, 1 + 80 * afterDelete, width, 81));
        QStringList duties;
        for (TFrame1* f : rowFrames(*w)) duties << f->TobanName->text();
        QCOMPARE(duties, dutiesLeft);
    }

    // Tab walks the group line, then every row in order (entering a row makes it current), then
    // the right-hand column.
    void tabWalksTheRowsInOrder() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        openTab(*w, 2);
        auto* shape = child<QFrame>(w.get(), "Shape1");
        child<QPushButton>(w.get(), "Button26")->setFocus();
        QList<QWidget*> walked;
        QList<int> outlineRows;
        for (int i = 0; i < 40 && walked.indexOf(child<QWidget>(w.get(), "Cycle1")) < 0; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget();
            outlineRows << (shape->y() - 1) / 80;
        }
        QList<QWidget*> names;
        QList<int> namesRows;
        for (int i = 0; i < walked.size(); ++i) {
            if (walked[i]->objectName() == QLatin1String("TobanName")) {
                names << walked[i];
                namesRows << outlineRows[i];
            }
        }
        QCOMPARE(names, (QList<QWidget*>{rowFrame(*w, 0)->TobanName, rowFrame(*w, 1)->TobanName, rowFrame(*w, 2)->TobanName}));
        QCOMPARE(namesRows, (QList<int>{0, 1, 2}));
        QCOMPARE(walked.first(), rowFrame(*w, 0)->TobanName);
        const qsizetype list = walked.indexOf(child<QWidget>(w.get(), "MemberList2"));
        QVERIFY(list > 0);
        QCOMPARE(walked[list - 1], rowFrame(*w, 2)->HanMemList);
    }

    // A long group has frames only for the rows in view, yet Tab still walks every row in order
    // (the row entered scrolls into view and brings its neighbours' frames), then the column.
    void tabWalksEveryRowOfALongGroup() {
        auto s = sampleStore();
        TobData& g = s->TobTable[0];
        for (int r = 3; r < 60; ++r) {
            const auto i = static_cast<size_t>(r);
            g.TobanNames[i] = "d" + std::to_string(r);
            g.HanNames[i] = "t" + std::to_string(r);
            g.HanMembers[i] = "1";
        }
        g.RowCount = 60;
        data_->write(*s);
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        openTab(*w, 2);
        QVERIFY(rowFrames(*w).size() < 15);
        child<QPushButton>(w.get(), "Button26")->setFocus();
        QList<int> rows;
        for (int i = 0; i < 60 * 9 + 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* f = QApplication::focusWidget();
            if (f == child<QWidget>(w.get(), "MemberList2")) break;
            if (f->objectName() != QLatin1String("TobanName")) continue;
            QWidget* frame = f;
            while (qobject_cast<TFrame1*>(frame) == nullptr) frame = frame->parentWidget();
            rows << static_cast<TFrame1*>(frame)->row();
        }
        QList<int> all;
        for (int r = 0; r < 60; ++r) all << r;
        QCOMPARE(rows, all);
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(w.get(), "MemberList2"));
        QVERIFY(rowFrames(*w).size() < 15);
    }

    // Deleting a whole group asks first, and so does the row delete that would delete one; in
    // both いいえ is the default, so Enter (the scripted default answer) deletes nothing.
    void deletingAGroupAsksWithNoTheDefault_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("question");
        QTest::newRow("削除") << "Button26" << 0
                              << QStringLiteral("グループ「掃除当番」を削除します、\r削除してよろしいですか？");
        QTest::newRow("班削除 of the only row") << "Button9" << 1
                                                << QStringLiteral("班が０行になる場合グループから削除します、\r削除してよろしいですか？");
    }
    void deletingAGroupAsksWithNoTheDefault() {
        QFETCH(QString, button);
        QFETCH(int, group);
        QFETCH(QString, question);
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        openTab(*w, 2);
        chooseGroup(*w, group);
        if (group == 1) {
            click(rowFrame(*w, 1)->TobanName);
            click(child<QPushButton>(w.get(), "Button9"));  // two rows to one
            boxes.clear();
        }
        auto* del = child<QPushButton>(w.get(), button.toLatin1().constData());
        click(del);
        QCOMPARE(boxes.shown().size(), size_t{1});
        QCOMPARE(boxes.shown()[0].text, question);
        QCOMPARE(boxes.shown()[0].buttons, ui::BoxButtons::YesNoDefaultNo);
        QCOMPARE(w->store().TobCount, 2);
        boxes.answer(BoxAnswer::Yes);
        click(del);
        QCOMPARE(w->store().TobCount, 1);
        QCOMPARE(w->changed(StoreId::Groups), true);
    }

    // Teams a person can read, at the designed size and on a large screen: the rows and their
    // member lists grow with the window, a name of 10 full-width characters is shown whole in a
    // full team (its scroll bar showing), a 30-character title is cut with an ellipsis, and the
    // marker stands clear of the save bar.
    void teamsAreReadableAtEverySize_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("designed 632x453") << QSize(632, 453);
        QTest::newRow("large 1280x900") << QSize(1280, 900);
    }
    void teamsAreReadableAtEverySize() {
        QFETCH(QSize, size);
        auto s = sampleStore();
        const QString longName = QStringLiteral("山田山田山田山田山田");  // 10 full-width characters
        std::string team;
        for (int i = 0; i < 10; ++i) {
            s->MemTable[static_cast<size_t>(s->MemCount)] = sj(longName.left(9).toStdString() + std::to_string(i));
            s->MemKeys[static_cast<size_t>(s->MemCount)] = std::to_string(s->MemCount + 1);
            ++s->MemCount;
            team += (team.empty() ? "" : ",") + std::to_string(s->MemCount);
        }
        s->MemTable[6] = sj(longName.toStdString());
        s->TobTable[0].HanMembers[0] = team;
        s->TobTable[0].Title = sj(std::string(30, 'W').c_str());
        data_->write(*s);
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        w->resize(size);
        openTab(*w, 2);
        QCoreApplication::processEvents();

        QListWidget* list = rowFrame(*w, 0)->HanMemList;
        QCOMPARE(list->count(), 10);
        QVERIFY(list->verticalScrollBar()->isVisible());
        const int textRoom = list->visualItemRect(list->item(0)).width() - 2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
        QVERIFY2(list->fontMetrics().horizontalAdvance(longName) <= textRoom,
                 qPrintable(QStringLiteral("%1 > %2").arg(list->fontMetrics().horizontalAdvance(longName)).arg(textRoom)));
        QCOMPARE(list->item(0)->toolTip(), longName);
        QCOMPARE(list->item(0)->data(Qt::AccessibleTextRole).toString(), longName);

        // The rows take the width the window gives beyond the right-hand column.
        auto* rows = child<QWidget>(w.get(), "ScrollBox3");
        auto* column = child<QWidget>(w.get(), "Panel16");
        QVERIFY(rows->geometry().right() < column->mapTo(w.get(), QPoint(0, 0)).x());
        QVERIFY(column->mapTo(w.get(), QPoint(column->width(), 0)).x() <= w->width());
        QVERIFY(rowFrame(*w, 0)->width() >= rows->width() - 30);
        auto* bar = child<QTabWidget>(w.get(), "PageControl1")->widget(2)->findChild<QWidget*>(QStringLiteral("SaveBar"));
        QVERIFY(marker(*w, "Info3")->geometry().bottom() < bar->y());
        QVERIFY(rows->mapTo(w.get(), QPoint(0, rows->height())).y() <= bar->mapTo(w.get(), QPoint(0, 0)).y());
        QVERIFY(bar->mapTo(w.get(), QPoint(0, bar->height())).y() <= w->height());
        QCOMPARE(w->size(), size);
        if (size.height() > 453) QVERIFY2(rows->height() > 400, qPrintable(QString::number(rows->height())));

        auto* title = child<ElidedComboBox>(w.get(), "TobanList");
        QVERIFY(title->shownText().endsWith(QChar(0x2026)));
        QCOMPARE(title->toolTip(), QString(30, QLatin1Char('W')));
        QCOMPARE(child<QLineEdit>(w.get(), "TobTitle")->cursorPosition(), 0);

        // The member editor's list grows too.
        openTab(*w, 3);
        auto* members = child<QWidget>(w.get(), "MemberList");
        QVERIFY(members->mapTo(w.get(), QPoint(0, members->height())).y() <= bar->mapTo(w.get(), QPoint(0, 0)).y());
        if (size.height() > 453) QVERIFY(members->height() > 700);
    }

    // What the group file cannot hold is refused as it is typed, with the reason; the box shows
    // what it held before.
    void refusesTextTheFileCannotHold_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("reason");
        QTest::newRow("title, no Shift_JIS form") << "TobTitle" << QStringLiteral("掃é") << QStringLiteral("掃")
                                                  << QStringLiteral("「é」");
        QTest::newRow("title over 999 bytes") << "TobTitle" << QString(1000, QLatin1Char('a')) << QString(999, QLatin1Char('a'))
                                              << QStringLiteral("999 バイト");
        QTest::newRow("duty name") << "TobanName" << QStringLiteral("教室😀") << QStringLiteral("教室")
                                   << QStringLiteral("「😀」");
        QTest::newRow("duty name holding a row key") << "TobanName" << QStringLiteral("A[班]:B") << QStringLiteral("A[班]B")
                                                     << QStringLiteral("「[班]:」");
        QTest::newRow("team name") << "HanName" << QStringLiteral("Ａ班é") << QStringLiteral("Ａ班") << QStringLiteral("「é」");
    }
    void refusesTextTheFileCannotHold() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QString, reason);
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        openTab(*w, 2);
        QLineEdit* edit = box == QLatin1String("TobTitle") ? child<QLineEdit>(w.get(), "TobTitle")
                          : box == QLatin1String("TobanName")  ? rowFrame(*w, 0)->TobanName
                                                               : rowFrame(*w, 0)->HanName;
        click(edit);
        edit->selectAll();
        // The user types over the text; a character that cannot be stored is refused.
        QTest::keyClick(edit, Qt::Key_Delete);
        typeText(edit, typed);
        QCOMPARE(edit->text(), kept);
        QCOMPARE(boxes.shown().size(), size_t{1});
        QCOMPARE(boxes.shown()[0].kind, BoxKind::Warning);
        QVERIFY2(boxes.shown()[0].text.contains(reason), qPrintable(boxes.shown()[0].text));
        const TobData& g = w->store().TobTable[0];
        if (box == QLatin1String("TobanName")) QCOMPARE(g.TobanNames[0], sj(kept.toStdString()));
        if (box == QLatin1String("HanName")) QCOMPARE(g.HanNames[0], sj(kept.toStdString()));
    }

    // A check set by the program runs the handler a click runs: "ヶ月" stores the months unit,
    // drops the holiday rule and unchecks its box.
    void checkSetByTheProgramRunsTheHandler() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        openTab(*w, 2);
        child<QRadioButton>(w.get(), "RadioButton2")->setChecked(true);
        const TobData& g = w->store().TobTable[0];
        QCOMPARE(g.CycleUnit, kUnitMonths);
        QCOMPARE(g.HolidayRule, 0);
        QVERIFY(!child<QCheckBox>(w.get(), "CheckBox1")->isChecked());
        QCOMPARE(marker(*w, "Info3")->text(), QStringLiteral("変更あり"));
    }

private:
    std::unique_ptr<DataDir> data_;
};

QTEST_MAIN(GroupsTest)
#include "tst_groups.moc"
