#include "DutyRange.h"

#include <algorithm>
#include <map>
#include <tuple>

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

// The row whose duty team t holds on a day with this offset.
int rowHeldBy(const TobData& g, int t, int offset) { return HanIndex(g, t, -offset); }

}  // namespace

std::vector<DutyStretch> memberStretches(const Store& s, int memberIndex, Date from, Date to) {
    const RotationIndex cal(s);
    const int64_t me = static_cast<int64_t>(memberIndex) + 1;
    std::vector<DutyStretch> out;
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
        for (Date d = std::max(from, g.StartDate); d <= to; d = d.addDays(1)) {
            if (!cal.isLoaded(d) || isHoliday(s, cal, d)) continue;
            const int offset = RotationAt(g, cal, d).offset;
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
    tally.counts.assign(at(s.MemCount), {});
    for (int gi = 0; gi < s.TobCount; ++gi) {
        const TobData& g = s.TobTable[at(gi)];
        if (!hasNamedRow(g)) continue;
        const size_t column = tally.groups.size();
        tally.groups.push_back(gi);
        for (auto& perMember : tally.counts) perMember.push_back({});
        // The days of each team offset; every row's team follows from the offset alone.
        std::vector<DutyCount> byOffset(at(g.RowCount) + 1);  // offsets -1 .. RowCount-1
        for (Date d = std::max(from, g.StartDate); d <= to; d = d.addDays(1)) {
            DutyCount& c = byOffset[at(RotationAt(g, cal, d).offset + 1)];
            (isHoliday(s, cal, d) ? c.holiday : c.working) += 1;
        }
        std::vector<std::vector<int64_t>> members(at(g.RowCount));
        std::vector<bool> read(at(g.RowCount), false);
        for (int o = -1; o < g.RowCount; ++o) {
            const DutyCount& days = byOffset[at(o + 1)];
            if (days.total() == 0) continue;
            for (int r = 0; r < g.RowCount; ++r) {
                if (g.TobanNames[at(r)].empty()) continue;
                const int t = HanIndex(g, r, o);
                if (!read[at(t)]) {
                    auto list = teamMemberNumbers(g, t);
                    std::sort(list.begin(), list.end());
                    list.erase(std::unique(list.begin(), list.end()), list.end());
                    members[at(t)] = std::move(list);
                    read[at(t)] = true;
                }
                for (const int64_t n : members[at(t)]) {
                    if (n < 1 || n > s.MemCount) continue;
                    DutyCount& c = tally.counts[at(static_cast<int>(n - 1))][column];
                    c.working += days.working;
                    c.holiday += days.holiday;
                }
            }
        }
    }
    return tally;
}

}  // namespace rotamint
