// Goals the board counts and the witch's devil: a star revealed, hidden and revealed again; the
// devil on the lowest witch, a hit that pops seven bubbles 0.05 s later and counts one, its
// flight to the next witch or off the screen; a lightning row that leaves the witch standing.
#include "engine/skeletal_armature.h"
#include "tests/game/fall_fixture.h"

namespace quorvane::test {
namespace {

using Goals = FallFixture;

TEST_F(Goals, AStarIsRevealedHiddenAndRevealedAgain) {
    makeBoard(GameType::Star);
    Bubble* top = place(Bubble::Blue, 3, 0);
    // Has to follow the placing of the bubble, because it counts the columns that are empty at
    // that moment: row 0 has 11 cells, one is taken, 10 count.
    board_->initStarBubble();
    ASSERT_EQ(gm_->gameInfo.found, 10) << "the empty columns count at once";
    Bubble* star = board_->findStarBubble(Grid2D(3, 0));
    ASSERT_NE(star, nullptr);
    EXPECT_FALSE(star->isVisible());
    ui_->setGoalPoint(engine::Vec2(700.0f, 1400.0f));
    // Both counts start level at 10, so the gap between them during the flight is exactly the one
    // star on its way.
    gm_->gameInfo.shown = 10;

    // The second round proves that hiding the star restores everything that revealing it needs.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        board_->removeBubbleFromMap(top);
        top->returnToPool();
        EXPECT_TRUE(star->isVisible());
        EXPECT_EQ(gm_->gameInfo.found, 11) << "counted at once";
        EXPECT_EQ(gm_->gameInfo.shown, 10) << "shown when it lands";
        // The flying star is the one running animation, and it has to be gone from the list after
        // landing.
        ASSERT_EQ(board_->getAnims().size(), 1u);
        tick(90);  // 1.2 s of flight over this distance
        EXPECT_EQ(gm_->gameInfo.shown, 11);
        EXPECT_TRUE(board_->getAnims().empty());
        // A shot docking into the empty cell hides the star and takes both counts back.
        top = RootObject::borrowObject<Bubble>();
        // From here top names the borrowed bubble, which the next round removes in its turn.
        top->init(Bubble::Red, false);
        top->setPosition(gm_->convertToPosition(3, 0, false));
        board_->getBubbleParent()->addChild(top);
        board_->addBubbleToMap(top, Grid2D(3, 0), false);
        EXPECT_FALSE(star->isVisible());
        EXPECT_EQ(gm_->gameInfo.found, 10);
        EXPECT_EQ(gm_->gameInfo.shown, 10);
    }
    // Other rows change nothing.
    Bubble* lower = place(Bubble::Red, 3, 1);
    // The stars hang on row 0, so a bubble leaving row 1 must not touch the count.
    board_->removeBubbleFromMap(lower);
    lower->returnToPool();
    EXPECT_EQ(gm_->gameInfo.found, 10);
}

TEST_F(Goals, TheElfLeavingTheGridCountsAndComingBackTakesItBack) {
    makeBoard(GameType::Sprite);
    Bubble* elf = place(Bubble::Sprite, 0, 0);
    // The goal follows the elf's place in the map: removal adds one, and putting the same bubble
    // back at its cell subtracts it.
    board_->removeBubbleFromMap(elf);
    EXPECT_EQ(gm_->gameInfo.found, 1);
    board_->addBubbleToMap(elf, Grid2D(0, 0), false);
    EXPECT_EQ(gm_->gameInfo.found, 0);
}

TEST_F(Goals, AHitPopsTheWitchsSevenBubblesCountsOneAndTheDevilHopsOnThenAway) {
    makeBoard(GameType::Witch);
    std::vector<Bubble*> lowClaims, highClaims;
    // Rows grow downwards, so row 6 is lower on the screen than row 2 and its witch gets the devil
    // first, although she is placed second.
    Bubble* high = placeWitch(7, 2, &highClaims);
    Bubble* low = placeWitch(3, 6, &lowClaims);
    board_->initDevil();
    Devil* devil = board_->getDevil();
    ASSERT_NE(devil, nullptr);
    ASSERT_NE(devil->getBody(), nullptr);
    EXPECT_EQ(devil->getOnBubble(), lowClaims[0]) << "the lowest witch first";
    EXPECT_EQ(devil->getParent(), board_->getBubbleParent());
    EXPECT_EQ(devil->getPosition(), lowClaims[0]->getPosition());
    EXPECT_TRUE(board_->isDevilOn(low));
    EXPECT_FALSE(board_->isDevilOn(high));

    // The hit takes effect at once in the count, in the devil's parent and in the lists of
    // witches. Just the popping of the bubbles is delayed.
    board_->hitDevil(low);
    EXPECT_EQ(gm_->gameInfo.found, 1);
    EXPECT_EQ(devil->getParent(), board_);
    EXPECT_EQ(devil->getState(), Devil::kOnAir);
    EXPECT_EQ(devil->getOnBubble(), nullptr);
    EXPECT_EQ(devil->getBody()->getAnimation()->getLastAnimationName(), "break");
    EXPECT_EQ(board_->witches(), std::vector<Bubble*>{high});
    EXPECT_EQ(board_->devils().count(low), 0u);
    for (Bubble* b : lowClaims) {
        EXPECT_TRUE(inList(board_->delayPops(), b));
        EXPECT_EQ(b->getState(), Bubble::DelayPop);
    }
    // 0.05 s are 12 steps of this length, and the tolerance is a single step.
    const float dt = 1.0f / 240.0f;
    EXPECT_NEAR(timeUntil([&] { return lowClaims[0]->getState() != Bubble::DelayPop; }, dt), 0.05f, dt);
    for (Bubble* b : lowClaims) EXPECT_NE(b->getState(), Bubble::DelayPop);
    // The witch has left both lists by now, so a repeated hit finds nothing to count.
    board_->hitDevil(low);
    EXPECT_EQ(gm_->gameInfo.found, 1) << "no second count";

    // The turn has settled: on to the next witch.
    sounds();
    gm_->setGameState(game::WorkDone);
    EXPECT_EQ(sounds(), std::vector<int>{32});
    // The devil belongs to its next bubble from the start of the flight, before it has moved
    // there. Code that asks where it sits gets the target while it is still in the air.
    EXPECT_EQ(devil->getParent(), board_->getBubbleParent());
    EXPECT_EQ(devil->getOnBubble(), highClaims[0]);
    // The end of the flight is what moves the game on from WorkDone. The bound of 600 ticks keeps
    // a flight that never ends from hanging the test.
    for (int i = 0; i < 600 && gm_->getGameState() == game::WorkDone; ++i) tick();
    EXPECT_EQ(devil->getPosition(), highClaims[0]->getPosition());
    EXPECT_EQ(devil->getBody()->getAnimation()->getLastAnimationName(), "idle");

    // The last witch: off the screen, with the other sound.
    board_->hitDevil(high);
    EXPECT_EQ(gm_->gameInfo.found, 2);
    // Reading the sounds here drops those of the hit, so that the next reading holds the
    // departure's alone.
    sounds();
    gm_->setGameState(game::WorkDone);
    EXPECT_EQ(sounds(), std::vector<int>{33});
    EXPECT_EQ(devil->getParent(), board_);
    for (int i = 0; i < 900 && gm_->getGameState() == game::WorkDone; ++i) tick();
    EXPECT_NE(gm_->getGameState(), game::WorkDone);
    EXPECT_FLOAT_EQ(devil->getPositionX(), 1440.0f);
}

TEST_F(Goals, ARestartDuringTheDevilsFlightStopsItAndPlacesItAgain) {
    makeBoard(GameType::Witch);
    std::vector<Bubble*> claims;
    Bubble* witch = placeWitch(3, 6, &claims);
    // The second witch gives the devil somewhere to fly, and so a flight that the restart can
    // interrupt.
    placeWitch(7, 2);
    board_->initDevil();
    board_->hitDevil(witch);
    gm_->setGameState(game::WorkDone);
    tick(5);
    // Without a flight under way the checks after the reset would prove nothing.
    ASSERT_NE(board_->getDevil()->getNumberOfRunningActions(), 0u);
    board_->onReset();
    EXPECT_EQ(board_->getDevil()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(board_->getDevil()->getPosition(), engine::Vec2(-1000.0f, -1000.0f));
    // Long enough for a surviving flight to land and ask for the next state. The reset leaves the
    // state at WorkDone, so a change could come from nothing else here.
    tick(120);
    EXPECT_EQ(gm_->getGameState(), game::WorkDone) << "no late request from the old flight";
}

TEST_F(Goals, TheDevilsFlightLastsItsDistanceOverTheSpeedAfterAFifthOfASecond) {
    makeBoard(GameType::Witch);
    Bubble* target = place(Bubble::Gray, 5, 5);
    Devil* devil = Devil::create();
    board_->getBubbleParent()->addChild(devil);
    devil->setPosition(engine::Vec2(300.0f, -400.0f));  // 500 from its parent's origin
    bool landed = false;
    devil->flyTo(target, [&landed] { landed = true; }, 1000.0f);
    // The distance is the root of 300² + 400², which is 500. At a speed of 1000 that takes 0.5 s,
    // and with the 0.2 s before it 0.7 s.
    EXPECT_NEAR(timeUntil([&landed] { return landed; }), 0.7f, 1.0f / 240.0f);
    EXPECT_EQ(devil->getPosition(), target->getPosition());
}

TEST_F(Goals, ALightningRowLeavesTheWitchAndItsClaimsStanding) {
    makeBoard(GameType::Witch);
    column(0, 5);
    std::vector<Bubble*> claims;
    Bubble* witch = placeWitch(5, 4, &claims);
    board_->initDevil();
    Bubble* light = place(Bubble::Light, 9, 4);
    // The plain bubble and the lightning stand on opposite sides of the witch in row 4, so the
    // effect has to get past her to reach it.
    Bubble* plain = place(Bubble::Red, 1, 4);
    board_->addBubbleToDelayPopVector(light, 0.1f, true, true);
    tick(180);
    EXPECT_FALSE(inMap(plain)) << "the row was cleared";
    EXPECT_FALSE(witch->isInPool());
    // Must come before the lookup by brackets, which would add an empty entry for a missing witch
    // and let the loop pass without checking a bubble.
    ASSERT_EQ(board_->devils().count(witch), 1u);
    for (Bubble* b : board_->devils()[witch]) {
        EXPECT_TRUE(inMap(b));
        EXPECT_FALSE(b->isInPool());
    }
    EXPECT_EQ(board_->getDevil()->getOnBubble(), claims[0]);
}

}  // namespace
}  // namespace quorvane::test
