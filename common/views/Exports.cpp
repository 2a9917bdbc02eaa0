#include "views/Exports.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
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

// Text handed to a sink in pieces of about kOutputPiece bytes, in Shift_JIS or in UTF-8. The
// tables are made of few distinct pieces (names, titles, cells) repeated many times, so each is
// put into the output's encoding once (converted) and its bytes copied after; the text never
// exists whole (at full capacity it is over half a megabyte, all of it fresh pages).
class PieceWriter {
public:
    PieceWriter(TextEncoding encoding, const std::function<void(std::string_view)>& sink)
        : utf8_(encoding == TextEncoding::Utf8), sink_(sink), buf_(std::make_unique_for_overwrite<char[]>(kOutputPiece)) {}
    // A Shift_JIS text in the output's encoding (UTF-8: as toUtf8 converts it, line ends kept).
    std::string converted(std::string_view sjText) const { return utf8_ ? toUtf8(sjText) : std::string(sjText); }
    // Bytes already in the output's encoding.
    void append(std::string_view bytes) {
        if (kOutputPiece - size_ < bytes.size()) [[unlikely]] {
            flush();
            if (bytes.size() > kOutputPiece) {
                sink_(bytes);
                return;
            }
        }
        std::memcpy(buf_.get() + size_, bytes.data(), bytes.size());
        size_ += bytes.size();
    }
    // A Shift_JIS text met once, converted straight into the pieces. It must end where a
    // character ends in the whole text (before a tab or a line end).
    void appendConverted(std::string_view sjText) {
        if (!utf8_) {
            append(sjText);
            return;
        }
        while (!sjText.empty()) {
            const size_t n = std::min(sjText.size(), detail::utf8InputFor(kOutputPiece - size_));
            if (n < kMinInput && n < sjText.size()) {
                flush();
                continue;
            }
            size_t written = 0;
            sjText.remove_prefix(detail::utf8Into(sjText, n, buf_.get() + size_, false, written));
            size_ += written;
        }
    }
    void flush() {
        if (size_ == 0) return;
        sink_(std::string_view(buf_.get(), size_));
        size_ = 0;
    }

private:
    static constexpr size_t kMinInput = 256;
    static_assert(detail::utf8Room(kMinInput) <= kOutputPiece);
    bool utf8_;
    const std::function<void(std::string_view)>& sink_;
    std::unique_ptr<char[]> buf_;
    size_t size_ = 0;
};

}  // namespace

void writeDutyTable(const Store& store, int group, Date d, const DateTime& now, TextEncoding encoding,
                    const std::function<void(std::string_view)>& sink) {
    if (group < 0 || group >= store.TobCount) throw UserError(sj("当番グループが選択されていません。"));
    const TobData& g = store.TobTable[at(group)];
    if (d < g.StartDate) throw UserError(text::startWarning(), UserError::Kind::Warning);
    PieceWriter out(encoding, sink);
    std::vector<int> rows;
    for (int r = 0; r < g.RowCount; ++r)
        if (!g.TobanNames[at(r)].empty()) rows.push_back(r);
    if (rows.empty()) {
        out.append(out.converted(headerLine(now)));
        out.flush();
        return;
    }

    const std::vector<DutyPeriod> periods = dutyPeriods(g, RotationIndex(store), d);
    const bool oneDay = g.CycleUnit == kUnitDays && g.Interval == 1;
    std::vector<std::string> dateParts;
    for (const DutyPeriod& p : periods)
        dateParts.push_back(out.converted(oneDay ? " " + ymdText(p.first) + " " + weekdayOfYmd(p.first) + "\t"
                                                 : " " + ymdText(p.first) + sj("～") + ymdText(p.last) + "\t"));
    // "team\tname\tname\t" per team row, read in the order the table names the teams, and all
    // before the first piece is written: a list that is not numbers stops the table whole.
    std::vector<std::optional<std::string>> teamParts(at(g.RowCount));
    for (const int r : rows)
        for (const DutyPeriod& p : periods) {
            const int t = HanIndex(g, r, p.offset);
            auto& part = teamParts[at(t)];
            if (part) continue;
            std::string s = g.HanNames[at(t)] + "\t";
            forEachMemberNumber(g, t, [&](int64_t n) {
                appendMemberName(s, store, n);
                s += '\t';
            });
            part = out.converted(s);
        }

    // Each piece converted once and copied after: every piece ends in a tab or a line end, which
    // no Shift_JIS pair takes as its second byte, so the pieces convert as the whole text does.
    out.append(out.converted(headerLine(now)));
    const std::string blockHead = sj("] 指定日付:") + d.text() + kCrLf + sj("日付範囲\t班\tメンバー") + kCrLf;
    const std::string lineEnd = kCrLf;
    for (const int r : rows) {
        out.append(out.converted("[" + g.Title + "][" + g.TobanNames[at(r)] + blockHead));
        for (size_t i = 0; i < periods.size(); ++i) {
            out.append(dateParts[i]);
            out.append(*teamParts[at(HanIndex(g, r, periods[i].offset))]);
            out.append(lineEnd);
        }
        out.append(lineEnd);
    }
    out.flush();
}

std::string dutyTableText(const Store& store, int group, Date d, const DateTime& now) {
    std::string text;
    writeDutyTable(store, group, d, now, TextEncoding::Cp932, [&](std::string_view piece) { text += piece; });
    return text;
}

namespace {

// The columns of one group in the personal table. A day's cells depend only on the group's
// offset that day, and each team's cell only on the team, so both are built once.
struct GroupColumns {
    const TobData* group;
    int index;  // in the group table
    std::vector<int> rows;
    std::string notStarted;                               // "―\t" per column
    std::vector<int> marksOfTeam;  // how often team t lists the member (-1: not read yet)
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

void writePersonalTable(const Store& store, int memberIndex, Date d, const DateTime& now, TextEncoding encoding,
                        const std::function<void(std::string_view)>& sink) {
    if (memberIndex < 0 || memberIndex >= store.MemCount) throw UserError(sj("メンバーが選択されていません。"));
    PieceWriter out(encoding, sink);
    const RotationIndex cal(store);
    const int64_t me = static_cast<int64_t>(memberIndex) + 1;
    static const std::string sjNotStartedCell = sj("―") + "\t", sjMark = sj("○"), sjHoliday = sj("（休）"),
                             sjOutside = sj("（カレンダー範囲外）"), sjCovering = sj("○（代理）"), sjAway = sj("（代理あり）");
    const std::string notStartedCell = out.converted(sjNotStartedCell), mark = out.converted(sjMark),
                      holiday = out.converted(sjHoliday), outside = out.converted(sjOutside),
                      covering = out.converted(sjCovering), away = out.converted(sjAway);
    std::array<std::string, 7> weekdays;  // 1 = Sunday at 0
    for (int w = 1; w <= 7; ++w) weekdays[at(w - 1)] = out.converted(text::weekdayName(w));

    std::vector<GroupColumns> groups;
    for (int gi = 0; gi < store.TobCount; ++gi) {
        const TobData& g = store.TobTable[at(gi)];
        GroupColumns columns{&g, gi, {}, {}, {}, {}, {}, {}, {}};
        for (int r = 0; r < g.RowCount; ++r) {
            if (g.TobanNames[at(r)].empty()) continue;
            columns.rows.push_back(r);
            columns.notStarted += notStartedCell;
        }
        if (columns.rows.empty()) continue;
        columns.marksOfTeam.assign(at(g.RowCount), -1);
        if (!columns.allRowsNamed()) columns.cellsByOffset.resize(at(2 * g.RowCount - 1));
        groups.push_back(std::move(columns));
    }

    // A team's list is read the first time a cell needs it, so an unreadable list stops the
    // table at the same cell as a walk cell by cell would.
    const PlainListCount countIn(me);
    auto marksOf = [&](GroupColumns& c, int t) {
        int& count = c.marksOfTeam[at(t)];
        if (count < 0) {
            count = countIn(c.group->HanMembers[at(t)]);
            if (count < 0) {
                int listed = 0;
                forEachMemberNumber(*c.group, t, [&](int64_t n) { listed += n == me ? 1 : 0; });
                count = listed;
            }
        }
        return count;
    };
    // "○…○\t" when team t holds the duty: a mark per place of the member.
    auto appendCell = [&](std::string& cells, int marks) {
        for (int k = 0; k < marks; ++k) cells += mark;
        cells += '\t';
    };
    // The cells of offset `offset`, made (and their lists read) the first time it is asked for.
    auto cellsAt = [&](GroupColumns& c, int offset) -> std::string_view {
        const TobData& g = *c.group;
        if (c.allRowsNamed()) {
            if (c.ringStart.empty()) {
                for (const int r : c.rows) marksOf(c, HanIndex(g, r, offset));
                // Every team's cell once, then the whole written again.
                c.ringStart.reserve(at(2 * g.RowCount + 1));
                for (int k = 0; k < g.RowCount; ++k) {
                    c.ringStart.push_back(c.ring.size());
                    appendCell(c.ring, c.marksOfTeam[at(k)]);
                }
                const size_t once = c.ring.size();
                for (int k = 0; k <= g.RowCount; ++k) c.ringStart.push_back(once + c.ringStart[at(k)]);
                c.ring.reserve(2 * once);
                c.ring.append(c.ring.data(), once);  // no reallocation: the room was reserved
            }
            const size_t o = at(offset < 0 ? offset + g.RowCount : offset);
            return std::string_view(c.ring).substr(c.ringStart[o], c.ringStart[o + at(g.RowCount)] - c.ringStart[o]);
        }
        auto& built = c.cellsByOffset[at(offset + g.RowCount - 1)];
        if (!built) {
            std::string cells;
            for (const int r : c.rows) appendCell(cells, marksOf(c, HanIndex(g, r, offset)));
            built = std::move(cells);
        }
        return *built;
    };

    const Date end = IncMonth(d, 2);
    // A group with substitutes in the two months has its cells of those days made one by one:
    // "○" per place where the member serves in one of their own, "○（代理）" (once) where the
    // member serves only in someone else's place, "（代理あり）" where others fill all of the
    // member's places.
    // Only the entries that bear on the member: a group none of them names is written as without
    // substitutes, and so is a team that lists neither the member nor anyone the member covers.
    const SubIndex subs = SubIndex::forMember(store, me, d, end.addDays(-1));
    // Whether team t lists someone an entry names, read when a cell first needs it, as the cells
    // without substitutes read their lists.
    auto touched = [&](GroupColumns& c, int t) {
        if (c.touched.empty()) c.touched.assign(at(c.group->RowCount), -1);
        if (c.touched[at(t)] < 0) {
            bool named = false;
            forEachMemberNumber(*c.group, t, [&](int64_t n) { named = named || subs.names(c.index, n); });
            c.touched[at(t)] = named ? 1 : 0;
        }
        return c.touched[at(t)] == 1;
    };
    auto appendSubstitutedCells = [&](GroupColumns& c, Date day, int offset) {
        for (const int r : c.rows) {
            const int t = HanIndex(*c.group, r, offset);
            if (!touched(c, t)) {
                for (int k = marksOf(c, t); k > 0; --k) out.append(mark);
                out.append("\t");
                continue;
            }
            const TeamDay team = teamDay(store, subs, c.index, t, day);
            switch (team.part(me)) {
                case TeamDay::Part::Own:
                    for (const ServedPlace& p : team.places)
                        if (p.listed == me && p.serving == me) out.append(mark);
                    break;
                case TeamDay::Part::Covering: out.append(covering); break;
                case TeamDay::Part::Away: out.append(away); break;
                case TeamDay::Part::None: break;
            }
            out.append("\t");
        }
    };
    auto onDuty = [&](Date day) { return cal.isLoaded(day) && store.CalTable[at(cal.position(day))].Holiday != 1; };

    // All that can fail (a rotation, a list that is not numbers) is done first, day by day and
    // cell by cell as the text is written, so that the first error is the one a walk cell by
    // cell meets and nothing is written before it: the text goes out in pieces after.
    std::vector<int> offsets;
    for (Date day = d; day < end; day = day.addDays(1)) {
        if (!onDuty(day)) continue;
        for (GroupColumns& c : groups) {
            if (day < c.group->StartDate) continue;
            const int offset = RotationAt(*c.group, cal, day).offset;
            offsets.push_back(offset);
            if (!subs.groupHas(c.index)) {
                cellsAt(c, offset);
                continue;
            }
            for (const int r : c.rows) {
                const int t = HanIndex(*c.group, r, offset);
                if (!touched(c, t)) marksOf(c, t);
            }
        }
    }

    out.append(out.converted(headerLine(now)));
    out.append(out.converted("[" + store.MemTable[at(memberIndex)] + "]\t"));
    for (const GroupColumns& c : groups) {
        const std::string title = out.converted(c.group->Title + "\t");
        for (size_t k = 0; k < c.rows.size(); ++k) out.append(title);
    }
    out.append(kCrLf);
    out.append("\t");
    std::string duties;  // converted whole: a conversion per name costs more than the name
    for (const GroupColumns& c : groups)
        for (const int r : c.rows) {
            duties += c.group->TobanNames[at(r)];
            duties += '\t';
        }
    out.appendConverted(duties);
    out.append(kCrLf);
    size_t next = 0;
    for (Date day = d; day < end; day = day.addDays(1)) {
        out.append(" ");
        out.append(day.text());
        out.append(" ");
        out.append(weekdays[at((day.weekday() - 1) % 7)]);
        if (!cal.isLoaded(day)) {
            out.append(outside);
        } else if (!onDuty(day)) {
            out.append(holiday);
        } else {
            out.append("\t");
            for (GroupColumns& c : groups) {
                if (day < c.group->StartDate) {
                    out.append(c.notStarted);
                    continue;
                }
                const int offset = offsets[next++];
                if (subs.groupHas(c.index)) appendSubstitutedCells(c, day, offset);
                else out.append(cellsAt(c, offset));
            }
        }
        out.append(kCrLf);
    }
    out.flush();
}

std::string personalTableText(const Store& store, int memberIndex, Date d, const DateTime& now) {
    std::string text;
    writePersonalTable(store, memberIndex, d, now, TextEncoding::Cp932, [&](std::string_view piece) { text += piece; });
    return text;
}

}  // namespace rotamint
