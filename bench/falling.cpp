// A board frame in the worst case of a big drop: the largest test level built and ready, with
// 150 bubbles falling in the physics world. Each iteration is one frame (the director's step,
// then the board's tick with all its passes and the world's step). Every 60 frames, before any
// bubble reaches the floor, the 150 are handed over afresh (not timed), so the count stays 150.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/board_scene.h"
#include "bench/headless_scene.h"
#include "data/storage_data.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/gl_view.h"
#include "engine/scene.h"
#include "engine/skeletal_factory.h"
#include "engine/sprite_frame.h"
#include "game/box2d_layer.h"
#include "game/bubble.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "ui/game_ui.h"

namespace {

using namespace quorvane;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFalling = 150;
constexpr int kFramesPerDrop = 60;

struct Board {
    Board() {
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setAssetRoot(GLIMWICK_ASSET_DIR);
        engine::Scene* scene = bench::runHeadlessScene();
        engine::Director::getInstance()->getSpriteFrameCache()->addSpriteFramesWithFile("ui/bubble.plist");
        const bench::TestLevel level = bench::openTestLevel(
            scene, {"dragon/cat/cat", "dragon/emitter/emitter", "dragon/topline/topline", "dragon/bubble/bubble"});
        gm = level.gm;
        board = level.board;
        ui = level.ui;
        loaded = level.loaded;
        gm->setGameState(game::SetUp);
        for (int i = 0; i < 100; ++i) frame();
        gm->setGameState(game::Swapping);  // a state the tick only stores: nothing hands off
    }
    ~Board() {
        bench::tearDownBoard(board);
    }

    void frame() {
        engine::Director::getInstance()->step(kFrame);
        board->onUpdate(kFrame);
    }

    // 150 bubbles high above the floor, in rows as a cut-off board would drop them.
    void drop() {
        Box2dLayer* layer = board->getBox2dLayer();
        layer->resetGame();
        std::srand(7);
        for (int i = 0; i < kFalling; ++i) {
            Bubble* b = RootObject::borrowObject<Bubble>();
            b->init(i % 6, false);
            board->addChild(b);
            b->setPosition(engine::Vec2(60.0f + 73.6f * static_cast<float>(i % 10),
                                        4000.0f + 64.0f * static_cast<float>(i / 10)));
            layer->addBubble(b, engine::Vec2());
        }
    }

    GameManager* gm = nullptr;
    GameModel* board = nullptr;
    GameUI* ui = nullptr;
    bool loaded = false;
};

void BoardFrameWith150Falling(benchmark::State& state) {
    Board b;
    if (!b.loaded || !b.board->getBox2dLayer()) {
        state.SkipWithError("the board did not build");
        return;
    }
    b.drop();
    int frames = 0;
    size_t falling = 0;
    for (auto _ : state) {
        b.frame();
        falling += b.board->getBox2dLayer()->getBodies().size();
        if (++frames % kFramesPerDrop == 0) {
            state.PauseTiming();
            b.drop();
            state.ResumeTiming();
        }
    }
    state.counters["falling"] = static_cast<double>(falling) / static_cast<double>(state.iterations());
    state.counters["board"] = static_cast<double>(b.board->getAllBubbles().size());
}
BENCHMARK(BoardFrameWith150Falling)->Unit(benchmark::kMicrosecond);

void PhysicsStepWith150Falling(benchmark::State& state) {
    Board b;
    if (!b.loaded || !b.board->getBox2dLayer()) {
        state.SkipWithError("the board did not build");
        return;
    }
    b.drop();
    int frames = 0;
    for (auto _ : state) {
        b.board->getBox2dLayer()->onUpdate(kFrame);
        if (++frames % kFramesPerDrop == 0) {
            state.PauseTiming();
            b.drop();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(PhysicsStepWith150Falling)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
