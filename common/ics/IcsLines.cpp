/*
 * Writes calendar text from a 256-entry byte table and fixed-width digits, and refuses what it
 * cannot answer so that the caller can ask libical. Each append function adds its whole piece or
 * leaves the string as it was. The text functions share the table and the date functions share
 * knownDay, so a test made beforehand agrees with the later append.
 */
#include "ics/IcsLines.h"

#include <array>
#include <cstdint>

namespace rotamint {
namespace {

enum class TextByte : uint8_t { Ask, AsIs, Backslash, NewLine };

constexpr std::array<TextByte, 256> textBytes() {
    // Ask is the zero value, so a byte not named below, such as NUL, CR or 0x7F, is refused.
    std::array<TextByte, 256> bytes{};  // Ask
    for (int b = 0x20; b < 0x7F; ++b) bytes[static_cast<size_t>(b)] = TextByte::AsIs;
    for (int b = 0x80; b < 0x100; ++b) bytes[static_cast<size_t>(b)] = TextByte::AsIs;
    bytes['\t'] = TextByte::AsIs;
    bytes['\n'] = TextByte::NewLine;
    bytes['\\'] = bytes[';'] = bytes[','] = TextByte::Backslash;
    return bytes;
}
constexpr std::array<TextByte, 256> kTextBytes = textBytes();

// n as `width` digits, zeros in front.
char* digits(char* w, int n, int width) {
    // Fills from the right: 7 at width 2 gives "07"; a longer n would lose its high digits.
    for (int i = width - 1; i >= 0; --i, n /= 10) w[i] = static_cast<char>('0' + n % 10);
    return w + width;
}

// YYYYMMDD of a day knownDay takes, else null.
char* dateDigits(char* w, Date d) {
    if (!knownDay(d)) return nullptr;
    return digits(w, d.ymd(), 8);
}

}  // namespace

bool appendKnownText(std::string& out, std::string_view utf8) {
    const size_t before = out.size();
    size_t run = 0;  // start of the bytes taken as they are
    for (size_t i = 0; i < utf8.size(); ++i) {
        const TextByte kind = kTextBytes[static_cast<unsigned char>(utf8[i])];
        if (kind == TextByte::AsIs) continue;
        if (kind == TextByte::Ask) {
            // Earlier runs may already be appended, so cut back to the old length.
            out.resize(before);
            return false;
        }
        out.append(utf8, run, i - run);
        out += '\\';
        out += kind == TextByte::NewLine ? 'n' : utf8[i];
        // For "a,b" the comma appends "a" and then "\,"; run becomes 2, and "b" follows after the
        // loop.
        run = i + 1;
    }
    out.append(utf8, run);
    return true;
}

bool knownDay(Date day) {
    static const int first = Date::fromCivil(1000, 1, 1).serial(), last = Date::fromCivil(2999, 12, 31).serial();
    return day.serial() >= first && day.serial() <= last;
}

bool knownShiftJisText(std::string_view cp932) {
    for (const char c : cp932)
        if (kTextBytes[static_cast<unsigned char>(c)] == TextByte::Ask) return false;
    return true;
}

bool appendDateLine(std::string& out, std::string_view name, Date day) {
    char buf[8];
    // A known day has a four-digit year, so its date fills the eight bytes exactly.
    if (!dateDigits(buf, day)) return false;
    out.append(name).append(";VALUE=DATE:").append(buf, sizeof buf).append("\r\n");
    return true;
}

bool appendStampLine(std::string& out, const DateTime& t) {
    if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59) return false;
    char buf[32];
    char* w = dateDigits(buf, t.date);
    if (!w) return false;
    *w++ = 'T';
    w = digits(w, t.hour, 2);
    w = digits(w, t.minute, 2);
    w = digits(w, t.second, 2);
    *w++ = 'Z';
    out.append("DTSTAMP:").append(buf, static_cast<size_t>(w - buf)).append("\r\n");
    return true;
}

}  // namespace rotamint
