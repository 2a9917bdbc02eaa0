/*
 * Answers who is on duty by rescanning the calendar, or stepping month by month from the group's
 * start date, again for every named row, as a plain reference to measure the fast path against. A
 * date passes through ElapsedCount, PeriodNumber and HanOffset to give a signed offset, and
 * HanIndex turns row plus offset into a team. RotationAt chains the first three for the views and
 * the personal table, while the duty table walks whole periods in dayPeriods or monthPeriods. The
 * view functions return a UserError's text beside the rows made so far; the table texts let it
 * reach the caller.
 */
#include "LiteralRotation.h"

#include <cmath>
#include <vector>

#include "text/Codec.h"
#include "rotation/DutyPeriods.h"
#include "rotation/Rotation.h"
#include "rotation/TeamMembers.h"
#include "text/UserError.h"
#include "views/ViewTexts.h"
#include "files/Validation.h"

namespace rotamint::literal {
namespace {

size_t at(int i) { return static_cast<size_t>(i); }

// Both positions in one scan, stopping when both are found (0 for a date not found).
void findPositions(const Store& s, Date a, Date b, int& pa, int& pb) {
    const int32_t ya = a.ymd(), yb = b.ymd();
    pa = pb = 0;
    bool fa = false, fb = false;
    // CalMax is itself a valid index, so the bound is inclusive. The flags keep the first match
    // and tell a date found at index 0 from one not found.
    for (int i = 0; i <= s.CalMax && !(fa && fb); ++i) {
        const int32_t y = s.CalTable[at(i)].Ymd;
        if (!fa && y == ya) pa = i, fa = true;
        if (!fb && y == yb) pb = i, fb = true;
    }
}

// Needed beside findPositions, whose 0 means either the first calendar day or a missing date.
bool isLoaded(const Store& s, Date d) {
    const int32_t y = d.ymd();
    for (int i = 0; i <= s.CalMax; ++i)
        if (s.CalTable[at(i)].Ymd == y) return true;
    return false;
}

// With HolidayRule 0 every day advances the rotation; otherwise only days whose Holiday is 0 do.
bool counted(const TobData& g, const CalDay& day) { return g.HolidayRule == 0 || day.Holiday == 0; }

std::string headerLine(const DateTime& now) { return sj("当番表作成\t出力日時:") + now.text() + "\r\n"; }

std::string weekdayOfYmd(int32_t ymd) {
    const auto date = Date::fromYmd(ymd);
    return date ? text::weekdayName(date->weekday()) : sj("－");
}

// The period containing d and those after it, at most kDutyTablePeriods. A start date missing from
// the calendar gives S = 0, so counting then begins at the first calendar day.
std::vector<DutyPeriod> dayPeriods(const Store& s, const TobData& g, Date d) {
    if (!isLoaded(s, d)) throw UserError(outsideCalendarMessage(d));
    int S = 0, T = 0;
    findPositions(s, g.StartDate, d, S, T);
    int64_t a = 0, lastQ = 0;
    bool opened = false;
    DutyPeriod current;
    for (int p = S; p <= T; ++p) {
        if (!counted(g, s.CalTable[at(p)])) continue;
        // Counted days are numbered from 1, so a must rise before the period number is taken. A
        // new number restarts current at this day, leaving the period that holds d's last counted
        // day.
        const int64_t q = literal::PeriodNumber(g, ++a);
        if (!opened || q != lastQ) {
            current = {s.CalTable[at(p)].Ymd, s.CalTable[at(p)].Ymd, literal::HanOffset(g, q)};
            lastQ = q;
            opened = true;
        }
    }
    // No counted day lies between start and d, for instance when all are holidays. The count is
    // then 0: Interval 1 gives period -1, Interval 3 gives trunc(-1/3) = 0, which the first
    // counted day later continues.
    if (!opened) {
        lastQ = literal::PeriodNumber(g, 0);
        const int first = S <= T ? S : T;
        current = {s.CalTable[at(first)].Ymd, s.CalTable[at(first)].Ymd, literal::HanOffset(g, lastQ)};
    }
    std::vector<DutyPeriod> periods{current};
    for (int p = T; p < kCalendarSize; ++p) {
        const CalDay& day = s.CalTable[at(p)];
        // Day T was already counted by the first loop, so only later days advance a. Uncounted
        // days still extend the current period's last day below.
        if (p > T && counted(g, day)) {
            const int64_t q = literal::PeriodNumber(g, ++a);
            if (q != lastQ) {
                // The period after the last wanted one is starting, so the previous one already
                // has its true last day.
                if (periods.size() == kDutyTablePeriods) return periods;
                periods.push_back({day.Ymd, day.Ymd, literal::HanOffset(g, q)});
                lastQ = q;
            }
        }
        periods.back().last = day.Ymd;
    }
    // The calendar ran out before the next period began, so the end is unknown and marked 0.
    periods.back().last = 0;
    return periods;
}

std::vector<DutyPeriod> monthPeriods(const TobData& g, Date d) {
    if (g.Interval == 0) throw UserError(intervalZeroMessage(g));
    // A negative Interval has the same period lengths as a positive one; only the direction of
    // rotation differs, through the sign of q below.
    const int64_t m = g.Interval < 0 ? -static_cast<int64_t>(g.Interval) : g.Interval;
    int64_t P = 0;
    for (;;) {
        // Each boundary is reckoned from StartDate, not from the previous boundary, so a day
        // adjusted for one month can't carry into the next.
        const auto next = anniversary(g.StartDate, m * (P + 1));
        if (!next || *next > d) break;
        ++P;
    }
    std::vector<DutyPeriod> periods;
    for (int64_t p = P; p < P + kDutyTablePeriods; ++p) {
        const auto begin = anniversary(g.StartDate, m * p);
        if (!begin) break;
        const auto next = anniversary(g.StartDate, m * (p + 1));
        const int64_t q = g.Interval > 0 ? p : -p;
        // A period ends the day before the next begins; 0 marks an end with no following
        // anniversary.
        periods.push_back({begin->ymd(), next ? next->addDays(-1).ymd() : 0, literal::HanOffset(g, q)});
        if (!next) break;
    }
    return periods;
}

}  // namespace

// Counts inclusively, so the start date itself gives 1 in months, and in days if it is a counted
// day. Start 15 January and date 20 March give 3 by months.
int64_t ElapsedCount(const Store& s, const TobData& g, Date date) {
    if (g.CycleUnit == kUnitDays) {
        int S = 0, T = 0;
        findPositions(s, g.StartDate, date, S, T);
        int64_t a = 0;
        for (int p = S; p <= T; ++p)
            if (counted(g, s.CalTable[at(p)])) ++a;
        return a;
    }
    int64_t k = 0;
    while (IncMonth(g.StartDate, k) <= date) ++k;
    return k;
}

int64_t PeriodNumber(const TobData& g, int64_t a) {
    if (g.Interval == 0) throw UserError(intervalZeroMessage(g));
    // Truncation goes toward zero: with Interval 3, counts 1 to 3 give 0 and 4 gives 1; with
    // Interval -2, count 3 gives -1.
    return static_cast<int64_t>(std::trunc(static_cast<double>(a - 1) / g.Interval));
}

int HanOffset(const TobData& g, int64_t q) {
    // fmod by zero would give NaN, which can't be converted to int.
    if (g.RowCount == 0) return 0;
    // The result keeps the sign of q: with 5 rows, 7 gives 2 and -1 stays -1.
    return static_cast<int>(std::fmod(static_cast<double>(q), g.RowCount));
}

// One correction is enough because r is a row and offset lies strictly between -RowCount and
// RowCount. With 5 rows, row 3 and offset 4 give 7, then 2; row 0 and offset -1 give 4.
int HanIndex(const TobData& g, int r, int offset) {
    int t = r + offset;
    if (t > g.RowCount - 1) t -= g.RowCount;
    if (t < 0) t += g.RowCount;
    return t;
}

Rotation RotationAt(const Store& s, const TobData& g, Date date) {
    if (date < g.StartDate) return {true, 0, false};
    const int offset = literal::HanOffset(g, literal::PeriodNumber(g, literal::ElapsedCount(s, g, date)));
    // When the last flag is set the offset means nothing, since the date had no position to count
    // to. Month units don't use the calendar and never set it.
    return {false, offset, g.CycleUnit == kUnitDays && !isLoaded(s, date)};
}

ViewResult<DutyViewRow> dutyViewRows(const Store& s, Date date) {
    ViewResult<DutyViewRow> result;
    try {
        for (int gi = 0; gi < s.TobCount; ++gi) {
            const TobData& g = s.TobTable[at(gi)];
            for (int r = 0; r < g.RowCount; ++r) {
                // Skipped before the rotation is computed, so a group with Interval 0 raises its
                // error only if it has a named row and has started.
                if (g.TobanNames[at(r)].empty()) continue;
                DutyViewRow row;
                row.group = gi;
                row.row = r;
                row.title = g.Title;
                row.duty = g.TobanNames[at(r)];
                if (date < g.StartDate) {
                    row.beforeStart = true;
                } else {
                    const Rotation rot = literal::RotationAt(s, g, date);
                    if (rot.outsideCalendar) {
                        row.outsideCalendar = true;
                        row.teamName = text::outsideCalendarTeam();
                    } else {
                        row.team = literal::HanIndex(g, r, rot.offset);
                        row.teamName = g.HanNames[at(row.team)];
                        for (const int64_t n : teamMemberNumbers(g, row.team))
                            row.memberNames.push_back(memberNameText(s, n));
                    }
                }
                result.rows.push_back(std::move(row));
            }
        }
    } catch (const UserError& e) {
        result.error = e.text();
    }
    return result;
}

ViewResult<PersonViewRow> personViewRows(const Store& s, Date date, int memberIndex) {
    ViewResult<PersonViewRow> result;
    try {
        for (int gi = 0; gi < s.TobCount; ++gi) {
            const TobData& g = s.TobTable[at(gi)];
            for (int r = 0; r < g.RowCount; ++r) {
                if (g.TobanNames[at(r)].empty()) continue;
                PersonViewRow row;
                row.group = gi;
                row.row = r;
                row.title = g.Title;
                row.duty = g.TobanNames[at(r)];
                if (date < g.StartDate) {
                    row.mark = PersonMark::NotStarted;
                } else {
                    const Rotation rot = literal::RotationAt(s, g, date);
                    if (rot.outsideCalendar) {
                        row.outsideCalendar = true;
                    } else {
                        for (const int64_t n : teamMemberNumbers(g, literal::HanIndex(g, r, rot.offset)))
                            if (memberIndex >= 0 && n - 1 == memberIndex) row.mark = PersonMark::OnDuty;
                    }
                }
                result.rows.push_back(std::move(row));
            }
        }
    } catch (const UserError& e) {
        result.error = e.text();
    }
    return result;
}

std::string dutyTableText(const Store& s, int group, Date d, const DateTime& now) {
    if (group < 0 || group >= s.TobCount) throw UserError(sj("当番グループが選択されていません。"));
    const TobData& g = s.TobTable[at(group)];
    if (d < g.StartDate) throw UserError(text::startWarning());
    std::string out = headerLine(now);
    for (int k = 0; k < g.RowCount; ++k) {
        if (g.TobanNames[at(k)].empty()) continue;
        out += "[" + g.Title + "][" + g.TobanNames[at(k)] + sj("] 指定日付:") + d.text() + "\r\n";
        out += sj("日付範囲\t班\tメンバー") + "\r\n";
        // The walk is repeated for every row: the straightforward reading, kept as the baseline.
        const auto periods = g.CycleUnit == kUnitDays ? dayPeriods(s, g, d) : monthPeriods(g, d);
        for (const DutyPeriod& p : periods) {
            // One-day periods print a single date with its weekday; the others print a range.
            if (g.CycleUnit == kUnitDays && g.Interval == 1)
                out += " " + ymdText(p.first) + " " + weekdayOfYmd(p.first) + "\t";
            else
                out += " " + ymdText(p.first) + sj("～") + ymdText(p.last) + "\t";
            const int t = literal::HanIndex(g, k, p.offset);
            out += g.HanNames[at(t)] + "\t";
            for (const int64_t n : teamMemberNumbers(g, t)) out += memberNameText(s, n) + "\t";
            out += "\r\n";
        }
        out += "\r\n";
    }
    return out;
}

std::string personalTableText(const Store& s, int memberIndex, Date d, const DateTime& now) {
    if (memberIndex < 0 || memberIndex >= s.MemCount) throw UserError(sj("メンバーが選択されていません。"));
    // Fixed texts converted once: the baseline measures the scans, not the codec.
    const std::string bar = sj("―"), circle = sj("○"), holiday = sj("（休）"), outside = sj("（カレンダー範囲外）");
    std::string titles, duties;
    for (int gi = 0; gi < s.TobCount; ++gi) {
        const TobData& g = s.TobTable[at(gi)];
        for (int r = 0; r < g.RowCount; ++r) {
            if (g.TobanNames[at(r)].empty()) continue;
            titles += g.Title + "\t";
            duties += g.TobanNames[at(r)] + "\t";
        }
    }
    std::string out = headerLine(now);
    out += "[" + s.MemTable[at(memberIndex)] + "]\t" + titles + "\r\n";
    out += "\t" + duties + "\r\n";
    // The end is exclusive: from 1 June the lines run to 31 July.
    for (Date day = d; day < IncMonth(d, 2); day = day.addDays(1)) {
        out += " " + day.text() + " " + text::weekdayName(day.weekday());
        const int c = CalIndex(s, day);
        // Tested before c is used as an index. Such days, and holidays, get one note instead of
        // cells, even for groups that count holidays or rotate by months.
        if (!isLoaded(s, day)) {
            out += outside;
        } else if (s.CalTable[at(c)].Holiday == 1) {
            out += holiday;
        } else {
            out += "\t";
            for (int gi = 0; gi < s.TobCount; ++gi) {
                const TobData& g = s.TobTable[at(gi)];
                for (int r = 0; r < g.RowCount; ++r) {
                    if (g.TobanNames[at(r)].empty()) continue;
                    if (day < g.StartDate) {
                        out += bar;
                    } else {
                        const int t = literal::HanIndex(g, r, literal::RotationAt(s, g, day).offset);
                        // A member listed twice in the team gets two circles in the cell.
                        for (const int64_t n : teamMemberNumbers(g, t))
                            if (n == memberIndex + 1) out += circle;
                    }
                    out += "\t";
                }
            }
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace rotamint::literal
