// The two views: frames built only when the number of shown rows changes, stacked at their
// pitch, and filled with what the rotation engine gives for the picker's date.
#include <QApplication>
#include <QComboBox>
#include <QRegularExpression>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWheelEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "text/Codec.h"
#include "DatePicker.h"
#include "MainTestSupport.h"
#include "FrameStack.h"
#include "Toban.h"
#include "TobanView1Frame.h"
#include "TobanView2Frame.h"
#include "UiText.h"
#include "views/ViewRows.h"

using namespace rotamint;
using namespace rotamint::test;

namespace {

template <class Frame>
QList<Frame*> framesOf(Tmain& w, const char* box) {
    QList<Frame*> out;
    const QString prefix = QLatin1String(box) == QLatin1String("ScrollBox2") ? QStringLiteral("Frame2_")
                                                                             : QStringLiteral("Frame3_");
    for (Frame* f : child<QScrollArea>(&w, box)->findChildren<Frame*>())
        if (f->objectName().startsWith(prefix)) out << f;
    std::sort(out.begin(), out.end(), [](Frame* a, Frame* b) { return a->objectName() < b->objectName(); });
    return out;
}

int rowOfName(const QString& name) { return name.section(QLatin1Char('_'), 1).toInt(); }

// Adds groups until the views show at least n rows (each group of 3 shown rows).
void growTo(Store& s, int n) {
    while (shownRowCount(s) < n) {
        TobData& g = s.TobTable[static_cast<size_t>(s.TobCount)];
        g = s.TobTable[0];
        g.Title = sj("追加") + std::to_string(s.TobCount);
        ++s.TobCount;
    }
}

// The sample data set shows rows on its own day.
bool hasShownRows(const Store& s) { return !dutyViewRows(s, Date::fromCivil(2026, 4, 15)).rows.empty(); }

}  // namespace

class ViewsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        data_ = std::make_unique<DataDir>();
        data_->write(*sampleStore());
    }
    void cleanup() { data_.reset(); }

    // Frame j sits at 1, 1 + j * (template height + 1) in the scroll box's content.
    void framesAreStackedAtTheirPitch_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("pitch");
        QTest::newRow("by duty") << "ScrollBox2" << "TFrame2X" << "Frame2_" << 0 << 79;
        QTest::newRow("by person") << "ScrollBox1" << "TFrame3X" << "Frame3_" << 1 << 53;
    }
    void framesAreStackedAtTheirPitch() {
        QFETCH(QString, box);
        QFETCH(QString, templ);
        QFETCH(QString, prefix);
        QFETCH(int, tab);
        QFETCH(int, pitch);
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        child<QTabWidget>(w.get(), "PageControl1")->setCurrentIndex(tab);
        auto* scroll = child<QScrollArea>(w.get(), box.toLatin1().constData());
        auto* model = child<QFrame>(scroll, templ.toLatin1().constData());
        QVERIFY(model && !model->isVisible());
        QCOMPARE(model->height() + 1, pitch);
        for (int j = 0; j < 4; ++j) {
            auto* f = child<QFrame>(scroll, (prefix + QStringLiteral("%1").arg(j, 3, 10, QLatin1Char('0'))).toLatin1());
            QVERIFY2(f, qPrintable(prefix + QString::number(j)));
            QVERIFY(model->parentWidget()->isAncestorOf(f));
            QCOMPARE(f->mapTo(model->parentWidget(), QPoint(0, 0)), QPoint(1, 1 + j * pitch));
            QVERIFY(f->isVisible());
        }
        QVERIFY(!child<QFrame>(scroll, (prefix + QStringLiteral("004")).toLatin1()));

        // Scrolled down, a rebuild still counts from the content's origin; only the rows in view
        // (and a few beside them) have frames.
        growTo(w->store(), 30);
        tab == 0 ? w->TobanView1() : w->TobanView2();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
        growTo(w->store(), 33);
        tab == 0 ? w->TobanView1() : w->TobanView2();
        const int n = shownRowCount(w->store());
        QCOMPARE(scroll->widget()->height(), 1 + n * pitch);
        const auto frames = scroll->widget()->findChildren<QFrame*>(QRegularExpression(QStringLiteral("^") + prefix));
        QVERIFY(frames.size() < n);
        QVERIFY(child<QFrame>(scroll, (prefix + QStringLiteral("%1").arg(n - 1, 3, 10, QLatin1Char('0'))).toLatin1()));
        QVERIFY(!child<QFrame>(scroll, (prefix + QStringLiteral("000")).toLatin1()));
        for (QFrame* f : frames) {
            if (!f->isVisible()) continue;
            QCOMPARE(f->mapTo(model->parentWidget(), QPoint(0, 0)), QPoint(1, 1 + rowOfName(f->objectName()) * pitch));
        }
    }

    // The mouse wheel over the rows: every frame in view shows its own row, none is stale, and
    // the rows a user sees all have frames.
    void wheelScrollingShowsTheRowsInView() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        growTo(w->store(), 200);
        w->TobanView1();
        auto* scroll = child<QScrollArea>(w.get(), "ScrollBox2");
        const auto view = dutyViewRows(w->store(), Date::fromCivil(2026, 4, 15));
        for (int step = 0; step < 40; ++step) {
            const QPoint at = scroll->viewport()->rect().center();
            const int delta = step < 30 ? -120 : 240;
            QWheelEvent wheel(at, scroll->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(scroll->viewport(), &wheel);
            const int top = scroll->verticalScrollBar()->value();
            const int bottom = top + scroll->viewport()->height();
            for (int j = std::max(0, (top - 1) / 79); j <= std::min(199, (bottom - 1) / 79); ++j) {
                auto* f = child<TFrame2>(scroll, QStringLiteral("Frame2_%1").arg(j, 3, 10, QLatin1Char('0')).toLatin1());
                QVERIFY2(f && f->isVisible(), qPrintable(QString::number(j)));
                QCOMPARE(f->mapTo(scroll->widget(), QPoint(0, 0)), QPoint(1, 1 + j * 79));
                const DutyViewRow& row = view.rows[static_cast<size_t>(j)];
                QCOMPARE(f->TV1P1->text(), ui::fromSj(row.title));
                QCOMPARE(f->TV1P2->text(), ui::fromSj(row.duty));
                QCOMPARE(f->TV1P3->text(), ui::fromSj(dutyTeamText(row)));
            }
        }
        QVERIFY(scroll->widget()->findChildren<TFrame2*>().size() < 20);
    }

    void framesAreRebuiltOnlyWhenTheCountChanges() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        auto* picker = child<ui::DatePicker>(w.get(), "DateTimePicker1");
        QList<QPointer<TFrame2>> before;
        for (TFrame2* f : framesOf<TFrame2>(*w, "ScrollBox2")) before << f;
        QCOMPARE(before.size(), 4);

        // Another date, same rows: the same frames.
        QTest::keyClick(picker, Qt::Key_Up);
        auto same = framesOf<TFrame2>(*w, "ScrollBox2");
        QCOMPARE(same.size(), 4);
        for (int j = 0; j < 4; ++j) QCOMPARE(same[j], before[j].data());

        // A duty name given to the unnamed row: one more row, the frames handed over and every
        // one filled again, so none shows what its row held before. Nothing refreshes until an
        // event of the view happens.
        w->store().TobTable[1].TobanNames[1] = sj("副日直");
        picker->setDate(Date::fromCivil(2026, 6, 1));
        QCOMPARE(framesOf<TFrame2>(*w, "ScrollBox2").size(), 4);
        QTest::keyClick(picker, Qt::Key_Right);
        const auto more = framesOf<TFrame2>(*w, "ScrollBox2");
        QCOMPARE(more.size(), 5);
        const auto view = dutyViewRows(w->store(), picker->date());
        QCOMPARE(view.rows.size(), size_t{5});
        for (int j = 0; j < 5; ++j) {
            const DutyViewRow& row = view.rows[static_cast<size_t>(j)];
            QCOMPARE(more[j]->TV1P1->text(), ui::fromSj(row.title));
            QCOMPARE(more[j]->TV1P2->text(), ui::fromSj(row.duty));
            QCOMPARE(more[j]->TV1P3->text(), ui::fromSj(dutyTeamText(row)));
        }
        for (const auto& old : before) QVERIFY(more.contains(old.data()));

        // Fewer rows: the frames left over are hidden and answer to no row's name.
        w->store().TobTable[1].TobanNames[1].clear();
        emit picker->closeUp();
        QCOMPARE(framesOf<TFrame2>(*w, "ScrollBox2").size(), 4);
        QVERIFY(child<QScrollArea>(w.get(), "ScrollBox2")->findChild<TFrame2*>(QStringLiteral("Frame2_004")) == nullptr);

        // No rows at all: the box is empty.
        w->store().TobCount = 0;
        emit picker->closeUp();
        QVERIFY(framesOf<TFrame2>(*w, "ScrollBox2").isEmpty());
    }

    void viewByDutyShowsTheEnginesRows() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        const auto view = dutyViewRows(w->store(), Date::fromCivil(2026, 4, 15));
        const auto frames = framesOf<TFrame2>(*w, "ScrollBox2");
        for (size_t j = 0; j < view.rows.size(); ++j) {
            const DutyViewRow& row = view.rows[j];
            TFrame2* f = frames[static_cast<qsizetype>(j)];
            QCOMPARE(f->TV1P1->text(), ui::fromSj(row.title));
            QCOMPARE(f->TV1P2->text(), ui::fromSj(row.duty));
            QCOMPARE(f->TV1P3->text(), row.beforeStart ? QStringLiteral("開始日以前です") : ui::fromSj(row.teamName));
            QCOMPARE(f->TV1P3->accessibleName(), f->TV1P3->text());
            QStringList names;
            for (const auto& n : row.memberNames) names << ui::fromSj(n);
            QCOMPARE(lines(f->TV1List), names);
        }
        QVERIFY(hasShownRows(w->store()));
        // 2026-04-15 is the 8th working day from the start: period 7, offset 1, so row 0 is held
        // by row 1's team. The monthly group starts in May.
        QCOMPARE(frames[0]->TV1P1->text(), QStringLiteral("掃除当番"));
        QCOMPARE(frames[0]->TV1P2->text(), QStringLiteral("教室"));
        QCOMPARE(frames[0]->TV1P3->text(), QStringLiteral("B班"));
        QCOMPARE(lines(frames[0]->TV1List), (QStringList{"高橋", "田中"}));
        QCOMPARE(frames[2]->TV1P3->text(), QStringLiteral("A班"));
        QCOMPARE(frames[3]->TV1P1->text(), QStringLiteral("日直"));
        QCOMPARE(frames[3]->TV1P3->text(), QStringLiteral("開始日以前です"));
        QVERIFY(lines(frames[3]->TV1List).isEmpty());

        // On its start date every row shows its own team.
        auto* picker = child<ui::DatePicker>(w.get(), "DateTimePicker1");
        picker->setDate(Date::fromCivil(2026, 4, 6));
        emit picker->closeUp();
        QCOMPARE(frames[0]->TV1P3->text(), QStringLiteral("A班"));
        QCOMPARE(frames[1]->TV1P3->text(), QStringLiteral("B班"));
        QCOMPARE(frames[2]->TV1P3->text(), QStringLiteral("C班"));
        QVERIFY(boxes.shown().empty());
    }

    // A group whose cycle has no length stops the refresh with one box.
    void viewReportsAGroupWithoutCycleLength() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        QVERIFY(hasShownRows(w->store()));
        w->store().TobTable[0].Interval = 0;
        QTest::keyClick(child<ui::DatePicker>(w.get(), "DateTimePicker1"), Qt::Key_Up);
        QVERIFY(!boxes.shown().empty());
        QCOMPARE(boxes.shown().front().kind, ui::BoxKind::Error);
    }

    // A group without cycle length: one box per change of date, however the keys come (the release
    // of the key that dismissed the box reaches the date box too), and the group's frame shows
    // its title and duty, which are known before the rotation is asked.
    void oneBoxPerDateChangeAndTheStoppedRowKeepsItsHead() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        w->store().TobTable[1].StartDate = Date::fromCivil(2026, 4, 1);
        w->store().TobTable[1].Interval = 0;
        auto* picker = child<ui::DatePicker>(w.get(), "DateTimePicker1");
        QTest::keyClick(picker, Qt::Key_Up);
        QCOMPARE(boxes.shown().size(), size_t(1));
        for (Qt::Key dismiss : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Return}) {
            QTest::keyRelease(picker, dismiss);
            QTest::keyClick(picker, dismiss);
        }
        QCOMPARE(boxes.shown().size(), size_t(1));
        auto* stopped = child<TFrame2>(w.get(), "Frame2_003");
        QVERIFY(stopped);
        QCOMPARE(stopped->TV1P1->text(), QStringLiteral("日直"));
        QCOMPARE(stopped->TV1P2->text(), QStringLiteral("日直"));
        // The next change of date asks again, once.
        QTest::keyClick(picker, Qt::Key_Up);
        QCOMPARE(boxes.shown().size(), size_t(2));
    }

    // The mouse wheel over a date box changes the date, and the rows follow it.
    void wheelOverTheDateRefreshesTheRows_data() {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<int>("tab");
        QTest::newRow("by duty") << "DateTimePicker1" << 0;
        QTest::newRow("by person") << "DateTimePicker2" << 1;
    }
    void wheelOverTheDateRefreshesTheRows() {
        QFETCH(QString, picker);
        QFETCH(int, tab);
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        child<QTabWidget>(w.get(), "PageControl1")->setCurrentIndex(tab);
        if (tab == 1) child<QComboBox>(w.get(), "ComboBox2")->setCurrentIndex(2), w->TobanView2();
        auto* box = child<ui::DatePicker>(w.get(), picker.toLatin1().constData());
        box->setCurrentSection(QDateTimeEdit::DaySection);
        const QPoint at = box->rect().center();
        QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
        QCOMPARE(box->date(), Date::fromCivil(2026, 4, 16));
        if (tab == 0) {
            const auto view = dutyViewRows(w->store(), box->date());
            QCOMPARE(child<TFrame2>(w.get(), "Frame2_000")->TV1P3->text(), ui::fromSj(dutyTeamText(view.rows[0])));
            QCOMPARE(child<TFrame2>(w.get(), "Frame2_000")->TV1P3->text(), QStringLiteral("C班"));
        } else {
            QCOMPARE(child<TFrame3>(w.get(), "Frame3_002")->TV2P3->text(), QStringLiteral("当番"));
        }
    }

    // Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp switch tabs from every control of a view.
    void tabKeysSwitchTabsFromEveryControl_data() {
        QTest::addColumn<QString>("control");
        for (const char* name : {"DateTimePicker1", "TobanList2", "Button29", "TV1List"}) QTest::newRow(name) << name;
    }
    void tabKeysSwitchTabsFromEveryControl() {
        QFETCH(QString, control);
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        auto* pages = child<QTabWidget>(w.get(), "PageControl1");
        auto* target = child<QWidget>(pages->widget(0), control.toLatin1().constData());
        QVERIFY(target);
        const Date before = child<ui::DatePicker>(w.get(), "DateTimePicker1")->date();
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            int tab;
        } steps[] = {{Qt::Key_Tab, Qt::ControlModifier, 1},
                     {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, 0},
                     {Qt::Key_PageDown, Qt::ControlModifier, 1},
                     {Qt::Key_PageUp, Qt::ControlModifier, 0},
                     {Qt::Key_PageUp, Qt::ControlModifier, 4}};
        for (const auto& step : steps) {
            if (pages->currentIndex() == 0) target->setFocus();
            QTest::keyClick(pages->currentIndex() == 0 ? target : pages->currentWidget(), step.key, step.mods);
            QCOMPARE(pages->currentIndex(), step.tab);
        }
        QCOMPARE(child<ui::DatePicker>(w.get(), "DateTimePicker1")->date(), before);
    }

    // Screen readers: the view's controls say what they are; a member list reads name by name.
    void controlsHaveAccessibleNames() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        const struct {
            const char* name;
            QString accessible;
        } cases[] = {{"DateTimePicker1", "日付"}, {"DateTimePicker2", "日付"}, {"TobanList2", "当番グループ"},
                     {"ComboBox2", "メンバー"}};
        for (const auto& c : cases) QCOMPARE(child<QWidget>(w.get(), c.name)->accessibleName(), c.accessible);
        auto* list = child<TFrame2>(w.get(), "Frame2_000")->TV1List;
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QStringLiteral("高橋"));
    }

    // A text wider than its panel is drawn smaller, never cut.
    void longTextsShrinkInsteadOfLosingCharacters() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        auto* picker = child<ui::DatePicker>(w.get(), "DateTimePicker1");
        picker->setDate(Date::fromCivil(2027, 6, 1));  // after the calendar's last day
        emit picker->closeUp();
        QLabel* team = child<TFrame2>(w.get(), "Frame2_000")->TV1P3;
        QCOMPARE(team->text(), QStringLiteral("カレンダー範囲外です"));
        QVERIFY(QFontMetrics(team->font()).horizontalAdvance(team->text()) <= team->contentsRect().width() || team->wordWrap());
        // In the view by person the same day is a note, not a mark: smaller, and not in the red of "当番".
        child<QComboBox>(w.get(), "ComboBox2")->setCurrentIndex(0);
        auto* personPicker = child<ui::DatePicker>(w.get(), "DateTimePicker2");
        personPicker->setDate(Date::fromCivil(2027, 6, 1));
        child<QTabWidget>(w.get(), "PageControl1")->setCurrentIndex(1);
        QLabel* note = child<TFrame3>(w.get(), "Frame3_000")->TV2P3;
        QCOMPARE(note->text(), QStringLiteral("範囲外"));
        QVERIFY(note->font().pixelSize() < 35);
        QVERIFY(note->palette().color(QPalette::WindowText) != QColor(Qt::red));
    }

    void viewByPersonMarksTheChosenMember() {
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        QTest::mouseClick(tabBarOf(*w), Qt::LeftButton, {}, tabBarOf(*w)->tabRect(1).center());
        QCOMPARE(child<QTabWidget>(w.get(), "PageControl1")->currentIndex(), 1);
        auto* combo = child<QComboBox>(w.get(), "ComboBox2");
        QCOMPARE(combo->count(), 6);
        // The user picks 高橋 (member 3): the view follows at once.
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentIndex(), 2);

        const auto view = personViewRows(w->store(), Date::fromCivil(2026, 4, 15), 2);
        const auto frames = framesOf<TFrame3>(*w, "ScrollBox1");
        QCOMPARE(frames.size(), 4);
        auto markText = [](PersonMark m) {
            return m == PersonMark::OnDuty ? QStringLiteral("当番") : m == PersonMark::NotStarted ? QStringLiteral("開始前") : QString();
        };
        for (size_t j = 0; j < view.rows.size(); ++j) {
            TFrame3* f = frames[static_cast<qsizetype>(j)];
            QCOMPARE(f->TV2P1->text(), ui::fromSj(view.rows[j].title));
            QCOMPARE(f->TV2P2->text(), ui::fromSj(view.rows[j].duty));
            QCOMPARE(f->TV2P3->text(), markText(view.rows[j].mark));
            QCOMPARE(f->TV2P3->accessibleName(), f->TV2P3->text());
        }
        QVERIFY(!view.rows.empty());
        const QStringList marks = {frames[0]->TV2P3->text(), frames[1]->TV2P3->text(), frames[2]->TV2P3->text(),
                                   frames[3]->TV2P3->text()};
        QCOMPARE(marks, (QStringList{"当番", "", "", "開始前"}));

        // The next working day every duty passes to the next row's team: B班 now holds row 2.
        auto* picker = child<ui::DatePicker>(w.get(), "DateTimePicker2");
        picker->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(picker, Qt::Key_Up);  // 2026-04-16
        QCOMPARE(picker->date(), Date::fromCivil(2026, 4, 16));
        QCOMPARE(frames[0]->TV2P3->text(), QString());
        QCOMPARE(frames[2]->TV2P3->text(), QStringLiteral("当番"));
    }

    // A new folder (a calendar, no members, no groups): the first tab says where to begin and
    // which tabs to click; once a group exists the hint is gone.
    void anEmptyFolderSaysWhereToBegin() {
        auto s = sampleStore();
        data_->writeFile("member.txt", "");
        data_->writeFile("toban.txt", "");
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        auto* hint = child<QLabel>(w.get(), "EmptyHint");
        QVERIFY(hint->isVisible());
        for (const char* tab : {"「メンバー設定」", "「当番グループ設定」"})
            QVERIFY2(hint->text().contains(QString::fromUtf8(tab)), qPrintable(hint->text()));
        QVERIFY(boxes.shown().empty());
        data_->write(*s);
        clickTab(*w, 2);
        click(child<QPushButton>(w.get(), "Button3"));  // read the groups
        clickTab(*w, 0);
        QVERIFY(!hint->isVisible());
    }

private:
    std::unique_ptr<DataDir> data_;
};

QTEST_MAIN(ViewsTest)
#include "tst_views.moc"
