// The member editor's operations: keys travel with their members, the name rules, the refusals.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "editing/MemberEditing.h"
#include "files/MemberFile.h"
#include "text/SjisText.h"
#include "TestSupport.h"

using namespace rotamint;
using namespace rotamint::test;

namespace {

// Members as loaded from a file: member n has the key "n".
std::unique_ptr<Store> membersStore(const std::vector<std::string>& utf8Names) {
    auto s = newStore();
    for (const auto& name : utf8Names) {
        // The old count is the free slot, so list order becomes slot order. Slots start at 0 and
        // keys at 1: the third name lands in slot 2 with key "3".
        const auto i = static_cast<size_t>(s->MemCount++);
        s->MemTable[i] = S(name.c_str());
        s->MemKeys[i] = std::to_string(i + 1);
    }
    return s;
}

// Stops at MemCount, since the table has blank slots beyond it, and converts to UTF-8 so results
// compare directly with the literals in the tests.
std::vector<std::string> names(const Store& s) {
    std::vector<std::string> out;
    for (int i = 0; i < s.MemCount; ++i) out.push_back(toUtf8(s.MemTable[static_cast<size_t>(i)]));
    return out;
}

std::vector<std::string> keys(const Store& s) {
    return {s.MemKeys.begin(), s.MemKeys.begin() + s.MemCount};
}

// The list holds member keys, not positions. Each call fills the next row of group 0; TobCount is
// set rather than incremented, so a second call adds a team to the same group.
void addTeam(Store& s, const std::string& list) {
    TobData& g = s.TobTable[0];
    s.TobCount = 1;
    g.HanMembers[static_cast<size_t>(g.RowCount++)] = list;
}

}  // namespace

TEST(MemberEditing, OperationsMoveKeysWithTheirMembers) {
    using Op = std::function<EditResult(Store&)>;
    // In the expected keys, "" marks a member added since the load. The selected value is a
    // 0-based position after the operation, with -1 when the list has become empty.
    struct Case {
        const char* what;
        std::vector<std::string> before;
        Op op;
        std::vector<std::string> names, keys;
        int selected;
    };
    const std::vector<std::string> abc{"A", "B", "C"}, abcd{"A", "B", "C", "D"};
    const Case cases[] = {
        {"append", abc, [](Store& s) { return appendMember(s, "N"); }, {"A", "B", "C", "N"}, {"1", "2", "3", ""}, 3},
        {"insert at 0", abc, [](Store& s) { return insertMember(s, 0, "N"); },
         {"N", "A", "B", "C"}, {"", "1", "2", "3"}, 0},
        {"insert in the middle", abc, [](Store& s) { return insertMember(s, 2, "N"); },
         {"A", "B", "N", "C"}, {"1", "2", "", "3"}, 2},
        {"insert with none selected appends", abc, [](Store& s) { return insertMember(s, -1, "N"); },
         {"A", "B", "C", "N"}, {"1", "2", "3", ""}, 3},
        {"insert into an empty list", {}, [](Store& s) { return insertMember(s, -1, "N"); }, {"N"}, {""}, 0},
        {"rename keeps the key and the typed spaces", abc, [](Store& s) { return renameMember(s, 1, "B "); },
         {"A", "B ", "C"}, {"1", "2", "3"}, 1},
        {"up", abc, [](Store& s) { return moveMember(s, 2, MemberMove::Up); }, {"A", "C", "B"}, {"1", "3", "2"}, 1},
        {"down", abc, [](Store& s) { return moveMember(s, 0, MemberMove::Down); }, {"B", "A", "C"}, {"2", "1", "3"}, 1},
        {"top from 4", abcd, [](Store& s) { return moveMember(s, 3, MemberMove::Top); },
         {"D", "A", "B", "C"}, {"4", "1", "2", "3"}, 0},
        {"bottom from 1", abcd, [](Store& s) { return moveMember(s, 0, MemberMove::Bottom); },
         {"B", "C", "D", "A"}, {"2", "3", "4", "1"}, 3},
        {"remove in the middle", abc, [](Store& s) { return removeMember(s, 1); }, {"A", "C"}, {"1", "3"}, 1},
        {"remove the last selects the new last", abc, [](Store& s) { return removeMember(s, 2); },
         {"A", "B"}, {"1", "2"}, 1},
        {"remove the only member", {"A"}, [](Store& s) { return removeMember(s, 0); }, {}, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh store for each case keeps the positions used in the operations valid, whatever
        // the case before did.
        auto s = membersStore(c.before);
        const EditResult r = c.op(*s);
        EXPECT_TRUE(r.changed());
        EXPECT_EQ(r.refusal, EditRefusal::None);
        EXPECT_EQ(r.box, EditBox::None);
        EXPECT_EQ(r.selected, c.selected);
        EXPECT_EQ(names(*s), c.names);
        // Names alone would not show a key left behind. Moving C up from position 2 must turn the
        // keys 1,2,3 into 1,3,2; unmoved keys would make the teams point at the wrong people.
        EXPECT_EQ(keys(*s), c.keys);
        // The slots after the list stay blank.
        EXPECT_EQ(s->MemTable[static_cast<size_t>(s->MemCount)], "");
        // Removing B from A, B, C shifts C into slot 1, so slot 2 has to be cleared or it would
        // still hold C and its key "3".
        EXPECT_EQ(s->MemKeys[static_cast<size_t>(s->MemCount)], "");
    }
}

TEST(MemberEditing, RefusalsChangeNothing) {
    using Op = std::function<EditResult(Store&)>;
    struct Case {
        const char* what;
        Op op;
        EditRefusal refusal;
        EditBox box;
        // An empty string here demands an empty message, while nullptr demands some text without
        // fixing its wording.
        const char* message;  // UTF-8; nullptr: any text
    };
    const char* duplicate = "同名のメンバーが既に存在します。";
    const Case cases[] = {
        {"blank name", [](Store& s) { return appendMember(s, " \t "); }, EditRefusal::EmptyName, EditBox::None, ""},
        {"blank rename", [](Store& s) { return renameMember(s, 0, ""); }, EditRefusal::EmptyName, EditBox::None, ""},
        {"half-width space duplicate", [](Store& s) { return appendMember(s, "山田太郎 "); }, EditRefusal::Duplicate,
         EditBox::Information, duplicate},
        {"full-width space duplicate", [](Store& s) { return insertMember(s, 0, "山田　太郎"); },
         EditRefusal::Duplicate, EditBox::Information, duplicate},
        {"rename onto another member", [](Store& s) { return renameMember(s, 0, "鈴木 花子"); },
         EditRefusal::Duplicate, EditBox::Information, duplicate},
        {"not in Shift_JIS", [](Store& s) { return appendMember(s, "𠮷田"); }, EditRefusal::BadName,
         EditBox::Warning, nullptr},
        {"control character inside", [](Store& s) { return renameMember(s, 0, "a\rb"); }, EditRefusal::BadName,
         EditBox::Warning, nullptr},
        {"longer than 64 bytes", [](Store& s) { return appendMember(s, "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむ"); },
         EditRefusal::BadName, EditBox::Warning, nullptr},
        {"rename with none selected", [](Store& s) { return renameMember(s, -1, "X"); }, EditRefusal::NoSelection,
         EditBox::None, ""},
        {"remove past the list", [](Store& s) { return removeMember(s, 3); }, EditRefusal::NoSelection,
         EditBox::None, ""},
        {"up on the first", [](Store& s) { return moveMember(s, 0, MemberMove::Up); }, EditRefusal::AtEnd,
         EditBox::None, ""},
        {"top on the first", [](Store& s) { return moveMember(s, 0, MemberMove::Top); }, EditRefusal::AtEnd,
         EditBox::None, ""},
        {"down on the last", [](Store& s) { return moveMember(s, 2, MemberMove::Down); }, EditRefusal::AtEnd,
         EditBox::None, ""},
        {"bottom on the last", [](Store& s) { return moveMember(s, 2, MemberMove::Bottom); }, EditRefusal::AtEnd,
         EditBox::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first name has a half-width space and the second has none, so the duplicate cases
        // differ from them in spaces only. With three members, position 2 is the last and 3 is the
        // first one outside the list.
        auto s = membersStore({"山田 太郎", "鈴木花子", "abc"});
        const auto before = names(*s);
        const EditResult r = c.op(*s);
        EXPECT_FALSE(r.changed());
        EXPECT_EQ(r.refusal, c.refusal);
        EXPECT_EQ(r.box, c.box);
        if (c.message) EXPECT_EQ(r.message, c.message);
        else EXPECT_FALSE(r.message.empty());
        EXPECT_EQ(names(*s), before);
        // The outer parentheses are needed: without them the macro would split the braced list at
        // its commas.
        EXPECT_EQ(keys(*s), (std::vector<std::string>{"1", "2", "3"}));
    }
}

TEST(MemberEditing, NameRulesAcceptWhatTheFileKeeps) {
    // The accepted names pile up in this one store, so each must also differ from those before it.
    // The long name is 32 two-byte characters, exactly 64 bytes; the refused one in the test above
    // has one more, 66 bytes.
    auto s = membersStore({"abc", "山田 太郎"});
    // Letter case differs; a full-width space alone is a name; 64 bytes fit.
    for (const char* ok : {"ABC", "　", "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみ", "髙橋①～"}) {
        SCOPED_TRACE(ok);
        const EditResult r = appendMember(*s, ok);
        EXPECT_TRUE(r.changed());
        // The operation takes UTF-8 and the table holds Shift_JIS, so converting back proves that
        // nothing was lost or replaced. 髙 and ① test this best, being outside JIS X 0208.
        EXPECT_EQ(toUtf8(s->MemTable[static_cast<size_t>(r.selected)]), ok);
    }
    // The compare key removes 81 40 only where it is a character: メ is 83 81, so "メ@" keeps
    // its bytes.
    EXPECT_EQ(spaceInsensitiveKey(S("メ@")), S("メ@"));
    // Both kinds of space go, the full-width one in the middle and the half-width one at the end.
    EXPECT_EQ(spaceInsensitiveKey(S("山田　太郎 ")), S("山田太郎"));
}

TEST(MemberEditing, TheEditorStopsAt999Members) {
    auto s = newStore();
    // Filling the table directly avoids 998 checked appends; the count then has to be set by hand.
    // One append reaches the limit, and the next must fail.
    for (int i = 0; i < 998; ++i) s->MemTable[static_cast<size_t>(i)] = "m" + std::to_string(i);
    s->MemCount = 998;
    EXPECT_TRUE(appendMember(*s, "x998").changed());
    EXPECT_EQ(s->MemCount, 999);
    // Both calls run before the loop body starts, on the same full list. The editor's limit is one
    // below the 1000 members that MemLoad accepts.
    for (const EditResult& r : {appendMember(*s, "x999"), insertMember(*s, 0, "x999")}) {
        EXPECT_FALSE(r.changed());
        EXPECT_EQ(r.refusal, EditRefusal::Full);
        EXPECT_EQ(r.box, EditBox::None);
    }
    EXPECT_EQ(s->MemCount, 999);
    EXPECT_TRUE(renameMember(*s, 0, "renamed").changed());  // no limit for a rename
}

TEST(MemberEditing, RemovalIsRefusedWhileTeamsNameTheMemberByKey) {
    auto s = membersStore({"A", "B", "C"});
    addTeam(*s, "1,3");
    // Key 3 now stands in both teams, here with blanks around it, so the count of 2 in the message
    // also shows that items are trimmed before they are compared.
    addTeam(*s, " 3 , 2");
    const EditResult r = removeMember(*s, 2);
    EXPECT_FALSE(r.changed());
    EXPECT_EQ(r.refusal, EditRefusal::InUse);
    EXPECT_EQ(r.box, EditBox::Warning);
    EXPECT_EQ(r.message, "班のメンバーとして2箇所で指定されているため除外できません。");
    EXPECT_EQ(s->MemCount, 3);

    // Usage follows the key, not the position: after A (key 1) moves to the bottom, position 0
    // is B, which only "2" names.
    auto t = membersStore({"A", "B", "C"});
    addTeam(*t, "1");
    ASSERT_TRUE(moveMember(*t, 0, MemberMove::Bottom).changed());
    // The order is now B, C, A with keys 2, 3, 1. Position 2 is A, whose key 1 is named once; a
    // search for position plus one would look for 3 and find nothing.
    EXPECT_EQ(memberUsageCount(*t, 2), 1);
    EXPECT_FALSE(removeMember(*t, 2).changed());  // A
    EXPECT_TRUE(removeMember(*t, 0).changed());   // B
    EXPECT_EQ(names(*t), (std::vector<std::string>{"C", "A"}));

    // A new member's empty key matches no item, not even the empty one in "1,,3".
    auto u = membersStore({"A"});
    addTeam(*u, "1,,3");
    ASSERT_TRUE(appendMember(*u, "N").changed());
    EXPECT_EQ(memberUsageCount(*u, 1), 0);
    EXPECT_TRUE(removeMember(*u, 1).changed());
}

TEST(MemberEditing, TeamsNameTheSamePeopleAfterEditsAndTwoRenumberings) {
    auto s = membersStore({"A", "B", "C", "D"});
    addTeam(*s, "1,3");
    addTeam(*s, "4,2,1");
    // Reads each item as a position plus one, not as a key. That holds only while keys and
    // positions agree, after a load or a MemCheck, so don't call it between an edit and the
    // renumbering. An empty item would make std::stoi throw.
    auto teamNames = [&](int row) {
        std::string out;
        forEachCommaItem(s->TobTable[0].HanMembers[static_cast<size_t>(row)], [&](std::string_view item) {
            out += toUtf8(s->MemTable[static_cast<size_t>(std::stoi(std::string(item)) - 1)]);
        });
        return out;
    };
    ASSERT_EQ(teamNames(0), "AC");
    ASSERT_EQ(teamNames(1), "DBA");

    // ASSERT rather than EXPECT, because the positions in the following steps are right only if
    // this one succeeded.
    ASSERT_TRUE(insertMember(*s, 0, "N").changed());            // N A B C D
    ASSERT_TRUE(moveMember(*s, 4, MemberMove::Top).changed());  // D N A B C
    ASSERT_TRUE(renameMember(*s, 3, "B2").changed());           // D N A B2 C
    // The keys stand as 4, "", 1, 2, 3 before this call. Key 1 is now in place 3 and key 3 in
    // place 5, so "1,3" becomes "3,5" and "4,2,1" becomes "1,4,3"; the keys are then reset to 1 to
    // 5.
    EXPECT_TRUE(MemCheck(*s));
    EXPECT_EQ(teamNames(0), "AC");
    EXPECT_EQ(teamNames(1), "DB2A");

    ASSERT_TRUE(moveMember(*s, 2, MemberMove::Bottom).changed());  // D N B2 C A
    // N received key 2 in the first renumbering. The second team once named B by 2 but now says 4,
    // so no list holds N's key and the removal goes through.
    ASSERT_TRUE(removeMember(*s, 1).changed());                    // D B2 C A
    EXPECT_TRUE(MemCheck(*s));
    EXPECT_EQ(teamNames(0), "AC");
    EXPECT_EQ(teamNames(1), "DB2A");
    // From keys 1, 4, 5, 3 the old 3 becomes 4 and the old 5 becomes 3. The items keep their order
    // within the team, A before C, and are not sorted by number.
    EXPECT_EQ(s->TobTable[0].HanMembers[0], "4,3");
}
