#include "calendar/JapaneseHolidays.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace rotamint {
namespace {
namespace ch = std::chrono;
using ch::sys_days, ch::year_month_day;

// The day of March (vernal) or September (autumnal) on which the equinox falls in Japan's time,
// by the standard approximation: a mean position that moves 0.242194 days a year, reset by the
// leap days. The constants change with the century to follow the slow drift of the equinox.
int equinoxDay(int y, bool vernal) {
    double base = 0;
    int leapShift = 0;
    if (y < 1980) {
        base = vernal ? 20.8357 : 23.2588;
        leapShift = (y - 1983) / 4;  // truncated toward zero, as the formula is defined
    } else if (y < 2100) {
        base = vernal ? 20.8431 : 23.2488;
        leapShift = (y - 1980) / 4;
    } else {
        base = vernal ? 21.8510 : 24.2488;
        leapShift = (y - 1980) / 4;
    }
    return static_cast<int>(base + 0.242194 * (y - 1980) - leapShift);
}

year_month_day ymd(int y, unsigned m, unsigned d) { return ch::year{y} / ch::month{m} / ch::day{d}; }

// The n-th Monday of a month (the Monday rule days since 2000 and 2003).
year_month_day nthMonday(int y, unsigned m, unsigned n) {
    return year_month_day{sys_days{ch::year{y} / ch::month{m} / ch::Monday[n]}};
}

// The days the law itself names, and the one-off days of the imperial events (the 2019 ones are
// treated as national holidays by their own law; the earlier ones never touch another holiday).
std::vector<NationalHoliday> namedDays(int y) {
    std::vector<NationalHoliday> v;
    auto add = [&](year_month_day d, std::string_view name) { v.push_back({d, HolidayKind::National, name}); };
    add(ymd(y, 1, 1), "元日");
    add(y < 2000 ? ymd(y, 1, 15) : nthMonday(y, 1, 2), "成人の日");
    add(ymd(y, 2, 11), "建国記念の日");
    if (y >= 2020) add(ymd(y, 2, 23), "天皇誕生日");
    add(ymd(y, 3, static_cast<unsigned>(equinoxDay(y, true))), "春分の日");
    if (y < 1989) add(ymd(y, 4, 29), "天皇誕生日");
    else if (y < 2007) add(ymd(y, 4, 29), "みどりの日");
    else add(ymd(y, 4, 29), "昭和の日");
    add(ymd(y, 5, 3), "憲法記念日");
    if (y >= 2007) add(ymd(y, 5, 4), "みどりの日");
    add(ymd(y, 5, 5), "こどもの日");
    // The sports days of 2020 and 2021 were moved round the Olympic Games by their own law.
    if (y == 2020) add(ymd(y, 7, 23), "海の日");
    else if (y == 2021) add(ymd(y, 7, 22), "海の日");
    else if (y >= 2003) add(nthMonday(y, 7, 3), "海の日");
    else if (y >= 1996) add(ymd(y, 7, 20), "海の日");
    if (y == 2020) add(ymd(y, 7, 24), "スポーツの日");
    else if (y == 2021) add(ymd(y, 7, 23), "スポーツの日");
    if (y == 2020) add(ymd(y, 8, 10), "山の日");
    else if (y == 2021) add(ymd(y, 8, 8), "山の日");
    else if (y >= 2016) add(ymd(y, 8, 11), "山の日");
    add(y < 2003 ? ymd(y, 9, 15) : nthMonday(y, 9, 3), "敬老の日");
    add(ymd(y, 9, static_cast<unsigned>(equinoxDay(y, false))), "秋分の日");
    if (y < 2000) add(ymd(y, 10, 10), "体育の日");
    else if (y < 2020) add(nthMonday(y, 10, 2), "体育の日");
    else if (y > 2021) add(nthMonday(y, 10, 2), "スポーツの日");
    add(ymd(y, 11, 3), "文化の日");
    add(ymd(y, 11, 23), "勤労感謝の日");
    if (y >= 1989 && y <= 2018) add(ymd(y, 12, 23), "天皇誕生日");
    if (y == 1989) add(ymd(y, 2, 24), "昭和天皇の大喪の礼");
    if (y == 1990) add(ymd(y, 11, 12), "即位礼正殿の儀");
    if (y == 1993) add(ymd(y, 6, 9), "皇太子徳仁親王の結婚の儀");
    if (y == 2019) {
        add(ymd(y, 5, 1), "天皇の即位の日");
        add(ymd(y, 10, 22), "即位礼正殿の儀");
    }
    return v;
}

}  // namespace

std::vector<NationalHoliday> japaneseHolidays(int y) {
    if (!japaneseHolidaysKnown(y))
        throw std::out_of_range("national holidays are known for " + std::to_string(kFirstHolidayYear) + " to " +
                                std::to_string(kLastHolidayYear) + " only");
    std::vector<NationalHoliday> days = namedDays(y);
    auto isNamed = [&](sys_days d) {
        return std::any_of(days.begin(), days.end(),
                           [&](const NationalHoliday& h) { return h.kind == HolidayKind::National && sys_days{h.date} == d; });
    };
    auto isAny = [&](sys_days d) {
        return std::any_of(days.begin(), days.end(), [&](const NationalHoliday& h) { return sys_days{h.date} == d; });
    };

    // Substitute holidays, in force since 12 April 1973: a national holiday on a Sunday makes the
    // next day a holiday; since 2007 the next day that is not itself a national holiday.
    const sys_days substituteStart = sys_days{ch::year{1973} / ch::April / 12};
    const size_t named = days.size();
    for (size_t i = 0; i < named; ++i) {
        const sys_days d{days[i].date};
        if (d < substituteStart || ch::weekday{d} != ch::Sunday) continue;
        sys_days next = d + ch::days{1};
        if (y >= 2007) {
            while (isNamed(next)) next += ch::days{1};
        } else if (isNamed(next)) {
            continue;
        }
        days.push_back({year_month_day{next}, HolidayKind::Substitute, "振替休日"});
    }

    // Citizens' holidays, since 27 December 1985: a day between two national holidays is a
    // holiday. Until 2006 a Sunday or a substitute holiday stayed what it was.
    if (y >= 1986) {
        const sys_days first = sys_days{ch::year{y} / ch::January / 2}, last = sys_days{ch::year{y} / ch::December / 30};
        for (sys_days d = first; d <= last; d += ch::days{1}) {
            if (!isNamed(d - ch::days{1}) || !isNamed(d + ch::days{1}) || isAny(d)) continue;
            if (y < 2007 && ch::weekday{d} == ch::Sunday) continue;
            days.push_back({year_month_day{d}, HolidayKind::Citizens, "国民の休日"});
        }
    }
    std::sort(days.begin(), days.end(),
              [](const NationalHoliday& a, const NationalHoliday& b) { return sys_days{a.date} < sys_days{b.date}; });
    return days;
}

bool isJapaneseHoliday(year_month_day date) {
    const auto days = japaneseHolidays(static_cast<int>(date.year()));
    return std::any_of(days.begin(), days.end(), [&](const NationalHoliday& h) { return h.date == date; });
}

}  // namespace rotamint
