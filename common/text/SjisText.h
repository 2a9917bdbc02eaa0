#pragma once
// Byte-level helpers for Shift_JIS text: searches that respect character boundaries, the
// blank-trimming of the file formats, comma text and strict integers.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rotamint {

// First byte of a two-byte Shift_JIS character.
constexpr bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Whether the key.size() bytes at p are key's: keys of 4 to 16 bytes (the group file's) by two
// overlapping words each, in line; others by memcmp.
inline bool sameBytesAt(const char* p, std::string_view key) {
    const size_t n = key.size();
    if (n >= 8 && n <= 16) {
        std::uint64_t a, b, c, d;
        std::memcpy(&a, p, 8), std::memcpy(&b, key.data(), 8);
        std::memcpy(&c, p + n - 8, 8), std::memcpy(&d, key.data() + n - 8, 8);
        return a == b && c == d;
    }
    if (n >= 4 && n < 8) {
        std::uint32_t a, b, c, d;
        std::memcpy(&a, p, 4), std::memcpy(&b, key.data(), 4);
        std::memcpy(&c, p + n - 4, 4), std::memcpy(&d, key.data() + n - 4, 4);
        return a == b && c == d;
    }
    return std::memcmp(p, key.data(), n) == 0;
}

// The position of the first byte c at or after p (npos when there is none): the group file's
// keys stand within a few dozen bytes, looked at eight at a time in line before memchr.
inline size_t findByte(std::string_view text, char c, size_t p) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    const std::uint64_t pattern = kOnes * static_cast<unsigned char>(c);
    const size_t stop = std::min(text.size(), p + 32);
    for (; p + 8 <= stop; p += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + p, 8);
        const std::uint64_t x = w ^ pattern;
        // The lowest byte marked is the first c (marks above it may be false).
        if (const std::uint64_t m = (x - kOnes) & ~x & kHigh) return p + static_cast<size_t>(std::countr_zero(m) >> 3);
    }
    if (stop == text.size()) {
        for (; p < stop; ++p)
            if (text[p] == c) return p;
        return std::string_view::npos;
    }
    return text.find(c, p);
}

// Position of the first occurrence of key in text at or after from, where the match starts on a
// character boundary (never on the second byte of a two-byte character). from must itself be a
// boundary. npos when there is none.
//   sjFind("ー[班]:", "[") finds the "[" at 2, not the 0x5B inside ー (81 5B).
// Inline: the group file's reader asks it twice for each of 10 000 rows, of a few bytes each.
//
// The matches of a plain search are the candidates, and a candidate counts where a walk of the
// characters from `from` (a lead byte and the byte after it as one) lands on it. Looked at
// backwards: a byte outside the lead bytes' range ends a character wherever it stands, so the
// walk lands right after it, and from there the lead-range bytes pair up: the candidate is on
// a boundary when an even number of them stands before it. A walk step a byte at a time, with
// its branch on every lead byte, cost more than the search (SjisText.FindIsTheWalkOfCharacters).
//
// sjFindInline is the same search for a caller that wants it inlined with a key known when
// compiled (the row keys of the group file): its length and first byte become constants.
[[gnu::always_inline]] inline size_t sjFindInline(std::string_view text, std::string_view key, size_t from = 0) {
    if (key.empty()) return from <= text.size() ? from : std::string_view::npos;
    if (from >= text.size()) return std::string_view::npos;
    size_t walk = from;  // a position the walk lands on, at or before the next candidate
    for (size_t q = findByte(text, key.front(), from); q != std::string_view::npos; q = findByte(text, key.front(), q + 1)) {
        if (q + key.size() > text.size()) return std::string_view::npos;  // nor any later one
        if (!sameBytesAt(text.data() + q, key)) continue;
        size_t k = q;
        while (k > walk && isLeadByte(static_cast<unsigned char>(text[k - 1]))) --k;
        if ((q - k) % 2 == 0) return q;
        // q is the second byte of a character, so the walk lands on q - 1; the next search
        // looks back no further (each byte is looked at back once at most).
        walk = q - 1;
    }
    return std::string_view::npos;
}
inline size_t sjFind(std::string_view text, std::string_view key, size_t from = 0) { return sjFindInline(text, key, from); }
inline bool sjContains(std::string_view text, std::string_view key) {
    return sjFind(text, key) != std::string_view::npos;
}

// At most n bytes of s, never ending inside a two-byte character.
//   sjHead("あい", 3) == "あ"
std::string_view sjHead(std::string_view s, size_t n);

// A text to quote in a message: at most maxChars characters (a two-byte character counts one),
// cut on a character boundary and ended by "…" when it was longer. A line of a broken file can
// be megabytes long.
//   sjShortened("abcdef", 3) == "abc…" (in Shift_JIS)
std::string sjShortened(std::string_view s, size_t maxChars);

// Without the bytes 0x00..0x20 at both ends.
std::string_view trimBlank(std::string_view text);
// Only bytes 0x00..0x20 (or empty).
bool isBlank(std::string_view text);

// Splits a member list by the comma-text rules: blanks (0x01..0x20) around items are skipped, a
// comma or a run of blanks ends an item, a double-quoted item runs to its closing quote ("" is
// one quote), a NUL byte ends the text, an empty text gives no items.
//   splitCommaText(" 1, 3") == {"1", "3"};   splitCommaText("1,") == splitCommaText("1, ") == {"1", ""}
std::vector<std::string> splitCommaText(std::string_view text);
// The same items handed one by one to f(std::string_view), without building the vector (the
// views read thousands of member lists per refresh). A view of a quoted item is valid only
// during the call.
template <class F>
void forEachCommaItem(std::string_view text, F&& f);
// Whether a text holds only digits and commas: its items are then exactly the texts between
// its commas, and joining them gives the text back.
inline bool isPlainCommaList(std::string_view text) {
    // Eight bytes a step: after xor with '0' a digit is 0..9 and a comma 0x1C; a byte is refused
    // when it is not ASCII, or is 10 or more and not 0x1C (no step carries into the next byte).
    constexpr uint64_t kHigh = 0x8080808080808080ull, kLow7 = 0x7F7F7F7F7F7F7F7Full;
    auto plain = [](uint64_t v) {
        if (v & kHigh) return false;
        const uint64_t t = v ^ 0x3030303030303030ull;
        const uint64_t tenOrMore = (t + 0x7676767676767676ull) & kHigh;
        const uint64_t u = t ^ 0x1C1C1C1C1C1C1C1Cull;
        const uint64_t notComma = (((u & kLow7) + kLow7) | u) & kHigh;
        return (tenOrMore & notComma) == 0;
    };
    const size_t n = text.size();
    if (n < 8) {
        for (const char c : text)
            if (c != ',' && (c < '0' || c > '9')) return false;
        return true;
    }
#if defined(__SSE2__)
    if (n >= 16) {
        // Sixteen bytes a step, the last sixteen overlapping the step before: a byte passes when
        // it is a comma, or when it lies at most 9 above '0' (the subtraction wraps below).
        auto plain16 = [](const char* at) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i d = _mm_sub_epi8(x, _mm_set1_epi8('0'));
            const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
            const __m128i comma = _mm_cmpeq_epi8(x, _mm_set1_epi8(','));
            return _mm_movemask_epi8(_mm_or_si128(digit, comma)) == 0xFFFF;
        };
        size_t i = 0;
        for (; i + 16 <= n; i += 16)
            if (!plain16(text.data() + i)) return false;
        return i == n || plain16(text.data() + n - 16);
    }
#endif
    uint64_t v;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::memcpy(&v, text.data() + i, 8);
        if (!plain(v)) return false;
    }
    // The last bytes as the last eight, which overlap the step before (a list's lines are short:
    // a byte at a time was a fifth of the test).
    if (i == n) return true;
    std::memcpy(&v, text.data() + n - 8, 8);
    return plain(v);
}
// Items joined by single commas.
std::string joinCommaText(const std::vector<std::string>& items);

// A decimal 32-bit integer: an optional sign and digits, nothing else.
std::optional<int32_t> parseInt(std::string_view text);

template <class F>
void forEachCommaItem(std::string_view text, F&& f) {
    // A NUL ends the text, as it ends a C string.
    text = text.substr(0, text.find('\0'));
    const size_t n = text.size();
    auto isSpace = [&](size_t i) { return i < n && static_cast<unsigned char>(text[i]) <= 0x20; };
    size_t p = 0;
    while (isSpace(p)) ++p;
    std::string quoted;
    while (p < n) {
        if (text[p] == '"') {
            quoted.clear();
            ++p;
            while (p < n) {
                if (text[p] == '"') {
                    if (p + 1 < n && text[p + 1] == '"') {
                        quoted += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                quoted += text[p++];
            }
            f(std::string_view(quoted));
        } else {
            const size_t start = p;
            while (p < n && static_cast<unsigned char>(text[p]) > 0x20 && text[p] != ',') ++p;
            f(text.substr(start, p - start));
        }
        while (isSpace(p)) ++p;
        if (p < n && text[p] == ',') {
            do ++p;
            while (isSpace(p));
            // A comma with nothing but blanks after it ends in one empty item, "1," as "1, ".
            if (p == n) f(std::string_view());
        }
    }
}

}  // namespace rotamint
