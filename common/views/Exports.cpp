#include "views/Exports.h"

#include <optional>
#include <vector>

#include "text/Codec.h"
#include "rotation/DutyPeriods.h"
#include "rotation/Rotation.h"
#include "rotation/TeamMembers.h"
#include "substitutes/Substitutes.h"
#include "text/UserError.h"
#include "views/ViewTexts.h"

namespace rotamint {
namespace {

size_t at(int i) { return static_cast<size_t>(i); }
constexpr const char* kCrLf = "\r\n";

std::string headerLine(const DateTime& now) {
    return sj("当番表作成\t出力日時:") + now.text() + kCrLf;
}

// The weekday name of a calendar entry's day, "－" for a day the calendar cannot name (past the
// loaded days, where the entry is 0).
const std::string& weekdayOfYmd(int32_t ymd) {
    static const std::string unknown = sj("－");
    const auto date = Date::fromYmd(ymd);
    return date ? text::weekdayName(date->weekday()) : unknown;
}

}  // namespace

std::string dutyTableText(const Store& store, int group, Date d, const DateTime& now) {
    if (group < 0 || group >= store.TobCount) throw UserError(sj("当番グループが選択されていません。"));
    const TobData& g = store.TobTable[at(group)];
    if (d < g.StartDate) throw UserError(text::startWarning(), UserError::Kind::Warning);
    std::string out = headerLine(now);
    std::vector<int> rows;
    for (int r = 0; r < g.RowCount; ++r)
        if (!g.TobanNames[at(r)].empty()) rows.push_back(r);
    if (rows.empty()) return out;

    const std::vector<DutyPeriod> periods = dutyPeriods(g, RotationIndex(store), d);
    const bool oneDay = g.CycleUnit == kUnitDays && g.Interval == 1;
    std::vector<std::string> dateParts;
    for (const DutyPeriod& p : periods)
        dateParts.push_back(oneDay ? " " + ymdText(p.first) + " " + weekdayOfYmd(p.first) + "\t"
                                   : " " + ymdText(p.first) + sj("～") + ymdText(p.last) + "\t");
    // "team\tname\tname\t" per team row, read when a period first names the team.
    std::vector<std::optional<std::string>> teamParts(at(g.RowCount));
    auto teamPart = [&](int t) -> const std::string& {
        auto& part = teamParts[at(t)];
        if (!part) {
            std::string s = g.HanNames[at(t)] + "\t";
            forEachMemberNumber(g, t, [&](int64_t n) {
                appendMemberName(s, store, n);
                s += '\t';
            });
            part = std::move(s);
        }
        return *part;
    };

    const std::string blockHead = sj("] 指定日付:") + d.text() + kCrLf + sj("日付範囲\t班\tメンバー") + kCrLf;
    for (const int r : rows) {
        out += "[" + g.Title + "][" + g.TobanNames[at(r)] + blockHead;
        for (size_t i = 0; i < periods.size(); ++i) {
            out += dateParts[i];
            out += teamPart(HanIndex(g, r, periods[i].offset));
            out += kCrLf;
        }
        out += kCrLf;
    }
    return out;
}

namespace {

// The columns of one group in the personal table. A day's cells depend only on the group's
// offset that day, and each team's cell only on the team, so both are built once.
struct GroupColumns {
    const TobData* group;
    int index;  // in the group table
    std::vector<int> rows;
    std::string notStarted;                               // "―\t" per column
    std::vector<std::optional<std::string>> cellOfTeam;   // "○…○\t" when team t holds the duty
    std::vector<std::optional<std::string>> cellsByOffset;  // index offset + RowCount - 1
    // When every row is named, offset o puts teams o, o+1, ... (mod RowCount) in the columns, so
    // a day's cells are one slice of all teams' cells written twice round.
    std::string ring;
    std::vector<size_t> ringStart;  // where team k's cell begins, k = 0 .. 2 RowCount
    // With substitutes: whether each team lists someone an entry names (-1: not read yet).
    std::vector<int8_t> touched;

    bool allRowsNamed() const { return static_cast<int>(rows.size()) == group->RowCount; }
};

}  // namespace

std::string personalTableText(const Store& store, int memberIndex, Date d, const DateTime& now) {
    if (memberIndex < 0 || memberIndex >= store.MemCount) throw UserError(sj("メンバーが選択されていません。"));
    const RotationIndex cal(store);
    const int64_t me = static_cast<int64_t>(memberIndex) + 1;
    static const std::string notStartedCell = sj("―") + "\t", mark = sj("○"), holiday = sj("（休）"),
                             outside = sj("（カレンダー範囲外）");

    std::vector<GroupColumns> groups;
    std::string titles, duties;
    for (int gi = 0; gi < store.TobCount; ++gi) {
        const TobData& g = store.TobTable[at(gi)];
        GroupColumns columns{&g, gi, {}, {}, {}, {}, {}, {}, {}};
        for (int r = 0; r < g.RowCount; ++r) {
            if (g.TobanNames[at(r)].empty()) continue;
            columns.rows.push_back(r);
            columns.notStarted += notStartedCell;
            titles += g.Title;
            titles += '\t';
            duties += g.TobanNames[at(r)];
            duties += '\t';
        }
        if (columns.rows.empty()) continue;
        columns.cellOfTeam.resize(at(g.RowCount));
        if (!columns.allRowsNamed()) columns.cellsByOffset.resize(at(2 * g.RowCount - 1));
        groups.push_back(std::move(columns));
    }

    // A team's list is read the first time a cell needs it, so an unreadable list stops the
    // table at the same cell as a walk cell by cell would.
    auto cellOf = [&](GroupColumns& c, int t) -> const std::string& {
        auto& cell = c.cellOfTeam[at(t)];
        if (!cell) {
            std::string marks;
            forEachMemberNumber(*c.group, t, [&](int64_t n) {
                if (n == me) marks += mark;
            });
            cell = marks + '\t';
        }
        return *cell;
    };
    auto appendCells = [&](std::string& out, GroupColumns& c, int offset) {
        const TobData& g = *c.group;
        if (c.allRowsNamed()) {
            if (c.ringStart.empty()) {
                for (const int r : c.rows) cellOf(c, HanIndex(g, r, offset));
                for (int k = 0; k < 2 * g.RowCount; ++k) {
                    c.ringStart.push_back(c.ring.size());
                    c.ring += *c.cellOfTeam[at(k % g.RowCount)];
                }
                c.ringStart.push_back(c.ring.size());
            }
            const size_t o = at(offset < 0 ? offset + g.RowCount : offset);
            out.append(c.ring, c.ringStart[o], c.ringStart[o + at(g.RowCount)] - c.ringStart[o]);
            return;
        }
        auto& built = c.cellsByOffset[at(offset + g.RowCount - 1)];
        if (!built) {
            std::string s;
            for (const int r : c.rows) s += cellOf(c, HanIndex(g, r, offset));
            built = std::move(s);
        }
        out += *built;
    };

    const Date end = IncMonth(d, 2);
    // A group with substitutes in the two months has its cells of those days made one by one:
    // "○" per place where the member serves in one of their own, "○（代理）" (once) where the
    // member serves only in someone else's place, "（代理あり）" where others fill all of the
    // member's places.
    // Only the entries that bear on the member: a group none of them names is written as without
    // substitutes, and so is a team that lists neither the member nor anyone the member covers.
    const SubIndex subs = SubIndex::forMember(store, me, d, end.addDays(-1));
    static const std::string covering = mark + sj("（代理）"), away = sj("（代理あり）");
    auto appendSubstitutedCells = [&](std::string& out, GroupColumns& c, Date day, int offset) {
        if (c.touched.empty()) c.touched.assign(at(c.group->RowCount), -1);
        for (const int r : c.rows) {
            const int t = HanIndex(*c.group, r, offset);
            // Read when a cell first needs it, as the cells without substitutes read their lists.
            if (c.touched[at(t)] < 0) {
                bool named = false;
                forEachMemberNumber(*c.group, t, [&](int64_t n) { named = named || subs.names(c.index, n); });
                c.touched[at(t)] = named ? 1 : 0;
            }
            if (c.touched[at(t)] == 0) {
                out += cellOf(c, t);
                continue;
            }
            const TeamDay team = teamDay(store, subs, c.index, t, day);
            switch (team.part(me)) {
                case TeamDay::Part::Own:
                    for (const ServedPlace& p : team.places)
                        if (p.listed == me && p.serving == me) out += mark;
                    break;
                case TeamDay::Part::Covering: out += covering; break;
                case TeamDay::Part::Away: out += away; break;
                case TeamDay::Part::None: break;
            }
            out += '\t';
        }
    };
    // One buffer for the whole text (a cell is rarely longer than "―\t"): growing it step by
    // step would copy the text several times over and touch fresh memory each time.
    size_t widestDay = 32;
    for (const GroupColumns& c : groups) widestDay += c.notStarted.size();
    std::string out;
    out.reserve(256 + store.MemTable[at(memberIndex)].size() + titles.size() + duties.size() +
                at(end.serial() - d.serial()) * widestDay);
    out += headerLine(now);
    out += "[" + store.MemTable[at(memberIndex)] + "]\t" + titles + kCrLf;
    out += "\t" + duties + kCrLf;
    for (Date day = d; day < end; day = day.addDays(1)) {
        out += ' ';
        out += day.text();
        out += ' ';
        out += text::weekdayName(day.weekday());
        if (!cal.isLoaded(day)) {
            out += outside;
        } else if (store.CalTable[at(cal.position(day))].Holiday == 1) {
            out += holiday;
        } else {
            out += '\t';
            for (GroupColumns& c : groups) {
                if (day < c.group->StartDate) out += c.notStarted;
                else if (subs.groupHas(c.index)) appendSubstitutedCells(out, c, day, RotationAt(*c.group, cal, day).offset);
                else appendCells(out, c, RotationAt(*c.group, cal, day).offset);
            }
        }
        out += kCrLf;
    }
    return out;
}

}  // namespace rotamint
