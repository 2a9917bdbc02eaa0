// Undo and redo as the editors' commands on the store: random runs of the editing operations,
// each recorded as a StoreChange; undoing them all must give back exactly what was loaded (the
// tables and the bytes a save writes), redoing them all exactly the edited state.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "calendar/CalendarMonth.h"
#include "calendar/Clock.h"
#include "editing/GroupEditing.h"
#include "editing/MemberEditing.h"
#include "editing/StoreHistory.h"
#include "files/CalendarFile.h"
#include "files/GroupStoreFiles.h"
#include "files/GroupFile.h"
#include "files/MemberFile.h"
#include "files/SubstituteFile.h"
#include "substitutes/SubstituteEditing.h"
#include "RandomEditor.h"
#include "TestSupport.h"

namespace rotamint {
namespace {

using test::S;
using test::RandomEditor;

// What the three saves write for the store, by file name. A copy is saved: the member save
// renumbers the teams' lists in the store it writes.
std::map<std::string, std::string> savedBytes(const Store& store) {
    const test::TempDir dir;
    auto copy = std::make_unique<Store>(store);
    EXPECT_TRUE(CalSaveConsented(*copy, dir.path(), SaveConsent::all()).ok());
    EXPECT_TRUE(GroupStoreSaveConsented(*copy, dir.path(), SaveConsent::all()).ok());
    EXPECT_TRUE(MemSaveConsented(*copy, dir.path(), SaveConsent::all()).ok());
    std::map<std::string, std::string> files;
    for (const auto& f : std::filesystem::directory_iterator(dir.path()))
        files[f.path().filename().string()] = dir.read(f.path().filename().string());
    return files;
}

// The bytes of the four files as their formats write the store, without the saves' checks,
// which an edited state (a group without rows, a cycle of 0) may fail.
std::vector<std::string> formatBytes(const Store& store) {
    return {calendarBytes(store), memberBytes(store), groupBytes(store.TobTable, store.TobCount), substituteBytes(store.Subs)};
}

// Every field any edit may touch, compared whole (unused slots included).
void expectSameTables(const Store& a, const Store& b) {
    EXPECT_TRUE(a.TobTable == b.TobTable);
    EXPECT_EQ(a.TobCount, b.TobCount);
    EXPECT_TRUE(a.MemTable == b.MemTable);
    EXPECT_TRUE(a.MemKeys == b.MemKeys);
    EXPECT_EQ(a.MemCount, b.MemCount);
    EXPECT_TRUE(a.CalTable == b.CalTable);
    EXPECT_EQ(a.CalMax, b.CalMax);
    EXPECT_EQ(a.CalFirstYmd, b.CalFirstYmd);
    EXPECT_EQ(a.CalLastYmd, b.CalLastYmd);
    EXPECT_TRUE(a.Subs.entries == b.Subs.entries);
}

class StoreHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::fix(DateTime{Date::fromCivil(2005, 4, 10)});
        for (const char* f : {"calender.txt", "member.txt", "toban.txt"})
            std::filesystem::copy_file(test::fixtureDir() / "small" / f, dir.path() / f);
        dir.write("daiko.txt", S("[日付]:2005/04/11[まで]:2005/04/12[本人]:1[代理]:3[メモ]:出張[グループ]:掃除\r\n"));
        store = test::newStore();
        ASSERT_TRUE(CalLoad(*store, dir.path()).ok());
        ASSERT_TRUE(MemLoad(*store, dir.path()).ok());
        ASSERT_TRUE(GroupStoreLoad(*store, dir.path()).ok());
        ASSERT_EQ(store->Subs.entries.size(), 1u);
    }
    void TearDown() override { Clock::fix(std::nullopt); }

    test::TempDir dir;
    std::unique_ptr<Store> store;
};

TEST_F(StoreHistoryTest, UndoingEveryEditGivesBackTheLoadedBytesAndRedoTheEdited) {
    const auto loaded = std::make_unique<Store>(*store);
    const auto loadedBytes = savedBytes(*store);
    // The fixture itself reads and writes back unchanged, so "the loaded bytes" are its files.
    for (const auto& [file, bytes] : loadedBytes) EXPECT_EQ(bytes, dir.read(file)) << file;

    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        *store = *loaded;
        RandomEditor ed(*store, seed);
        ed.groups.reset();
        std::vector<StoreChange> history;
        std::string trail;
        const int steps = 5 + static_cast<int>(seed % 40);
        for (int i = 0; i < steps; ++i) {
            std::string what;
            // Each action is recorded in the part it belongs to; a snapshot of every part around
            // it proves that it touched nothing else.
            const StoreSnapshot cal(*store, StorePart::Calendar), mem(*store, StorePart::Members),
                grp(*store, StorePart::Groups);
            const StorePart part = ed.act(what);
            trail += what + " ";
            for (const StoreSnapshot* other : {&cal, &mem, &grp}) {
                const StoreChange change(*other, *store);
                if (other->part() != part) EXPECT_TRUE(change.empty()) << what << " touched another store";
                else if (!change.empty()) history.push_back(change);
            }
        }
        SCOPED_TRACE(trail);
        const auto edited = std::make_unique<Store>(*store);
        const auto editedBytes = formatBytes(*store);

        for (auto it = history.rbegin(); it != history.rend(); ++it) it->revert(*store);
        expectSameTables(*store, *loaded);
        EXPECT_EQ(savedBytes(*store), loadedBytes);

        for (const StoreChange& c : history) c.apply(*store);
        expectSameTables(*store, *edited);
        EXPECT_EQ(formatBytes(*store), editedBytes);
    }
}

// Typing into one box is one step: the changes of each key merge, and typing back to the start
// leaves a step that changes nothing. Changes of different records do not merge.
TEST_F(StoreHistoryTest, KeysInOneBoxMergeIntoOneStep) {
    GroupEditor ed(*store);
    ed.reset();
    const auto loaded = std::make_unique<Store>(*store);
    const std::string was = toUtf8(store->TobTable[0].TobanNames[0]);
    StoreChange first = recordChange(*store, StorePart::Groups, [&] { ed.setDutyName(0, was + "a"); });
    const StoreChange second = recordChange(*store, StorePart::Groups, [&] { ed.setDutyName(0, was + "ab"); });
    ASSERT_TRUE(first.absorb(second));
    first.revert(*store);
    expectSameTables(*store, *loaded);
    first.apply(*store);
    EXPECT_EQ(store->TobTable[0].TobanNames[0], S((was + "ab").c_str()));

    const StoreChange back = recordChange(*store, StorePart::Groups, [&] { ed.setDutyName(0, was); });
    ASSERT_TRUE(first.absorb(back));
    EXPECT_TRUE(first.empty());

    ed.choose(1);
    StoreChange other = recordChange(*store, StorePart::Groups, [&] { ed.setDutyName(0, "x"); });
    ed.choose(0);
    const StoreChange here = recordChange(*store, StorePart::Groups, [&] { ed.setDutyName(0, "y"); });
    EXPECT_FALSE(other.absorb(here));
}

// The histories are kept per store, so a step of one can bring back a reference to a member
// that a step of the other removed; unknownMembers sees every such step grow its set.
TEST_F(StoreHistoryTest, StepsThatWouldNameAMissingMemberAreSeen) {
    GroupEditor ed(*store);
    ed.reset();
    ASSERT_TRUE(unknownMembers(*store).empty());
    // Member 2 (in 教室's team only) leaves the team, then the member table.
    const StoreChange leaveTeam = recordChange(*store, StorePart::Groups, [&] { ed.removeMember(0, 1); });
    const StoreChange leaveTable = recordChange(*store, StorePart::Members, [&] { removeMember(*store, 1); });
    ASSERT_FALSE(leaveTeam.empty());
    ASSERT_FALSE(leaveTable.empty());
    EXPECT_TRUE(unknownMembers(*store).empty());
    leaveTeam.revert(*store);  // the group undo alone: the team names "2" again, who is gone
    EXPECT_EQ(unknownMembers(*store), std::set<std::string>{"2"});
    leaveTable.revert(*store);
    EXPECT_TRUE(unknownMembers(*store).empty());

    // A member added since the load has no key: the teams name it by its place.
    const StoreChange added = recordChange(*store, StorePart::Members, [&] { appendMember(*store, "新人"); });
    const std::string place = std::to_string(store->MemCount);
    store->TobTable[0].HanMembers[1] += "," + place;
    EXPECT_TRUE(unknownMembers(*store).empty());
    added.revert(*store);
    EXPECT_EQ(unknownMembers(*store), std::set<std::string>{place});

    // Substitutes name members too; a number that is no member beforehand is not the step's.
    store->Subs.entries[0].cover = 77;
    EXPECT_EQ(unknownMembers(*store), (std::set<std::string>{place, "77"}));
}

// The check a step makes before it is taken gives the plain verdict (the set of unknown numbers
// grows) on random runs of edits, undos and redos of the three histories, in any order between
// them, so that steps of one history meet members changed by the other.
TEST_F(StoreHistoryTest, TheCheckBeforeAStepAgreesWithComparingTheSetsAroundIt) {
    const auto loaded = std::make_unique<Store>(*store);
    struct History {
        std::vector<StoreChange> steps;
        size_t done = 0;
    };
    int refused = 0, allowed = 0;
    for (unsigned seed = 1; seed <= 80; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        *store = *loaded;
        RandomEditor ed(*store, seed);
        ed.groups.reset();
        std::map<StorePart, History> histories;
        std::string trail;
        for (int move = 0; move < 80; ++move) {
            if (ed.pick(3) == 0) {
                const StoreSnapshot cal(*store, StorePart::Calendar), mem(*store, StorePart::Members),
                    grp(*store, StorePart::Groups);
                std::string what;
                const StorePart part = ed.act(what);
                trail += what + " ";
                const StoreSnapshot& snap = part == StorePart::Calendar ? cal : part == StorePart::Members ? mem : grp;
                StoreChange change(snap, *store);
                if (change.empty()) continue;
                History& h = histories[part];
                h.steps.erase(h.steps.begin() + static_cast<std::ptrdiff_t>(h.done), h.steps.end());
                h.steps.push_back(std::move(change));
                h.done = h.steps.size();
                continue;
            }
            History& h = histories[static_cast<StorePart>(ed.pick(3))];
            const bool redo = ed.pick(2) == 0;
            if (redo ? h.done == h.steps.size() : h.done == 0) continue;
            const StoreChange& step = h.steps[redo ? h.done : h.done - 1];
            trail += redo ? "redo " : "undo ";
            SCOPED_TRACE(trail);

            const auto untouched = std::make_unique<Store>(*store);
            const bool verdict = step.bringsInMissingMembers(*store, redo);
            expectSameTables(*store, *untouched);

            // The plain rule; the step is taken either way, to reach states that name missing
            // members.
            const auto before = unknownMembers(*store);
            redo ? step.apply(*store) : step.revert(*store);
            if (redo) ++h.done;
            else --h.done;
            const bool grows = !std::ranges::includes(before, unknownMembers(*store));
            ASSERT_EQ(verdict, grows);
            ++(grows ? refused : allowed);
        }
    }
    // Both verdicts were met, so both ways of reaching them were compared.
    EXPECT_GT(refused, 10);
    EXPECT_GT(allowed, 100);

    // A step that only changes the count shows (or hides) a record it did not write.
    *store = *loaded;
    store->TobTable[static_cast<size_t>(store->TobCount - 1)].HanMembers[0] = "1,77";
    const StoreSnapshot full(*store, StorePart::Groups);
    --store->TobCount;
    const StoreChange hide(full, *store);
    ASSERT_FALSE(hide.empty());
    EXPECT_TRUE(hide.bringsInMissingMembers(*store, false));
    hide.revert(*store);
    EXPECT_FALSE(hide.bringsInMissingMembers(*store, true));

    // A member added since the load is named by its place: a move that takes it elsewhere
    // leaves that number naming no one, though every key stays.
    *store = *loaded;
    appendMember(*store, "新人");
    const std::string place = std::to_string(store->MemCount);
    store->TobTable[0].HanMembers[0] += "," + place;
    const StoreChange move = recordChange(*store, StorePart::Members, [&] { moveMember(*store, store->MemCount - 1, MemberMove::Top); });
    ASSERT_FALSE(move.empty());
    move.revert(*store);
    EXPECT_TRUE(move.bringsInMissingMembers(*store, true));
    move.apply(*store);
    EXPECT_FALSE(move.bringsInMissingMembers(*store, false));

    // A removal's redo takes a key away that a team has named since.
    *store = *loaded;
    GroupEditor ed(*store);
    ed.reset();
    ASSERT_FALSE(recordChange(*store, StorePart::Groups, [&] { ed.removeMember(0, 1); }).empty());
    const StoreChange removal = recordChange(*store, StorePart::Members, [&] { removeMember(*store, 1); });
    ASSERT_FALSE(removal.empty());
    removal.revert(*store);
    EXPECT_FALSE(removal.bringsInMissingMembers(*store, true));
    store->TobTable[1].HanMembers[0] += ",2";
    EXPECT_TRUE(removal.bringsInMissingMembers(*store, true));

    // Keys and items in every written form a file may hold: each team list written by a step
    // gets the verdict of the plain sets.
    *store = *loaded;
    ASSERT_GE(store->MemCount, 5);
    const char* keys[] = {"007", "+4", "70000", "0"};
    for (int i = 0; i < 4; ++i) store->MemKeys[static_cast<size_t>(i)] = keys[i];
    store->MemKeys[4].clear();  // named by its place, 5
    for (const char* item : {"7", "007", "+4", "4", "70000", "070000", "0", "00", "5", "05", "+5", "-5", "3", " 3",
                             "6", "99999999999999999999", "65536", "x"}) {
        SCOPED_TRACE(item);
        const StoreSnapshot snap(*store, StorePart::Groups);
        const std::string was = store->TobTable[0].HanMembers[0];
        const auto before = unknownMembers(*store);
        store->TobTable[0].HanMembers[0] = item;
        const bool grows = !std::ranges::includes(before, unknownMembers(*store));
        const StoreChange write(snap, *store);
        store->TobTable[0].HanMembers[0] = was;
        EXPECT_EQ(write.bringsInMissingMembers(*store, true), grows);
    }
    // Substitutes by number, as the table reads them.
    for (const int32_t m : {0, 4, 5, 7, 70000, 65536, -5}) {
        SCOPED_TRACE(m);
        const StoreSnapshot snap(*store, StorePart::Groups);
        const int32_t was = store->Subs.entries[0].cover;
        const auto before = unknownMembers(*store);
        store->Subs.entries[0].cover = m;
        const bool grows = !std::ranges::includes(before, unknownMembers(*store));
        const StoreChange write(snap, *store);
        store->Subs.entries[0].cover = was;
        EXPECT_EQ(write.bringsInMissingMembers(*store, true), grows);
    }
}

}  // namespace
}  // namespace rotamint
