// The rotation's callers at full capacity (99 groups x 99 rows with duty names, 1000 members, a
// 15000-day calendar), fast path against the literal rules.
#include <benchmark/benchmark.h>

#include "substitutes/Substitutes.h"

#include <random>
#include <string_view>
#include <vector>

#include "BenchData.h"
#include "views/Exports.h"
#include "LiteralRotation.h"
#include "rotation/Rotation.h"
#include "views/ViewRows.h"

using namespace rotamint;

namespace {

const Store& fullStore() {
    static const auto store = bench::generatedStore();
    return *store;
}

const DateTime kNow{Date::fromCivil(2030, 9, 1), 9, 0, 0};
// Near the end of the calendar (it ends on 2031-01-24): the literal scans are longest there, as
// they are for any office whose calendar began long ago.
const Date kPersonalDay = Date::fromCivil(2030, 9, 1);
const Date kViewDay = Date::fromCivil(2030, 6, 3);
const Date kMidDay = Date::fromCivil(2010, 6, 1);

void BM_PersonalTable(benchmark::State& state) {
    const Date d = state.range(0) ? kMidDay : kPersonalDay;
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = personalTableText(fullStore(), 0, d, kNow);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PersonalTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PersonalTableLiteral(benchmark::State& state) {
    const Date d = state.range(0) ? kMidDay : kPersonalDay;
    for (auto _ : state) {
        const std::string text = literal::personalTableText(fullStore(), 0, d, kNow);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_PersonalTableLiteral)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Merely writing the personal table's text: the finished text's cells and line ends appended one
// by one to a fresh string, with nothing computed.
void BM_PersonalTableWriteOnly(benchmark::State& state) {
    const Date d = state.range(0) ? kMidDay : kPersonalDay;
    const std::string text = personalTableText(fullStore(), 0, d, kNow);
    std::vector<std::string_view> pieces;
    size_t begin = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\t' || text[i] == '\n') {
            pieces.emplace_back(text.data() + begin, i + 1 - begin);
            begin = i + 1;
        }
    for (auto _ : state) {
        std::string out;
        for (const std::string_view p : pieces) out.append(p);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["pieces"] = static_cast<double>(pieces.size());
}
BENCHMARK(BM_PersonalTableWriteOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One 99-row group: 0 day unit skipping holidays, 1 day unit counting every day, 2 months,
// 3 one day per period (the one-day form).
void BM_DutyTable(benchmark::State& state) {
    const int group = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const std::string text = dutyTableText(fullStore(), group, kViewDay, kNow);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_DutyTable)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_DutyTableLiteral(benchmark::State& state) {
    const int group = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const std::string text = literal::dutyTableText(fullStore(), group, kViewDay, kNow);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_DutyTableLiteral)->DenseRange(0, 3)->Iterations(3)->Unit(benchmark::kMillisecond);

// One on-duty pass: the text of the view by duty for all 9801 rows, as rotamint-cli prints it.
void BM_OnDuty(benchmark::State& state) {
    for (auto _ : state) {
        size_t bytes = 0;
        const auto error = writeOnDutyText(fullStore(), kViewDay, [&](std::string_view piece) { bytes += piece.size(); });
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(error);
    }
}
BENCHMARK(BM_OnDuty)->Unit(benchmark::kMillisecond);

// The same pass as rows for the window (one row object with its own strings per shown row).
void BM_DutyViewRows(benchmark::State& state) {
    for (auto _ : state) {
        const auto rows = dutyViewRows(fullStore(), kViewDay);
        benchmark::DoNotOptimize(rows.rows.data());
    }
}
BENCHMARK(BM_DutyViewRows)->Unit(benchmark::kMillisecond);

void BM_OnDutyLiteral(benchmark::State& state) {
    for (auto _ : state) {
        const auto rows = literal::dutyViewRows(fullStore(), kViewDay);
        benchmark::DoNotOptimize(rows.rows.data());
    }
}
BENCHMARK(BM_OnDutyLiteral)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_PersonView(benchmark::State& state) {
    for (auto _ : state) {
        const auto rows = personViewRows(fullStore(), kViewDay, 0);
        benchmark::DoNotOptimize(rows.rows.data());
    }
}
BENCHMARK(BM_PersonView)->Unit(benchmark::kMillisecond);

// The full store with 10 000 substitutes: one to three days each, spread over the calendar's
// last two years (where kViewDay lies), members and groups at random; about fifteen fall on
// kViewDay. The passes above with them must stay within 1.2 times their figures without.
const Store& fullStoreWithSubstitutes() {
    static const auto store = [] {
        auto s = bench::generatedStore();
        bench::addSubstitutes(*s, 10000);
        return s;
    }();
    return *store;
}

void BM_OnDutyWithSubstitutes(benchmark::State& state) {
    for (auto _ : state) {
        size_t bytes = 0;
        const auto error =
            writeOnDutyText(fullStoreWithSubstitutes(), kViewDay, [&](std::string_view piece) { bytes += piece.size(); });
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(error);
    }
}
BENCHMARK(BM_OnDutyWithSubstitutes)->Unit(benchmark::kMillisecond);

void BM_DutyViewRowsWithSubstitutes(benchmark::State& state) {
    for (auto _ : state) {
        const auto rows = dutyViewRows(fullStoreWithSubstitutes(), kViewDay);
        benchmark::DoNotOptimize(rows.rows.data());
    }
}
BENCHMARK(BM_DutyViewRowsWithSubstitutes)->Unit(benchmark::kMillisecond);

// The rows as the window asks for them on a change of date: names are looked up later, for the
// rows in view. Argument 1: with the 10 000 substitutes.
void BM_DutyViewRowsNamesLater(benchmark::State& state) {
    const Store& store = state.range(0) != 0 ? fullStoreWithSubstitutes() : fullStore();
    for (auto _ : state) {
        const auto rows = dutyViewRows(store, kViewDay, MemberNames::Later);
        benchmark::DoNotOptimize(rows.rows.data());
    }
}
// The index of one day's substitutes, as a change of date makes it for the rows in view.
void BM_SubstituteIndexOfADay(benchmark::State& state) {
    for (auto _ : state) {
        const SubIndex subs(fullStoreWithSubstitutes(), kViewDay, kViewDay);
        benchmark::DoNotOptimize(subs.empty());
    }
}
BENCHMARK(BM_SubstituteIndexOfADay)->Unit(benchmark::kMicrosecond);

// The index of every day's substitutes.
void BM_SubstituteIndexOfAllDays(benchmark::State& state) {
    for (auto _ : state) {
        const SubIndex subs(fullStoreWithSubstitutes());
        benchmark::DoNotOptimize(subs.empty());
    }
}
BENCHMARK(BM_SubstituteIndexOfAllDays)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_DutyViewRowsNamesLater)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PersonViewWithSubstitutes(benchmark::State& state) {
    for (auto _ : state) {
        const auto rows = personViewRows(fullStoreWithSubstitutes(), kViewDay, 0);
        benchmark::DoNotOptimize(rows.rows.data());
    }
}
BENCHMARK(BM_PersonViewWithSubstitutes)->Unit(benchmark::kMillisecond);

void BM_RotationIndex(benchmark::State& state) {
    for (auto _ : state) {
        const RotationIndex cal(fullStore());
        benchmark::DoNotOptimize(cal.position(kViewDay));
    }
}
BENCHMARK(BM_RotationIndex)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
