#pragma once
// Fixed texts of the views and the exports, as Shift_JIS bytes.
#include <string>

#include "text/Codec.h"

namespace rotamint::text {

#define ROTAMINT_SJ_TEXT(name, utf8) \
    inline const std::string& name() { static const std::string s = sj(utf8); return s; }

ROTAMINT_SJ_TEXT(beforeStartTeam, "開始日以前です")      // team panel of the view by duty
ROTAMINT_SJ_TEXT(outsideCalendarTeam, "カレンダー範囲外です")
ROTAMINT_SJ_TEXT(markOnDuty, "当番")                      // mark panel of the view by person
ROTAMINT_SJ_TEXT(markNotStarted, "開始前")
ROTAMINT_SJ_TEXT(markOutsideCalendar, "範囲外")
ROTAMINT_SJ_TEXT(markCovering, "代理")
ROTAMINT_SJ_TEXT(markAway, "代理あり")
ROTAMINT_SJ_TEXT(startWarning, "当番運用の開始日以降を指定してください。")
ROTAMINT_SJ_TEXT(dutyTableDone, "指定の当番表をクリップボードに保存しました。")
ROTAMINT_SJ_TEXT(personalTableDone, "個人別当番表をクリップボードに保存しました。")

#undef ROTAMINT_SJ_TEXT

// WeekdayNames: 1 = Sunday ... 7 = Saturday.
inline const std::string& weekdayName(int weekday) {
    static const std::string names[7] = {sj("日"), sj("月"), sj("火"), sj("水"), sj("木"), sj("金"), sj("土")};
    return names[(weekday - 1) % 7];
}

}  // namespace rotamint::text
