#include "ics/IcsWriter.h"

#include <dlfcn.h>
#include <libical/ical.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "rotation/TeamMembers.h"
#include "text/Codec.h"
#include "text/ContentLines.h"
#include "ics/IcsLines.h"

namespace rotamint {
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
    X(icaltimezone_get_utc_timezone) X(icalproperty_as_ical_string_r) X(icalproperty_free)                 \
    X(icalvalue_new_text) X(icalvalue_as_ical_string_r) X(icalvalue_free)
#define ROTAMINT_ICAL_POINTER(name) decltype(&::name) name = nullptr;
    ROTAMINT_ICAL_FUNCTIONS(ROTAMINT_ICAL_POINTER)
#undef ROTAMINT_ICAL_POINTER
    void* handle = nullptr;

    // Empty error when every function was found.
    std::string load(const char* soname) {
        handle = ::dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
        if (!handle) {
            const char* error = ::dlerror();
            return error ? error : std::string(soname) + " cannot be loaded";
        }
#define ROTAMINT_ICAL_LOOKUP(name)                                               \
    name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));          \
    if (!name) return std::string(#name) + " is missing from " + soname;
        ROTAMINT_ICAL_FUNCTIONS(ROTAMINT_ICAL_LOOKUP)
#undef ROTAMINT_ICAL_LOOKUP
        return {};
    }
};

Ical ical;
std::mutex icalLoading;  // the board's threads may ask for it at once

// Loads libical for a line only it can write (or one the caller wants from it).
void needIcal() {
    std::lock_guard lock(icalLoading);
    if (ical.handle) return;
    Ical loaded;
    std::string error = loaded.load(ROTAMINT_LIBICAL_SONAME);
    if (!error.empty()) {
        if (loaded.handle) ::dlclose(loaded.handle);
        throw IcalUnavailable(error);
    }
    ical = loaded;
}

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

}  // namespace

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

namespace {

// FNV-1a over the texts that name the event: the same member, duty and team always give the
// same hash, and with the first day the same UID, whatever range was asked for. The member's
// name and the group's title come first, so that a writer works them out once per group.
constexpr uint64_t kFnvPrime = 1099511628211ULL;
uint64_t mixed(uint64_t h, std::string_view bytes) {
    for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * kFnvPrime;
    return (h ^ 0xFF) * kFnvPrime;  // a separator no Shift_JIS text holds
}

uint64_t uidHashOfGroup(const Store& s, int member, int group) {
    return mixed(mixed(1469598103934665603ULL, s.MemTable[at(member)]), s.TobTable[at(group)].Title);
}

uint64_t uidHash(const Store& s, uint64_t ofGroup, const DutyStretch& st) {
    const TobData& g = s.TobTable[at(st.group)];
    uint64_t h = mixed(mixed(ofGroup, g.TobanNames[at(st.row)]), g.HanNames[at(st.team)]);
    char buf[32];
    char* w = std::to_chars(buf, buf + 12, st.row).ptr;
    *w++ = ',';
    w = std::to_chars(w, buf + 24, st.team).ptr;
    h = mixed(h, std::string_view(buf, static_cast<size_t>(w - buf)));
    if (st.covering) {
        h = mixed(h, "cover");  // a day covered for someone is another event than one's own
        for (const int64_t n : st.coveredFor) h = mixed(h, memberNameText(s, n));
    }
    return h;
}

// A hash as the 16 hex digits of a UID.
using HashDigits = std::array<char, 16>;
HashDigits hexDigits(uint64_t hash) {
    HashDigits digits;
    for (size_t i = 0; i < 16; ++i) digits[15 - i] = "0123456789abcdef"[(hash >> (4 * i)) & 0xF];
    return digits;
}

// "YYYYMMDD-<16 hex digits>@rotamint", appended to out.
void appendUid(std::string& out, Date first, const HashDigits& hash) {
    char buf[48];
    char* w = std::to_chars(buf, buf + 16, first.ymd()).ptr;
    *w++ = '-';
    w = std::copy(hash.begin(), hash.end(), w);
    constexpr std::string_view kDomain = "@rotamint";
    w = std::copy(kDomain.begin(), kDomain.end(), w);
    out.append(buf, static_cast<size_t>(w - buf));
}

std::string teamDescription(const Store& s, const DutyStretch& st) {
    static const std::string comma = sj("、"), team = sj("班: "), members = sj("メンバー: ");
    const TobData& g = s.TobTable[at(st.group)];
    std::string names;
    forEachMemberNumber(g, st.team, [&](int64_t n) {
        if (!names.empty()) names += comma;
        appendMemberName(names, s, n);
    });
    return toUtf8(team + g.HanNames[at(st.team)] + "\n" + members + names);
}

// "[title] duty", and for a day in someone's place "[title] duty（佐藤 健 の代理）", as the views
// write it.
std::string summaryText(const Store& s, const DutyStretch& st) {
    const TobData& g = s.TobTable[at(st.group)];
    std::string text = "[" + g.Title + "] " + g.TobanNames[at(st.row)];
    if (st.covering) {
        text += sj("（");
        for (size_t i = 0; i < st.coveredFor.size(); ++i) {
            if (i > 0) text += sj("・");
            appendMemberName(text, s, st.coveredFor[i]);
        }
        text += sj(" の代理）");
    }
    return toUtf8(text);
}

// A property's content lines as libical writes them, folded again here so that the 75-octet
// limit and the UTF-8 boundaries hold whatever the library version does. Frees the property.
std::string propertyLines(icalproperty* p) {
    char* raw = ical.icalproperty_as_ical_string_r(p);
    ical.icalproperty_free(p);
    if (!raw) return {};
    std::string lines = foldContentLines(unfoldContentLines(raw));
    std::free(raw);
    return lines;
}

// The line of a TEXT property ("SUMMARY", "DESCRIPTION", "UID"): "NAME:" and the value as
// libical escapes it when the escaping of every byte is known (ics/IcsLines.h), else libical's
// own line. `make` is only called (and libical loaded) for the second.
template <class Make>
std::string textLine(std::string_view name, std::string_view utf8, bool known, Make make) {
    if (known) {
        std::string line;
        line.reserve(name.size() + utf8.size() + utf8.size() / 8 + 2);
        line.append(name).append(":");
        if (appendKnownText(line, utf8)) {
            line += '\n';
            return foldContentLines(line);
        }
    }
    needIcal();
    return propertyLines(make());
}

using DateProperty = decltype(&::icalproperty_new_dtstart) Ical::*;

std::string dateLine(std::string_view name, Date day, bool known, DateProperty make) {
    std::string line;
    if (known && appendDateLine(line, name, day)) return line;
    needIcal();
    return propertyLines((ical.*make)(dateValue(day)));
}

std::string stampLine(const DateTime& stamp, bool known) {
    std::string line;
    if (known && appendStampLine(line, stamp)) return line;
    needIcal();
    return propertyLines(ical.icalproperty_new_dtstamp(stampValue(stamp)));
}

std::string transpLine(bool known) {
    if (known) return std::string(kIcsTranspLine);
    needIcal();
    return propertyLines(ical.icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
}

// The calendar's own lines (VERSION, PRODID, CALSCALE) as libical writes them, without its END
// line: the events go in between.
std::string calendarHead(bool known) {
    if (known) return std::string(kIcsCalendarHead);
    needIcal();
    Component head{ical.icalcomponent_vanew(ICAL_VCALENDAR_COMPONENT, ical.icalproperty_new_version("2.0"),
                                            ical.icalproperty_new_prodid("-//Rotamint//rotamint-cli//JA"),
                                            ical.icalproperty_new_calscale("GREGORIAN"), nullptr)};
    char* raw = ical.icalcomponent_as_ical_string_r(head.get());
    std::string calendar = raw ? raw : "";
    std::free(raw);
    const size_t end = calendar.rfind("END:VCALENDAR");
    return foldContentLines(unfoldContentLines(calendar.substr(0, end)));
}

// Writes the VEVENTs of one member, property by property as a VEVENT component writes them and
// in the same order. Lines are written straight into the text; what events share is made once:
// the time stamp and transparency for all, the escaped title and the UID hash's start per group,
// a description per team. Before the first event, prepare loads libical when a line needs it,
// so that a libical that cannot be loaded is reported before any output.
class EventWriter {
public:
    EventWriter(const Store& s, int member, const DateTime& stamp, IcsPaths paths)
        : s_(s), member_(member), known_(paths.knownLines), stamp_(stamp) {}

    // Loads libical (IcalUnavailable) when a line of these stretches is not known beforehand,
    // and makes the lines that events share (the descriptions, the escaped titles).
    void prepare(std::span<const DutyStretch> stretches) {
        bool ask = !known_ || !appendStampLine(line_, stamp_);
        for (const DutyStretch& st : stretches) {
            const TobData& g = s_.TobTable[at(st.group)];
            ask = ask || !groupOf(st.group).titleKnown || !knownDay(st.first) || !knownDay(st.last.addDays(1)) ||
                  !knownShiftJisText(g.TobanNames[at(st.row)]);
            for (const int64_t n : st.coveredFor) ask = ask || !knownShiftJisText(memberNameText(s_, n));
            description(st);  // loads libical itself when it needs it
        }
        line_.clear();
        if (ask) needIcal();
        dtstamp_ = stampLine(stamp_, known_);
        transp_ = transpLine(known_);
    }

    void append(std::string& text, const DutyStretch& st) {
        Group& group = groupOf(st.group);
        text += "BEGIN:VEVENT\r\n";
        appendUidLine(text, group, st);
        text += dtstamp_;
        appendDate(text, start_, "DTSTART", st.first, &Ical::icalproperty_new_dtstart);
        appendDate(text, end_, "DTEND", st.last.addDays(1), &Ical::icalproperty_new_dtend);
        appendSummary(text, group, st);
        text += description(st);
        text += transp_;
        text += "END:VEVENT\r\n";
    }

private:
    struct Group {
        bool ready = false;
        bool titleKnown = false;
        uint64_t uidHash = 0;  // the hash of the member and the title
        std::string title;     // "[title] " as libical escapes it (titleKnown)
    };

    Group& groupOf(int gi) {
        Group& group = groups_[at(gi)];
        if (group.ready) return group;
        group.ready = true;
        group.uidHash = uidHashOfGroup(s_, member_, gi);
        group.titleKnown = known_ && appendKnownText(group.title, toUtf8("[" + s_.TobTable[at(gi)].Title + "] "));
        return group;
    }

    // Every UID has one form (date digits, 16 hex digits, "@rotamint"): nothing in it is escaped
    // and its line (38 octets) is never folded.
    void appendUidLine(std::string& text, const Group& group, const DutyStretch& st) {
        const HashDigits digits = hexDigits(uidHash(s_, group.uidHash, st));
        if (known_) {
            text += "UID:";
            appendUid(text, st.first, digits);
            text += "\r\n";
            return;
        }
        std::string uid;
        appendUid(uid, st.first, digits);
        text += propertyLines(ical.icalproperty_new_uid(uid.c_str()));
    }

    // The stretches come by first day, so the day of the event before is mostly this one's.
    struct DayLine {
        bool made = false;
        Date day;
        std::string line;
    };
    void appendDate(std::string& text, DayLine& last, std::string_view name, Date day, DateProperty make) {
        if (!last.made || last.day != day) {
            last.line.clear();
            if (!known_ || !appendDateLine(last.line, name, day)) last.line = dateLine(name, day, false, make);
            last.made = true;
            last.day = day;
        }
        text += last.line;
    }

    // "[title] duty", and for a covering stretch the names it covers.
    void appendSummary(std::string& text, const Group& group, const DutyStretch& st) {
        if (group.titleKnown && !st.covering) {
            if (const std::string* duty = knownDuty(s_.TobTable[at(st.group)].TobanNames[at(st.row)])) {
                line_.assign("SUMMARY:").append(group.title).append(*duty);
                appendFoldedLine(text, line_);
                return;
            }
        }
        const std::string summary = summaryText(s_, st);
        text += textLine("SUMMARY", summary, known_, [&] { return ical.icalproperty_new_summary(summary.c_str()); });
    }

    // A duty name as libical escapes it, or null when libical must: the same names stand in many
    // groups, and each is converted once.
    const std::string* knownDuty(const std::string& cp932) {
        auto [it, fresh] = duties_.try_emplace(cp932);
        if (fresh) it->second.known = appendKnownText(it->second.text, toUtf8(cp932));
        return it->second.known ? &it->second.text : nullptr;
    }

    const std::string& description(const DutyStretch& st) {
        std::string& line = descriptions_[st.group * kRowSlots + st.team];
        if (line.empty()) {
            const std::string text = teamDescription(s_, st);
            line = textLine("DESCRIPTION", text, known_,
                            [&] { return ical.icalproperty_new_description(text.c_str()); });
        }
        return line;
    }

    const Store& s_;
    const int member_;
    const bool known_;
    const DateTime stamp_;
    std::string dtstamp_, transp_;
    std::array<Group, kGroupSlots> groups_;
    std::unordered_map<int, std::string> descriptions_;  // by group * kRowSlots + team: a member is in few teams
    std::string line_;  // an unfolded line being made
    struct KnownText {
        bool known = false;
        std::string text;
    };
    std::unordered_map<std::string_view, KnownText> duties_;  // by the store's own text
    DayLine start_, end_;
};

}  // namespace

std::string loadIcal(const char* soname) {
    std::lock_guard lock(icalLoading);
    // Loaded into a copy, so that a failed try leaves a library loaded before in place.
    Ical loaded;
    std::string error = loaded.load(soname ? soname : ROTAMINT_LIBICAL_SONAME);
    if (error.empty()) ical = loaded;
    else if (loaded.handle) ::dlclose(loaded.handle);
    return error;
}

IcsEvent icsEvent(const Store& s, int member, const DutyStretch& st) {
    std::string uid;
    appendUid(uid, st.first, hexDigits(uidHash(s, uidHashOfGroup(s, member, st.group), st)));
    return {std::move(uid), summaryText(s, st), teamDescription(s, st), st.first, st.last.addDays(1)};
}

void appendIcs(std::string& text, const IcsRequest& r, const std::function<void(std::string&)>& piece,
               IcsPaths paths) {
    EventWriter events(r.store, r.member, r.stamp, paths);
    events.prepare(r.stretches);
    text += calendarHead(paths.knownLines);
    for (const DutyStretch& st : r.stretches) {
        events.append(text, st);
        if (piece && text.size() >= kOutputPiece) piece(text);
    }
    text += kIcsCalendarEnd;
}

void appendIcsEvents(std::string& text, std::span<const IcsEvent> events, const DateTime& stamp, IcsPaths paths) {
    const bool known = paths.knownLines;
    text += calendarHead(known);
    const std::string dtstamp = stampLine(stamp, known), transp = transpLine(known);
    for (const IcsEvent& e : events) {
        text += "BEGIN:VEVENT\r\n";
        text += textLine("UID", e.uid, known, [&] { return ical.icalproperty_new_uid(e.uid.c_str()); });
        text += dtstamp;
        text += dateLine("DTSTART", e.first, known, &Ical::icalproperty_new_dtstart);
        text += dateLine("DTEND", e.end, known, &Ical::icalproperty_new_dtend);
        text += textLine("SUMMARY", e.summary, known, [&] { return ical.icalproperty_new_summary(e.summary.c_str()); });
        text += textLine("DESCRIPTION", e.description, known,
                         [&] { return ical.icalproperty_new_description(e.description.c_str()); });
        text += transp;
        text += "END:VEVENT\r\n";
    }
    text += kIcsCalendarEnd;
}

}  // namespace rotamint
