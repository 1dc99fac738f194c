// Levels played headless by the automatic player: frames simulated per second of wall-clock time
// from the level's opening on (60 a second is real time; each run boots first, which the time
// includes and the frame count does not), and the worst single frame met in levels 1 to 20.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "app/play_runner.h"

namespace {

using namespace quorvane;

void playLevels(benchmark::State& state, int first, int last, long frames) {
    std::FILE* sink = std::fopen("/dev/null", "w");
    double worst = 0.0;
    long played = 0;
    for (auto _ : state) {
        for (int level = first; level <= last; ++level) {
            play::Options options;
            options.level = level;
            options.automatic = true;
            options.maxFrames = frames;
            options.saveDir = "/tmp";
            options.worstFrameSeconds = &worst;
            options.framesPlayed = &played;
            benchmark::DoNotOptimize(play::run(options, sink, sink));
        }
    }
    std::fclose(sink);
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(played), benchmark::Counter::kIsRate);
    state.counters["worst_frame_ms"] = worst * 1000.0;
}

void BM_PlayLevel2(benchmark::State& state) { playLevels(state, 2, 2, 60000); }
BENCHMARK(BM_PlayLevel2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlayLevels1To20(benchmark::State& state) { playLevels(state, 1, 20, 60000); }
BENCHMARK(BM_PlayLevels1To20)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
