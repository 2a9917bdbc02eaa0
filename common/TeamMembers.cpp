/*
 * Turns a team's comma-separated member list into numbers and numbers into names to show.
 * teamMemberNumbers stops at the first item wholeNumber rejects and throws the text of
 * notANumberMessage; whether a number names an existing member is decided only in memberNameText.
 */
#include "TeamMembers.h"

#include "Codec.h"
#include "SjisText.h"
#include "UserError.h"

namespace rotamint {

std::optional<int64_t> wholeNumber(std::string_view item) {
    bool negative = false;
    if (!item.empty() && (item.front() == '+' || item.front() == '-')) {
        negative = item.front() == '-';
        item.remove_prefix(1);
    }
    if (item.empty()) return std::nullopt;
    constexpr int64_t kLimit = INT64_MAX / 10 - 10;
    int64_t v = 0;
    for (const char c : item) {
        if (c < '0' || c > '9') return std::nullopt;
        // Below the limit another digit cannot overflow; at or above it digits are still checked
        // but no longer added, so a long run with a letter in it is still rejected.
        if (v < kLimit) v = v * 10 + (c - '0');
    }
    return negative ? -v : v;
}

std::vector<int64_t> teamMemberNumbers(const TobData& g, int team) {
    std::vector<int64_t> numbers;
    // team must be a valid row index. Duplicates and numbers outside the member table are kept.
    for (const std::string& item : splitCommaText(g.HanMembers[static_cast<size_t>(team)])) {
        if (item.empty()) continue;
        const auto n = wholeNumber(item);
        if (!n) throw UserError(notANumberMessage(g, team, item));
        numbers.push_back(*n);
    }
    return numbers;
}

std::string notANumberMessage(const TobData& g, int team, std::string_view item) {
    return sj("当番グループ「") + g.Title + sj("」の班「") + g.HanNames[static_cast<size_t>(team)] +
           sj("」のメンバー「") + std::string(item) + sj("」が番号ではありません。") + "\r" +
           sj("当番グループ設定で、メンバーを番号で指定し直してください。");
}

std::string memberNameText(const Store& store, int64_t n) {
    if (n >= 1 && n <= store.MemCount) return store.MemTable[static_cast<size_t>(n - 1)];
    return sj("（番号") + std::to_string(n) + sj("：未登録）");
}

}  // namespace rotamint
