/*
 * Gathers a team's numbers and words the error for a bad item; that error leaves by exception, so
 * no partial list is returned.
 */
#include "files/TeamLists.h"

#include "text/Codec.h"

namespace rotamint {

std::vector<int64_t> teamMemberNumbers(const TobData& g, int team) {
    std::vector<int64_t> numbers;
    forEachMemberNumber(g, team, [&](int64_t n) { numbers.push_back(n); });
    return numbers;
}

std::string notANumberMessage(const TobData& g, int team, std::string_view item) {
    // TobWarnings keeps only the text before this CR.
    return sj("当番グループ「") + g.Title + sj("」の班「") + g.HanNames[static_cast<size_t>(team)] +
           sj("」のメンバー「") + std::string(item) + sj("」が番号ではありません。") + "\r" +
           sj("当番グループ設定で、メンバーを番号で指定し直してください。");
}

}  // namespace rotamint
