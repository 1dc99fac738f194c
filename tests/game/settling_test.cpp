// The board's tick: its passes in order, the hand-offs once everything has settled, the active
// band and the colours left, and whole shots on small boards from release to the next state.
#include <string>

#include "tests/game/shot_fixture.h"

namespace quorvane::test {
namespace {

using Settling = ShotFixture;

// One row of a fixture board: a letter per column, '.' for an empty cell.
int kindOf(char c) {
    switch (c) {
        case 'B':
            return Bubble::Blue;
        case 'G':
            return Bubble::Green;
        case 'R':
            return Bubble::Red;
        case 'Y':
            return Bubble::Yellow;
        case 'X':
            return Bubble::Bomb;
        case 'C':
            return Bubble::Crystal;
        case 'S':
            return Bubble::Stone;
        default:
            return Bubble::None;
    }
}

class Boards : public ShotFixture {
protected:
    void fill(const std::vector<std::string>& rows) {
        for (size_t y = 0; y < rows.size(); ++y) {
            for (size_t x = 0; x < rows[y].size(); ++x) {
                const int kind = kindOf(rows[y][x]);
                if (kind != Bubble::None) place(kind, static_cast<int>(x), static_cast<int>(y));
            }
        }
    }
};

TEST_F(Settling, AShotThatDocksIsResolvedAndItsGroupWaitsInTheFrameOfContact) {
    makeBoard();
    place(Bubble::Blue, 4, 0);
    place(Bubble::Blue, 5, 0);
    Bubble* shot = fireUnder(Bubble::Blue, 4, 0, 5.0f);
    shot->setPosition(shot->getPosition() + engine::Vec2(0.0f, 300.0f - 60.0f));
    board_->onUpdate(kFrame);
    EXPECT_TRUE(board_->runs().empty());
    EXPECT_TRUE(board_->docks().empty());
    EXPECT_EQ(board_->delayPops().size(), 3u);
    EXPECT_EQ(gm_->getGameState(), game::Flying);
    EXPECT_FALSE(board_->getShooting());  // the shot has resolved
}

TEST_F(Settling, TheWorkCycleWaitsForEveryListAndForKittensOnTheirWay) {
    makeBoard();
    place(Bubble::Green, 0, 0);
    gm_->setGameState(game::Flying);
    // A pop in progress.
    Bubble* stone = place(Bubble::Stone, 1, 0);
    board_->addBubbleToDelayPopVector(stone, 0.1f, true, true);
    const int popping = tickWhile(game::Flying);
    EXPECT_EQ(popping, 6 + 6);  // its delay, its animation; handed off in the frame it ends
    // State 29 was asked for; with nothing to turn or make the work cycle ends in that frame.
    EXPECT_EQ(gm_->getGameState(), game::Readjust);

    // A kitten breaking away and flying off holds the hand-off until it is gone.
    gm_->setGameState(game::Flying);
    Bubble* kitten = place(Bubble::KittenRed, 2, 0);
    board_->addBubbleToDelayPopVector(kitten, 0.05f, true, true);
    tick();
    EXPECT_EQ(gm_->getGameState(), game::Flying);
    EXPECT_FALSE(board_->drops().empty());
    const int flying = tickWhile(game::Flying);
    EXPECT_TRUE(kitten->isInPool()) << flying;
    EXPECT_TRUE(board_->drops().empty());
    EXPECT_EQ(gm_->gameInfo.found, 1);  // it counted for the goal as it flew off

    // A freed cover in flight holds it too.
    gm_->setGameState(game::Flying);
    Bubble* covered = place(Bubble::Blue, 3, 0, Bubble::Arrow);
    Bubble* arrow = covered->getWhatOn();
    board_->doRemoveOn(covered);
    tick(5);
    EXPECT_EQ(gm_->getGameState(), game::Flying);
    arrow->setState(Bubble::Removable);  // its flight has ended
    tick();
    EXPECT_TRUE(arrow->isInPool());
    EXPECT_EQ(gm_->getGameState(), game::Readjust);
}

TEST_F(Settling, TheEndOfTheTurnWaitsForTheBoardAndTheDropSearchesThenChoosesTheNextState) {
    struct Case {
        const char* name;
        int shoot, used, found, target, revives;
        int next;
    };
    const Case cases[] = {
        {"shots left", 10, 3, 0, 5, 0, game::LoadShot},
        {"goal reached", 10, 3, 5, 5, 0, game::WinAnimation},
        {"out of shots", 10, 10, 0, 5, 0, game::Revive},
        {"out of shots after two revives", 10, 10, 0, 5, 2, game::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeBoard();
        place(Bubble::Green, 0, 0);
        gm_->gameInfo.shoot = c.shoot;
        gm_->gameInfo.used = c.used;
        gm_->gameInfo.found = c.found;
        gm_->gameInfo.target = c.target;
        gm_->setReviveAmout(c.revives);
        gm_->setGameState(game::WorkDone);
        EXPECT_EQ(gm_->getGameState(), game::Readjust);
        board_->setCheckDrop(2);  // owed searches are paid one a frame first
        tickWhile(game::Readjust, 300);
        EXPECT_FALSE(board_->getAdjustParent());
        EXPECT_EQ(board_->getCheckDrop(), 0);
        EXPECT_EQ(gm_->getGameState(), c.next);
        board_->removeFromParentAndCleanup(true);
        board_ = nullptr;
    }
    // Outside states 11 and 20 the end of a turn does nothing.
    makeBoard();
    gm_->setGameState(game::Ready);
    board_->changeToPlay();
    EXPECT_EQ(gm_->getGameState(), game::Ready);
}

TEST_F(Settling, TheActiveBandReachesDifferGridYRowsAboveTheLowestAndTheColoursLeftAreKept) {
    makeBoard();
    gm_->setDifferGridY(4);
    Bubble* high = place(Bubble::Red, 5, 7);
    Bubble* low = place(Bubble::Blue, 0, 8);
    place(Bubble::Viruses, 1, 12);
    board_->setLowest(12);
    board_->updateActiveBubbles();
    EXPECT_FALSE(board_->isInActiveBubbles(high));
    EXPECT_TRUE(board_->isInActiveBubbles(low));
    EXPECT_EQ(gm_->getRemainTypes(), std::vector<int>({Bubble::Blue, Bubble::Red}));  // never the virus

    place(Bubble::Green, 2, 10);
    board_->updateActiveBubbles();
    EXPECT_TRUE(gm_->getRemainTypes().empty());  // three colours: none singled out

    // A shot flies past a bubble out of reach.
    Bubble* shot = fire(Bubble::Yellow, board_->convertToNodeSpace(high->getWorldPosition()) - engine::Vec2(0, 60), 90.0f);
    board_->onRunUpdate(kFrame);
    board_->onRunUpdate(kFrame);
    EXPECT_TRUE(inList(board_->runs(), shot));
}

struct WholeShot {
    const char* name;
    std::vector<std::string> rows;
    int shot;
    int column, row;  // fired straight up under this cell
    float dx;         // offset of the line from the cell's centre
    int shoot, used, target;
    size_t cellsLeft;
    int score;
    int next;
};

TEST_F(Boards, WholeShotsFromReleaseToTheNextState) {
    const WholeShot cases[] = {
        {"three of a colour", {"GGGGBBGGGGG"}, Bubble::Blue, 4, 0, 5.0f, 10, 1, 99, 9, 30, game::LoadShot},
        {"a miss", {"GGGGBBGGGGG"}, Bubble::Red, 4, 0, 5.0f, 10, 1, 99, 12, 0, game::LoadShot},
        // Fallen bubbles score as they pop on the floor (10 each).
        {"the cut-off bubble falls", {"GGGGB", "....B", "....R"}, Bubble::Blue, 4, 1, 43.6f, 10, 1, 99, 4, 40,
         game::LoadShot},
        {"a bomb beside the shot", {"GGGGGXGGGGG"}, Bubble::Red, 5, 0, 5.0f, 10, 1, 99, 8, 60, game::LoadShot},
        {"a large match and a bomb", {"GGGGGGGGGGG", "BBBBBBBBBB", "RRRR.XR"}, Bubble::Blue, 4, 2, 0.0f, 10, 1, 99,
         11, 190, game::LoadShot},
        {"a crystal on the way", {"GGGGGGGGGGG", "....G", "....C"}, Bubble::Blue, 4, 2, 0.0f, 10, 1, 99, 13, 30,
         game::LoadShot},
        {"the last shot", {"GGGGBBGGGGG"}, Bubble::Blue, 4, 0, 5.0f, 1, 1, 99, 9, 30, game::Revive},
        {"the goal reached", {"GGGGBBGGGGG"}, Bubble::Blue, 4, 0, 5.0f, 10, 1, 0, 9, 30, game::WinAnimation},
    };
    for (const WholeShot& c : cases) {
        SCOPED_TRACE(c.name);
        makeBoard();
        fill(c.rows);
        board_->updateActiveBubbles();
        gm_->gameInfo.shoot = c.shoot;
        gm_->gameInfo.used = c.used;
        gm_->gameInfo.target = c.target;
        Bubble* shot = fireUnder(c.shot, c.column, c.row, c.dx);
        ASSERT_NE(shot, nullptr);
        const int frames = tickWhile(game::Flying);
        // State 29 starts the work cycle; with nothing to turn or make it ends at once (state 11)
        // and the board moves to its lowest row.
        ASSERT_EQ(gm_->getGameState(), game::Readjust) << frames;
        tickWhile(game::Readjust, 600);
        EXPECT_EQ(board_->getAllBubbles().size(), c.cellsLeft);
        EXPECT_EQ(gm_->gameInfo.score, c.score);
        EXPECT_EQ(gm_->getGameState(), c.next);
        EXPECT_TRUE(board_->delayPops().empty());
        EXPECT_TRUE(board_->pops().empty());
        EXPECT_TRUE(board_->docks().empty());
        board_->removeFromParentAndCleanup(true);
        board_ = nullptr;
        gm_->gameInfo = GameInfo();
    }
}

}  // namespace
}  // namespace quorvane::test
