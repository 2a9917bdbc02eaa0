/*
 * Fills stores from seeded random numbers, in memory, and can write one out as a data folder. Both
 * builders call InitBlank, then lay down the calendar, then members and groups; they share one
 * generator for the whole build, so adding, removing or moving a draw changes everything drawn
 * after it. writeFullFolder takes generatedStore's result, shifts some group starts, writes the
 * files and adds substitutes last, because these copy titles from groups already in place.
 */
#include "BenchData.h"

#include <cstdlib>
#include <string>

#include "files/CalendarFile.h"
#include "files/GroupFile.h"
#include "files/MemberFile.h"
#include "files/SubstituteFile.h"
#include "rotation/Rotation.h"
#include "text/Codec.h"
#include "text/TextFile.h"

namespace rotamint::bench {
namespace {

size_t at(int i) { return static_cast<size_t>(i); }

// Both ends are included and lo must not exceed hi.
int pick(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
bool chance(std::mt19937& rng, double p) { return std::bernoulli_distribution(p)(rng); }

std::string numbered(const char* utf8, int n) { return sj(utf8) + std::to_string(n); }

// Weekends short-circuit the draw, so holidayShare applies to the other days only. Days beyond
// kCalendarSize are dropped.
void setCalendar(Store& s, Date first, int days, std::mt19937& rng, double holidayShare) {
    for (int i = 0; i < days && i < kCalendarSize; ++i) {
        const Date d = first.addDays(i);
        const int wd = d.weekday();
        s.CalTable[at(i)] = {d.ymd(), (wd == 1 || wd == 7 || chance(rng, holidayShare)) ? 1 : 0};
    }
    // CalMax is the last index, not a count: 15000 days give 14999, and 0 days give -1 with both
    // end dates 0.
    s.CalMax = std::min(days, kCalendarSize) - 1;
    s.CalFirstYmd = s.CalMax >= 0 ? s.CalTable[0].Ymd : 0;
    s.CalLastYmd = s.CalMax >= 0 ? s.CalTable[at(s.CalMax)].Ymd : 0;
}

}  // namespace

Date firstCalendarDay() { return Date::fromCivil(1990, 1, 1); }

std::unique_ptr<Store> generatedStore(const Shape& shape, uint32_t seed) {
    std::mt19937 rng(seed);
    auto s = std::make_unique<Store>();
    s->InitBlank(Date::fromCivil(2026, 4, 1));
    setCalendar(*s, firstCalendarDay(), shape.calendarDays, rng, 15.0 / 365);
    // Only the days are cut to capacity; members, groups and rows must fit the store's tables.
    for (int m = 0; m < shape.members; ++m) {
        s->MemTable[at(m)] = numbered("メンバー", m + 1);
        s->MemKeys[at(m)] = std::to_string(m + 1);
    }
    s->MemCount = shape.members;
    for (int gi = 0; gi < shape.groups; ++gi) {
        TobData& g = s->TobTable[at(gi)];
        g.Title = numbered("当番グループ", gi + 1);
        g.StartDate = firstCalendarDay().addDays(pick(rng, 0, 8 * 365));
        // Groups 0 to 3 are one of each kind, which the duty table benchmarks rely on when they
        // pick a group by number.
        switch (gi % 4) {
            case 0: g.CycleUnit = kUnitDays, g.HolidayRule = 1, g.Interval = pick(rng, 1, 7); break;
            case 1: g.CycleUnit = kUnitDays, g.HolidayRule = 0, g.Interval = pick(rng, 1, 7); break;
            case 2: g.CycleUnit = kUnitMonths, g.HolidayRule = 0, g.Interval = pick(rng, 1, 3); break;
            default: g.CycleUnit = kUnitDays, g.HolidayRule = 1, g.Interval = 1; break;
        }
        g.RowCount = shape.rows;
        for (int r = 0; r < shape.rows; ++r) {
            g.TobanNames[at(r)] = numbered("当番", r + 1);
            g.HanNames[at(r)] = numbered("班", r + 1);
            std::string list;
            for (int k = 0; k < shape.teamSize; ++k) {
                if (k) list += ',';
                // Numbers start at 1 and may repeat within a team; shape.members must be at least
                // 1 here.
                list += std::to_string(pick(rng, 1, shape.members));
            }
            g.HanMembers[at(r)] = list;
        }
    }
    s->TobCount = shape.groups;
    return s;
}

std::unique_ptr<Store> randomStore(std::mt19937& rng) {
    auto s = std::make_unique<Store>();
    s->InitBlank(Date::fromCivil(2026, 4, 1));
    const Date first = Date::fromCivil(2005, 1, 1).addDays(pick(rng, 0, 1000));
    if (!chance(rng, 0.08)) setCalendar(*s, first, pick(rng, 1, 420), rng, 0.15);
    if (s->CalMax > 3 && chance(rng, 0.15)) {
        // A hand-edited file: a gap, a repeated day, a mark of 2.
        const int i = pick(rng, 1, s->CalMax);
        // i starts at 1 so that entry i - 1 exists. Copying its date repeats that day and loses
        // day i.
        s->CalTable[at(i)].Ymd = s->CalTable[at(i - 1)].Ymd;
        const int j = pick(rng, 0, s->CalMax);
        s->CalTable[at(j)].Ymd = Date::fromYmd(s->CalTable[at(j)].Ymd).value_or(first).addDays(9).ymd();
        s->CalTable[at(pick(rng, 0, s->CalMax))].Holiday = 2;
    }
    s->MemCount = pick(rng, 0, 8);
    for (int m = 0; m < s->MemCount; ++m) s->MemTable[at(m)] = numbered("人", m + 1);
    s->TobCount = pick(rng, 0, 4);
    const Date calStart = s->CalMax >= 0 ? *Date::fromYmd(s->CalTable[0].Ymd) : first;
    for (int gi = 0; gi < s->TobCount; ++gi) {
        TobData& g = s->TobTable[at(gi)];
        g.Title = numbered("組", gi + 1);
        g.StartDate = calStart.addDays(pick(rng, -30, 400));
        // About 4% are 0; the rest are 1 to 4, one in five of them negative. The next line
        // replaces a few with huge values that still fit a 32-bit int.
        g.Interval = chance(rng, 0.04) ? 0 : pick(rng, 1, 4) * (chance(rng, 0.2) ? -1 : 1);
        if (chance(rng, 0.03)) g.Interval = pick(rng, 1000, 2000000000);
        // Repeated entries are weights: 1 comes up three times in seven, 28 twice. The bounds of
        // the pick must follow the array's length, here and for kRules.
        static constexpr int32_t kUnits[] = {1, 1, 1, 28, 28, 0, 5};
        g.CycleUnit = kUnits[pick(rng, 0, 6)];
        static constexpr int32_t kRules[] = {0, 1, 1, 2};
        g.HolidayRule = kRules[pick(rng, 0, 3)];
        g.RowCount = pick(rng, 0, 5);
        for (int r = 0; r < g.RowCount; ++r) {
            g.TobanNames[at(r)] = chance(rng, 0.2) ? "" : numbered("務", r + 1);
            g.HanNames[at(r)] = numbered("班", r + 1);
            std::string list;
            const int n = pick(rng, 0, 4);
            for (int k = 0; k < n; ++k) {
                // The longer separator leaves a blank item: 3 and 7 become "3, ,7".
                if (k) list += chance(rng, 0.1) ? ", ," : ",";
                list += chance(rng, 0.01) ? std::string("x") : std::to_string(pick(rng, -1, 10));
            }
            g.HanMembers[at(r)] = list;
        }
    }
    return s;
}

Date randomDateNear(const Store& s, std::mt19937& rng, int margin) {
    if (s.CalMax < 0) return Date::fromCivil(2005, 6, 1).addDays(pick(rng, -margin, margin));
    const Date first = Date::fromYmd(s.CalTable[0].Ymd).value_or(Date::fromCivil(2005, 1, 1));
    // With CalMax 99 and margin 40 the offset runs from -40 to 139, which is 40 days past the last
    // entry of an unbroken calendar.
    return first.addDays(pick(rng, -margin, s.CalMax + margin));
}

// Needs at least one group, since TobCount is a divisor, and assumes 1000 members.
void addSubstitutes(Store& store, int count, uint32_t seed) {
    std::mt19937 rng(seed);
    const Date first = Date::fromCivil(2029, 1, 1);
    for (int i = 0; i < count; ++i) {
        // 730 is the length of 2029 and 2030 together, so the last possible start is 2030-12-31.
        const Date from = first.addDays(static_cast<int32_t>(rng() % 730));
        const auto g = static_cast<size_t>(rng() % static_cast<uint32_t>(store.TobCount));
        const auto a = static_cast<int32_t>(1 + rng() % 1000);
        // b never equals a: that would take an added draw of 999, and the draw stops at 998. For a
        // = 1000, draws 0 and 998 give 1 and 999.
        const auto b = static_cast<int32_t>(1 + (static_cast<uint32_t>(a) + rng() % 999) % 1000);
        store.Subs.entries.push_back({store.TobTable[g].Title, from, from.addDays(static_cast<int32_t>(rng() % 3)), a, b, {}});
    }
    store.Subs.present = store.Subs.loaded = true;
}

// Text that is not a number gives 0, the same as an unset variable.
int substitutesFromEnvironment() {
    const char* n = std::getenv("ROTAMINT_BENCH_SUBSTITUTES");
    return n != nullptr ? std::atoi(n) : 0;
}

bool writeFullFolder(const std::filesystem::path& dataDir, std::string& error) {
    const auto store = generatedStore();
    const RotationIndex cal(*store);
    for (int g = 0; g < store->TobCount; ++g) {
        TobData& group = store->TobTable[static_cast<size_t>(g)];
        if (group.CycleUnit != kUnitDays || group.HolidayRule != 1) continue;
        // isLoaded comes first because position is used as an index. A Saturday start moves to
        // Monday, or further if Monday is a holiday too.
        while (cal.isLoaded(group.StartDate) &&
               store->CalTable[static_cast<size_t>(cal.position(group.StartDate))].Holiday == 1)
            group.StartDate = group.StartDate.addDays(1);
    }
    // The first failed write skips the rest and leaves its message in error; files already written
    // stay.
    if (!writeFileAtomically(calendarFile(dataDir), calendarBytes(*store), error) ||
        !writeFileAtomically(memberFile(dataDir), memberBytes(*store), error) ||
        !writeFileAtomically(groupFile(dataDir), groupBytes(store->TobTable, store->TobCount), error))
        return false;
    if (const int n = substitutesFromEnvironment(); n > 0) {
        addSubstitutes(*store, n);
        return writeFileAtomically(substituteFile(dataDir), substituteBytes(store->Subs), error);
    }
    return true;
}

}  // namespace rotamint::bench
