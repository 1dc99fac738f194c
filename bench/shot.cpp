// One shot's resolution on a full board of 125 bubbles, from its release at the launcher to the
// frame the board hands over to the work cycle (state 29): the flight, a match of 33 bubbles
// (the shot and three blue rows), a bomb beside the shot, the eight red bubbles below cut off
// and dropped, every pop's sound, effect and score number, stepped frame by frame at 1/60 s as
// the in-level display drives the board.
#include <benchmark/benchmark.h>

#include <string>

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
#include "game/bubble.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "game/score_effect.h"
#include "game/word_art.h"
#include "ui/game_ui.h"

namespace {

using namespace quorvane;

constexpr float kFrame = 1.0f / 60.0f;

class BenchBoard : public GameModel {
public:
    static BenchBoard* create() {
        auto* board = new BenchBoard();
        board->init();
        board->autorelease();
        return board;
    }
    void makeBubbleParent(const engine::Vec2& at) {
        bubbleParent = engine::Node::create();
        bubbleParent->setPosition(at);
        addChild(bubbleParent, 1);
    }
    void fire(Bubble* shot) {
        runBubbles.push_back(shot);
        setShooting(true);
    }
};

struct FullBoard {
    FullBoard() {
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setAssetRoot(GLIMWICK_ASSET_DIR);
        engine::Director* director = engine::Director::getInstance();
        engine::Scene* scene = bench::runHeadlessScene();
        LocalData* data = LocalData::getInstance();
        while (!data->isComplete()) data->onLoad();
        auto* factory = engine::skeletal::Factory::getInstance();
        factory->loadSkeletonData("dragon/bubble/bubble_ske.json");
        factory->loadSkeletonData("dragon/effect/effect_ske.json");
        director->getSpriteFrameCache()->addSpriteFramesWithFile("ui/bubble.plist");
        director->getSpriteFrameCache()->addSpriteFramesWithFile("ui/wordart.plist");
        gm = GameManager::getInstance();
        gm->onInit();
        gm->setGameType(GameType::Star);
        board = BenchBoard::create();
        scene->addChild(board);
        const engine::Rect rect = gm->getGameRect();
        home = engine::Vec2(rect.origin.x - Bubble::R, gm->getVisibleRect().size.height - 200.0f);
        board->makeBubbleParent(home);
        ui = GameUI::create();
        scene->addChild(ui);
        gm->setGameModel(board);
        gm->setGameUI(ui);
        gm->setDifferGridY(30);
    }
    ~FullBoard() {
        bench::tearDownBoard(board);
    }

    // Rows 0 to 7 in a pattern of five colours without groups; rows 8 to 10 blue; row 11 red
    // with a bomb and the gap the shot fills: 125 bubbles.
    void build() {
        // The last run's turn ends with the board's readjust; every run starts from the same place.
        board->getBubbleParent()->stopAllActions();
        board->getBubbleParent()->setPosition(home);
        static const int kPattern[] = {Bubble::Green, Bubble::Red, Bubble::Yellow, Bubble::Violet, Bubble::Pink};
        for (int y = 0; y <= 11; ++y) {
            for (int x = 0; x < gm->checkRowType(y); ++x) {
                int kind = kPattern[(x + 2 * y) % 5];
                if (y >= 8 && y <= 10) kind = Bubble::Blue;
                if (y == 11) kind = x == 5 ? Bubble::Bomb : Bubble::Red;
                if (y == 11 && x == 4) continue;
                Bubble* b = RootObject::borrowObject<Bubble>();
                b->init(kind, x, y, -1);
                b->setPosition(gm->convertToPosition(x, y, false));
                board->getBubbleParent()->addChild(b, Bubble::getZOrder(kind));
                board->addBubbleToMap(b, Grid2D(x, y), true);
            }
        }
        board->updateActiveBubbles();
        board->resetData();  // no combo carried over from the last run
        gm->gameInfo = GameInfo();
        gm->gameInfo.shoot = 10;
        gm->gameInfo.target = 99;
    }

    // Released where the cat holds a shot, straight up at the gap.
    void release() {
        Bubble* shot = RootObject::borrowObject<Bubble>();
        shot->init(Bubble::Blue, false);
        shot->setR(Bubble::detectR);
        shot->setMoveRadian(90.0f * 0.017453292f);
        board->addChild(shot, 50000);
        shot->setPosition(engine::Vec2(gm->convertToPosition(4, 11, true).x, 250.0f));
        board->fire(shot);
        gm->setGameState(game::Flying);
    }

    // Frames until the shot has settled and the board hands over to the work cycle (which, with
    // nothing to turn or make on this board, moves on within the same frame).
    int resolve() {
        int frames = 0;
        while (gm->getGameState() == game::Flying && frames < 2000) {
            engine::Director::getInstance()->step(kFrame);
            board->onUpdate(kFrame);
            ++frames;
        }
        return frames;
    }

    GameManager* gm = nullptr;
    engine::Vec2 home;  // where the board node rests
    BenchBoard* board = nullptr;
    GameUI* ui = nullptr;
};

void ShotOnAFullBoardWithALargeMatchAndABomb(benchmark::State& state) {
    FullBoard board;
    int frames = 0;
    size_t before = 0;
    size_t after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        board.board->clearBubbles();
        // Score numbers and banners of the last run finish first, so every run starts alike.
        for (int i = 0; i < 120; ++i) engine::Director::getInstance()->step(kFrame);
        board.build();
        before = board.board->getAllBubbles().size();
        state.ResumeTiming();
        board.release();
        frames = board.resolve();
        benchmark::DoNotOptimize(board.gm->gameInfo.score);
        state.PauseTiming();
        after = board.board->getAllBubbles().size();
        if (board.gm->getGameState() == game::Flying) {
            state.SkipWithError(("the board did not settle: state " + std::to_string(board.gm->getGameState())).c_str());
            break;
        }
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["bubbles_before"] = static_cast<double>(before);
    state.counters["bubbles_after"] = static_cast<double>(after);
    state.counters["score"] = board.gm->gameInfo.score;
}
BENCHMARK(ShotOnAFullBoardWithALargeMatchAndABomb)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
