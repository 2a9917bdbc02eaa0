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
    // The members get the numbers 1 to 5 by place, and the entries refer to them by these numbers.
    auto s = newStore();
    addMembers(*s, {"A", "B", "C", "D", "E"});
    // Sixty days from April 1 end on May 30, so June 1 is already outside.
    weekendCalendar(*s, ymd(2005, 4, 1), 60);
    // This title has a space while the entry below writes it without one; the two still belong
    // together, because titles are matched with spaces left out. Two duties and two teams mean
    // that A, B and C each serve every day.
    addGroup(*s, "掃除 当番", ymd(2005, 4, 4), 1, kUnitDays, 0, {{"D0", "H0", "1,2"}, {"D1", "H1", "3"}});
    addGroup(*s, "日直", ymd(2005, 4, 4), 1, kUnitDays, 0, {{"X", "P", "1"}, {"Y", "Q", "2"}});
    // Set by hand because no file is read here.
    s->Subs.present = s->Subs.loaded = true;
    s->Subs.entries.push_back({S("掃除当番"), ymd(2005, 4, 10), ymd(2005, 4, 12), 1, 5, {}});
    return s;
}

// The order is the absent member first, then the cover. S turns the UTF-8 of the test into the
// store's Shift_JIS, and swap keeps its default, which marks a plain entry.
Substitute entry(const char* group, Date from, Date to, int32_t a, int32_t b, const char* note = "") {
    return {S(group), from, to, a, b, S(note)};
}

}  // namespace

TEST(SubstituteEditing, AddAcceptsOrRefusesWithTheReason) {
    // An empty refused means the edit must be accepted; textHas is looked at only for refusals.
    struct Case {
        const char* what;
        Substitute e;
        std::optional<K> refused;
        const char* textHas;  // a piece of the refusal text (UTF-8)
    };
    const Date d = ymd(2005, 4, 20);
    // An overlap needs the same group and the same absent member on a shared day, with both end
    // days counted. Against the entry of April 10 to 12, the 13th is free but a range ending on
    // the 10th collides. The refusal counts entries from 1, so index 0 is reported as 1件目.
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
        // A fresh store for each case, so an accepted entry cannot get in the way of the next one.
        auto s = editStore();
        const auto before = s->Subs.entries;
        const EditResult r = addSubstitute(*s, c.e);
        if (!c.refused) {
            ASSERT_TRUE(r.changed()) << r.message;
            // The result names the place of the new entry: index 1, right behind the one editStore
            // put in.
            EXPECT_EQ(r.entries, std::vector<int>{1});
            EXPECT_EQ(s->Subs.entries.back(), c.e);
            continue;
        }
        ASSERT_FALSE(r.changed());
        EXPECT_EQ(r.refusal, *c.refused);
        EXPECT_EQ(r.box, EditBox::Warning);
        EXPECT_NE(r.message.find(c.textHas), std::string::npos) << r.message;
        // The whole table is compared, so a refusal that had altered or reordered an entry would
        // show.
        EXPECT_EQ(s->Subs.entries, before);
    }
    // Days outside a calendar that has none at all.
    auto s = editStore();
    // With CalMax at -1 there is no range to compare a day with, and the refusal has its own kind
    // instead of OutsideCalendar.
    s->CalMax = -1;
    EXPECT_EQ(addSubstitute(*s, entry("日直", ymd(2005, 4, 20), ymd(2005, 4, 20), 1, 2)).refusal, K::NoCalendar);
}

TEST(SubstituteEditing, ASwapIsBothEntriesOrNeither) {
    struct Case {
        const char* what;
        Date day1, returnDay;
        std::optional<K> refused;
    };
    // A swap makes two entries: A away on day 1 with E covering, then E away on the return day
    // with A covering. In the last case the first half alone would be accepted, so the unchanged
    // table shows that both halves are checked before either is kept.
    const Case cases[] = {
        {"both free", ymd(2005, 4, 20), ymd(2005, 4, 21), std::nullopt},
        {"day 1 inside A's entry", ymd(2005, 4, 11), ymd(2005, 4, 21), K::Overlap},
        {"the return day outside the calendar", ymd(2005, 4, 20), ymd(2005, 7, 1), K::OutsideCalendar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = editStore();
        // E is away on the 25th, which touches none of the days above. It makes the table two
        // entries long, so the swap lands at 2 and 3.
        s->Subs.entries.push_back({S("掃除当番"), ymd(2005, 4, 25), ymd(2005, 4, 25), 5, 3, {}});
        const auto before = s->Subs.entries;
        const EditResult r = addSwap(*s, entry("掃除当番", c.day1, c.day1, 1, 5, "通院"), c.returnDay);
        if (c.refused) {
            ASSERT_FALSE(r.changed());
            EXPECT_EQ(r.refusal, *c.refused);
            EXPECT_EQ(s->Subs.entries, before);
            continue;
        }
        ASSERT_TRUE(r.changed()) << r.message;
        EXPECT_EQ(r.entries, (std::vector<int>{2, 3}));
        // The two days are one swap: linked by a number of their own.
        Substitute away = entry("掃除当番", c.day1, c.day1, 1, 5, "通院"), back = entry("掃除当番", c.returnDay, c.returnDay, 5, 1, "通院");
        // The return entry has the two members exchanged and carries the same note. Both get the
        // number 1, as no swap exists yet.
        away.swap = back.swap = 1;
        EXPECT_EQ(s->Subs.entries[2], away);
        EXPECT_EQ(s->Subs.entries[3], back);
        EXPECT_EQ(swapPartner(s->Subs, 2), 3);
        EXPECT_EQ(swapPartner(s->Subs, 3), 2);
    }
    // E's own entry on the 25th stands in the way of E's return day there.
    auto s = editStore();
    s->Subs.entries.push_back({S("掃除当番"), ymd(2005, 4, 25), ymd(2005, 4, 25), 5, 3, {}});
    // A's day is free, but on the 25th E is already the absent member of entry 1. The refusal
    // points at that entry, and the size shows that A's half was not left behind.
    const EditResult r = addSwap(*s, entry("掃除当番", ymd(2005, 4, 20), ymd(2005, 4, 20), 1, 5), ymd(2005, 4, 25));
    ASSERT_FALSE(r.changed());
    EXPECT_EQ(r.entries.at(0), 1);
    EXPECT_EQ(s->Subs.entries.size(), 2u);
}

TEST(SubstituteEditing, ChangeIgnoresItselfAndRemoveTakesOne) {
    auto s = editStore();
    // Widening the entry itself is no overlap with itself.
    ASSERT_TRUE(changeSubstitute(*s, 0, entry("掃除当番", ymd(2005, 4, 9), ymd(2005, 4, 14), 1, 4, "研修")).changed());
    // The new range, April 9 to 14, contains the old one, so the change must leave entry 0 out of
    // its overlap check.
    EXPECT_EQ(s->Subs.entries[0], entry("掃除当番", ymd(2005, 4, 9), ymd(2005, 4, 14), 1, 4, "研修"));
    ASSERT_TRUE(addSubstitute(*s, entry("掃除当番", ymd(2005, 4, 20), ymd(2005, 4, 20), 1, 2)).changed());
    // Moving the first onto the second is.
    const EditResult onto = changeSubstitute(*s, 0, entry("掃除当番", ymd(2005, 4, 19), ymd(2005, 4, 21), 1, 4));
    ASSERT_FALSE(onto.changed());
    // April 19 to 21 takes in the 20th, where A is already away by entry 1; only the entry being
    // changed is passed over.
    EXPECT_EQ(onto.entries.at(0), 1);
    // Two entries exist, so index 2 is just past the end; it and -1 are answered with a refusal
    // instead of an access outside the list.
    EXPECT_EQ(changeSubstitute(*s, 2, entry("日直", ymd(2005, 4, 9), ymd(2005, 4, 9), 1, 4)).refusal, K::NoEntry);
    EXPECT_EQ(removeSubstitute(*s, -1).refusal, K::NoEntry);
    ASSERT_TRUE(removeSubstitute(*s, 0).changed());
    ASSERT_EQ(s->Subs.entries.size(), 1u);
    EXPECT_EQ(s->Subs.entries[0].from, ymd(2005, 4, 20));
}

TEST(SubstituteEditing, TheEntryAtAPlaceIsTheOneTheRuleApplies) {
    auto s = editStore();
    // Pushed in directly, because addSubstitute would refuse A a second entry on the 12th.
    s->Subs.entries.push_back({S("掃除当番"), ymd(2005, 4, 12), ymd(2005, 4, 12), 1, 3, {}});  // from a hand-made file
    struct Case {
        int group;
        Date day;
        int64_t absent;
        int expected;
    };
    // The 12th lies in both entries and gives index 1. The -1 cases are a day after both, a member
    // who is not away, a group without entries, and a group index that does not exist.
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
    // An empty note is fine. Brackets mark the keys in the file, a line break would end the
    // record, and the emoji has no Shift_JIS form.
    const Case cases[] = {{"出張", true}, {"", true}, {"午後[半休]", false}, {"改\n行", false}, {"🙂", false}};
    for (const Case& c : cases) EXPECT_EQ(checkNoteInput(c.typed).accepted(), c.accepted) << c.typed;
}

TEST(SubstituteEditing, AListedPlaceNamesTheTeamsMemberAndTheEntryCoveringIt) {
    auto s = editStore();
    // Positions count the named members and pass over the empty item: 0 is A, 1 is B, 2 is A
    // again, and 3 is past the end.
    s->TobTable[0].HanMembers[0] = "1,,2,1";  // A twice, an empty item that names no one
    // One item that is no number voids the whole list, so even position 0, the valid 3, gives no
    // place.
    s->TobTable[0].HanMembers[1] = "3,x";
    struct Case {
        int group, team, position;
        Date day;
        std::optional<int64_t> listed;
        int entry;
    };
    // The entry of April 10 to 12 is found from either of A's places on the 11th, but not on the
    // 13th, nor from the other group, where A is listed too. Group 2 does not exist.
    const Case cases[] = {
        {0, 0, 0, ymd(2005, 4, 11), 1, 0},  {0, 0, 2, ymd(2005, 4, 11), 1, 0},  {0, 0, 1, ymd(2005, 4, 11), 2, -1},
        {0, 0, 0, ymd(2005, 4, 13), 1, -1}, {0, 0, 3, ymd(2005, 4, 11), std::nullopt, -1},
        {0, 1, 0, ymd(2005, 4, 11), std::nullopt, -1},  // a list that is not numbers
        {1, 0, 0, ymd(2005, 4, 11), 1, -1}, {2, 0, 0, ymd(2005, 4, 11), std::nullopt, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.group) + "/" + std::to_string(c.team) + "/" + std::to_string(c.position));
        const auto p = listedPlace(*s, c.group, c.team, c.day, c.position);
        ASSERT_EQ(p.has_value(), c.listed.has_value());
        // Both sides are empty here, so there is nothing left to compare.
        if (!p) continue;
        EXPECT_EQ(p->listed, *c.listed);
        EXPECT_EQ(p->entry, c.entry);
    }
}

TEST(SubstituteEditing, ASwapStaysOneThingInTheFileTheListAndARemoval) {
    auto s = editStore();
    // The entries end up as 0 the original, 1 and 2 the first swap, 3 a plain one, 4 and 5 the
    // second swap; the indexes below rely on this order.
    ASSERT_TRUE(addSwap(*s, entry("日直", ymd(2005, 4, 4), ymd(2005, 4, 4), 1, 2), ymd(2005, 4, 5)).changed());
    ASSERT_TRUE(addSubstitute(*s, entry("日直", ymd(2005, 4, 20), ymd(2005, 4, 20), 2, 3)).changed());
    ASSERT_TRUE(addSwap(*s, entry("日直", ymd(2005, 4, 6), ymd(2005, 4, 6), 1, 2), ymd(2005, 4, 7)).changed());
    // The next swap takes the next number; a plain entry has none.
    EXPECT_EQ(s->Subs.entries[4].swap, 2);
    EXPECT_EQ(swapPartner(s->Subs, 0), -1);
    EXPECT_EQ(swapPartner(s->Subs, 3), -1);
    // A swap takes one row holding both of its indexes; a plain entry has -1 as its second.
    EXPECT_EQ(substituteListRows(s->Subs),
              (std::vector<SubListRow>{{0, -1}, {1, 2}, {3, -1}, {4, 5}}));

    // The file keeps the link; an older file (no key) reads as before, and so does a title that
    // holds the key.
    std::string bytes = substituteBytes(s->Subs);
    EXPECT_NE(bytes.find(S("[本人]:1[代理]:2[交代]:1[グループ]:日直\r\n")), std::string::npos);
    SubTable back;
    StoreFile state;
    readSubstituteBytes(bytes, back, state);
    EXPECT_TRUE(state.notKept.empty());
    EXPECT_EQ(back.entries, s->Subs.entries);
    // The title comes last and runs to the end of the line, so a key after [グループ] belongs to the
    // title and makes no link. Writing the entries back gives the same bytes, since a swap of 0
    // writes no key.
    const std::string old = S("[日付]:2005/04/04[まで]:2005/04/04[本人]:1[代理]:2[グループ]:日直[交代]:1\r\n"
                              "[日付]:2005/04/05[まで]:2005/04/05[本人]:2[代理]:1[メモ]:x[グループ]:日直\r\n");
    readSubstituteBytes(old, back, state);
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_EQ(back.entries[0].group, S("日直[交代]:1"));
    EXPECT_EQ(back.entries[0].swap, 0);
    EXPECT_EQ(substituteBytes(back), old);
    readSubstituteBytes(S("[日付]:2005/04/04[まで]:2005/04/04[本人]:1[代理]:2[交代]:x[グループ]:日直\r\n"), back, state);
    EXPECT_TRUE(back.entries.empty());
    // A swap number that cannot be read rejects the line: it goes to notKept instead of becoming a
    // plain entry with its link lost.
    ASSERT_EQ(state.notKept.size(), 1u);

    // Removing either day of a swap takes both; removing one day alone leaves the other unlinked.
    auto t = editStore();
    // The removals work on a copy, so s still has both swaps for the last check.
    t->Subs = s->Subs;
    // Index 5 is the second day of its swap, and its partner 4 goes with it; six entries become
    // four.
    ASSERT_TRUE(removeSwap(*t, 5).changed());
    EXPECT_EQ(t->Subs.entries.size(), 4u);
    EXPECT_EQ(substituteListRows(t->Subs), (std::vector<SubListRow>{{0, -1}, {1, 2}, {3, -1}}));
    ASSERT_TRUE(removeSwap(*t, 0).changed());  // a plain entry: itself
    // After the plain entry is gone, index 0 is the first day of the remaining swap. Removing just
    // that day leaves its partner at index 0 without a link, listed as a plain row.
    ASSERT_TRUE(removeSubstitute(*t, 0).changed());
    EXPECT_EQ(swapPartner(t->Subs, 0), -1);
    EXPECT_EQ(substituteListRows(t->Subs), (std::vector<SubListRow>{{0, -1}, {1, -1}}));
    // A change of one day keeps its link.
    ASSERT_TRUE(changeSubstitute(*s, 4, entry("日直", ymd(2005, 4, 8), ymd(2005, 4, 8), 1, 2)).changed());
    EXPECT_EQ(swapPartner(s->Subs, 4), 5);
}

TEST(SubstituteEditing, TheReturnDayPassesDaysThatEntriesAlreadyTake) {
    // 当直 goes to A (team P) and B (team Q) on alternate days from Monday 2005-04-04 (weekends
    // counted, never proposed): a swap of A's 4th with B proposes B's next day, the 5th, unless an
    // entry already takes it.
    struct Case {
        const char* what;
        std::vector<Substitute> entries;
        Date expected;
    };
    // B's turns from the 5th are the 5th, 7th, 9th and 11th. The 9th is a Saturday, so when the
    // 5th and 7th are taken the answer is the 11th. In the last case the later entry wins the 5th
    // for D, which leaves A free again.
    const Case cases[] = {
        {"nothing in the way", {}, ymd(2005, 4, 5)},
        {"B is away on the 5th (a swap would overlap)", {entry("当直", ymd(2005, 4, 5), ymd(2005, 4, 5), 2, 3)}, ymd(2005, 4, 7)},
        {"A is away on the 5th", {entry("当直", ymd(2005, 4, 5), ymd(2005, 4, 5), 1, 3)}, ymd(2005, 4, 7)},
        {"A already covers someone on the 5th and the 7th",
         {entry("当直", ymd(2005, 4, 5), ymd(2005, 4, 5), 3, 1), entry("当直", ymd(2005, 4, 7), ymd(2005, 4, 7), 4, 1)},
         ymd(2005, 4, 11)},
        {"an entry in another group is no hindrance", {entry("掃除当番", ymd(2005, 4, 5), ymd(2005, 4, 5), 1, 3)}, ymd(2005, 4, 5)},
        {"A's cover on the 5th was given to another by a later entry",
         {entry("当直", ymd(2005, 4, 5), ymd(2005, 4, 5), 3, 1), entry("当直", ymd(2005, 4, 5), ymd(2005, 4, 5), 3, 4)},
         ymd(2005, 4, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = editStore();
        addGroup(*s, "当直", ymd(2005, 4, 4), 1, kUnitDays, 0, {{"X", "P", "1"}, {"", "Q", "2"}});
        // Replaces the whole list, so the entry editStore made plays no part.
        s->Subs.entries = c.entries;
        // The new group is at index 2, behind the two of editStore; 1 is A, 2 is B, and the search
        // starts on the 5th.
        EXPECT_EQ(proposeReturnDay(*s, 2, 1, 2, ymd(2005, 4, 5)), c.expected);
    }
}

TEST(SubstituteEditing, ACoverWhoAlreadyServesThatDayIsFound) {
    // Every day A, B and C serve in 掃除当番 and A and B in 日直; D and E are free.
    const Date d = ymd(2005, 4, 6);
    // ignore is the index of an entry being changed, or -1 for a new one. Clashes in other groups
    // are pairs of group index and day.
    struct Case {
        const char* what;
        std::vector<Substitute> before;
        Substitute e;
        int ignore;
        std::optional<Date> sameGroup;
        std::vector<std::pair<int, Date>> otherGroups;
    };
    // With a range of three days the first clashing day is reported. A cover given away in this
    // group can still serve in 日直, hence a clash there alone. D holds no duty in the group, so
    // there is nothing to take over and no clash, although A serves that day.
    const Case cases[] = {
        {"a free cover", {}, entry("掃除当番", d, d, 3, 4), -1, std::nullopt, {}},
        {"a cover on duty in the group", {}, entry("掃除当番", d, d.addDays(2), 3, 1), -1, d, {{1, d}}},
        {"a cover on duty in another group only", {}, entry("日直", d, d, 1, 3), -1, std::nullopt, {{0, d}}},
        {"a cover already covering someone in the group",
         {entry("掃除当番", d, d, 1, 5)}, entry("掃除当番", d, d, 3, 5), -1, d, {}},
        {"a change is not in its own way", {entry("掃除当番", d, d, 3, 5)}, entry("掃除当番", d, d, 3, 5), 1, std::nullopt, {}},
        {"a cover away from the group that day serves nowhere there",
         {entry("掃除当番", d, d, 1, 4)}, entry("掃除当番", d, d, 3, 1), -1, std::nullopt, {{1, d}}},
        {"no day on which A holds a duty", {}, entry("掃除当番", d, d, 4, 1), -1, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = editStore();
        // These go in behind the original entry, so the entry being changed sits at index 1, the
        // value its case passes as ignore.
        for (const Substitute& e : c.before) s->Subs.entries.push_back(e);
        const CoverClash clash = coverClash(*s, c.e, c.ignore);
        EXPECT_EQ(clash.sameGroup, c.sameGroup);
        EXPECT_EQ(clash.otherGroups, c.otherGroups);
    }
}

TEST(SubstituteEditing, TheListsDaysAreOneDayOrARange) {
    const Date d = ymd(2005, 4, 10);
    // Equal first and last days are written once, without a separator.
    EXPECT_EQ(substituteDaysText(entry("日直", d, d, 1, 2)), "2005/04/10");
    // Asked again, the range's separator is the same Shift_JIS text.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(toUtf8(substituteDaysText(entry("日直", d, ymd(2005, 4, 12), 1, 2))), "2005/04/10～2005/04/12");
}
