// The automatic player's worth of a landing cell: groups of the shot's colour, and on a witch
// level the witch the devil sits on.
#include "app/auto_aim.h"

#include "game/devil.h"
#include "tests/game/shot_fixture.h"

namespace quorvane::test {
namespace {

using play::kHitScore;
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
    // pair; (1, 4) touches nothing.
    const Case cases[] = {
        {"the witch's colour beside a claimed cell", Grid2D(4, 4), Bubble::Blue, -1, kHitScore},
        {"the hit counts with the groups around", Grid2D(4, 4), Bubble::Green, Bubble::Green, kTurnScore + 2},
        {"another colour with another after it", Grid2D(4, 4), Bubble::Red, Bubble::Yellow, 0},
        {"another colour, the next shot the same", Grid2D(4, 4), Bubble::Red, Bubble::Red, kTurnScore},
        {"away from the witch only the group counts", Grid2D(9, 4), Bubble::Red, -1, 2},
        {"away from the witch in its colour", Grid2D(9, 4), Bubble::Blue, -1, 0},
        {"nothing around", Grid2D(1, 4), Bubble::Blue, Bubble::Blue, 0},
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
    EXPECT_EQ(play::aimScore(board_, Grid2D(4, 4), Bubble::Blue, -1), 0);

    // The devil on another witch: the first one is only bubbles.
    Bubble* other = place(Bubble::Gray, 9, 6, Bubble::Witch);
    board_->addBubbleToDevilMap(other->getWhatOn(), other);
    devil->setOnBubble(other);
    EXPECT_EQ(play::devilWitch(board_), other->getWhatOn());
    EXPECT_EQ(play::aimScore(board_, Grid2D(4, 4), Bubble::Blue, Bubble::Blue), 0);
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
    EXPECT_EQ(worth, kHitScore);
    worth = -1;
    EXPECT_FLOAT_EQ(play::bestAim(board_, sweep, Bubble::Red, -1, worth, 90.0f), 60.0f);
    EXPECT_EQ(worth, 2);
    // The two aims beside the witch tie: the one nearer straight up wins.
    worth = -1;
    EXPECT_FLOAT_EQ(play::bestAim(board_, {sweep[2], sweep[1]}, Bubble::Blue, -1, worth, 90.0f), 80.0f);
    // An empty sweep keeps the given aim and worth.
    worth = -1;
    EXPECT_FLOAT_EQ(play::bestAim(board_, {}, Bubble::Blue, -1, worth, 90.0f), 90.0f);
    EXPECT_EQ(worth, -1);
}

}  // namespace
}  // namespace quorvane::test
