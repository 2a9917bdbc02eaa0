// How long the views take to refresh, by number of shown rows: a date change that keeps the
// rows (texts rewritten) and a change of the row count (every frame destroyed and created).
// Each refresh is followed by the pending events (polish, layout, repaint), as the event loop
// would run them before the user sees the result.
// A benchmark, not a test: run it by hand, with QT_QPA_PLATFORM=offscreen.
#include <QCoreApplication>
#include <QTest>

#include "Codec.h"
#include "DatePicker.h"
#include "MainTestSupport.h"
#include "Toban.h"
#include "ViewRows.h"

using namespace rotamint;
using namespace rotamint::test;

namespace {
// Groups of up to 99 rows, all named, until n rows are shown (9801 = 99 groups of 99 rows).
std::unique_ptr<Store> storeWithRows(int n) {
    auto s = sampleStore();
    s->TobCount = 0;
    s->MemCount = 0;
    for (int m = 0; m < 200; ++m) {
        s->MemTable[static_cast<size_t>(m)] = sj("メンバー") + std::to_string(m + 1);
        s->MemKeys[static_cast<size_t>(m)] = std::to_string(m + 1);
    }
    s->MemCount = 200;
    const TobData model = sampleStore()->TobTable[0];
    while (n > 0) {
        TobData& g = s->TobTable[static_cast<size_t>(s->TobCount)];
        g = model;
        g.Title = sj("グループ") + std::to_string(s->TobCount + 1);
        g.RowCount = std::min(n, 99);
        for (int r = 0; r < g.RowCount; ++r) {
            const auto i = static_cast<size_t>(r);
            g.TobanNames[i] = sj("当番") + std::to_string(r + 1);
            g.HanNames[i] = sj("班") + std::to_string(r + 1);
            g.HanMembers[i] = std::to_string(2 * r + 1) + "," + std::to_string(2 * r + 2);
        }
        n -= g.RowCount;
        ++s->TobCount;
    }
    return s;
}
}  // namespace

class ViewsBench : public QObject {
    Q_OBJECT

private slots:
    void init() { data_ = std::make_unique<DataDir>(); }
    void cleanup() { data_.reset(); }

    void dateChange_data() { rows(); }
    void dateChange() {
        QFETCH(int, n);
        data_->write(*storeWithRows(n));
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        QCOMPARE(shownRowCount(w->store()), n);
        auto* picker = child<ui::DatePicker>(w.get(), "DateTimePicker1");
        settle(*w);
        int day = 0;
        QBENCHMARK {
            picker->setDate(Date::fromCivil(2026, 4, 6 + (day++ % 20)));
            w->TobanView1();
            QCoreApplication::processEvents();
        }
    }

    void rebuild_data() { rows(); }
    void rebuild() {
        QFETCH(int, n);
        data_->write(*storeWithRows(n));
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        std::string& name = w->store().TobTable[0].TobanNames[0];
        const std::string kept = name;
        settle(*w);
        QBENCHMARK {
            name = name.empty() ? kept : std::string();
            w->TobanView1();
            QCoreApplication::processEvents();
        }
    }

private:
    // The first show's polish and layout are not part of a refresh.
    static void settle(Tmain& w) {
        w.TobanView1();
        QCoreApplication::processEvents();
    }
    void rows() {
        QTest::addColumn<int>("n");
        for (int n : {10, 100, 1000, 9801}) QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    std::unique_ptr<DataDir> data_;
};

QTEST_MAIN(ViewsBench)
#include "bench_views.moc"
