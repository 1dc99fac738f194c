// Building a board from a level file: the largest test level (every cell of 18 rows, 189
// bubbles), from the state-0 request through the chain of steps (ceiling and stars, cat,
// launcher and physics), on a board that is reset and built again each time, as a restart is.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/board_scene.h"
#include "bench/headless_scene.h"
#include "data/storage_data.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/gl_view.h"
#include "engine/scene.h"
#include "engine/skeletal_factory.h"
#include "game/bubble.h"
#include "game/emitter.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "ui/game_ui.h"

namespace {

using namespace quorvane;

struct Level {
    Level() {
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setAssetRoot(GLIMWICK_ASSET_DIR);
        const bench::TestLevel level = bench::openTestLevel(
            bench::runHeadlessScene(), {"dragon/cat/cat", "dragon/emitter/emitter", "dragon/topline/topline"});
        gm = level.gm;
        board = level.board;
        ui = level.ui;
        loaded = level.loaded;
    }
    ~Level() {
        bench::tearDownBoard(board);
    }

    void build() {
        gm->setGameState(game::SetUp);
        for (int i = 0; i < 4; ++i) engine::Director::getInstance()->step(1.0f / 60.0f);
    }

    GameManager* gm = nullptr;
    GameModel* board = nullptr;
    GameUI* ui = nullptr;
    bool loaded = false;
};

void BuildLargestTestLevel(benchmark::State& state) {
    Level level;
    if (!level.loaded) {
        state.SkipWithError("level 960 did not load");
        return;
    }
    level.build();
    for (auto _ : state) {
        level.board->onReset();
        level.build();
        benchmark::DoNotOptimize(level.board->getEmitter()->getBubbleOne());
    }
    state.counters["bubbles"] = static_cast<double>(level.board->getAllBubbles().size());
}
BENCHMARK(BuildLargestTestLevel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
