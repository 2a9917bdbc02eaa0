#pragma once
// The one source of "today" and "now". Tests fix it; the programs read the system clock.
#include <optional>
#include <string>

#include "store/Date.h"

namespace rotamint {

struct DateTime {
    Date date;
    int hour = 0, minute = 0, second = 0;
    // "YYYY/MM/DD HH:NN:SS"
    std::string text() const;
};

class Clock {
public:
    static DateTime now();
    static Date today() { return now().date; }
    // Fix the clock (tests); nullopt returns to the system clock.
    static void fix(std::optional<DateTime> fixed);
};

// Parses "YYYY/MM/DD HH:NN:SS" (or with "-" between the date's parts).
std::optional<DateTime> parseDateTime(const std::string& text);

}  // namespace rotamint
