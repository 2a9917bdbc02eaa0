#pragma once
// Small stores for the rotation's tests: a calendar whose weekends are holidays and groups built
// in one call.
#include <initializer_list>
#include <string>

#include "store/Store.h"
#include "TestSupport.h"

namespace rotamint::test {

inline Date ymd(int y, int m, int d) { return Date::fromCivil(y, m, d); }

// `days` consecutive days from `first`; Saturdays and Sundays are holidays.
inline void weekendCalendar(Store& s, Date first, int days) {
    for (int i = 0; i < days; ++i) {
        const Date d = first.addDays(i);
        s.CalTable[static_cast<size_t>(i)] = {d.ymd(), d.weekday() == 1 || d.weekday() == 7 ? 1 : 0};
    }
    s.CalMax = days - 1;
    s.CalFirstYmd = s.CalTable[0].Ymd;
    s.CalLastYmd = s.CalTable[static_cast<size_t>(days - 1)].Ymd;
}

struct RowSpec {
    const char* duty;    // UTF-8
    const char* team;    // UTF-8
    const char* members;
};

inline TobData& addGroup(Store& s, const char* title, Date start, int interval, int unit, int holidayRule,
                         std::initializer_list<RowSpec> rows) {
    TobData& g = s.TobTable[static_cast<size_t>(s.TobCount++)];
    g.Title = S(title);
    g.StartDate = start;
    g.Interval = interval;
    g.CycleUnit = unit;
    g.HolidayRule = holidayRule;
    for (const RowSpec& r : rows) {
        const auto i = static_cast<size_t>(g.RowCount++);
        g.TobanNames[i] = S(r.duty);
        g.HanNames[i] = S(r.team);
        g.HanMembers[i] = r.members;
    }
    return g;
}

inline void addMembers(Store& s, std::initializer_list<const char*> names) {
    for (const char* n : names) s.MemTable[static_cast<size_t>(s.MemCount++)] = S(n);
}

// The reference group of these tests: starts Monday 2005-04-04, three rows whose teams H0, H1, H2
// hold members 1, 2 and 3.
inline TobData& exampleGroup(Store& s, int interval, int holidayRule) {
    return addGroup(s, "G", ymd(2005, 4, 4), interval, kUnitDays, holidayRule,
                    {{"D0", "H0", "1"}, {"D1", "H1", "2"}, {"D2", "H2", "3"}});
}

}  // namespace rotamint::test
