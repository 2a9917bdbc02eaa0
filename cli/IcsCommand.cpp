// rotamint-cli ics: a member's duties as an iCalendar file (RFC 5545), built with libical.
#include <dlfcn.h>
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

// libical (and the ICU it brings) is loaded only when a file is exported: linked into the program
// it cost every command several milliseconds of start-up, as much as reading the data files.
struct Ical {
#define ROTAMINT_ICAL_FUNCTIONS(X)                                                                          \
    X(icalcomponent_vanew) X(icalcomponent_new) X(icalcomponent_free) X(icalcomponent_add_property)         \
    X(icalcomponent_add_component) X(icalcomponent_as_ical_string_r) X(icalproperty_new_version)            \
    X(icalproperty_new_prodid) X(icalproperty_new_calscale) X(icalproperty_new_uid) X(icalproperty_new_dtstamp) \
    X(icalproperty_new_dtstart) X(icalproperty_new_dtend) X(icalproperty_new_summary)                       \
    X(icalproperty_new_description) X(icalproperty_new_transp) X(icaltime_null_date) X(icaltime_null_time)  \
    X(icaltimezone_get_utc_timezone)
#define ROTAMINT_ICAL_POINTER(name) decltype(&::name) name = nullptr;
    ROTAMINT_ICAL_FUNCTIONS(ROTAMINT_ICAL_POINTER)
#undef ROTAMINT_ICAL_POINTER
    void* handle = nullptr;

    // Empty error when every function was found.
    std::string load() {
        handle = ::dlopen(ROTAMINT_LIBICAL_SONAME, RTLD_LAZY | RTLD_LOCAL);
        if (!handle) return ::dlerror();
#define ROTAMINT_ICAL_LOOKUP(name)                                               \
    name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));          \
    if (!name) return std::string(#name) + " is missing from " ROTAMINT_LIBICAL_SONAME;
        ROTAMINT_ICAL_FUNCTIONS(ROTAMINT_ICAL_LOOKUP)
#undef ROTAMINT_ICAL_LOOKUP
        return {};
    }
};

Ical ical;

struct ComponentFree {
    void operator()(icalcomponent* c) const { ical.icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

icaltimetype dateValue(Date d) {
    icaltimetype t = ical.icaltime_null_date();
    t.year = d.year();
    t.month = d.month();
    t.day = d.day();
    return t;
}

icaltimetype stampValue(const DateTime& now) {
    icaltimetype t = ical.icaltime_null_time();
    t.year = now.date.year();
    t.month = now.date.month();
    t.day = now.date.day();
    t.hour = now.hour;
    t.minute = now.minute;
    t.second = now.second;
    t.zone = ical.icaltimezone_get_utc_timezone();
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

    if (const std::string error = ical.load(); !error.empty()) {
        *ctx.err << "rotamint-cli: cannot load libical (" << error << "): install the package libical3\n";
        return kFailure;
    }
    // Each event is made, written and freed in turn: one tree of thousands of events (a year at
    // full capacity holds about 15000) cost more in allocations than the events themselves.
    // libical folds by its own rule; every line is folded again here so that the 75-octet limit
    // and the UTF-8 boundaries hold whatever the library version does.
    std::string text;
    text.reserve(512 + stretches.size() * 480);
    auto append = [&](char* raw) {
        if (!raw) return;
        text += foldContentLines(unfoldContentLines(raw));
        std::free(raw);
    };
    {
        Component head{ical.icalcomponent_vanew(ICAL_VCALENDAR_COMPONENT, ical.icalproperty_new_version("2.0"),
                                                ical.icalproperty_new_prodid("-//Rotamint//rotamint-cli//JA"),
                                                ical.icalproperty_new_calscale("GREGORIAN"), nullptr)};
        char* raw = ical.icalcomponent_as_ical_string_r(head.get());
        std::string calendar = raw ? raw : "";
        std::free(raw);
        // The calendar's own lines, without its END line: the events go in between.
        const size_t end = calendar.rfind("END:VCALENDAR");
        text += foldContentLines(unfoldContentLines(calendar.substr(0, end)));
    }
    const icaltimetype dtstamp = stampValue(stamp);
    for (size_t i = 0; i < stretches.size(); ++i) {
        const DutyStretch& st = stretches[i];
        const TobData& g = s.TobTable[at(st.group)];
        const std::string summary = toUtf8("[" + g.Title + "] " + g.TobanNames[at(st.row)]);
        const std::string uid = uidOf(s, member, st);
        Component ev{ical.icalcomponent_new(ICAL_VEVENT_COMPONENT)};
        ical.icalcomponent_add_property(ev.get(), ical.icalproperty_new_uid(uid.c_str()));
        ical.icalcomponent_add_property(ev.get(), ical.icalproperty_new_dtstamp(dtstamp));
        ical.icalcomponent_add_property(ev.get(), ical.icalproperty_new_dtstart(dateValue(st.first)));
        ical.icalcomponent_add_property(ev.get(), ical.icalproperty_new_dtend(dateValue(st.last.addDays(1))));
        ical.icalcomponent_add_property(ev.get(), ical.icalproperty_new_summary(summary.c_str()));
        ical.icalcomponent_add_property(ev.get(), ical.icalproperty_new_description(descriptions[i].c_str()));
        ical.icalcomponent_add_property(ev.get(), ical.icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
        append(ical.icalcomponent_as_ical_string_r(ev.get()));
    }
    text += "END:VCALENDAR\r\n";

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
