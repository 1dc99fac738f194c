// The settings store's set-and-flush: the first start writes several hundred keys, each
// followed by a flush. Every write is durable (synced to the disk), so these figures include the
// disk's sync: run them on the disk the game's files live on.
#include "engine/settings_store.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/run_folder.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/scene.h"

namespace {

// The store's file in the run's own folder, which is also the writable folder.
std::string benchPath(const bench::RunFolder& folder) {
    engine::FileUtils::getInstance().setWritablePath(folder.path());
    return folder.path() + "settings-bench.txt";
}

// Sets one small JSON value and flushes, on a store at `path` already holding `state.range(0)`
// keys.
void setAndFlushAt(benchmark::State& state, const std::string& path) {
    std::remove(path.c_str());
    std::remove((path + ".journal").c_str());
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
    state.counters["folds"] = static_cast<double>(store.foldCount());
    engine::SettingsStore::setFilePath("");
    std::remove(path.c_str());
    std::remove((path + ".journal").c_str());
}

// A journal append whose cost does not grow with the store (the folds into the file, one per
// file's worth of appends, are counted in the runs that reach them).
void SetAndFlush(benchmark::State& state) {
    const bench::RunFolder folder("settings-store");
    setAndFlushAt(state, benchPath(folder));
}
BENCHMARK(SetAndFlush)->Arg(100)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// The same without the sync's wait: what the store itself costs per flush (the set, the record,
// the write), on a memory file system when there is one.
void SetAndFlushInMemory(benchmark::State& state) {
    const bench::RunFolder folder = bench::RunFolder::inMemory("settings-store");
    setAndFlushAt(state, folder.path() + "settings-bench.txt");
}
BENCHMARK(SetAndFlushInMemory)->Arg(100)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// The load of a store of that many keys, half of them in the journal.
void LoadStore(benchmark::State& state) {
    const bench::RunFolder folder("settings-store");
    const std::string path = benchPath(folder);
    std::remove(path.c_str());
    std::remove((path + ".journal").c_str());
    engine::SettingsStore::setFilePath(path);
    engine::SettingsStore& store = engine::SettingsStore::getInstance();
    store.setJournalLimit(64 * 1024 * 1024);
    for (int i = 0; i < state.range(0); ++i) {
        store.setStringForKey("level_" + std::to_string(i), R"({"state":13,"star":0,"realStar":0,"score":0})");
        if (i % 2) store.flush();
    }
    store.flush();
    for (auto _ : state) {
        engine::SettingsStore::setFilePath(path);
        benchmark::DoNotOptimize(engine::SettingsStore::getInstance().size());
    }
    engine::SettingsStore::setFilePath("");
    std::remove(path.c_str());
    std::remove((path + ".journal").c_str());
}
BENCHMARK(LoadStore)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A whole first start inside one frame: 500 keys, each set and flushed; the frame's end
// writes the file once.
void FirstStartOf500KeysInOneFrame(benchmark::State& state) {
    using namespace engine;
    const bench::RunFolder folder("settings-store");
    const std::string path = benchPath(folder);
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->step(0.0f);
    for (auto _ : state) {
        std::remove(path.c_str());
        std::remove((path + ".journal").c_str());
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
    std::remove((path + ".journal").c_str());
    Director::destroyInstance();
}
BENCHMARK(FirstStartOf500KeysInOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
