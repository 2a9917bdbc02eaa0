// One rule for typed text in every field a file keeps: the same refusals with the same reasons.
#include <gtest/gtest.h>

#include <functional>

#include "editing/GroupEditing.h"
#include "editing/MemberEditing.h"
#include "text/TypedText.h"
#include "TestSupport.h"

using namespace rotamint;
using namespace rotamint::test;

TEST(TypedText, EveryFieldRefusesTheSameTextsForTheSameReason) {
    const struct {
        const char* field;
        std::function<TypedText(std::string_view)> check;
    } fields[] = {
        {"member name", typedMemberName},
        {"group title", checkTitleInput},
        {"duty name", checkDutyNameInput},
        {"team name", checkTeamNameInput},
    };
    const struct {
        std::string typed;
        const char* reasonPart;  // nullptr: accepted
    } cases[] = {
        {"a\tb", "制御文字"},  // a TAB would move every later column of the duty table
        {"a\nb", "制御文字"},
        {"a\rb", "制御文字"},
        {"a\x1a", "制御文字"},
        {"a\x7f", "制御文字"},
        {"A\U0001F600B", "「\U0001F600」は保存できない文字です"},
        {"山田　太郎～①", nullptr},
    };
    for (const auto& f : fields) {
        for (const auto& c : cases) {
            const TypedText t = f.check(c.typed);
            EXPECT_EQ(t.accepted(), c.reasonPart == nullptr) << f.field << ": " << c.typed;
            if (c.reasonPart) EXPECT_NE(t.refusal.find(c.reasonPart), std::string::npos) << f.field << ": " << t.refusal;
            else EXPECT_EQ(t.bytes, S(c.typed.c_str()));
        }
    }
    // The length reason names the field and both limits.
    EXPECT_EQ(typedMemberName(std::string(65, 'x')).refusal, "名前は 64 バイト（全角 32 文字）までです。いまは 65 バイトです。");
    EXPECT_EQ(checkTitleInput(std::string(1000, 'x')).refusal,
              "タイトルは 999 バイト（全角 499 文字）までです。いまは 1000 バイトです。");
}

TEST(TypedText, NamesAndTitlesCompareWithoutSpacesOfEitherWidth) {
    EXPECT_EQ(spaceInsensitiveKey(S("山田　太郎 ")), S("山田太郎"));
    EXPECT_EQ(spaceInsensitiveKey(S("A　B C")), "AB" "C");
    EXPECT_EQ(spaceInsensitiveKey(S("メ@")), S("メ@"));  // 83 81 40: a trail byte 0x40 is no space
    EXPECT_EQ(spaceInsensitiveKey("\x81"), "\x81");      // a lone lead byte at the end is kept
}
