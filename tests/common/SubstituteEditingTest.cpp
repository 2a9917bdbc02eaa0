// The substitute edits the window and the command line share: what they accept, what they refuse
// and why, and that a refused edit leaves the table as it was.
#include <gtest/gtest.h>

#include "files/SubstituteFile.h"
#include "substitutes/SubstituteEditing.h"
#include "substitutes/Substitutes.h"
#include "text/Codec.h"
#include "RotationFixtures.h"

using namespace rotamint;
using namespace rotamint::test;

namespace {

using K = SubRefusal::Kind;

// Members A..E; a calendar of 60 days from 2005-04-01; groups "掃除 当番" and "日直"; one entry:
// A away from Apr 10 to Apr 12 in 掃除当番, E covers.
std::unique_ptr<Store> editStore() {
    // Each call builds a fresh store, so no case sees the edits of another. The entry made here is
    // always index 0.
    auto s = newStore();
    addMembers(*s, {"A", "B", "C", "D", "E"});
    // Sixty days from April 1 end on May 30, which is the last day an entry may use.
    weekendCalendar(*s, ymd(2005, 4, 1), 60);
    // This title has a space and the entry's title below has none, so the tests also rely on
    // titles being matched without regard to spaces.
    addGroup(*s, "掃除 当番", ymd(2005, 4, 4), 1, kUnitDays, 0, {{"D0", "H0", "1,2"}, {"D1", "H1", "3"}});
    addGroup(*s, "日直", ymd(2005, 4, 4), 1, kUnitDays, 0, {{"X", "P", "1"}, {"Y", "Q", "2"}});
    s->Subs.present = s->Subs.loaded = true;
    // Members are one-based numbers, 1 for A and 5 for E, and both end days belong to the range.
    s->Subs.entries.push_back({S("掃除当番"), ymd(2005, 4, 10), ymd(2005, 4, 12), 1, 5, {}});
    return s;
}

// a is the member who is away and b the one who covers.
Substitute entry(const char* group, Date from, Date to, int32_t a, int32_t b, const char* note = "") {
    return {S(group), from, to, a, b, S(note)};
}

}  // namespace

TEST(SubstituteEditing, AddAcceptsOrRefusesWithTheReason) {
    struct Case {
        const char* what;
        Substitute e;
        // Empty means the entry must be accepted; textHas is then not looked at.
        std::optional<K> refused;
        const char* textHas;  // a piece of the refusal text (UTF-8)
    };
    // Inside the calendar and clear of the fixture's entry, so a refused case on this day fails
    // for the one reason it names.
    const Date d = ymd(2005, 4, 20);
    // An overlap needs the same group, the same absent member and a shared day. That is why 日直 on
    // the 11th, E away on the 11th and A away on the 13th are accepted, while April 5 to 10 is
    // refused for sharing just the 10th.
    const Case cases[] = {
        {"a plain day", entry("掃除当番", d, d, 1, 2), std::nullopt, ""},
        {"the title with other spaces", entry("掃除　当番 ", d, d, 1, 2), std::nullopt, ""},
        {"another group on A's days", entry("日直", ymd(2005, 4, 11), ymd(2005, 4, 11), 1, 2), std::nullopt, ""},
        {"B of the entry may be away himself", entry("掃除当番", ymd(2005, 4, 11), ymd(2005, 4, 11), 5, 2), std::nullopt, ""},
        {"the day after the entry", entry("掃除当番", ymd(2005, 4, 13), ymd(2005, 4, 13), 1, 2), std::nullopt, ""},
        {"unknown group", entry("夜勤", d, d, 1, 2), K::UnknownGroup, "夜勤"},
        {"A outside the member table", entry("日直", d, d, 6, 2), K::UnknownMember, "6"},
        {"B of number 0", entry("日直", d, d, 1, 0), K::UnknownMember, "0"},
        {"B = A", entry("日直", d, d, 2, 2), K::SameMember, "同じメンバー"},
        {"to before from", entry("日直", d, d.addDays(-1), 1, 2), K::ToBeforeFrom, "2005/04/19"},
        {"before the calendar", entry("日直", ymd(2005, 3, 31), d, 1, 2), K::OutsideCalendar, "2005/03/31"},
        {"past the calendar", entry("日直", d, ymd(2005, 6, 1), 1, 2), K::OutsideCalendar, "2005/06/01"},
        {"a bracket in the note", entry("日直", d, d, 1, 2, "出張[午後]"), K::BadNote, "[ と ]"},
        {"a tab in the note", entry("日直", d, d, 1, 2, "出\t張"), K::BadNote, "制御文字"},
        {"overlap at the first day", entry("掃除当番", ymd(2005, 4, 5), ymd(2005, 4, 10), 1, 2), K::Overlap, "1件目"},
        {"overlap inside", entry("掃除当番", ymd(2005, 4, 11), ymd(2005, 4, 11), 1, 3), K::Overlap, "1件目"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = editStore();
        const auto before = s->Subs.entries;
        const SubEdit r = addSubstitute(*s, c.e);
        if (!c.refused) {
            ASSERT_TRUE(r.changed()) << r.refusal->text;
            // The result lists the indexes of the entries it touched. The fixture holds index 0,
            // so the added one is 1.
            EXPECT_EQ(r.entries, std::vector<int>{1});
            // The entry is stored as it was given: a title typed with other spaces keeps them.
            EXPECT_EQ(s->Subs.entries.back(), c.e);
            continue;
        }
        ASSERT_FALSE(r.changed());
        EXPECT_EQ(r.refusal->kind, *c.refused);
        // The text counts entries from one, so the fixture's entry at index 0 appears as 1件目.
        EXPECT_NE(r.refusal->text.find(c.textHas), std::string::npos) << r.refusal->text;
        EXPECT_EQ(s->Subs.entries, before);
    }
    // Days outside a calendar that has none at all.
    auto s = editStore();
    s->CalMax = -1;
    // This entry would be accepted with the fixture's calendar, so the refusal comes from CalMax
    // alone.
    EXPECT_EQ(addSubstitute(*s, entry("日直", ymd(2005, 4, 20), ymd(2005, 4, 20), 1, 2)).refusal->kind, K::NoCalendar);
}

TEST(SubstituteEditing, ASwapIsBothEntriesOrNeither) {
    struct Case {
        const char* what;
        // On day1 A is away and E covers; on returnDay E is away and A covers.
        Date day1, returnDay;
        std::optional<K> refused;
    };
    // The second case fails in its first half. In the third, the first half would be accepted
    // alone and only the return day is refused, so it shows that no half of a swap stays behind.
    const Case cases[] = {
        {"both free", ymd(2005, 4, 20), ymd(2005, 4, 21), std::nullopt},
        {"day 1 inside A's entry", ymd(2005, 4, 11), ymd(2005, 4, 21), K::Overlap},
        {"the return day outside the calendar", ymd(2005, 4, 20), ymd(2005, 7, 1), K::OutsideCalendar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = editStore();
        // Takes index 1, so an accepted swap lands at 2 and 3. It has E away on the 25th, a day
        // none of the cases above uses.
        s->Subs.entries.push_back({S("掃除当番"), ymd(2005, 4, 25), ymd(2005, 4, 25), 5, 3, {}});
        const auto before = s->Subs.entries;
        const SubEdit r = addSwap(*s, entry("掃除当番", c.day1, c.day1, 1, 5, "通院"), c.returnDay);
        if (c.refused) {
            ASSERT_FALSE(r.changed());
            EXPECT_EQ(r.refusal->kind, *c.refused);
            EXPECT_EQ(s->Subs.entries, before);
            continue;
        }
        ASSERT_TRUE(r.changed()) << r.refusal->text;
        EXPECT_EQ(r.entries, (std::vector<int>{2, 3}));
        EXPECT_EQ(s->Subs.entries[2], entry("掃除当番", c.day1, c.day1, 1, 5, "通院"));
        // The return entry has the two members exchanged and carries the same note.
        EXPECT_EQ(s->Subs.entries[3], entry("掃除当番", c.returnDay, c.returnDay, 5, 1, "通院"));
    }
    // E's own entry on the 25th stands in the way of E's return day there.
    auto s = editStore();
    s->Subs.entries.push_back({S("掃除当番"), ymd(2005, 4, 25), ymd(2005, 4, 25), 5, 3, {}});
    const SubEdit r = addSwap(*s, entry("掃除当番", ymd(2005, 4, 20), ymd(2005, 4, 20), 1, 5), ymd(2005, 4, 25));
    ASSERT_FALSE(r.changed());
    // Here the index counts from zero: 1 is E's own entry, not the fixture's. The size below shows
    // that the first half was not kept either.
    EXPECT_EQ(r.refusal->entry, 1);
    EXPECT_EQ(s->Subs.entries.size(), 2u);
}

TEST(SubstituteEditing, ChangeIgnoresItselfAndRemoveTakesOne) {
    auto s = editStore();
    // Widening the entry itself is no overlap with itself.
    ASSERT_TRUE(changeSubstitute(*s, 0, entry("掃除当番", ymd(2005, 4, 9), ymd(2005, 4, 14), 1, 4, "研修")).changed());
    EXPECT_EQ(s->Subs.entries[0], entry("掃除当番", ymd(2005, 4, 9), ymd(2005, 4, 14), 1, 4, "研修"));
    ASSERT_TRUE(addSubstitute(*s, entry("掃除当番", ymd(2005, 4, 20), ymd(2005, 4, 20), 1, 2)).changed());
    // Moving the first onto the second is.
    const SubEdit onto = changeSubstitute(*s, 0, entry("掃除当番", ymd(2005, 4, 19), ymd(2005, 4, 21), 1, 4));
    ASSERT_FALSE(onto.changed());
    EXPECT_EQ(onto.refusal->entry, 1);
    // Two entries exist, so index 2 is just past the end, and -1 below lies before the start. Both
    // are refused instead of being clamped to a real entry.
    EXPECT_EQ(changeSubstitute(*s, 2, entry("日直", ymd(2005, 4, 9), ymd(2005, 4, 9), 1, 4)).refusal->kind, K::NoEntry);
    EXPECT_EQ(removeSubstitute(*s, -1).refusal->kind, K::NoEntry);
    ASSERT_TRUE(removeSubstitute(*s, 0).changed());
    ASSERT_EQ(s->Subs.entries.size(), 1u);
    // Removing index 0 moves the later entry down, so an index taken before a removal may no
    // longer name the same entry.
    EXPECT_EQ(s->Subs.entries[0].from, ymd(2005, 4, 20));
}

TEST(SubstituteEditing, TheEntryAtAPlaceIsTheOneTheRuleApplies) {
    auto s = editStore();
    // Pushed straight into the table, because addSubstitute would refuse it: A is already away on
    // the 12th.
    s->Subs.entries.push_back({S("掃除当番"), ymd(2005, 4, 12), ymd(2005, 4, 12), 1, 3, {}});  // from a hand-made file
    struct Case {
        // group is a zero-based index, while absent is a one-based member number. expected is the
        // index of the entry, or -1 for none.
        int group;
        Date day;
        int64_t absent;
        int expected;
    };
    // On the 12th both entries fit and index 1 is the answer. Group 5 does not exist, which gives
    // -1 like any other place without an entry.
    const Case cases[] = {
        {0, ymd(2005, 4, 10), 1, 0}, {0, ymd(2005, 4, 12), 1, 1},  // the later one wins
        {0, ymd(2005, 4, 13), 1, -1}, {0, ymd(2005, 4, 10), 2, -1}, {1, ymd(2005, 4, 10), 1, -1}, {5, ymd(2005, 4, 10), 1, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(substituteAt(*s, c.group, c.day, c.absent), c.expected) << c.day.text('/');
}

TEST(SubstituteEditing, TypedNotesTheFileCanHold) {
    struct Case {
        const char* typed;
        bool accepted;
    };
    // An empty note is accepted. The emoji is refused although it is neither a bracket nor a
    // control character.
    const Case cases[] = {{"出張", true}, {"", true}, {"午後[半休]", false}, {"改\n行", false}, {"🙂", false}};
    for (const Case& c : cases) EXPECT_EQ(checkNoteInput(c.typed).accepted(), c.accepted) << c.typed;
}

TEST(SubstituteEditing, AListedPlaceNamesTheTeamsMemberAndTheEntryCoveringIt) {
    auto s = editStore();
    // Positions count only the items that name someone: 0 is A, 1 is B, 2 is A again, and 3 no
    // longer exists.
    s->TobTable[0].HanMembers[0] = "1,,2,1";  // A twice, an empty item that names no one
    // One item that is not a number spoils the whole list, so even position 0, which reads 3,
    // gives nothing.
    s->TobTable[0].HanMembers[1] = "3,x";
    struct Case {
        int group, team, position;
        Date day;
        // Empty means there is no such place. An entry of -1 is different: the place exists, but
        // no substitute covers it that day.
        std::optional<int64_t> listed;
        int entry;
    };
    const Case cases[] = {
        {0, 0, 0, ymd(2005, 4, 11), 1, 0},  {0, 0, 2, ymd(2005, 4, 11), 1, 0},  {0, 0, 1, ymd(2005, 4, 11), 2, -1},
        {0, 0, 0, ymd(2005, 4, 13), 1, -1}, {0, 0, 3, ymd(2005, 4, 11), std::nullopt, -1},
        {0, 1, 0, ymd(2005, 4, 11), std::nullopt, -1},  // a list that is not numbers
        {1, 0, 0, ymd(2005, 4, 11), 1, -1}, {2, 0, 0, ymd(2005, 4, 11), std::nullopt, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.group) + "/" + std::to_string(c.team) + "/" + std::to_string(c.position));
        const auto p = listedPlace(*s, c.group, c.team, c.day, c.position);
        // Stops the test on a mismatch, so the code below may read both values once p is known to
        // be set.
        ASSERT_EQ(p.has_value(), c.listed.has_value());
        if (!p) continue;
        // listed remains the member written in the team's list, even on a day when someone else
        // covers.
        EXPECT_EQ(p->listed, *c.listed);
        EXPECT_EQ(p->entry, c.entry);
    }
}
