// The window's list models against the store: random runs of the editors' operations (the
// generator of the history's property test), each followed by the sync the window runs after
// every edit, undo and redo. After every step each model's rows equal the store's names, and so
// does a copy of the list kept only from what the model announced (no reset ever), which is what
// every view sees.
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <random>

#include "MainTestSupport.h"
#include "RandomEditor.h"
#include "StoreListModels.h"
#include "StoreModels.h"
#include "SubstituteDialogs.h"
#include "SubstituteTableModel.h"
#include "Toban.h"
#include "TobanEditFrame.h"
#include "UiText.h"
#include "substitutes/SubstituteEditing.h"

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
            QCOMPARE_LE(tl.column(), br.column());
            for (int i = tl.row(); i <= br.row(); ++i) rows_[i] = text(i);
        });
        QObject::connect(&m, &QAbstractItemModel::modelReset, [this] { ++resets_; });
    }
    const QStringList& rows() const { return rows_; }
    int resets() const { return resets_; }

private:
    // A line's every column, and the entry behind it.
    QString text(int i) const {
        QStringList cells;
        for (int c = 0; c < m_.columnCount(); ++c) cells << m_.index(i, c).data().toString();
        if (m_.columnCount() > 1) cells << m_.index(i, 0).data(SubstituteTableModel::EntryRole).toString();
        return cells.join(QLatin1Char('|'));
    }
    QAbstractItemModel& m_;
    QStringList rows_;
    int resets_ = 0;
};

// The lines of the substitute list made all at once from the store, every text made in full:
// what the model, which makes a line's texts only when asked, must show.
QStringList expectedLines(const Store& store) {
    QStringList out;
    SubstituteDuties duties(store);
    for (const SubRowTexts& r : substituteRows(store)) {
        QString days = ui::fromSj(r.days);
        if (r.partner >= 0) days += QStringLiteral("・") + ui::fromSj(r.partnerDays) + QStringLiteral("（交代）");
        const QString duty = ui::fromSj(duties.text(store.Subs.entries[static_cast<size_t>(r.entry)]));
        out << QStringList{days, ui::fromSj(r.group), duty, ui::fromSj(r.absent), ui::fromSj(r.cover), ui::fromSj(r.note),
                           QString::number(r.entry)}
                   .join(QLatin1Char('|'));
    }
    return out;
}

// An insert, a delete or a change of one entry at a random place, or a swap's pair appended.
StorePart editSubstitutesRaw(Store& store, unsigned seed, std::string& what) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return n <= 0 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto& all = store.Subs.entries;
    const Date d = Date::fromCivil(2005, 4, 1 + pick(28));
    const std::string title = store.TobCount > 0 ? store.TobTable[static_cast<size_t>(pick(store.TobCount))].Title : "x";
    // Now and then a number past the members: its placeholder stands for a name.
    const Substitute e{title, d, d.addDays(pick(3)), 1 + pick(store.MemCount + 2), 1 + pick(store.MemCount), sj(pick(2) ? "用事" : "")};
    switch (all.empty() ? 0 : pick(4)) {
        case 0: what = "rawInsert"; all.insert(all.begin() + pick(static_cast<int>(all.size()) + 1), e); break;
        case 1: what = "rawErase"; all.erase(all.begin() + pick(static_cast<int>(all.size()))); break;
        case 2: what = "rawChange"; all[static_cast<size_t>(pick(static_cast<int>(all.size())))] = e; break;
        default:
            what = "rawSwap";
            const int32_t pair = 1000 + pick(1000);
            all.push_back({e.group, d, d, e.absent, e.cover, e.note, pair});
            all.push_back({e.group, d.addDays(2), d.addDays(2), e.cover, e.absent, e.note, pair});
            break;
    }
    return StorePart::Groups;
}

// Japanese arrives from the input method as committed text.
void commitText(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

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
            SubstituteTableModel subs(*store);
            members.sync();
            groups.sync();
            subs.sync();
            Mirror seenMembers(members), seenGroups(groups), seenSubs(subs);
            RandomEditor ed(*store, seed);
            ed.groups.reset();
            std::vector<StoreChange> history;
            QString trail;
            auto check = [&](const char* when) {
                members.sync();
                groups.sync();
                subs.sync();
                const QString where = QStringLiteral("seed %1 %2 after %3").arg(seed).arg(QLatin1String(when), trail);
                QVERIFY2(members.texts() == expected(memberNames(*store)), qPrintable(where));
                QVERIFY2(groups.texts() == expected(groupTitles(*store)), qPrintable(where));
                QVERIFY2(seenMembers.rows() == members.texts(), qPrintable(where));
                QVERIFY2(seenGroups.rows() == groups.texts(), qPrintable(where));
                QVERIFY2(seenSubs.rows() == expectedLines(*store), qPrintable(where));
            };
            const int steps = 5 + static_cast<int>(seed % 40);
            for (int i = 0; i < steps; ++i) {
                const StoreSnapshot mem(*store, StorePart::Members), grp(*store, StorePart::Groups);
                std::string what;
                // Every few steps the entries straight: anywhere in the list, swaps' lines
                // included, which the editors' operations reach only through their checks.
                const StorePart part = i % 3 == 2 ? editSubstitutesRaw(*store, seed * 97u + static_cast<unsigned>(i), what)
                                                  : ed.act(what);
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
            QCOMPARE(seenSubs.resets(), 0);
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

    // A delete in a long list of substitutes is one removed line: the lines after it keep their
    // place in the views (their entry numbers follow, their texts are not announced again).
    void aDeletedSubstituteIsOneRemovedLine() {
        auto store = sampleStore();
        for (int i = 0; i < 8; ++i) {
            const Date d = Date::fromCivil(2005, 4, 1 + i);
            store->Subs.entries.push_back({store->TobTable[0].Title, d, d, 1, 2, sj("用事")});
        }
        SubstituteTableModel subs(*store);
        subs.sync();
        QCOMPARE(subs.rowCount(), 8);
        QSignalSpy removed(&subs, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&subs, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&subs, &QAbstractItemModel::dataChanged);
        const QPersistentModelIndex sixth = subs.index(5, 0);
        store->Subs.entries.erase(store->Subs.entries.begin() + 2);
        subs.sync();
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed[0][1].toInt(), 2);
        QCOMPARE(removed[0][2].toInt(), 2);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][2].value<QList<int>>(), (QList<int>{SubstituteTableModel::EntryRole, SubstituteTableModel::PartnerRole}));
        QCOMPARE(sixth.row(), 4);
        QCOMPARE(sixth.data().toString(), QStringLiteral("2005/04/06"));
        QCOMPARE(subs.entryAt(4), 4);
        QCOMPARE(subs.rowOf(4), 4);
    }

    // The hub tells a hidden substitutes' model nothing; shown again, it announces what changed
    // meanwhile (rows, never a reset), and while shown it follows every tell.
    void theSubstitutesFollowWhileShownAndCatchUpWhenShownAgain() {
        auto store = sampleStore();
        StoreModels models(*store);
        models.showingSubstitutes(true);
        Mirror seen(*models.substitutes());
        QSignalSpy changed(&models, &StoreModels::changed);
        const Substitute e{store->TobTable[0].Title, Date::fromCivil(2026, 4, 15), Date::fromCivil(2026, 4, 15), 1, 4, {}};
        store->Subs.entries.push_back(e);
        models.tell(StoreParts::of(StorePart::Groups), StoreCause::Edit);
        QCOMPARE(seen.rows(), expectedLines(*store));
        QCOMPARE(changed.size(), 1);
        QVERIFY(changed[0][0].value<StoreParts>().groups);

        models.showingSubstitutes(false);
        QSignalSpy inserted(models.substitutes(), &QAbstractItemModel::rowsInserted);
        Substitute later = e;
        later.from = later.to = Date::fromCivil(2026, 4, 16);
        store->Subs.entries.push_back(later);
        models.tell(StoreParts::of(StorePart::Groups), StoreCause::Edit);
        QCOMPARE(inserted.size(), 0);  // hidden: not worked out
        store->TobTable[0].Title = sj("清掃");
        store->Subs.entries[0].group = store->Subs.entries[1].group = sj("清掃");
        models.tell(StoreParts::of(StorePart::Groups), StoreCause::Edit);
        QCOMPARE(inserted.size(), 0);
        models.showingSubstitutes(true);
        QCOMPARE(seen.rows(), expectedLines(*store));
        QCOMPARE(seen.resets(), 0);
        QCOMPARE(models.memberNames()->rowCount(), 6);
        QCOMPARE(models.groupTitles()->texts().first(), QStringLiteral("清掃"));
    }

    // The window over its models: an edit in one tab reaches the lists and views of the others
    // with no call between the tabs.
    // A renamed member, once saved, is named so in the group editor's rows, and the
    // person view starts again from the first member.
    void aMemberRenamedInItsTabIsRenamedInTheGroupRows() {
        DataDir dir;
        dir.write(*sampleStore());
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        clickTab(*w, kGroupsTab);  // the rows are built
        QCOMPARE(lines(rowFrame(*w, 0)->HanMemList), (QStringList{QStringLiteral("佐藤"), QStringLiteral("鈴木")}));
        clickTab(*w, 1);
        auto* person = child<QComboBox>(w.get(), "ComboBox2");
        person->setCurrentIndex(2);

        clickTab(*w, kMembersTab);
        commitText(child<QLineEdit>(w.get(), "MemEdit"), QStringLiteral("佐藤花子"));
        click(child<QPushButton>(w.get(), "MemButton3"));
        QCOMPARE(person->currentIndex(), 0);
        QCOMPARE(person->itemText(0), QStringLiteral("佐藤花子"));
        // Saved on the tab, while the group editor is hidden.
        boxes.answer(ui::BoxAnswer::Yes);
        click(child<QPushButton>(w.get(), "Button13"));
        clickTab(*w, kGroupsTab);
        QCOMPARE(tabBarOf(*w)->currentIndex(), kGroupsTab);
        QCOMPARE(lines(rowFrame(*w, 0)->HanMemList), (QStringList{QStringLiteral("佐藤花子"), QStringLiteral("鈴木")}));
        QCOMPARE(lines(child<QAbstractItemView>(w.get(), "MemberList2")).first(), QStringLiteral("佐藤花子"));
    }

    // The list of substitutes open beside the group editor: a rename, its undo and its redo show
    // there at once; closed, the list catches up when it opens again. The export's group list
    // keeps to the group the editor added, and to the first after a delete.
    void theOpenListAndTheExportGroupFollowTheGroupEditor() {
        DataDir dir;
        auto data = sampleStore();
        const Date d = Date::fromCivil(2026, 4, 15);
        data->Subs.entries.push_back({data->TobTable[0].Title, d, d, 1, 4, {}});
        dir.write(*data);
        dir.writeFile("daiko.txt", sj("[日付]:2026/04/15[まで]:2026/04/15[本人]:1[代理]:4[グループ]:掃除当番\r\n"));
        ui::ScriptedMessageBoxes boxes;
        auto w = openWindow(boxes);
        click(child<QPushButton>(w.get(), "SubListButton"));
        auto* table = child<QTableView>(w.get(), "SubTable");
        QVERIFY(table != nullptr);
        auto group = [table] { return table->model()->index(0, 1).data().toString(); };
        QCOMPARE(group(), QStringLiteral("掃除当番"));

        clickTab(*w, kGroupsTab);
        auto* title = child<QLineEdit>(w.get(), "TobTitle");
        commitText(title, QStringLiteral("清掃"));
        click(child<QPushButton>(w.get(), "Button18"));
        QCOMPARE(group(), QStringLiteral("清掃"));
        click(child<QPushButton>(w.get(), "GroupsUndo"));
        QCOMPARE(group(), QStringLiteral("掃除当番"));
        click(child<QPushButton>(w.get(), "GroupsRedo"));
        QCOMPARE(group(), QStringLiteral("清掃"));

        table->window()->close();
        commitText(title, QStringLiteral("掃除"));
        click(child<QPushButton>(w.get(), "Button18"));
        QCOMPARE(group(), QStringLiteral("清掃"));  // closed: not worked out
        click(child<QPushButton>(w.get(), "SubListButton"));
        QCOMPARE(group(), QStringLiteral("掃除"));

        auto* exportGroup = child<QComboBox>(w.get(), "TobanList2");
        commitText(title, QStringLiteral("新しい当番"));
        click(child<QPushButton>(w.get(), "Button17"));
        QCOMPARE(exportGroup->count(), 3);
        QCOMPARE(exportGroup->currentIndex(), 2);
        QCOMPARE(child<QComboBox>(w.get(), "TobanList")->currentIndex(), 2);
        boxes.answer(ui::BoxAnswer::Yes);
        click(child<QPushButton>(w.get(), "Button26"));
        QCOMPARE(exportGroup->count(), 2);
        QCOMPARE(exportGroup->currentIndex(), 0);
    }

    // The list's columns are fitted by the font's metrics: each as wide as the view's own fit to
    // the same lines, a pixel or two of rounding to spare, so no text is cut off. Lines with a
    // swap, a long range, a number that names no one, long and empty notes.
    void theListsColumnsAreAsWideAsTheViewsOwnFit() {
        auto store = sampleStore();
        const Date d = Date::fromCivil(2026, 4, 15);
        const std::string title = store->TobTable[0].Title;
        auto& all = store->Subs.entries;
        all.push_back({title, d, d.addDays(12), 1, 2, sj("午前だけ代わってもらう、午後は本人が出る")});
        all.push_back({title, d.addDays(1), d.addDays(1), 2, 3, {}, 7});
        all.push_back({title, d.addDays(3), d.addDays(3), 3, 2, {}, 7});
        all.push_back({title, d.addDays(5), d.addDays(5), 999, 1, sj("x")});
        SubstituteTableModel model(*store);
        model.sync();
        SubstituteListDialog list(nullptr, &model);
        const auto widths = list.columnWidths();
        auto* table = child<QTableView>(&list, "SubTable");
        table->resizeColumnsToContents();
        for (int c = 0; c < SubstituteTableModel::ColumnCount; ++c) {
            const int fit = table->columnWidth(c);
            QVERIFY2(widths[static_cast<size_t>(c)] >= fit && widths[static_cast<size_t>(c)] <= fit + 2,
                     qPrintable(QStringLiteral("column %1: %2 against %3").arg(c).arg(widths[static_cast<size_t>(c)]).arg(fit)));
        }
    }

    // A list opened while empty fits its columns when its first lines come, not only when it opens.
    void aListOpenedEmptyFitsItsColumnsToItsFirstLines() {
        auto store = sampleStore();
        store->Subs.entries.clear();
        SubstituteTableModel model(*store);
        model.sync();
        SubstituteListDialog list(nullptr, &model);
        list.fitColumns();
        const Date d = Date::fromCivil(2026, 4, 15);
        store->Subs.entries.push_back({store->TobTable[0].Title, d, d.addDays(12), 1, 2, sj("午前だけ代わってもらう")});
        model.sync();
        auto* table = child<QTableView>(&list, "SubTable");
        const auto widths = list.columnWidths();
        for (int c = 0; c < SubstituteTableModel::Note; ++c)
            QCOMPARE(table->columnWidth(c), widths[static_cast<size_t>(c)]);
    }
};

QTEST_MAIN(ModelsTest)
#include "tst_models.moc"
