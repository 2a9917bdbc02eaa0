/*
 * Turns a parsed request into a finished answer: JSON, an iCalendar feed, an HTML page or an
 * error. Board::answer masks the log path, checks the token and method, takes one snapshot of the
 * data, and passes what remains of the path to route. Route resolves names and dates first, then
 * asks the cache, and only builds a body when nothing is found. The cache is shared between
 * requests and holds answers for one snapshot version and one day. Helpers report trouble by
 * throwing Failure or UserError, which answer turns into a JSON error, so a failed request never
 * enters the cache.
 */
#include "Board.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "GroupFeed.h"
#include "Pages.h"
#include "calendar/CalendarLookup.h"
#include "files/CalendarFile.h"
#include "ics/IcsWriter.h"
#include "substitutes/DutyRange.h"
#include "rotation/TeamMembers.h"
#include "text/Codec.h"
#include "text/UserError.h"
#include "views/Lookup.h"
#include "views/ViewRows.h"

namespace rotamint::board {
namespace {

using nlohmann::json;

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kCalendar = "text/calendar; charset=utf-8";
constexpr const char* kHtml = "text/html; charset=utf-8";
// Distinct keys the cache holds before it starts afresh: a client walking through dates must not
// grow the memory without end.
constexpr size_t kCacheEntries = 4096;
// The longest range /api/members answers, in days.
constexpr int kMaxRangeDays = 3700;

// Indents with one tab per level. The replace handler puts a substitute character where a string
// is not valid UTF-8; the default handler would throw here.
std::string dump(const json& j) { return j.dump(1, '\t', false, json::error_handler_t::replace) + "\n"; }

// The parts are views into s, so the text behind s must outlive them. Empty parts are kept and
// there is always at least one: "a//b" gives "a", "", "b", and an empty text gives a single empty
// part.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    size_t p = 0;
    while (true) {
        const size_t q = s.find(sep, p);
        parts.push_back(s.substr(p, q == std::string_view::npos ? std::string_view::npos : q - p));
        if (q == std::string_view::npos) break;
        p = q + 1;
    }
    return parts;
}

// Thrown by the helpers below and by route, and caught in Board::answer, which sends the status
// and message as they stand.
struct Failure {
    int status;
    std::string message;  // UTF-8
};

// A path segment or query value as text: percent-decoded, UTF-8 without NUL.
std::string decodedText(std::string_view raw) {
    auto d = percentDecode(raw);
    if (!d) throw Failure{400, "a broken percent escape in the path or query"};
    if (!validUtf8(*d)) throw Failure{400, "the path or query is not UTF-8 text"};
    return *d;
}

// The first item with the key wins, and an item without "=" is skipped. The key is compared as
// sent; only the value is decoded. A missing key and an empty value both come back as an empty
// string, so callers cannot tell them apart.
std::string queryValue(std::string_view query, std::string_view key) {
    for (const auto item : split(query, '&')) {
        const size_t eq = item.find('=');
        if (eq == std::string_view::npos) continue;
        if (item.substr(0, eq) == key) return decodedText(item.substr(eq + 1));
    }
    return {};
}

// An absent or empty value means the fallback; text that does not parse is a 400 and is never
// replaced by the fallback.
Date dateValue(std::string_view query, std::string_view key, Date fallback) {
    const std::string text = queryValue(query, key);
    if (text.empty()) return fallback;
    if (auto d = parseIsoDate(text)) return *d;
    throw Failure{400, std::string(key) + "=" + text + " is not a date: write YYYY-MM-DD"};
}

// The stored bytes a name in a URL stands for; none when Shift_JIS cannot hold it (then it
// names nothing stored).
int memberOf(const Store& s, const std::string& utf8) {
    // Text made of digits goes to the lookup as it is; anything else must first become the bytes
    // the store holds. The result is an index, or -1 for no match.
    if (allDigits(utf8)) return findMember(s, utf8);
    const auto bytes = toCp932(utf8);
    return bytes ? findMember(s, *bytes) : -1;
}

int groupOf(const Store& s, const std::string& utf8) {
    if (allDigits(utf8)) return findGroup(s, utf8);
    const auto bytes = toCp932(utf8);
    return bytes ? findGroup(s, *bytes) : -1;
}

// Callers run this after the cache lookup and before building: a stored answer skips it, and a
// failure leaves nothing stored.
void needOrderedCalendar(const Store& s) {
    if (const auto fault = calendarOrderFault(s)) throw Failure{500, toUtf8(calendarOrderMessage(*fault))};
}

// The window clipped to the loaded calendar; empty (from > to) when they do not meet.
std::pair<Date, Date> inCalendar(const Store& s, Date from, Date to) {
    // Date(1) to Date(0) is the fixed form of the empty range; callers test from <= to before they
    // walk it.
    if (s.CalMax < 0) return {Date(1), Date(0)};
    const auto first = Date::fromYmd(s.CalFirstYmd), last = Date::fromYmd(s.CalLastYmd);
    if (!first || !last) return {Date(1), Date(0)};
    // A window wholly outside the calendar becomes empty by itself: with a calendar ending on 31
    // March, a window from 1 to 30 April turns into 1 April to 31 March.
    return {std::max(from, *first), std::min(to, *last)};
}

std::string memberName(const Store& s, int64_t n) { return toUtf8(memberNameText(s, n)); }

// The index counts from 0, the number shown to clients from 1.
json memberJson(const Store& s, int index) {
    return {{"number", index + 1}, {"name", toUtf8(s.MemTable[static_cast<size_t>(index)])}};
}

// An empty window is not an error: the feed is still written, with no stretches in it.
std::string memberFeed(const Store& s, int member, Date from, Date to, const DateTime& stamp) {
    std::vector<DutyStretch> stretches;
    if (from <= to) {
        stretches = memberStretches(s, member, from, to);
        // The callback does nothing on purpose. The walk is made because it throws UserError for a
        // team whose member list is not numbers, and here that happens before any feed text is
        // written.
        for (const DutyStretch& st : stretches)
            forEachMemberNumber(s.TobTable[static_cast<size_t>(st.group)], st.team, [](int64_t) {});
    }
    std::string text;
    // Only an estimate to save reallocations; the string still grows when a feed needs more.
    text.reserve(512 + stretches.size() * 480);
    appendIcs(text, {s, member, stretches, from, to, stamp});
    return text;
}

// Combines two renderings of the same day: the rows give the structured fields, the on-duty text
// gives each row's printed line. An error from either becomes a UserError, so no partial list is
// sent.
json onDutyJson(const Store& s, Date date) {
    ViewResult<DutyViewRow> rows = dutyViewRows(s, date);
    if (rows.error) throw UserError(*rows.error);
    std::string text;
    if (auto error = writeOnDutyText(s, date, [&](std::string_view piece) { text += piece; }))
        throw UserError(*error);
    // The views point into text, which must not change from here on. With a line break after each
    // row, three rows split into four parts, the last one empty; hence the comparison with the row
    // count plus one before a line is used.
    const std::vector<std::string_view> lines = split(text, '\n');
    json duties = json::array();
    for (size_t i = 0; i < rows.rows.size(); ++i) {
        const DutyViewRow& r = rows.rows[i];
        json members = json::array();
        std::vector<std::string> serving;
        // Without a team, or outside the calendar, the list stays empty. The substitutes are still
        // listed below, which is why each position is checked against the size of the list.
        if (r.team >= 0 && !r.outsideCalendar) {
            const TobData& g = s.TobTable[static_cast<size_t>(r.group)];
            forEachMemberNumber(g, r.team, [&](int64_t n) { serving.push_back(memberName(s, n)); });
        }
        json subs = json::array();
        for (const auto& place : r.substitutes) {
            // The position is an index into the team's members in their stored order: with A, B, C
            // serving and D covering position 1, the list becomes A, D, C. A position beyond the
            // list changes nothing, and a negative one is refused too, as the cast makes it huge.
            if (static_cast<size_t>(place.position) < serving.size())
                serving[static_cast<size_t>(place.position)] = memberName(s, place.cover);
            subs.push_back({{"serves", memberName(s, place.cover)},
                            {"servesNumber", place.cover},
                            {"inPlaceOf", memberName(s, place.absent)},
                            {"inPlaceOfNumber", place.absent}});
        }
        for (auto& n : serving) members.push_back(std::move(n));
        // "team" is null when the row has no team, while "teamText" is filled in every case.
        // "members" already has the substitutes in place of those they cover.
        json row = {{"group", r.group},
                    {"title", toUtf8(r.title)},
                    {"duty", toUtf8(r.duty)},
                    {"beforeStart", r.beforeStart},
                    {"outsideCalendar", r.outsideCalendar},
                    {"team", r.team >= 0 ? json(toUtf8(r.teamName)) : json(nullptr)},
                    {"teamText", toUtf8(dutyTeamText(r))},
                    {"members", std::move(members)},
                    {"substitutes", std::move(subs)}};
        // The line rotamint-cli on-duty prints for the row, for whoever reads that text.
        if (lines.size() == rows.rows.size() + 1) row["line"] = toUtf8(lines[i]);
        duties.push_back(std::move(row));
    }
    return {{"date", date.text('-')}, {"duties", std::move(duties)}};
}

json memberDaysJson(const Store& s, int member, Date from, Date to) {
    json days = json::array();
    const auto [f, t] = inCalendar(s, from, to);
    if (f <= t) {
        for (const DutyStretch& st : memberStretches(s, member, f, t)) {
            const TobData& g = s.TobTable[static_cast<size_t>(st.group)];
            // Each stretch is cut to the window again, so no day outside it is listed even if a
            // stretch reaches past either end.
            for (Date d = std::max(st.first, f); d <= std::min(st.last, t); d = d.addDays(1)) {
                // Days that DayCheck turns down get no entry, so a stretch can give fewer entries
                // than it has days.
                if (!DayCheck(s, d)) continue;
                days.push_back({{"date", d.text('-')},
                                {"group", st.group},
                                {"title", toUtf8(g.Title)},
                                {"duty", toUtf8(g.TobanNames[static_cast<size_t>(st.row)])},
                                {"team", toUtf8(g.HanNames[static_cast<size_t>(st.team)])},
                                {"covering", st.covering}});
            }
        }
    }
    // The days were added stretch by stretch; this puts them in order of date, then group.
    // std::tie needs references, so the keys are read in place through get_ref rather than copied
    // for each comparison.
    std::sort(days.begin(), days.end(), [](const json& a, const json& b) {
        return std::tie(a["date"].get_ref<const std::string&>(), a["group"].get_ref<const json::number_integer_t&>()) <
               std::tie(b["date"].get_ref<const std::string&>(), b["group"].get_ref<const json::number_integer_t&>());
    });
    // "from" and "to" repeat the range that was asked for, not the part of it the calendar covers.
    return {{"member", memberJson(s, member)}, {"from", from.text('-')}, {"to", to.text('-')}, {"days", std::move(days)}};
}

json groupsJson(const Store& s) {
    json groups = json::array();
    for (int gi = 0; gi < s.TobCount; ++gi) {
        const TobData& g = s.TobTable[static_cast<size_t>(gi)];
        json duties = json::array(), teams = json::array();
        // One row index serves both the duty names and the teams. The second bound keeps the index
        // within the fixed slots if the stored row count is larger.
        for (int r = 0; r < g.RowCount && r < kRowSlots; ++r) {
            // Rows without a duty name are left out here but still give a team below, so positions
            // in "duties" and "teams" need not correspond.
            if (!g.TobanNames[static_cast<size_t>(r)].empty()) duties.push_back(toUtf8(g.TobanNames[static_cast<size_t>(r)]));
            json members = json::array();
            try {
                forEachMemberNumber(g, r, [&](int64_t n) { members.push_back(memberName(s, n)); });
            } catch (const UserError&) {
                // The assignment replaces whatever the walk had gathered before it threw. For such
                // a team "members" is one string instead of an array.
                members = toUtf8(g.HanMembers[static_cast<size_t>(r)]);  // not numbers: as stored
            }
            teams.push_back({{"name", toUtf8(g.HanNames[static_cast<size_t>(r)])}, {"members", std::move(members)}});
        }
        groups.push_back({{"index", gi},
                          {"title", toUtf8(g.Title)},
                          {"duties", std::move(duties)},
                          {"teams", std::move(teams)},
                          {"cycle",
                           {{"start", g.StartDate.text('-')},
                            {"interval", g.Interval},
                            {"unit", g.CycleUnit == kUnitDays ? "days" : "months"},
                            {"skipsHolidays", g.HolidayRule != 0}}}});
    }
    return {{"groups", std::move(groups)}};
}

// Local midnight of a day, as the clock of the file times counts. mktime looks at the zone's
// rules each time: worked out once a day per thread, not on every request.
std::time_t midnightOf(Date day) {
    // struct tm counts years from 1900 and months from 0. The -1 lets mktime work out whether
    // summer time applies on that day.
    std::tm tm{};
    tm.tm_year = day.year() - 1900;
    tm.tm_mon = day.month() - 1;
    tm.tm_mday = day.day();
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

std::time_t midnight(Date day) {
    // Each thread remembers one day, so no lock is needed. The starting value -1 stands for no day
    // yet and forces the first calculation.
    thread_local Date known{-1};
    thread_local std::time_t value = 0;
    if (day != known) {
        value = midnightOf(day);
        known = day;
    }
    return value;
}

// The feeds' DTSTAMP: the start of the day, so that a feed is the same text all day for the same
// data (a save and its undo give the old text and tag again), and calendar programs see a new
// stamp no more than once a day.
DateTime feedStamp(Date day) {
    // The local midnight is written out in UTC: in a zone nine hours ahead, the stamp for 1 May is
    // 30 April 15:00:00.
    const std::time_t t = midnight(day);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return {Date::fromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// "http://host:port" as the client named the board; a Host that is not a plain host name and
// port is not put into a page.
std::string originOf(const BoardRequest& r) {
    const bool plain = !r.host.empty() && r.host.size() <= 255 &&
                       r.host.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.-:[]") ==
                           std::string::npos;
    // Only the exact text "https" selects https; an empty or different value gives http. A host
    // that fails the check is replaced by localhost.
    return std::string(r.forwardedProto == "https" ? "https" : "http") + "://" + (plain ? r.host : "localhost");
}

// Keeps the split in route from starting with an empty segment. The path "/" becomes empty and
// gives one empty segment, which route takes as the front page. A trailing slash stays and adds an
// empty last segment.
std::string withoutSlashes(std::string_view s) {
    while (!s.empty() && s.front() == '/') s.remove_prefix(1);
    return std::string(s);
}

}  // namespace

// source_ is built from the member options_, as the parameter has been moved from by then;
// options_ therefore has to be initialised first. A failed libical load is only remembered: feeds
// that must be built answer 500, the other routes do not check it.
Board::Board(BoardOptions options, NowClock now, SnapshotSource::SteadyClock steady)
    : options_(std::move(options)), now_(std::move(now)), source_(options_.data, std::move(steady)),
      icalError_(loadIcal()) {}

std::string Board::loggedPath(std::string_view target) const {
    std::string logged(target);
    // This return is also needed by the loop below: an empty search text is found at every
    // position, so the loop would never end.
    if (options_.token.empty()) return logged;
    // Wherever it stands (a client may put it anywhere), never the token itself.
    for (size_t at = logged.find(options_.token); at != std::string::npos; at = logged.find(options_.token, at))
        logged.replace(at, options_.token.size(), "TOKEN");
    return logged;
}

// The order matters: the log path is set first so that every answer carries it, the token is
// checked before the method so that a wrong method without the token gets 404 and not 405, and the
// conditional headers are applied last.
BoardAnswer Board::answer(const BoardRequest& request) {
    BoardAnswer a;
    a.logPath = loggedPath(request.target);
    // Fills in the shared answer and returns a copy of it, so whatever was set earlier, such as
    // the log path and the allowed methods, goes out with the error.
    auto fail = [&](int status, const std::string& message) {
        a.status = status;
        a.contentType = kJson;
        a.body = std::make_shared<const std::string>(dump({{"error", message}, {"status", status}}));
        a.etag = entityTag(*a.body);
        return a;
    };
    const size_t q = request.target.find('?');
    std::string path = request.target.substr(0, q);
    const std::string query = q == std::string::npos ? std::string() : request.target.substr(q + 1);
    if (!options_.token.empty()) {
        // The same answer as any unknown path: nothing tells a guess that it came close.
        const size_t end = path.size() >= 3 && path.compare(0, 3, "/t/") == 0 ? path.find('/', 3) : std::string::npos;
        // For "/t/abc/members" the slash is found at 6, "abc" is compared and "/members" is left
        // to route. A path that ends right after the token has no such slash and gets 404.
        if (end == std::string::npos || !sameSecret(std::string_view(path).substr(3, end - 3), options_.token))
            return fail(404, "no such page");
        path = path.substr(end);
    }
    if (request.method != "GET" && request.method != "HEAD") {
        a.allow = "GET, HEAD";
        return fail(405, "only GET and HEAD: the board never changes anything");
    }

    // Read once per request, so that the cache day, the feed window and the modification time all
    // belong to the same day even if midnight passes meanwhile.
    const DateTime now = now_();
    // Holding the pointer keeps the snapshot alive until the answer is complete, even if the
    // source moves on to a newer one.
    std::shared_ptr<const Snapshot> snap;
    std::shared_ptr<const Made> made;
    try {
        // Handled here and not in route because it must also answer when no data is loaded, with
        // 503. It is made anew on each request and never enters the cache.
        if (path == "/api/status") {
            snap = source_.current();
            const LoadProblem problem = source_.problem();
            json status = {{"data", source_.dataDir().string()}, {"ready", snap != nullptr}};
            if (snap) {
                json files = json::object();
                // The order must match that of state.files, since both are read with the same
                // index.
                const char* names[] = {"calender.txt", "member.txt", "toban.txt", "daiko.txt"};
                for (size_t i = 0; i < 4; ++i)
                    files[names[i]] = snap->state.files[i].exists
                                          ? json(httpDate(static_cast<std::time_t>(snap->state.files[i].mtimeNs / 1000000000)))
                                          : json(nullptr);
                status["version"] = snap->version;
                status["files"] = std::move(files);
                status["feedStamp"] = feedStamp(now.date).text();
                status["loadedAt"] = httpDate(std::chrono::system_clock::to_time_t(snap->loadedAt));
                status["notKept"] = snap->notKept;
            }
            status["problem"] = problem.text.empty() ? json(nullptr) : json(problem.text);
            if (!icalError_.empty()) status["feeds"] = "cannot load libical (" + icalError_ + "): install libical3";
            Made m{snap ? 200 : 503, kJson, std::make_shared<const std::string>(dump(status)), {}};
            m.etag = entityTag(*m.body);
            made = std::make_shared<const Made>(std::move(m));
        } else {
            snap = source_.current();
            if (!snap) {
                const LoadProblem problem = source_.problem();
                return fail(503, "the data folder is not loaded yet: " + problem.text);
            }
            made = route(path, query, snap, now, request);
        }
    } catch (const Failure& f) {
        return fail(f.status, f.message);
    } catch (const UserError& e) {
        // The message is converted before it goes into the JSON; a Failure's message is UTF-8
        // already.
        return fail(500, toUtf8(e.what()));
    }

    a.status = made->status;
    a.contentType = made->contentType;
    a.body = made->body;
    a.etag = made->etag;
    // The status answer can arrive here without a snapshot; the time then starts at 0 and the next
    // step raises it to today's midnight.
    std::time_t modified = snap ? snap->modified : 0;
    // The feeds' windows and the default date move with the day.
    modified = std::max(modified, midnight(now.date));
    a.lastModified = httpDate(modified);
    if (a.status == 200) {
        bool fresh = false;
        // If-None-Match decides alone when it is present; the date is looked at only without it.
        if (!request.ifNoneMatch.empty()) fresh = noneMatchHits(request.ifNoneMatch, a.etag);
        else if (auto since = parseHttpDate(request.ifModifiedSince)) fresh = modified <= *since;
        if (fresh) {
            // The tag and modification time set above stay in the 304; only the body is emptied.
            a.status = 304;
            a.body = std::make_shared<const std::string>();
        }
    }
    return a;
}

// Each branch follows the same order: resolve names and parameters, which may throw, then look up
// the key, then build. The keys use resolved indexes and day serials, so a member asked for by
// name or by number shares one entry.
std::shared_ptr<const Board::Made> Board::route(const std::string& path, const std::string& query,
                                                const std::shared_ptr<const Snapshot>& snap, DateTime now,
                                                const BoardRequest& request) {
    const Store& s = *snap->store;
    std::vector<std::string> segments;
    const std::string relative = withoutSlashes(path);
    // Decoding comes after splitting, so an escaped slash stays inside its segment: "a%2Fb" is one
    // name, not two segments.
    for (const auto raw : split(relative, '/')) segments.push_back(decodedText(raw));
    // The key is known before the body is made; an answer already made is not made again.
    std::string key;
    std::shared_ptr<const Made> hit;
    // Has to run before make, which stores the new answer under the key left here.
    auto lookup = [&](std::string k) {
        key = std::move(k);
        hit = cached(key, snap->version, now.date);
        return hit != nullptr;
    };
    // Builds only 200 answers. The tag is computed once from the body and kept with it, so a cache
    // hit needs no new calculation.
    auto make = [&](std::string type, std::string body) {
        Made m{200, std::move(type), std::make_shared<const std::string>(std::move(body)), {}};
        m.etag = entityTag(*m.body);
        auto made = std::make_shared<const Made>(std::move(m));
        keep(key, snap->version, now.date, made);
        return made;
    };
    const Date today = now.date;
    const auto feedWindow = [&] {
        return inCalendar(s, today.addDays(-options_.feedDays.past), today.addDays(options_.feedDays.ahead));
    };
    // "12.ics" gives the stem "12"; a bare ".ics" is refused, as it names nothing. The stem is set
    // only when the result is true.
    auto ics = [&](const std::string& name, std::string& stem) {
        if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".ics") != 0) return false;
        stem = name.substr(0, name.size() - 4);
        return true;
    };
    auto needIcal = [&] {
        if (!icalError_.empty()) throw Failure{500, "cannot load libical (" + icalError_ + "): install libical3"};
    };
    std::string stem;
    if (segments.size() == 3 && segments[0] == "feeds" && segments[1] == "members" && ics(segments[2], stem)) {
        const int m = memberOf(s, stem);
        if (m < 0) throw Failure{404, "no member " + stem + ": give the name as stored or the number"};
        // The window is not part of the key: it follows from the day and the snapshot, and the
        // cache holds only one of each.
        if (lookup("m" + std::to_string(m))) return hit;
        needIcal();
        needOrderedCalendar(s);
        const auto [from, to] = feedWindow();
        return make(kCalendar, memberFeed(s, m, from, to, feedStamp(today)));
    }
    if ((segments.size() == 3 && segments[0] == "feeds" && segments[1] == "groups" && ics(segments[2], stem)) ||
        (segments.size() == 2 && segments[0] == "feeds" && segments[1] == "all.ics")) {
        // -1 stands for all groups and is what all.ics uses, under the key "g-1".
        int g = -1;
        if (segments.size() == 3) {
            g = groupOf(s, stem);
            if (g < 0) throw Failure{404, "no duty group " + stem + ": give the title or the index"};
        }
        if (lookup("g" + std::to_string(g))) return hit;
        needIcal();
        needOrderedCalendar(s);
        const auto [from, to] = feedWindow();
        std::string text;
        const auto events = from <= to ? groupEvents(s, g, from, to) : std::vector<IcsEvent>{};
        appendIcsEvents(text, events, feedStamp(today));
        return make(kCalendar, std::move(text));
    }
    if (segments.size() == 2 && segments[0] == "api" && segments[1] == "on-duty") {
        const Date date = dateValue(query, "date", today);
        if (lookup("d" + std::to_string(date.serial()))) return hit;
        return make(kJson, dump(onDutyJson(s, date)));
    }
    if (segments.size() == 3 && segments[0] == "api" && segments[1] == "members") {
        const int m = memberOf(s, segments[2]);
        if (m < 0) throw Failure{404, "no member " + segments[2] + ": give the name as stored or the number"};
        // The default end depends on the start just read: without "to", the answer covers 31 days,
        // both ends included.
        const Date from = dateValue(query, "from", today), to = dateValue(query, "to", from.addDays(30));
        if (to < from) throw Failure{400, "to= is before from="};
        if (to.serial() - from.serial() > kMaxRangeDays) throw Failure{400, "from= to to= spans more than ten years"};
        // The colons keep the numbers apart; without them, member 1 with serial 23 and member 12
        // with serial 3 would share a key.
        if (lookup("p" + std::to_string(m) + ":" + std::to_string(from.serial()) + ":" + std::to_string(to.serial())))
            return hit;
        needOrderedCalendar(s);
        return make(kJson, dump(memberDaysJson(s, m, from, to)));
    }
    if (segments.size() == 2 && segments[0] == "api" && segments[1] == "groups") {
        if (lookup("groups")) return hit;
        return make(kJson, dump(groupsJson(s)));
    }
    // The pages.
    const std::string prefix = options_.token.empty() ? std::string() : "/t/" + options_.token;
    // The prefix gives the pages back the token part that answer cut from the path, so that their
    // links can carry it.
    const PageContext page{s, today, prefix, originOf(request)};
    auto group = [&](const std::string& text) {
        const int g = groupOf(s, text);
        if (g < 0) throw Failure{404, "no duty group " + text + ": give the title or the index"};
        return g;
    };
    if (segments.size() == 1 && segments[0].empty()) {
        const Date date = dateValue(query, "date", today);
        const std::string groupText = queryValue(query, "group");
        const int g = groupText.empty() ? -1 : group(groupText);
        if (lookup("h/" + std::to_string(date.serial()) + "/" + std::to_string(g))) return hit;
        return make(kHtml, dayPage(page, date, g));
    }
    if (segments.size() == 1 && segments[0] == "members") {
        if (lookup("h/members")) return hit;
        return make(kHtml, memberListPage(page));
    }
    if (segments.size() == 2 && segments[0] == "members") {
        const int m = memberOf(s, segments[1]);
        if (m < 0) throw Failure{404, "no member " + segments[1] + ": give the name as stored or the number"};
        const Date from = dateValue(query, "from", today);
        // The page shows the feed's address as the client reached the board.
        if (lookup("h/m/" + std::to_string(m) + "/" + std::to_string(from.serial()) + "/" + page.origin)) return hit;
        return make(kHtml, memberPage(page, m, from));
    }
    if (segments.size() == 1 && segments[0] == "groups") {
        if (lookup("h/groups")) return hit;
        return make(kHtml, groupListPage(page));
    }
    if (segments.size() == 3 && segments[0] == "groups") {
        const int g = group(segments[1]);
        const auto month = parseIsoDate(segments[2] + "-01");
        // The length check holds the segment to the seven characters of YYYY-MM, whatever longer
        // or shorter text the date parser might accept once "-01" is added.
        if (segments[2].size() != 7 || !month) throw Failure{404, "give the month as YYYY-MM"};
        const bool all = queryValue(query, "all") == "1";
        if (lookup("h/g/" + std::to_string(g) + "/" + segments[2] + (all ? "/all" : ""))) return hit;
        return make(kHtml, monthPage(page, g, month->year(), month->month(), all));
    }
    if (segments.size() == 1 && segments[0] == "board") {
        std::vector<int> groups;
        std::string wallKey = "h/board";
        const std::string named = queryValue(query, "group");
        // The views point into named, so the value needs a variable of its own that lives as long
        // as the loop.
        for (const auto item : split(named, ',')) {
            if (item.empty()) continue;
            groups.push_back(group(std::string(item)));
            // The groups enter the key in the order given, repeats included, and the refresh time
            // is added last: groups 0 and 2 with the default give "h/board/0/2/300".
            wallKey += "/" + std::to_string(groups.back());
        }
        int refresh = 300;
        if (const std::string r = queryValue(query, "refresh"); !r.empty()) {
            // At most five digits keeps std::stoi far from overflow. The clamp then corrects the
            // value instead of refusing it: 3 becomes 10 and 99999 becomes 86400.
            if (!allDigits(r) || r.size() > 5) throw Failure{400, "refresh= takes seconds"};
            refresh = std::clamp(std::stoi(r), 10, 86400);
        }
        if (lookup(wallKey + "/" + std::to_string(refresh))) return hit;
        return make(kHtml, wallPage(page, groups, refresh));
    }
    throw Failure{404, "no such page"};
}

// Readers share the lock. The returned pointer keeps the answer alive even if keep clears the map
// straight afterwards.
std::shared_ptr<const Board::Made> Board::cached(const std::string& key, uint64_t version, Date day) {
    std::shared_lock lock(cacheMutex_);
    if (version != cacheVersion_ || day != cacheDay_) return nullptr;
    const auto it = cache_.find(key);
    return it == cache_.end() ? nullptr : it->second;
}

void Board::keep(const std::string& key, uint64_t version, Date day, std::shared_ptr<const Made> made) {
    std::unique_lock lock(cacheMutex_);
    if (version < cacheVersion_) return;  // made from a snapshot already replaced
    // A full cache is emptied as a whole rather than entry by entry: with 4096 answers held, the
    // next one stored clears them and starts again.
    if (version != cacheVersion_ || day != cacheDay_ || cache_.size() >= kCacheEntries) {
        // A new snapshot or a new day: every answer may differ, and the old snapshot's texts go.
        cache_.clear();
        cacheVersion_ = version;
        cacheDay_ = day;
    }
    // If two requests built the same answer at once, emplace leaves the first in place; the second
    // request still sends its own copy.
    cache_.emplace(key, std::move(made));
}

}  // namespace rotamint::board
