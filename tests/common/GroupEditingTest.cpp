// The group editor's operations on the store, without a window.
#include <gtest/gtest.h>

#include <functional>

#include "calendar/Clock.h"
#include "editing/GroupEditing.h"
#include "files/GroupFile.h"
#include "rotation/TeamMembers.h"
#include "TestSupport.h"

namespace rotamint {
namespace {

using test::S;

// The editor holds a reference to the store, so a test sets up records directly, calls one
// operation and reads the same records back. Call groups() first: it sets the group count and
// resets the editor, which then shows group 0. rows() fills that group afterwards.
class GroupEditing : public ::testing::Test {
protected:
    void SetUp() override {
        // A new group starts on the clock's current day, so the day has to be fixed for the start
        // date to be checked.
        Clock::fix(DateTime{Date::fromCivil(2027, 3, 4)});
        store.MemCount = 10;
        for (int i = 0; i < 10; ++i) store.MemTable[static_cast<size_t>(i)] = "M" + std::to_string(i + 1);
    }
    void TearDown() override { Clock::fix(std::nullopt); }

    // n groups "G1".."Gn" of one row, cycle 1 day, the first shown.
    void groups(int n) {
        // Sets just these four fields. Names, member lists, HolidayRule and StartDate keep what an
        // earlier call or edit left, so a loop that calls this for each case must set whatever
        // else the case relies on.
        for (int k = 0; k < n; ++k) {
            TobData& g = store.TobTable[static_cast<size_t>(k)];
            g.Title = "G" + std::to_string(k + 1);
            g.Interval = 1;
            g.CycleUnit = kUnitDays;
            g.RowCount = 1;
        }
        store.TobCount = n;
        // Comes after the records and the count are in place, so that the editor starts again from
        // the new groups and forgets the group, row and cycle unit of the case before.
        ed.reset();
    }
    // Rows of group 0: duty names, team names and member lists side by side.
    void rows(const std::vector<std::string>& dutyNames, const std::vector<std::string>& teamNames,
              const std::vector<std::string>& members) {
        TobData& g = g0();
        // The row count comes from dutyNames, and the other two vectors are indexed without a
        // check, so they need at least as many items. Slots beyond the new count are not cleared.
        g.RowCount = static_cast<int32_t>(dutyNames.size());
        for (size_t i = 0; i < dutyNames.size(); ++i) {
            g.TobanNames[i] = dutyNames[i];
            g.HanNames[i] = teamNames[i];
            g.HanMembers[i] = members[i];
        }
    }
    TobData& g0() { return store.TobTable[0]; }
    std::vector<std::string> column(const std::array<std::string, kRowSlots>& a) const {
        // Cuts the array at RowCount, so the comparisons see the live rows; what lies behind them
        // is checked by freedSlotsBlank().
        return {a.begin(), a.begin() + store.TobTable[0].RowCount};
    }
    std::vector<std::string> duties() const { return column(store.TobTable[0].TobanNames); }
    std::vector<std::string> teams() const { return column(store.TobTable[0].HanNames); }
    std::vector<std::string> members() const { return column(store.TobTable[0].HanMembers); }
    // Every row slot at RowCount and above is empty.
    bool freedSlotsBlank() const {
        const TobData& g = store.TobTable[0];
        for (size_t i = static_cast<size_t>(g.RowCount); i < kRowSlots; ++i)
            if (!g.TobanNames[i].empty() || !g.HanNames[i].empty() || !g.HanMembers[i].empty()) return false;
        return true;
    }

    // The order of these three matters: members are initialised as declared, store refers to what
    // storage owns, and ed is built on store.
    std::unique_ptr<Store> storage = test::newStore();
    Store& store = *storage;
    GroupEditor ed{store};
};

TEST_F(GroupEditing, AddsGroupsUpTo99) {
    const struct {
        int before;
        EditOutcome outcome;
        int after;
    } cases[] = {
        {0, EditOutcome::Changed, 1},
        {98, EditOutcome::Changed, 99},
        {99, EditOutcome::Refused, 99},
    };
    for (const auto& c : cases) {
        // This renames the slots below c.before, so the "New" that the first case leaves in slot 0
        // becomes "G1" and cannot make the next "New" a duplicate.
        groups(c.before);
        const EditResult r = ed.addGroup("New");
        EXPECT_EQ(r.outcome, c.outcome) << c.before;
        EXPECT_EQ(store.TobCount, c.after) << c.before;
        EXPECT_TRUE(r.message.empty()) << "refusal at the limit is silent";
    }
}

TEST_F(GroupEditing, NewGroupIsShownWithOneEmptyRowOfOneDay) {
    groups(2);
    ed.enterRow(0);
    const EditResult r = ed.addGroup(" Neu ");
    ASSERT_TRUE(r.changed());
    // Two groups took indexes 0 and 1, so the new one is appended at index 2 and becomes the shown
    // group.
    EXPECT_EQ(ed.shown(), 2);
    EXPECT_EQ(ed.curRow(), 0);
    const TobData& g = store.TobTable[2];
    EXPECT_EQ(g.Title, " Neu ");  // stored as typed
    EXPECT_EQ(g.StartDate, Date::fromCivil(2027, 3, 4));
    EXPECT_EQ(g.Interval, 1);
    EXPECT_EQ(g.CycleUnit, kUnitDays);
    EXPECT_EQ(g.HolidayRule, 1);
    EXPECT_EQ(g.RowCount, 1);
    EXPECT_TRUE(g.TobanNames[0].empty() && g.HanNames[0].empty() && g.HanMembers[0].empty());
}

TEST_F(GroupEditing, TitlesCompareWithoutSpacesOfBothWidthsAndWithCase) {
    const struct {
        const char* existing;
        const char* typed;
        EditRefusal refusal;  // None: added
    } cases[] = {
        {"A B", "AB", EditRefusal::Duplicate},
        {"AB", "A　B", EditRefusal::Duplicate},
        {"AB", " A  B　", EditRefusal::Duplicate},
        {"掃除　当番", "掃除当番", EditRefusal::Duplicate},
        {"AB", "ab", EditRefusal::None},
        {"AB", "A-B", EditRefusal::None},
        // メ is 83 81: with "@" after it the bytes hold 81 40, which is no full-width space.
        {"メ@X", "ス", EditRefusal::None},
        {"AB", "", EditRefusal::EmptyName},
        {"AB", " \t ", EditRefusal::EmptyName},
        {"AB", "　", EditRefusal::None},  // a full-width space is not trimmed
    };
    // S() gives the bytes as stored, while c.typed goes in as the window delivers it and is
    // converted by the editor. In the メ@X row the stored bytes are 83 81 40 58: cutting out 81 40
    // without regard to character borders would leave 83 58, which is ス, and report a false
    // duplicate.
    for (const auto& c : cases) {
        // Puts the count back to 1, which drops the group that an accepted case has added.
        groups(1);
        g0().Title = S(c.existing);
        const EditResult r = ed.addGroup(c.typed);
        EXPECT_EQ(r.refusal, c.refusal) << c.existing << " / " << c.typed;
        EXPECT_EQ(r.changed(), c.refusal == EditRefusal::None) << c.existing << " / " << c.typed;
        if (c.refusal == EditRefusal::Duplicate) {
            EXPECT_EQ(r.box, EditBox::Information);
            EXPECT_EQ(r.message, "同名のグループが既に存在します。");
        }
        if (c.refusal == EditRefusal::EmptyName) {
            EXPECT_EQ(r.box, EditBox::None);
            EXPECT_TRUE(r.message.empty());
        }
    }
    EXPECT_EQ(spaceInsensitiveKey(S("A　B C")), "ABC");
}

TEST_F(GroupEditing, RenameSkipsItselfAndRefusesAnotherGroupsName) {
    groups(3);
    ed.choose(1);
    EditResult r = ed.renameGroup(" G 2 ");
    EXPECT_TRUE(r.changed());
    EXPECT_EQ(ed.shown(), 1);
    EXPECT_EQ(store.TobTable[1].Title, " G 2 ");
    r = ed.renameGroup("G　3");
    EXPECT_EQ(r.refusal, EditRefusal::Duplicate);
    EXPECT_EQ(store.TobTable[1].Title, " G 2 ");
}

TEST_F(GroupEditing, InputTheFileCannotHoldIsRefusedWithAReason) {
    groups(1);
    // The title limit is 999 bytes as stored. The row with あ has 499 + 1 + 499 = 999 characters,
    // but あ takes two bytes, which makes 1000 and a refusal.
    const std::string title999(999, 'x');
    const struct {
        std::string typed;
        bool accepted;
        const char* reasonPart;
    } cases[] = {
        {"当番～①", true, ""},
        {title999, true, ""},
        {title999 + "x", false, "999"},
        {std::string(499, 'x') + "あ" + std::string(499, 'x'), false, "999"},  // 1000 bytes
        {"A\U0001F600B", false, "\U0001F600"},
        {"A\rB", false, "改行"},
        {"A\x1a", false, "制御文字"},
    };
    for (const auto& c : cases) {
        const TypedText t = checkTitleInput(c.typed);
        EXPECT_EQ(t.accepted(), c.accepted) << c.typed.substr(0, 20);
        // Accepted rows have an empty reasonPart, which find() locates at 0, so this line really
        // checks the refused rows.
        EXPECT_NE(t.refusal.find(c.reasonPart), std::string::npos) << t.refusal;
        // The editor has to come to the same verdict as the check function and pass its text on
        // unchanged; a window may use either.
        const EditResult r = ed.renameGroup(c.typed);
        EXPECT_EQ(r.changed(), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(r.message, t.refusal);
            EXPECT_EQ(r.box, EditBox::Warning);  // the window shows the reason
        }
    }
    // The five refusals after the 999-byte title have left it in place.
    EXPECT_EQ(g0().Title, title999);

    // Duty and team names have no length limit, but the same characters are refused.
    EXPECT_TRUE(checkDutyNameInput(std::string(5000, 'x')).accepted());
    EXPECT_TRUE(checkTeamNameInput(std::string(5000, 'x')).accepted());
    const EditResult r = ed.setTeamName(0, "班\U0001F600");
    EXPECT_EQ(r.outcome, EditOutcome::Refused);
    EXPECT_NE(r.message.find("\U0001F600"), std::string::npos);
    EXPECT_TRUE(g0().HanNames[0].empty());
    EXPECT_TRUE(ed.setDutyName(0, "掃除").changed());
    EXPECT_EQ(g0().TobanNames[0], S("掃除"));
}

// A row line holds both names between keys: a name holding the key that ends it would come back
// cut at the next load. Such a name is refused; every other name comes back as typed.
TEST_F(GroupEditing, RowNamesHoldingARowKeyAreRefusedOthersComeBackAsTyped) {
    groups(1);
    const struct {
        bool duty;
        const char* typed;
        bool accepted;
    } cases[] = {
        {true, "A[班]:B", false},
        {true, "A[メンバー]:1", false},
        {false, "A[メンバー]:1", false},
        {true, "A[班]B", true},
        {true, "[当番]:[班", true},
        {false, "A[班]:B", true},
        {false, "ー[メンバー]", true},
    };
    // A duty name is followed by [班]: and then [メンバー]:, so it may hold neither; a team name is
    // followed by [メンバー]: alone and may hold [班]:. Without the colon it is no key. The typed duty
    // "[当番]:[班" is stored before the real key as "[班[班]:", where the first full match is still the
    // real one. In the last row ー is 81 5B, whose second byte is also the code of "[".
    for (const auto& c : cases) {
        const TypedText t = c.duty ? checkDutyNameInput(c.typed) : checkTeamNameInput(c.typed);
        EXPECT_EQ(t.accepted(), c.accepted) << c.typed;
        const EditResult r = c.duty ? ed.setDutyName(0, c.typed) : ed.setTeamName(0, c.typed);
        EXPECT_EQ(r.changed(), c.accepted) << c.typed;
        if (!c.accepted) {
            EXPECT_NE(r.message.find("["), std::string::npos) << r.message;
            continue;
        }
        // Brackets pass the typing but not the save's checks: the file's own bytes are read back.
        test::TempDir dir;
        g0().HanMembers[0] = "1";
        dir.write("toban.txt", groupBytes(store.TobTable, store.TobCount));
        Store back;
        back.InitBlank(Date::fromCivil(2027, 3, 4));
        ASSERT_TRUE(TobLoad(back, dir.path()).ok());
        const TobData& b = back.TobTable[0];
        // groups(1) ran once before the loop, so the names of earlier accepted cases are still in
        // the row. The team names are therefore read back next to the duty name "[当番]:[班".
        EXPECT_EQ(b.TobanNames[0], g0().TobanNames[0]) << c.typed;
        EXPECT_EQ(b.HanNames[0], g0().HanNames[0]) << c.typed;
        EXPECT_EQ(b.HanMembers[0], "1") << c.typed;
    }
}

TEST_F(GroupEditing, DeletingAGroupClosesTheGapAndLeavesTheFreedRecordBlank) {
    groups(5);
    ed.choose(2);
    ed.enterRow(0);
    const EditResult r = ed.deleteGroup();
    EXPECT_TRUE(r.changed());
    ASSERT_EQ(store.TobCount, 4);
    // Index 2 was G3. G4 and G5 each move down by one, and the record at index 4 that this frees
    // must equal a blank one, not a second copy of G5.
    for (const auto& [k, title] : {std::pair{0, "G1"}, {1, "G2"}, {2, "G4"}, {3, "G5"}})
        EXPECT_EQ(store.TobTable[static_cast<size_t>(k)].Title, title);
    EXPECT_EQ(store.TobTable[4], store.TobBlank());
    // After a deletion the first group is shown, not the neighbour of the deleted one.
    EXPECT_EQ(ed.shown(), 0);

    groups(1);
    EXPECT_TRUE(ed.deleteGroup().changed());
    EXPECT_EQ(store.TobCount, 0);
    // With no group left the shown index is -1. Operations must cope with that: a further delete
    // is refused and there are no cycle controls to fill.
    EXPECT_EQ(ed.shown(), -1);
    EXPECT_EQ(store.TobTable[0], store.TobBlank());
    EXPECT_EQ(ed.deleteGroup().outcome, EditOutcome::Refused);
    EXPECT_FALSE(ed.fillCycleControls());
}

TEST_F(GroupEditing, AddsRowsUpTo99) {
    for (const auto& [before, after] : {std::pair{1, 2}, {98, 99}, {99, 99}}) {
        groups(1);
        // The limit for adding is 99 rows although the arrays have more slots; a refusal leaves
        // the count as it was and gives no message.
        g0().RowCount = before;
        const EditResult r = ed.addRow();
        EXPECT_EQ(g0().RowCount, after);
        EXPECT_EQ(r.changed(), before != after);
        EXPECT_EQ(ed.shown(), 0);
        EXPECT_TRUE(r.message.empty());
    }
}

TEST_F(GroupEditing, DeleteRowRemovesTheCurrentRow) {
    const struct {
        int current;
        std::vector<std::string> left;
        int currentAfter;
    } cases[] = {
        {0, {"B", "C"}, 0},
        {1, {"A", "C"}, 1},
        {2, {"A", "B"}, 1},
        {7, {"A", "B"}, 1},  // a current row outside the group removes the last row
    };
    for (const auto& c : cases) {
        groups(1);
        rows({"A", "B", "C"}, {"a", "b", "c"}, {"1", "2", "3"});
        // The current row keeps its index after the delete unless that now lies past the end:
        // deleting row 2 of three leaves rows 0 and 1, so it becomes 1. Index 7 is outside from
        // the start, so "C" goes and the result is the same.
        ed.enterRow(c.current);
        const EditResult r = ed.deleteRow();
        EXPECT_TRUE(r.changed());
        EXPECT_EQ(duties(), c.left) << c.current;
        EXPECT_EQ(ed.curRow(), c.currentAfter) << c.current;
        // Closing the gap leaves the old last row behind in its slot, which has to be blanked in
        // the three columns.
        EXPECT_TRUE(freedSlotsBlank()) << c.current;
    }
}

TEST_F(GroupEditing, DeletingTheOnlyRowAsksAndYesDeletesTheGroup) {
    groups(2);
    // deleteRow() itself deletes nothing here. It returns the question, and the caller has to call
    // deleteGroup() when the answer is yes.
    const EditResult r = ed.deleteRow();
    EXPECT_EQ(r.outcome, EditOutcome::AskDeleteGroup);
    EXPECT_EQ(r.message, "班が０行になる場合グループから削除します、\r削除してよろしいですか？");
    EXPECT_EQ(store.TobCount, 2);  // No leaves everything
    EXPECT_TRUE(ed.deleteGroup().changed());
    EXPECT_EQ(store.TobCount, 1);
    EXPECT_EQ(store.TobTable[0].Title, "G2");
}

TEST_F(GroupEditing, DeleteRowInAGroupThatFillsAll101Slots) {
    groups(1);
    TobData& g = g0();
    // More rows than the editor would add, so that the group reaches the last slot: the shift has
    // to stop at index 100 and must not read one past the end.
    g.RowCount = kRowSlots;
    // Each slot holds its own index, so a value tells where it came from: after row 50 is deleted,
    // slot 50 holds "51", slot 99 holds "100" and slot 100 is blank.
    for (size_t i = 0; i < kRowSlots; ++i) g.TobanNames[i] = g.HanNames[i] = g.HanMembers[i] = std::to_string(i);
    ed.enterRow(50);
    ASSERT_TRUE(ed.deleteRow().changed());
    EXPECT_EQ(g.RowCount, 100);
    EXPECT_EQ(g.TobanNames[50], "51");
    EXPECT_EQ(g.HanMembers[99], "100");
    EXPECT_TRUE(freedSlotsBlank());
}

TEST_F(GroupEditing, SwapsMoveDutiesAloneAndTeamsWithTheirMembers) {
    groups(1);
    rows({"D1", "D2", "D3"}, {"A", "B", "C"}, {"1", "2", "3"});
    // dutyDown(1) exchanges rows 1 and 2 in the duty column alone. teamUp(1) then exchanges rows 1
    // and 0 of the names and lists together, so a team keeps its members and the duties stay put.
    EXPECT_TRUE(ed.dutyDown(1).changed());
    EXPECT_EQ(duties(), (std::vector<std::string>{"D1", "D3", "D2"}));
    EXPECT_EQ(teams(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(ed.teamUp(1).changed());
    EXPECT_EQ(teams(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(members(), (std::vector<std::string>{"2", "1", "3"}));
    EXPECT_EQ(duties(), (std::vector<std::string>{"D1", "D3", "D2"}));
    // At the edges nothing moves.
    for (const EditResult& r : {ed.dutyUp(0), ed.teamUp(0), ed.dutyDown(2), ed.teamDown(2)})
        EXPECT_EQ(r.outcome, EditOutcome::Unchanged);
    EXPECT_EQ(teams(), (std::vector<std::string>{"B", "A", "C"}));
}

TEST_F(GroupEditing, RotationsMoveTeamsAndUndoEachOther) {
    using V = std::vector<std::string>;
    groups(1);
    rows({"D1", "D2", "D3"}, {"A", "B", "C"}, {"1", "2", "3"});
    // Up takes the first team to the end, A B C to B C A, and down takes the last to the front.
    // The member lists travel along and the duties stand still, so the teams move on to other
    // duties.
    EXPECT_TRUE(ed.rotateUp().changed());
    EXPECT_EQ(teams(), (V{"B", "C", "A"}));
    EXPECT_EQ(members(), (V{"2", "3", "1"}));
    EXPECT_EQ(duties(), (V{"D1", "D2", "D3"}));
    EXPECT_TRUE(ed.rotateDown().changed());
    EXPECT_EQ(teams(), (V{"A", "B", "C"}));
    ed.rotateDown();
    EXPECT_EQ(teams(), (V{"C", "A", "B"}));
    EXPECT_EQ(members(), (V{"3", "1", "2"}));
    ed.rotateUp();
    EXPECT_EQ(members(), (V{"1", "2", "3"}));

    // With a single row a rotation would put the team back where it was, so it must not count as a
    // change.
    rows({"D1"}, {"A"}, {"1"});
    for (const EditResult& r : {ed.rotateUp(), ed.rotateDown()}) EXPECT_EQ(r.outcome, EditOutcome::Unchanged);
}

TEST_F(GroupEditing, AddsMembersInTheirOrderAndSkipsThoseInTheTeam) {
    const struct {
        const char* list;
        std::vector<int> lines;  // lines of the member picker, as the selection delivers them
        const char* after;
        EditOutcome outcome;
    } cases[] = {
        {"5", {4, 1}, "5,2", EditOutcome::Changed},
        {"", {4, 1}, "2,5", EditOutcome::Changed},
        {"2,5", {1, 4}, "2,5", EditOutcome::Unchanged},
        {" ", {2}, "3", EditOutcome::Changed},
        {"1,,3", {2, 3}, "1,,3,4", EditOutcome::Changed},
        {"007", {6}, "007", EditOutcome::Unchanged},  // read as a number
        {"4", {}, "4", EditOutcome::Unchanged},
        {"4", {10, -1}, "4", EditOutcome::Unchanged},  // lines outside the member table
    };
    for (const auto& c : cases) {
        groups(1);
        g0().HanMembers[0] = c.list;
        const EditResult r = ed.addMembers(0, c.lines);
        EXPECT_EQ(g0().HanMembers[0], c.after) << c.list;
        EXPECT_EQ(r.outcome, c.outcome) << c.list;
    }
}

TEST_F(GroupEditing, AddingToAListWithAnItemThatIsNoNumberIsRefusedNamingTheRow) {
    groups(1);
    g0().Title = S("掃除");
    rows({"D1", "D2"}, {"A", "B"}, {"1", "3,x9"});
    const EditResult r = ed.addMembers(1, {0});
    EXPECT_EQ(r.outcome, EditOutcome::Refused);
    EXPECT_NE(r.message.find("「掃除」の 2 行目"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("「x9」"), std::string::npos) << r.message;
    EXPECT_EQ(g0().HanMembers[1], "3,x9");
    // "除外" still takes it out, line by line as the list box shows the items.
    EXPECT_EQ(teamMemberLines(store, g0(), 1).size(), 2u);
    EXPECT_TRUE(ed.removeMember(1, 1).changed());
    EXPECT_TRUE(ed.addMembers(1, {0}).changed());
    EXPECT_EQ(g0().HanMembers[1], "3,1");
}

TEST_F(GroupEditing, AMemberListNeverPassesWhatTheFileKeeps) {
    groups(1);
    // Made of member 1 alone, so that members 2 and 10 are still new to the list. One byte plus
    // 4998 times ",1" gives 9997, which leaves room for two more bytes: the limit of 9999 is
    // itself allowed.
    std::string list = "1";
    while (list.size() < 9997) list += ",1";
    ASSERT_EQ(list.size(), 9997u);
    g0().HanMembers[0] = list;
    const EditResult r = ed.addMembers(0, {9});  // ",10" would make 10000 bytes
    EXPECT_EQ(r.outcome, EditOutcome::Refused);
    EXPECT_NE(r.message.find("9999"), std::string::npos);
    // A refusal leaves the list whole; nothing is cut to fit.
    EXPECT_EQ(g0().HanMembers[0], list);
    EXPECT_TRUE(ed.addMembers(0, {1}).changed());  // ",2" makes 9999
    EXPECT_EQ(g0().HanMembers[0].size(), 9999u);
}

TEST_F(GroupEditing, RemovesLineSOfATeam) {
    const struct {
        const char* list;
        int line;
        const char* after;
        EditOutcome outcome;
    } cases[] = {
        {"4,9,2", 1, "4,2", EditOutcome::Changed},
        {"7", 0, "", EditOutcome::Changed},
        {"4,9", 2, "4,9", EditOutcome::Unchanged},
        {"", 0, "", EditOutcome::Unchanged},
    };
    for (const auto& c : cases) {
        groups(1);
        g0().HanMembers[0] = c.list;
        const EditResult r = ed.removeMember(0, c.line);
        EXPECT_EQ(g0().HanMembers[0], c.after) << c.list;
        EXPECT_EQ(r.outcome, c.outcome) << c.list;
    }
}

TEST_F(GroupEditing, TeamListLinesStandForTheItemsOneByOne) {
    groups(1);
    g0().HanMembers[0] = "2,x,,99";
    const std::vector<std::string> lines = teamMemberLines(store, g0(), 0);
    // Bad and empty items get a line of their own, because the number of the chosen line is what
    // removeMember() takes as the item's position. Leaving one out would make it remove the wrong
    // member. 99 is a number but lies beyond the ten members, so its line has the text
    // memberNameText() gives for that.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "M2");
    EXPECT_EQ(lines[1], S("（番号ではありません：x）"));
    EXPECT_EQ(lines[2], S("（空欄）"));
    EXPECT_EQ(lines[3], memberNameText(store, 99));
}

TEST_F(GroupEditing, ShowingAGroupOfMonthsAppliesTheMonthsRuleOnlyAfterADaysGroup) {
    // Groups: 0 days, 1 and 2 months with the holiday rule on, 3 without a unit.
    const struct {
        int before, shown;
        int32_t unit, holidayRule;
        bool holidayBox;
    } cases[] = {
        {0, 1, kUnitMonths, 0, false},
        {2, 1, kUnitMonths, 1, true},
        {0, 3, kUnitMonths, 0, false},
        {1, 0, kUnitDays, 1, true},
    };
    for (const auto& c : cases) {
        groups(4);
        // groups() sets the unit back to days but does not touch HolidayRule, which an earlier
        // case may have cleared.
        for (int k = 0; k < 4; ++k) store.TobTable[static_cast<size_t>(k)].HolidayRule = 1;
        store.TobTable[1].CycleUnit = store.TobTable[2].CycleUnit = kUnitMonths;
        store.TobTable[3].CycleUnit = 0;
        ed.choose(c.before);
        // This first call is part of the setup: it leaves the controls on the unit of the group
        // shown before, which decides what the next call does to the store.
        ASSERT_TRUE(ed.fillCycleControls());

        ed.choose(c.shown);
        // Filling the controls can change the group. From 0 to 1 the controls go from days to
        // months, which clears the holiday rule; from 2 to 1 they already stand on months, so the
        // rule stays 1 and the box is ticked. Group 3 has unit 0 and is stored as months. A days
        // group keeps its rule.
        const auto controls = ed.fillCycleControls();
        ASSERT_TRUE(controls);
        const TobData& g = store.TobTable[static_cast<size_t>(c.shown)];
        EXPECT_EQ(g.CycleUnit, c.unit) << c.before << "->" << c.shown;
        EXPECT_EQ(g.HolidayRule, c.holidayRule) << c.before << "->" << c.shown;
        EXPECT_EQ(controls->Days, c.unit == kUnitDays);
        EXPECT_EQ(controls->Holiday, c.holidayBox);
    }
}

TEST_F(GroupEditing, ChoosingMonthsClearsTheHolidayRuleAndDaysDoesNotRestoreIt) {
    groups(1);
    g0().HolidayRule = 1;
    ASSERT_TRUE(ed.fillCycleControls()->Holiday);
    EditResult r = ed.unitClicked(false);
    EXPECT_TRUE(r.changed());
    EXPECT_EQ(g0().CycleUnit, kUnitMonths);
    EXPECT_EQ(g0().HolidayRule, 0);
    // Choosing months has already put the rule to 0, so clearing the box again changes nothing.
    EXPECT_FALSE(ed.holidayClicked(false).changed());
    r = ed.unitClicked(true);
    EXPECT_TRUE(r.changed());
    EXPECT_EQ(g0().CycleUnit, kUnitDays);
    // The earlier rule is not remembered: back on days it stays 0 until the box is ticked again.
    EXPECT_EQ(g0().HolidayRule, 0);
    EXPECT_TRUE(ed.holidayClicked(true).changed());
    EXPECT_EQ(g0().HolidayRule, 1);
}

TEST_F(GroupEditing, StartDateAndIntervalAreStoredAsEntered) {
    groups(1);
    g0().StartDate = Date::fromCivil(2027, 1, 31);
    // The date is compared with the stored one, unlike the interval below, where entering the same
    // 12 again still counts as a change.
    EXPECT_FALSE(ed.setStartDate(Date::fromCivil(2027, 1, 31)).changed());
    EXPECT_TRUE(ed.setStartDate(Date::fromCivil(2027, 3, 30)).changed());
    EXPECT_EQ(g0().StartDate, Date::fromCivil(2027, 3, 30));  // not moved to the month's end
    g0().Interval = 12;
    EXPECT_TRUE(ed.setInterval(12).changed());  // every key in the box counts
    // The interval is stored as a whole number, and a negative one is not refused here.
    ed.setInterval(-7.4);
    EXPECT_EQ(g0().Interval, -7);
}

TEST_F(GroupEditing, SubstitutesFollowARenameAndGoWithADeletedGroup) {
    const Date d = Date::fromCivil(2027, 3, 5);
    auto entries = [&] {
        // "G 1" and "G1" both belong to the shown group, because substitutes are matched to titles
        // with spaces ignored; that is why two are counted. The one for "G2" must survive the
        // edits below.
        return std::vector<Substitute>{{S("G 1"), d, d, 1, 2, {}}, {"G2", d, d, 1, 2, {}}, {"G1", d, d, 3, 4, {}}};
    };
    struct Case {
        const char* what;
        std::function<EditResult(GroupEditor&)> edit;
        std::vector<std::string> groupsAfter;  // the entries' titles
        const char* questionHas;               // AskDeleteGroup's text, or "" for none
    };
    const Case cases[] = {
        {"rename the shown group", [](GroupEditor& e) { return e.renameGroup("清掃"); }, {S("清掃"), "G2", S("清掃")}, ""},
        {"a rename refused as a duplicate", [](GroupEditor& e) { return e.renameGroup("G 2"); }, {S("G 1"), "G2", "G1"}, ""},
        {"delete the shown group", [](GroupEditor& e) { return e.deleteGroup(); }, {"G2"}, ""},
        {"the last row's delete asks with the count", [](GroupEditor& e) { return e.deleteRow(); }, {S("G 1"), "G2", "G1"},
         "代理・交代 2 件も削除されます"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores the two titles and the count after a rename or delete, and gives the group a
        // single row, which makes deleteRow() ask.
        groups(2);
        store.Subs.entries = entries();
        // Checked before the edit; the question of the last case has to name the same number.
        EXPECT_EQ(ed.shownGroupSubstitutes(), 2);
        const EditResult r = c.edit(ed);
        std::vector<std::string> titles;
        for (const auto& e : store.Subs.entries) titles.push_back(e.group);
        // A rename writes the new title into both matching entries, whatever their spacing was. A
        // refused rename and a question not yet answered leave the entries alone.
        EXPECT_EQ(titles, c.groupsAfter);
        if (*c.questionHas) {
            EXPECT_EQ(r.outcome, EditOutcome::AskDeleteGroup);
            EXPECT_NE(r.message.find(c.questionHas), std::string::npos) << r.message;
        }
    }
    // With no substitutes the question gets no extra sentence, which is why the earlier test of
    // the only row can compare the whole message.
    EXPECT_EQ(substitutesGoingText(0), "");
}

}  // namespace
}  // namespace rotamint
