// check's findings on the substitutes (what `rotamint-cli check` prints after the groups' own).
#include <benchmark/benchmark.h>

#include <string>

#include "BenchData.h"
#include "substitutes/Substitutes.h"
#include "text/Codec.h"

using namespace rotamint;

namespace {

// The full store with 100 000 substitutes of one to three days. Argument 0: spread as
// addSubstitutes spreads them (99 groups, 1000 members: few overlaps). Argument 1: all in the
// first three groups and for the first fifteen members over two years, as an office's file of
// many years would look: each entry overlaps about ten others, half a million findings.
const Store& storeWithSubstitutes(int64_t shape) {
    static const auto spread = [] {
        auto s = bench::generatedStore();
        bench::addSubstitutes(*s, 100000);
        return s;
    }();
    static const auto dense = [] {
        auto s = bench::generatedStore();
        bench::addSubstitutes(*s, 100000);
        std::mt19937 rng(3);
        for (Substitute& e : s->Subs.entries) {
            e.group = s->TobTable[rng() % 3].Title;
            e.absent = static_cast<int32_t>(1 + rng() % 15);
            e.cover = e.absent % 15 + 1;
        }
        return s;
    }();
    return shape == 0 ? *spread : *dense;
}

void BM_CheckSubstitutes(benchmark::State& state) {
    const Store& store = storeWithSubstitutes(state.range(0));
    size_t lines = 0, bytes = 0;
    for (auto _ : state) {
        lines = bytes = 0;
        forEachSubstituteWarning(store, [&](std::string&& w) {
            ++lines;
            bytes += w.size();
        });
    }
    state.counters["findings"] = static_cast<double>(lines);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CheckSubstitutes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same findings as `rotamint-cli check` writes them: lines in UTF-8, in pieces.
void BM_CheckSubstitutesWritten(benchmark::State& state) {
    const Store& store = storeWithSubstitutes(state.range(0));
    const std::string prefix = sj("警告: ");
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        writeSubstituteWarnings(store, prefix, true, [&](std::string_view piece) { bytes += piece.size(); });
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CheckSubstitutesWritten)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The overlaps alone, on the dense table.
void BM_SubstituteOverlaps(benchmark::State& state) {
    const Store& store = storeWithSubstitutes(1);
    for (auto _ : state) benchmark::DoNotOptimize(overlappingSubstitutes(store).size());
}
BENCHMARK(BM_SubstituteOverlaps)->Unit(benchmark::kMillisecond);

}  // namespace
