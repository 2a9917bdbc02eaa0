#include "substitutes/DutyRange.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <tuple>
#include <unordered_map>

#include "files/SubstituteFile.h"
#include "rotation/DutyPeriods.h"
#include "rotation/Rotation.h"
#include "rotation/TeamMembers.h"
#include "substitutes/Substitutes.h"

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

// Whether the item of a list of digits and commas that ends at `end`, whose last byte is the
// digits' last, is the number whose decimal digits (no leading zero) are given: those digits,
// perhaps after zeros.
bool itemEndsAt(std::string_view list, size_t end, std::string_view digits) {
    const size_t n = digits.size();
    if (end < n) return false;
    size_t begin = end - n;
    for (size_t k = 0; k + 1 < n; ++k)
        if (list[begin + k] != digits[k]) return false;
    while (begin > 0 && list[begin - 1] == '0') --begin;
    return begin == 0 || list[begin - 1] == ',';
}

constexpr uint64_t kHigh = 0x8080808080808080ull, kLow7 = 0x7F7F7F7F7F7F7F7Full;

// High bit of each byte of v that is c.
uint64_t bytesEqual(uint64_t v, char c) {
    const uint64_t z = v ^ (0x0101010101010101ull * static_cast<unsigned char>(c));
    return ~(((z & kLow7) + kLow7) | z) & kHigh;
}

// High bit of each byte of v that is neither a digit nor a comma, as isPlainCommaList tests
// them: after xor with '0' a digit is 0..9 and a comma 0x1C.
uint64_t notDigitOrComma(uint64_t v) {
    const uint64_t t = v ^ 0x3030303030303030ull;
    const uint64_t tenOrMore = (t + 0x7676767676767676ull) & kHigh;
    const uint64_t u = t ^ 0x1C1C1C1C1C1C1C1Cull;
    const uint64_t notComma = (((u & kLow7) + kLow7) | u) & kHigh;
    return (v & kHigh) | (tenOrMore & notComma);
}

// Whether a list of digits and commas names the number whose decimal digits (no leading zero)
// are given, as the comma-text rules read it; nothing when the list holds any other byte. The
// 9 801 lists of a full folder are all read for every export, and a short number's digits stand
// in most items: so the bytes are checked eight at a time, and only an item that ends in the
// digits' last digit is compared. The last eight bytes are one more step (over bytes already
// checked), with the list's end taken as a comma.
[[gnu::always_inline]] inline std::optional<bool> plainListHas(std::string_view list, std::string_view digits) {
    const char last = digits.back();
    const size_t n = list.size();
    const char* const p = list.data();
    bool found = false;
    const auto endsIn = [&](uint64_t ends, size_t at) {
        for (; ends != 0; ends &= ends - 1)
            found = found || itemEndsAt(list, at + static_cast<size_t>(std::countr_zero(ends)) / 8 + 1, digits);
    };
    if (n < 8) {
        for (size_t i = 0; i < n; ++i) {
            if (p[i] != ',' && (p[i] < '0' || p[i] > '9')) return std::nullopt;
            if (p[i] == last && (i + 1 == n || p[i + 1] == ',')) found = found || itemEndsAt(list, i + 1, digits);
        }
        return found;
    }
    size_t i = 0;
    for (; i + 9 <= n; i += 8) {  // the bytes i..i+7, each with the byte after it
        uint64_t v, next;
        std::memcpy(&v, p + i, 8);
        std::memcpy(&next, p + i + 1, 8);
        if (notDigitOrComma(v)) return std::nullopt;
        endsIn(bytesEqual(v, last) & bytesEqual(next, ','), i);
    }
    uint64_t v;
    std::memcpy(&v, p + n - 8, 8);
    if (notDigitOrComma(v)) return std::nullopt;
    const uint64_t next = (v >> 8) | (uint64_t{','} << 56);
    const uint64_t fresh = kHigh << (8 * (i - (n - 8)));  // the bytes from i on
    endsIn(bytesEqual(v, last) & bytesEqual(next, ',') & fresh, n - 8);
    return found;
}

// Whether team t's list names member `me` as the comma rules read it.
bool ruleListNames(const TobData& g, int t, int64_t me) {
    bool in = false;
    forEachMemberNumber(g, t, [&](int64_t n) { in = in || n == me; });
    return in;
}

// The team rows of a group whose list names member `me` (1-based).
std::vector<int> teamsOf(const TobData& g, int64_t me) {
    std::vector<int> teams;
    const std::string digits = std::to_string(me);
    for (int t = 0; t < g.RowCount; ++t) {
        // Whether the list names `me`, with the search inline: this runs for each of the 9 801 lists
        // of a full folder.
        const std::optional<bool> plain = plainListHas(g.HanMembers[at(t)], digits);
        if (plain ? *plain : ruleListNames(g, t, me)) teams.push_back(t);
    }
    return teams;
}

// The day unit's offset while the count of counted days grows one by one. From a count of 1 on,
// q = (count - 1) / Interval moves one step toward the sign of Interval every |Interval| counted
// days, and the offset (q modulo RowCount with the sign of q) moves with it, so no division is
// needed per day. The step from a count of 0 (a start on a skipped holiday) is worked out by the
// rule. Throws UserError for Interval 0, as the rule does.
class DayCounter {
public:
    DayCounter() = default;
    DayCounter(const TobData& g, int64_t count)
        : g_(&g), stride_(g.Interval < 0 ? -int64_t{g.Interval} : int64_t{g.Interval}), rows_(g.RowCount),
          forward_(g.Interval > 0), count_(count), offset_(HanOffset(g, PeriodNumber(g, count))),
          intoPeriod_(count >= 1 ? (count - 1) % stride_ : 0) {}
    int offset() const { return offset_; }
    int64_t stride() const { return stride_; }
    // How many more counted days leave the offset as it is, plus one: the offset changes on the
    // counted day that many days on (or, with a single row, would).
    int64_t countedToChange() const { return count_ == 0 ? 1 : stride_ - intoPeriod_; }
    // countOne() countedToChange() times.
    void countToChange() {
        if (count_ > 0) {
            const int64_t quiet = stride_ - intoPeriod_ - 1;
            count_ += quiet;
            intoPeriod_ += quiet;
        }
        countOne();
    }
    void countOne() {
        if (count_++ == 0) {
            offset_ = HanOffset(*g_, PeriodNumber(*g_, count_));
            intoPeriod_ = 0;
            return;
        }
        if (++intoPeriod_ < stride_ || rows_ < 1) return;
        intoPeriod_ = 0;
        if (forward_) {
            if (++offset_ == rows_) offset_ = 0;
        } else {
            if (--offset_ == -rows_) offset_ = 0;
        }
    }

private:
    const TobData* g_ = nullptr;
    int64_t stride_ = 0;  // |Interval|
    int rows_ = 0;
    bool forward_ = true;
    int64_t count_ = 0;
    int offset_ = 0;
    int64_t intoPeriod_ = 0;  // (count_ - 1) modulo |Interval| once count_ >= 1
};

// A group's team offset for loaded days taken in ascending order, without counting from the
// start for every day. With the day unit the count of the next calendar position grows by one
// when that day counts; with the month unit the offset stays the same until the next anniversary
// of the start. Anything else (a gap in the calendar) is worked out afresh by the rule.
class OffsetWalk {
public:
    OffsetWalk(const TobData& g, const RotationIndex& cal)
        : g_(g), cal_(cal), days_(cal.store().CalTable.data()), dayUnit_(g.CycleUnit == kUnitDays),
          skipHolidays_(skipsHolidays(g)) {}
    // d must not be before the group's start, nor before the previous day asked for; p is its
    // calendar position.
    int at(Date d, int p) {
        if (!dayUnit_) return monthAt(d);
        if (position_ >= 0 && p == position_ + 1 && d.serial() == last_.serial() + 1) {
            if (isCountedDay(days_[p], skipHolidays_)) counter_.countOne();
        } else {
            counter_ = DayCounter(g_, ElapsedCount(g_, cal_, d));
        }
        position_ = p;
        last_ = d;
        return counter_.offset();
    }

private:
    int monthAt(Date d) {
        if (valid_ && (!until_ || d < *until_)) return offset_;
        offset_ = RotationAt(g_, cal_, d).offset;
        until_ = anniversary(g_.StartDate, ElapsedCount(g_, cal_, d));
        valid_ = true;
        return offset_;
    }

    const TobData& g_;
    const RotationIndex& cal_;
    const CalDay* days_;
    const bool dayUnit_, skipHolidays_;
    DayCounter counter_;   // day unit
    int position_ = -1;    // day unit: last_'s calendar position; -1 before the first day
    Date last_;
    bool valid_ = false;                 // month unit
    int offset_ = 0;
    std::optional<Date> until_;  // month unit: the next anniversary (none past the year 9999)
};

// The days of a range with what the walks ask of each, looked up once for all groups.
struct RangeDay {
    Date date;
    int position = -1;  // -1: not a loaded day
    bool holiday = false;  // marked 1
    bool workday = false;  // marked 0: counted also by groups that skip holidays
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
            day.workday = s.CalTable[static_cast<size_t>(day.position)].Holiday == 0;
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
    // Only the entries that bear on the member: the cost of substitutes follows them, not the
    // days of the range.
    const SubIndex subs = SubIndex::forMember(s, me);
    // Made as plain records (a stretch is copied and moved many times); whom a covering stretch
    // covers is kept aside, and the stretches are made at the end.
    struct Raw {
        int group, row, team;
        Date first, last;
        bool covering;
        uint32_t coveredFor;  // covering: index into coveredLists
    };
    std::vector<Raw> out;
    std::vector<std::vector<int64_t>> coveredLists;
    const std::vector<RangeDay> days = rangeDays(s, cal, from, to);
    const Date calFirst = *Date::fromYmd(s.CalFirstYmd), calLast = *Date::fromYmd(s.CalLastYmd);
    // The entries in which the member covers someone, by group, that meet the range.
    std::vector<std::vector<const Substitute*>> coverEntries;
    if (!subs.empty()) {
        GroupTitleLookup groupOf(s);
        for (const Substitute& e : s.Subs.entries) {
            if (e.cover != me || e.to < from || to < e.from) continue;
            const int gi = groupOf(e.group);
            if (gi < 0) continue;
            if (coverEntries.empty()) coverEntries.resize(at(s.TobCount));
            coverEntries[at(gi)].push_back(&e);
        }
    }
    for (int gi = 0; gi < s.TobCount; ++gi) {
        const TobData& g = s.TobTable[at(gi)];
        if (!hasNamedRow(g)) continue;
        const std::vector<int> teams = teamsOf(g, me);
        const bool covers = !coverEntries.empty() && !coverEntries[at(gi)].empty();
        if (teams.empty() && !covers) continue;
        const bool subsHere = subs.groupHas(gi);
        auto away = [&](Date d) { return subsHere && subs.find(gi, d, me) >= 0; };
        auto holds = [&](int r, int t, Date d) {
            if (d < g.StartDate || !cal.isLoaded(d) || isHoliday(s, cal, d) || away(d)) return false;
            return rowHeldBy(g, t, RotationAt(g, cal, d).offset) == r;
        };
        const size_t groupBegin = out.size();
        // (row, position in teams) -> the last stretch of that duty and team in out.
        constexpr size_t kNone = ~size_t{0};
        std::vector<size_t> last(at(g.RowCount) * teams.size(), kNone);
        OffsetWalk walk(g, cal);
        for (const RangeDay& day : days) {
            const Date d = day.date;
            if (d < g.StartDate || day.position < 0 || day.holiday || away(d)) continue;
            const int offset = walk.at(d, day.position);
            for (size_t k = 0; k < teams.size(); ++k) {
                const int t = teams[k];
                const int r = rowHeldBy(g, t, offset);
                if (g.TobanNames[at(r)].empty()) continue;
                size_t& open = last[at(r) * teams.size() + k];
                if (open != kNone && out[open].last.addDays(1) == d) {
                    out[open].last = d;
                } else {
                    open = out.size();
                    out.push_back({gi, r, t, d, d, false, 0});
                }
            }
        }
        // The members whose places the member fills in team t's row r on the day, when the member
        // serves there in no place of their own (else the day is one of the member's own).
        const auto coveredOn = [&](int r, int t, Date d) -> std::vector<int64_t> {
            if (d < g.StartDate || !cal.isLoaded(d) || isHoliday(s, cal, d)) return {};
            if (rowHeldBy(g, t, RotationAt(g, cal, d).offset) != r) return {};
            const TeamDay day = teamDay(s, subs, gi, t, d);
            return day.part(me) == TeamDay::Part::Covering ? day.coveredBy(me) : std::vector<int64_t>{};
        };
        if (covers) {
            struct CoverDay {
                int row, team;
                int32_t day;
                std::vector<int64_t> coveredFor;
                bool operator<(const CoverDay& o) const { return std::tie(row, team, day) < std::tie(o.row, o.team, o.day); }
                bool operator==(const CoverDay& o) const { return std::tie(row, team, day) == std::tie(o.row, o.team, o.day); }
            };
            std::vector<CoverDay> coverDays;
            TeamsByMember teamsOfAbsent(s);
            for (const Substitute* e : coverEntries[at(gi)]) {
                const std::vector<int> teamsOfE = teamsOfAbsent.of(gi, e->absent);
                const Date first = std::max({from, e->from, g.StartDate}), lastDay = std::min(to, e->to);
                for (Date d = first; d <= lastDay; d = d.addDays(1)) {
                    if (!cal.isLoaded(d) || isHoliday(s, cal, d)) continue;
                    const int offset = RotationAt(g, cal, d).offset;
                    for (const int t : teamsOfE) {
                        const int r = rowHeldBy(g, t, offset);
                        if (g.TobanNames[at(r)].empty()) continue;
                        if (auto coveredFor = coveredOn(r, t, d); !coveredFor.empty())
                            coverDays.push_back({r, t, d.serial(), std::move(coveredFor)});
                    }
                }
            }
            std::sort(coverDays.begin(), coverDays.end());
            coverDays.erase(std::unique(coverDays.begin(), coverDays.end()), coverDays.end());
            for (size_t i = 0; i < coverDays.size(); ++i) {
                const CoverDay& c = coverDays[i];
                if (i > 0 && coverDays[i - 1].row == c.row && coverDays[i - 1].team == c.team && out.back().covering &&
                    out.back().last.serial() + 1 == c.day && coveredLists[out.back().coveredFor] == c.coveredFor) {
                    out.back().last = Date(c.day);
                } else {
                    out.push_back({gi, c.row, c.team, Date(c.day), Date(c.day), true, static_cast<uint32_t>(coveredLists.size())});
                    coveredLists.push_back(c.coveredFor);
                }
            }
        }
        // Stretches cut by the range are taken whole.
        for (size_t i = groupBegin; i < out.size(); ++i) {
            Raw& st = out[i];
            auto on = [&](Date d) {
                return st.covering ? coveredOn(st.row, st.team, d) == coveredLists[st.coveredFor] : holds(st.row, st.team, d);
            };
            if (st.first == from)
                while (st.first > calFirst && on(st.first.addDays(-1))) st.first = st.first.addDays(-1);
            if (st.last == to)
                while (st.last < calLast && on(st.last.addDays(1))) st.last = st.last.addDays(1);
        }
    }
    // By first day, covering or own, group, row and team, packed into one number (kBits bits for
    // each of the last three); the numbers are sorted with the stretches' places, then the
    // stretches follow.
    constexpr int kBits = 7;
    static_assert(kMaxGroups <= 1 << kBits && kRowSlots <= 1 << kBits,
                  "a group, row or team number no longer fits its field of the sort key");
    std::vector<std::pair<int64_t, uint32_t>> order(out.size());
    for (size_t i = 0; i < out.size(); ++i) {
        const Raw& st = out[i];
        order[i] = {int64_t{st.first.serial()} * (int64_t{1} << (3 * kBits + 1)) +
                        (int64_t{st.covering} << 3 * kBits | st.group << 2 * kBits | st.row << kBits | st.team),
                    static_cast<uint32_t>(i)};
    }
    std::sort(order.begin(), order.end());
    std::vector<DutyStretch> sorted;
    sorted.reserve(out.size());
    for (const auto& [key, i] : order) {
        const Raw& st = out[i];
        sorted.push_back({st.group, st.row, st.team, st.first, st.last, st.covering,
                          st.covering ? std::move(coveredLists[st.coveredFor]) : std::vector<int64_t>{}});
    }
    return sorted;
}

namespace {

// What the tally asks of a range of days, worked out once for all groups: prefix counts, so that
// a stretch of days with one team offset is counted at once, and where each run of consecutive
// loaded days ends.
struct RangeCounts {
    explicit RangeCounts(std::vector<RangeDay> rangeDays) : days(std::move(rangeDays)) {
        const size_t n = days.size();
        loadedBefore.resize(n + 1);
        holidaysBefore.resize(n + 1);
        for (int v = 0; v < 2; ++v) countedBefore[v].resize(n + 1);
        runEnd.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const RangeDay& d = days[i];
            const bool loaded = d.position >= 0;
            loadedBefore[i + 1] = loadedBefore[i] + loaded;
            holidaysBefore[i + 1] = holidaysBefore[i] + d.holiday;
            const bool counted[2] = {loaded, d.workday};
            for (int v = 0; v < 2; ++v) {
                countedBefore[v][i + 1] = countedBefore[v][i] + counted[v];
                if (counted[v]) countedAt[v].push_back(i);
            }
        }
        for (size_t i = n; i-- > 0;)
            runEnd[i] = i + 1 < n && days[i + 1].position == days[i].position + 1 ? runEnd[i + 1] : i + 1;
    }
    std::vector<RangeDay> days;
    std::vector<int32_t> loadedBefore, holidaysBefore;  // among days[0..i)
    // [0]: groups that count every day, [1]: groups that skip holidays (only days marked 0 count).
    std::vector<int32_t> countedBefore[2];  // counted days among days[0..i)
    std::vector<size_t> countedAt[2];       // the indexes of the counted days, in order
    std::vector<size_t> runEnd;             // loaded day i: the end of its run of consecutive calendar positions
};

// Adds the days from..to of a group that holds its offset to held[offset] (offsets taken modulo
// RowCount): the working days and the holidays of the calendar, loaded days from the group's
// start on.
// With kSlots, also the offset of each day from the group's start on (taken modulo RowCount),
// written at the day's index in the range into `slots` (a copy of its own, so that the plain
// tally's walk over many short stretches pays nothing for it).
template <bool kSlots>
class OffsetDays {
public:
    OffsetDays(const TobData& g, int rows, uint16_t* slots = nullptr) : g_(g), rows_(rows), held_(at(rows)), slots_(slots) {}
    const std::vector<DutyCount>& held() const { return held_; }

    void add(const RangeCounts& r, int offset, size_t i, size_t end) {
        const int slot = offset < 0 ? offset + rows_ : offset;
        DutyCount& c = held_[at(slot)];
        const int32_t holidays = r.holidaysBefore[end] - r.holidaysBefore[i];
        c.working += r.loadedBefore[end] - r.loadedBefore[i] - holidays;
        c.holiday += holidays;
        note(slot, i, end);
    }

    // The day unit: from the rule's count at the first day of each run of consecutive loaded
    // days, the offset holds until the counted day on which the count reaches the next period.
    void dayUnit(const RotationIndex& cal, const RangeCounts& r, size_t i) {
        const int v = skipsHolidays(g_) ? 1 : 0;
        const std::vector<int32_t>& before = r.countedBefore[v];
        const std::vector<size_t>& countedAt = r.countedAt[v];
        const auto counted = static_cast<int64_t>(countedAt.size());
        while (i < r.days.size()) {
            if (r.days[i].position < 0) {
                ++i;
                continue;
            }
            const size_t runEnd = r.runEnd[i];
            DayCounter counter(g_, ElapsedCount(g_, cal, r.days[i].date));
            // The index, among the counted days, of the day on which the offset changes next;
            // after the first change one comes every |Interval| counted days.
            int64_t change = before[i + 1] + counter.countedToChange() - 1;
            auto stretchEnd = [&] {
                return change < counted ? std::min(countedAt[static_cast<size_t>(change)], runEnd) : runEnd;
            };
            size_t end = stretchEnd();
            add(r, counter.offset(), i, end);
            if (end == runEnd) {
                i = end;
                continue;
            }
            counter.countToChange();
            // From here on the count is at least 1, so the offset steps by one (modulo RowCount)
            // at every change; only its class modulo RowCount matters here. Within a run every
            // day is loaded.
            const int n = rows_;
            int slot = counter.offset() < 0 ? counter.offset() + n : counter.offset();
            // One step per change of team, which is every day for a cycle of one: the tables in
            // locals (a store into the counts would have them read again) and the direction
            // taken out of the loop.
            const int32_t* const holidaysBefore = r.holidaysBefore.data();
            const size_t* const countedAtDay = countedAt.data();
            const int64_t stride = counter.stride();
            DutyCount* const held = held_.data();
            auto steps = [&]<bool kForward>() {
                for (;;) {
                    i = end;
                    change += stride;
                    end = change < counted ? std::min(countedAtDay[static_cast<size_t>(change)], runEnd) : runEnd;
                    const int32_t holidays = holidaysBefore[end] - holidaysBefore[i];
                    held[slot].working += static_cast<int64_t>(end - i) - holidays;
                    held[slot].holiday += holidays;
                    note(slot, i, end);
                    if (end == runEnd) break;
                    if constexpr (kForward) slot = slot + 1 == n ? 0 : slot + 1;
                    else slot = slot == 0 ? n - 1 : slot - 1;
                }
            };
            if (g_.Interval > 0) steps.template operator()<true>();
            else steps.template operator()<false>();
            i = end;
        }
    }

    // The month unit: the offset holds from one anniversary of the start to the day before the
    // next.
    void monthUnit(const RotationIndex& cal, const RangeCounts& r, Date from, size_t i) {
        while (i < r.days.size() && r.days[i].position < 0) ++i;
        if (i == r.days.size()) return;
        int64_t a = ElapsedCount(g_, cal, r.days[i].date);
        int offset = HanOffset(g_, PeriodNumber(g_, a));
        while (i < r.days.size()) {
            const std::optional<Date> next = anniversary(g_.StartDate, a);
            const size_t end = next ? std::min(r.days.size(), at(next->serial() - from.serial())) : r.days.size();
            add(r, offset, i, end);
            i = end;
            offset = HanOffset(g_, PeriodNumber(g_, ++a));
        }
    }

private:
    void note(int slot, size_t i, size_t end) {
        // Stretches are a few days long: a loop, not a call of memset.
        if constexpr (kSlots)
            for (size_t d = i; d < end; ++d) slots_[d] = static_cast<uint16_t>(slot);
    }

    const TobData& g_;
    int rows_;
    std::vector<DutyCount> held_;
    uint16_t* slots_;
};

// Each team's duty-days, from the days of each offset (offsets taken modulo RowCount).
std::vector<DutyCount> teamDays(const TobData& g, const std::vector<DutyCount>& byOffset) {
    const int n = g.RowCount;
    // Offset o puts team (r + o) mod RowCount on row r, so a team's duty-days are the days of
    // every offset that puts it on a named row; each member of the team then gets them once.
    // Every team is on some row for each offset, so with rows left unnamed it is quicker to
    // take the days of those from the sum than to add up the named ones.
    std::vector<int> named, unnamed;
    for (int r = 0; r < n; ++r) (g.TobanNames[at(r)].empty() ? unnamed : named).push_back(r);
    DutyCount sum;
    for (const DutyCount& c : byOffset) sum.working += c.working, sum.holiday += c.holiday;
    const bool subtract = unnamed.size() < named.size();
    std::vector<DutyCount> byTeam(at(n), subtract ? sum : DutyCount{});
    const int sign = subtract ? -1 : 1;
    for (int o = 0; o < n; ++o) {
        const DutyCount& held = byOffset[at(o)];
        if (held.total() == 0) continue;
        for (const int r : subtract ? unnamed : named) {
            const int t = r + o < n ? r + o : r + o - n;
            byTeam[at(t)].working += sign * held.working;
            byTeam[at(t)].holiday += sign * held.holiday;
        }
    }
    return byTeam;
}

}  // namespace

namespace {

// The entries that meet the range, by the group their title names, each group's in table order.
class EntriesByGroup {
public:
    EntriesByGroup(const Store& s, Date from, Date to) {
        const std::vector<Substitute>& entries = s.Subs.entries;
        if (!s.Subs.present || entries.empty()) return;
        GroupTitleLookup groupOf(s);
        std::vector<int> group(entries.size(), -1);
        start_.assign(at(s.TobCount) + 1, 0);
        for (size_t i = 0; i < entries.size(); ++i) {
            const Substitute& e = entries[i];
            if (e.to < from || to < e.from) continue;
            if ((group[i] = groupOf(e.group)) >= 0) ++start_[at(group[i]) + 1];
        }
        for (size_t g = 1; g < start_.size(); ++g) start_[g] += start_[g - 1];
        entries_.resize(start_.back());
        std::vector<uint32_t> next(start_.begin(), start_.end() - 1);
        for (size_t i = 0; i < entries.size(); ++i)
            if (group[i] >= 0) entries_[next[at(group[i])]++] = static_cast<uint32_t>(i);
    }
    std::span<const uint32_t> of(int g) const {
        if (start_.empty()) return {};
        return std::span(entries_).subspan(start_[at(g)], start_[at(g) + 1] - start_[at(g)]);
    }

private:
    std::vector<uint32_t> start_;    // group g's entries: entries_[start_[g] .. start_[g + 1])
    std::vector<uint32_t> entries_;  // indexes into the table
};

// The teams of the members named by a group's entries, from what the tally's walk of the group's
// lists keeps anyway: the last team each member was counted for (as the group's base plus the
// team's row), and for such a member in more than one team the earlier ones, chained per member
// as the walk meets the member again. Only the teams with a day in the range are read; the
// others hold no named duty in it, so nothing that happens in them changes a count.
class WalkedTeams {
public:
    explicit WalkedTeams(int memCount) : head_(at(memCount), 0), wanted_(at(memCount), 0) {}
    // Before the walk of the next group's lists: the members to follow (A and B of its entries).
    void start(int64_t base, const Store& s, std::span<const uint32_t> entries) {
        base_ = base;
        earlier_.clear();
        ++group_;
        for (const uint32_t i : entries)
            for (const int64_t m : {s.Subs.entries[i].absent, s.Subs.entries[i].cover})
                if (m >= 1 && m <= s.MemCount) wanted_[at(static_cast<int>(m - 1))] = group_;
    }
    // Whether the walk must call again() for member m (1..MemCount), last counted for `last`:
    // the member is met again in the group and followed. A value, for the loop that calls
    // again(): what it reads stays in registers.
    struct Follow {
        int64_t base, group;
        const int64_t* wanted;
        bool operator()(int64_t m, int64_t last) const __attribute__((always_inline)) {
            // Both read, one branch: whether the member was counted in the group before is as
            // good as random (a quarter of a group's members are in two teams), whether it is
            // followed nearly always no.
            return (last >= base) & (wanted[m - 1] == group);
        }
    };
    Follow follow() const { return {base_, group_, wanted_.data()}; }
    void again(int64_t m, int64_t last) {
        int64_t& h = head_[at(static_cast<int>(m - 1))];
        const int32_t next = h >> 32 == group_ ? static_cast<int32_t>(h) : -1;
        earlier_.push_back({static_cast<int>(last - base_), next});
        h = group_ << 32 | static_cast<int64_t>(earlier_.size() - 1);
    }
    // Whether member m (1..MemCount, followed) is in team t's list; lastTeam as the walk left it.
    bool lists(const std::vector<int64_t>& lastTeam, int64_t m, int team) const {
        return forEachTeam(lastTeam, m, [&](int t) { return t == team; });
    }
    // f(team) for each team of member m (followed) until it returns true; whether it did. Each
    // team comes once.
    template <class F>
    bool forEachTeam(const std::vector<int64_t>& lastTeam, int64_t m, F&& f) const {
        const int64_t last = lastTeam[at(static_cast<int>(m - 1))];
        if (last < base_) return false;
        if (f(static_cast<int>(last - base_))) return true;
        const int64_t h = head_[at(static_cast<int>(m - 1))];
        for (int32_t e = h >> 32 == group_ ? static_cast<int32_t>(h) : -1; e >= 0; e = earlier_[at(e)].next)
            if (f(earlier_[at(e)].team)) return true;
        return false;
    }

private:
    struct Earlier {
        int team;
        int32_t next;  // the member's earlier team before this one, -1: none
    };
    int64_t base_ = 0;   // the group's: team t was counted as base_ + t
    int64_t group_ = 0;  // counts the groups walked, so that a stale head is known
    std::vector<Earlier> earlier_;
    std::vector<int64_t> head_;    // [m - 1]: group_ << 32 | the member's latest entry in earlier_
    std::vector<int64_t> wanted_;  // [m - 1]: group_ where the member is followed
};

// An entry's day in one team of A, on a named row. The first word holds the day's index in the
// range above the team (7 bits), so that touches sort by team-day; the second orders by A
// (biased, so that any int32 sorts in its order), then by table order, and holds in its lowest
// bit whether B is in the team's list. B itself rides along, so that a team-day's touches say
// all there is to know without a read of the table.
struct Touch {
    uint64_t teamDay;
    uint64_t rest;
    int32_t cover;
    bool sameAbsent(const Touch& o) const { return rest >> 32 == o.rest >> 32; }
    int32_t absent() const { return static_cast<int32_t>(static_cast<uint32_t>(rest >> 32) ^ 0x80000000u); }
    bool coverListed() const { return (rest & 1) != 0; }
    bool operator<(const Touch& o) const { return teamDay != o.teamDay ? teamDay < o.teamDay : rest < o.rest; }
};
static_assert(kRowSlots <= 128, "a team must fit in the 7 bits below the day");
static_assert(kMaxSubstitutes < size_t{1} << 31, "an entry's index must fit in the 31 bits below A");

struct Taken {
    int64_t absent, cover;
    bool coverListed;
};

// The counts of one team-day with the places its entries take (one per A: the entry that wins).
void settleTeamDay(const Store& s, std::span<const Taken> taken, ColumnCount* column, bool holiday, DutyColumns& tally) {
    auto known = [&](int64_t m) { return m >= 1 && m <= s.MemCount; };
    auto add = [&](int64_t m, int step) {
        ColumnCount& c = column[at(static_cast<int>(m - 1))];
        (holiday ? c.holiday : c.working) += step;
    };
    for (size_t a = 0; a < taken.size(); ++a) {
        const Taken& x = taken[a];
        // A: listed here with every place taken; still serves if A fills someone's place here.
        if (known(x.absent)) {
            if (!std::any_of(taken.begin(), taken.end(), [&](const Taken& y) { return y.cover == x.absent; }))
                add(x.absent, -1);
            if (x.cover != x.absent) ++tally.coveredByOthers[at(static_cast<int>(x.absent - 1))];
        }
        // B, once per team-day: serves here now, which counts unless B is listed here (then B
        // served here already, or is away here too and serves by the line above).
        if (!known(x.cover)) continue;
        bool firstOfCover = true;
        for (size_t b = 0; b < a; ++b) firstOfCover = firstOfCover && taken[b].cover != x.cover;
        if (!firstOfCover) continue;
        if (!x.coverListed) add(x.cover, +1);
        if (std::any_of(taken.begin(), taken.end(), [&](const Taken& y) { return y.cover == x.cover && y.absent != x.cover; }))
            ++tally.coveredForOthers[at(static_cast<int>(x.cover - 1))];
    }
}

// Reused from group to group.
struct CorrectionRoom {
    std::vector<Touch> touches, shared;
    std::vector<Taken> taken;
    // A bit per day of the range and team slot (128 a day): a touch was seen there, and a second.
    std::vector<uint64_t> seen, twice;
};

// A member's places in one team all go to the same entry (the rule takes a member's places, not
// one place), so a team-day's count changes only for the members named by the entries that take
// places there: the plain count gave each listed member one day, the rule gives one to each who
// serves. Nothing of the team's list is read: per entry, the teams of A and whether B is listed
// in each (then B served there already, unless away too); per entry-day and team on a named row,
// one touch; per team-day, the few touches there decide. Applied to the group's column of counts
// (the members' days in group g) before it goes into the table.
void correctGroup(const Store& s, const TobData& g, std::span<const uint32_t> entries, const RangeCounts& range,
                  Date from, const uint16_t* slotOfDay, const std::vector<DutyCount>& byTeam,
                  const std::vector<int64_t>& lastTeam, const WalkedTeams& walked, ColumnCount* column,
                  DutyColumns& tally, CorrectionRoom& room) {
    auto known = [&](int64_t m) { return m >= 1 && m <= s.MemCount; };
    std::vector<Touch>& touches = room.touches;
    touches.clear();
    // Day indexes in the range; entries may reach far beyond it.
    const int64_t firstIndex = std::max(int64_t{0}, int64_t{g.StartDate.serial()} - from.serial());
    const auto lastIndex = static_cast<int64_t>(range.days.size()) - 1;
    std::array<uint32_t, kRowSlots> teams;  // A's, each with B's listing in its lowest bit
    for (const uint32_t i : entries) {
        const Substitute& e = s.Subs.entries[i];
        size_t count = 0;
        if (known(e.absent)) {
            walked.forEachTeam(lastTeam, e.absent, [&](int t) {
                teams[count++] = static_cast<uint32_t>(t) << 1;
                return false;
            });
        } else {
            // Not counted by the walk: looked for in the lists (of the teams it read) as the rule reads them.
            for (int t = 0; t < g.RowCount; ++t) {
                if (byTeam[at(t)].total() == 0) continue;
                bool in = false;
                forEachMemberNumber(g, t, [&](int64_t n) { in = in || n == e.absent; });
                if (in) teams[count++] = static_cast<uint32_t>(t) << 1;
            }
        }
        if (count == 0) continue;
        if (known(e.cover))
            for (size_t k = 0; k < count; ++k) teams[k] |= walked.lists(lastTeam, e.cover, static_cast<int>(teams[k] >> 1));
        const int64_t first = std::max(firstIndex, int64_t{e.from.serial()} - from.serial()),
                      last = std::min(lastIndex, int64_t{e.to.serial()} - from.serial());
        const uint64_t rest = uint64_t{static_cast<uint32_t>(e.absent) ^ 0x80000000u} << 32 | uint64_t{i} << 1;
        for (int64_t d = first; d <= last; ++d) {
            if (range.days[static_cast<size_t>(d)].position < 0) continue;
            const int slot = slotOfDay[d];
            for (size_t k = 0; k < count; ++k) {
                const int t = static_cast<int>(teams[k] >> 1);
                if (!g.TobanNames[at(rowHeldBy(g, t, slot))].empty())
                    touches.push_back({static_cast<uint64_t>(d) << 7 | static_cast<uint32_t>(t), rest | (teams[k] & 1),
                                       e.cover});
            }
        }
    }
    // Nearly every team-day has one touch, which settles alone; only those with more are sorted.
    // The bits are cleared again by the touches that set them.
    if (room.seen.empty()) room.seen.assign(range.days.size() * 2, 0), room.twice.assign(range.days.size() * 2, 0);
    for (const Touch& t : touches) {
        const uint64_t bit = uint64_t{1} << (t.teamDay & 63);
        uint64_t& seen = room.seen[t.teamDay >> 6];
        if (seen & bit) room.twice[t.teamDay >> 6] |= bit;
        seen |= bit;
    }
    std::vector<Touch>& shared = room.shared;
    shared.clear();
    for (const Touch& t : touches) {
        if ((room.twice[t.teamDay >> 6] >> (t.teamDay & 63)) & 1) {
            shared.push_back(t);
            continue;
        }
        // What settleTeamDay makes of one place taken: A's day goes to B unless B is A; B gains
        // none where B is listed (and, being listed, B is A or served there already).
        const int64_t a = t.absent(), b = t.cover;
        ColumnCount* const c = column;
        const bool holiday = range.days[static_cast<size_t>(t.teamDay >> 7)].holiday;
        if (a != b && known(a)) {
            (holiday ? c[a - 1].holiday : c[a - 1].working) -= 1;
            ++tally.coveredByOthers[static_cast<size_t>(a - 1)];
        }
        if (known(b)) {
            if (!t.coverListed()) (holiday ? c[b - 1].holiday : c[b - 1].working) += 1;
            if (a != b) ++tally.coveredForOthers[static_cast<size_t>(b - 1)];
        }
    }
    for (const Touch& t : touches) room.seen[t.teamDay >> 6] = room.twice[t.teamDay >> 6] = 0;
    // By team-day, then A, then table order: the last of a run for one A is the entry that wins.
    std::sort(shared.begin(), shared.end());
    auto& taken = room.taken;  // one team-day's, one per A
    for (size_t i = 0; i < shared.size();) {
        const uint64_t key = shared[i].teamDay;
        taken.clear();
        for (; i < shared.size() && shared[i].teamDay == key; ++i) {
            if (i + 1 < shared.size() && shared[i + 1].teamDay == key && shared[i + 1].sameAbsent(shared[i])) continue;
            taken.push_back({shared[i].absent(), shared[i].cover, shared[i].coverListed()});
        }
        settleTeamDay(s, taken, column, range.days[static_cast<size_t>(key >> 7)].holiday, tally);
    }
}

}  // namespace

DutyTally tallyDuties(const Store& s, Date from, Date to) {
    DutyColumns columns = tallyColumns(s, from, to);
    DutyTally tally;
    tally.counts.assign(at(s.MemCount), std::vector<DutyCount>(columns.groups.size()));
    for (size_t k = 0; k < columns.groups.size(); ++k)
        for (int m = 0; m < s.MemCount; ++m) {
            const ColumnCount& c = columns.at(k, m);
            tally.counts[at(m)][k] = {c.working, c.holiday};
        }
    tally.groups = std::move(columns.groups);
    tally.coveredForOthers = std::move(columns.coveredForOthers);
    tally.coveredByOthers = std::move(columns.coveredByOthers);
    return tally;
}

DutyColumns tallyColumns(const Store& s, Date from, Date to) {
    const RotationIndex cal(s);
    DutyColumns tally;
    const RangeCounts range(rangeDays(s, cal, from, to));
    for (int gi = 0; gi < s.TobCount; ++gi)
        if (hasNamedRow(s.TobTable[at(gi)])) tally.groups.push_back(gi);
    tally.memberCount = s.MemCount;
    tally.counts.resize(tally.groups.size() * at(s.MemCount));
    if (s.Subs.present) {
        tally.coveredForOthers.assign(at(s.MemCount), 0);
        tally.coveredByOthers.assign(at(s.MemCount), 0);
    }
    // The team a member was last counted for, so that a number listed twice counts once: team t
    // of a group as the group's base plus t, the base a row count past the one before.
    std::vector<int64_t> lastTeam(at(s.MemCount), 0);
    int64_t base = 1 - kRowSlots;
    const EntriesByGroup entries(s, from, to);
    std::vector<uint16_t> slotOfDay;  // a group with entries: each day's offset
    WalkedTeams walked(s.Subs.present ? s.MemCount : 0);
    CorrectionRoom room;
    for (size_t k = 0; k < tally.groups.size(); ++k) {
        const int gi = tally.groups[k];
        const TobData& g = s.TobTable[at(gi)];
        const std::span<const uint32_t> groupEntries = entries.of(gi);
        const bool correct = !groupEntries.empty();
        if (correct && slotOfDay.empty()) slotOfDay.resize(range.days.size());
        // The days of each team offset; every row's team follows from the offset alone. Offsets
        // lie in -(RowCount-1) .. RowCount-1 (negative for a count of 0 or a negative Interval)
        // and act modulo RowCount.
        const int n = g.RowCount;
        const size_t begin = at(std::clamp(g.StartDate.serial() - from.serial(), 0, static_cast<int>(range.days.size())));
        auto teamsDays = [&]<bool kSlots>() {
            OffsetDays<kSlots> offsets(g, n, slotOfDay.data());
            if (g.CycleUnit == kUnitDays)
                offsets.dayUnit(cal, range, begin);
            else
                offsets.monthUnit(cal, range, from, begin);
            return teamDays(g, offsets.held());
        };
        const std::vector<DutyCount> byTeam =
            correct ? teamsDays.template operator()<true>() : teamsDays.template operator()<false>();
        // Summed in the group's own column: a block of its own, which stays in the cache (a
        // table by member would not).
        ColumnCount* const column = tally.counts.data() + k * at(s.MemCount);
        base += kRowSlots;
        if (correct) walked.start(base, s, groupEntries);
        // Two copies of the walk, so that a group without entries pays nothing for its teams.
        auto walk = [&]<bool kNote>() {
            // What the loop reads is held in values of its own: after the call of again(), all
            // that is read through a reference would be read again, at every number.
            const int64_t memCount = s.MemCount;
            int64_t* const lastOf = lastTeam.data();
            ColumnCount* const col = column;
            const WalkedTeams::Follow follow = walked.follow();
            for (int t = 0; t < n; ++t) {
                if (byTeam[at(t)].total() == 0) continue;
                // A team's days in the range fit, as does a member's sum over all teams.
                static_assert(int64_t{kRowSlots} * kCalendarSize <= std::numeric_limits<int32_t>::max(),
                              "a member's duty-days in one group no longer fit a ColumnCount");
                const ColumnCount days{static_cast<int32_t>(byTeam[at(t)].working), static_cast<int32_t>(byTeam[at(t)].holiday)};
                const int64_t team = base + t;
                forEachMemberNumber(g, t, [&walked, memCount, lastOf, col, follow, team, days](int64_t m) __attribute__((always_inline)) {
                    if (m < 1 || m > memCount) return;
                    int64_t& last = lastOf[m - 1];
                    if (last == team) return;
                    if constexpr (kNote)
                        if (follow(m, last)) [[unlikely]] walked.again(m, last);
                    last = team;
                    ColumnCount& c = col[m - 1];
                    c.working += days.working;
                    c.holiday += days.holiday;
                });
            }
        };
        if (correct) {
            walk.template operator()<true>();
            correctGroup(s, g, groupEntries, range, from, slotOfDay.data(), byTeam, lastTeam, walked, column, tally, room);
        } else {
            walk.template operator()<false>();
        }
    }
    return tally;
}

}  // namespace rotamint
