// The automatic player's worth of a landing cell: the group of the shot's colour it would pop,
// what would fall with it and the goals freed, the hazards beside it, and on a witch level the
// witch the devil sits on.
#include "app/auto_aim.h"

#include <string>

#include "game/devil.h"
#include "tests/game/shot_fixture.h"

namespace quorvane::test {
namespace {

using play::kDockScore;
using play::kHitScore;
using play::kLostScore;
using play::kPopScore;
using play::kTurnScore;

class AutoAim : public ShotFixture {
protected:
    // A witch of `colour` at (4, 2) claiming its six neighbours, with the devil on it unless
    // `seated` is false; a red pair further right at (8, 3) and (9, 3).
    void SetUp() override {
        ShotFixture::SetUp();
        makeBoard(GameType::Witch);
        seat = place(Bubble::Gray, 4, 2, Bubble::Witch);
        witch = seat->getWhatOn();
        witch->setIndex(Bubble::Blue);
        board_->addBubbleToDevilMap(witch, seat);
        for (int d = 0; d < 6; ++d) {
            const Grid2D cell = gm_->findGrid2D(Grid2D(4, 2), static_cast<ZDirection>(d), 1);
            board_->addBubbleToDevilMap(witch, place(Bubble::Green, cell.x, cell.y));
        }
        place(Bubble::Red, 8, 3);
        place(Bubble::Red, 9, 3);
        devil = Devil::create();
        board_->getBubbleParent()->addChild(devil, 45000);
        board_->setDevil(devil);
        devil->setOnBubble(seat);
    }

    Bubble* seat = nullptr;
    Bubble* witch = nullptr;
    Devil* devil = nullptr;
};

TEST_F(AutoAim, ACellBesideTheDevilsWitchIsWorthAHitInItsColourAndATurnWhenTheNextShotMatches) {
    struct Case {
        const char* name;
        Grid2D cell;
        int colour;
        int after;
        int worth;
    };
    // (4, 4) lies below the witch's lower claimed cells (3, 3) and (4, 3); (9, 4) below the red
    // pair, whose group of three pops; (1, 4) touches nothing.
    const Case cases[] = {
        {"the witch's colour beside a claimed cell", Grid2D(4, 4), Bubble::Blue, -1, kHitScore + kDockScore},
        {"another colour with another after it", Grid2D(4, 4), Bubble::Red, Bubble::Yellow, kDockScore},
        {"another colour, the next shot the same", Grid2D(4, 4), Bubble::Red, Bubble::Red, kTurnScore + kDockScore},
        {"away from the witch only the group counts", Grid2D(9, 4), Bubble::Red, -1, kPopScore + 4 * 3},
        {"away from the witch in its colour", Grid2D(9, 4), Bubble::Blue, -1, kDockScore},
        {"nothing around", Grid2D(1, 4), Bubble::Blue, Bubble::Blue, kDockScore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(play::aimScore(board_, c.cell, c.colour, c.after), c.worth);
    }
}

TEST_F(AutoAim, AWitchWithoutTheDevilOrADevilInTheAirIsWorthNothing) {
    EXPECT_EQ(play::devilWitch(board_), witch);
    devil->setOnBubble(nullptr);
    EXPECT_EQ(play::devilWitch(board_), nullptr);
    EXPECT_EQ(play::aimScore(board_, Grid2D(4, 4), Bubble::Blue, -1), kDockScore);

    // The devil on another witch: the first one is only bubbles.
    Bubble* other = place(Bubble::Gray, 9, 6, Bubble::Witch);
    board_->addBubbleToDevilMap(other->getWhatOn(), other);
    devil->setOnBubble(other);
    EXPECT_EQ(play::devilWitch(board_), other->getWhatOn());
    EXPECT_EQ(play::aimScore(board_, Grid2D(4, 4), Bubble::Blue, Bubble::Blue), kDockScore);
    EXPECT_FALSE(play::touchesWitch(board_, Grid2D(4, 4), other->getWhatOn()));
    EXPECT_TRUE(play::touchesWitch(board_, Grid2D(4, 4), witch));
}

TEST_F(AutoAim, TheSweepTakesTheHitOverABiggerGroupAndTheSteeperAimOnATie) {
    const std::vector<play::AimCell> sweep = {
        {60.0f, Grid2D(9, 4)},   // the red pair
        {100.0f, Grid2D(4, 4)},  // beside the witch
        {80.0f, Grid2D(4, 4)},
    };
    int worth = -1;
    EXPECT_FLOAT_EQ(play::bestAim(board_, sweep, Bubble::Blue, -1, worth, 90.0f), 100.0f);
    EXPECT_EQ(worth, kHitScore + kDockScore);
    worth = -1;
    EXPECT_FLOAT_EQ(play::bestAim(board_, sweep, Bubble::Red, -1, worth, 90.0f), 60.0f);
    EXPECT_EQ(worth, kPopScore + 4 * 3);
    // The two aims beside the witch tie: the one nearer straight up wins.
    worth = -1;
    EXPECT_FLOAT_EQ(play::bestAim(board_, {sweep[2], sweep[1]}, Bubble::Blue, -1, worth, 90.0f), 80.0f);
    // An empty sweep keeps the given aim and worth.
    worth = -1;
    EXPECT_FLOAT_EQ(play::bestAim(board_, {}, Bubble::Blue, -1, worth, 90.0f), 90.0f);
    EXPECT_EQ(worth, -1);
}

TEST_F(AutoAim, APopIsWorthMoreForWhatFallsWithItAndMostForAFreedKitten) {
    // A yellow pair in the top row holds a pink bubble under it; a shot beside the pair pops it
    // and the pink one falls.
    place(Bubble::Yellow, 6, 0);
    place(Bubble::Yellow, 7, 0);
    Bubble* below = place(Bubble::Pink, 6, 1);
    EXPECT_EQ(play::groupAround(board_, Grid2D(8, 0), Bubble::Yellow), 2);
    EXPECT_EQ(play::aimScore(board_, Grid2D(8, 0), Bubble::Yellow, -1), kPopScore + 4 * 3 + 3);
    // One of the pair alone is only built on.
    EXPECT_EQ(play::aimScore(board_, Grid2D(8, 0), Bubble::Pink, -1), kDockScore);
    board_->removeBubbleFromMap(below);
    below->returnToPool();
    place(Bubble::KittenRed, 6, 1);
    const int freed = play::aimScore(board_, Grid2D(8, 0), Bubble::Yellow, -1);
    EXPECT_GT(freed, kPopScore + 4 * 3 + 3);
    // A kitten matches its colour: a red pair beside it pops with the kitten in its group.
    EXPECT_EQ(play::groupAround(board_, Grid2D(5, 1), Bubble::Red), 1);
}

TEST_F(AutoAim, AShotThatAThornPopsAChomperEatsOrAVirusTakesOverIsLost) {
    place(Bubble::Thorn, 0, 7);
    Bubble* chomper = place(Bubble::Chomper, 2, 7);
    for (int x = 6; x <= 7; ++x) place(Bubble::Viruses, x, 7);
    struct Case {
        const char* name;
        Grid2D cell;
        int worth;
    };
    const Case lost[] = {
        {"beside a thorn", Grid2D(0, 8), kLostScore},
        {"beside a hungry chomper", Grid2D(2, 8), kLostScore},
        {"beside two viruses: three do not pop", Grid2D(6, 8), kLostScore},
    };
    for (const Case& c : lost) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(play::aimScore(board_, c.cell, Bubble::Blue, -1), c.worth);
    }
    // A chomper that holds a shot already lets the next one dock.
    Bubble* eaten = RootObject::borrowObject<Bubble>();
    eaten->init(Bubble::Red, false);
    chomper->setEatBubble(eaten);
    EXPECT_EQ(play::aimScore(board_, Grid2D(2, 8), Bubble::Blue, -1), kDockScore);
    chomper->setEatBubble(nullptr);
    eaten->returnToPool();
    // Four viruses and the shot they take over make five: they pop.
    for (int x = 8; x <= 9; ++x) place(Bubble::Viruses, x, 7);
    EXPECT_GE(play::aimScore(board_, Grid2D(6, 8), Bubble::Blue, -1), kPopScore);
}

TEST(AutoAimSwap, TheOtherBubbleIsTakenForAHitAPopOrAGroupWhereTheHeldOneHasNone) {
    struct Case {
        int held;
        int next;
        bool swap;
    };
    const Case cases[] = {
        {kDockScore, kDockScore + 4, true},          // builds on its colour where the held one cannot
        {kLostScore, kDockScore + 4, true},
        {kDockScore + 4, kDockScore + 8, false},     // both only build
        {kDockScore + 8, kPopScore + 12, true},      // pops where the held one builds
        {kPopScore + 12, kPopScore + 40, false},     // both pop
        {kPopScore + 12, kHitScore + 1, true},       // hits the devil
        {kHitScore + 1, kHitScore + 30, false},
        {kLostScore, kDockScore, false},             // docks, but touches nothing either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.held) + " against " + std::to_string(c.next));
        EXPECT_EQ(play::worthSwapping(c.held, c.next), c.swap);
    }
}

}  // namespace
}  // namespace quorvane::test
