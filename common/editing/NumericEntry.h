#pragma once
// The numeric entry box without its window: a one-line box that holds a number, typed like on a
// pocket calculator. Digits always go to the right end, the whole text is formatted anew from the
// value after every key, and keys that would break the limits are refused with a beep.
//
// The window's edit box forwards typed characters and keys here and then shows text(), puts the
// caret and selection where the model says, and does what the Reaction asks:
//
//   NumericEntry e;  e.setMaxDigits(2);  e.setFixDecimal(0);  e.setZeroDisplay(true);
//   e.typeChar(U'7');  e.typeChar(U'5');          // text() == "75"
//   Reaction r = e.typeChar(U'3');                // r.beep, text() stays "75"
//   e.pressKey(EntryKey::Backspace);              // "7"
//
// Texts are UTF-8; positions (caret, selection) count characters. The value is a double: with at
// most 15 digits it holds every number the box can show.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rotamint {

// The keys the box handles on key down (everything else is EntryKey::Other).
enum class EntryKey { Backspace, Left, Home, Delete, Escape, Enter, Up, Down, Other };

enum class FocusMove { None, Next, Previous };

// What the window does after a character or a key.
struct Reaction {
    bool beep = false;
    // false: the ordinary edit-box behaviour runs (and the box's key-down event is raised);
    // true: the box took the key or character, and neither happens.
    bool handled = true;
    FocusMove focus = FocusMove::None;
    bool textChanged = false;  // raise the change event and mark the box modified
};

class NumericEntry {
public:
    NumericEntry();

    // The number held; not always the rounded number shown (7.6 with no decimals shows 8).
    double value() const { return value_; }
    // Sets the number through the limits, redraws, and remembers it as the value Esc returns to.
    Reaction setValue(double v);

    const std::string& text() const { return text_; }
    int caret() const { return caret_; }
    int selectionStart() const { return selStart_; }
    int selectionLength() const { return selLength_; }
    // The window reports selections the user makes (mouse, Shift+arrows) and caret moves.
    void setSelection(int start, int length);
    bool hasSelection() const { return selLength_ > 0; }
    // The number is negative or a minus has been typed: show the minus colour.
    bool showsMinus() const { return value_ < 0 || minusTyped_; }

    // Settings. Every setter re-applies the limits and redraws.
    int maxDigits() const { return maxDigits_; }
    bool setMaxDigits(int digits);  // 1..15 and above FixDecimal; false (ignored) otherwise
    int fixDecimal() const { return fixDecimal_; }
    void setFixDecimal(int decimals);  // clamped to -1..MaxDigits-1; -1 = as many as typed
    bool prmtNegative() const { return prmtNegative_; }
    void setPrmtNegative(bool on);
    bool putAComma() const { return putAComma_; }
    void setPutAComma(bool on);
    char32_t leadingChar() const { return leadingChar_; }
    void setLeadingChar(char32_t c);  // a space means none; control characters become a space
    bool zeroDisplay() const { return zeroDisplay_; }
    void setZeroDisplay(bool on);
    bool delAllClear = false;  // Delete clears the number even when nothing is selected
    bool enterNext = false;    // Enter moves the focus to the next control
    bool arrowNext = false;    // Up / Down move the focus to the previous / next control
    bool readOnly = false;
    bool autoSelect = true;

    // Entry state.
    int digitCount() const { return digitCount_; }
    int decimalCount() const { return decimalCount_; }
    bool hasPoint() const { return hasPoint_; }
    bool minusTyped() const { return minusTyped_; }
    double savedValue() const { return savedValue_; }

    // A typed character (Ctrl+C, V, X, Z arrive as 0x03, 0x16, 0x18, 0x1A).
    Reaction typeChar(char32_t c);
    // A key pressed.
    Reaction pressKey(EntryKey key);

    // Focus: the value to return to with Esc is taken on both. focusIn says whether to select
    // the whole text (auto-select, unless the focus came with a mouse click).
    bool focusIn(bool byMouse);
    Reaction focusOut();  // re-applies the limits, which drops a trailing point
    // Mouse button released (not ending a double-click): a whole selection stays, anything else
    // puts the caret at the end.
    void mouseReleased();

    // Clipboard and text from outside.
    Reaction paste(std::optional<std::string_view> clipboard);  // nullopt: no text, value 0
    Reaction cut();                                   // the window copies the selection first
    Reaction undo(std::string_view textAfterUndo);
    Reaction setText(std::string_view text);

    // A text read as a number by the box's rules: full-width forms read as half-width, an
    // optional leading character (or "$", "\", "¥" when there is none), thousands separators
    // only at thousands positions; anything else gives 0.
    double ParseText(std::string_view text) const;

    // Formats the value into the text; caret to the end.
    void Redisplay();

private:
    void applyLimits(double v);
    void redisplayAs(double shown);
    void clearAll();
    void setTextInternal(std::string t);
    Reaction finish(const std::string& before, bool beep = false);
    Reaction typeDigit(int d);

    double value_ = 0;
    int digitCount_ = 0;
    int decimalCount_ = 0;
    bool hasPoint_ = false;
    bool minusTyped_ = false;
    double savedValue_ = 0;

    int maxDigits_ = 9;
    int fixDecimal_ = -1;
    bool prmtNegative_ = true;
    bool putAComma_ = true;
    char32_t leadingChar_ = U' ';
    bool zeroDisplay_ = false;

    std::string text_;
    int caret_ = 0;
    int selStart_ = 0;
    int selLength_ = 0;
};

// The number written with exactly `decimals` decimals, halves rounded away from zero on the
// decimal digits (6.5 -> "7", 0.125 -> "0.13"), no sign for zero; with thousands separators
// when `commas`.
std::string formatFixed(double v, int decimals, bool commas = false);

}  // namespace rotamint
