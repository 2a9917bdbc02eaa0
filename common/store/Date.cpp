/*
 * Converts between calendar dates and day numbers counted from kEpoch, leaving the Gregorian rules
 * to std::chrono. toSerial and Date::civil are the two directions; the date parts, the texts and
 * the month steps start from what civil returns. Integer and text input goes through
 * fromCivilChecked, which tests a date before it becomes a serial, while fromCivil skips that test
 * and relies on its caller. ymdText stands apart: it formats an integer without making a Date.
 */
#include "store/Date.h"

#include <cstdio>

namespace rotamint {
namespace {
namespace ch = std::chrono;
using ch::days, ch::sys_days, ch::year_month_day;

constexpr sys_days kEpoch = sys_days{ch::year{1899} / ch::December / 30};

int32_t toSerial(const year_month_day& ymd) {
    return static_cast<int32_t>((sys_days{ymd} - kEpoch).count());
}
}  // namespace

Date Date::fromCivil(int y, int m, int d) {
    return Date(toSerial(ch::year{y} / ch::month{static_cast<unsigned>(m)} / ch::day{static_cast<unsigned>(d)}));
}

std::optional<Date> Date::fromCivilChecked(int y, int m, int d) {
    // The ranges come first because chrono's month and day keep only a small unsigned value: a
    // number such as 257 need not survive the cast and could pass ok() as another month.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    year_month_day ymd{ch::year{y}, ch::month{static_cast<unsigned>(m)}, ch::day{static_cast<unsigned>(d)}};
    if (!ymd.ok()) return std::nullopt;
    return Date(toSerial(ymd));
}

std::optional<Date> Date::fromYmd(int32_t v) {
    if (v <= 0) return std::nullopt;
    return fromCivilChecked(v / 10000, v / 100 % 100, v % 100);
}

year_month_day Date::civil() const { return year_month_day{kEpoch + days{serial_}}; }
int Date::year() const { return static_cast<int>(civil().year()); }
int Date::month() const { return static_cast<int>(static_cast<unsigned>(civil().month())); }
int Date::day() const { return static_cast<int>(static_cast<unsigned>(civil().day())); }

int32_t Date::ymd() const {
    const auto c = civil();
    return static_cast<int32_t>(c.year()) * 10000 + static_cast<int32_t>(static_cast<unsigned>(c.month())) * 100 +
           static_cast<int32_t>(static_cast<unsigned>(c.day()));
}

int Date::weekday() const {
    // c_encoding counts Sunday as 0, hence the 1 added. Serial 0, a Saturday, gives 6 + 1 = 7.
    return static_cast<int>(std::chrono::weekday{kEpoch + days{serial_}}.c_encoding()) + 1;
}

std::string Date::text(char separator) const {
    // Written by hand: listing 10 000 substitutes spent a quarter of its time in snprintf here.
    // Pinned against the snprintf form by DateText in tests/common.
    const auto c = civil();
    const int y = static_cast<int>(c.year());
    const auto m = static_cast<unsigned>(c.month()), d = static_cast<unsigned>(c.day());
    // The array below has room for exactly four year digits, so other years go through a buffer
    // with space for a sign or a fifth digit.
    if (y < 0 || y > 9999) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d%c%02u%c%02u", y, separator, m, separator, d);
        return buf;
    }
    const auto yy = static_cast<unsigned>(y);
    const char out[10] = {static_cast<char>('0' + yy / 1000),      static_cast<char>('0' + yy / 100 % 10),
                          static_cast<char>('0' + yy / 10 % 10),   static_cast<char>('0' + yy % 10),
                          separator,                              static_cast<char>('0' + m / 10),
                          static_cast<char>('0' + m % 10),         separator,
                          static_cast<char>('0' + d / 10),         static_cast<char>('0' + d % 10)};
    return std::string(out, sizeof out);
}

Date IncMonth(Date d, int64_t k) {
    const auto c = d.civil();
    const int64_t months = static_cast<int64_t>(static_cast<int>(c.year())) * 12 +
                           (static_cast<unsigned>(c.month()) - 1) + k;
    int64_t y = months / 12;
    int64_t m = months % 12;
    // Division truncates toward zero, so a negative month total leaves a negative remainder: -1
    // gives y 0 and m -1, corrected to y -1 and m 11 (December).
    if (m < 0) { m += 12; --y; }
    const ch::year_month ym{ch::year{static_cast<int>(y)}, ch::month{static_cast<unsigned>(m + 1)}};
    const auto last = ch::year_month_day_last{ym.year(), ch::month_day_last{ym.month()}}.day();
    const auto dd = c.day() < last ? c.day() : last;
    return Date(toSerial(year_month_day{ym.year(), ym.month(), dd}));
}

std::string ymdText(int32_t ymd) {
    char buf[32];
    // No date check here: 20051399 prints as 2005/13/99. A negative value becomes 0, since its
    // remainders would print minus signs.
    const int32_t v = ymd < 0 ? 0 : ymd;
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", v / 10000, v / 100 % 100, v % 100);
    return buf;
}

std::optional<Date> parseIsoDate(const std::string& s) {
    if (s.size() != 10 || (s[4] != '-' && s[4] != '/') || s[7] != s[4]) return std::nullopt;
    // Once these positions are known to be digits, stoi below can neither throw nor accept a sign
    // or a blank.
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
    return Date::fromCivilChecked(std::stoi(s.substr(0, 4)), std::stoi(s.substr(5, 2)), std::stoi(s.substr(8, 2)));
}

}  // namespace rotamint
