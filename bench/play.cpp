// Levels played headless by the automatic player, each on a fresh save: frames simulated per
// second of the level's own frames (60 a second is real time; the boot and the title before the
// level are not counted), and the worst single frame met in levels 1 to 20. Two figures: per
// second of wall-clock time over the level's frames (the runner's), and per second of CPU time
// (the process's CPU time of the run less that of a run that stops as the level opens), which a
// busy machine does not inflate.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <time.h>

#include "app/play_runner.h"
#include "bench/run_folder.h"

namespace {

using namespace quorvane;

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One run on a fresh save; its CPU time.
double runOnce(play::Options options, std::FILE* sink, bool* ok) {
    const bench::RunFolder save("play");
    if (!save.ok()) {
        *ok = false;
        return 0.0;
    }
    options.saveDir = save.path();
    const double start = cpuSeconds();
    benchmark::DoNotOptimize(play::run(options, sink, sink));
    return cpuSeconds() - start;
}

void playLevels(benchmark::State& state, int first, int last, long frames) {
    std::FILE* sink = std::fopen("/dev/null", "w");
    double worst = 0.0;
    double seconds = 0.0;
    double cpu = 0.0;
    long played = 0;
    bool ok = true;
    for (auto _ : state) {
        for (int level = first; level <= last && ok; ++level) {
            play::Options options;
            options.level = level;
            options.automatic = true;
            options.maxFrames = frames;
            options.worstFrameSeconds = &worst;
            options.levelSeconds = &seconds;
            options.framesPlayed = &played;
            const double whole = runOnce(options, sink, &ok);
            // The same run stopped at the level's first frame: the boot and the tear-down.
            play::Options boot;
            boot.level = level;
            boot.automatic = true;
            boot.maxFrames = 1;
            state.PauseTiming();
            const double bootOnly = runOnce(boot, sink, &ok);
            state.ResumeTiming();
            cpu += whole - bootOnly;
        }
    }
    std::fclose(sink);
    if (!ok) state.SkipWithError("no temporary save folder");
    state.counters["frames_per_s"] = seconds > 0.0 ? static_cast<double>(played) / seconds : 0.0;
    state.counters["frames_per_cpu_s"] = cpu > 0.0 ? static_cast<double>(played) / cpu : 0.0;
    state.counters["frames"] = static_cast<double>(played);
    state.counters["worst_frame_ms"] = worst * 1000.0;
}

void BM_PlayLevel2(benchmark::State& state) { playLevels(state, 2, 2, 60000); }
BENCHMARK(BM_PlayLevel2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlayLevels1To20(benchmark::State& state) { playLevels(state, 1, 20, 60000); }
BENCHMARK(BM_PlayLevels1To20)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
