// A board frame in the worst case of a big drop: the largest shipped level (the level file of
// assets/levels with the most cells) built and ready, and 150 bubbles cut off from the board's
// own rows, handed to the drop pass as the drop search hands them (the lowest row first, each
// row above 0.1 s later). Each iteration is one frame (the director's step, then the board's
// tick with all its passes and the world's step); the frames run until every bubble has fallen,
// landed, popped on the floor with its effect and scored, and its score number has gone. Only
// then, untimed, are 150 more cut off. The worst single frame is reported beside the mean, in
// the thread's CPU time (the machine may be shared: its wall clock also counts other programs)
// and in wall-clock time.
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <time.h>

#include "bench/board_scene.h"
#include "bench/headless_scene.h"
#include "data/local_data.h"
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
#include "game/random_fraction.h"
#include "game/score_effect.h"
#include "ui/game_ui.h"

namespace {

using namespace quorvane;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFalling = 150;
constexpr int kMaxFramesPerDrop = 1200;

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The shipped level with the most cells, by its number; 0 when none reads.
int largestShippedLevel(size_t* cells) {
    int best = 0;
    *cells = 0;
    const std::filesystem::path folder = std::filesystem::path(GLIMWICK_ASSET_DIR) / "levels";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        int number = 0;
        if (std::sscanf(name.c_str(), "level_%d.json", &number) != 1) continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        rapidjson::Document doc;
        doc.Parse(text.c_str());
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("data") || !doc["data"].IsArray()) continue;
        const size_t size = doc["data"].Size();
        if (size > *cells || (size == *cells && number < best)) {
            *cells = size;
            best = number;
        }
    }
    return best;
}

// A board whose drop list the benchmark may fill, as the drop search fills it.
class DropBoard : public GameModel {
public:
    static DropBoard* create() {
        auto* board = new DropBoard();
        board->init();
        board->autorelease();
        return board;
    }
    bool dropsEmpty() const { return dropBubbles.empty(); }
};

struct Board {
    Board() {
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setAssetRoot(GLIMWICK_ASSET_DIR);
        engine::Scene* scene = bench::runHeadlessScene();
        engine::Director::getInstance()->getSpriteFrameCache()->addSpriteFramesWithFile("ui/bubble.plist");
        LocalData* data = LocalData::getInstance();
        while (!data->isComplete()) data->onLoad();
        auto* factory = engine::skeletal::Factory::getInstance();
        for (const char* base : {"dragon/cat/cat", "dragon/emitter/emitter", "dragon/topline/topline",
                                 "dragon/bubble/bubble", "dragon/effect/effect", "dragon/getstar/getstar"}) {
            factory->loadSkeletonData(std::string(base) + "_ske.json");
        }
        level = largestShippedLevel(&cells);
        gm = GameManager::getInstance();
        gm->onInit();
        loaded = level > 0 && gm->gotoGame(level);
        board = DropBoard::create();
        scene->addChild(board);
        ui = GameUI::create();
        scene->addChild(ui);
        gm->setGameModel(board);
        gm->setGameUI(ui);
        gm->setGameState(game::SetUp);
        for (int i = 0; i < 100; ++i) frame();
        // Waiting for a shot: nothing hands off while the bubbles fall.
        gm->setGameState(game::Ready);
    }
    ~Board() { bench::tearDownBoard(board); }

    void frame() {
        engine::Director::getInstance()->step(kFrame);
        board->onUpdate(kFrame);
    }

    // 150 bubbles in the cells of rows 1 to 15 of the board, cut off: each falls after its
    // row's delay, as the drop search lets a board's lower part go.
    void drop() {
        std::srand(7);
        engine::Node* parent = board->getBubbleParent();
        const int lowest = 15;
        int made = 0;
        for (int row = 1; made < kFalling; ++row) {
            for (int column = 0; column < gm->checkRowType(row) && made < kFalling; ++column, ++made) {
                Bubble* b = RootObject::borrowObject<Bubble>();
                b->init(made % 6, false);
                b->updateGrid2D(Grid2D(column, row));
                b->setPosition(gm->convertToPosition(column, row, false));
                parent->addChild(b);
                const float delay = static_cast<float>(randomFraction()) * 0.1f + static_cast<float>(lowest - row) * 0.1f;
                board->addBubbleToDropVector(b, delay, false);
            }
        }
    }

    // Nothing of the drop is left: no bubble waits or falls, no score number shows.
    bool settled() const {
        if (!board->dropsEmpty() || !board->getBox2dLayer()->isEmpty()) return false;
        for (engine::Node* child : board->getChildren()) {
            if (dynamic_cast<ScoreEffect*>(child)) return false;
        }
        return true;
    }

    GameManager* gm = nullptr;
    DropBoard* board = nullptr;
    GameUI* ui = nullptr;
    int level = 0;
    size_t cells = 0;
    bool loaded = false;
};

void BoardFrameWith150Falling(benchmark::State& state) {
    Board b;
    if (!b.loaded || !b.board->getBox2dLayer()) {
        state.SkipWithError("the largest shipped level did not build");
        return;
    }
    b.drop();
    const int scoreBefore = b.gm->gameInfo.score;
    int frames = 0;
    int drops = 1;
    size_t falling = 0;
    double worst = 0.0;
    double worstWall = 0.0;
    bool stuck = false;
    for (auto _ : state) {
        const double cpu = threadSeconds();
        const auto start = std::chrono::steady_clock::now();
        b.frame();
        worstWall = std::max(worstWall, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        worst = std::max(worst, threadSeconds() - cpu);
        falling += b.board->getBox2dLayer()->getBodies().size();
        ++frames;
        if (b.settled() || frames >= kMaxFramesPerDrop * drops) {
            state.PauseTiming();
            stuck = stuck || !b.settled();
            b.drop();
            ++drops;
            state.ResumeTiming();
        }
    }
    if (stuck) state.SkipWithError("a drop did not settle");
    state.counters["level"] = b.level;
    state.counters["cells"] = static_cast<double>(b.cells);
    state.counters["falling"] = static_cast<double>(falling) / static_cast<double>(state.iterations());
    state.counters["frames_per_drop"] = static_cast<double>(frames) / static_cast<double>(drops);
    state.counters["score_per_drop"] =
        static_cast<double>(b.gm->gameInfo.score - scoreBefore) / static_cast<double>(std::max(1, drops - 1));
    state.counters["worst_frame_ms"] = worst * 1000.0;
    state.counters["worst_frame_wall_ms"] = worstWall * 1000.0;
}
BENCHMARK(BoardFrameWith150Falling)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

// The world's step alone, through the same drops.
void PhysicsStepWith150Falling(benchmark::State& state) {
    Board b;
    if (!b.loaded || !b.board->getBox2dLayer()) {
        state.SkipWithError("the largest shipped level did not build");
        return;
    }
    b.drop();
    // The drop pass hands the bubbles to the world once their delays have run.
    while (!b.board->dropsEmpty()) b.frame();
    int frames = 0;
    for (auto _ : state) {
        b.board->getBox2dLayer()->onUpdate(kFrame);
        if (b.board->getBox2dLayer()->isEmpty() || ++frames % kMaxFramesPerDrop == 0) {
            state.PauseTiming();
            b.board->getBox2dLayer()->resetGame();
            b.drop();
            while (!b.board->dropsEmpty()) b.frame();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(PhysicsStepWith150Falling)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
