// The save store's frame work: each load stage of a first start and of a start from a full
// store, run inside a director frame as the boot screen runs it (the frame's end writes the
// settings file once), and the full save outside a frame as going to the background runs it.
// The budget of each is well inside one frame of a phone about eight times slower: 2 ms here.
// Every write is synced to the disk, so the figures include the disk's sync (about 0.5 ms on the
// development machine): run them on the disk the game's files live on.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>

#include "app/app_manager.h"
#include "bench/run_folder.h"
#include "core/date_time.h"
#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/scene.h"
#include "engine/settings_store.h"

namespace {

using quorvane::LocalData;
using quorvane::StorageData;

class Frames {
public:
    // In memory: the settings file on a memory file system, where a sync costs nothing, to show
    // what the store costs apart from the disk.
    explicit Frames(bool inMemory = false)
        : folder_(inMemory ? bench::RunFolder::inMemory("storage") : bench::RunFolder("storage")) {
        engine::FileUtils::getInstance().setAssetRoot(GLIMWICK_ASSET_DIR);
        engine::FileUtils::getInstance().setWritablePath(folder_.path());
        quorvane::AppManager::installServices();  // the store's reports and sound, as at start-up
        path_ = folder_.path() + "storage-bench.txt";
        director_ = engine::Director::getInstance();
        scene_ = engine::Scene::create();
        director_->runWithScene(scene_);
        director_->step(0.0f);
    }
    ~Frames() {
        StorageData::destroyInstance();
        LocalData::destroyInstance();
        engine::SettingsStore::setFilePath("");
        removeFiles();
        engine::Director::destroyInstance();
    }

    void removeFiles() {
        std::remove(path_.c_str());
        std::remove((path_ + ".journal").c_str());
    }

    void inFrame(const std::function<void()>& work) {
        scene_->scheduleOnce([&work](float) { work(); }, 0.0f, "bench-frame");
        director_->step(1.0f / 60.0f);
    }

    // A save store that starts on an empty settings file (or on the file as it is) with loaded
    // configuration tables.
    void freshStore(bool empty) {
        StorageData::destroyInstance();
        engine::SettingsStore::setFilePath("");
        if (empty) removeFiles();
        engine::SettingsStore::setFilePath(path_);
        LocalData* local = LocalData::getInstance();
        while (!local->isComplete()) local->onLoad();
        StorageData::getInstance()->onInit();
    }

    void loadUpTo(int stage) {
        StorageData* store = StorageData::getInstance();
        while (store->getLoadStage() < stage) inFrame([store] { store->onLoad(); });
    }

    // The stages run one after another outside any frame (each stage flushes once).
    void loadOutsideFrames() {
        StorageData* store = StorageData::getInstance();
        while (!store->isComplete()) store->onLoad();
    }

    // Every section and every record key present.
    void makeFullStore() {
        freshStore(true);
        loadUpTo(StorageData::kLoadStages);
        StorageData* store = StorageData::getInstance();
        inFrame([store] {
            for (int i = 0; i < quorvane::kSectionCount; ++i) store->saveStorage(i, true);
        });
    }

private:
    bench::RunFolder folder_;  // this run's own, removed with the object
    std::string path_;
    engine::Director* director_ = nullptr;
    engine::Scene* scene_ = nullptr;
};

void FirstStartStage(benchmark::State& state) {
    Frames frames;
    const int stage = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        frames.freshStore(true);
        frames.loadUpTo(stage);
        StorageData* store = StorageData::getInstance();
        state.ResumeTiming();
        frames.inFrame([store] { store->onLoad(); });
    }
}
BENCHMARK(FirstStartStage)->DenseRange(0, 5)->Iterations(300)->Unit(benchmark::kMicrosecond);

// All six stages of a first start, one frame each (argument 1: in memory).
void FirstStartAllStages(benchmark::State& state) {
    Frames frames(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        frames.freshStore(true);
        state.ResumeTiming();
        frames.loadUpTo(StorageData::kLoadStages);
    }
}
BENCHMARK(FirstStartAllStages)->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMicrosecond);

// The same first start outside any frame.
void FirstStartOutsideFrames(benchmark::State& state) {
    Frames frames(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        frames.freshStore(true);
        state.ResumeTiming();
        frames.loadOutsideFrames();
    }
}
BENCHMARK(FirstStartOutsideFrames)->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMicrosecond);

void FullStoreStage(benchmark::State& state) {
    Frames frames;
    frames.makeFullStore();
    const int stage = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        frames.freshStore(false);
        frames.loadUpTo(stage);
        StorageData* store = StorageData::getInstance();
        state.ResumeTiming();
        frames.inFrame([store] { store->onLoad(); });
    }
}
BENCHMARK(FullStoreStage)->DenseRange(0, 5)->Iterations(300)->Unit(benchmark::kMicrosecond);

// The full save with every one of its sections changed, outside a frame (going to the
// background), so each flush that has something to write writes at once.
void FullSave(benchmark::State& state) {
    Frames frames;
    frames.makeFullStore();
    frames.freshStore(false);
    frames.loadUpTo(StorageData::kLoadStages);
    StorageData* store = StorageData::getInstance();
    int n = 0;
    for (auto _ : state) {
        ++n;
        store->getHeart()->amount = n % 10;
        store->getOnline()->timer.current = n;
        store->getLuckyDraw()->current = n;
        store->getBalloon()->current = n;
        store->getStarterPack()->current = n;
        store->getRewardBox(quorvane::CrownBox)->index = n;
        store->getRewardBox(quorvane::StarBox)->index = n;
        store->getFlowerRoom()->star = n;
        store->getFlowerRoom()->flowers[0].timer.current = n;
        store->onSave();
    }
}
BENCHMARK(FullSave)->Unit(benchmark::kMicrosecond);

// The same save inside a frame (the screen changes save there): one write at the frame's end.
void FullSaveInFrame(benchmark::State& state) {
    Frames frames;
    frames.makeFullStore();
    frames.freshStore(false);
    frames.loadUpTo(StorageData::kLoadStages);
    StorageData* store = StorageData::getInstance();
    int n = 0;
    for (auto _ : state) {
        ++n;
        frames.inFrame([store, n] {
            store->getHeart()->amount = n % 10;
            store->getOnline()->timer.current = n;
            store->getLuckyDraw()->current = n;
            store->getBalloon()->current = n;
            store->getStarterPack()->current = n;
            store->getRewardBox(quorvane::CrownBox)->index = n;
            store->getRewardBox(quorvane::StarBox)->index = n;
            store->getFlowerRoom()->star = n;
            store->onSave();
        });
    }
}
BENCHMARK(FullSaveInFrame)->Unit(benchmark::kMicrosecond);

// A loaded store whose every countdown runs: hearts refill, the online count, the lucky draw and
// the balloon cool down, the starter offer runs and the first flower produces.
StorageData* runningStore(Frames& frames) {
    frames.makeFullStore();
    frames.freshStore(false);
    frames.loadUpTo(StorageData::kLoadStages);
    StorageData* store = StorageData::getInstance();
    store->useHeart(3);
    store->resetLuckyDrawTimer(quorvane::StateRunning, quorvane::DateTime::SystemTime());
    store->resetBalloonTimer(quorvane::StateRunning, quorvane::DateTime::SystemTime());
    store->updateStarterPack(quorvane::StateRunning, 0);
    quorvane::zone::Flower* flower = store->getFlower(0);
    flower->state = quorvane::StateAvailable;
    flower->lvl = flower->max_lvl;
    store->collectFlowerGold(flower);
    return store;
}

// The 0.1 s tick's own cost over every running countdown: a zero step, so that no countdown
// ends (and saves) however long the run.
void Tick(benchmark::State& state) {
    Frames frames;
    StorageData* store = runningStore(frames);
    for (auto _ : state) {
        store->onUpdate(0.0f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Tick);

// The catch-up of coming back from the background.
void CatchUp(benchmark::State& state) {
    Frames frames;
    StorageData* store = runningStore(frames);
    for (auto _ : state) store->onResume();
}
BENCHMARK(CatchUp)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
