#pragma once
// The stores' own texts, as Shift_JIS bytes.
#include <string>

#include "text/Codec.h"

namespace rotamint::msg {

inline const std::string& calendarLoad() { static const std::string s = sj("カレンダーデータが正しく読み取れませんでした"); return s; }
inline const std::string& memberLoad() { static const std::string s = sj("メンバーデータが正しく読み取れませんでした"); return s; }
inline const std::string& groupLoad() { static const std::string s = sj("当番データが正しく読み取れませんでした"); return s; }
inline const std::string& substituteLoad() { static const std::string s = sj("代理データが正しく読み取れませんでした"); return s; }
inline const std::string& substituteSave() { static const std::string s = sj("代理データ保存中にエラーが有りました"); return s; }
inline const std::string& calendarSave() { static const std::string s = sj("カレンダーデータ保存中にエラーが有りました"); return s; }
inline const std::string& memberSave() { static const std::string s = sj("メンバーデータ保存中にエラーが有りました"); return s; }
inline const std::string& groupSave() { static const std::string s = sj("当番グループデータ保存中にエラーが有りました"); return s; }

// A load that succeeded but did not keep the whole file (the detail says what): a warning.
inline const std::string& notKeptAtLoad() {
    static const std::string s = sj("ファイルの一部を読み込めませんでした（このまま保存すると、その部分は失われます）");
    return s;
}
// A save refused until the user agrees: the first line of the question.
inline const std::string& othersChanged() { static const std::string s = sj("ほかの人がファイルを変更しています"); return s; }
inline const std::string& interruptedSave() { static const std::string s = sj("前回の保存が途中で中断されていて、完了できませんでした"); return s; }
inline const std::string& brokenRecord() {
    static const std::string s = sj("データフォルダに壊れた保存の記録（save.commit）があるため、保存できません");
    return s;
}
inline const std::string& lostAtLoad() {
    static const std::string s = sj("読み込んだときに保持できなかった内容があるため、保存するとその内容が失われます");
    return s;
}
// A member save while the duty groups are only partly read.
inline const std::string& membersRenumberedBesidePartialGroups() {
    static const std::string s = sj("当番データが正しく読み取れなかったため、メンバーの番号が変わる変更は保存できません");
    return s;
}

// A save failure's box text: message, CR, "[description]".
inline std::string saveFailure(const std::string& message, const std::string& description) {
    return message + "\r[" + description + "]";
}

}  // namespace rotamint::msg
