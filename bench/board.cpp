// Building a board from a level file: the largest test level (every cell of 18 rows, 189
// bubbles), from the state-0 request through the chain of steps (ceiling and stars, cat,
// launcher and physics), on a board that is reset and built again each time, as a restart is.
// Beside it, boards of 300 and of 3000 cells (as many as a level file may hold), built and torn
// down: the time per cell stays the same, building and tearing down are linear in the cells.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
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

// A star level of every cell of its rows, row by row, written as level 971 in a fresh folder.
std::string writeFullLevel(int cells) {
    char pattern[] = "/tmp/glimwick-bench-board-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return std::string();
    const std::string folder = made;
    std::filesystem::create_directories(folder + "/levels");
    std::string text = R"({"shoot":60,"target":11,"mode":0,"bubble_type":6,"random_type":0,"max_star":3000,"data":[)";
    int written = 0;
    for (int y = 0; written < cells; ++y) {
        for (int x = 0; x < 11 - (y & 1) && written < cells; ++x, ++written) {
            if (written) text += ",";
            text += "{\"type\":" + std::to_string((x + y) % 6) + ",\"grid2d_x\":" + std::to_string(x) +
                    ",\"grid2d_y\":" + std::to_string(y) + "}";
        }
    }
    text += "]}";
    engine::FileUtils::getInstance().writeStringToFile(text, folder + "/levels/level_971.json");
    return folder;
}

void BuildAndTearDownBoard(benchmark::State& state) {
    const int cells = static_cast<int>(state.range(0));
    const std::string folder = writeFullLevel(cells);
    if (folder.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    {
        Level level;
        engine::FileUtils::getInstance().addSearchPath(folder, true);
        if (!level.gm->gotoGame(971)) {
            state.SkipWithError("the level did not load");
        } else {
            for (auto _ : state) {
                level.build();
                level.board->onReset();
            }
            state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * cells);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BuildAndTearDownBoard)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
