// The iCalendar writer makes the lines whose text is known without libical and shares what events
// share. Here its text is compared, byte for byte, with the calendar libical writes when every
// event is built the plain way (one icalcomponent per event, every property made afresh), over
// random folders, with the known lines on and off.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <cstdlib>
#include <memory>
#include <random>

#include "IcsCommand.h"
#include "text/Codec.h"
#include "text/ContentLines.h"

namespace rotamint::cli {
namespace {

// The calendar as libical writes it when asked for each event in full.
std::string plainIcs(const IcsRequest& r) {
    icalcomponent* cal = icalcomponent_vanew(ICAL_VCALENDAR_COMPONENT, icalproperty_new_version("2.0"),
                                             icalproperty_new_prodid("-//Rotamint//rotamint-cli//JA"),
                                             icalproperty_new_calscale("GREGORIAN"), nullptr);
    icaltimetype stamp = icaltime_null_time();
    stamp.year = r.stamp.date.year(), stamp.month = r.stamp.date.month(), stamp.day = r.stamp.date.day();
    stamp.hour = r.stamp.hour, stamp.minute = r.stamp.minute, stamp.second = r.stamp.second;
    stamp.zone = icaltimezone_get_utc_timezone();
    auto day = [](Date d) {
        icaltimetype t = icaltime_null_date();
        t.year = d.year(), t.month = d.month(), t.day = d.day();
        return t;
    };
    for (const DutyStretch& st : r.stretches) {
        const IcsEvent e = icsEvent(r.store, r.member, st);
        icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_property(event, icalproperty_new_uid(e.uid.c_str()));
        icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
        icalcomponent_add_property(event, icalproperty_new_dtstart(day(e.first)));
        icalcomponent_add_property(event, icalproperty_new_dtend(day(e.end)));
        icalcomponent_add_property(event, icalproperty_new_summary(e.summary.c_str()));
        icalcomponent_add_property(event, icalproperty_new_description(e.description.c_str()));
        icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
        icalcomponent_add_component(cal, event);
    }
    char* raw = icalcomponent_as_ical_string_r(cal);
    std::string text = raw;
    std::free(raw);
    icalcomponent_free(cal);
    return text;
}

// Texts that iCalendar escapes, two-byte characters, one long enough to fold by itself, and
// control characters that libical alone decides (rare, so that most folders need none).
const char* const kPieces[] = {"A", "掃除", "a,b", "x;y", "C:\\d", "鈴木 花子", "ー", "①", "～", "\\,;",
                               "寿限無寿限無五劫の擦り切れ海砂利水魚の水行末雲来末風来末食う寝る処に住む処", "", "Ab12",
                               "\t", "A", "掃除", "a,b", "x;y", "鈴木 花子", "ー", "Ab12", "\b\x01\x7f"};

struct RandomFolder {
    std::unique_ptr<Store> store = std::make_unique<Store>();
    int member = 0;
    Date from, to;
};

RandomFolder randomFolder(unsigned seed) {
    std::mt19937 rng(seed);
    auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto text = [&](int parts) {
        std::string s;
        for (int i = 0; i < parts; ++i) s += sj(kPieces[below(static_cast<int>(std::size(kPieces)))]);
        return s;
    };
    RandomFolder f;
    Store& s = *f.store;
    s.InitBlank(Date::fromCivil(2026, 12, 1));
    // A calendar of a few weeks to a year, now and then a day missing, weekends and some days off.
    Date d = Date::fromCivil(2018 + below(8), 1 + below(12), 1 + below(28));
    const int days = 20 + below(360);
    for (int i = 0; i < days; ++i, d = d.addDays(1 + (below(50) == 0))) {
        const bool off = d.weekday() == 1 || d.weekday() == 7 || below(15) == 0;
        s.CalTable[static_cast<size_t>(i)] = CalDay{d.ymd(), off ? 1 : 0};
    }
    s.CalMax = days - 1;
    s.CalFirstYmd = s.CalTable[0].Ymd;
    s.CalLastYmd = s.CalTable[static_cast<size_t>(days - 1)].Ymd;
    const Date firstDay = *Date::fromYmd(s.CalFirstYmd);

    s.MemCount = 1 + below(8);
    for (int m = 0; m < s.MemCount; ++m) s.MemTable[static_cast<size_t>(m)] = text(1 + below(3));
    s.TobCount = 1 + below(4);
    for (int gi = 0; gi < s.TobCount; ++gi) {
        TobData& g = s.TobTable[static_cast<size_t>(gi)];
        g.Title = text(1 + below(3));
        g.StartDate = firstDay.addDays(below(days + 30) - 30);
        g.Interval = 1 + below(4);
        g.CycleUnit = below(3) == 0 ? kUnitMonths : kUnitDays;
        g.HolidayRule = below(2);
        g.RowCount = 1 + below(6);
        for (int r = 0; r < g.RowCount; ++r) {
            const auto row = static_cast<size_t>(r);
            g.TobanNames[row] = below(6) == 0 ? "" : text(1 + below(2));
            g.HanNames[row] = text(1 + below(2));
            // Most teams hold the member asked for, so that most rows give events.
            std::string list = std::to_string(below(3) ? 1 : 1 + below(s.MemCount));
            for (int k = below(3); k > 0; --k) list += "," + std::to_string(1 + below(s.MemCount));
            g.HanMembers[row] = list;
        }
    }
    f.member = 0;
    const int a = below(days), b = below(days);
    f.from = *Date::fromYmd(s.CalTable[static_cast<size_t>(std::min(a, b))].Ymd);
    f.to = *Date::fromYmd(s.CalTable[static_cast<size_t>(std::max(a, b))].Ymd);
    return f;
}

class IcsWriter : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(loadIcal(), ""); }
};

TEST_F(IcsWriter, EqualsLibicalsPlainCalendarOverRandomFolders) {
    const IcsPaths paths[] = {{true}, {false}};
    const DateTime stamp{Date::fromCivil(2024, 5, 6), 7, 8, 9};
    size_t events = 0, folded = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const RandomFolder f = randomFolder(seed);
        const auto stretches = memberStretches(*f.store, f.member, f.from, f.to);
        const IcsRequest request{*f.store, f.member, stretches, f.from, f.to, stamp};
        const std::string plain = plainIcs(request);
        events += stretches.size();
        folded += plain.find("\r\n ") != std::string::npos;
        for (const IcsPaths path : paths) {
            SCOPED_TRACE(std::string("known lines ") + (path.knownLines ? "on" : "off"));
            std::string text;
            appendIcs(text, request, {}, path);
            // libical folds by rules of its own (a long value may even break right after the
            // property's name); the writer folds every line by the rule of text/ContentLines.h.
            // So libical's text with its folds redone by that rule.
            ASSERT_EQ(text, foldContentLines(unfoldContentLines(plain)));
            // The same events handed over one by one, as the board's group feeds hand theirs.
            std::vector<IcsEvent> given;
            for (const DutyStretch& st : stretches) given.push_back(icsEvent(*f.store, f.member, st));
            std::string eventsText;
            appendIcsEvents(eventsText, given, stamp, path);
            ASSERT_EQ(eventsText, text);
        }
        // Written in pieces, the same text.
        std::string pieces, text;
        appendIcs(text, request, [&](std::string& piece) {
            pieces += piece;
            piece.clear();
        });
        ASSERT_EQ(pieces + text, foldContentLines(unfoldContentLines(plain)));
    }
    // The random folders reach what the tables are for.
    EXPECT_GT(events, 2000u);
    EXPECT_GT(folded, 10u);
}

TEST_F(IcsWriter, AMissingLibraryIsAMessageAndLeavesTheLoadedOneInPlace) {
    const struct {
        const char* soname;
        const char* says;
    } cases[] = {
        {"libical.so.999", "libical.so.999"},                     // not installed
        {"libc.so.6", "icalcomponent_vanew is missing from libc.so.6"},  // not libical
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.soname);
        const std::string error = loadIcal(c.soname);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // The library loaded before still writes.
    const auto s = std::make_unique<Store>();
    s->InitBlank(Date::fromCivil(2026, 12, 1));
    std::string text;
    appendIcs(text, {*s, 0, {}, Date::fromCivil(2026, 1, 1), Date::fromCivil(2026, 1, 1), {}});
    EXPECT_EQ(text, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Rotamint//rotamint-cli//JA\r\nCALSCALE:GREGORIAN\r\n"
                    "END:VCALENDAR\r\n");
}

}  // namespace
}  // namespace rotamint::cli
