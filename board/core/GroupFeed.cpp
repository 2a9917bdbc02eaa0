/*
 * Turns the duty rows of the working days in a window into all-day events. groupEvents walks the
 * calendar in order and keeps the stretch still running for each pair of group and duty row. A
 * matching day moves its end; a change of team or people, or a gap, closes it through eventOf,
 * which builds the texts and the UID. Store texts are joined as Shift_JIS and converted to UTF-8
 * at the last step.
 */
#include "GroupFeed.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

#include "calendar/CalendarLookup.h"
#include "text/Codec.h"
#include "text/UserError.h"
#include "views/ViewRows.h"

namespace rotamint::board {
namespace {

// A stretch not yet written out. A team of -1 means none is running; lastPosition is the calendar
// index of its latest day.
struct Open {
    int team = -1;
    std::vector<std::string> names;
    Date first, last;
    int lastPosition = -1;
};

std::string joined(const std::vector<std::string>& names) {
    static const std::string comma = sj("、");
    std::string out;
    for (const auto& n : names) {
        if (!out.empty()) out += comma;
        out += n;
    }
    return out;
}

IcsEvent eventOf(const Store& s, int g, int r, const Open& o) {
    const TobData& group = s.TobTable[static_cast<size_t>(g)];
    const std::string& duty = group.TobanNames[static_cast<size_t>(r)];
    const std::string& team = group.HanNames[static_cast<size_t>(o.team)];
    const std::string names = joined(o.names);
    // Without the separator after each part, "ab" + "c" and "a" + "bc" would hash alike. The last
    // day is not hashed, so a stretch that grows at its end keeps its UID.
    uint64_t h = 1469598103934665603ULL;
    for (const std::string_view part : {std::string_view("group"), std::string_view(group.Title), std::string_view(duty),
                                        std::string_view(team), std::string_view(names)}) {
        for (const char c : part) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        h = (h ^ 0xFF) * 1099511628211ULL;  // a separator no Shift_JIS text holds
    }
    char uid[64];
    std::snprintf(uid, sizeof uid, "%08d-%016llx@rotamint", static_cast<int>(o.first.ymd()),
                  static_cast<unsigned long long>(h));
    IcsEvent e;
    e.uid = uid;
    e.summary = toUtf8("[" + group.Title + "] " + duty + ": " + team + sj("（") + names + sj("）"));
    e.description = toUtf8(sj("班: ") + team + "\n" + sj("メンバー: ") + names);
    e.first = o.first;
    // The end is exclusive: a stretch from 3 to 5 May ends on 6 May.
    e.end = o.last.addDays(1);
    return e;
}

}  // namespace

std::vector<IcsEvent> groupEvents(const Store& s, int group, Date from, Date to) {
    std::vector<IcsEvent> events;
    std::map<std::pair<int, int>, Open> open;
    auto close = [&](int g, int r, Open& o) {
        if (o.team >= 0) events.push_back(eventOf(s, g, r, o));
        o = Open{};
    };
    for (int i = 0; i <= s.CalMax; ++i) {
        const CalDay& day = s.CalTable[static_cast<size_t>(i)];
        const auto date = Date::fromYmd(day.Ymd);
        if (!date || *date < from || *date > to || day.Holiday == 1) continue;
        ViewResult<DutyViewRow> rows = dutyViewRows(s, *date);
        if (rows.error) throw UserError(*rows.error);
        for (DutyViewRow& row : rows.rows) {
            if (group >= 0 && row.group != group) continue;
            Open& o = open[{row.group, row.row}];
            if (row.beforeStart || row.outsideCalendar || row.team < 0) {
                close(row.group, row.row, o);
                continue;
            }
            // The index must follow on as well: after one skipped holiday lastPosition is i - 2,
            // so the same team starts a new event.
            if (o.team == row.team && o.names == row.memberNames && o.lastPosition == i - 1) {
                o.last = *date;
                o.lastPosition = i;
                continue;
            }
            close(row.group, row.row, o);
            o = {row.team, std::move(row.memberNames), *date, *date, i};
        }
        // A holiday or a day outside the window between two duty days ends every stretch.
        for (auto& [key, o] : open)
            if (o.team >= 0 && o.lastPosition != i) close(key.first, key.second, o);
    }
    // Stretches still running at the end of the calendar are written here.
    for (auto& [key, o] : open) close(key.first, key.second, o);
    // Events were added in the order their stretches closed, so they are put in order of first
    // day.
    std::sort(events.begin(), events.end(), [](const IcsEvent& a, const IcsEvent& b) {
        return std::tie(a.first, a.summary, a.uid) < std::tie(b.first, b.summary, b.uid);
    });
    return events;
}

}  // namespace rotamint::board
