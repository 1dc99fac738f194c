// The board in play: touches aim and shoot, the shot's release, the launcher swap, prop balls,
// the board's reset and its movement.
#include <algorithm>
#include <cmath>

#include "engine/widget.h"
#include "level_board_fixture.h"

namespace quorvane::test {
namespace {

using Play = LevelBoard;

// Compares pointers, so it answers whether this very bubble is listed, not one of the same colour.
bool inList(const GameModel::BubbleList& list, const Bubble* b) {
    return std::find(list.begin(), list.end(), b) != list.end();
}

TEST_F(Play, EveryTestLevelFiresAShotThroughTheTouchPath) {
    for (int level : {901, 950, 951, 952, 953, 954, 960}) {
        SCOPED_TRACE(level);
        // From the second pass on, the previous level's board must leave the scene first, or two
        // boards would be there for the queued touches to reach.
        if (model_) model_->removeFromParentAndCleanup(true);
        playLevel(level);
        Cat* cat = model_->getCat();
        Bubble* held = cat->getBubble();
        const int used = gm_->gameInfo.used;
        engine::Director* director = engine::Director::getInstance();
        // Queued touches are delivered by the next frame, which is why a frames(1) follows each
        // one before anything is checked.
        director->queueTouchBegan(0, aimPoint(100.0f));
        frames(1);
        EXPECT_TRUE(model_->hasTouch());
        EXPECT_EQ(cat->getState(), Cat::Aiming);
        director->queueTouchMoved(0, aimPoint(80.0f));
        frames(1);
        // The factor is pi / 180: 80 degrees is about 1.3963 radians. The move has replaced the
        // 100 degrees at which the touch began.
        EXPECT_NEAR(cat->getAimAngle(), 80.0f * 0.017453292f, 1e-4f);
        director->queueTouchEnded(0, aimPoint(80.0f));
        frames(1);
        EXPECT_FALSE(model_->hasTouch());
        EXPECT_EQ(gm_->getGameState(), game::Shooting);
        // The release takes 0.18 s, or 10.8 frames at 60 per second, so eleven more frames carry
        // the shot from Shooting to Flying.
        frames(11);
        ASSERT_EQ(gm_->getGameState(), game::Flying);
        EXPECT_EQ(model_->getRunBubbles(), (GameModel::BubbleList{held}));
        EXPECT_NEAR(held->getMoveRadian(), 80.0f * 0.017453292f, 1e-4f);
        EXPECT_EQ(held->getParent(), model_);
        // Compared with the count taken before the touch, so the check does not depend on what the
        // level starts with.
        EXPECT_EQ(gm_->gameInfo.used, used + 1);
        // The launcher drew the next bubble when it handed this one over.
        ASSERT_NE(model_->getEmitter()->getBubbleOne(), nullptr);
        EXPECT_NE(model_->getEmitter()->getBubbleOne(), held);
    }
}

TEST_F(Play, TheShotIsReleasedIn14AndFliesIn15After018Seconds) {
    playLevel(950);
    Bubble* held = model_->getCat()->getBubble();
    // Reading the sounds also empties the record, so the list checked at the end holds just what
    // the shot itself played.
    sounds();
    // Goes round the touch path: the cat gives up its bubble for this aim and the board takes it
    // over, as on a touch release.
    model_->shootBubble(model_->getCat()->shootBubble(aimPoint(90.0f)), false);
    EXPECT_EQ(gm_->getGameState(), game::Shooting);
    // The bubble is stretched at once, narrower and taller, while it still waits to be let go.
    EXPECT_FLOAT_EQ(held->getScaleX(), 0.9f);
    EXPECT_FLOAT_EQ(held->getScaleY(), 1.1f);
    EXPECT_EQ(held->getLocalZOrder(), 50000);
    frames(10);  // 0.1667 s
    EXPECT_EQ(gm_->getGameState(), game::Shooting);
    EXPECT_TRUE(model_->getRunBubbles().empty());
    // The shot is counted when it flies, not when it is aimed or handed over. Until then it is in
    // no running list either.
    EXPECT_EQ(gm_->gameInfo.used, 0);
    frames(1);  // 0.1833 s
    EXPECT_EQ(gm_->getGameState(), game::Flying);
    EXPECT_EQ(gm_->gameInfo.used, 1);
    EXPECT_TRUE(model_->getShooting());
    EXPECT_TRUE(inList(model_->getRunBubbles(), held));
    EXPECT_EQ(sounds(), (std::vector<int>{23}));
}

TEST_F(Play, OnlyATouchThatBeginsReadyToShootIsClaimed) {
    startLevel(950);
    frames(91);
    // State 1, a cat, no shot loaded: the touch is not the board's, its end does nothing.
    engine::Director* director = engine::Director::getInstance();
    director->queueTouchBegan(0, aimPoint(100.0f));
    frames(1);
    EXPECT_FALSE(model_->hasTouch());
    // Loading makes the board ready while the finger is still down. The end that follows therefore
    // arrives in a state where a claimed touch would have fired.
    gm_->setGameState(game::LoadShot);
    frames(13);
    director->queueTouchEnded(0, aimPoint(100.0f));
    frames(1);
    EXPECT_EQ(gm_->getGameState(), game::Ready);
    EXPECT_EQ(model_->getCat()->getState(), Cat::Idle);
}

TEST_F(Play, ATouchBeforeTheCatExistsIsNotClaimedEvenReadyToShoot) {
    startLevel(950);
    frames(2);  // the ceiling is up, the cat comes next frame
    ASSERT_EQ(model_->getCat(), nullptr);
    // Forces the ready state while there is still no cat, so the missing cat is the one thing left
    // that can refuse the touch.
    gm_->setGameState(game::Ready);
    engine::Director::getInstance()->queueTouchBegan(0, engine::Vec2(405.0f, 600.0f));
    frames(1);
    EXPECT_FALSE(model_->hasTouch());
    // The frame that delivered the touch also made the cat. A touch refused in that frame stays
    // refused, even though the cat is there for its end.
    ASSERT_NE(model_->getCat(), nullptr);
    // Its end reaches the board no more than its moves do.
    engine::Director::getInstance()->queueTouchEnded(0, engine::Vec2(405.0f, 600.0f));
    frames(1);
    EXPECT_EQ(gm_->getGameState(), game::Ready);
    // Still in Reset: neither the touch nor its end made the cat aim, shoot or swing back.
    EXPECT_EQ(model_->getCat()->getState(), Cat::Reset);
}

TEST_F(Play, MovesDuringAGuideDoNotTurnTheCatButTheReleaseShootsAndStepsTheGuide) {
    playLevel(950);
    Cat* cat = model_->getCat();
    model_->guide = 2;
    model_->guideAt = 1;
    engine::Director* director = engine::Director::getInstance();
    director->queueTouchBegan(0, aimPoint(70.0f));
    frames(1);
    director->queueTouchMoved(0, aimPoint(120.0f));
    frames(1);
    // The touch's beginning did turn the cat, to 70 degrees; the later move to 120 was dropped.
    EXPECT_NEAR(cat->getAimAngle(), 70.0f * 0.017453292f, 1e-4f);
    director->queueTouchEnded(0, aimPoint(120.0f));
    frames(1);
    // The release aims at the remembered touch: the one the guide let through.
    EXPECT_EQ(gm_->getGameState(), game::Shooting);
    EXPECT_EQ(model_->guideSteps, 1);
    frames(11);
    ASSERT_EQ(model_->getRunBubbles().size(), 1u);
    // 70 degrees is about 1.2217 radians. Had the release used its own point, this would be 120
    // degrees, about 2.0944.
    EXPECT_NEAR(model_->getRunBubbles()[0]->getMoveRadian(), 70.0f * 0.017453292f, 1e-4f);
}

TEST_F(Play, AReleaseOutsideTheFanFiresNothingAndTheCatSwingsBack) {
    playLevel(950);
    Cat* cat = model_->getCat();
    Bubble* held = cat->getBubble();
    engine::Director* director = engine::Director::getInstance();
    director->queueTouchBegan(0, aimPoint(60.0f));
    frames(1);
    // The move and the end are handled in the same frame. 20 degrees lies outside the fan and 60
    // inside it, so the touch starts as a valid aim and ends as an invalid one.
    director->queueTouchMoved(0, aimPoint(20.0f));
    director->queueTouchEnded(0, aimPoint(20.0f));
    frames(1);
    EXPECT_EQ(gm_->getGameState(), game::Ready);
    EXPECT_EQ(cat->getBubble(), held);
    EXPECT_TRUE(model_->getRunBubbles().empty());
    EXPECT_EQ(cat->getState(), Cat::Returning);
    // The board's tick (the in-level display drives it) swings the cat back.
    int steps = 0;
    // The limit of ten steps keeps a cat that never comes to rest from hanging the test; the
    // tighter bound of five is checked below.
    while (cat->getState() == Cat::Returning && steps < 10) {
        model_->onUpdate(kFrame);
        ++steps;
    }
    EXPECT_EQ(cat->getState(), Cat::Idle);
    EXPECT_LE(steps, 5);
    // An exact comparison: the swing must end on the rest angle itself and not merely close to it.
    EXPECT_EQ(cat->getAimAngle(), Cat::kRestAngle);
}

TEST_F(Play, TappingTheLauncherSwapsItsBubbleWithTheCats) {
    playLevel(950);
    Bubble* fromCat = model_->getCat()->getBubble();
    Bubble* fromLauncher = model_->getEmitter()->getBubbleOne();
    sounds();
    ASSERT_TRUE(engine::ui::queueTapOnWidget(model_->getEmitter()->getCsbEmitter(), "Emitter"));
    frames(1);
    EXPECT_EQ(gm_->getGameState(), game::Swapping);
    EXPECT_EQ(sounds(), (std::vector<int>{27}));
    // With the frame that took the tap this makes 19 frames, about 0.317 s, enough for the swap to
    // finish and the state to return to Ready.
    frames(18);
    EXPECT_EQ(gm_->getGameState(), game::Ready);
    EXPECT_EQ(model_->getCat()->getBubble(), fromLauncher);
    EXPECT_EQ(model_->getEmitter()->getBubbleOne(), fromCat);
    // Both bubbles must also change parents. Exchanging just the pointers would leave each one
    // drawn in the other's place.
    EXPECT_EQ(fromCat->getParent(), model_->getEmitter()->getSlotNode());
    EXPECT_EQ(fromLauncher->getParent(), model_->getCat()->getPawNode());
    // A swap costs no shot.
    EXPECT_EQ(gm_->haveShoot(), 20);
    // Outside state 12 a tap does nothing at all, and a swap is refused.
    gm_->setGameState(game::Shooting);
    ASSERT_TRUE(engine::ui::queueTapOnWidget(model_->getEmitter()->getCsbEmitter(), "Emitter"));
    frames(1);
    EXPECT_TRUE(sounds().empty());
    EXPECT_FALSE(model_->swapBubble(0.3f));
    EXPECT_EQ(model_->getCat()->getBubble(), fromLauncher);
}

TEST_F(Play, ArmingAPropBallAddsAShotAndASwapGivesItUp) {
    playLevel(950);
    Bubble* normal = model_->getCat()->getBubble();
    const int shots = gm_->haveShoot();
    // Arming takes effect within the call: the state, the added shot and the move of the cat's
    // bubble to the launcher are all checked before a frame passes.
    EXPECT_TRUE(model_->preuseProp(FireBall));
    EXPECT_EQ(gm_->getGameState(), game::PropArmed);
    EXPECT_EQ(gm_->haveShoot(), shots + 1);
    EXPECT_EQ(gm_->gameInfo.virtual_shoot, 21);
    EXPECT_EQ(model_->getEmitter()->getBubbleOne(), normal);
    frames(18);
    EXPECT_EQ(gm_->getGameState(), game::Ready);
    ASSERT_NE(model_->getCat()->getBubble(), nullptr);
    EXPECT_EQ(model_->getCat()->getBubble()->getType(), Bubble::Fire);
    // Another prop changes nothing; the swap gives the armed one up and takes its shot back.
    EXPECT_FALSE(model_->preuseProp(RainbowBall));
    EXPECT_EQ(model_->getCat()->getUseProp(), FireBall);
    // The result is false although the call did something: no bubbles changed places, the armed
    // prop was dropped instead.
    EXPECT_FALSE(model_->swapBubble(0.3f));
    EXPECT_EQ(model_->getCat()->getUseProp(), NoItem);
    // The cat is empty-handed here. Its normal bubble stays in the launcher until the reload
    // below.
    EXPECT_EQ(model_->getCat()->getBubble(), nullptr);
    EXPECT_EQ(gm_->getGameState(), game::PropGivenUp);
    EXPECT_EQ(gm_->haveShoot(), shots);
    EXPECT_EQ(gm_->gameInfo.virtual_shoot, 20);
    // 0.2 s later the cat takes the launcher's bubble again.
    frames(12);
    EXPECT_EQ(gm_->getGameState(), game::LoadShot);
    frames(13);
    EXPECT_EQ(gm_->getGameState(), game::Ready);
    EXPECT_EQ(model_->getCat()->getBubble(), normal);
}

TEST_F(Play, ArmingTheSamePropTwiceCancelsIt) {
    playLevel(950);
    const int shots = gm_->haveShoot();
    ASSERT_TRUE(model_->preuseProp(LightningBall));
    frames(18);
    // The second call returns false like a refused prop, so the result alone does not tell a
    // refusal from a cancel. The cat's prop and the shot count do.
    EXPECT_FALSE(model_->preuseProp(LightningBall));
    EXPECT_EQ(model_->getCat()->getUseProp(), NoItem);
    EXPECT_EQ(gm_->haveShoot(), shots);
    // The armed prop's use is counted when it is shot.
    ASSERT_TRUE(gm_->getGameState() == game::PropGivenUp);
    // 12 frames until the reload starts and 13 until the cat holds a bubble again, so the next
    // prop is armed from Ready.
    frames(25);
    ASSERT_TRUE(model_->preuseProp(RainbowBall));
    frames(18);
    // Taking the ball from the cat is what counts the prop as used and ends the prop mode, before
    // the board has been given the ball.
    Bubble* ball = model_->getCat()->shootBubble(aimPoint(90.0f));
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->getType(), Bubble::Rainbow);
    EXPECT_EQ(gm_->gameInfo.rainbow_used, 1);
    EXPECT_FALSE(model_->getCat()->isUsingProp());
    model_->shootBubble(ball, false);
}

TEST_F(Play, ResetThenClearEmptiesEveryListAndGivesEachBubbleBackOnce) {
    playLevel(954);
    // A shot in flight and one docked, so that the shot lists hold bubbles too.
    model_->shootBubble(model_->getCat()->shootBubble(aimPoint(90.0f)), false);
    frames(11);
    Bubble* docked = RootObject::borrowObject<Bubble>();
    docked->init(Bubble::Red, false);
    model_->addBubbleToVector(docked, model_->lists(2));
    // A set, so a bubble that stands in several lists counts once.
    const std::set<Bubble*> before = held();
    // Guards against a hollow pass: with few or no bubbles the checks below would prove little.
    ASSERT_GT(before.size(), 30u);
    model_->onReset();
    model_->doClear();
    EXPECT_TRUE(model_->getAllBubbles().empty());
    for (int i = 0; i < PlayBoard::kLists; ++i) EXPECT_TRUE(model_->lists(i).empty()) << i;
    EXPECT_TRUE(model_->getAnimalMap().empty());
    EXPECT_TRUE(model_->getDevilMap().empty());
    for (Bubble* b : before) EXPECT_TRUE(b->isInPool());
    // Filed once each: borrowing them all back gives each of them exactly once.
    std::set<Bubble*> again;
    // A bubble filed twice would come out of the pool twice, and its second insert would report
    // false.
    for (size_t i = 0; i < before.size(); ++i) {
        Bubble* b = RootObject::borrowObject<Bubble>();
        owned_.push_back(b);
        EXPECT_TRUE(again.insert(b).second);
    }
    EXPECT_EQ(again.size(), before.size());
    // The cat and the launcher outlive the clearing but hold nothing, since their bubbles went
    // back to the pool as well.
    EXPECT_EQ(model_->getEmitter()->getBubbleOne(), nullptr);
    EXPECT_EQ(model_->getCat()->getBubble(), nullptr);
}

TEST_F(Play, TheRestartedBoardIsBuiltAgainOnItsOwnNodesAndActors) {
    playLevel(950);
    Cat* cat = model_->getCat();
    Emitter* emitter = model_->getEmitter();
    engine::Node* board = model_->getBubbleParent();
    // Reset alone, without doClear: the actors and nodes must survive it, and the pointers saved
    // above are compared with those after the second build.
    model_->onReset();
    EXPECT_FALSE(model_->getTopLine()->isVisible());
    gm_->setGameState(game::SetUp);
    frames(91);
    EXPECT_EQ(model_->getCat(), cat);
    EXPECT_EQ(model_->getEmitter(), emitter);
    EXPECT_EQ(model_->getBubbleParent(), board);
    EXPECT_TRUE(model_->getTopLine()->isVisible());
    // Bubbles left over from the first build would push the total past 16.
    EXPECT_EQ(model_->getAllBubbles().size(), 16u);
    EXPECT_EQ(model_->getTopBubbles().size(), 11u);
    EXPECT_NE(emitter->getBubbleOne(), nullptr);
}

TEST_F(Play, AReviveBringsAnAdderThatPopsAfterASecondOfAFifthAndLoadsTheNextShot) {
    playLevel(950);
    model_->reviveGame(5);
    ASSERT_TRUE(model_->getPopBubbles().empty());
    // 12 frames are 0.2 s, the wait before the adder appears. Right after the call the pop list is
    // still empty.
    frames(12);
    ASSERT_EQ(model_->getPopBubbles().size(), 1u);
    Bubble* adder = model_->getPopBubbles()[0];
    EXPECT_EQ(adder->getType(), Bubble::Add);
    EXPECT_EQ(adder->getAdd(), 5);
    EXPECT_EQ(adder->getPosition(), engine::Vec2(405.0f, 720.0f));
    EXPECT_EQ(adder->getLocalZOrder(), 80000);
    // 59 frames are just short of a second and the next one completes it, so the pair pins the
    // change to LoadShot to a single frame.
    frames(59);
    EXPECT_EQ(gm_->getGameState(), game::Ready);
    frames(1);
    EXPECT_EQ(gm_->getGameState(), game::LoadShot);
}

TEST_F(Play, TheFiveExtraShotsComeAsAnAdderBeforeTheFirstBubble) {
    startLevel(950);
    frames(91);
    gm_->gameInfo.add_five = true;
    // Setting the state acts at once: the flag is used up and counted before any frame runs, and
    // the cat gets no bubble yet.
    gm_->setGameState(game::LoadShot);
    EXPECT_FALSE(gm_->gameInfo.add_five);
    EXPECT_EQ(gm_->gameInfo.add_five_used, 1);
    EXPECT_EQ(model_->getCat()->getBubble(), nullptr);
    // 12 frames until the adder appears and 60 until it pops make 72. LoadShot is then entered
    // again, this time with the flag down, so a bubble is loaded.
    frames(72);
    EXPECT_EQ(gm_->getGameState(), game::LoadShot);
    EXPECT_EQ(model_->getPopBubbles().front()->getAdd(), 5);
    frames(13);
    EXPECT_EQ(gm_->getGameState(), game::Ready);
    EXPECT_NE(model_->getCat()->getBubble(), nullptr);
}

// --- board movement ---------------------------------------------------------------------------

TEST_F(Play, TheBoardNeverRestsBelowItsRestHeight) {
    playLevel(951);  // two rows: the lowest row is far above the lowest-row line
    // By the line rule two rows would put the board at 820 + 1.5 x 64 = 916. That is below the
    // rest height of 1240, so the rest height wins.
    EXPECT_FLOAT_EQ(model_->getBubbleParent()->getPositionY(), 1240.0f);
    // Moving again with nothing changed still marks the move, for one frame.
    model_->doAdjustBubbleParent(800.0f);
    EXPECT_TRUE(model_->getAdjustParent());
    frames(1);
    EXPECT_FALSE(model_->getAdjustParent());
    EXPECT_FLOAT_EQ(model_->getBubbleParent()->getPositionY(), 1240.0f);
}

TEST_F(Play, TheBoardMovesUpAndDownAfterShotsAtItsSpeed) {
    playLevel(960);  // 18 rows: the lowest row, 17, sits on the line at 820
    engine::Node* board = model_->getBubbleParent();
    // The line at 820 plus 17 whole rows and half a row of 64 px gives 1940.
    EXPECT_NEAR(board->getPositionY(), 820.0f + 17.5f * 64.0f, 1e-3f);
    // Rows 14 to 17 cleared: the board comes down by four rows at 800 px/s (0.32 s).
    for (int y = 14; y <= 17; ++y) {
        for (int x = 0; x < gm_->checkRowType(y); ++x) {
            Bubble* b = model_->findBubbleFromMap(x, y);
            model_->removeBubbleFromMap(b);
            b->returnToPool();
        }
    }
    EXPECT_EQ(model_->getLowestY(), 17);  // until the drop search runs
    // Stands in for the drop search. Taking bubbles off the map leaves the lowest row as it was,
    // so the board would see no reason to move.
    model_->changeLowestY(13);
    const float from = board->getPositionY();
    gm_->setGameState(game::Readjust);
    EXPECT_TRUE(model_->getAdjustParent());
    // 9 frames at 800 px/s are 120 px of the 256 px to go, so the board is caught in mid-move.
    frames(9);  // 0.15 s
    EXPECT_NEAR(board->getPositionY(), from - 800.0f * 0.15f, 1e-2f);
    frames(11);  // 0.333 s: arrived, the active band rebuilt
    EXPECT_NEAR(board->getPositionY(), 820.0f + 13.5f * 64.0f, 1e-3f);
    EXPECT_FALSE(model_->getAdjustParent());
    // A bubble docks two rows lower: the board moves up again.
    Bubble* b = RootObject::borrowObject<Bubble>();
    b->init(Bubble::Red, false);
    model_->getBubbleParent()->addChild(b);
    // Adding lower down updates the lowest row by itself, unlike the removals above.
    model_->addBubbleToMap(b, Grid2D(3, 15), false);
    EXPECT_EQ(model_->getLowestY(), 15);
    model_->doAdjustBubbleParent(800.0f);
    // Two rows are 128 px, or 0.16 s at this speed; 12 frames are 0.2 s.
    frames(12);
    EXPECT_NEAR(board->getPositionY(), 820.0f + 15.5f * 64.0f, 1e-3f);
    // A new move replaces a running one and starts where the node stands.
    model_->changeLowestY(10);
    model_->doAdjustBubbleParent(800.0f);
    // Aimed at row 10 the board heads from 1812 down to 1492. After 3 frames it has gone about 40
    // px, to roughly 1772, when the target changes back.
    frames(3);
    const float midway = board->getPositionY();
    model_->changeLowestY(15);
    model_->doAdjustBubbleParent(800.0f);
    frames(30);
    // If the first move were still running it would keep pulling the board toward 1492, away from
    // 1812.
    EXPECT_NEAR(board->getPositionY(), 820.0f + 15.5f * 64.0f, 1e-3f);
    EXPECT_LT(midway, 820.0f + 15.5f * 64.0f);
}

TEST_F(Play, ATurningBoardDoesNotMove) {
    playLevel(952);
    const engine::Vec2 at = model_->getBubbleParent()->getPosition();
    gm_->setGameState(game::Readjust);
    EXPECT_FALSE(model_->getAdjustParent());
    // Half a second would be 400 px at the usual speed, so even a short move would show.
    frames(30);
    EXPECT_EQ(model_->getBubbleParent()->getPosition(), at);
}

}  // namespace
}  // namespace quorvane::test
