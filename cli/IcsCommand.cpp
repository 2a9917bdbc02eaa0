// rotamint-cli ics: a member's duties as an iCalendar file (RFC 5545), built with libical.
#include <libical/ical.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>

#include "Clock.h"
#include "Codec.h"
#include "ContentLines.h"
#include "DutyRange.h"
#include "RangeCommands.h"
#include "TeamMembers.h"
#include "TextFile.h"
#include "UserError.h"

namespace rotamint::cli {
namespace {

size_t at(int i) { return static_cast<size_t>(i); }

struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

icaltimetype dateValue(Date d) {
    icaltimetype t = icaltime_null_date();
    t.year = d.year();
    t.month = d.month();
    t.day = d.day();
    return t;
}

icaltimetype stampValue(const DateTime& now) {
    icaltimetype t = icaltime_null_time();
    t.year = now.date.year();
    t.month = now.date.month();
    t.day = now.date.day();
    t.hour = now.hour;
    t.minute = now.minute;
    t.second = now.second;
    t.zone = icaltimezone_get_utc_timezone();
    return t;
}

DateTime utcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto day = floor<days>(now);
    const hh_mm_ss hms{floor<seconds>(now - day)};
    const year_month_day ymd{day};
    return {Date::fromCivil(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                            static_cast<int>(static_cast<unsigned>(ymd.day()))),
            static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
            static_cast<int>(hms.seconds().count())};
}

// FNV-1a over the texts that name the event: the same member, duty, team and first day always
// give the same UID, whatever range was asked for.
std::string uidOf(const Store& s, int member, const DutyStretch& st) {
    const TobData& g = s.TobTable[at(st.group)];
    uint64_t h = 1469598103934665603ULL;
    auto mix = [&](std::string_view bytes) {
        for (const char c : bytes) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ULL;
        }
        h ^= 0xFF;  // a separator no Shift_JIS text holds
        h *= 1099511628211ULL;
    };
    mix(s.MemTable[at(member)]);
    mix(g.Title);
    mix(g.TobanNames[at(st.row)]);
    mix(g.HanNames[at(st.team)]);
    mix(std::to_string(st.row) + "," + std::to_string(st.team));
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return std::to_string(st.first.ymd()) + "-" + hex + "@rotamint";
}

std::string teamDescription(const Store& s, const DutyStretch& st) {
    const TobData& g = s.TobTable[at(st.group)];
    std::string names;
    forEachMemberNumber(g, st.team, [&](int64_t n) {
        if (!names.empty()) names += sj("、");
        appendMemberName(names, s, n);
    });
    return toUtf8(sj("班: ") + g.HanNames[at(st.team)] + "\n" + sj("メンバー: ") + names);
}

}  // namespace

int runIcs(Context& ctx, const std::string& memberText, Date from, Date to, const std::string& nowText,
           const std::string& output) {
    DateTime stamp = utcNow();
    if (!nowText.empty()) {
        const auto t = parseDateTime(nowText);
        if (!t) throw UsageError{"--now " + nowText + " is not a time stamp: write \"YYYY/MM/DD HH:NN:SS\""};
        stamp = *t;
    }
    if (!ctx.loadAll()) return kFailure;
    const Store& s = *ctx.store;
    const int member = memberArgument(ctx, memberText);
    checkRangeInCalendar(s, from, to);

    std::vector<DutyStretch> stretches;
    std::vector<std::string> descriptions;
    try {
        stretches = memberStretches(s, member, from, to);
        for (const DutyStretch& st : stretches) descriptions.push_back(teamDescription(s, st));
    } catch (const UserError& e) {
        ctx.printText(*ctx.err, e.text());
        *ctx.err << '\n';
        return kFailure;
    }

    Component cal{icalcomponent_vanew(ICAL_VCALENDAR_COMPONENT, icalproperty_new_version("2.0"),
                                      icalproperty_new_prodid("-//Rotamint//rotamint-cli//JA"),
                                      icalproperty_new_calscale("GREGORIAN"), nullptr)};
    const icaltimetype dtstamp = stampValue(stamp);
    for (size_t i = 0; i < stretches.size(); ++i) {
        const DutyStretch& st = stretches[i];
        const TobData& g = s.TobTable[at(st.group)];
        const std::string summary = toUtf8("[" + g.Title + "] " + g.TobanNames[at(st.row)]);
        const std::string uid = uidOf(s, member, st);
        icalcomponent* ev = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_property(ev, icalproperty_new_uid(uid.c_str()));
        icalcomponent_add_property(ev, icalproperty_new_dtstamp(dtstamp));
        icalcomponent_add_property(ev, icalproperty_new_dtstart(dateValue(st.first)));
        icalcomponent_add_property(ev, icalproperty_new_dtend(dateValue(st.last.addDays(1))));
        icalcomponent_add_property(ev, icalproperty_new_summary(summary.c_str()));
        icalcomponent_add_property(ev, icalproperty_new_description(descriptions[i].c_str()));
        icalcomponent_add_property(ev, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
        icalcomponent_add_component(cal.get(), ev);
    }
    char* raw = icalcomponent_as_ical_string_r(cal.get());
    // libical folds by its own rule; the lines are folded again here so that the 75-octet limit
    // and the UTF-8 boundaries hold whatever the library version does.
    const std::string text = foldContentLines(unfoldContentLines(raw ? raw : ""));
    std::free(raw);

    if (output.empty()) {
        ctx.out->write(text.data(), static_cast<std::streamsize>(text.size()));
        return kOk;
    }
    std::string error;
    if (!writeFileAtomically(output, text, error)) {
        *ctx.err << "rotamint-cli: cannot write " << output << " (" << error << "): check the folder exists\n";
        return kFailure;
    }
    return kOk;
}

}  // namespace rotamint::cli
