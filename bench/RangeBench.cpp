// The commands that answer for a member or a range of days (personal table, tally, the stretches
// of ics) on the full store without substitutes, with 10 000 and with 100 000 of them: their
// cost should follow the entries that touch what is asked, not all of them.
//   build/bench/rotamint_range_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "BenchData.h"
#include "substitutes/DutyRange.h"
#include "substitutes/Absence.h"
#include "views/Exports.h"

using namespace rotamint;

namespace {

// Argument: the number of substitutes (spread over the calendar's last two years).
const Store& store(int64_t substitutes) {
    static std::unique_ptr<Store> stores[3];
    const size_t k = substitutes == 0 ? 0 : substitutes == 10000 ? 1 : 2;
    if (!stores[k]) {
        stores[k] = bench::generatedStore();
        if (substitutes > 0) bench::addSubstitutes(*stores[k], static_cast<int>(substitutes));
        else stores[k]->Subs.present = stores[k]->Subs.loaded = true;
    }
    return *stores[k];
}

const DateTime kNow{Date::fromCivil(2030, 9, 1), 9, 0, 0};

void BM_PersonalTableSubs(benchmark::State& state) {
    const Store& s = store(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(personalTableText(s, 0, Date::fromCivil(2030, 6, 1), kNow));
}
BENCHMARK(BM_PersonalTableSubs)->Arg(0)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A year with entries (2030) and one without (1995).
void BM_TallyYearSubs(benchmark::State& state) {
    const Store& s = store(state.range(0));
    const int year = static_cast<int>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(tallyDuties(s, Date::fromCivil(year, 1, 1), Date::fromCivil(year, 12, 31)));
}
BENCHMARK(BM_TallyYearSubs)->ArgsProduct({{0, 10000, 100000}, {1995, 2030}})->Unit(benchmark::kMillisecond);

void BM_StretchesYearSubs(benchmark::State& state) {
    const Store& s = store(state.range(0));
    const int year = static_cast<int>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(memberStretches(s, 0, Date::fromCivil(year, 1, 1), Date::fromCivil(year, 12, 31)));
}
BENCHMARK(BM_StretchesYearSubs)->ArgsProduct({{0, 10000, 100000}, {1995, 2030}})->Unit(benchmark::kMillisecond);

// A week's absence of one member over all 99 groups, with the proposals.
void BM_AbsencePlanSubs(benchmark::State& state) {
    const Store& s = store(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(planAbsence(s, 1, Date::fromCivil(2030, 6, 3), Date::fromCivil(2030, 6, 7)));
}
BENCHMARK(BM_AbsencePlanSubs)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
