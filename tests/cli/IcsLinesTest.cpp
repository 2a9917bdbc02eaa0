// The lines the iCalendar writer makes without libical, each against what libical writes for the
// same value: every byte, every CP932 character, random and hostile texts, boundary years.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <cstdlib>
#include <random>
#include <string>

#include "ics/IcsLines.h"
#include "text/Codec.h"
#include "text/ContentLines.h"

namespace rotamint {
namespace {

std::string owned(char* raw) {
    std::string text = raw ? raw : "";
    std::free(raw);
    return text;
}

std::string libicalText(const std::string& utf8) {
    icalvalue* v = icalvalue_new_text(utf8.c_str());
    std::string text = owned(icalvalue_as_ical_string_r(v));
    icalvalue_free(v);
    return text;
}

// A property's line as libical writes it, with its folds redone by the writer's rule.
std::string libicalLine(icalproperty* p) {
    std::string line = owned(icalproperty_as_ical_string_r(p));
    icalproperty_free(p);
    return foldContentLines(unfoldContentLines(line));
}

// The value of a text, or the texts around one byte, as appendKnownText gives it: libical's, or
// refused; a refused text is one with a byte of the set that libical decides alone.
void expectLibicals(const std::string& utf8) {
    std::string known = "x";  // appended to, not replaced
    if (!appendKnownText(known, utf8)) {
        EXPECT_EQ(known, "x");
        return;
    }
    ASSERT_EQ(known.substr(1), libicalText(utf8)) << testing::PrintToString(utf8);
    for (const auto& [name, make] : {std::pair{"SUMMARY", &icalproperty_new_summary},
                                     std::pair{"DESCRIPTION", &icalproperty_new_description},
                                     std::pair{"UID", &icalproperty_new_uid}}) {
        std::string line = std::string(name) + ":" + known.substr(1);
        ASSERT_EQ(foldContentLines(line + "\n"), libicalLine(make(utf8.c_str()))) << name;
    }
}

TEST(IcsLines, TextIsEscapedAsLibicalEscapesItForEveryByte) {
    int refused = 0;
    for (int b = 1; b < 256; ++b) {
        SCOPED_TRACE("byte " + std::to_string(b));
        const std::string c(1, static_cast<char>(b));
        for (const std::string& text : {c, "a" + c + "b", c + c + "," + c})
            expectLibicals(text);
        std::string out;
        refused += !appendKnownText(out, c);
    }
    // The controls but tab and LF, and DEL: what libical drops or may drop is asked of it.
    EXPECT_EQ(refused, 31 - 2 + 1);
    std::string out;
    EXPECT_FALSE(appendKnownText(out, std::string("a\0b", 3)));  // libical ends the text at NUL
}

// Every character of CP932 (and the bytes that are none) in UTF-8, as the writer converts titles
// and names: taken as libical takes it, and known exactly when its Shift_JIS bytes say so.
TEST(IcsLines, EveryShiftJisCharacterConvertsToTextTakenAsLibicalTakesIt) {
    std::string all;
    for (int lead = 0; lead < 256; ++lead) {
        const std::string single(1, static_cast<char>(lead));
        std::string out;
        EXPECT_EQ(appendKnownText(out, toUtf8(single)), knownShiftJisText(single)) << lead;
        for (int trail = 0; trail < 256; ++trail) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string utf8 = toUtf8(pair);
            out.clear();
            if (knownShiftJisText(pair)) {
                ASSERT_TRUE(appendKnownText(out, utf8)) << lead << " " << trail;
            }
            if (lead >= 0x81 && lead != 0xA0 && lead < 0xFD && trail >= 0x40 && trail != 0x7F) all += pair;
        }
    }
    const std::string utf8 = toUtf8(all);
    std::string known;
    ASSERT_TRUE(appendKnownText(known, utf8));
    EXPECT_EQ(known, libicalText(utf8));
}

TEST(IcsLines, RandomAndHostileTextsAreEscapedAsLibicalEscapesThem) {
    const char* const pieces[] = {"\\", ";", ",", "\n", "\t", ":", "\"", "\\n", "\\,", "掃除", "鈴木 花子", "①", "～",
                                  "ー", "a", " ", "\r", "\x01", "\x7F", "寿限無寿限無五劫の擦り切れ海砂利水魚の水行末雲来末"};
    std::mt19937 rng(20270103);
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        for (int k = static_cast<int>(rng() % 12); k > 0; --k) text += pieces[rng() % std::size(pieces)];
        // Random bytes, now and then: not UTF-8 at all.
        if (i % 5 == 0) text += static_cast<char>(0x80 + rng() % 0x80);
        expectLibicals(text);
        // And the Shift_JIS rule on random bytes.
        std::string sjis;
        for (int k = static_cast<int>(rng() % 8); k > 0; --k) sjis += static_cast<char>(rng() % 256);
        std::string out;
        if (knownShiftJisText(sjis)) {
            EXPECT_TRUE(appendKnownText(out, toUtf8(sjis))) << testing::PrintToString(sjis);
        }
    }
}

icaltimetype libicalDate(Date d) {
    icaltimetype t = icaltime_null_date();
    t.year = d.year(), t.month = d.month(), t.day = d.day();
    return t;
}

TEST(IcsLines, DatesAndTheStampAreWrittenAsLibicalWritesThem) {
    // Every 13th day of the years taken, every day of two years, and the ends.
    std::vector<Date> days{Date::fromCivil(2999, 12, 31), Date::fromCivil(2000, 2, 29)};
    for (Date d = Date::fromCivil(1000, 1, 1); d <= Date::fromCivil(2999, 12, 31); d = d.addDays(13)) days.push_back(d);
    for (Date d = Date::fromCivil(2028, 1, 1); d <= Date::fromCivil(2029, 12, 31); d = d.addDays(1)) days.push_back(d);
    for (const Date d : days) {
        SCOPED_TRACE(d.text());
        std::string start, end;
        ASSERT_TRUE(appendDateLine(start, "DTSTART", d));
        ASSERT_TRUE(appendDateLine(end, "DTEND", d));
        EXPECT_EQ(start, libicalLine(icalproperty_new_dtstart(libicalDate(d))));
        EXPECT_EQ(end, libicalLine(icalproperty_new_dtend(libicalDate(d))));
    }
    // libical writes 0001-01-01 as a date-time and no date from 3001 on: days out of the years
    // taken are asked of it.
    std::string out;
    for (const Date d : {Date::fromCivil(999, 12, 31), Date::fromCivil(3000, 1, 1), Date::fromCivil(1, 1, 1),
                         Date::fromCivil(9999, 1, 1)}) {
        EXPECT_FALSE(appendDateLine(out, "DTSTART", d)) << d.text();
        EXPECT_EQ(out, "");
    }

    const DateTime stamps[] = {{Date::fromCivil(2027, 1, 3), 4, 5, 6}, {Date::fromCivil(1000, 1, 1), 0, 0, 0},
                               {Date::fromCivil(2999, 12, 31), 23, 59, 59}, {Date::fromCivil(1999, 12, 31), 12, 0, 9}};
    for (const DateTime& s : stamps) {
        SCOPED_TRACE(s.text());
        icaltimetype t = icaltime_null_time();
        t.year = s.date.year(), t.month = s.date.month(), t.day = s.date.day();
        t.hour = s.hour, t.minute = s.minute, t.second = s.second;
        t.zone = icaltimezone_get_utc_timezone();
        std::string line;
        ASSERT_TRUE(appendStampLine(line, s));
        EXPECT_EQ(line, libicalLine(icalproperty_new_dtstamp(t)));
    }
    for (const DateTime& s : {DateTime{Date::fromCivil(2027, 1, 3), 24, 0, 0}, DateTime{Date::fromCivil(2027, 1, 3), 0, 60, 0},
                              DateTime{Date::fromCivil(2027, 1, 3), 0, 0, 60}, DateTime{Date::fromCivil(2027, 1, 3), -1, 0, 0},
                              DateTime{Date::fromCivil(3000, 1, 1), 0, 0, 0}, DateTime{Date::fromCivil(999, 12, 31), 0, 0, 0}}) {
        EXPECT_FALSE(appendStampLine(out, s)) << s.text();
        EXPECT_EQ(out, "");
    }
}

TEST(IcsLines, TheCalendarsOwnLinesAreLibicals) {
    icalcomponent* cal = icalcomponent_vanew(ICAL_VCALENDAR_COMPONENT, icalproperty_new_version("2.0"),
                                             icalproperty_new_prodid("-//Rotamint//rotamint-cli//JA"),
                                             icalproperty_new_calscale("GREGORIAN"), nullptr);
    EXPECT_EQ(owned(icalcomponent_as_ical_string_r(cal)), std::string(kIcsCalendarHead) + std::string(kIcsCalendarEnd));
    icalcomponent_free(cal);
    EXPECT_EQ(libicalLine(icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT)), kIcsTranspLine);
}

}  // namespace
}  // namespace rotamint
