// The numeric entry box's model: typed characters, keys, limits, display and pasted text.
#include <gtest/gtest.h>

#include <variant>

#include "editing/NumericEntry.h"

namespace rotamint {
namespace {

enum class Profile { Cycle, Default };

NumericEntry entry(Profile p) {
    NumericEntry e;
    if (p == Profile::Cycle) {
        // The cycle box of the group editor: two digits, no decimals, zero shown.
        e.setMaxDigits(2);
        e.setFixDecimal(0);
        e.setZeroDisplay(true);
    }
    return e;
}

// One step: a typed character, a key, a value set by the program, or a paste.
struct Paste {
    const char* text;
};
using Step = std::variant<char32_t, EntryKey, double, Paste>;

Reaction run(NumericEntry& e, const Step& s) {
    if (const auto* c = std::get_if<char32_t>(&s)) return e.typeChar(*c);
    if (const auto* k = std::get_if<EntryKey>(&s)) return e.pressKey(*k);
    if (const auto* v = std::get_if<double>(&s)) return e.setValue(*v);
    return e.paste(std::get<Paste>(s).text);
}

TEST(NumericEntry, TypesLikeAPocketCalculator) {
    const auto BS = EntryKey::Backspace, HOME = EntryKey::Home;
    const struct {
        Profile profile;
        std::vector<Step> steps;
        const char* text;
        bool lastBeeps;
        double value;
    } cases[] = {
        // The cycle box: at most two digits, no point, a minus accepted.
        {Profile::Cycle, {}, "0", false, 0},
        {Profile::Cycle, {U'7'}, "7", false, 7},
        {Profile::Cycle, {U'7', U'5'}, "75", false, 75},
        {Profile::Cycle, {U'7', U'5', U'3'}, "75", true, 75},
        {Profile::Cycle, {U'.'}, "0", true, 0},
        {Profile::Cycle, {U'-'}, "-0", false, 0},
        {Profile::Cycle, {U'-', U'3'}, "-3", false, -3},
        {Profile::Cycle, {U'7', U'5', BS}, "7", false, 7},
        {Profile::Cycle, {U'7', BS}, "0", false, 0},
        {Profile::Cycle, {150.0}, "99", false, 99},
        {Profile::Cycle, {0.4}, "0", false, 0.4},
        {Profile::Cycle, {U'7', U'5', HOME, U'4'}, "4", false, 4},
        {Profile::Cycle, {U'0', U'0', U'8'}, "8", false, 8},  // leading zeros are not digits
        {Profile::Cycle, {U'x'}, "0", false, 0},
        // The default box: nine digits, decimals as typed, separators, zero shown empty.
        {Profile::Default, {}, "", false, 0},
        {Profile::Default, {U'1', U'2', U'3', U'4'}, "1,234", false, 1234},
        {Profile::Default, {U'1', U'2', U'3', U'4', U'.'}, "1,234.", false, 1234},
        {Profile::Default, {U'1', U'2', U'3', U'4', U'.', U'5'}, "1,234.5", false, 1234.5},
        {Profile::Default, {U'1', U'2', U'.', BS}, "1", false, 1},
        {Profile::Default, {U'.', U'5'}, "0.5", false, 0.5},
        {Profile::Default, {U'.', U'.'}, "0.", true, 0},
        {Profile::Default, {U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U'1'}, "123,456,789", true, 123456789},
        {Profile::Default, {Paste{"1,234"}}, "1,234", false, 1234},
        {Profile::Default, {Paste{"12,34"}}, "", false, 0},
        {Profile::Default, {Paste{"1,234,567"}}, "1,234,567", false, 1234567},
        {Profile::Default, {Paste{"-123,456"}}, "-123,456", false, -123456},
        {Profile::Default, {Paste{"１，２３４．５"}}, "1,234.5", false, 1234.5},
        {Profile::Default, {Paste{"$1,234"}}, "1,234", false, 1234},
        {Profile::Default, {Paste{",123"}}, "", false, 0},
        {Profile::Default, {Paste{"12a"}}, "", false, 0},
        {Profile::Default, {1234.5678}, "1,234.5678", false, 1234.5678},
        {Profile::Default, {1234.5678901}, "1,234.56789", false, 1234.56789},  // cut to nine digits
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        NumericEntry e = entry(c.profile);
        Reaction last;
        for (const Step& s : c.steps) last = run(e, s);
        EXPECT_EQ(e.text(), c.text) << "case " << i;
        EXPECT_EQ(last.beep, c.lastBeeps) << "case " << i;
        EXPECT_DOUBLE_EQ(e.value(), c.value) << "case " << i;
        EXPECT_EQ(e.caret(), static_cast<int>(e.text().size())) << "case " << i;
    }
}

TEST(NumericEntry, FocusEscapeAndOrdinaryKeys) {
    NumericEntry e = entry(Profile::Default);
    e.setValue(5);
    EXPECT_TRUE(e.focusIn(false));
    EXPECT_TRUE(e.hasSelection());
    e.typeChar(U'1');
    e.typeChar(U'2');
    e.typeChar(U'.');
    EXPECT_EQ(e.text(), "12.");
    EXPECT_TRUE(e.focusOut().textChanged);  // the trailing point goes
    EXPECT_EQ(e.text(), "12");
    e.typeChar(U'3');
    e.pressKey(EntryKey::Escape);  // back to the value the box had when the focus left
    EXPECT_EQ(e.text(), "12");

    EXPECT_FALSE(e.pressKey(EntryKey::Enter).handled);  // the window may use Enter
    EXPECT_FALSE(e.pressKey(EntryKey::Up).handled);
    EXPECT_FALSE(e.pressKey(EntryKey::Other).handled);
    EXPECT_TRUE(e.pressKey(EntryKey::Left).handled);
    e.enterNext = e.arrowNext = true;
    EXPECT_EQ(e.pressKey(EntryKey::Enter).focus, FocusMove::Next);
    EXPECT_EQ(e.pressKey(EntryKey::Up).focus, FocusMove::Previous);
    EXPECT_FALSE(e.typeChar(0x03).handled);  // Ctrl+C copies
    EXPECT_FALSE(e.typeChar(0x16).handled);  // Ctrl+V pastes ...
    e.readOnly = true;
    EXPECT_TRUE(e.typeChar(0x16).handled);   // ... unless read-only
    EXPECT_FALSE(e.pressKey(EntryKey::Backspace).textChanged);

    e.readOnly = false;
    EXPECT_FALSE(e.pressKey(EntryKey::Delete).textChanged);  // nothing selected
    e.delAllClear = true;
    EXPECT_TRUE(e.pressKey(EntryKey::Delete).textChanged);
    EXPECT_EQ(e.text(), "");
}

TEST(NumericEntry, SettingsReapplyTheLimits) {
    NumericEntry e;
    e.setValue(-1234.567);
    EXPECT_EQ(e.text(), "-1,234.567");
    EXPECT_TRUE(e.showsMinus());
    e.setFixDecimal(1);  // cuts, does not round
    EXPECT_EQ(e.text(), "-1,234.5");
    e.setPrmtNegative(false);
    EXPECT_EQ(e.text(), "1,234.5");
    EXPECT_EQ(e.typeChar(U'-').beep, true);
    e.setPutAComma(false);
    e.setLeadingChar(U'$');
    EXPECT_EQ(e.text(), "$1234.5");
    EXPECT_DOUBLE_EQ(e.ParseText("$99"), 99);
    EXPECT_FALSE(e.setMaxDigits(1));  // not above the decimals
    EXPECT_TRUE(e.setMaxDigits(3));
    EXPECT_EQ(e.text(), "$99.9");
    EXPECT_EQ(formatFixed(6.5, 0), "7");
    EXPECT_EQ(formatFixed(0.125, 2), "0.13");
    EXPECT_EQ(formatFixed(-0.4, 0), "0");
}

}  // namespace
}  // namespace rotamint
