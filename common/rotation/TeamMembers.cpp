#include "rotation/TeamMembers.h"

#include <span>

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

}  // namespace rotamint
