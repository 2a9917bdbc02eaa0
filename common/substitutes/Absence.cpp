/*
 * Plans who covers the duties of an absent member and turns such a plan into substitute entries.
 * planAbsence only reads the store: it gathers past duty-days, absences and team lists, then walks
 * the days in date order and picks one cover per group and day, each pick weighing on the later
 * ones. recordAbsence joins neighbouring days into entries and appends them to the store, all or
 * none. A plan holds group indices, row numbers and member numbers, so groups and members must
 * stay as they were until it has been shown and recorded.
 */
#include "substitutes/Absence.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "files/SubstituteFile.h"
#include "substitutes/DutyRange.h"
#include "rotation/Rotation.h"
#include "substitutes/Substitutes.h"
#include "text/Codec.h"

namespace rotamint {
namespace {

size_t at(int i) { return static_cast<size_t>(i); }
size_t at(int64_t i) { return static_cast<size_t>(i); }

// Guards the vectors indexed by member number, which have MemCount + 1 places with place 0 unused;
// a team list may name numbers beyond them.
bool known(const Store& s, int64_t m) { return m >= 1 && m <= s.MemCount; }

}  // namespace

AbsencePlan planAbsence(const Store& s, int64_t a, Date from, Date to) {
    AbsencePlan plan{a, from, to, {}};
    // Has to come before the calendar's ends are read: with no days loaded CalFirstYmd is 0,
    // fromYmd gives nullopt, and the results below are dereferenced without a test.
    if (to < from || s.CalMax < 0) return plan;
    const RotationIndex cal(s);
    const SubIndex subs(s, from, to);
    const Date calFirst = *Date::fromYmd(s.CalFirstYmd), calLast = *Date::fromYmd(s.CalLastYmd);

    // The fairness count: duty-days on working days before the absence, as tally counts them (a
    // holiday's duty-days are no work to even out; the covers are for working days).
    const Date tallyFrom = std::max(from.addDays(-kAbsenceTallyDays), calFirst);
    // The count stops the day before the absence. If the absence starts on the calendar's first
    // day, tallyTo falls before tallyFrom, counted is false and all members start level at 0.
    const Date tallyTo = std::min(from.addDays(-1), calLast);
    std::vector<int64_t> dutyDays(at(s.MemCount) + 1, 0);
    const bool counted = !(tallyTo < tallyFrom) && cal.isLoaded(tallyFrom) && cal.isLoaded(tallyTo);
    if (counted) {
        const DutyTally tally = tallyDuties(s, tallyFrom, tallyTo);
        // tally.counts starts at 0 for member 1, while dutyDays is indexed by the member number
        // itself.
        for (int m = 0; m < s.MemCount; ++m)
            for (const DutyCount& c : tally.counts[at(m)]) dutyDays[at(m) + 1] += c.working;
    }
    const SubIndex before = counted ? SubIndex(s, tallyFrom, tallyTo) : SubIndex::none(s);
    std::map<int64_t, std::optional<Date>> lastServed;  // worked out for the members a tie asks about
    // Searches backwards from tallyTo and stops at the first day m served in any group. The map
    // entry is made before the search, so a member with no duty in the window is remembered as
    // nullopt and not searched for again.
    auto lastDutyDay = [&](int64_t m) -> std::optional<Date> {
        auto [it, fresh] = lastServed.try_emplace(m);
        if (fresh && counted)
            for (Date d = tallyTo; !(d < tallyFrom) && !it->second; d = d.addDays(-1))
                for (int g = 0; g < s.TobCount && !it->second; ++g)
                    if (cal.isLoaded(d) && servesInGroup(s, cal, before, g, d, m)) it->second = d;
        return it->second;
    };

    // Who is away on each day of the absence, from any group.
    std::map<int32_t, std::set<int64_t>> awayOn;
    // Each entry is clipped to the absence: one for the 1st to the 10th, in an absence from the
    // 8th to the 20th, marks the 8th, 9th and 10th.
    for (const Substitute& e : s.Subs.entries)
        if (!(e.to < from || to < e.from))
            for (Date d = std::max(e.from, from); d <= std::min(e.to, to); d = d.addDays(1)) awayOn[d.serial()].insert(e.absent);

    // The members listed in each group's teams, in number order.
    std::vector<std::vector<int64_t>> listedIn(at(s.TobCount));
    for (int g = 0; g < s.TobCount; ++g) {
        std::set<int64_t> members;
        const TobData& group = s.TobTable[at(g)];
        for (int t = 0; t < group.RowCount; ++t)
            forEachMemberNumber(group, t, [&](int64_t n) {
                if (known(s, n) && n != a) members.insert(n);
            });
        listedIn[at(g)].assign(members.begin(), members.end());
    }

    for (Date d = from; d <= to; d = d.addDays(1)) {
        // isLoaded is tested first because position is used as an index into CalTable.
        if (!cal.isLoaded(d) || s.CalTable[at(cal.position(d))].Holiday == 1) continue;
        // Who serves that day in each group and anywhere, and A's own duties in each group.
        std::vector<bool> busy(at(s.MemCount) + 1, false);
        std::vector<std::vector<int64_t>> servingIn(at(s.TobCount));
        std::vector<AbsenceDay> mine;
        for (int g = 0; g < s.TobCount; ++g) {
            const TobData& group = s.TobTable[at(g)];
            if (d < group.StartDate) continue;
            const Rotation rot = RotationAt(group, cal, d);
            if (rot.outsideCalendar) continue;
            AbsenceDay day{g, d, {}, 0};
            for (int r = 0; r < group.RowCount; ++r) {
                if (group.TobanNames[at(r)].empty()) continue;
                bool own = false;
                forEachServedPlace(s, subs, g, HanIndex(group, r, rot.offset), d, [&](int, const ServedPlace& p) {
                    if (known(s, p.serving)) {
                        busy[at(p.serving)] = true;
                        servingIn[at(g)].push_back(p.serving);
                    }
                    // Only places where A is listed and still serves need a cover. Where an
                    // existing substitute already stands in for A the duty is left alone, and a
                    // place A fills for someone else is not A's own.
                    own = own || (p.listed == a && p.serving == a);
                });
                if (own) day.rows.push_back(r);
            }
            if (!day.rows.empty()) mine.push_back(std::move(day));
        }
        const std::set<int64_t>& away = awayOn[d.serial()];
        for (AbsenceDay& day : mine) {
            int64_t best = 0;
            // Ranks two candidates: first one with no duty that day, then fewer duty-days, then
            // the longer time since the last duty (none found in the window comes first), then the
            // lower number. With 3 duty-days each, a member who last served on the 5th goes before
            // one who served on the 20th.
            auto better = [&](int64_t c, int64_t than) {
                if (busy[at(c)] != busy[at(than)]) return !busy[at(c)];
                if (dutyDays[at(c)] != dutyDays[at(than)]) return dutyDays[at(c)] < dutyDays[at(than)];
                const auto lc = lastDutyDay(c), lt = lastDutyDay(than);
                if (lc != lt) return !lc || (lt && *lc < *lt);
                return c < than;
            };
            const std::vector<int64_t>& here = servingIn[at(day.group)];
            for (const int64_t c : listedIn[at(day.group)]) {
                // Serving in this same group or being away rules a member out; a duty in another
                // group only ranks them lower through busy. If nobody is left, cover stays 0.
                if (std::find(here.begin(), here.end(), c) != here.end() || away.count(c) != 0) continue;
                if (best == 0 || better(c, best)) best = c;
            }
            day.cover = best;
            if (best != 0) {
                busy[at(best)] = true;  // one who covers another of A's duties that day serves already
                // Counted at once so that later days spread the covers: a member with 4 duty-days
                // who takes two rows here is weighed as 6 from the next choice on.
                dutyDays[at(best)] += static_cast<int64_t>(day.rows.size());
            }
            plan.days.push_back(std::move(day));
        }
    }
    return plan;
}

std::string absenceDutyText(const Store& store, const AbsenceDay& day) {
    const TobData& g = store.TobTable[at(day.group)];
    std::string out = g.Title + " ";
    for (size_t i = 0; i < day.rows.size(); ++i) {
        // The store's texts are Shift_JIS, so the separator goes through sj before it joins them.
        if (i > 0) out += sj("・");
        out += g.TobanNames[at(day.rows[i])];
    }
    return out;
}

EditResult recordAbsence(Store& store, const AbsencePlan& plan, const std::string& note) {
    std::vector<AbsenceDay> days;
    // Days for which no cover was found make no entry; the plan still shows them to the caller.
    for (const AbsenceDay& d : plan.days)
        if (d.cover != 0) days.push_back(d);
    // The plan runs day by day, so two groups over two days come as 0, 1, 0, 1. Sorting by group,
    // then day, puts the days that may be joined next to each other.
    std::stable_sort(days.begin(), days.end(),
                     [](const AbsenceDay& x, const AbsenceDay& y) { return x.group != y.group ? x.group < y.group : x.day < y.day; });
    std::vector<Substitute> entries;
    for (size_t i = 0; i < days.size(); ++i) {
        const AbsenceDay& d = days[i];
        // Joins only days that follow directly in the calendar: covers on the 6th and the 9th,
        // with holidays between, stay two entries. entries.back() is the entry of days[i - 1],
        // because each pass either extends the last entry or adds one.
        if (i > 0 && days[i - 1].group == d.group && days[i - 1].cover == d.cover &&
            entries.back().to.addDays(1) == d.day) {
            entries.back().to = d.day;
            continue;
        }
        entries.push_back({store.TobTable[at(d.group)].Title, d.day, d.day, static_cast<int32_t>(plan.member),
                           static_cast<int32_t>(d.cover), note});
    }
    auto& table = store.Subs.entries;
    const size_t first = table.size();
    // Tested for the whole batch before anything is appended, so a full table is left untouched.
    if (first + entries.size() > kMaxSubstitutes)
        return EditResult::refused(EditRefusal::Full, EditBox::Warning, "代理は " + std::to_string(kMaxSubstitutes) + " 件までです。");
    EditResult out;  // no day with a cover: nothing changed
    for (const Substitute& e : entries) {
        // Each entry is checked against a store that already holds the earlier ones of this plan.
        // The first refusal cuts the table back to its old length, so no part of the plan remains.
        if (auto r = checkSubstitute(store, e)) {
            table.resize(first);
            EditResult refused = EditResult::refused(r->kind, EditBox::Warning, std::move(r->text));
            if (r->entry >= 0) refused.entries = {r->entry};
            return refused;
        }
        table.push_back(e);
        out.outcome = EditOutcome::Changed;
        out.entries.push_back(static_cast<int>(table.size() - 1));
    }
    return out;
}

}  // namespace rotamint
