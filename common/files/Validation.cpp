#include "files/Validation.h"

#include <algorithm>

#include "files/TeamLists.h"
#include "text/Codec.h"
#include "text/SjisText.h"

namespace rotamint {

namespace {

// Whether a "[" or "]" starts a character of the name: sjContains for both in one walk, as the
// check asks it of every name (ValidationTest's bracket cases).
bool hasBracket(std::string_view name) {
    for (size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == '[' || c == ']') return true;
        i += isLeadByte(c) ? 2 : 1;
    }
    return false;
}

// The entry of the calendar a start date falls on: the first entry of that date in the table's
// order. A calendar in ascending order (every calendar the programs write) holds each date once
// and is searched by halving; 99 groups over 15 000 days walked one by one cost a save 1.5 M
// steps. Any other order is walked as before.
class StartDays {
public:
    explicit StartDays(const Store& cal) : cal_(cal) {}
    const CalDay* find(int32_t ymd) {
        const CalDay* const begin = cal_.CalTable.data();
        const CalDay* const end = begin + (cal_.CalMax + 1);
        if (!orderSeen_) {
            orderSeen_ = true;
            for (const CalDay* d = begin; d + 1 < end && ascending_; ++d) ascending_ = d->Ymd < (d + 1)->Ymd;
        }
        const CalDay* d = ascending_ ? std::lower_bound(begin, end, ymd, [](const CalDay& c, int32_t v) { return c.Ymd < v; })
                                     : std::find_if(begin, end, [ymd](const CalDay& c) { return c.Ymd == ymd; });
        return d != end && d->Ymd == ymd ? d : nullptr;
    }

private:
    const Store& cal_;
    bool orderSeen_ = false, ascending_ = true;
};

}  // namespace

std::optional<std::string> TobCheck(const std::array<TobData, kGroupSlots>& groups, int count, const Store& cal) {
    static const std::string head = sj("以下のエラーがあるため保存できません");
    static const std::string titleOpen = sj("　[");
    static const std::string noMember = sj("行目の班にメンバーが一人も居ません。");
    static const std::string holidayStart = sj("（休日判定有り）の開始日が休日です。");
    static const std::string noDuty = sj("に当番（文字指定）が一件もありません。");
    static const std::string bracketNotice = sj("当番名、班名には\"[\"や\"]\"の文字は使用できません。");

    std::string errors, bracket;
    StartDays days(cal);
    for (int k = 0; k < count; ++k) {
        const TobData& g = groups[static_cast<size_t>(k)];
        const std::string prefix = titleOpen + g.Title + "] ";
        bool named = false;
        for (int r = 0; r < g.RowCount && r < kRowSlots; ++r) {
            const auto ri = static_cast<size_t>(r);
            if (g.HanMembers[ri].empty()) errors += prefix + std::to_string(r + 1) + noMember + "\r";
            if (!named && !trimBlank(g.TobanNames[ri]).empty()) named = true;
            if (bracket.empty() && (hasBracket(g.TobanNames[ri]) || hasBracket(g.HanNames[ri]))) bracket = bracketNotice + "\r";
        }
        if (g.CycleUnit == kUnitDays && g.HolidayRule == 1)
            if (const CalDay* d = days.find(g.StartDate.ymd()); d && d->Holiday == 1) errors += prefix + holidayStart + "\r";
        if (!named) errors += prefix + noDuty + "\r";
    }
    errors += bracket;
    if (errors.empty()) return std::nullopt;
    return head + "\r" + errors;
}

std::vector<std::string> TobWarnings(const Store& store) {
    auto firstLine = [](const std::string& text) { return text.substr(0, text.find('\r')); };
    std::vector<std::string> warnings;
    for (int k = 0; k < store.TobCount; ++k) {
        const TobData& g = store.TobTable[static_cast<size_t>(k)];
        if (g.Interval == 0) warnings.push_back(firstLine(intervalZeroMessage(g)));
        for (int r = 0; r < g.RowCount && r < kRowSlots; ++r) {
            // The empty callback is deliberate: the walk is run only for the UserError it may
            // throw. With the try inside the row loop, a bad row gives one warning and the
            // following rows are still examined.
            try {
                forEachMemberNumber(g, r, [](int64_t) {});
            } catch (const UserError& e) {
                warnings.push_back(firstLine(e.text()));
            }
        }
    }
    return warnings;
}

std::string intervalZeroMessage(const TobData& g) {
    return sj("当番グループ「") + g.Title + sj("」の周期が0のため、当番を計算できません。") + "\r" +
           sj("当番グループ設定で周期を1以上にしてください。");
}

}  // namespace rotamint
