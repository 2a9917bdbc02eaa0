/*
 * Checks the two steps that build a calendar: reading a holiday list from raw bytes, and filling
 * the store's day table from a plan. The parser gives either the dates or the number and text of
 * the first bad line. The plan carries such dates next to its range and switches, but the tests
 * here run each step by itself with dates of their own.
 */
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
        {"CR alone", "h,n\r2026/1/1,a\r\r2026/1/2,b\r", {20260101, 20260102}, 0},
        {"CR alone, a bad line", "h,n\r2026/1/1,a\r2026/1/32,b\r2026/1/3,c", {}, 3},
        {"CR LF, then CR alone", "h,n\r\n2026/1/1,a\r2026/1/2,b\n2026/1/3,c", {20260101, 20260102, 20260103}, 0},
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
    // Both ends of the range are included, giving seven entries, and the listed day in 2030 lies
    // outside it and must leave no trace. The return value counts holidays, not days written.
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

// A malformed line is quoted in a message: a 30 MB line must not become 30 MB of error text.
TEST(HolidayCsv, QuotesAtMostEightyCharactersOfAMalformedLine) {
    const std::string kyu = "\x8B\x78";  // 休, two bytes
    // The limit counts characters, not bytes: 80 two-byte characters keep all 160 bytes. In the
    // last case character 80 fills bytes 80 and 81, so a cut at 80 bytes would leave half of it.
    const struct {
        const char* name;
        std::string line, quoted;
    } cases[] = {
        {"short, whole", "2026/1/3 x", "2026/1/3 x"},
        {"eighty, whole", std::string(80, 'x'), std::string(80, 'x')},
        {"long, cut with an ellipsis", std::string(1 << 20, 'x'), std::string(80, 'x') + "\x81\x63"},
        {"two-byte characters count one", [&] { std::string s; for (int i = 0; i < 100; ++i) s += kyu; return s; }(),
         [&] { std::string s; for (int i = 0; i < 80; ++i) s += kyu; return s + "\x81\x63"; }()},
        {"cut after a lead byte's character, never inside it", std::string(79, 'x') + kyu + "yy",
         std::string(79, 'x') + kyu + "\x81\x63"},
    };
    for (const auto& c : cases) {
        // The header goes first because an unreadable first line would be skipped as one instead
        // of being reported.
        const HolidayCsv csv = parseHolidayCsv("h,n\r\n" + c.line + "\r\n");
        EXPECT_EQ(csv.errorLine, 2) << c.name;
        EXPECT_EQ(csv.errorText, c.quoted) << c.name;
    }
}

}  // namespace
}  // namespace rotamint
