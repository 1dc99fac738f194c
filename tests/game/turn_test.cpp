// The board's own turn and the freed covers: a wheel's ring, two wheels' common ring, the elf
// carried without changing the goal, makers on every third turn that never share a cell; an
// arrow's path and delays and what stops it; the firefly's targets.
#include <set>

#include "engine/particle_system.h"
#include "tests/game/fall_fixture.h"

namespace quorvane::test {
namespace {

using Turn = FallFixture;

// Gives the cell one step from the given one. Directions run clockwise from 0: left, up-left,
// up-right, right, down-right, down-left, so adding 1 modulo 6 is one place clockwise on a ring.
Grid2D near(const Grid2D& cell, int d) {
    return GameManager::getInstance()->findGrid2D(cell, static_cast<ZDirection>(d), 1);
}

TEST_F(Turn, ALoneWheelTurnsItsRingOnePlaceClockwise) {
    for (const bool gap : {false, true}) {
        SCOPED_TRACE(gap ? "with an empty cell in the ring" : "a full ring");
        makeBoard();
        const Grid2D centre(5, 4);
        Bubble* wheel = place(Bubble::Wheel, centre.x, centre.y);
        Bubble* ring[6] = {};
        for (int d = 0; d < 6; ++d) {
            if (gap && d == 4) continue;  // E, down-right, is empty
            ring[d] = place(Bubble::Blue + d % 6, near(centre, d).x, near(centre, d).y);
        }
        // The tests with wheels make this call after placing and before turning: the wheel list
        // read next must already hold the new wheel.
        board_->updateActiveBubbles();
        ASSERT_EQ(board_->wheels().size(), 1u);
        EXPECT_TRUE(board_->wheelBubbleWork());
        // Left <- F, up-left <- A, up-right <- B, right <- C, down-right <- D, down-left <- E.
        for (int d = 0; d < 6; ++d) {
            // Adding 5 modulo 6 steps back one place without going negative: direction 0 expects
            // what stood at 5. With the gap at 4, direction 5 expects null, so the hole travels
            // round like a bubble.
            Bubble* expected = ring[(d + 5) % 6];
            EXPECT_EQ(board_->findBubbleFromMap(near(centre, d)), expected) << "direction " << d;
            if (expected) {
                // The map and the bubble's own cell are two records of one position, and a move
                // has to change both.
                EXPECT_EQ(expected->getGrid2D(), near(centre, d));
            }
        }
        EXPECT_EQ(board_->findBubbleFromMap(centre), wheel);
        // The mark must not outlast the turn, whatever the walk round the wheel used it for.
        EXPECT_FALSE(wheel->getDetectMark());
        EXPECT_EQ(lastAnimation(wheel), "work");
        // The board is dropped inside the loop so that the second pass builds its own from
        // nothing.
        dropBoard();
    }
}

TEST_F(Turn, TwoWheelsSideBySideTurnOneCommonRing) {
    makeBoard();
    Bubble* w1 = place(Bubble::Wheel, 4, 4);
    Bubble* w2 = place(Bubble::Wheel, 5, 4);
    std::set<Grid2D> ringCells;
    for (const Grid2D& c : {Grid2D(4, 4), Grid2D(5, 4)}) {
        for (int d = 0; d < 6; ++d) {
            const Grid2D n = near(c, d);
            if (n != Grid2D(4, 4) && n != Grid2D(5, 4)) ringCells.insert(n);
        }
    }
    // Each wheel has six neighbours. Of those twelve, two are the wheels themselves and two cells
    // touch both wheels and would count twice, which leaves 8.
    ASSERT_EQ(ringCells.size(), 8u);
    std::map<Bubble*, Grid2D> before;
    int colour = 0;
    // Every ring cell is filled and each bubble's starting cell noted, so that afterwards a bubble
    // that stayed put or left the ring can be told.
    for (const Grid2D& c : ringCells) before[place(colour++ % 6, c.x, c.y)] = c;
    board_->updateActiveBubbles();
    board_->wheelBubbleWork();
    std::set<Grid2D> after;
    for (const auto& [b, was] : before) {
        ASSERT_TRUE(inMap(b));
        EXPECT_NE(b->getGrid2D(), was) << "every ring bubble moved";
        EXPECT_EQ(ringCells.count(b->getGrid2D()), 1u) << "and stayed on the ring";
        after.insert(b->getGrid2D());
    }
    // If two bubbles claimed the same cell, the set would hold fewer than 8 entries.
    EXPECT_EQ(after.size(), ringCells.size()) << "one bubble per cell";
    EXPECT_EQ(board_->findBubbleFromMap(4, 4), w1);
    EXPECT_EQ(board_->findBubbleFromMap(5, 4), w2);
    EXPECT_EQ(lastAnimation(w1), "work");
    EXPECT_EQ(lastAnimation(w2), "work");
}

TEST_F(Turn, AHoldingBubbleCarriedOutOfRowZeroLetsGoAndTheOwedSearchDropsIt) {
    makeBoard();
    Bubble* wheel = place(Bubble::Wheel, 5, 1);
    Bubble* held = place(Bubble::Blue, 6, 0);  // up-right of the wheel
    // In row 0 the bubble counts as a link, one that holds by itself. The test needs this to be
    // true first, or losing it would show nothing.
    ASSERT_TRUE(held->getIsLink());
    board_->updateActiveBubbles();
    board_->wheelBubbleWork();
    EXPECT_EQ(held->getGrid2D(), Grid2D(6, 1)) << "carried to the wheel's right";
    EXPECT_FALSE(held->getIsLink());
    // The flag on the bubble and the board's list of links have to change together.
    EXPECT_FALSE(inList(board_->links(), held));
    board_->shellBubbleWork();  // the turn's next step owes a drop search for the wheel
    EXPECT_GE(board_->getCheckDrop(), 1);
    board_->findDropBubbles();
    // The carried bubble was the only one in row 0, so after the move nothing holds either of the
    // two, and the search has to take the wheel as well.
    EXPECT_TRUE(inList(board_->drops(), held));
    EXPECT_TRUE(inList(board_->drops(), wheel));
}

TEST_F(Turn, AWheelCarryingTheElfLeavesTheGoalAlone) {
    makeBoard(GameType::Sprite);
    Bubble* wheel = place(Bubble::Wheel, 0, 0);
    Bubble* elf = place(Bubble::Sprite, 1, 0);  // right of the wheel
    board_->setSprite(elf);
    board_->updateActiveBubbles();
    board_->wheelBubbleWork();
    // The elf goes from direction 3 to direction 4, from right to down-right. Being lifted off one
    // cell and set on another must count neither as found nor as shown, so both counters stay 0.
    EXPECT_EQ(elf->getGrid2D(), near(wheel->getGrid2D(), 4)) << "carried one place on";
    EXPECT_EQ(gm_->gameInfo.found, 0);
    EXPECT_EQ(gm_->gameInfo.shown, 0);
    EXPECT_EQ(board_->getSpriteBubble(), elf);
}

TEST_F(Turn, AWalkAroundWheelsThatEncloseACellEnds) {
    makeBoard();
    const Grid2D hole(5, 4);
    // Six wheels close in one empty cell that is a neighbour of them all but has no way out to the
    // ring around them. A walk that waited to come back to its start could go on for ever here.
    for (int d = 0; d < 6; ++d) place(Bubble::Wheel, near(hole, d).x, near(hole, d).y);
    // This wheel stands two cells right of the one at (6, 4), so their rings meet at (7, 4); the
    // next one likewise shares cells of row 5 with this one.
    place(Bubble::Wheel, 8, 4);
    place(Bubble::Wheel, 8, 6);
    board_->updateActiveBubbles();
    ASSERT_EQ(board_->wheels().size(), 8u);
    EXPECT_TRUE(board_->wheelBubbleWork());
    for (Bubble* w : board_->wheels()) EXPECT_FALSE(w->getDetectMark());
    EXPECT_EQ(board_->findBubbleFromMap(hole), nullptr);
}

TEST_F(Turn, AMakerWorksOnEveryThirdTurnAndTheTurnThenEndsAfterItsPause) {
    makeBoard();
    column(5, 3);
    Bubble* maker = place(Bubble::Make, 5, 3);
    board_->updateActiveBubbles();
    const size_t start = board_->getAllBubbles().size();
    for (int turn = 1; turn <= 3; ++turn) {
        SCOPED_TRACE(turn);
        // The state is set to something other than Readjust before each turn, so that the end of
        // the turn is seen as a change.
        gm_->setGameState(game::Swapping);  // only stored
        board_->makeBubbleWork();
        if (turn < 3) {
            // Nothing made: the turn ends at once.
            EXPECT_EQ(gm_->getGameState(), game::Readjust);
            continue;
        }
        EXPECT_EQ(gm_->getGameState(), game::Swapping);
        tick(36);  // the sparks land after 0.5 s
        // One maker adds three bubbles, and they join the board only when its sparks have landed.
        EXPECT_EQ(board_->getAllBubbles().size(), start + 3);
        // The 36 ticks already run count towards the pause, so the turn ends within 68 ticks of
        // the start and not 68 after the landing.
        tick(32);  // 1.1 s after the start
        EXPECT_EQ(gm_->getGameState(), game::Readjust);
    }
    // The maker's index counts its turns and starts again at 0 after the third, the one on which
    // it works.
    EXPECT_EQ(maker->getIndex(), 0);
}

TEST_F(Turn, TwoMakersNeverFillOneCell) {
    makeBoard();
    // A full board but for the two cells both makers reach.
    const std::set<Grid2D> free = {Grid2D(4, 3), Grid2D(4, 5)};
    for (int y = 0; y <= 8; ++y) {
        for (int x = 0; x < gm_->checkRowType(y); ++x) {
            // Left out are the two free cells and the makers' own places, (4, 4) and (5, 4). Both
            // free cells touch both makers, so each maker could pick either.
            if (free.count(Grid2D(x, y)) || (y == 4 && (x == 4 || x == 5))) continue;
            place(Bubble::Gray, x, y);
        }
    }
    for (int x : {4, 5}) {
        Bubble* m = place(Bubble::Make, x, 4);
        m->setIndex(2);  // the next turn is its third
    }
    board_->updateActiveBubbles();
    const size_t start = board_->getAllBubbles().size();
    board_->makeBubbleWork();
    int sparks = 0;
    for (engine::Node* child : board_->getChildren()) {
        auto* fx = dynamic_cast<engine::ParticleSystem*>(child);
        if (fx && fx->getFile() == "fx/fx_make_work.plist") ++sparks;
    }
    // The sparks are counted before any tick, while both target cells are still empty in the map.
    // A cell that a spark is already heading for must be taken into account, or the makers would
    // send more than two.
    EXPECT_EQ(sparks, 2);
    tick(40);
    EXPECT_EQ(board_->getAllBubbles().size(), start + 2);
    for (const Grid2D& c : free) EXPECT_NE(board_->findBubbleFromMap(c), nullptr);
}

TEST_F(Turn, AfterAnEatenShotTheWheelsWaitAndWithoutWorkTheTurnEndsAtOnce) {
    makeBoard();
    column(0, 2);
    board_->updateActiveBubbles();
    gm_->setGameState(game::Work);  // runs the turn
    EXPECT_EQ(gm_->getGameState(), game::Readjust);
    // A turn without work still owes one drop search.
    EXPECT_EQ(board_->getCheckDrop(), 1);
    // The debt is cleared so that the second turn starts without what the first one left.
    board_->setCheckDrop(0);
    board_->setIsEat(true);
    gm_->setGameState(game::Work);
    // With the eaten mark set, the same call leaves the state at Work. The turn ends only after
    // the wait, and the mark is cleared by then so that it does not delay the next turn.
    EXPECT_EQ(gm_->getGameState(), game::Work);
    tick(19);  // 0.3 s
    EXPECT_EQ(gm_->getGameState(), game::Readjust);
    EXPECT_FALSE(board_->getIsEat());
}

// --- arrows and fireflies ----------------------------------------------------------------------

// The arrow cover of a bubble, broken off and ready to act.
Bubble* readyArrow(Turn& f, FallBoard* board, int x, int y, float rotation) {
    Bubble* b = f.place(Bubble::Blue, x, y, Bubble::Arrow);
    // The cover is fetched while the bubble still carries it; breaking it off moves it to the
    // board's flying list.
    Bubble* arrow = b->getWhatOn();
    arrow->setRotation(rotation);
    board->doRemoveOn(b);
    EXPECT_NE(std::find(board->flies().begin(), board->flies().end(), arrow), board->flies().end());
    // The state is set by hand in place of waiting for the cover's break-off stage to finish, so
    // the next flying pass acts on the arrow.
    arrow->setState(Bubble::StageDone);
    return arrow;
}

TEST_F(Turn, AnArrowPopsItsLineWithGrowingDelaysAndLeavesAWheel) {
    makeBoard();
    std::vector<Bubble*> line(6, nullptr);
    // Column 3 holds the wheel, in the middle of the line, so the test sees both that it is spared
    // and that the arrow goes on past it.
    for (int x = 0; x < 6; ++x) line[static_cast<size_t>(x)] = place(x == 3 ? Bubble::Wheel : Bubble::Red, x, 4);
    Bubble* arrow = readyArrow(*this, board_, 6, 4, 180.0f);
    board_->onFlyUpdate(0.0f);
    EXPECT_EQ(arrow->getState(), Bubble::Fly);
    EXPECT_TRUE(inMap(line[3]));
    EXPECT_EQ(line[3]->getState(), Bubble::Active);
    // Column 5 is the first cell: 0.1 s, then 0.05 s more per cell.
    const float dt = 1.0f / 240.0f;
    // -1 stands for not popped yet. It lets the loop keep the first time a bubble is seen popping,
    // and it is still there at the end for the wheel.
    std::vector<float> poppedAt(6, -1.0f);
    for (float t = dt; t < 1.0f; t += dt) {
        director->step(dt);
        for (int x = 0; x < 6; ++x) {
            if (poppedAt[static_cast<size_t>(x)] < 0.0f && line[static_cast<size_t>(x)]->getState() == Bubble::Pop) {
                poppedAt[static_cast<size_t>(x)] = t;
            }
        }
    }
    for (int x : {5, 4, 2, 1, 0}) {
        // Column 0 is five cells after the first, so it is due at 0.1 + 5 x 0.05 = 0.35 s. One
        // step of 1/240 s is allowed as error, far less than the 0.05 s between neighbours.
        EXPECT_NEAR(poppedAt[static_cast<size_t>(x)], 0.1f + 0.05f * static_cast<float>(5 - x), dt) << "column " << x;
    }
    EXPECT_LT(poppedAt[3], 0.0f);
    // It flies on to the second cell beyond the screen's edge: columns -1 and -2, 0.45 s.
    EXPECT_EQ(arrow->getState(), Bubble::Removable);
    // Column -2 lies seven cells after column 5, and 0.1 + 7 x 0.05 gives the 0.45 s, well inside
    // the one second the loop runs.
    EXPECT_EQ(arrow->getPosition(), gm_->convertToPosition(-2, 4, false));
}

TEST_F(Turn, AWitchOrTheElfStopsAnArrow) {
    for (const bool elf : {false, true}) {
        SCOPED_TRACE(elf ? "the elf" : "a witch");
        makeBoard();
        Bubble* first = place(Bubble::Red, 5, 4);
        // The elf is a kind of bubble while the witch is a cover on an ordinary one, so what stops
        // an arrow depends on both the bubble and what it carries.
        Bubble* stop = elf ? place(Bubble::Sprite, 4, 4) : place(Bubble::Gray, 4, 4, Bubble::Witch);
        Bubble* beyond = place(Bubble::Red, 3, 4);
        Bubble* arrow = readyArrow(*this, board_, 6, 4, 180.0f);
        board_->onFlyUpdate(0.0f);
        EXPECT_TRUE(inList(board_->delayPops(), first));
        EXPECT_TRUE(inMap(stop));
        EXPECT_TRUE(inMap(beyond));
        // Stepping the director alone lets the flight finish but leaves the arrow in the list,
        // where its state and place can still be read. The tick further down runs the pass that
        // takes it out.
        for (int i = 0; i < 12; ++i) director->step(kFrame);  // its 0.15 s flight, without the pass
        EXPECT_EQ(arrow->getState(), Bubble::Removable);
        EXPECT_EQ(arrow->getPosition(), gm_->convertToPosition(4, 4, false)) << "it flies to what stopped it";
        tick();
        EXPECT_FALSE(inList(board_->flies(), arrow));
        dropBoard();
    }
}

// A firefly cover broken off and ready.
Bubble* readyFirefly(Turn& f, FallBoard* board, int x, int y) {
    Bubble* b = f.place(Bubble::Gray, x, y, Bubble::Firefly);
    Bubble* firefly = b->getWhatOn();
    board->doRemoveOn(b);
    // As with the arrow, this state makes the cover ready for the flying pass. The gray bubble it
    // came from stays on the board and can itself be chosen as a target.
    firefly->setState(Bubble::StageDone);
    return firefly;
}

TEST_F(Turn, AFireflyWithoutACandidateVanishes) {
    makeBoard();
    // Three of these are passed over for their kind (wheel, kitten, elf) and three for their cover
    // (witch and the two cats).
    place(Bubble::Wheel, 2, 2);
    place(Bubble::KittenBlue, 4, 2);
    place(Bubble::Gray, 6, 2, Bubble::Witch);
    place(Bubble::Sprite, 0, 4);
    place(Bubble::Green, 2, 4, Bubble::GrandpaCat);
    place(Bubble::Green, 4, 4, Bubble::GrandmaCat);
    Bubble* firefly = readyFirefly(*this, board_, 8, 2);
    // Its own bubble is a candidate: out of the active list it is no target.
    board_->active().erase(std::find(board_->active().begin(), board_->active().end(), board_->findBubbleFromMap(8, 2)));
    board_->onFlyUpdate(0.0f);
    EXPECT_FALSE(inList(board_->flies(), firefly));
    // With no target the firefly goes back to its pool in the same pass, and no pop is scheduled.
    EXPECT_TRUE(firefly->isInPool());
    EXPECT_TRUE(board_->delayPops().empty());
}

TEST_F(Turn, AFireflyPopsALoneBubbleAndBreaksIceWithoutPoppingItsBubble) {
    makeBoard();
    Bubble* yellow = place(Bubble::Yellow, 2, 2);
    Bubble* firefly = readyFirefly(*this, board_, 8, 2);
    // With a single bubble in the active list the choice of target is certain.
    board_->active() = {yellow};
    // This call discards the sounds recorded so far, so the check below sees only the firefly's.
    sounds();
    EXPECT_EQ(board_->doFireflyWork(firefly), yellow);
    EXPECT_TRUE(inList(board_->delayPops(), yellow));
    EXPECT_EQ(sounds(), std::vector<int>{36});

    Bubble* iced = place(Bubble::Blue, 5, 6, Bubble::Ice);
    Bubble* blueA = place(Bubble::Blue, 6, 6);
    Bubble* blueB = place(Bubble::Blue, 7, 6);
    Bubble* firefly2 = readyFirefly(*this, board_, 1, 8);
    board_->active() = {iced};
    EXPECT_EQ(board_->doFireflyWork(firefly2), iced);
    EXPECT_TRUE(inMap(iced));
    // The ice takes the hit in its bubble's place: the blue under it stays in the map unmarked,
    // while the two blues beside it in row 6 are scheduled to pop.
    EXPECT_FALSE(iced->getPopMark());
    EXPECT_EQ(iced->getWhatOn(), nullptr) << "the ice broke";
    EXPECT_TRUE(inList(board_->delayPops(), blueA));
    EXPECT_TRUE(inList(board_->delayPops(), blueB));
}

TEST_F(Turn, ABubbleStruckWhileDockedLeavesTheDockedList) {
    makeBoard();
    Bubble* docked = place(Bubble::Red, 5, 4);
    board_->docks().push_back(docked);
    readyArrow(*this, board_, 6, 4, 180.0f);
    board_->onFlyUpdate(0.0f);
    // A struck bubble must not stand in both lists, or work on the docked ones would meet a bubble
    // already due to pop.
    EXPECT_FALSE(inList(board_->docks(), docked));
    EXPECT_TRUE(inList(board_->delayPops(), docked));
}

}  // namespace
}  // namespace quorvane::test
