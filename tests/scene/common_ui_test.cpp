/*
 * Checks the counters, buttons and flying rewards of the bar that lies over the title screen.
 * Tests first bring the bar up with shownBar, then change the shared StorageData records directly
 * and call onUpdateA by hand, which carries the new values to the widgets. Rewards are started
 * through SceneManager, and the tests compare the stored gold with the nodes added to the bar,
 * because the amount is credited by the call and the flight is just for show. The last test takes
 * the bar away and checks that credit and callbacks do not depend on it.
 */
#include "scene/common_ui.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "data/storage_data.h"
#include "engine/actions.h"
#include "engine/button.h"
#include "engine/image_view.h"
#include "engine/particle_system.h"
#include "engine/text.h"
#include "platform/iap_manager.h"
#include "tests/scene/shell_fixture.h"

namespace quorvane::test {
namespace {

class TopBar : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // The flag is read when the host is asked, so a test can change it and start again to get
        // the other answer. Other methods are answered with false.
        host.answer = [this](const std::string& method) { return method == "jniCheckAllowIap" && allowPurchases; };
        // The heart screen and the shop are not the bar's business: plain screens stand in.
        SceneManager::setScreenMaker([](UIFlag flag) -> BaseUI* {
            return flag == HeartFlag || flag == ShopFlag ? createScreen<BaseUI>("MessageUI") : nullptr;
        });
    }
    // The title with the bar shown over it.
    CommonUI* shownBar() {
        bootToTitle();
        CommonUI* bar = scene()->getCommonUI();
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and the caller stops at its own ASSERT_NE.
        EXPECT_NE(bar, nullptr);
        if (!bar) return nullptr;
        SceneManager::getInstance()->showCommonUI();
        step(0.5f);
        return bar;
    }
    bool allowPurchases = true;
};

struct HeartCase {
    int state;
    // May be negative for a timer already past its end; the test adds 0.75 s to it.
    int secondsLeft;
    const char* timer;
    bool numShown;
    bool endlessShown;
    bool addBright;
};

TEST_F(TopBar, RefreshesItsCountersByTheHeartState) {
    CommonUI* bar = shownBar();
    ASSERT_NE(bar, nullptr);
    StorageData* storage = StorageData::getInstance();
    storage->getItem(Gold)->amount = 1234;
    storage->getFlowerRoom()->star = 56;
    // 125 s is 2 minutes and 5 seconds, "02:05". Exactly 3600 s still reads "60:00"; the hour form
    // starts above that, and 3601 s gives "1h00m" with the odd second dropped.
    const HeartCase cases[] = {
        {StateRunning, 125, "02:05", true, false, true},
        {StateDone, 0, "Full", true, false, false},
        {StateUnlimited, 3600, "60:00", false, true, false},
        {StateUnlimited, 3601, "1h00m", false, true, false},
        {StateRunning, 59, "00:59", true, false, true},
        {StateRunning, -90, "00:00", true, false, true},  // past its end: no negative time
    };
    for (const HeartCase& c : cases) {
        SCOPED_TRACE(std::string(c.timer));
        zone::Heart* heart = storage->getHeart();
        heart->state = c.state;
        heart->amount = 7;
        heart->timer.current = 1000.0;
        // With 59 the difference is 59.75 s and must read "00:59", not round up to a minute. With
        // -90 it is -89.25 s, which is held at "00:00".
        heart->timer.end = 1000.0 + c.secondsLeft + 0.75;  // the fraction is cut off
        bar->onUpdateA(0.1f);
        EXPECT_EQ(bar->getHeartTimer()->getString(), c.timer);
        EXPECT_EQ(bar->getHeartNum()->isVisible(), c.numShown);
        EXPECT_EQ(bar->getEndlessIcon()->isVisible(), c.endlessShown);
        EXPECT_EQ(bar->getAddHeartBtn()->isBright(), c.addBright);
        EXPECT_EQ(bar->getHeartNum()->getString(), "7");
        EXPECT_EQ(bar->getGoldNum()->getString(), "1234");
        EXPECT_EQ(bar->getStarNum()->getString(), "56");
    }
}

TEST_F(TopBar, TheAddHeartSwitchHoldsTheButtonAndADimButtonOpensNothing) {
    CommonUI* bar = shownBar();
    ASSERT_NE(bar, nullptr);
    zone::Heart* heart = StorageData::getInstance()->getHeart();
    heart->state = StateDone;
    bar->onUpdateA(0.1f);
    ASSERT_FALSE(bar->getAddHeartBtn()->isBright());
    // Switched off while the button is dim, so that the change to StateRunning, which would
    // normally brighten it, can show that the refresh skips the button.
    SceneManager::getInstance()->enbaleHeart(false);
    heart->state = StateRunning;
    heart->timer.end = heart->timer.current + 300;
    bar->onUpdateA(0.1f);
    EXPECT_FALSE(bar->getAddHeartBtn()->isBright()) << "left alone while switched off";
    clearRecords();
    ASSERT_TRUE(press("AddHeartBtn"));
    EXPECT_TRUE(pushedFlags().empty()) << "a dim button opens nothing";

    SceneManager::getInstance()->enbaleHeart(true);
    EXPECT_FALSE(bar->getAddHeartBtn()->isBright()) << "switching on only frees the refresh";
    bar->onUpdateA(0.1f);
    EXPECT_TRUE(bar->getAddHeartBtn()->isBright());
    ASSERT_TRUE(press("AddHeartBtn"));
    EXPECT_EQ(pushedFlags(), std::vector<int>{HeartFlag});
}

TEST_F(TopBar, TheAddGoldButtonOpensTheShopAndIsHiddenWithoutPurchases) {
    CommonUI* bar = shownBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->getAddGoldBtn()->isVisible());
    // Unlike missing purchases, this switch does not hide the button: it can still be pressed but
    // opens nothing.
    SceneManager::getInstance()->enbaleGold(false);
    clearRecords();
    ASSERT_TRUE(press("AddGoldBtn"));
    EXPECT_TRUE(pushedFlags().empty());
    SceneManager::getInstance()->enbaleGold(true);
    ASSERT_TRUE(press("AddGoldBtn"));
    EXPECT_EQ(pushedFlags(), std::vector<int>{ShopFlag});
    shutdown();

    // The shell is shut down and set up anew, with the flag changed in between, because the answer
    // about purchases has to be there when the new bar is built. The old bar pointer is of no use
    // after this and is fetched again.
    resetAll();
    allowPurchases = false;
    SetUp();
    bar = shownBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(IapManager::getInstance()->isAllowIap());
    EXPECT_FALSE(bar->getAddGoldBtn()->isVisible());
}

struct SplitCase {
    int amount;
    // Gold per coin. With zero or less the size is chosen from the amount.
    int chunk;
    std::vector<int> coins;
};

TEST_F(TopBar, GoldSplitsIntoCoins) {
    // The rows without a usable chunk fit a tenth of the amount, rounded down but at least 1: 25
    // gives coins of 2, while 5 and 19 give coins of 1. The last coin takes the remainder, so the
    // coins add up to the amount, and 7 by 20 is one coin of 7.
    const SplitCase cases[] = {
        {25, 0, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1}},
        {30, 10, {10, 10, 10}},
        {5, 0, {1, 1, 1, 1, 1}},
        {19, -3, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {7, 20, {7}},
        {0, 0, {}},
        {-4, 2, {}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.amount) + " by " + std::to_string(c.chunk));
        EXPECT_EQ(CommonUI::splitGold(c.amount, c.chunk), c.coins);
    }
}

TEST_F(TopBar, FlyGoldCreditsEverythingAtOnceAndTheCoinsOnlyShowIt) {
    CommonUI* bar = shownBar();
    ASSERT_NE(bar, nullptr);
    StorageData* storage = StorageData::getInstance();
    const int before = storage->getItemAmount(Gold);
    const size_t children = bar->getChildrenCount();
    SceneManager::getInstance()->flyGold(25, engine::Vec2(400, 600), 1.0f, 0.5f, 0);
    EXPECT_EQ(storage->getItemAmount(Gold), before + 25) << "credited when called";
    const std::string stored = settings().getStringForKey("Gold");
    EXPECT_NE(stored.find(std::to_string(before + 25)), std::string::npos) << "and saved: " << stored;
    std::vector<int> tags;
    for (engine::Node* child : bar->getChildren()) {
        // A coin is told from the bar's other images by its positive tag, which holds the gold it
        // stands for.
        if (dynamic_cast<engine::ui::ImageView*>(child) && child->getTag() > 0) tags.push_back(child->getTag());
    }
    // Twelve coins of 2 and one of 1 make 25.
    EXPECT_EQ(tags.size(), 13u);
    EXPECT_EQ(std::accumulate(tags.begin(), tags.end(), 0), 25);
    // That adds up to 1.8 s, so 2 s leaves a small margin.
    step(2.0f);  // the longest flight: 0.2 + 0.6 + 0.7 + 0.3 s
    EXPECT_EQ(bar->getChildrenCount(), children) << "every coin has landed and gone";
    EXPECT_EQ(storage->getItemAmount(Gold), before + 25) << "landing credits nothing more";

    SceneManager::getInstance()->flyGold(0, engine::Vec2(), 1.0f, 1.0f, 0);
    EXPECT_EQ(bar->getChildrenCount(), children);
    EXPECT_EQ(storage->getItemAmount(Gold), before + 25);
}

TEST_F(TopBar, CoinsForGoldAlreadyCreditedOnlyShowIt) {
    CommonUI* bar = shownBar();
    ASSERT_NE(bar, nullptr);
    StorageData* storage = StorageData::getInstance();
    const int before = storage->getItemAmount(Gold);
    const size_t children = bar->getChildrenCount();
    SceneManager::getInstance()->flyCoins(50, engine::Vec2(400, 600), 0.5f, 1.0f, 0);
    // A tenth of 50 is 5 gold per coin, hence ten coins.
    EXPECT_EQ(bar->getChildrenCount(), children + 10);
    EXPECT_EQ(storage->getItemAmount(Gold), before);
    step(2.0f);
    EXPECT_EQ(bar->getChildrenCount(), children);
    EXPECT_EQ(storage->getItemAmount(Gold), before) << "landing credits nothing";
}

TEST_F(TopBar, AHeartFliesToItsTargetThenTheCallRunsAndItGoes) {
    CommonUI* bar = shownBar();
    ASSERT_NE(bar, nullptr);
    const size_t children = bar->getChildrenCount();
    int calls = 0;
    SceneManager::getInstance()->flyHeart(engine::Vec2(405, 300), engine::CallFunc::create([&calls] { ++calls; }));
    ASSERT_EQ(bar->getChildrenCount(), children + 1);
    // The heart was added last, so it is the last child.
    engine::Node* heart = bar->getChildren().back();
    EXPECT_FLOAT_EQ(heart->getScale(), 0.6f);
    step(0.5f);
    EXPECT_EQ(calls, 0);
    // 1.05 s in total: the call and the removal both fall between the two checks, so the flight
    // takes more than 0.5 s and at most this long.
    step(0.55f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bar->getChildrenCount(), children);
}

TEST_F(TopBar, TheStarTrailStartsBesideTheStarCounter) {
    CommonUI* bar = shownBar();
    ASSERT_NE(bar, nullptr);
    engine::ParticleSystem* trail = SceneManager::getInstance()->createStarFx();
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->getParent(), nullptr) << "the caller adds it";
    const engine::Vec2 at = bar->getStarNum()->convertToWorldSpace(engine::Vec2());
    EXPECT_FLOAT_EQ(trail->getPosition().x, at.x - 60.0f);
    EXPECT_FLOAT_EQ(trail->getPosition().y, at.y + 30.0f);
}

TEST_F(TopBar, WithoutABarTheGoldIsStillCredited) {
    bootToTitle();
    scene()->setCommonUI(nullptr);
    const int before = StorageData::getInstance()->getItemAmount(Gold);
    SceneManager::getInstance()->flyGold(40, engine::Vec2(), 1.0f, 1.0f, 10);
    EXPECT_EQ(StorageData::getInstance()->getItemAmount(Gold), before + 40);
    // There is no counter to start from, so callers have to be ready for a null trail.
    EXPECT_EQ(SceneManager::getInstance()->createStarFx(), nullptr);
    int calls = 0;
    SceneManager::getInstance()->flyHeart(engine::Vec2(), engine::CallFunc::create([&calls] { ++calls; }));
    // No flight takes place, so two frames are enough; a caller that waits for this action to go
    // on would otherwise be stuck.
    stepFrames(2);
    EXPECT_EQ(calls, 1) << "what follows the flight still happens";
}

}  // namespace
}  // namespace quorvane::test
