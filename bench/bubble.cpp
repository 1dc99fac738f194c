// The bubble's per-frame work: a shot's steps with its trail following (up to three a frame),
// and the matching test of a group search, one call per neighbour looked at.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/director.h"
#include "engine/gl_view.h"
#include "engine/scene.h"
#include "game/bubble.h"

namespace {

using namespace quorvane;

// Sets up a view and a running scene for one benchmark and takes them down when it leaves scope.
// Bubbles come from the shared pool, so a benchmark hands them back before its Stage is destroyed.
struct Stage {
    Stage() {
        engine::Director* director = engine::Director::getInstance();
        director->setOpenGLView(engine::GLView::createWithRect("bench", engine::Rect(0, 0, 810, 1440)));
        scene = engine::Scene::create();
        director->runWithScene(scene);
        director->step(0.0f);
    }
    ~Stage() {
        // The pool is emptied while the director still exists.
        RootObject::clearPool(0);
        engine::Director::destroyInstance();
    }
    Bubble* bubble(int type) {
        Bubble* b = RootObject::borrowObject<Bubble>();
        b->init(type, false);
        scene->addChild(b);
        return b;
    }
    engine::Scene* scene = nullptr;
};

void BM_ShotStepsWithTrail(benchmark::State& state) {
    Stage stage;
    Bubble* shot = stage.bubble(Bubble::Red);
    shot->setMoveRadian(1.2f);
    shot->addTailing();
    for (auto _ : state) {
        // Each pass starts from the same point, so the shot does not drift further away as
        // iterations add up.
        shot->setPosition(400.0f, 200.0f);
        for (int i = 0; i < 3; ++i) shot->move(1.0f / 60.0f);
        // Pi minus the heading mirrors it left to right: 1.2 becomes about 1.94.
        shot->reflax(3.14159265f - shot->getMoveRadian());
        benchmark::DoNotOptimize(shot->getPosition());
    }
    shot->returnToPool();
}
BENCHMARK(BM_ShotStepsWithTrail);

void BM_IsSameTypeOverNeighbours(benchmark::State& state) {
    Stage stage;
    std::vector<Bubble*> board;
    const int covers[] = {Bubble::None, Bubble::Cloud, Bubble::HalfRed, Bubble::Ice, Bubble::Shell, Bubble::None};
    for (int i = 0; i < 60; ++i) {
        Bubble* b = stage.bubble(Bubble::None);
        // Types cycle by 7 and covers by 6, so a pairing of indexes repeats only after 42 bubbles;
        // bubble 8 gets type 1 and cover HalfRed.
        b->init(i % 7, 0, i, covers[i % 6]);
        board.push_back(b);
    }
    Bubble* shot = stage.bubble(Bubble::Red);
    for (auto _ : state) {
        int matches = 0;
        for (Bubble* b : board) matches += b->isSameType(shot);
        // Using the sum keeps the compiler from dropping the calls.
        benchmark::DoNotOptimize(matches);
    }
    // One item is one comparison, 60 to an iteration, so the reported rate is per neighbour.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(board.size()));
    for (Bubble* b : board) b->returnToPool();
    shot->returnToPool();
}
BENCHMARK(BM_IsSameTypeOverNeighbours);

}  // namespace

BENCHMARK_MAIN();
