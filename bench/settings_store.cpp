// The settings store's set-and-flush: the first start writes several hundred keys, each
// followed by a flush.
#include "engine/settings_store.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/scene.h"

namespace {

std::string benchPath() {
    engine::FileUtils::getInstance().setWritablePath("/tmp/glimwick-bench");
    return engine::FileUtils::getInstance().getWritablePath() + "settings-bench.txt";
}

// One set of a small JSON value and a flush, on a store already holding `state.range(0)` keys.
void SetAndFlush(benchmark::State& state) {
    const std::string path = benchPath();
    std::remove(path.c_str());
    engine::SettingsStore::setFilePath(path);
    engine::SettingsStore& store = engine::SettingsStore::getInstance();
    for (int i = 0; i < state.range(0); ++i) {
        store.setStringForKey("level_" + std::to_string(i),
                              R"({"state":13,"star":0,"realStar":0,"score":0,"shoot":0})");
    }
    store.flush();
    int n = 0;
    for (auto _ : state) {
        store.setIntegerForKey("counter", ++n);
        benchmark::DoNotOptimize(store.flush());
    }
    engine::SettingsStore::setFilePath("");
    std::remove(path.c_str());
}
BENCHMARK(SetAndFlush)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A whole first start inside one frame: 500 keys, each set and flushed; the frame's end
// writes the file once.
void FirstStartOf500KeysInOneFrame(benchmark::State& state) {
    using namespace engine;
    const std::string path = benchPath();
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->step(0.0f);
    for (auto _ : state) {
        std::remove(path.c_str());
        SettingsStore::setFilePath(path);
        scene->scheduleOnce(
            [](float) {
                SettingsStore& store = SettingsStore::getInstance();
                for (int i = 0; i < 500; ++i) {
                    store.setStringForKey("level_" + std::to_string(i),
                                          R"({"state":12,"star":0,"realStar":0,"score":0})");
                    store.flush();
                }
            },
            0.0f, "first-start");
        director->step(1.0f / 60.0f);
    }
    SettingsStore::setFilePath("");
    std::remove(path.c_str());
    Director::destroyInstance();
}
BENCHMARK(FirstStartOf500KeysInOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
