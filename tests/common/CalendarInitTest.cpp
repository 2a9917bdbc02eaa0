#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calendar/CalendarInit.h"

namespace rotamint {
namespace {

TEST(HolidayCsv, ReadsTheListAndStopsAtTheFirstMalformedLine) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<int32_t> days;
        int errorLine;
    };
    const Case cases[] = {
        {"header, CR LF", "date,name\r\n2026/1/1,a\r\n2026/12/31,b\r\n", {20260101, 20261231}, 0},
        {"LF, blank lines, BOM", "\xEF\xBB\xBFh,n\n\n2026/01/02,a\n \n", {20260102}, 0},
        {"no header", "2026/1/1,a\r\n2026/1/2,b", {20260101, 20260102}, 0},
        {"impossible date", "h,n\r\n2026/1/1,a\r\n2026/2/30,b\r\n", {}, 3},
        {"no comma", "h,n\r\n2026/1/1\r\n", {}, 2},
        {"hyphens", "h,n\r\n2026-1-1,a\r\n", {}, 2},
        {"month of three digits", "h,n\r\n2026/001/1,a\r\n", {}, 2},
        {"header only", "h,n\r\n", {}, 0},
    };
    for (const Case& c : cases) {
        const HolidayCsv csv = parseHolidayCsv(c.bytes);
        std::vector<int32_t> days;
        for (const Date d : csv.days) days.push_back(d.ymd());
        EXPECT_EQ(days, c.days) << c.name;
        EXPECT_EQ(csv.errorLine, c.errorLine) << c.name;
    }
}

TEST(FillCalendar, MarksWeekendsNationalAndListedDaysAcrossYears) {
    auto store = std::make_unique<Store>();
    Store& s = *store;
    const CalendarPlan plan{Date::fromCivil(2025, 12, 30), Date::fromCivil(2026, 1, 5), true, true,
                            {Date::fromCivil(2025, 12, 31), Date::fromCivil(2030, 1, 1)}};
    EXPECT_EQ(fillCalendar(s, plan), 4);  // 12-31 listed, 01-01 national, 01-03/04 weekend
    const std::vector<CalDay> want = {{20251230, 0}, {20251231, 1}, {20260101, 1}, {20260102, 0},
                                      {20260103, 1}, {20260104, 1}, {20260105, 0}};
    EXPECT_EQ(std::vector<CalDay>(s.CalTable.begin(), s.CalTable.begin() + 7), want);
    EXPECT_EQ(s.CalMax, 6);
    EXPECT_EQ(s.CalFirstYmd, 20251230);
    EXPECT_EQ(s.CalLastYmd, 20260105);
}

}  // namespace
}  // namespace rotamint
