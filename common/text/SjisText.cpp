/*
 * Cuts, trims, splits and joins Shift_JIS text by its bytes, and reads strict integers. The cuts
 * walk from the start of the text, since a byte alone does not tell whether it begins a character
 * or ends one. joinCommaText writes what forEachCommaItem reads, so their quoting rules must
 * change together.
 */
#include "text/SjisText.h"

#include <algorithm>

#include <charconv>
#include <cstring>

namespace rotamint {

std::string_view sjHead(std::string_view s, size_t n) {
    if (s.size() <= n) return s;
    size_t i = 0;
    while (i < n) {
        const size_t step = isLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
        if (i + step > n) break;
        i += step;
    }
    return s.substr(0, i);
}

std::string sjShortened(std::string_view s, size_t maxChars) {
    size_t i = 0;
    for (size_t chars = 0; i < s.size() && chars < maxChars; ++chars)
        i += isLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
    if (i >= s.size()) return std::string(s);
    return std::string(s.substr(0, i)) + "\x81\x63";  // "…"
}

std::string_view trimBlank(std::string_view t) {
    // The second byte of a two-byte character is never below 0x40, so trimming from the back
    // cannot split one.
    size_t b = 0, e = t.size();
    while (b < e && static_cast<unsigned char>(t[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned char>(t[e - 1]) <= 0x20) --e;
    return t.substr(b, e - b);
}

bool isBlank(std::string_view t) { return trimBlank(t).empty(); }

std::vector<std::string> splitCommaText(std::string_view text) {
    std::vector<std::string> items;
    forEachCommaItem(text, [&](std::string_view item) { items.emplace_back(item); });
    return items;
}

std::string joinCommaText(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        const std::string& item = items[i];
        // An item that would not read back as itself (a blank or control byte, a comma, a
        // leading quote: a quoted item met an unclosed quote) is written quoted, so that a save
        // of what a load read is read back the same.
        const bool plain = std::none_of(item.begin(), item.end(), [](char c) {
            return static_cast<unsigned char>(c) <= 0x20 || c == ',';
        }) && (item.empty() || item.front() != '"');
        // A quote further inside needs no quoting, as the reader looks for one only where an item
        // starts. The items 1, a b and "x give 1,"a b","""x".
        if (plain) {
            out += item;
            continue;
        }
        out += '"';
        for (const char c : item) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return out;
}

std::optional<int32_t> parseInt(std::string_view t) {
    // from_chars takes a minus but no plus, so the plus is removed here; without the second test
    // +-5 would read as -5.
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
        if (!t.empty() && t.front() == '-') return std::nullopt;
    }
    if (t.empty()) return std::nullopt;
    int32_t v = 0;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // 2147483648 fails by ec, and 12a by ptr, which stops at the a.
    if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

}  // namespace rotamint
