/*
 * Covers how a view maps its frame to design coordinates, and how the director runs scenes, counts
 * frames and shuts down. The view tests need no director and empty the autorelease pool
 * themselves. The director tests share the fixture's director and scene, and a test that replaces
 * or destroys one of these must update the fixture's pointer. Scene changes and the end of the
 * director wait for a frame boundary.
 */
#include "engine/director.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/gl_view.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using testsupport::EngineFixture;

namespace {

struct DesignCase {
    float frameWidth, frameHeight;
    ResolutionPolicy policy;
    float visibleWidth, visibleHeight;
};

TEST(GLViewDesign, FixedPoliciesAdaptTheDesignToTheFrame) {
    const DesignCase cases[] = {
        {1080, 1920, ResolutionPolicy::FixedWidth, 810, 1440}, {1536, 2048, ResolutionPolicy::FixedHeight, 1080, 1440},
        {1080, 2340, ResolutionPolicy::FixedWidth, 810, 1755}, {1080, 1920, ResolutionPolicy::FixedHeight, 810, 1440},
        {1440, 2560, ResolutionPolicy::FixedWidth, 810, 1440}, {2048, 1536, ResolutionPolicy::FixedHeight, 1920, 1440},
    };
    for (const DesignCase& c : cases) {
        GLView* view = GLView::createWithRect("v", Rect(0, 0, c.frameWidth, c.frameHeight), 1.0f);
        // The policy keeps one design side and stretches the other to the frame's shape. A frame
        // of 1080x2340 with fixed width has a scale of 1080 / 810 = 1.333, so the height becomes
        // 2340 / 1.333 = 1755.
        view->setDesignResolutionSize(810, 1440, c.policy);
        EXPECT_EQ(view->getVisibleSize(), Size(c.visibleWidth, c.visibleHeight))
            << c.frameWidth << "x" << c.frameHeight;
        EXPECT_EQ(view->getVisibleOrigin(), Vec2());
    }
    // No frame is stepped here to empty the pool, so the views are let go by hand.
    AutoreleasePool::instance().drain();
}

TEST(GLViewDesign, FramePointsMapToDesignPointsWithYUp) {
    // The zoom of 0.4 must not enter the mapping: the frame's middle (540, 960) still gives (405,
    // 720).
    GLView* view = GLView::createWithRect("v", Rect(0, 0, 1080, 1920), 0.4f);
    view->setDesignResolutionSize(810, 1440, ResolutionPolicy::FixedWidth);
    EXPECT_EQ(view->getViewName(), "v");
    EXPECT_FLOAT_EQ(view->getFrameZoomFactor(), 0.4f);
    const Vec2 topLeft = view->framePointToDesign(Vec2(0, 0));
    EXPECT_NEAR(topLeft.y, 1440.0f, 1e-3);
    const Vec2 middle = view->framePointToDesign(Vec2(540, 960));
    EXPECT_NEAR(middle.x, 405.0f, 1e-3);
    EXPECT_NEAR(middle.y, 720.0f, 1e-3);
    AutoreleasePool::instance().drain();
}

class DirectorSteps : public EngineFixture {};

TEST_F(DirectorSteps, ReplacingTheSceneTakesEffectAtTheNextFrame) {
    Scene* next = Scene::create();
    director->replaceScene(next);
    EXPECT_EQ(director->getRunningScene(), scene);
    EXPECT_TRUE(scene->isRunning());
    // The swap gives up the director's hold on the old scene, which is still asked for its state
    // afterwards.
    scene->retain();
    stepFrames(1);
    EXPECT_EQ(director->getRunningScene(), next);
    EXPECT_TRUE(next->isRunning());
    EXPECT_FALSE(scene->isRunning());
    scene->release();
    // The fixture must not keep pointing at the scene released above.
    scene = next;
}

TEST_F(DirectorSteps, ScenesFillTheVisibleArea) {
    EXPECT_EQ(scene->getContentSize(), Size(810, 1440));
    EXPECT_EQ(director->getVisibleSize(), Size(810, 1440));
    EXPECT_EQ(director->getWinSize(), Size(810, 1440));
}

TEST_F(DirectorSteps, FramesAndTimeAreCounted) {
    const uint64_t before = director->getTotalFrames();
    stepFrames(60);
    // Frames are compared as a difference, but total time is read from zero, so the setup must not
    // have advanced it.
    EXPECT_EQ(director->getTotalFrames() - before, 60u);
    EXPECT_NEAR(director->getTotalTime(), 1.0, 1e-4);
}

TEST_F(DirectorSteps, EndInsideAFrameWaitsForTheFrameToFinish) {
    bool laterCallRan = false;
    Node* node = Node::create();
    scene->addChild(node);
    // Both calls are due in the same frame, and the one that ends the director was scheduled
    // first.
    node->scheduleOnce([this](float) { director->end(); }, 0.0f, "end");
    node->scheduleOnce([&](float) { laterCallRan = true; }, 0.0f, "later");
    stepFrames(1);
    EXPECT_TRUE(laterCallRan);  // the rest of the frame still ran
    EXPECT_TRUE(director->isEnded());
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(director->getOpenGLView(), nullptr);
    stepFrames(3);    // an ended director steps nothing
    director->end();  // twice is harmless
}

struct Counted : Node {
    // Counts living objects, which shows whether the destructor ran without touching a freed node.
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};
int Counted::alive = 0;

TEST_F(DirectorSteps, DestroyingTheDirectorFreesTheSceneAndItsNodes) {
    auto* a = new Counted;
    a->autorelease();
    scene->addChild(a);
    // An endless action never lets go of its node by finishing, so shutting down has to break that
    // tie.
    a->runAction(RepeatForever::create(MoveBy::create(1.0f, Vec2(1, 1))));
    stepFrames(2);
    EXPECT_EQ(Counted::alive, 1);
    Director::destroyInstance();
    EXPECT_EQ(Counted::alive, 0);
    // Peeking must not create a new director, as asking for the instance could.
    EXPECT_EQ(Director::peekInstance(), nullptr);
    // Keeps the fixture from using the destroyed director afterwards.
    director = nullptr;
}

}  // namespace
