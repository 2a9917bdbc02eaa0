#include "ics/IcsWriter.h"

#include <dlfcn.h>
#include <libical/ical.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "rotation/TeamMembers.h"
#include "text/Codec.h"
#include "text/ContentLines.h"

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
        if (!handle) return ::dlerror();
#define ROTAMINT_ICAL_LOOKUP(name)                                               \
    name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));          \
    if (!name) return std::string(#name) + " is missing from " + soname;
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
// same hash, and with the first day the same UID, whatever range was asked for.
uint64_t uidHash(const Store& s, int member, const DutyStretch& st) {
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
    char buf[32];
    char* w = std::to_chars(buf, buf + 12, st.row).ptr;
    *w++ = ',';
    w = std::to_chars(w, buf + 24, st.team).ptr;
    mix(std::string_view(buf, static_cast<size_t>(w - buf)));
    if (st.covering) {
        mix("cover");  // a day covered for someone is another event than one's own
        for (const int64_t n : st.coveredFor) mix(memberNameText(s, n));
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

// The text of a content line around its value: libical's line for a sample value, cut where
// the value stands. `around` is false when the value is not found there as it is.
struct LineFrame {
    bool around = false;
    std::string before, after;
};
LineFrame lineFrame(const std::string& line, const std::string& value) {
    const size_t at = value.empty() ? std::string::npos : line.find(value);
    if (at == std::string::npos) return {};
    return {true, line.substr(0, at), line.substr(at + value.size())};
}

// Writes the VEVENTs of one member, property by property as a VEVENT component writes them and
// in the same order. A member holds the same few duties and teams again and again (a year at
// full capacity holds about 15000 events), so what events share is written by libical once: the
// time stamp and transparency for all, a summary per duty row, a description per team, the first
// and last days per date.
class EventWriter {
public:
    // The events' days lie in first..last.
    EventWriter(const Store& s, int member, const DateTime& stamp, Date first, Date last, IcsFrames frames)
        : s_(s), member_(member), firstDay_(first),
          starts_(static_cast<size_t>(std::max(0, last.serial() - first.serial() + 1))),
          ends_(starts_.size()), dtstamp_(propertyLines(ical.icalproperty_new_dtstamp(stampValue(stamp)))),
          transp_(propertyLines(ical.icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT))),
          uidLine_(frames.uid ? lineFrame(propertyLines(ical.icalproperty_new_uid(kSampleUid)), kSampleUid)
                              : LineFrame{}),
          summaryLine_(frames.summary
                           ? lineFrame(unfoldContentLines(propertyLines(ical.icalproperty_new_summary(kSampleText))),
                                       escapedText(kSampleText))
                           : LineFrame{}) {}

    void append(std::string& text, const DutyStretch& st) {
        text += "BEGIN:VEVENT\r\n";
        appendUidLine(text, st);
        text += dtstamp_;
        text += dayLine(starts_, st.first, st.first, ical.icalproperty_new_dtstart);
        text += dayLine(ends_, st.last, st.last.addDays(1), ical.icalproperty_new_dtend);
        text += summary(st);
        text += description(st);
        text += transp_;
        text += "END:VEVENT\r\n";
    }

private:
    // Every UID has one form (date digits, 16 hex digits, "@rotamint"): nothing in it is escaped
    // and its line is never folded, so libical's line for one is the frame of every other. Its
    // hash is worked out once per duty and team.
    void appendUidLine(std::string& text, const DutyStretch& st) {
        HashDigits digits;
        if (st.covering) {
            // Its hash also names whom it covers; such events are few, so it is not kept.
            digits = hexDigits(uidHash(s_, member_, st));
        } else {
            auto [hash, fresh] = hashes_.try_emplace((st.group * kRowSlots + st.row) * kRowSlots + st.team);
            if (fresh) hash->second = hexDigits(uidHash(s_, member_, st));
            digits = hash->second;
        }
        if (uidLine_.around) {
            text += uidLine_.before;
            appendUid(text, st.first, digits);
            text += uidLine_.after;
            return;
        }
        std::string uid;
        appendUid(uid, st.first, digits);
        text += propertyLines(ical.icalproperty_new_uid(uid.c_str()));
    }

    // The line of `value`, kept by the event's day.
    const std::string& dayLine(std::vector<std::string>& lines, Date day, Date value,
                               icalproperty* (*make)(struct icaltimetype)) {
        std::string& line = lines[static_cast<size_t>(day.serial() - firstDay_.serial())];
        if (line.empty()) line = propertyLines(make(dateValue(value)));
        return line;
    }

    // "[title] duty": titles and duty names recur (the same duty names in many groups), and a
    // TEXT value is escaped character by character, so each text is escaped by libical once and
    // a summary joins the two within the frame of libical's line for one summary.
    const std::string& summary(const DutyStretch& st) {
        if (st.covering) {
            // Few: made one by one, with their mark.
            coveringSummary_ = propertyLines(ical.icalproperty_new_summary(summaryText(s_, st).c_str()));
            return coveringSummary_;
        }
        const TobData& g = s_.TobTable[at(st.group)];
        std::string& line = ofGroup(summaries_, st.group)[at(st.row)];
        if (!line.empty()) return line;
        if (summaryLine_.around) {
            const std::string*& title = titles_[at(st.group)];
            if (!title) title = &escapedText("[" + g.Title + "] ");
            const std::string& duty = escapedText(g.TobanNames[at(st.row)]);
            std::string unfolded;
            unfolded.reserve(summaryLine_.before.size() + title->size() + duty.size() + summaryLine_.after.size());
            unfolded.append(summaryLine_.before).append(*title).append(duty).append(summaryLine_.after);
            line = foldContentLines(unfolded);
        } else {
            line = propertyLines(ical.icalproperty_new_summary(summaryText(s_, st).c_str()));
        }
        return line;
    }

    const std::string& description(const DutyStretch& st) {
        std::string& line = ofGroup(descriptions_, st.group)[at(st.team)];
        if (line.empty()) line = propertyLines(ical.icalproperty_new_description(teamDescription(s_, st).c_str()));
        return line;
    }

    // libical's TEXT value of a Shift_JIS text.
    const std::string& escapedText(const std::string& cp932) {
        auto [it, fresh] = escaped_.try_emplace(cp932);
        if (fresh) {
            icalvalue* v = ical.icalvalue_new_text(toUtf8(cp932).c_str());
            char* raw = ical.icalvalue_as_ical_string_r(v);
            ical.icalvalue_free(v);
            it->second = raw ? raw : "";
            std::free(raw);
        }
        return it->second;
    }

    static constexpr const char* kSampleUid = "20000101-0123456789abcdef@rotamint";
    static constexpr const char* kSampleText = "Sample";  // plain letters, which nothing escapes

    const Store& s_;
    const int member_;
    const Date firstDay_;
    std::vector<std::string> starts_, ends_;  // DTSTART and DTEND by the first or last day
    // Declared before the frames that use it; its values stay where they are as it grows.
    std::unordered_map<std::string, std::string> escaped_;
    std::array<const std::string*, kGroupSlots> titles_{};  // "[title] " escaped, by group
    const std::string dtstamp_, transp_;
    const LineFrame uidLine_, summaryLine_;
    // By group, then row (summaries) or team (descriptions); a group's lines are made room for
    // when it is first met.
    using GroupLines = std::array<std::vector<std::string>, kGroupSlots>;
    static std::vector<std::string>& ofGroup(GroupLines& lines, int group) {
        std::vector<std::string>& v = lines[at(group)];
        if (v.empty()) v.resize(kRowSlots);
        return v;
    }
    GroupLines summaries_, descriptions_;
    std::unordered_map<int, HashDigits> hashes_;  // of own events, by (group * kRowSlots + row) * kRowSlots + team
    std::string coveringSummary_;
};

// The calendar's own lines (VERSION, PRODID, CALSCALE) as libical writes them, without its END
// line: the events go in between.
std::string calendarHead() {
    Component head{ical.icalcomponent_vanew(ICAL_VCALENDAR_COMPONENT, ical.icalproperty_new_version("2.0"),
                                            ical.icalproperty_new_prodid("-//Rotamint//rotamint-cli//JA"),
                                            ical.icalproperty_new_calscale("GREGORIAN"), nullptr)};
    char* raw = ical.icalcomponent_as_ical_string_r(head.get());
    std::string calendar = raw ? raw : "";
    std::free(raw);
    const size_t end = calendar.rfind("END:VCALENDAR");
    return foldContentLines(unfoldContentLines(calendar.substr(0, end)));
}

}  // namespace

std::string loadIcal(const char* soname) {
    // Loaded into a copy, so that a failed try leaves a library loaded before in place.
    Ical loaded;
    std::string error = loaded.load(soname ? soname : ROTAMINT_LIBICAL_SONAME);
    if (error.empty()) ical = loaded;
    else if (loaded.handle) ::dlclose(loaded.handle);
    return error;
}

IcsEvent icsEvent(const Store& s, int member, const DutyStretch& st) {
    std::string uid;
    appendUid(uid, st.first, hexDigits(uidHash(s, member, st)));
    return {std::move(uid), summaryText(s, st), teamDescription(s, st), st.first, st.last.addDays(1)};
}

void appendIcs(std::string& text, const IcsRequest& r, const std::function<void(std::string&)>& piece,
               IcsFrames frames) {
    text += calendarHead();
    Date first = r.from, last = r.to;
    for (const DutyStretch& st : r.stretches) first = std::min(first, st.first), last = std::max(last, st.last);
    EventWriter events(r.store, r.member, r.stamp, first, last, frames);
    for (const DutyStretch& st : r.stretches) {
        events.append(text, st);
        if (piece && text.size() >= kOutputPiece) piece(text);
    }
    text += "END:VCALENDAR\r\n";
}


void appendIcsEvents(std::string& text, std::span<const IcsEvent> events, const DateTime& stamp) {
    text += calendarHead();
    const std::string dtstamp = propertyLines(ical.icalproperty_new_dtstamp(stampValue(stamp)));
    const std::string transp = propertyLines(ical.icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    for (const IcsEvent& e : events) {
        text += "BEGIN:VEVENT\r\n";
        text += propertyLines(ical.icalproperty_new_uid(e.uid.c_str()));
        text += dtstamp;
        text += propertyLines(ical.icalproperty_new_dtstart(dateValue(e.first)));
        text += propertyLines(ical.icalproperty_new_dtend(dateValue(e.end)));
        text += propertyLines(ical.icalproperty_new_summary(e.summary.c_str()));
        text += propertyLines(ical.icalproperty_new_description(e.description.c_str()));
        text += transp;
        text += "END:VEVENT\r\n";
    }
    text += "END:VCALENDAR\r\n";
}

}  // namespace rotamint
