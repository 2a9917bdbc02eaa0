#pragma once
// Whole numbers written in decimal straight into a buffer, as std::to_chars writes them, for
// outputs that print hundreds of thousands of small counts (the tally).
#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace rotamint {

// The room writeDecimal needs at w: a minus sign and 19 digits.
inline constexpr size_t kDecimalRoom = 20;

namespace detail {
// 0..99 as two bytes of digit values (0..9, not yet ASCII), first digit first.
inline constexpr auto kDigitPairs = [] {
    std::array<uint16_t, 100> pairs{};
    for (unsigned i = 0; i < 100; ++i) pairs[i] = static_cast<uint16_t>(i / 10 | (i % 10) << 8);
    return pairs;
}();
}  // namespace detail

// Writes v at w exactly as std::to_chars(w, w + kDecimalRoom, v) does and returns the end.
// 0..9999 (nearly every count a tally prints) is four digits made at once from two digit pairs,
// stored as one word shifted past its leading zeros, which the zero bytes themselves count: no
// loop, no branch on the length. Pinned against to_chars by Decimal.WritesWhatToCharsWrites.
inline char* writeDecimal(char* w, int64_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        if (static_cast<uint64_t>(v) < 10000) {
            const auto u = static_cast<uint32_t>(v);
            const uint32_t hi = u / 100, lo = u - hi * 100;
            // Byte 0 is the first of the four digits; the last digit always counts.
            const uint32_t digits = uint32_t{detail::kDigitPairs[hi]} | uint32_t{detail::kDigitPairs[lo]} << 16;
            const auto zeros = static_cast<unsigned>(std::countr_zero(digits | 0x01000000u)) / 8;
            const uint32_t word = (digits + 0x30303030u) >> (8 * zeros);
            std::memcpy(w, &word, 4);
            return w + 4 - zeros;
        }
    }
    return std::to_chars(w, w + kDecimalRoom, v).ptr;
}

}  // namespace rotamint
