#include "DutyRange.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include "DutyPeriods.h"
#include "Rotation.h"
#include "TeamMembers.h"

namespace rotamint {
namespace {

size_t at(int i) { return static_cast<size_t>(i); }

bool isHoliday(const Store& s, const RotationIndex& cal, Date d) {
    return s.CalTable[at(cal.position(d))].Holiday == 1;
}

bool hasNamedRow(const TobData& g) {
    for (int r = 0; r < g.RowCount; ++r)
        if (!g.TobanNames[at(r)].empty()) return true;
    return false;
}

// The team rows of a group whose list names member `me` (1-based).
std::vector<int> teamsOf(const TobData& g, int64_t me) {
    std::vector<int> teams;
    for (int t = 0; t < g.RowCount; ++t) {
        bool in = false;
        forEachMemberNumber(g, t, [&](int64_t n) { in = in || n == me; });
        if (in) teams.push_back(t);
    }
    return teams;
}

// A group's team offset for days taken in ascending order, without counting from the start for
// every day. With the day unit the count of the next calendar position grows by one when that
// day counts; with the month unit the offset stays the same until the next anniversary of the
// start. Anything else (a gap in the calendar) is worked out afresh by RotationAt.
class OffsetWalk {
public:
    OffsetWalk(const TobData& g, const RotationIndex& cal) : g_(g), cal_(cal) {}
    // d must not be before the group's start, nor before the previous day asked for; p is its
    // calendar position, -1 when it is not a loaded day.
    int at(Date d, int p) {
        if (g_.CycleUnit == kUnitDays) {
            if (valid_ && p >= 0 && p == position_ + 1 && d == last_.addDays(1)) {
                if (isCountedDay(cal_.store().CalTable[static_cast<size_t>(p)], skipsHolidays(g_))) {
                    ++count_;
                    offset_ = HanOffset(g_, PeriodNumber(g_, count_));
                }
            } else {
                offset_ = RotationAt(g_, cal_, d).offset;
                count_ = ElapsedCount(g_, cal_, d);
                valid_ = p >= 0;
            }
            position_ = p;
            last_ = d;
            return offset_;
        }
        if (valid_ && (!until_ || d < *until_)) return offset_;
        offset_ = RotationAt(g_, cal_, d).offset;
        until_ = anniversary(g_.StartDate, ElapsedCount(g_, cal_, d));
        valid_ = true;
        return offset_;
    }

private:
    const TobData& g_;
    const RotationIndex& cal_;
    bool valid_ = false;
    int offset_ = 0;
    int64_t count_ = 0;     // day unit: the elapsed count of last_
    int position_ = -1;     // day unit: last_'s calendar position
    Date last_;
    std::optional<Date> until_;  // month unit: the next anniversary (none past the year 9999)
};

// The days of a range with what the walks ask of each, looked up once for all groups.
struct RangeDay {
    Date date;
    int position = -1;  // -1: not a loaded day
    bool holiday = false;
};
std::vector<RangeDay> rangeDays(const Store& s, const RotationIndex& cal, Date from, Date to) {
    std::vector<RangeDay> days;
    if (to < from) return days;
    days.reserve(static_cast<size_t>(to.serial() - from.serial() + 1));
    for (Date d = from; d <= to; d = d.addDays(1)) {
        RangeDay day{d, -1, false};
        if (cal.isLoaded(d)) {
            day.position = cal.position(d);
            day.holiday = s.CalTable[static_cast<size_t>(day.position)].Holiday == 1;
        }
        days.push_back(day);
    }
    return days;
}

// The row whose duty team t holds on a day with this offset.
int rowHeldBy(const TobData& g, int t, int offset) { return HanIndex(g, t, -offset); }

}  // namespace

std::vector<DutyStretch> memberStretches(const Store& s, int memberIndex, Date from, Date to) {
    const RotationIndex cal(s);
    const int64_t me = static_cast<int64_t>(memberIndex) + 1;
    std::vector<DutyStretch> out;
    const std::vector<RangeDay> days = rangeDays(s, cal, from, to);
    const Date calFirst = *Date::fromYmd(s.CalFirstYmd), calLast = *Date::fromYmd(s.CalLastYmd);
    for (int gi = 0; gi < s.TobCount; ++gi) {
        const TobData& g = s.TobTable[at(gi)];
        if (!hasNamedRow(g)) continue;
        const std::vector<int> teams = teamsOf(g, me);
        if (teams.empty()) continue;
        auto holds = [&](int r, int t, Date d) {
            if (d < g.StartDate || !cal.isLoaded(d) || isHoliday(s, cal, d)) return false;
            return rowHeldBy(g, t, RotationAt(g, cal, d).offset) == r;
        };
        const size_t groupBegin = out.size();
        std::map<std::pair<int, int>, size_t> open;  // (row, team) -> its stretch in out
        OffsetWalk walk(g, cal);
        for (const RangeDay& day : days) {
            const Date d = day.date;
            if (d < g.StartDate || day.position < 0 || day.holiday) continue;
            const int offset = walk.at(d, day.position);
            for (const int t : teams) {
                const int r = rowHeldBy(g, t, offset);
                if (g.TobanNames[at(r)].empty()) continue;
                const auto key = std::make_pair(r, t);
                const auto it = open.find(key);
                if (it != open.end() && out[it->second].last.addDays(1) == d) {
                    out[it->second].last = d;
                } else {
                    open[key] = out.size();
                    out.push_back({gi, r, t, d, d});
                }
            }
        }
        // Stretches cut by the range are taken whole.
        for (size_t i = groupBegin; i < out.size(); ++i) {
            DutyStretch& st = out[i];
            if (st.first == from)
                while (st.first > calFirst && holds(st.row, st.team, st.first.addDays(-1))) st.first = st.first.addDays(-1);
            if (st.last == to)
                while (st.last < calLast && holds(st.row, st.team, st.last.addDays(1))) st.last = st.last.addDays(1);
        }
    }
    std::sort(out.begin(), out.end(), [](const DutyStretch& a, const DutyStretch& b) {
        return std::tie(a.first, a.group, a.row, a.team) < std::tie(b.first, b.group, b.row, b.team);
    });
    return out;
}

DutyTally tallyDuties(const Store& s, Date from, Date to) {
    const RotationIndex cal(s);
    DutyTally tally;
    const std::vector<RangeDay> days = rangeDays(s, cal, from, to);
    for (int gi = 0; gi < s.TobCount; ++gi)
        if (hasNamedRow(s.TobTable[at(gi)])) tally.groups.push_back(gi);
    tally.counts.assign(at(s.MemCount), std::vector<DutyCount>(tally.groups.size()));
    for (size_t column = 0; column < tally.groups.size(); ++column) {
        const int gi = tally.groups[column];
        const TobData& g = s.TobTable[at(gi)];
        // The days of each team offset; every row's team follows from the offset alone. Offsets
        // lie in -(RowCount-1) .. RowCount-1 (negative for a count of 0 or a negative Interval)
        // and act modulo RowCount.
        const int n = g.RowCount;
        std::vector<DutyCount> byOffset(at(n));
        OffsetWalk walk(g, cal);
        for (const RangeDay& day : days) {
            if (day.date < g.StartDate || day.position < 0) continue;
            DutyCount& c = byOffset[at((walk.at(day.date, day.position) % n + n) % n)];
            (day.holiday ? c.holiday : c.working) += 1;
        }
        // Offset o puts team (r + o) mod RowCount on row r, so a team's duty-days are the days of
        // every offset that puts it on a named row; each member of the team then gets them once.
        std::vector<DutyCount> byTeam(at(n));
        for (int o = 0; o < n; ++o) {
            const DutyCount& held = byOffset[at(o)];
            if (held.total() == 0) continue;
            for (int r = 0; r < n; ++r) {
                if (g.TobanNames[at(r)].empty()) continue;
                DutyCount& c = byTeam[at((r + o) % n)];
                c.working += held.working;
                c.holiday += held.holiday;
            }
        }
        for (int t = 0; t < n; ++t) {
            if (byTeam[at(t)].total() == 0) continue;
            auto list = teamMemberNumbers(g, t);
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
            for (const int64_t m : list) {
                if (m < 1 || m > s.MemCount) continue;
                DutyCount& c = tally.counts[at(static_cast<int>(m - 1))][column];
                c.working += byTeam[at(t)].working;
                c.holiday += byTeam[at(t)].holiday;
            }
        }
    }
    return tally;
}

}  // namespace rotamint
