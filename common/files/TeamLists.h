#pragma once
// A team's member list as the group file holds it: member numbers split by the comma-text rules.
// The saves check and renumber these lists; the rotation and the views read them.
//
//   teamMemberNumbers(group, t)      // "3, 1,,3" -> {3, 1, 3}; "3,x" throws UserError
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/Store.h"
#include "text/SjisText.h"
#include "text/UserError.h"

namespace rotamint {

// Numbers stop growing here, well inside the range: such a number names no member however large
// it is.
inline constexpr int64_t kNumberSaturation = int64_t{1} << 50;

// A whole number written in decimal with an optional sign ("+3", "-2", "007"); nullopt for
// anything else. Values beyond the int64 range saturate (they name no member either way).
inline std::optional<int64_t> wholeNumber(std::string_view item) {
    bool negative = false;
    if (!item.empty() && (item.front() == '+' || item.front() == '-')) {
        negative = item.front() == '-';
        item.remove_prefix(1);
    }
    if (item.empty()) return std::nullopt;
    int64_t v = 0;
    for (const char c : item) {
        if (c < '0' || c > '9') return std::nullopt;
        if (v < kNumberSaturation) v = v * 10 + (c - '0');
    }
    return negative ? -v : v;
}

// The numbers of the member list of team row `team`, in list order, split by the comma-text
// rules. Empty items (as in "1,,3" or "1,") name no one and are skipped. An item that is not a
// whole number throws UserError naming the group, the team and the item.
std::vector<int64_t> teamMemberNumbers(const TobData& group, int team);
// The same numbers handed one by one to f(int64_t), without building the vector.
template <class F>
void forEachMemberNumber(const TobData& group, int team, F&& f);

// The error text for such an item (Shift_JIS).
std::string notANumberMessage(const TobData& group, int team, std::string_view item);

// The numbers of a list that isPlainCommaList accepts (digits and commas only), as
// forEachMemberNumber reads it, for a caller that has made that test already.
template <class F>
void forEachPlainListNumber(std::string_view text, F&& f) {
    // A number at a time, its digits in a loop of their own: the views read every list of a
    // day this way, and a flag per byte for "inside an item" cost a third of that.
    const char* p = text.data();
    const char* const end = p + text.size();
    // While eight bytes are left, an item of one to four digits (a member number) is read from
    // one word: its comma is the word's first, and the digits are put in place and summed in two
    // multiplies. Any other item takes the loop below. Pinned by
    // TeamMembers.PlainListsReadAsTheCommaRulesReadThem.
    if constexpr (std::endian::native == std::endian::little) {
        while (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            const std::uint64_t x = w ^ 0x2C2C2C2C2C2C2C2Cull;  // a comma's byte becomes 0
            const std::uint64_t commas = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
            const auto len = static_cast<unsigned>(std::countr_zero(commas | (std::uint64_t{1} << 63))) / 8;
            if (len == 0) {
                ++p;
                continue;
            }
            if (len > 4) break;
            // Digits as values, the first in byte 0, moved up so that a short number reads as
            // one of four digits with leading zeros (the bytes from the comma on fall off).
            std::uint32_t d = (static_cast<std::uint32_t>(w) - 0x30303030u) << (8 * (4 - len));
            d = (d * 10 + (d >> 8)) & 0x00FF00FFu;
            d = (d * 100 + (d >> 16)) & 0xFFFFu;
            f(static_cast<int64_t>(d));
            p += len + 1;
        }
    }
    while (p < end) {
        if (*p == ',') {
            ++p;
            continue;
        }
        int64_t v = *p++ - '0';
        for (; p != end && *p != ','; ++p)
            if (v < kNumberSaturation) v = v * 10 + (*p - '0');
        f(v);
    }
}

template <class F>
void forEachMemberNumber(const TobData& group, int team, F&& f) {
    const std::string& text = group.HanMembers[static_cast<size_t>(team)];
    // Digits and commas only (the usual list): read in one pass by the same rules.
    if (isPlainCommaList(text)) {
        forEachPlainListNumber(text, f);
        return;
    }
    forEachCommaItem(group.HanMembers[static_cast<size_t>(team)], [&](std::string_view item) {
        if (item.empty()) return;
        const auto n = wholeNumber(item);
        if (!n) throw UserError(notANumberMessage(group, team, item));
        f(*n);
    });
}

}  // namespace rotamint
