// The window's list models against the store: random runs of the editors' operations (the
// generator of the history's property test), each followed by the sync the window runs after
// every edit, undo and redo. After every step each model's rows equal the store's names, and so
// does a copy of the list kept only from what the model announced (no reset ever), which is what
// every view sees.
#include <QSignalSpy>
#include <QTest>

#include "MainTestSupport.h"
#include "RandomEditor.h"
#include "StoreListModels.h"
#include "UiText.h"

using namespace rotamint;
using namespace rotamint::test;

namespace {

// A list kept up to date only from a model's announcements.
class Mirror {
public:
    explicit Mirror(QAbstractItemModel& m) : m_(m) {
        for (int i = 0; i < m.rowCount(); ++i) rows_ << text(i);
        QObject::connect(&m, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int first, int last) {
            for (int i = first; i <= last; ++i) rows_.insert(i, text(i));
        });
        QObject::connect(&m, &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex&, int first, int last) { rows_.remove(first, last - first + 1); });
        QObject::connect(&m, &QAbstractItemModel::dataChanged, [this](const QModelIndex& tl, const QModelIndex& br) {
            for (int i = tl.row(); i <= br.row(); ++i) rows_[i] = text(i);
        });
        QObject::connect(&m, &QAbstractItemModel::modelReset, [this] { ++resets_; });
    }
    const QStringList& rows() const { return rows_; }
    int resets() const { return resets_; }

private:
    QString text(int i) const { return m_.index(i, 0).data().toString(); }
    QAbstractItemModel& m_;
    QStringList rows_;
    int resets_ = 0;
};

QStringList expected(const std::vector<std::string>& bytes) {
    QStringList out;
    for (const std::string& b : bytes) out << ui::fromSj(b);
    return out;
}

}  // namespace

class ModelsTest : public QObject {
    Q_OBJECT

private slots:
    void modelsFollowRandomEditsUndoAndRedo() {
        const std::unique_ptr<Store> loaded = sampleStore();
        for (unsigned seed = 1; seed <= 60; ++seed) {
            auto store = std::make_unique<Store>(*loaded);
            StoreListModel members([&] { return memberNames(*store); });
            StoreListModel groups([&] { return groupTitles(*store); });
            members.sync();
            groups.sync();
            Mirror seenMembers(members), seenGroups(groups);
            RandomEditor ed(*store, seed);
            ed.groups.reset();
            std::vector<StoreChange> history;
            QString trail;
            auto check = [&](const char* when) {
                members.sync();
                groups.sync();
                const QString where = QStringLiteral("seed %1 %2 after %3").arg(seed).arg(QLatin1String(when), trail);
                QVERIFY2(members.texts() == expected(memberNames(*store)), qPrintable(where));
                QVERIFY2(groups.texts() == expected(groupTitles(*store)), qPrintable(where));
                QVERIFY2(seenMembers.rows() == members.texts(), qPrintable(where));
                QVERIFY2(seenGroups.rows() == groups.texts(), qPrintable(where));
            };
            const int steps = 5 + static_cast<int>(seed % 40);
            for (int i = 0; i < steps; ++i) {
                const StoreSnapshot mem(*store, StorePart::Members), grp(*store, StorePart::Groups);
                std::string what;
                const StorePart part = ed.act(what);
                trail += QString::fromStdString(what) + QLatin1Char(' ');
                if (part != StorePart::Calendar) {
                    StoreChange c(part == StorePart::Members ? mem : grp, *store);
                    if (!c.empty()) history.push_back(std::move(c));
                }
                check("edit");
            }
            for (auto it = history.rbegin(); it != history.rend(); ++it) {
                it->revert(*store);
                check("undo");
            }
            for (const StoreChange& c : history) {
                c.apply(*store);
                check("redo");
            }
            QCOMPARE(seenMembers.resets(), 0);
            QCOMPARE(seenGroups.resets(), 0);
        }
    }

    // A view keeps its line through an edit elsewhere in the list: the row of a member stays
    // current when a member is inserted before it (the view follows the announced insert).
    void aViewKeepsItsLineThroughAnInsertBeforeIt() {
        auto store = sampleStore();
        StoreListModel members([&] { return memberNames(*store); });
        members.sync();
        QSignalSpy inserted(&members, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&members, &QAbstractItemModel::dataChanged);
        QPersistentModelIndex takahashi = members.index(2);
        insertMember(*store, 0, "新人");
        members.sync();
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(takahashi.row(), 3);
        QCOMPARE(takahashi.data().toString(), QStringLiteral("高橋"));
        members.sync();  // nothing changed: nothing said
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(changed.size(), 0);
    }
};

QTEST_MAIN(ModelsTest)
#include "tst_models.moc"
