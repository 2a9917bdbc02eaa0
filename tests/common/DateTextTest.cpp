// A date's text is written by hand for speed: it must equal the printf form for every date.
#include <gtest/gtest.h>

#include <cstdio>

#include "store/Date.h"

using namespace rotamint;

TEST(DateText, EqualsThePrintfFormForEveryKindOfDate) {
    auto printfForm = [](Date d, char sep) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d%c%02d%c%02d", d.year(), sep, d.month(), sep, d.day());
        return std::string(buf);
    };
    const Date first = Date::fromCivil(1, 1, 1), last = Date::fromCivil(9999, 12, 31);
    for (int32_t serial = first.serial(); serial <= last.serial(); serial += 7) {
        const Date d(serial);
        for (const char sep : {'/', '-'}) ASSERT_EQ(d.text(sep), printfForm(d, sep)) << serial;
    }
    for (const Date d : {first, last, Date::fromCivil(1899, 12, 30), Date::fromCivil(2024, 2, 29), Date::fromCivil(10000, 1, 1)})
        EXPECT_EQ(d.text('/'), printfForm(d, '/'));
}
