// One collision query of a moving shot, with snapping, on a board filled with bubbles: every
// cell of rows 0 to 19 (210 bubbles, all active) under the ceiling row. A shot runs up to three
// such queries per frame.
#include <benchmark/benchmark.h>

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
        bubbleParent->setPosition(gm->getGameRect().minX() - kCellWidth / 2.0f, 1240.0f);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < gm->checkRowType(y); ++x) add(gm, Bubble::Blue + (x + y) % 6, x, y, true);
        }
        for (int x = -1; x <= 9; ++x) add(gm, Bubble::Top, x, -1, false);
        lowestY = rows - 1;
    }

    void empty() {
        for (auto& entry : allBubbles) entry.second->returnToPool();
        for (Bubble* b : topBubbles) b->returnToPool();
        allBubbles.clear();
        activeBubbles.clear();
        topBubbles.clear();
    }

private:
    void add(GameManager* gm, int type, int x, int y, bool inGrid) {
        Bubble* b = RootObject::borrowObject<Bubble>();
        b->init(type, false);
        b->updateGrid2D(Grid2D(x, y));
        b->setPosition(gm->convertToPosition(x, y, false));
        bubbleParent->addChild(b, b->getLocalZOrder());
        if (inGrid) {
            allBubbles[Grid2D(x, y)] = b;
            activeBubbles.push_back(b);
        } else {
            topBubbles.push_back(b);
        }
    }
};

struct Level {
    Level() {
        engine::Director* director = engine::Director::getInstance();
        engine::GLView* view = engine::GLView::createWithRect("bench", engine::Rect(0, 0, 1080, 1920));
        view->setDesignResolutionSize(810, 1440, engine::ResolutionPolicy::FixedWidth);
        director->setOpenGLView(view);
        engine::Scene* scene = engine::Scene::create();
        director->runWithScene(scene);
        director->step(0.0f);
        gm = GameManager::getInstance();
        gm->onInit();
        board = FilledBoard::create();
        scene->addChild(board);
        board->fill(gm, 20);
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
    Level level;
    const engine::Vec2 a = level.gm->convertToWorldPositionByBubbleParent(level.gm->convertToPosition(5, 19, false));
    level.shot->setPosition(a.x + 36.8f, a.y - 20.0f);
    level.shot->setMoveRadian(1.7f);
    IntersectInfo info;
    size_t hits = 0;
    for (auto _ : state) {
        std::vector<Bubble*> touched = level.gm->checkCollisionInfo(level.shot, &info, false);
        if (!touched.empty()) level.gm->correctGrid2D(level.shot, touched);
        hits += touched.size();
        benchmark::DoNotOptimize(touched.data());
    }
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(CollisionQueryWithSnap);

// The common step: the shot flies below the board, meets nothing and tests the walls.
void CollisionQueryMiss(benchmark::State& state) {
    Level level;
    level.shot->setPosition(405.0f, 420.0f);
    level.shot->setMoveRadian(1.2f);
    IntersectInfo info;
    for (auto _ : state) {
        std::vector<Bubble*> touched = level.gm->checkCollisionInfo(level.shot, &info, false);
        benchmark::DoNotOptimize(touched.data());
    }
}
BENCHMARK(CollisionQueryMiss);

}  // namespace

BENCHMARK_MAIN();
