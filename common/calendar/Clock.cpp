/*
 * Gives the current local time and converts date-times to and from text. Clock::fix sets one
 * process-wide value that now returns until nullopt clears it; no lock guards it, so it must not
 * change while another thread reads the clock.
 */
#include "calendar/Clock.h"

#include <cstdio>
#include <ctime>

namespace rotamint {
namespace {
std::optional<DateTime>& fixedClock() {
    static std::optional<DateTime> value;
    return value;
}
}  // namespace

std::string DateTime::text() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", hour, minute, second);
    return date.text() + buf;
}

DateTime Clock::now() {
    if (fixedClock()) return *fixedClock();
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // std::tm counts years from 1900 and months from 0.
    return DateTime{Date::fromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday), local.tm_hour,
                    local.tm_min, local.tm_sec};
}

void Clock::fix(std::optional<DateTime> fixed) { fixedClock() = fixed; }

std::optional<DateTime> parseDateTime(const std::string& s) {
    if (s.size() != 19 || s[10] != ' ' || s[13] != ':' || s[16] != ':') return std::nullopt;
    auto date = parseIsoDate(s.substr(0, 10));
    if (!date) return std::nullopt;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        // The digit pairs start at 11, 14 and 17, inside the 19 characters checked above.
        const char a = s[static_cast<size_t>(11 + 3 * i)], b = s[static_cast<size_t>(12 + 3 * i)];
        if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
        v[i] = (a - '0') * 10 + (b - '0');
    }
    if (v[0] > 23 || v[1] > 59 || v[2] > 59) return std::nullopt;
    return DateTime{*date, v[0], v[1], v[2]};
}

}  // namespace rotamint
