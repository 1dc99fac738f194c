// One collision query of a moving shot, with snapping, on a board filled with bubbles: every
// cell of rows 0 to 19 (210 bubbles, all active) under the ceiling row, of rows 0 to 27 (294),
// or of rows 0 to 279 (2940, about as many as a level file may hold). The board stands as the
// game moves it, its lowest row on the lowest-row line. A shot runs up to three such queries
// per frame, as the game does (into the board's own list); the query looks at the cells near
// the shot through the cell index and the cell map. The full scan of every active bubble is
// measured beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/headless_scene.h"
#include "engine/director.h"
#include "engine/gl_view.h"
#include "engine/scene.h"
#include "game/bubble.h"
#include "game/game_manager.h"
#include "game/game_model.h"

namespace {

using namespace quorvane;

class FilledBoard : public GameModel {
public:
    static FilledBoard* create() {
        auto* board = new FilledBoard();
        board->init();
        board->autorelease();
        return board;
    }

    void fill(GameManager* gm, int rows) {
        bubbleParent = engine::Node::create();
        addChild(bubbleParent, 1);
        // The game's rest height for the board's top, or higher so that the lowest row's
        // centre sits on the lowest-row line (half the height, plus 100).
        const float lowestLine = engine::Director::getInstance()->getVisibleSize().height / 2.0f + 100.0f;
        const float top = std::max(1240.0f, lowestLine + (static_cast<float>(rows) - 0.5f) * kCellHeight);
        bubbleParent->setPosition(gm->getGameRect().minX() - kCellWidth / 2.0f, top);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < gm->checkRowType(y); ++x) add(gm, Bubble::Blue + (x + y) % 6, x, y, true);
        }
        for (int x = -1; x <= 9; ++x) add(gm, Bubble::Top, x, -1, false);
        lowestY = rows - 1;
        activeChanged();
    }

    void empty() {
        for (auto& entry : allBubbles) entry.second->returnToPool();
        for (Bubble* b : topBubbles) b->returnToPool();
        allBubbles.clear();
        activeBubbles.clear();
        topBubbles.clear();
        activeChanged();
    }

private:
    void add(GameManager* gm, int type, int x, int y, bool inGrid) {
        Bubble* b = RootObject::borrowObject<Bubble>();
        b->init(type, false);
        b->updateGrid2D(Grid2D(x, y));
        b->setPosition(gm->convertToPosition(x, y, false));
        bubbleParent->addChild(b, b->getLocalZOrder());
        if (inGrid) {
            allBubbles.assign(Grid2D(x, y), b);
            activeBubbles.push_back(b);
        } else {
            topBubbles.push_back(b);
        }
    }
};

struct Level {
    explicit Level(int rows = 20) {
        engine::Scene* scene = bench::runHeadlessScene();
        gm = GameManager::getInstance();
        gm->onInit();
        board = FilledBoard::create();
        scene->addChild(board);
        board->fill(gm, rows);
        gm->setGameModel(board);
        shot = RootObject::borrowObject<Bubble>();
        shot->init(Bubble::Red, false);
        shot->setR(Bubble::detectR);
        scene->addChild(shot);
    }
    ~Level() {
        board->empty();
        shot->returnToPool();
        delete GameManager::_gInstance;
        RootObject::clearPool(Bubble::getTypeIndex());
        engine::Director::destroyInstance();
    }

    GameManager* gm = nullptr;
    FilledBoard* board = nullptr;
    Bubble* shot = nullptr;
};

// The shot meets the lowest row from below, between two bubbles: two hits and a snap.
void CollisionQueryWithSnap(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    Level level(rows);
    const engine::Vec2 a =
        level.gm->convertToWorldPositionByBubbleParent(level.gm->convertToPosition(5, rows - 1, false));
    level.shot->setPosition(a.x + 36.8f, a.y - 20.0f);
    level.shot->setMoveRadian(1.7f);
    IntersectInfo info;
    std::vector<Bubble*> touched;
    size_t hits = 0;
    for (auto _ : state) {
        level.gm->checkCollisionInfo(level.shot, &info, false, touched);
        if (!touched.empty()) level.gm->correctGrid2D(level.shot, touched);
        hits += touched.size();
        benchmark::DoNotOptimize(touched.data());
    }
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(CollisionQueryWithSnap)->Arg(20)->Arg(28)->Arg(280);

// The query alone at the same contact, without the snap.
void CollisionQueryHit(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    Level level(rows);
    const engine::Vec2 a =
        level.gm->convertToWorldPositionByBubbleParent(level.gm->convertToPosition(5, rows - 1, false));
    level.shot->setPosition(a.x + 36.8f, a.y - 20.0f);
    level.shot->setMoveRadian(1.7f);
    IntersectInfo info;
    std::vector<Bubble*> touched;
    for (auto _ : state) {
        level.gm->checkCollisionInfo(level.shot, &info, false, touched);
        benchmark::DoNotOptimize(touched.data());
    }
}
BENCHMARK(CollisionQueryHit)->Arg(20)->Arg(28)->Arg(280);

// The common step: the shot flies below the board, meets nothing and tests the walls.
void CollisionQueryMiss(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)));
    level.shot->setPosition(405.0f, 420.0f);
    level.shot->setMoveRadian(1.2f);
    IntersectInfo info;
    std::vector<Bubble*> touched;
    size_t hits = 0;
    for (auto _ : state) {
        level.gm->checkCollisionInfo(level.shot, &info, false, touched);
        hits += touched.size();
        benchmark::DoNotOptimize(touched.data());
    }
    if (hits != 0) state.SkipWithError("the shot below the board touched a bubble");
}
BENCHMARK(CollisionQueryMiss)->Arg(20)->Arg(28)->Arg(280);

// The answer the cell map must equal: every active bubble tested, the way the query did
// before the map (a miss below the board).
void FullScanMiss(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)));
    level.shot->setPosition(405.0f, 420.0f);
    size_t hits = 0;
    for (auto _ : state) {
        std::vector<Bubble*> touched = level.gm->findCollisionBubbles(level.shot, level.board->getActiveBubbles(), false);
        hits += touched.size();
        benchmark::DoNotOptimize(touched.data());
    }
    if (hits != 0) state.SkipWithError("the shot below the board touched a bubble");
}
BENCHMARK(FullScanMiss)->Arg(20)->Arg(28)->Arg(280);

// A shot flying up through the board's middle, three steps of 18.4 px a frame, hits and misses.
void CollisionQueryAlongAPath(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)));
    IntersectInfo info;
    std::vector<Bubble*> touched;
    size_t queries = 0;
    float y = 420.0f;
    for (auto _ : state) {
        level.shot->setPosition(391.0f, y);
        y = y > 1400.0f ? 420.0f : y + 18.4f;
        level.gm->checkCollisionInfo(level.shot, &info, false, touched);
        benchmark::DoNotOptimize(touched.data());
        ++queries;
    }
    state.counters["queries"] = static_cast<double>(queries);
}
BENCHMARK(CollisionQueryAlongAPath)->Arg(20)->Arg(28)->Arg(280);

}  // namespace

BENCHMARK_MAIN();
