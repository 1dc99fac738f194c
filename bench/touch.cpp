// Touch dispatch on a 2,000-node scene: ten panels of 200 nodes, 20 of them buttons (200
// touch listeners in all). A finger holds the top-most button and moves.
#include <benchmark/benchmark.h>

#include "engine/button.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/gl_view.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/ui_layout.h"

namespace {

using namespace engine;

constexpr int kPanels = 10;
constexpr int kNodesPerPanel = 200;  // the panel and its 199 children
constexpr int kButtonsPerPanel = 20;

struct TouchScene {
    TouchScene() {
        Director* director = Director::getInstance();
        GLView* view = GLView::createWithRect("bench", Rect(0, 0, 1080, 1920));
        view->setDesignResolutionSize(810, 1440, ResolutionPolicy::FixedWidth);
        director->setOpenGLView(view);
        scene = Scene::create();
        director->runWithScene(scene);
        director->step(0.0f);
        int nodes = 1;  // the scene
        for (int p = 0; p < kPanels; ++p) {
            ui::Layout* panel = ui::Layout::create();
            panel->setContentSize(Size(810, 1440));
            scene->addChild(panel, p);
            ++nodes;
            for (int i = 1; i < kNodesPerPanel; ++i) {
                if (i <= kButtonsPerPanel) {
                    ui::Button* button = ui::Button::create();
                    button->setContentSize(Size(120, 60));
                    button->setPosition(
                        Vec2(80.0f + 130.0f * static_cast<float>(i % 5), 100.0f + 70.0f * static_cast<float>(i / 5)));
                    panel->addChild(button);
                    top = button;
                } else {
                    Node* node = Node::create();
                    node->setContentSize(Size(10, 10));
                    node->setPosition(Vec2(static_cast<float>(i % 80) * 10.0f, static_cast<float>(i / 80) * 10.0f));
                    panel->addChild(node, i % 3 - 1);
                }
                ++nodes;
            }
        }
        nodeCount = nodes;
        director->step(1.0f / 60.0f);  // the pool lets go of the new nodes
        at = top->getWorldCenter();
    }
    ~TouchScene() { Director::destroyInstance(); }

    Scene* scene = nullptr;
    ui::Button* top = nullptr;
    Vec2 at;
    int nodeCount = 0;
};

// The finger is down on a button; each iteration moves it (staying inside the button).
void TouchMoveOnClaimedButton(benchmark::State& state) {
    TouchScene setup;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    Touch touch(0, setup.at);
    dispatcher->dispatchTouch(TouchPhase::Began, &touch);
    if (!setup.top->isHighlighted()) state.SkipWithError("the button did not take the touch");
    float dx = 1.0f;
    for (auto _ : state) {
        touch.moveTo(setup.at + Vec2(dx, 0.0f));
        dx = -dx;
        dispatcher->dispatchTouch(TouchPhase::Moved, &touch);
    }
    dispatcher->dispatchTouch(TouchPhase::Ended, &touch);
    state.counters["nodes"] = setup.nodeCount;
}
BENCHMARK(TouchMoveOnClaimedButton)->Unit(benchmark::kMicrosecond);

// A whole tap (began and ended) on the top-most button of an unchanged scene.
void TapOnUnchangedScene(benchmark::State& state) {
    TouchScene setup;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    for (auto _ : state) {
        Touch touch(0, setup.at);
        dispatcher->dispatchTouch(TouchPhase::Began, &touch);
        dispatcher->dispatchTouch(TouchPhase::Ended, &touch);
    }
    state.counters["nodes"] = setup.nodeCount;
}
BENCHMARK(TapOnUnchangedScene)->Unit(benchmark::kMicrosecond);

// A tap after the tree changed (a node joined and left): the order is worked out again.
void TapAfterTreeChange(benchmark::State& state) {
    TouchScene setup;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    Node* extra = Node::create();
    extra->retain();
    for (auto _ : state) {
        setup.scene->addChild(extra);
        setup.scene->removeChild(extra);
        Touch touch(0, setup.at);
        dispatcher->dispatchTouch(TouchPhase::Began, &touch);
        dispatcher->dispatchTouch(TouchPhase::Ended, &touch);
    }
    extra->release();
    state.counters["nodes"] = setup.nodeCount;
}
BENCHMARK(TapAfterTreeChange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
