// The island map: one scroll event that exchanges an island (the front one out into the pool,
// the next one in: its layout from the pool, its five buttons' looks, a new cloud pass), and the
// map screen's memory over whole scrolls from its bottom to its top and back.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "bench/run_folder.h"
#include "data/storage_data.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "game/game_manager.h"
#include "scene/scene_manager.h"
#include "scene/singleton_scene.h"
#include "ui/map_node.h"
#include "ui/map_ui.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

size_t countNodes(const engine::Node* node) {
    size_t n = 1;
    for (const engine::Node* child : node->getChildren()) n += countNodes(child);
    return n;
}

size_t heapInUse() { return mallinfo2().uordblks; }

// The game booted to its title, then the map opened in its place at a level and come to rest.
class MapBench {
public:
    MapBench() {
        engine::FileUtils::getInstance().setAssetRoot(GLIMWICK_ASSET_DIR);
        engine::FileUtils::getInstance().setWritablePath(folder_.path());
        path_ = folder_.path() + "map-bench.txt";
        engine::setLogSink([](const std::string&) {});
    }
    ~MapBench() {
        end();
        engine::setLogSink(nullptr);
    }

    // The map resting with the level's island in the middle of the four; null when it did not come.
    quorvane::MapUI* open(int level) {
        engine::SettingsStore::setFilePath(path_);
        glimwick_app_init(nullptr);
        if (!glimwickAppDelegate() || !glimwickAppDelegate()->run()) return nullptr;
        director_ = engine::Director::getInstance();
        quorvane::SceneManager* screens = quorvane::SceneManager::getInstance();
        for (int i = 0; i < 600; ++i) {
            director_->step(kFrame);
            quorvane::BaseUI* top = screens->getTopUI();
            if (top && top->getUIFlag() == quorvane::MainFlag && top->isTouchAvailable()) break;
        }
        screens->removeAllUI(nullptr);
        quorvane::StorageData* storage = quorvane::StorageData::getInstance();
        for (int n = 1; n <= quorvane::StorageData::kLevelCount; ++n) {
            quorvane::Level& record = storage->getLevel(n);
            record.state = n <= level ? quorvane::StateUnlocked : quorvane::StateLocked;
            record.star = record.real_star = n < level ? 3 : 0;
        }
        storage->getPlayer()->level = level;
        storage->setCurrentLevel(level);
        quorvane::GameManager::getInstance()->setCurrentLevel(level);
        screens->setSceneFlag(quorvane::MapFlag);
        const quorvane::UiIntent intent(std::string(), std::string(), std::string(), 1000, 0, quorvane::MapFlag,
                                        quorvane::PushAtStart);
        map_ = dynamic_cast<quorvane::MapUI*>(screens->pushUI(intent, nullptr));
        if (!map_) return nullptr;
        map_->retain();
        for (int i = 0; i < 600 && map_->getMapState() != quorvane::MapUI::Idle; ++i) director_->step(kFrame);
        return map_->getMapState() == quorvane::MapUI::Idle ? map_ : nullptr;
    }
    void step() { director_->step(kFrame); }

private:
    void end() {
        if (!director_) return;
        if (map_) map_->release();
        map_ = nullptr;
        Java_org_vantorix_cpp_AppActivity_jniEnd(nullptr, nullptr);
        glimwickAppRelease();
        engine::Director::destroyInstance();
        engine::SettingsStore::setFilePath("");
        std::remove(path_.c_str());
        director_ = nullptr;
    }

    bench::RunFolder folder_{"map"};  // this run's own, removed with the object
    std::string path_;
    engine::Director* director_ = nullptr;
    quorvane::MapUI* map_ = nullptr;
};

std::vector<int> indexes(const quorvane::MapUI* map) {
    std::vector<int> out;
    for (const quorvane::MapNode* island : map->getMapNodes()) out.push_back(island->getIndex());
    return out;
}

// Each iteration is one container-moved event that exchanges one island: the container moves
// between a place where the island after the four comes in and one where the island before them
// comes back, so every event pages.
void MapScrollEventWithIslandExchange(benchmark::State& state) {
    MapBench bench;
    quorvane::MapUI* map = bench.open(100);
    if (!map || map->getMapNodes().size() != 4) {
        state.SkipWithError("the map did not come to rest");
        return;
    }
    engine::ui::ScrollView* scroll = map->getScrollView();
    const int first = map->getMapNodes().front()->getIndex();
    const float visible = engine::Director::getInstance()->getVisibleSize().height;
    using quorvane::MapNode;
    // Forward: the screen's top at the bottom of the island after the four. Back: the screen's
    // bottom just inside the first island's top.
    const float forward = -(MapNode::countYByIndex(first + 4) - visible);
    const float back = -(MapNode::countYByIndex(first) + MapNode::getH(first % MapNode::kKeys) - 1.0f);
    long exchanges = 0;
    long events = 0;
    bool ahead = false;
    std::vector<int> before = indexes(map);
    for (auto _ : state) {
        ahead = !ahead;
        scroll->setInnerContainerPosition(engine::Vec2(0.0f, ahead ? forward : back));
        ++events;
        state.PauseTiming();
        const std::vector<int> after = indexes(map);
        exchanges += after != before;
        before = after;
        // The actions made by the exchanges go with the frame's end, as while scrolling.
        if (events % 64 == 0) bench.step();
        state.ResumeTiming();
    }
    if (exchanges != events) state.SkipWithError("an event did not exchange an island");
    state.counters["exchanges_per_event"] = static_cast<double>(exchanges) / static_cast<double>(events);
    state.counters["pooled"] = static_cast<double>(map->pooledCount());
}
BENCHMARK(MapScrollEventWithIslandExchange)->Unit(benchmark::kMicrosecond);

// Each iteration scrolls the whole map from its bottom to its top and back at 60 points a frame
// (every frame stepped, so every island of the way comes in and goes). The counters: how much the
// heap, the map's nodes and its pooled islands grew from the end of the first scroll (which fills
// the pool) to the end of the last.
void MapMemoryOverAFullScroll(benchmark::State& state) {
    MapBench bench;
    quorvane::MapUI* map = bench.open(1);
    if (!map) {
        state.SkipWithError("the map did not come to rest");
        return;
    }
    engine::ui::ScrollView* scroll = map->getScrollView();
    const float low = scroll->getContentSize().height - scroll->getInnerContainerSize().height;
    auto fullScroll = [&] {
        for (float y = 0.0f; y > low; y -= 60.0f) {
            scroll->setInnerContainerPosition(engine::Vec2(0.0f, y));
            scroll->setInnerContainerPosition(engine::Vec2(0.0f, y - 30.0f));
            bench.step();
        }
        for (float y = low; y < 0.0f; y += 60.0f) {
            scroll->setInnerContainerPosition(engine::Vec2(0.0f, y));
            scroll->setInnerContainerPosition(engine::Vec2(0.0f, y + 30.0f));
            bench.step();
        }
        scroll->setInnerContainerPosition(engine::Vec2(0.0f, 0.0f));
        bench.step();
    };
    fullScroll();
    const size_t heap = heapInUse();
    const size_t nodes = countNodes(map);
    const size_t pooled = map->pooledCount();
    for (auto _ : state) fullScroll();
    const std::vector<int> end = indexes(map);
    if (end != std::vector<int>{0, 1, 2, 3}) state.SkipWithError("the map did not come back to its bottom");
    state.counters["heap_growth_bytes"] = static_cast<double>(static_cast<long long>(heapInUse()) -
                                                              static_cast<long long>(heap));
    state.counters["node_growth"] =
        static_cast<double>(static_cast<long long>(countNodes(map)) - static_cast<long long>(nodes));
    state.counters["pooled_growth"] =
        static_cast<double>(static_cast<long long>(map->pooledCount()) - static_cast<long long>(pooled));
    state.counters["nodes"] = static_cast<double>(countNodes(map));
}
BENCHMARK(MapMemoryOverAFullScroll)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
