/*
 * Keeps a number as a double together with counts of its digits and decimals, and rebuilds the
 * shown text from them after each accepted edit. Typed digits, points and minus signs change that
 * state directly and then call Redisplay; numbers from setters, the clipboard, undo and focus
 * changes go through applyLimits, which works the counts out again. The shown text is never read
 * back as the number. finish compares the old text with the new, so a handler copies text_ before
 * it changes anything. savedValue_ is what Esc brings back, and typing leaves it alone.
 */
#include "editing/NumericEntry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace rotamint {

namespace {

constexpr int kPatternDecimals = 14;  // values are written with at most this many decimals

// Skips UTF-8 continuation bytes (10xxxxxx), so "¥75" counts as 3 characters although it takes 4
// bytes. Carets and selections need this count, not the byte length.
int charCount(std::string_view utf8) {
    return static_cast<int>(std::count_if(utf8.begin(), utf8.end(),
                                          [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// One to four bytes by the size of the code point; U+00A5 gives C2 A5.
std::string encodeUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::vector<char32_t> decodeUtf8(std::string_view s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        // A sequence cut short by the end of the text is taken one byte at a time, so the loop
        // below never reads past the end.
        if (i + n > s.size()) n = 1;
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1Fu) : n == 3 ? (b & 0x0Fu) : (b & 0x07u);
        for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
        out.push_back(c);
        i += n;
    }
    return out;
}

double pow10(int e) { return std::pow(10.0, e); }

// An optional sign, digits with at most one point, at least one digit; locale-independent.
std::optional<double> parseNumber(std::string_view s) {
    bool negative = false;
    // from_chars rejects a leading plus, so the sign is taken off here and put back on the result.
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // A sign or a point alone is no number: "-" and "." fail here, while ".5" and "5." go on.
    if (s.empty() || std::none_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    if (std::count(s.begin(), s.end(), '.') > 1) return std::nullopt;
    if (std::any_of(s.begin(), s.end(), [](char c) { return c != '.' && (c < '0' || c > '9'); })) return std::nullopt;
    std::string digits(s);
    if (digits.front() == '.') digits.insert(digits.begin(), '0');
    if (digits.back() == '.') digits.pop_back();
    double v = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, std::chars_format::fixed);
    // Digits that overflow a double end here as nullopt too.
    if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
    return negative ? -v : v;
}

// Without trailing zeros after the point, and without the point when nothing follows it.
std::string stripZeros(std::string t) {
    // Without this return a whole number would lose its own zeros: "100" would become "1".
    if (t.find('.') == std::string::npos) return t;
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
    return t;
}

}  // namespace

std::string formatFixed(double v, int decimals, bool commas) {
    const bool negative = v < 0;
    // Room for the longest fixed text of a double: 309 digits before the point, or about 325
    // decimals for the tiniest values.
    char buf[400];
    // With no precision given, to_chars writes the shortest digits that read back as the same
    // double. The rounding below works on those digits, so 0.125 is a true half and goes up to
    // 0.13.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed);
    std::string t(buf, res.ptr);
    const size_t point = t.find('.');
    std::string ip = t.substr(0, point);
    std::string fp = point == std::string::npos ? std::string() : t.substr(point + 1);
    const auto dec = static_cast<size_t>(std::max(decimals, 0));
    if (fp.size() > dec) {
        const bool up = fp[dec] >= '5';
        fp.resize(dec);
        if (up) {
            // Whole and decimal digits are joined so that a carry can cross the point. 9.96 to one
            // decimal: "99" turns into "00", then "100", and counting the decimals from the right
            // splits it into "10" and "0".
            std::string all = ip + fp;
            size_t i = all.size();
            while (i > 0) {
                --i;
                if (all[i] == '9') {
                    all[i] = '0';
                } else {
                    ++all[i];
                    break;
                }
                if (i == 0) all.insert(all.begin(), '1');
            }
            ip = all.substr(0, all.size() - dec);
            fp = all.substr(all.size() - dec);
        }
    }
    fp.resize(dec, '0');
    if (commas) {
        // Going from right to left keeps the positions still to come valid: 1234567, 1234,567,
        // 1,234,567.
        for (size_t i = ip.size(); i > 3; i -= 3) ip.insert(i - 3, 1, ',');
    }
    std::string out = ip;
    if (dec > 0) out += "." + fp;
    // A value that rounds to zero loses its sign: -0.004 with two decimals gives "0.00".
    if (negative && (ip + fp).find_first_not_of("0,") != std::string::npos) out.insert(out.begin(), '-');
    return out;
}

NumericEntry::NumericEntry() { applyLimits(0); }

// Positions outside the text are pulled in, not refused: in a text of 5 characters, start 3 and
// length 9 select the last 2.
void NumericEntry::setSelection(int start, int length) {
    const int len = charCount(text_);
    selStart_ = std::clamp(start, 0, len);
    selLength_ = std::clamp(length, 0, len - selStart_);
    caret_ = selStart_ + selLength_;
}

// Any selection is dropped, so the first digit typed over a selection replaces it and the next one
// is appended.
void NumericEntry::setTextInternal(std::string t) {
    text_ = std::move(t);
    caret_ = charCount(text_);
    selStart_ = caret_;
    selLength_ = 0;
}

// Reports changes of the text only: going from 7.6 to 8 with no decimals shows "8" both times and
// counts as no change.
Reaction NumericEntry::finish(const std::string& before, bool beep) {
    Reaction r;
    r.beep = beep;
    r.textChanged = text_ != before;
    return r;
}

// Leaves text_ as it was, so the caller has to redisplay afterwards.
void NumericEntry::clearAll() {
    value_ = 0;
    digitCount_ = 0;
    decimalCount_ = 0;
    hasPoint_ = false;
    minusTyped_ = false;
}

void NumericEntry::applyLimits(double v) {
    if (!std::isfinite(v)) v = 0;
    minusTyped_ = false;
    if (v < 0) {
        if (prmtNegative_)
            minusTyped_ = true;
        else
            v = -v;
    }
    const int m = maxDigits_, f = fixDecimal_;
    // Half of the last decimal is the least that shows: with two fixed decimals, 0.005 still
    // rounds to 0.01. With five digits in all, the largest is then 1000 - 0.01 = 999.99.
    const double smallest = f >= 0 ? 5 * pow10(-(f + 1)) : 5 * pow10(-m);
    const double largest = f >= 0 ? pow10(m - f) - pow10(-f) : pow10(m) - 1;
    double a = std::fabs(v);
    if (a < smallest) {
        // Too small to show: the value is kept, the box shows zero.
        value_ = v;
        decimalCount_ = 0;
        hasPoint_ = false;
        // Redisplay would find a value other than zero and write "0" even with zeroDisplay_ off.
        redisplayAs(0);
        return;
    }
    a = std::min(a, largest);
    std::string t = stripZeros(formatFixed(a, kPatternDecimals));
    // With 9 digits, 1234567.891 is 11 characters long where 10 fit, and becomes 1234567.89. The
    // cap above keeps the whole part within the limit, so the cut falls at or after the point.
    if (t.find('.') != std::string::npos && t.size() > static_cast<size_t>(m) + 1) {
        // Too many digits: cut, which truncates and does not round.
        t = stripZeros(t.substr(0, static_cast<size_t>(m) + 1));
        a = parseNumber(t).value_or(0);
    }
    const size_t point = t.find('.');
    const int textDecimals = point == std::string::npos ? 0 : static_cast<int>(t.size() - point - 1);
    const int intDigits = static_cast<int>(point == std::string::npos ? t.size() : point);
    // Fixed decimals count as entered even where they are zeros: 12.5 with two of them shows
    // "12.50" and counts 4 digits, so a further digit is refused until Backspace makes room.
    decimalCount_ = f >= 0 ? f : textDecimals;
    digitCount_ = intDigits + decimalCount_;
    hasPoint_ = decimalCount_ > 0;
    value_ = v < 0 ? -a : a;
    Redisplay();
}

void NumericEntry::Redisplay() { redisplayAs(value_); }

void NumericEntry::redisplayAs(double shown) {
    std::string t;
    // A zero with a point is an entry under way, such as "0." or "0.0", and keeps its counts; a
    // plain zero starts the count afresh.
    if (shown != 0 || hasPoint_) {
        t = formatFixed(shown, decimalCount_, putAComma_);
        // A point just typed shows before its first decimal.
        if (hasPoint_ && decimalCount_ == 0 && digitCount_ < maxDigits_) t += '.';
    } else {
        digitCount_ = 0;
        decimalCount_ = 0;
        t = zeroDisplay_ ? "0" : "";
    }
    // Formatting gives zero no sign, so a minus typed before its digits is added here.
    if (minusTyped_ && t.find('-') == std::string::npos) t.insert(t.begin(), '-');
    if (leadingChar_ > U' ' && (zeroDisplay_ || shown != 0 || minusTyped_ || hasPoint_))
        t = encodeUtf8(leadingChar_) + t;
    setTextInternal(std::move(t));
}

Reaction NumericEntry::setValue(double v) {
    const std::string before = text_;
    applyLimits(v);
    // Taken after the limits, so Esc returns to the limited number: 1e12 with 9 digits is saved as
    // 999999999.
    savedValue_ = value_;
    return finish(before);
}

bool NumericEntry::setMaxDigits(int digits) {
    // Fixed decimals have to be lowered first when both shrink: with 3 of them, a limit of 3
    // digits is refused.
    if (digits < 1 || digits > 15 || digits <= fixDecimal_) return false;
    maxDigits_ = digits;
    applyLimits(value_);
    return true;
}

void NumericEntry::setFixDecimal(int decimals) {
    // The digit limit has to be raised first when both grow: with 2 digits, a request for 4
    // decimals gives 1.
    fixDecimal_ = std::clamp(decimals, -1, maxDigits_ - 1);
    if (fixDecimal_ >= 0) {
        // Cut the decimals beyond the new count (truncation, not rounding).
        std::string t = formatFixed(value_, kPatternDecimals);
        const size_t point = t.find('.');
        // For one decimal 2.79 becomes "2.7"; for none it becomes "2.", which parseNumber reads as
        // 2.
        if (point != std::string::npos) t.resize(point + 1 + static_cast<size_t>(fixDecimal_));
        value_ = parseNumber(t).value_or(0);
    }
    applyLimits(value_);
}

void NumericEntry::setPrmtNegative(bool on) {
    prmtNegative_ = on;
    // When negatives are switched off, a held -5 becomes 5 here.
    applyLimits(value_);
}

void NumericEntry::setPutAComma(bool on) {
    putAComma_ = on;
    applyLimits(value_);
}

void NumericEntry::setLeadingChar(char32_t c) {
    leadingChar_ = c < U' ' ? U' ' : c;
    applyLimits(value_);
}

void NumericEntry::setZeroDisplay(bool on) {
    zeroDisplay_ = on;
    applyLimits(value_);
}

Reaction NumericEntry::typeDigit(int d) {
    // Even a partial selection starts a new number. One digit fits any permitted limits, so none
    // of the refusals below can follow this clearing and leave old text on show.
    if (hasSelection()) clearAll();
    const int oldDigits = digitCount_, oldDecimals = decimalCount_;
    const bool negative = value_ < 0 || minusTyped_;
    double n;
    if (!hasPoint_) {
        // A hidden fraction is rounded first so that the digit joins the number shown: 7.6 without
        // decimals shows 8, and a typed 1 gives 81.
        const double whole = std::round(value_);  // halves away from zero
        if (whole == 0 && digitCount_ == 1) digitCount_ = 0;  // a leading zero is not a digit
        n = negative ? whole * 10 - d : whole * 10 + d;
    } else {
        ++decimalCount_;
        // Typing 5 after 1.2 makes decimalCount_ 2 and the step 0.05, giving 1.25; a negative
        // number moves away from zero instead.
        const double step = d * pow10(-decimalCount_);
        n = negative ? value_ - step : value_ + step;
    }
    if (hasPoint_ && decimalCount_ == 1 && std::trunc(value_) == 0)
        digitCount_ = 2;  // the 0 before the point counts
    else
        ++digitCount_;

    const int f = fixDecimal_;
    // A refusal comes before value_ is written, so only the counts are put back. Passing text_ as
    // the old text makes finish report no change.
    if (digitCount_ > maxDigits_) {
        digitCount_ = maxDigits_;
        decimalCount_ = oldDecimals;
        return finish(text_, true);
    }
    // Keeps room for the fixed decimals: with 5 digits and 2 decimals the whole part stops at 3
    // digits.
    if (!hasPoint_ && f >= 0 && digitCount_ > maxDigits_ - f) {
        digitCount_ = maxDigits_ - f;
        return finish(text_, true);
    }
    if (hasPoint_ && f >= 0 && decimalCount_ > f) {
        decimalCount_ = f;
        digitCount_ = oldDigits;
        return finish(text_, true);
    }
    const std::string before = text_;
    // Passing through decimal text removes the small binary error of the addition, which would
    // otherwise build up from digit to digit.
    value_ = parseNumber(formatFixed(n, decimalCount_)).value_or(0);
    Redisplay();
    return finish(before);
}

Reaction NumericEntry::typeChar(char32_t c) {
    Reaction passed;
    passed.handled = false;
    if (c == 0x03) return passed;  // Ctrl+C copies, also in a read-only box
    // Left unhandled, these go on to the edit box; a read-only box takes and drops them.
    if (c == 0x16 || c == 0x18 || c == 0x1A) return readOnly ? Reaction{} : passed;  // paste, cut, undo
    if (readOnly) return Reaction{};
    const std::string before = text_;
    if (c >= U'0' && c <= U'9') return typeDigit(static_cast<int>(c - U'0'));
    if (c == U'-') {
        if (!prmtNegative_) return finish(before, true);
        if (hasSelection()) clearAll();
        // The flag carries the sign while the value is zero: after "-", typeDigit subtracts, so a
        // 5 gives -5.
        minusTyped_ = !minusTyped_;
        value_ = -value_;
        Redisplay();
        return finish(before);
    }
    if (c == U'.') {
        if (fixDecimal_ == 0) {
            hasPoint_ = false;
            decimalCount_ = 0;
            return finish(before, true);
        }
        if (hasSelection()) clearAll();
        // A point is refused when no decimal could follow it, as after "123" with 3 digits.
        if (digitCount_ >= maxDigits_) return finish(before, true);
        // In an empty box the point means "0.", and that 0 uses up a digit.
        if (digitCount_ == 0) digitCount_ = 1;
        const bool again = hasPoint_;
        hasPoint_ = true;
        Redisplay();
        return finish(before, again);
    }
    return Reaction{};  // any other character is swallowed without a beep
}

Reaction NumericEntry::pressKey(EntryKey key) {
    const std::string before = text_;
    Reaction r;
    switch (key) {
    case EntryKey::Backspace:
        if (readOnly) return r;
        if (hasSelection()) clearAll();
        // With no digits left, this still drops a lone minus.
        if (digitCount_ == 0) {
            clearAll();
        } else {
            // Works on the number without commas or leading character: "1.25" becomes "1.2", then
            // "1." with hasPoint_ still set, since a decimal was removed.
            std::string s = formatFixed(value_, decimalCount_);
            s.pop_back();
            --digitCount_;
            if (decimalCount_ > 0) {
                --decimalCount_;
            } else {
                hasPoint_ = false;
                minusTyped_ = false;
            }
            value_ = s.empty() || s == "-" ? 0 : parseNumber(s).value_or(0);
        }
        Redisplay();
        return finish(before);
    case EntryKey::Left:
        return r;  // the caret stays at the end, where digits go
    case EntryKey::Home:
        // Selects everything, so the next digit starts a new number.
        selStart_ = 0;
        selLength_ = charCount(text_);
        caret_ = selLength_;
        return r;
    case EntryKey::Delete:
        // Otherwise the key does nothing, and the edit box does not get it either.
        if (!readOnly && (hasSelection() || delAllClear)) {
            clearAll();
            Redisplay();
        }
        return finish(before);
    case EntryKey::Escape:
        // The limits run again because the settings may have changed since the value was saved.
        if (!readOnly) applyLimits(savedValue_);
        return finish(before);
    case EntryKey::Enter:
        if (enterNext)
            r.focus = FocusMove::Next;
        else
            r.handled = false;
        return r;
    case EntryKey::Up:
    case EntryKey::Down:
        if (arrowNext)
            r.focus = key == EntryKey::Up ? FocusMove::Previous : FocusMove::Next;
        else
            r.handled = false;
        return r;
    case EntryKey::Other:
        break;
    }
    r.handled = false;
    return r;
}

bool NumericEntry::focusIn(bool byMouse) {
    savedValue_ = value_;
    const bool selectAll = autoSelect && !byMouse;
    if (selectAll) setSelection(0, charCount(text_));
    return selectAll;
}

Reaction NumericEntry::focusOut() {
    const std::string before = text_;
    savedValue_ = value_;
    // An unfinished entry is tidied: "12." becomes "12", "1.50" becomes "1.5" when decimals are
    // not fixed, and a lone minus goes.
    applyLimits(value_);
    return finish(before);
}

void NumericEntry::mouseReleased() {
    const int len = charCount(text_);
    if (len > 0 && selStart_ == 0 && selLength_ == len) return;
    setSelection(len, 0);
}

Reaction NumericEntry::paste(std::optional<std::string_view> clipboard) {
    const std::string before = text_;
    // The pasted number replaces the whole entry, whatever was selected. savedValue_ stays, so Esc
    // can still bring the earlier number back.
    applyLimits(clipboard ? ParseText(*clipboard) : 0);
    return finish(before);
}

Reaction NumericEntry::cut() {
    const std::string before = text_;
    // Clears the whole number even when only part of it was selected.
    applyLimits(0);
    return finish(before);
}

Reaction NumericEntry::undo(std::string_view textAfterUndo) {
    const std::string before = text_;
    // No list of earlier values is kept here; the text the edit box arrived at is simply read as a
    // number.
    applyLimits(ParseText(textAfterUndo));
    return finish(before);
}

// Unlike setValue, this leaves savedValue_ alone.
Reaction NumericEntry::setText(std::string_view text) { return undo(text); }

double NumericEntry::ParseText(std::string_view text) const {
    if (text.empty()) return 0;
    std::vector<char32_t> cs = decodeUtf8(text);
    for (char32_t& c : cs) {
        // U+FF17 less 0xFEE0 is 0x37, the digit 7.
        if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;  // full-width forms
        else if (c == 0x3000) c = U' ';
        else if (c == 0xFFE5 || c == 0xA5) c = U'\\';  // the yen sign
    }
    if (!cs.empty()) {
        // Only the first character is tested, ahead of any sign: with no leading character set,
        // "$-5" reads as -5 and "-$5" as 0.
        if (leadingChar_ != U' ' ? cs.front() == leadingChar_ : cs.front() == U'$' || cs.front() == U'\\')
            cs.erase(cs.begin());
    }
    std::string s;
    for (const char32_t c : cs) {
        if (c >= 0x80) return 0;
        s += static_cast<char>(c);
    }
    // 1-based position of the decimal point, or one past the end.
    const size_t pointAt = s.find('.');
    const size_t p = (pointAt == std::string::npos ? s.size() : pointAt) + 1;
    int commas = 0;
    for (size_t i = s.size(); i-- > 0;) {
        const char c = s[i];
        if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') continue;
        if (c != ',') return 0;
        const size_t pos = i + 1;
        // In "1,234.5" the point is at 6 and the comma at 2, a distance of 4: three digits and the
        // comma itself. A comma after the point fails.
        if (pos == 1 || pos >= p || (p - pos) % 4 != 0) return 0;
        ++commas;
    }
    if (commas > 0) {
        // One separator per full group of three integer digits; a sign is not a digit.
        const size_t sign = s.front() == '+' || s.front() == '-' ? 1 : 0;
        const auto digits = static_cast<long>(p) - static_cast<long>(sign) - commas - 1;
        // "1234,567" passes the position test but has 7 digits and one comma where two are due, so
        // it gives 0.
        if (commas != (digits - 1) / 3) return 0;
        std::erase(s, ',');
    }
    return parseNumber(s).value_or(0);
}

}  // namespace rotamint
