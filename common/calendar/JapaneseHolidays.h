#pragma once
// The national holidays of Japan (国民の祝日 and the other days off the holiday law makes), worked
// out by the law's rules for the years 1973 to 2150. No table is read at run time.
//
//   for (const NationalHoliday& h : japaneseHolidays(2026)) ...   // sorted by date
//   isJapaneseHoliday(2026y / std::chrono::May / 6)              // true: substitute for 3 May
//
// The equinox days follow the usual approximation of the equinoxes; the government announces the
// real ones each February for the following year, and for 1973 to 2150 the two agree. Outside
// 1973..2150 the functions throw std::out_of_range: before 1973 the substitute rule did not
// exist, and after 2150 the approximation is not defined.
#include <chrono>
#include <string_view>
#include <vector>

namespace rotamint {

inline constexpr int kFirstHolidayYear = 1973;
inline constexpr int kLastHolidayYear = 2150;

enum class HolidayKind {
    National,    // a day named by the law (or a one-off day treated as one)
    Substitute,  // 振替休日: a national holiday fell on a Sunday
    Citizens,    // 国民の休日: a day between two national holidays
};

struct NationalHoliday {
    std::chrono::year_month_day date;
    HolidayKind kind = HolidayKind::National;
    std::string_view name;  // UTF-8, for display only
};

inline bool japaneseHolidaysKnown(int year) { return year >= kFirstHolidayYear && year <= kLastHolidayYear; }

// The holidays of one year, sorted by date.
std::vector<NationalHoliday> japaneseHolidays(int year);
bool isJapaneseHoliday(std::chrono::year_month_day date);

}  // namespace rotamint
