#include "rotation/TeamMembers.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/Codec.h"

namespace rotamint {

std::string memberNameText(const Store& store, int64_t n) {
    std::string name;
    appendMemberName(name, store, n);
    return name;
}

void appendMemberName(std::string& out, const Store& store, int64_t n) {
    if (n >= 1 && n <= store.MemCount) {
        out += store.MemTable[static_cast<size_t>(n - 1)];
        return;
    }
    out += unknownMemberText(n);
}

std::string unknownMemberText(int64_t n) {
    static const std::string before = sj("（番号"), after = sj("：未登録）");
    return before + std::to_string(n) + after;
}

TeamsByMember::TeamsByMember(const Store& store) : store_(store), byGroup_(static_cast<size_t>(store.TobCount)) {}

const std::vector<int>& TeamsByMember::of(int g, int64_t member) {
    const TobData& tob = store_.TobTable[static_cast<size_t>(g)];
    teams_.clear();
    if (member < 1 || member > store_.MemCount) {
        for (int t = 0; t < tob.RowCount; ++t) {
            bool in = false;
            forEachMemberNumber(tob, t, [&](int64_t n) { in = in || n == member; });
            if (in) teams_.push_back(t);
        }
        return teams_;
    }
    Group& group = byGroup_[static_cast<size_t>(g)];
    if (group.start.empty()) {
        // The lists read once into (member, team) pairs, then placed by member after a count:
        // no sort, and each list's text read only once.
        // k numbers take at least 2k - 1 bytes, so a list names at most size / 2 + 1: the pairs
        // are written into place without a check of their own.
        size_t bound = 0;
        for (int t = 0; t < tob.RowCount; ++t) bound += tob.HanMembers[static_cast<size_t>(t)].size() / 2 + 1;
        if (pairs_.size() < bound) pairs_.resize(bound);
        size_t count = 0;
        for (int t = 0; t < tob.RowCount; ++t)
            forEachMemberNumber(tob, t, [&](int64_t m) {
                if (m >= 1 && m <= store_.MemCount) pairs_[count++] = {static_cast<uint32_t>(m), t};
            });
        const auto pairs = std::span(pairs_).first(count);
        std::vector<uint32_t> start(static_cast<size_t>(store_.MemCount) + 2, 0);
        for (const auto& [m, t] : pairs) ++start[m + 1];
        for (size_t m = 1; m < start.size(); ++m) start[m] += start[m - 1];
        std::vector<int> teams(start.back());
        std::vector<uint32_t> next(start.begin(), start.end() - 1);
        for (const auto& [m, t] : pairs) teams[next[m]++] = t;
        group = {std::move(start), std::move(teams)};
    }
    const auto m = static_cast<size_t>(member);
    for (uint32_t i = group.start[m]; i < group.start[m + 1]; ++i)
        if (teams_.empty() || teams_.back() != group.teams[i]) teams_.push_back(group.teams[i]);
    return teams_;
}

int plainListCount(std::string_view list, int64_t m) { return PlainListCount(m)(list); }

PlainListCount::PlainListCount(int64_t m)
    : length_(static_cast<size_t>(std::to_chars(digits_, digits_ + sizeof digits_, m).ptr - digits_)) {}

int PlainListCount::operator()(std::string_view list) const {
    const char* const digits = digits_;
    const size_t length = length_;
    const char* const text = list.data();
    const size_t n = list.size();
    int count = 0;
    // The item [from, to): leading zeros add nothing to a number's value (an item of zeros alone
    // is 0, which names no one).
    auto item = [&](size_t from, size_t to) {
        while (from < to && text[from] == '0') ++from;
        if (to - from == length && text[from] == digits[0] && std::memcmp(text + from, digits, length) == 0) ++count;
    };
    size_t from = 0;
#if defined(__SSE2__)
    if (n >= 16) {
        // Sixteen bytes a step (the last sixteen overlapping the step before, their bytes already
        // read dropped from the masks), tested as isPlainCommaList tests them; the commas among
        // them end the items.
        auto step = [&](size_t at, unsigned fresh) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
            const __m128i d = _mm_sub_epi8(x, _mm_set1_epi8('0'));
            const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
            const auto commaBits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(','))));
            const auto plainBits = commaBits | static_cast<unsigned>(_mm_movemask_epi8(digit));
            if ((plainBits & fresh) != fresh) return false;
            for (unsigned commas = commaBits & fresh; commas != 0; commas &= commas - 1) {
                const size_t end = at + static_cast<size_t>(std::countr_zero(commas));
                if (from < end) item(from, end);
                from = end + 1;
            }
            return true;
        };
        size_t i = 0;
        for (; i + 16 <= n; i += 16)
            if (!step(i, 0xFFFFu)) return -1;
        if (i < n && !step(n - 16, 0xFFFFu & ~((1u << (i + 16 - n)) - 1))) return -1;
        if (from < n) item(from, n);
        return count;
    }
#endif
    static_assert(std::endian::native == std::endian::little, "the first byte is the lowest of eight");
    // Eight bytes a step, tested as isPlainCommaList tests them; the commas among them end the
    // items. The last step is padded with commas, which end the last item and add empty ones.
    constexpr uint64_t kHigh = 0x8080808080808080ull, kLow7 = 0x7F7F7F7F7F7F7F7Full;
    for (size_t i = 0; i < n; i += 8) {
        uint64_t v;
        if (i + 8 <= n) {
            std::memcpy(&v, text + i, 8);
        } else {
            char last[8];
            std::memset(last, ',', 8);
            std::memcpy(last, text + i, n - i);
            std::memcpy(&v, last, 8);
        }
        if (v & kHigh) return -1;
        const uint64_t t = v ^ 0x3030303030303030ull;
        const uint64_t tenOrMore = (t + 0x7676767676767676ull) & kHigh;
        const uint64_t u = t ^ 0x1C1C1C1C1C1C1C1Cull;  // a comma is 0 here
        const uint64_t notComma = (((u & kLow7) + kLow7) | u) & kHigh;
        if (tenOrMore & notComma) return -1;
        for (uint64_t commas = ~notComma & kHigh; commas != 0; commas &= commas - 1) {
            const size_t at = std::min(n, i + static_cast<size_t>(std::countr_zero(commas) >> 3));
            if (from < at) item(from, at);
            from = at + 1;
        }
    }
    if (from < n) item(from, n);
    return count;
}

}  // namespace rotamint
