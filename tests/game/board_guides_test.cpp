// The board and the tutorial guides: the shipped levels with their shipped guides, opened as
// the title opens a level, the guides' actions performed through the touch path. The board
// asks the guide manager whether a guide holds it and moves the guide on when its action is
// the guide's current step; every other touch leaves the guide where it is.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "data/storage_data.h"
#include "engine/director.h"
#include "engine/node.h"
#include "game/bubble.h"
#include "game/cat.h"
#include "game/emitter.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "game/game_types.h"
#include "game/sight_line.h"
#include "scene/base_ui.h"
#include "scene/guide_manager.h"
#include "scene/guide_ui.h"
#include "scene/scene_manager.h"
#include "tests/support/app_fixture.h"
#include "ui/game_ui.h"

namespace quorvane::test {
namespace {

constexpr int kArmed = 13;
constexpr int kFinished = 10;
constexpr int kSwapGuide = 1;
constexpr int kAimGuide = 2;
constexpr int kRainbowGuide = 3;

class BoardGuides : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        boot();
        ASSERT_TRUE(until([this] {
            const BaseUI* top = topUI();
            return top && top->getUIFlag() == MainFlag && top->isTouchAvailable();
        }));
    }

    bool until(const std::function<bool()>& done, int frames = 900) {
        for (int i = 0; i < frames && !done(); ++i) stepFrames(1);
        return done();
    }

    GameManager* manager() const { return GameManager::getInstance(); }
    GameModel* board() const { return manager()->getGameModel(); }
    Cat* cat() const { return board() ? board()->getCat() : nullptr; }
    GuideManager* guides() const { return GuideManager::getInstance(); }
    GuideUI* overlay() const { return guides()->getGuideUI(); }
    zone::Guide& record(int id) const { return StorageData::getInstance()->getGuide(id); }
    int running() const { return guides()->getGuide() ? guides()->getGuide()->id : -1; }

    bool boardReady() const {
        return manager()->getGameState() == game::Ready && cat() && cat()->getBubble() && manager()->getGameUI() &&
               manager()->getGameUI()->isTouchAvailable();
    }
    bool overlayWaits() const {
        return overlay() && overlay()->isVisible() && overlay()->getState() == GuideUI::kWaiting;
    }

    // Arms the guide (as the unlock rule does), opens its level the way the title does, and
    // waits for the board to take a shot with the overlay waiting on the guide's first step.
    void openGuided(int level, int id) {
        zone::Guide& guide = record(id);
        ASSERT_EQ(guide.level, level);
        guide.state = kArmed;
        guide.step = 0;
        ASSERT_TRUE(manager()->gotoGame(level));
        SceneManager::getInstance()->changeUI(TransitionFlag, MainFlag, GameFlag);
        ASSERT_TRUE(until([this] { return boardReady() && overlayWaits(); }));
        ASSERT_EQ(running(), id);
        ASSERT_EQ(record(id).step, 1);
    }

    engine::Vec2 cellAt(int x, int y) const { return manager()->convertToPosition(x, y, true); }
    engine::Vec2 aimAt(float degrees) const {
        const engine::Vec2 origin = cat()->getSightLine()->convertToWorldSpace(engine::Vec2(0.0f, 0.0f));
        const float a = degrees * 0.017453292f;
        return origin + engine::Vec2(std::cos(a), std::sin(a)) * 300.0f;
    }
    engine::Vec2 launcher() const {
        engine::Node* widget = board()->findChildByNameDepthFirst("Emitter");
        return widget ? widget->convertToWorldSpaceAR(engine::Vec2()) : engine::Vec2();
    }

    // Press, an optional drag, release; true when a shot left the cat.
    bool release(const engine::Vec2& press, const engine::Vec2* drag = nullptr) {
        const size_t flying = board()->getRunBubbles().size();
        touchBegan(press);
        stepFrames(1);
        if (drag) {
            touchMoved(*drag);
            stepFrames(1);
        }
        touchEnded(drag ? *drag : press);
        stepFrames(1);
        return board()->getRunBubbles().size() > flying || manager()->getGameState() != game::Ready;
    }
};

TEST_F(BoardGuides, TheSwapGuideMovesOnWithTheLauncherTapAndEndsWithTheShotAtItsCell) {
    openGuided(2, kSwapGuide);
    // Step 1 lets every touch through, but a shot is not what it asks for.
    ASSERT_TRUE(release(aimAt(80.0f)));
    EXPECT_EQ(record(kSwapGuide).step, 1);
    EXPECT_TRUE(overlay()->isVisible());
    ASSERT_TRUE(until([this] { return boardReady(); }));

    // The tap on the launcher swaps and answers step 1.
    const int held = cat()->getBubble()->getType();
    const int next = board()->getEmitter()->getBubbleOne()->getType();
    tap(launcher());
    EXPECT_EQ(record(kSwapGuide).step, 2);
    ASSERT_TRUE(until([this] { return boardReady() && overlayWaits(); }));
    EXPECT_EQ(cat()->getBubble()->getType(), next);
    EXPECT_EQ(board()->getEmitter()->getBubbleOne()->getType(), held);

    // Step 2 lets a press through only near its cell: one far from it neither shoots nor moves
    // the guide on.
    const engine::Vec2 cell = cellAt(5, 9);
    EXPECT_FALSE(release(cell + engine::Vec2(0.0f, 150.0f)));
    EXPECT_EQ(record(kSwapGuide).step, 2);
    ASSERT_TRUE(release(cell));
    EXPECT_EQ(record(kSwapGuide).step, 3);
    // The dialog leaves, then the guide is finished and saved.
    ASSERT_TRUE(until([this] { return running() == -1; }, 120));
    EXPECT_EQ(record(kSwapGuide).state, kFinished);
    EXPECT_FALSE(overlay()->isVisible());
    const std::string saved = settings().getStringForKey("guide_1");
    EXPECT_NE(saved.find("\"state\":10"), std::string::npos) << saved;
}

TEST_F(BoardGuides, TheAimGuideHidesAfterTheFirstShotReturnsWithTheNextBubbleAndEndsWithTheSecond) {
    openGuided(3, kAimGuide);
    // While the overlay shows, a drag does not turn the cat: the shot goes where the press was.
    Cat* aiming = cat();
    const engine::Vec2 first = cellAt(4, 10);
    const engine::Vec2 drag = aimAt(150.0f);
    ASSERT_TRUE(release(first, &drag));
    const engine::Vec2 origin = aiming->getSightLine()->convertToWorldSpace(engine::Vec2(0.0f, 0.0f));
    const engine::Vec2 toPress = first - origin;
    EXPECT_NEAR(aiming->getAimAngle(), std::atan2(toPress.y, toPress.x), 0.02f);
    EXPECT_EQ(record(kAimGuide).step, 2);

    // Step 2 hides the overlay; loading the next shot brings it back with step 3.
    ASSERT_TRUE(until([this] { return !overlay()->isVisible(); }, 120));
    EXPECT_EQ(record(kAimGuide).step, 2);
    ASSERT_TRUE(until([this] { return boardReady() && overlayWaits(); }));
    EXPECT_EQ(record(kAimGuide).step, 3);

    ASSERT_TRUE(release(cellAt(6, 10)));
    EXPECT_EQ(record(kAimGuide).step, 4);
    ASSERT_TRUE(until([this] { return running() == -1; }, 120));
    EXPECT_EQ(record(kAimGuide).state, kFinished);
}

TEST_F(BoardGuides, WithoutARunningGuideShotsAndTapsMoveNoGuideAndDragsAim) {
    // The aim guide is finished: its level plays with no overlay.
    record(kAimGuide).state = kFinished;
    ASSERT_TRUE(manager()->gotoGame(3));
    SceneManager::getInstance()->changeUI(TransitionFlag, MainFlag, GameFlag);
    ASSERT_TRUE(until([this] { return boardReady(); }));
    EXPECT_EQ(running(), -1);
    const engine::Vec2 drag = aimAt(120.0f);
    ASSERT_TRUE(release(aimAt(60.0f), &drag));
    EXPECT_NEAR(cat()->getAimAngle(), 120.0f * 0.017453292f, 0.02f);
    ASSERT_TRUE(until([this] { return boardReady(); }));
    tap(launcher());
    stepFrames(30);
    EXPECT_EQ(running(), -1);
    for (int id = 0; id < StorageData::kGuideCount; ++id) EXPECT_EQ(record(id).step, 0) << id;
    EXPECT_EQ(record(kAimGuide).state, kFinished);
}

TEST_F(BoardGuides, TheRainbowGuideTakesThePropFreeAndHidesAfterItsShot) {
    StorageData* storage = StorageData::getInstance();
    storage->getItem(RainbowBall)->state = 13;  // its card has been shown
    const int owned = storage->getItemAmount(RainbowBall);
    openGuided(8, kRainbowGuide);

    // A shot is not step 1's action: the gate keeps presses outside the prop's slot away.
    EXPECT_FALSE(release(aimAt(90.0f)));
    EXPECT_EQ(record(kRainbowGuide).step, 1);

    auto* display = dynamic_cast<GameUI*>(manager()->getGameUI());
    ASSERT_NE(display, nullptr);
    engine::Node* slot = display->findPropSlot(RainbowBall);
    ASSERT_NE(slot, nullptr);
    engine::Node* prop = slot->findChildByNameDepthFirst("Prop");
    ASSERT_NE(prop, nullptr);
    tap(prop->convertToWorldSpaceAR(engine::Vec2()));
    EXPECT_EQ(record(kRainbowGuide).step, 2);
    ASSERT_TRUE(until([this] { return boardReady() && overlayWaits(); }));
    EXPECT_TRUE(cat()->isUsingProp());

    ASSERT_TRUE(release(cellAt(5, 10)));
    EXPECT_EQ(record(kRainbowGuide).step, 3);
    ASSERT_TRUE(until([this] { return !overlay()->isVisible(); }, 120));
    // Hidden until the won level's success screen gives the last advance; the guided prop
    // costs nothing.
    EXPECT_EQ(running(), kRainbowGuide);
    EXPECT_EQ(record(kRainbowGuide).state, kArmed);
    ASSERT_TRUE(until([this] { return boardReady(); }));
    EXPECT_EQ(storage->getItemAmount(RainbowBall), owned);
}

}  // namespace
}  // namespace quorvane::test
