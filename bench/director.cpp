// One frame of the director with 1,000 nodes that run actions (moves, fades, sequences).
#include "engine/director.h"

#include <benchmark/benchmark.h>

#include "engine/actions.h"
#include "engine/gl_view.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace {

void StepThousandAnimatedNodes(benchmark::State& state) {
    using namespace engine;
    Director* director = Director::getInstance();
    GLView* view = GLView::createWithRect("bench", Rect(0, 0, 1080, 1920));
    view->setDesignResolutionSize(810, 1440, ResolutionPolicy::FixedWidth);
    director->setOpenGLView(view);
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->step(0.0f);
    for (int i = 0; i < 1000; ++i) {
        Node* node = Node::create();
        scene->addChild(node, i % 7);
        // The two moves cancel out, so a node is back at its start after each 1 s cycle (60 steps)
        // and never drifts, however many iterations run.
        node->runAction(RepeatForever::create(Sequence::create(
            {MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(-10, 0)), CallFunc::create([] {})})));
        // Even indexes only: 500 nodes carry a second endless action, 1,500 in all.
        if (i % 2 == 0)
            node->runAction(RepeatForever::create(Sequence::create({FadeOut::create(0.3f), FadeIn::create(0.3f)})));
    }
    for (auto _ : state) director->step(1.0f / 60.0f);
    // An item is one node stepped once: 60 iterations count as 60,000 items.
    state.SetItemsProcessed(state.iterations() * 1000);
    // The library may call this function several times to settle the iteration count; each call
    // must build its own 1,000 nodes afresh.
    Director::destroyInstance();
}
BENCHMARK(StepThousandAnimatedNodes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
