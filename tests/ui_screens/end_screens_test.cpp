// The score tally, the success screen, the revive offer, the fail and give-up screens, the
// heart refill and the reward box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "data/json_tool.h"
#include "data/local_data.h"
#include "engine/button.h"
#include "engine/image_view.h"
#include "engine/loading_bar.h"
#include "engine/skeletal_factory.h"
#include "engine/text.h"
#include "engine/ui_layout.h"
#include "scene/common_ui.h"
#include "tests/game/board_fixture.h"
#include "tests/ui_screens/level_screens_fixture.h"
#include "ui/heart_ui.h"
#include "ui/relife_ui.h"
#include "ui/reward_box_ui.h"
#include "ui/stats_score_ui.h"
#include "ui/success_ui.h"

namespace quorvane::test {
namespace {

// A level in play: the display on the stack and a board registered, so that the game states
// the screens request are acted on.
class EndScreens : public LevelScreensFixture {
protected:
    // Runs after enterTestLevel so that these values are the last ones written. Later tests rely
    // on the player's level being 3: a win is recorded in level 3 and unlocks level 4, and a retry
    // hands "3" to the level screen.
    void SetUp() override {
        LevelScreensFixture::SetUp();
        enterTestLevel();
        storage->getPlayer()->level = 3;
        game->gameInfo.shoot = 20;
    }
    // Opens a screen with the display as its origin and lets 0.4 s pass, so that the caller meets
    // it after its entry. A test that must look at a screen while it is still coming in calls
    // openAs itself.
    template <class T>
    T* openOver(UIFlag flag, const std::string& param = std::string()) {
        T* ui = openAs<T>(flag, param, display);
        step(0.4f);  // the entry clip
        return ui;
    }
};

// --- the score tally -------------------------------------------------------------------------

TEST_F(EndScreens, TallyOfScoreZeroEndsOnTheFirstTickAndLightsNothing) {
    // Without a loaded video there is no offer to wait for, so the tally runs through to its done
    // state by itself.
    videoReady(false);
    auto* tally = openOver<StatsScoreUI>(StatsScoreFlag);
    ASSERT_NE(tally, nullptr);
    EXPECT_EQ(tally->getStatsState(), StatsScoreUI::kDoneState);
    EXPECT_EQ(tally->getCounted(), 0);
    EXPECT_EQ(tally->getNextStar(), 0);
    const std::vector<int> played = sounds();
    for (int n : {4, 5, 6, StatsScoreUI::kCrownSound}) EXPECT_EQ(std::count(played.begin(), played.end(), n), 0) << n;
}

TEST_F(EndScreens, TallyOfAFullScoreCountsToExactlyTheFullScoreAndRecordsTheWinOnce) {
    videoReady(true);  // no offer at the full score, loaded video or not
    // The score lies 250 above the full score of 1000, so the count has to stop at the full score
    // and not at the score itself.
    game->gameInfo.score = 1250;
    game->gameInfo.stars = 3;
    auto* tally = openOver<StatsScoreUI>(StatsScoreFlag);
    step(1.0f);
    EXPECT_EQ(tally->getCounted(), 1000);
    EXPECT_EQ(tally->getStatsState(), StatsScoreUI::kDoneState);
    EXPECT_FLOAT_EQ(tally->getScoreBar()->getPercent(), 100.0f);
    EXPECT_EQ(tally->getCrownImage()->getOpacity(), 255);
    // Keeps the three star sounds and the crown's, in the order they were played, so that other
    // sounds of the screen cannot disturb the comparison. Comparing the whole list checks the
    // order as well as the number: the crown comes after the third star.
    std::vector<int> lit;
    for (int n : sounds()) {
        if (n == 4 || n == 5 || n == 6 || n == StatsScoreUI::kCrownSound) lit.push_back(n);
    }
    EXPECT_EQ(lit, (std::vector<int>{4, 5, 6, StatsScoreUI::kCrownSound}));
    EXPECT_EQ(videoRequests(), 0u);
    step(2.0f);  // 1 s, then the exit clip
    EXPECT_EQ(tally->getParent(), nullptr);
    EXPECT_EQ(game->getGameState(), game::Won);
    // Exactly one push shows that leaving the tally reported the win a single time.
    EXPECT_EQ(pushes(SuccessFlag), 1u);
    EXPECT_EQ(storage->getLevel(3).real_star, 3);
    EXPECT_EQ(storage->getUnlockLevel(), 4);
}

TEST_F(EndScreens, TallyLightsExactlyTheStarsTheScoreReaches) {
    videoReady(false);
    // Thresholds are inclusive: a count that ends on 600 lights the second star, while the third,
    // at 900, stays dark.
    game->gameInfo.score = 600;  // equal to the second threshold
    auto* tally = openOver<StatsScoreUI>(StatsScoreFlag);
    step(1.0f);
    EXPECT_EQ(tally->getCounted(), 600);
    // The index of the next star to light starts at 0, so after two stars it is 2 and also tells
    // how many thresholds have been passed.
    EXPECT_EQ(tally->getNextStar(), 2);
    const std::vector<int> played = sounds();
    EXPECT_EQ(std::count(played.begin(), played.end(), StatsScoreUI::kCrownSound), 0);
    EXPECT_EQ(std::count(played.begin(), played.end(), 6), 0);
}

TEST_F(EndScreens, TallyLightsEveryMarkerTheFinalCountReachesAndTheCrownOfAFullScoreOfNone) {
    struct Case {
        int one, two, three, maxStar, score;
        std::vector<int> lit;  // star and crown sounds, in order
    };
    const int crown = StatsScoreUI::kCrownSound;
    // With a full score of 1000 the count moves in steps of 10. In the second row it goes from 590
    // to 600 in one step and passes 595 and 600 together, so a single tick must be able to light
    // two stars. In the third row the last step is cut to end on 599, which leaves the star at 600
    // dark.
    const Case cases[] = {
        {300, 600, 600, 1000, 600, {4, 5, 6}},        // two thresholds met by the last step
        {300, 595, 600, 1000, 600, {4, 5, 6}},        // the last step of 10 passes both
        {300, 600, 900, 1000, 599, {4}},              // one short of the second
        {0, 0, 0, 0, 300, {crown, 4, 5, 6}},          // no full score: full at once
        {0, 0, 0, -5, 10, {crown, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.two << "/" << c.three << "/" << c.maxStar);
        // Set again for each case, before its tally opens. A loaded video could hold a tally below
        // the full score at its offer, and the check that it has left by itself would then fail.
        videoReady(false);
        game->gameInfo.one_star = c.one;
        game->gameInfo.two_star = c.two;
        game->gameInfo.three_star = c.three;
        game->gameInfo.max_star = c.maxStar;
        game->gameInfo.score = c.score;
        // Drops the sounds of the case before, which would otherwise be counted as lit by this
        // one.
        clearRecords();
        auto* tally = openOver<StatsScoreUI>(StatsScoreFlag);
        ASSERT_NE(tally, nullptr);
        step(1.0f);
        ASSERT_EQ(tally->getStatsState(), StatsScoreUI::kDoneState);
        std::vector<int> lit;
        for (int n : sounds()) {
            if (n == 4 || n == 5 || n == 6 || n == crown) lit.push_back(n);
        }
        EXPECT_EQ(lit, c.lit);
        // The crown has a sound but is not a star, so it is left out of the count: {crown, 4, 5,
        // 6} has four entries and must leave the index at 3.
        EXPECT_EQ(tally->getNextStar(), static_cast<int>(std::count_if(c.lit.begin(), c.lit.end(),
                                                                       [crown](int n) { return n != crown; })));
        // The tally has to be gone before the next case changes the thresholds and opens another
        // one.
        step(2.0f);
        ASSERT_EQ(tally->getParent(), nullptr);
    }
}

TEST_F(EndScreens, TallyWithAMissingMarkerLightsTheOthersAtTheirOwnThresholds) {
    // Builds the tally from a layout that lacks its first marker. The maker has to be in place
    // before the screen is opened, and it returns null for other flags.
    SceneManager::setScreenMaker([](UIFlag flag) -> BaseUI* {
        return flag == StatsScoreFlag ? StatsScoreUI::create("StatsScoreNoFirstStar") : nullptr;
    });
    videoReady(false);
    game->gameInfo.score = 400;  // past the first threshold (300), short of the second (600)
    auto* tally = openOver<StatsScoreUI>(StatsScoreFlag);
    ASSERT_NE(tally, nullptr);
    ASSERT_EQ(tally->getRoot()->findChildByNameDepthFirst("Star_0"), nullptr);  // the layout without it
    step(1.0f);
    // The index moves past the first threshold although there is no marker to light there: 400 is
    // over 300, so it is 1. If it stood still or skipped ahead, the remaining stars would be
    // matched to the wrong thresholds.
    EXPECT_EQ(tally->getNextStar(), 1);
    for (const char* name : {"Star_1", "Star_2"}) {
        engine::Node* marker = tally->getRoot()->findChildByNameDepthFirst(name);
        ASSERT_NE(marker, nullptr) << name;
        auto* image = dynamic_cast<engine::ui::ImageView*>(marker->findChildByNameDepthFirst("Star"));
        ASSERT_NE(image, nullptr) << name;
        // Both remaining markers must still show the unlit picture. A list closed up over the gap
        // would treat Star_1 as the first star and light it at 300.
        EXPECT_EQ(image->getPictureName(), "uiCom(4).png") << name;
        // The character at index 5 is the digit after "Star_". A marker stands at its threshold's
        // share of the full score along 554 units: 600 of 1000 gives 332.4 and 900 of 1000 gives
        // 498.6.
        EXPECT_FLOAT_EQ(marker->getPosition().x, name[5] == '1' ? 0.6f * 554.0f : 0.9f * 554.0f);
    }
}

TEST_F(EndScreens, TallyOfAFullScoreBelowAHundredOrOfNoneStillEnds) {
    struct Case {
        int maxStar;
        int score;
        int counted;
    };
    // A hundredth of 50 is 0 in whole numbers, and a count with a step of 0 would never end, hence
    // the check below for a step of at least 1. The count ends at the smaller of score and full
    // score, 40 or 50 here, and at 0 when the full score is zero or negative.
    for (const Case& c : {Case{0, 300, 0}, Case{50, 40, 40}, Case{50, 80, 50}, Case{-5, 10, 0}}) {
        SCOPED_TRACE(c.maxStar);
        videoReady(false);
        game->gameInfo.max_star = c.maxStar;
        // Whole-number thresholds in proportion to the full score: 50 gives 16, 33 and 45. Without
        // a full score they are all 0.
        game->gameInfo.one_star = c.maxStar > 0 ? c.maxStar / 3 : 0;
        game->gameInfo.two_star = c.maxStar > 0 ? c.maxStar * 2 / 3 : 0;
        game->gameInfo.three_star = c.maxStar > 0 ? c.maxStar * 9 / 10 : 0;
        game->gameInfo.score = c.score;
        // Opened without openOver's extra 0.4 s, so the 0.9 s below include the entry clip and end
        // while the finished tally is still on the screen.
        auto* tally = openAs<StatsScoreUI>(StatsScoreFlag, std::string(), display);
        ASSERT_NE(tally, nullptr);
        step(0.9f);
        EXPECT_EQ(tally->getCounted(), c.counted);
        EXPECT_EQ(tally->getStatsState(), StatsScoreUI::kDoneState);
        EXPECT_GE(tally->getStep(), 1);
        step(2.0f);
        EXPECT_EQ(tally->getParent(), nullptr);
    }
}

TEST_F(EndScreens, AnEarnedCrownVideoResumesTheCountToTheFullScore) {
    videoReady(true);
    // 700 is short of the full score and a video is loaded, so the tally stops at 700 and waits
    // with its offer instead of leaving.
    game->gameInfo.score = 700;
    game->gameInfo.stars = 2;
    auto* tally = openOver<StatsScoreUI>(StatsScoreFlag);
    step(1.0f);
    ASSERT_EQ(tally->getCounted(), 700);
    ASSERT_TRUE(press("VideoBtn"));
    EXPECT_EQ(tally->getUIState(), BusyState);
    // Holds whether or not the press finds the button; what it rules out is a press that lands and
    // moves the busy screen to ExitState.
    EXPECT_FALSE(press("ExitBtn") && tally->getUIState() == ExitState);  // busy: Exit does nothing
    answerVideo(AdsManager::kVideoEarned);
    // The answer raises the score and the stars at once; the visible count then follows from 700
    // to 1000 in the next second.
    EXPECT_EQ(game->gameInfo.score, 1000);
    EXPECT_EQ(game->gameInfo.stars, 3);
    step(1.0f);
    EXPECT_EQ(tally->getCounted(), 1000);
    EXPECT_EQ(tally->getNextStar(), 3);
    step(2.0f);
    EXPECT_EQ(pushes(SuccessFlag), 1u);
    answerVideo(AdsManager::kVideoEarned);  // a repeated answer finds nothing pending
    step(2.0f);
    EXPECT_EQ(pushes(SuccessFlag), 1u);
    EXPECT_TRUE(storage->getLevel(3).state == 19 || storage->getLevel(3).state == 18);
}

TEST_F(EndScreens, BubblesJumpEveryTenthWhileCountingAndGoBackToThePoolWithTheScreen) {
    videoReady(false);
    game->gameInfo.score = 1000;
    auto* tally = openOver<StatsScoreUI>(StatsScoreFlag);
    // Less than 0.8 s have passed since the screen was opened, so no bubble has finished its jump
    // and the number in the air is the number sent off so far.
    step(0.25f);  // counting: two or three bubbles on their 0.8 s jump
    EXPECT_GE(tally->jumpingCount(), 2u);
    EXPECT_LE(tally->jumpingCount(), 3u);
    // Leaves in the middle of the count, while bubbles are still jumping. They have to be given
    // back by the exit itself, as their jumps will not end first.
    tally->onExitUI("exit");
    step(0.5f);
    ASSERT_EQ(tally->getParent(), nullptr);
    EXPECT_EQ(tally->jumpingCount(), 0u);
}

TEST_F(EndScreens, TheBackKeyDoesNothingOnTheTally) {
    // With a video loaded and a score of 200 the tally stays open at its offer. Without one it
    // would leave by itself about a second after the count, and that could be mistaken for the
    // back key's doing.
    videoReady(true);
    game->gameInfo.score = 200;
    auto* tally = openOver<StatsScoreUI>(StatsScoreFlag);
    step(1.0f);
    pressBack();
    step(0.5f);
    EXPECT_NE(tally->getParent(), nullptr);
}

// --- the success screen ----------------------------------------------------------------------

TEST(SuccessMultiplier, TheRollsBoundaries) {
    // The pairs are the two ends of each band: 0 to 34 gives 5, 35 to 64 gives 4, 65 to 89 gives 3
    // and 90 to 99 gives 2. Out of 100 rolls that makes 35, 30, 25 and 10.
    const std::pair<int, int> cases[] = {{0, 5}, {34, 5}, {35, 4}, {64, 4}, {65, 3}, {89, 3}, {90, 2}, {99, 2}};
    for (const auto& [roll, multiplier] : cases) EXPECT_EQ(SuccessUI::multiplierFor(roll), multiplier) << roll;
}

TEST_F(EndScreens, TheMultiplierIsDrawnOnceAndShownOnTheDoubleButton) {
    // The sequence behind a seed depends on the standard library, so a seed that leads to the
    // wanted multiplier is looked up instead of written down. The test stops if it gets 0.
    const unsigned seed = seedFor(3);
    ASSERT_NE(seed, 0u);
    // Seeded directly before the screen opens, because any other draw from std::rand in between
    // would shift the sequence and change the multiplier.
    std::srand(seed);
    auto* success = openOver<SuccessUI>(SuccessFlag);
    EXPECT_EQ(success->getMultiplier(), 3);
    auto* mul = dynamic_cast<engine::ui::Text*>(success->getRoot()->findChildByNameDepthFirst("Mul"));
    ASSERT_NE(mul, nullptr);
    EXPECT_EQ(mul->getString(), "x3");
}

TEST_F(EndScreens, TheSuccessScreenAsksForAnInterstitialAsItComesIn) {
    AdsManager* ads = AdsManager::getInstance();
    const int before = ads->getInterstitialAmount();
    // Opened with openAs so that the request is checked before the 0.4 s have run; the second
    // check then shows that the rest of the entry adds no further request.
    auto* success = openAs<SuccessUI>(SuccessFlag, std::string(), display);
    ASSERT_NE(success, nullptr);
    EXPECT_EQ(ads->getInterstitialAmount(), before + 1);
    step(0.4f);
    EXPECT_EQ(ads->getInterstitialAmount(), before + 1);  // once
}

TEST_F(EndScreens, OneStarAndNextPaysThreeGoldAndQueuesTheNextLevel) {
    game->gameInfo.stars = 1;
    setGold(100);
    openOver<SuccessUI>(SuccessFlag);
    ASSERT_TRUE(press("NextBtn"));
    EXPECT_FALSE(topUI()->getRoot()->findChildByNameDepthFirst("DoubleBtn")->isVisible());  // the box opens
    // The press reports true for the hidden button too, so the number of video requests is what
    // proves that it did nothing.
    EXPECT_TRUE(press("DoubleBtn"));  // hidden: no video asked for
    EXPECT_EQ(videoRequests(), 0u);
    step(6.0f);
    // One star is worth 3 gold without a multiplier: 100 becomes 103.
    EXPECT_EQ(gold(), 103);
    EXPECT_EQ(pushes(LoadFlag), 1u);
    // Tells this way out from the back key's: both push the loading screen, but only Next leaves
    // the game set to continue with the next level.
    EXPECT_TRUE(game->isContinue());
}

TEST_F(EndScreens, AnEarnedDoubleVideoWithFivePaysFifteenForOneStar) {
    const unsigned seed = seedFor(5);
    ASSERT_NE(seed, 0u);
    std::srand(seed);
    game->gameInfo.stars = 1;
    setGold(100);
    auto* success = openOver<SuccessUI>(SuccessFlag);
    ASSERT_EQ(success->getMultiplier(), 5);
    ASSERT_TRUE(press("DoubleBtn"));
    EXPECT_EQ(success->getUIState(), BusyState);
    answerVideo(AdsManager::kVideoEarned);
    // The answer is sent twice on purpose. One star pays 3 gold, times 5 is 15, so 115 is right
    // and a second payment would show as more.
    answerVideo(AdsManager::kVideoEarned);
    step(6.0f);
    EXPECT_EQ(gold(), 115);
    EXPECT_EQ(pushes(LoadFlag), 1u);
}

TEST_F(EndScreens, TheBackKeyLeavesForTheHubWithoutTheBox) {
    game->gameInfo.stars = 3;
    setGold(100);
    openOver<SuccessUI>(SuccessFlag);
    pressBack();
    step(6.0f);
    // Three stars were earned, but the gold is paid through the box, which the back key skips, so
    // the amount stays at 100.
    EXPECT_EQ(gold(), 100);
    EXPECT_EQ(pushes(LoadFlag), 1u);
    EXPECT_FALSE(game->isContinue());
}

TEST_F(EndScreens, TheHeartSpentIsGivenBackOnceAndNotWhileHeartsAreUnlimited) {
    setHearts(4, StateRunning);
    auto* success = openOver<SuccessUI>(SuccessFlag);
    EXPECT_EQ(storage->getHeart()->amount, 5);
    // The first screen has to leave before the second is opened, so that the refund seen below can
    // only come from the second entry.
    success->onExitUI("exit");
    step(1.0f);
    // While hearts are unlimited none was spent, so there is nothing to return and the amount
    // stays at 4.
    setHearts(4, StateUnlimited, 3600);
    openOver<SuccessUI>(SuccessFlag);
    EXPECT_EQ(storage->getHeart()->amount, 4);
}

TEST_F(EndScreens, TheTopBarsAddButtonsWorkAgainOnceTheSuccessScreenOrTheReviveOfferHasGone) {
    struct Case {
        UIFlag flag;
        const char* button;
        bool dimsGold;
    };
    CommonUI* bar = scene()->getCommonUI();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->getAddHeartBtn(), nullptr);
    ASSERT_NE(bar->getAddGoldBtn(), nullptr);
    // The success screen dims both add buttons, the revive offer just the one for hearts. Both
    // must hand back a bar with the two buttons bright.
    for (const Case& c : {Case{SuccessFlag, "NextBtn", true}, Case{RelifeFlag, "ExitBtn", false}}) {
        SCOPED_TRACE(c.button);
        setHearts(3, StateRunning);
        BaseUI* ui = c.flag == SuccessFlag ? static_cast<BaseUI*>(openOver<SuccessUI>(c.flag))
                                           : static_cast<BaseUI*>(openOver<RelifeUI>(c.flag));
        ASSERT_NE(ui, nullptr);
        step(0.3f);
        EXPECT_FALSE(bar->getAddHeartBtn()->isBright());
        EXPECT_EQ(bar->getAddGoldBtn()->isBright(), !c.dimsGold);
        ASSERT_TRUE(press(c.button));
        // Long enough for the slower way out, where the success screen plays its reward box before
        // it goes.
        step(6.0f);
        ASSERT_EQ(ui->getParent(), nullptr);
        EXPECT_TRUE(bar->getAddHeartBtn()->isBright());
        EXPECT_TRUE(bar->getAddGoldBtn()->isBright());
        // Leaving has put other screens on the stack, a loading or a fail screen. The stack is
        // emptied and a new display opened, because openOver hands `display` to the next screen.
        manager->removeAllUI(nullptr);
        stepFrames(1);
        display = openDisplay();
    }
}

// --- the revive offer ------------------------------------------------------------------------

TEST_F(EndScreens, TheReviveCostRisesWithEachReviveAndThePriceShownIsThePriceCharged) {
    for (int revives : {0, 1, 2}) {
        SCOPED_TRACE(revives);
        game->setReviveAmout(revives);
        setGold(1000);
        auto* offer = openOver<RelifeUI>(RelifeFlag);
        // The price starts at 200 and grows by 100 with each revive already bought: 200, 300 and
        // 400 in the three rounds.
        const int cost = 200 + 100 * revives;
        EXPECT_EQ(offer->getCost(), cost);
        auto* num = dynamic_cast<engine::ui::Text*>(
            offer->getRoot()->findChildByNameDepthFirst("PlayOnBtn")->findChildByNameDepthFirst("Num"));
        ASSERT_NE(num, nullptr);
        EXPECT_EQ(num->getString(), std::to_string(cost));
        ASSERT_TRUE(press("PlayOnBtn"));
        EXPECT_EQ(gold(), 1000 - cost);
        // The purchase itself raises the number of revives, and that number sets the price of the
        // next offer.
        EXPECT_EQ(game->getReviveAmout(), revives + 1);
        step(0.5f);
        EXPECT_EQ(offer->getParent(), nullptr);
    }
}

TEST_F(EndScreens, AReviveWithoutEnoughGoldSpendsNothing) {
    game->setReviveAmout(0);
    // One gold short of the first price of 200, the largest amount that must still be refused.
    setGold(199);
    auto* offer = openOver<RelifeUI>(RelifeFlag);
    ASSERT_TRUE(press("PlayOnBtn"));
    step(0.5f);
    EXPECT_EQ(gold(), 199);
    EXPECT_EQ(game->getReviveAmout(), 0);
    EXPECT_EQ(pushes(FailFlag), 0u);
    EXPECT_EQ(offer->getUIState(), ReadyState);  // the shop needs purchases: nothing opened
}

TEST_F(EndScreens, TheVideoAndGoldButtonsStandWhereTheFreeReviveSays) {
    struct Case {
        bool loaded;
        int losses;
        bool video;
        float goldX;
    };
    // The free revive needs both a loaded video and a second loss; either one alone leaves its
    // button hidden. The gold button stands at 330 when it is alone and moves to 190 to make room
    // for the video button.
    for (const Case& c : {Case{true, 1, false, 330.0f}, Case{false, 2, false, 330.0f}, Case{true, 2, true, 190.0f}}) {
        SCOPED_TRACE(c.losses);
        videoReady(c.loaded);
        AdsManager::getInstance()->setReviveAmount(c.losses);
        auto* offer = openOver<RelifeUI>(RelifeFlag);
        engine::Node* video = offer->getRoot()->findChildByNameDepthFirst("VideoBtn");
        engine::Node* goldBtn = offer->getRoot()->findChildByNameDepthFirst("PlayOnBtn");
        EXPECT_EQ(video->isVisible(), c.video);
        EXPECT_FLOAT_EQ(goldBtn->getPosition().x, c.goldX);
        EXPECT_FLOAT_EQ(goldBtn->getPosition().y, 150.0f);
        // Taken away by hand, since closing the offer through its button or the back key would
        // fail the level and bring up the fail screen.
        offer->removeFromParent();
        manager->popUI(offer);
    }
}

TEST_F(EndScreens, ClosingTheReviveOfferFailsTheLevel) {
    auto* offer = openOver<RelifeUI>(RelifeFlag);
    // Read before the offer closes, because closing it is what adds the failure.
    const int fails = game->getFailNum();
    pressBack();
    step(0.5f);
    EXPECT_EQ(offer->getParent(), nullptr);
    EXPECT_EQ(game->getGameState(), game::Failed);
    EXPECT_EQ(pushes(FailFlag), 1u);
    EXPECT_EQ(game->getFailNum(), fails + 1);
}

// --- fail and give-up ------------------------------------------------------------------------

TEST_F(EndScreens, GivingUpBeforeTheFirstShotGoesToTheHub) {
    // With no shot used, giving up costs no failure and leads straight to the loading screen. One
    // used shot is enough to turn it into a failed level, as the next test shows.
    game->gameInfo.used = 0;
    openOver<GiveUpUI>(GiveUpFlag);
    ASSERT_TRUE(press("GiveUpBtn"));
    step(0.5f);
    EXPECT_EQ(pushes(LoadFlag), 1u);
    EXPECT_EQ(pushes(FailFlag), 0u);
}

TEST_F(EndScreens, GivingUpAfterAShotFailsTheLevel) {
    game->gameInfo.used = 1;
    const int fails = game->getFailNum();
    openOver<GiveUpUI>(GiveUpFlag);
    // Sounds from opening the screen are dropped here, so the one sound 34 counted below belongs
    // to giving up.
    clearRecords();
    pressBack();  // the back key gives up too
    step(0.5f);
    EXPECT_EQ(pushes(FailFlag), 1u);
    EXPECT_EQ(pushes(LoadFlag), 0u);
    EXPECT_EQ(game->getFailNum(), fails + 1);
    const std::vector<int> played = sounds();
    EXPECT_EQ(std::count(played.begin(), played.end(), 34), 1);
}

TEST_F(EndScreens, PlayingOnClosesTheQuestionOnly) {
    game->gameInfo.used = 1;
    auto* question = openOver<GiveUpUI>(GiveUpFlag);
    ASSERT_TRUE(press("PlayOnBtn"));
    step(0.5f);
    EXPECT_EQ(question->getParent(), nullptr);
    EXPECT_EQ(pushes(FailFlag) + pushes(LoadFlag), 0u);
}

TEST_F(EndScreens, ADoubleTapOnRetryActsOnce) {
    game->gotoFail();
    step(0.4f);
    ASSERT_NE(topUI(), nullptr);
    ASSERT_EQ(topUI()->getUIFlag(), FailFlag);
    ASSERT_TRUE(press("RetryBtn"));
    // The result is left unchecked, as it does not matter whether the second tap still finds the
    // button. What counts is the single push of the level screen below.
    press("RetryBtn");
    step(0.5f);
    EXPECT_EQ(pushes(LevelFlag), 1u);
    ASSERT_EQ(topUI()->getUIFlag(), LevelFlag);
    EXPECT_EQ(topUI()->getFromUiIntent().param, "3");
}

TEST_F(EndScreens, QuittingTheFailScreenGoesToTheHubWithoutTheNextLevel) {
    game->gotoFail();
    step(0.4f);
    pressBack();
    step(0.5f);
    EXPECT_EQ(pushes(LoadFlag), 1u);
    EXPECT_FALSE(game->isContinue());
}

TEST_F(EndScreens, EitherWayOutOfTheFailScreenResumesTheMusicTheFailurePaused) {
    for (const char* button : {"RetryBtn", "QuitBtn"}) {
        SCOPED_TRACE(button);
        storage->setMusic(true);
        // Music has to be switched on and playing first, otherwise the failure would have nothing
        // to pause and the way out nothing to resume.
        SoundManager::getInstance()->playMusic(1);
        AdsManager* ads = AdsManager::getInstance();
        const int interstitials = ads->getInterstitialAmount();
        game->gotoFail();
        step(0.4f);
        ASSERT_EQ(topUI()->getUIFlag(), FailFlag);
        EXPECT_EQ(ads->getInterstitialAmount(), interstitials + 1);  // asked for once it has come in
        // Cleared after the failure's own audio calls, so that what is counted below comes from
        // the button alone.
        clearRecords();
        ASSERT_TRUE(press(button));
        size_t resumed = 0;
        // The comparison adds 1 for a resume call and 0 for any other. The total must be exactly
        // 1, so a second resume from the exit would be noticed.
        for (const auto& call : audioCalls()) resumed += call.op == "resume";
        EXPECT_EQ(resumed, 1u);
        step(0.5f);
        manager->removeAllUI(nullptr);
        stepFrames(1);
        display = openDisplay();
    }
}

// --- the heart refill ------------------------------------------------------------------------

TEST_F(EndScreens, TheRefillCostsTwoHundredGoldAndGivesTenHeartsOnlyWhenPaid) {
    setHearts(3, StateRunning);
    setGold(150);
    auto* hearts = openOver<HeartUI>(HeartFlag);
    ASSERT_TRUE(press("RefillBtn"));
    EXPECT_EQ(storage->getHeart()->amount, 3);
    EXPECT_EQ(gold(), 150);
    EXPECT_EQ(hearts->getUIState(), ReadyState);
    // The refused purchase left the screen open and ready, so the same screen is used again with
    // enough gold. The refill sets the hearts to 10 and does not add to the 3: 500 gold becomes
    // 300 and the amount is 10, not 13.
    setGold(500);
    ASSERT_TRUE(press("RefillBtn"));
    EXPECT_EQ(storage->getHeart()->amount, 10);
    EXPECT_EQ(gold(), 300);
    step(0.5f);
    EXPECT_EQ(hearts->getParent(), nullptr);
}

// A heart granted by a screen is on the disk once the frame that granted it has ended, whatever
// count it leaves: a process killed then finds it at its next start.
TEST_F(EndScreens, EveryHeartAScreenGrantsIsOnTheDiskWhenItsFrameEnds) {
    struct Case {
        const char* name;
        // An ASSERT that fails inside the function ends just that function; the checks in the loop
        // below still run.
        std::function<void()> grant;
        int hearts;
    };
    const Case cases[] = {
        {"the success screen's refund at its entry", [this] { openAs<SuccessUI>(SuccessFlag, std::string(), display); },
         5},
        {"the heart screen's heart for a video",
         [this] {
             openOver<HeartUI>(HeartFlag);
             ASSERT_TRUE(press("VideoBtn"));
             answerVideo(AdsManager::kVideoEarned);
             stepFrames(1);
         },
         5},
        {"the same video answered after the screen has gone",
         [this] {
             // The screen is popped and two frames pass before the answer arrives, so the grant
             // must not depend on the screen that asked for the video.
             auto* hearts = openOver<HeartUI>(HeartFlag);
             ASSERT_TRUE(press("VideoBtn"));
             manager->popUI(hearts);
             stepFrames(2);
             answerVideo(AdsManager::kVideoEarned);
             stepFrames(1);
         },
         5},
        {"the refill for gold",
         [this] {
             setGold(500);
             openOver<HeartUI>(HeartFlag);
             ASSERT_TRUE(press("RefillBtn"));
         },
         10},
    };
    videoReady(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setHearts(4, StateRunning);
        // Puts the count of 4 on the disk first. Otherwise the file could still hold the 5 of the
        // case before, and a grant that was never written would go unnoticed.
        storage->saveHeart();
        c.grant();
        EXPECT_EQ(storage->getHeart()->amount, c.hearts);
        // Parsed from the stored text into a separate record, so that the comparison does not read
        // the amount held in memory.
        zone::Heart disk;
        const std::string text = onDisk(storage->getStorageKey(HeartSection));
        ASSERT_EQ(JsonTool::formatHeart(disk, text), "success") << text;
        EXPECT_EQ(disk.amount, c.hearts);
        manager->removeAllUI(nullptr);
        stepFrames(1);
        display = openDisplay();
    }
}

TEST_F(EndScreens, TheTopBarsAddHeartButtonIsDimmedOnlyWhileTheRefillIsOpen) {
    CommonUI* bar = scene()->getCommonUI();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->getAddHeartBtn(), nullptr);
    setHearts(3, StateRunning);
    step(0.25f);  // the bar's refresh: refilling hearts brighten it
    ASSERT_TRUE(bar->getAddHeartBtn()->isBright());
    auto* hearts = openOver<HeartUI>(HeartFlag);
    EXPECT_FALSE(bar->getAddHeartBtn()->isBright());
    step(0.25f);
    EXPECT_FALSE(bar->getAddHeartBtn()->isBright());  // the refresh leaves it alone meanwhile
    ASSERT_TRUE(press("ExitBtn"));
    step(0.6f);
    ASSERT_EQ(hearts->getParent(), nullptr);
    EXPECT_TRUE(bar->getAddHeartBtn()->isBright());
}

TEST_F(EndScreens, ARefillWithFullHeartsStillCostsTwoHundredAndLeavesTen) {
    // Full hearts do not block the purchase: the price is still taken, 250 becomes 50, and the
    // amount stays at 10.
    setHearts(10, 10);
    setGold(250);
    openOver<HeartUI>(HeartFlag);
    ASSERT_TRUE(press("RefillBtn"));
    EXPECT_EQ(gold(), 50);
    EXPECT_EQ(storage->getHeart()->amount, 10);
    step(0.5f);
    EXPECT_EQ(pushes(GetItemFlag), 1u);
}

TEST_F(EndScreens, TheHeartTimerShowsTheTimeLeftAndNothingWhenFullOrUnlimited) {
    const std::string pattern = LocalData::getInstance()->getText("HeartTimer");
    // The text before the first '%' is the fixed part of the pattern, so the checks hold for
    // whatever wording the text table supplies.
    const std::string prefix = pattern.substr(0, pattern.find('%'));
    setHearts(4, StateRunning, 125);
    auto* hearts = openOver<HeartUI>(HeartFlag);
    ASSERT_NE(hearts->getTimerText(), nullptr);
    zone::Heart* heart = storage->getHeart();
    // Set again from the record's own current time, because time has passed during the entry.
    // Exactly 125 s are then left when the screen is updated by hand, which shows as 02:05.
    heart->timer.end = heart->timer.current + 125.0;
    hearts->onUpdateA(0.1f);
    EXPECT_EQ(hearts->getTimerText()->getString(), prefix + "02:05");
    // An end 40 s in the past must show as zero and not as a negative time.
    heart->timer.end = heart->timer.current - 40.0;  // past its end, before the store's tick
    hearts->onUpdateA(0.1f);
    EXPECT_EQ(hearts->getTimerText()->getString(), prefix + "00:00");
    // Both states are given 3600 s on the timer, so an empty text shows that the state decides and
    // not the time left.
    for (int state : {10, static_cast<int>(StateUnlimited)}) {
        SCOPED_TRACE(state);
        setHearts(state == 10 ? 10 : 4, state, 3600);
        hearts->onUpdateA(0.1f);
        EXPECT_TRUE(hearts->getTimerText()->getString().empty());
    }
}

// --- the reward box --------------------------------------------------------------------------

TEST(RewardBoxGrid, PlacesForOneTwoAndFourRewards) {
    // Places are 200 apart and centred on x = 540: one reward stands at 540, two at 440 and 640.
    // Four fill a row of three at 340, 540 and 740, and the fourth begins the next row at the
    // left, 150 lower.
    EXPECT_EQ(RewardBoxUI::gridPlace(1, 0), engine::Vec2(540.0f, 1000.0f));
    EXPECT_EQ(RewardBoxUI::gridPlace(2, 0), engine::Vec2(440.0f, 1000.0f));
    EXPECT_EQ(RewardBoxUI::gridPlace(2, 1), engine::Vec2(640.0f, 1000.0f));
    const engine::Vec2 four[] = {{340.0f, 1150.0f}, {540.0f, 1150.0f}, {740.0f, 1150.0f}, {340.0f, 1000.0f}};
    for (int n = 0; n < 4; ++n) EXPECT_EQ(RewardBoxUI::gridPlace(4, n), four[n]) << n;
}

// Opens the star box with a known content and measures what a claim adds. The gold, props and box
// index noted by prime are the base for these checks, so a test that claims more than once has to
// call prime before each opening.
class RewardBox : public LevelScreensFixture {
protected:
    void SetUp() override {
        LevelScreensFixture::SetUp();
        manager->setSceneFlag(FarmFlag);
        prime();
    }
    // A full box of three rewards, and what the player holds before it opens.
    void prime() {
        // The star box: the crown box's tier follows the crowns collected, so its claim is a
        // matter of the save store's rules.
        zone::RewardBox* box = storage->getRewardBox(StarBox);
        box->state = StateReady;
        // prime can run twice in one test; without this the second run would append three more
        // rewards to any that are left.
        box->rewards.clear();
        // The order fixes the names of the nodes: the gold is reward_0, the fire ball reward_1 and
        // the rainbow balls reward_2.
        for (const auto& [name, amount] : {std::pair<const char*, int>{"Gold", 100}, {"FireBall", 1}, {"RainbowBall", 2}}) {
            Item item;
            item.id = name;
            item.amount = amount;
            box->rewards.push_back(item);
        }
        // A claim moves the index on by one, so the value before it tells one claim from none or
        // two.
        index = box->index;
        setGold(50);
        fire = storage->getItemAmount(FireBall);
        rainbow = storage->getItemAmount(RainbowBall);
    }
    RewardBoxUI* openBox() { return openAs<RewardBoxUI>(RewardBoxFlag, "StarBox"); }
    // Null until reward n has come out, which is how the tests follow the timing.
    engine::Node* reward(RewardBoxUI* ui, int n) {
        return ui->getInfoPanel()->findChildByNameDepthFirst("reward_" + std::to_string(n));
    }
    // Steps until the first reward has come out.
    void untilFirstReward(RewardBoxUI* ui) {
        // Stops after 600 frames, so a box that never opens fails at the caller's check instead of
        // hanging the test.
        for (int i = 0; i < 600 && !reward(ui, 0); ++i) stepFrames(1);
    }
    int gained(ItemID id, int before) { return storage->getItemAmount(id) - before; }
    int index = 0;
    int fire = 0;
    int rainbow = 0;
};

TEST_F(RewardBox, RewardsComeOutEveryFifteenHundredthsAndConfirmClaimsOnce) {
    RewardBoxUI* ui = openBox();
    ASSERT_NE(ui, nullptr);
    untilFirstReward(ui);
    EXPECT_EQ(ui->getBoxId(), StarBox);
    ASSERT_NE(reward(ui, 0), nullptr);
    EXPECT_EQ(reward(ui, 1), nullptr);
    // 0.13 s is still short of the 0.15 s between two rewards; the further 0.04 s bring it to 0.17
    // s, just past it.
    step(0.13f);
    EXPECT_EQ(reward(ui, 1), nullptr);
    step(0.04f);
    EXPECT_NE(reward(ui, 1), nullptr);
    // The press may find the button, but it must not start a claim, which would show as BusyState.
    EXPECT_FALSE(press("ConfirmBtn") && ui->getUIState() == BusyState);  // no buttons before the last reward
    step(0.5f);
    ASSERT_NE(reward(ui, 2), nullptr);
    step(0.1f);
    pressBack();  // ignored
    EXPECT_NE(ui->getParent(), nullptr);
    step(0.4f);
    ASSERT_TRUE(press("ConfirmBtn"));
    // A second tap on purpose. The index grown by 1 and the gold at 50 + 100 = 150 show that the
    // box was claimed once.
    press("ConfirmBtn");
    EXPECT_EQ(storage->getRewardBox(StarBox)->index, index + 1);
    EXPECT_EQ(gold(), 150);
    EXPECT_EQ(gained(FireBall, fire), 1);
    EXPECT_EQ(gained(RainbowBall, rainbow), 2);
    step(0.5f);
    EXPECT_EQ(ui->getParent(), nullptr);
}

TEST_F(RewardBox, ClipsMissingFromTheStageAndTheBoxDoNotHoldTheRewardsBack) {
    // A stage without "enter" and a box that falls but has no "open".
    engine::skeletal::Factory* factory = engine::skeletal::Factory::getInstance();
    // Both skeletons are changed before the box is opened, so that the screen is built with the
    // incomplete ones. No clip end can then be counted on to bring the rewards out.
    factory->removeSkeletonData("level");
    ASSERT_NE(factory->loadSkeletonData("dragon/broken_box_ske.json"), nullptr);
    RewardBoxUI* ui = openBox();
    ASSERT_NE(ui, nullptr);
    untilFirstReward(ui);
    ASSERT_NE(reward(ui, 0), nullptr);
    step(1.0f);
    ASSERT_TRUE(press("ConfirmBtn"));
    EXPECT_EQ(storage->getRewardBox(StarBox)->index, index + 1);
    EXPECT_EQ(gold(), 150);
    step(0.5f);
    EXPECT_EQ(ui->getParent(), nullptr);
}

TEST_F(RewardBox, AnEarnedVideoDoublesAndAFailedOneStillClaimsOnce) {
    for (int result : {AdsManager::kVideoEarned, AdsManager::kVideoFailed}) {
        SCOPED_TRACE(result);
        // The round before has claimed the box and changed the amounts, so the box is filled
        // again, the gold goes back to 50 and the base values are read anew.
        prime();
        RewardBoxUI* ui = openBox();
        untilFirstReward(ui);
        step(1.0f);
        ASSERT_TRUE(press("VideoBtn"));
        EXPECT_EQ(ui->getUIState(), BusyState);
        answerVideo(result);
        // A failed video costs the player nothing but the doubling: the gold ends at 250 with the
        // reward and at 150 without, and the rainbow balls grow by 4 or by 2.
        const int times = result == AdsManager::kVideoEarned ? 2 : 1;
        EXPECT_EQ(storage->getRewardBox(StarBox)->index, index + 1);
        EXPECT_EQ(gold(), 50 + 100 * times);
        EXPECT_EQ(gained(RainbowBall, rainbow), 2 * times);
        if (times == 2) {
            auto* num = dynamic_cast<engine::ui::Text*>(reward(ui, 0)->findChildByNameDepthFirst("Num"));
            ASSERT_NE(num, nullptr);
            EXPECT_EQ(num->getString(), "200");
        }
        step(0.6f);
        // After a failed video the screen closes without the pause for the doubled amounts, so 0.6
        // s is enough for it to be gone. After an earned one it is still open and needs the
        // further 0.8 s.
        EXPECT_EQ(ui->getParent() != nullptr, times == 2);  // the doubled amounts show for 0.7 s
        step(0.8f);
        EXPECT_EQ(ui->getParent(), nullptr);
        manager->removeAllUI(nullptr);
        stepFrames(1);
    }
}

}  // namespace
}  // namespace quorvane::test
