#include "views/Lookup.h"

#include <algorithm>

#include "substitutes/Substitutes.h"
#include "text/TypedText.h"

namespace rotamint {
namespace {

// A number of digits beyond int range names nothing; leading zeros count for nothing.
int smallNumber(std::string_view digits) {
    const size_t first = std::min(digits.find_first_not_of('0'), digits.size());
    const std::string_view significant = digits.substr(first);
    if (significant.empty()) return 0;
    if (significant.size() > 6) return -1;
    int n = 0;
    for (const char c : significant) n = n * 10 + (c - '0');
    return n;
}

}  // namespace

bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int findMember(const Store& s, std::string_view text) {
    if (allDigits(text)) {
        const int n = smallNumber(text);
        return n >= 1 && n <= s.MemCount ? n - 1 : -1;
    }
    for (int i = 0; i < s.MemCount; ++i)
        if (s.MemTable[static_cast<size_t>(i)] == text) return i;
    // No two members share this key: the editors refuse a second one.
    const std::string key = spaceInsensitiveKey(text);
    for (int i = 0; i < s.MemCount; ++i)
        if (spaceInsensitiveKey(s.MemTable[static_cast<size_t>(i)]) == key) return i;
    return -1;
}

int findGroup(const Store& s, std::string_view text) {
    if (allDigits(text)) {
        const int g = smallNumber(text);
        return g >= 0 && g < s.TobCount ? g : -1;
    }
    for (int g = 0; g < s.TobCount; ++g)
        if (s.TobTable[static_cast<size_t>(g)].Title == text) return g;
    return substituteGroupIndex(s, text);  // spaces of either width ignored
}

}  // namespace rotamint
