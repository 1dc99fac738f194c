// The level-goal intro on a real level of each kind: where the display's entry would hand the
// level over, the intro opens instead (game state 7), plays the goal, closes, and the level
// still reaches its first shot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/skeletal_armature.h"
#include "game/cat.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "scene/scene_manager.h"
#include "tests/support/app_fixture.h"
#include "ui/game_target_ui.h"
#include "ui/game_ui.h"

namespace quorvane::test {
namespace {

// The in-level display with the intro in the place of its entry clip.
class IntroDisplay : public GameUI {
public:
    static IntroDisplay* make(const std::string& layout) {
        auto* ui = new IntroDisplay();
        BaseUI* base = ui;
        ui->onClear(true);
        if (base->init() && base->init(layout)) {
            ui->autorelease();
            return ui;
        }
        delete ui;
        return nullptr;
    }
    void doEnter() override { GameManager::getInstance()->setGameState(game::GoalIntro, 0.0f); }

protected:
    IntroDisplay() = default;
};

class GoalIntroRoad : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        boot();
        step(1.5f);  // through the boot screen to the title
        SceneManager::setScreenMaker([](UIFlag flag) -> BaseUI* {
            return flag == GameFlag ? IntroDisplay::make(SceneManager::layoutName(flag)) : nullptr;
        });
    }
    void onStackChange(const StackEvent& event) override {
        if (!event.pushed || event.flag != GameTargetFlag) return;
        GameManager* manager = GameManager::getInstance();
        if (auto* intro = dynamic_cast<GameTargetUI*>(topUI()); intro && intro->getGoalAnimation()) {
            clip = intro->getGoalAnimation()->getAnimation()->getLastAnimationName();
        }
        stateAtIntro = manager->getGameState();
    }
    // Ready for the first shot: loaded into the cat's hand and the display takes touches.
    static bool readyToShoot() {
        GameManager* manager = GameManager::getInstance();
        GameModel* board = manager->getGameModel();
        return manager->getGameState() == game::Ready && board && board->getCat() && board->getCat()->getBubble() &&
               manager->getGameUI() && manager->getGameUI()->isTouchAvailable();
    }

    std::string clip;
    int stateAtIntro = -1;
};

TEST_F(GoalIntroRoad, TheIntroOfEachKindClosesAndTheLevelReachesItsFirstShot) {
    struct Case {
        int level;
        const char* clip;
    };
    const Case cases[] = {{2, "StarShow"}, {6, "BirdShow"}, {15, "SpriteShow"}, {10, "AnimalShow"}, {17, "WitchShow"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        resetAll();
        SetUp();
        clearRecords();
        clip.clear();
        GameManager* manager = GameManager::getInstance();
        ASSERT_TRUE(manager->gotoGame(c.level));
        SceneManager::getInstance()->changeUI(TransitionFlag, MainFlag, GameFlag);
        int frames = 0;
        for (; frames < 1200 && !readyToShoot(); ++frames) stepFrames(1);
        ASSERT_TRUE(readyToShoot()) << "state " << manager->getGameState();
        EXPECT_EQ(stateAtIntro, game::GoalIntro);
        EXPECT_EQ(clip, c.clip);
        int intros = 0;
        for (int flag : pushedFlags()) intros += flag == GameTargetFlag;
        EXPECT_EQ(intros, 1);
        for (int flag : stackFlags()) EXPECT_NE(flag, GameTargetFlag);
        EXPECT_NE(dynamic_cast<IntroDisplay*>(manager->getGameUI()), nullptr);
        EXPECT_EQ(manager->gameInfo.used, 0);
    }
}

}  // namespace
}  // namespace quorvane::test
