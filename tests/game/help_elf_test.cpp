// The help elf: built once by the board, one visit a level while the game waits for a shot,
// its eased moves in and out, and the paid rescue behind a tap on its tip.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/director.h"
#include "engine/frame_armature.h"
#include "game/help_elf.h"
#include "platform/iap_manager.h"
#include "tests/ui_screens/level_screens_fixture.h"

namespace quorvane::test {
namespace {

constexpr float kPi = 3.14159265f;

// An in-level display that notes the screens asked of it (the shop has no screen here).
class AskedDisplay : public GameUI {
public:
    static AskedDisplay* create() {
        auto* ui = new AskedDisplay();
        ui->init();
        ui->autorelease();
        return ui;
    }
    void pushUI(const UiIntent& intent, UIState state) override {
        asked.push_back(intent.flag);
        GameUI::pushUI(intent, state);
    }
    std::vector<int> asked;

protected:
    AskedDisplay() = default;
};

class HelpElfTest : public LevelScreensFixture {
protected:
    void SetUp() override {
        LevelScreensFixture::SetUp();
        enterTestLevel();  // a goal of 5: an empty board is no win
        asked = AskedDisplay::create();
        scene()->pushUI(asked, UiIntent::kDefaultZ, 0);
        game->setGameUI(asked);
        IapManager::getInstance()->setIapAllow(true);
        game->setGameState(game::HelpElf);
        elf = board->getHelpElf();
        ASSERT_NE(elf, nullptr);
    }

    // The director stepped in pieces that are not whole frames.
    static void stepFor(float seconds, float dt = 0.005f) {
        const int steps = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < steps; ++i) engine::Director::getInstance()->step(dt);
    }

    engine::Vec2 onScreen() const {
        return engine::Vec2(engine::Director::getInstance()->getVisibleSize().width * 0.5f + 300.0f, 360.0f);
    }

    void expectParked() const {
        EXPECT_EQ(elf->getState(), HelpElf::Parked);
        EXPECT_EQ(elf->getPosition(), HelpElf::kParked);
        EXPECT_FALSE(elf->isVisible());
    }

    // Entered and waiting for a tap: the 0.6 s move and the tip's "enter" clip.
    void enterAndWait() {
        game->setGameState(game::Ready);
        elf->playEnter();
        ASSERT_EQ(elf->getState(), HelpElf::Entering);
        stepFor(1.2f);
        ASSERT_EQ(elf->getState(), HelpElf::Waiting);
        ASSERT_EQ(elf->getPosition(), onScreen());
    }

    std::vector<HelpElf*> elves() const {
        std::vector<HelpElf*> out;
        for (engine::Node* child : board->getChildren()) {
            if (auto* found = dynamic_cast<HelpElf*>(child)) out.push_back(found);
        }
        return out;
    }

    size_t shopAsks() const { return std::count(asked->asked.begin(), asked->asked.end(), ShopFlag); }

    HelpElf* elf = nullptr;
    AskedDisplay* asked = nullptr;
};

TEST_F(HelpElfTest, GameStateThreeBuildsOneParkedElfOnTheBoardAtZ45000) {
    EXPECT_EQ(elves(), std::vector<HelpElf*>{elf});
    EXPECT_EQ(elf->getLocalZOrder(), 45000);
    expectParked();
    EXPECT_FALSE(elf->isEntered());
    EXPECT_EQ(elf->getPrice(), 150);
    // Its parts: the balloon, the mirrored effect playing its entry, the tip.
    ASSERT_NE(elf->getBalloon(), nullptr);
    EXPECT_EQ(elf->getBalloon()->getScale(), 0.6f);
    EXPECT_EQ(elf->getBalloon()->getPosition(), engine::Vec2(0.0f, 100.0f));
    engine::frames::Armature* effect = elf->getEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getScaleX(), -0.8f);
    EXPECT_EQ(effect->getScaleY(), 0.8f);
    EXPECT_EQ(effect->getAnimation()->getCurrentMovement(), "ruchang");
    ASSERT_NE(elf->getTip(), nullptr);
    EXPECT_EQ(elf->getTip()->getScale(), 0.9f);
    EXPECT_EQ(elf->getTip()->getPosition(), engine::Vec2(-30.0f, 170.0f));
    auto* button = engine::ui::findWidget(elf->getTip(), "Tip");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isTouchEnabled());
    EXPECT_TRUE(button->hasTouchCallback());
    // A second request keeps the one elf.
    game->setGameState(game::HelpElf);
    EXPECT_EQ(board->getHelpElf(), elf);
    EXPECT_EQ(elves().size(), 1u);
}

TEST_F(HelpElfTest, WithoutItsEffectDataTheElfIsBuiltOnceAndStillParks) {
    engine::frames::ArmatureLibrary::getInstance()->removeFile("anim/XJL_FX_Effect.ExportJson");
    HelpElf* bare = HelpElf::create();
    ASSERT_NE(bare, nullptr);
    bare->retain();
    for (int call = 0; call < 3; ++call) bare->initHelpElf();
    EXPECT_EQ(bare->getEffect(), nullptr);
    EXPECT_EQ(bare->getChildrenCount(), 2u);  // one balloon, one tip
    EXPECT_EQ(bare->getState(), HelpElf::Parked);
    EXPECT_EQ(bare->getPosition(), HelpElf::kParked);
    EXPECT_FALSE(bare->isVisible());
    bare->release();
}

TEST_F(HelpElfTest, TheEntryMovesInEasedOverSixTenthsThenTheTipWaits) {
    game->setGameState(game::Ready);
    elf->playEnter();
    EXPECT_TRUE(elf->isVisible());
    EXPECT_EQ(elf->getState(), HelpElf::Entering);
    const engine::Vec2 target = onScreen();
    // A third of the way in time: a sine in-out has gone a quarter of the way, not a third.
    stepFor(0.2f);
    const float eased = (1.0f - std::cos(kPi / 3.0f)) / 2.0f;
    EXPECT_NEAR(elf->getPositionX(), 1080.0f + (target.x - 1080.0f) * eased, 1.0f);
    EXPECT_GT(std::fabs(elf->getPositionX() - (1080.0f + (target.x - 1080.0f) / 3.0f)), 10.0f);
    EXPECT_EQ(elf->getPositionY(), 360.0f);
    stepFor(0.41f);
    EXPECT_EQ(elf->getPosition(), target);
    // The tip's entry clip runs next; the elf waits once it ends.
    EXPECT_EQ(elf->getState(), HelpElf::Entering);
    stepFor(0.5f);
    EXPECT_EQ(elf->getState(), HelpElf::Waiting);
    EXPECT_EQ(elf->getPosition(), target);
    // The tip's idle clip loops for as long as the elf waits.
    stepFor(3.0f);
    EXPECT_EQ(elf->getState(), HelpElf::Waiting);
    EXPECT_EQ(elf->getTip()->getNumberOfRunningActions(), 1u);
}

TEST_F(HelpElfTest, OneEntryPerLevelAndOnlyWhileTheGameWaitsForAShot) {
    // Game states other than 12 leave it parked and do not use up the level's visit.
    for (game::State state : {game::Shooting, game::Flying, game::Swapping, game::PropGivenUp}) {
        SCOPED_TRACE(static_cast<int>(state));
        game->setGameState(state);
        elf->playEnter();
        stepFor(0.1f);
        expectParked();
        EXPECT_FALSE(elf->isEntered());
    }
    enterAndWait();
    elf->playEnter();
    EXPECT_EQ(elf->getState(), HelpElf::Waiting);
    stepFor(0.7f);
    EXPECT_EQ(elf->getPosition(), onScreen());
    // The board's reset parks it and allows the next level's visit.
    board->onReset();
    expectParked();
    EXPECT_FALSE(elf->isEntered());
    enterAndWait();
    // A reset without a new level parks it for good this level.
    elf->reset(false);
    expectParked();
    elf->playEnter();
    stepFor(0.7f);
    expectParked();
}

TEST_F(HelpElfTest, AResetDuringTheEntryKeepsTheElfParked) {
    game->setGameState(game::Ready);
    elf->playEnter();
    stepFor(0.3f);
    elf->reset(true);
    stepFor(1.5f);
    expectParked();
    // Its visit is still to come.
    elf->playEnter();
    EXPECT_EQ(elf->getState(), HelpElf::Entering);
}

TEST_F(HelpElfTest, APaidTapSpendsOneFiftyOnceAndTheElfLeavesMirrored) {
    for (int start : {150, 1000}) {
        SCOPED_TRACE(start);
        board->onReset();
        game->setReviveAmout(0);
        game->gameInfo.shoot = 5;
        game->gameInfo.used = 5;
        setGold(start);
        enterAndWait();
        clearRecords();
        ASSERT_TRUE(press("Tip"));
        EXPECT_EQ(gold(), start - 150);
        EXPECT_EQ(elf->getState(), HelpElf::Exiting);
        EXPECT_EQ(game->getReviveAmout(), 1);
        // A second tap while it leaves pays nothing.
        ASSERT_TRUE(press("Tip"));
        EXPECT_EQ(gold(), start - 150);
        EXPECT_EQ(game->getReviveAmout(), 1);
        EXPECT_EQ(shopAsks(), 0u);
        // The tip's exit clip, then the mirrored move back off screen in 0.5 s.
        stepFor(0.4f);
        EXPECT_EQ(elf->getScaleX(), -1.0f);
        EXPECT_TRUE(elf->isVisible());
        EXPECT_GT(elf->getPositionX(), onScreen().x);
        EXPECT_LT(elf->getPositionX(), 1080.0f);
        EXPECT_EQ(elf->getState(), HelpElf::Exiting);
        stepFor(0.5f);
        expectParked();
        EXPECT_EQ(elf->getScaleX(), -1.0f);
        // The level goes on with 8 more shots.
        stepFor(1.0f);
        EXPECT_EQ(game->haveShoot(), 8);
        EXPECT_EQ(gold(), start - 150);
    }
    // The next visit shows it unmirrored.
    board->onReset();
    enterAndWait();
    EXPECT_EQ(elf->getScaleX(), 1.0f);
    EXPECT_EQ(elf->getScaleY(), 1.0f);
}

TEST_F(HelpElfTest, ShortOfGoldTheTapSpendsNothingAndAsksForTheShop) {
    setGold(149);
    enterAndWait();
    clearRecords();
    ASSERT_TRUE(press("Tip"));
    EXPECT_EQ(gold(), 149);
    EXPECT_EQ(game->getReviveAmout(), 0);
    EXPECT_EQ(elf->getState(), HelpElf::Waiting);
    EXPECT_TRUE(elf->isVisible());
    EXPECT_EQ(shopAsks(), 1u);
}

TEST_F(HelpElfTest, TapsWhileEnteringOrParkedAreIgnored) {
    setGold(1000);
    auto* button = engine::ui::findWidget(elf->getTip(), "Tip");
    ASSERT_NE(button, nullptr);
    using Type = engine::ui::Widget::TouchEventType;
    elf->onDialogTouch(button, Type::Ended);
    game->setGameState(game::Ready);
    elf->playEnter();
    stepFor(0.3f);
    elf->onDialogTouch(button, Type::Ended);
    EXPECT_EQ(gold(), 1000);
    EXPECT_EQ(shopAsks(), 0u);
    EXPECT_EQ(elf->getState(), HelpElf::Entering);
}

}  // namespace
}  // namespace quorvane::test
