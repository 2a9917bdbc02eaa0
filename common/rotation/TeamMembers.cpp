/*
 * Reads a team's member list as numbers and turns numbers into display text. The vector form rests
 * on the header's forEachMemberNumber, which throws with the message built here when an item is
 * not a whole number.
 */
#include "rotation/TeamMembers.h"

#include "text/Codec.h"

namespace rotamint {

std::vector<int64_t> teamMemberNumbers(const TobData& g, int team) {
    std::vector<int64_t> numbers;
    forEachMemberNumber(g, team, [&](int64_t n) { numbers.push_back(n); });
    return numbers;
}

std::string notANumberMessage(const TobData& g, int team, std::string_view item) {
    return sj("当番グループ「") + g.Title + sj("」の班「") + g.HanNames[static_cast<size_t>(team)] +
           sj("」のメンバー「") + std::string(item) + sj("」が番号ではありません。") + "\r" +
           sj("当番グループ設定で、メンバーを番号で指定し直してください。");
}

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
    // Static, so both Shift_JIS pieces are converted once and reused for later unknown numbers.
    static const std::string before = sj("（番号"), after = sj("：未登録）");
    out += before;
    out += std::to_string(n);
    out += after;
}

}  // namespace rotamint
