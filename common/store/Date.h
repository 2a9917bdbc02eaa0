#pragma once
// Whole-day dates: a day number counted from 1899-12-30 (day 0), as the data files and the
// rotation rules count them. No time of day, no time zone.
//
//   Date d = Date::fromCivil(2005, 1, 31);
//   IncMonth(d, 1).ymd() == 20050228;   // clamped to the month's last day
//   IncMonth(d, 2).ymd() == 20050331;   // always computed from d itself: no drift
#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace rotamint {

// The days of month m (1..12) of Gregorian year y: the readers' date checks and calendar walks.
constexpr int daysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}
static_assert(daysInMonth(2024, 2) == 29 && daysInMonth(1900, 2) == 28 && daysInMonth(2000, 2) == 29 &&
              daysInMonth(2023, 12) == 31 && daysInMonth(2023, 4) == 30);

class Date {
public:
    constexpr Date() = default;
    constexpr explicit Date(int32_t serial) : serial_(serial) {}

    // y/m/d must be a valid Gregorian date (see fromCivilChecked for untrusted input).
    static Date fromCivil(int year, int month, int day);
    // nullopt for impossible dates (month 13, 30 February) and years outside 1..9999.
    static std::optional<Date> fromCivilChecked(int year, int month, int day);
    // From the eight-digit YYYYMMDD form; nullopt when it is not a valid date.
    static std::optional<Date> fromYmd(int32_t ymd);

    constexpr int32_t serial() const { return serial_; }
    std::chrono::year_month_day civil() const;
    int year() const;
    int month() const;
    int day() const;
    // YYYYMMDD as one integer, the key of a calendar entry.
    int32_t ymd() const;
    // 1 = Sunday ... 7 = Saturday.
    int weekday() const;
    // "YYYY/MM/DD" (or with another separator), zero-padded.
    std::string text(char separator = '/') const;

    constexpr Date addDays(int32_t n) const { return Date(serial_ + n); }
    friend constexpr auto operator<=>(Date, Date) = default;

private:
    int32_t serial_ = 0;
};

// The date k months after d (k may be negative), keeping the day of the month, or the target
// month's last day when it is shorter.
Date IncMonth(Date d, int64_t k);

// "YYYY/MM/DD" from an eight-digit Ymd, digit by digit; Ymd 0 gives "0000/00/00".
std::string ymdText(int32_t ymd);

// Parses "YYYY-MM-DD" or "YYYY/MM/DD"; nullopt when malformed or impossible.
std::optional<Date> parseIsoDate(const std::string& text);

}  // namespace rotamint
