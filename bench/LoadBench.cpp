// The load of the full-capacity folder in one process (the window's reload, the board's new
// snapshot): the four files read and parsed into a store that has been loaded before, with the
// files' hashes taken (a program that may save) and without them (one that only reads). The
// whole-process figures of the command line, where fresh pages dominate, are in README.md.
//   build/bench/rotamint_load_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "BenchData.h"
#include "calendar/Clock.h"
#include "files/FolderLoad.h"

using namespace rotamint;

namespace {

const std::filesystem::path& folder() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("rotamint-load-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        std::string error;
        if (!bench::writeFullFolder(d, error)) std::abort();
        return d;
    }();
    return dir;
}

void BM_LoadFolder(benchmark::State& state) {
    const StampHash hash = state.range(0) ? StampHash::Taken : StampHash::Skipped;
    auto store = std::make_unique<Store>();
    store->InitBlank(Clock::today());
    for (auto _ : state) {
        const StoreResult r = loadFolder(*store, folder(), LoadMode::ReadOnly, nullptr, nullptr, hash);
        if (!r.ok()) state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_LoadFolder)->ArgName("hash")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::filesystem::remove_all(folder());
    return 0;
}
