// Levels played headless by the automatic player, each on a fresh save: frames simulated per
// second of the level's own frames (60 a second is real time; the boot and the title before the
// level are not counted), and the worst single frame met in levels 1 to 20.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "app/play_runner.h"
#include "bench/run_folder.h"

namespace {

using namespace quorvane;

void playLevels(benchmark::State& state, int first, int last, long frames) {
    std::FILE* sink = std::fopen("/dev/null", "w");
    double worst = 0.0;
    double seconds = 0.0;
    long played = 0;
    for (auto _ : state) {
        for (int level = first; level <= last; ++level) {
            const bench::RunFolder save("play");
            if (!save.ok()) {
                state.SkipWithError("no temporary save folder");
                break;
            }
            play::Options options;
            options.level = level;
            options.automatic = true;
            options.maxFrames = frames;
            options.saveDir = save.path();
            options.worstFrameSeconds = &worst;
            options.levelSeconds = &seconds;
            options.framesPlayed = &played;
            benchmark::DoNotOptimize(play::run(options, sink, sink));
        }
    }
    std::fclose(sink);
    state.counters["frames_per_s"] = seconds > 0.0 ? static_cast<double>(played) / seconds : 0.0;
    state.counters["frames"] = static_cast<double>(played);
    state.counters["worst_frame_ms"] = worst * 1000.0;
}

void BM_PlayLevel2(benchmark::State& state) { playLevels(state, 2, 2, 60000); }
BENCHMARK(BM_PlayLevel2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlayLevels1To20(benchmark::State& state) { playLevels(state, 1, 20, 60000); }
BENCHMARK(BM_PlayLevels1To20)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
