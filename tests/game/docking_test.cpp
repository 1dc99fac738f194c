// Docked shots: the neighbours' precedence, colour groups and their waves, rainbows and
// lightning, infection, witches and the outcome of the shot.
#include "tests/game/shot_fixture.h"

namespace quorvane::test {
namespace {

using Docking = ShotFixture;

// One board set-up for the precedence test: entry d of neighbours is placed one step from the shot
// in direction d, and outcome is what handleDockAroundBubbles must return.
struct Precedence {
    const char* name;
    std::vector<int> neighbours;  // kinds placed around the shot's cell (5, 3), directions 0 up
    int outcome;
};

TEST_F(Docking, AHungryChomperComesFirstThenAThornThenAVirusThenTheSpecials) {
    // Several cases put the weaker neighbour in the earlier direction, such as the thorn at 0 and
    // the chomper at 1, so the result must come from the kind and not from the scan order. In the
    // first case the two blues would complete a group of three with the shot.
    const Precedence cases[] = {
        {"chomper before matching colours", {Bubble::Chomper, Bubble::Blue, Bubble::Blue}, Bubble::Eaten},
        {"chomper before a thorn", {Bubble::Thorn, Bubble::Chomper}, Bubble::Eaten},
        {"thorn before a virus", {Bubble::Viruses, Bubble::Thorn, Bubble::Blue}, Bubble::Break},
        {"virus before a bomb", {Bubble::Bomb, Bubble::Viruses}, Bubble::Infect},
        {"a bomb reacts", {Bubble::Bomb, Bubble::Red}, Bubble::Pop},
        {"plain docking", {Bubble::Red, Bubble::Green}, Bubble::Dock},
    };
    for (const Precedence& c : cases) {
        SCOPED_TRACE(c.name);
        makeBoard();
        Bubble* shot = RootObject::borrowObject<Bubble>();
        shot->init(Bubble::Blue, false);
        board_->getBubbleParent()->addChild(shot);
        // The shot is put on the grid directly instead of through dockAt, so the neighbour check
        // can be called by itself and its return value compared.
        board_->addBubbleToMap(shot, Grid2D(5, 3), false);
        std::vector<Bubble*> around;
        for (size_t d = 0; d < c.neighbours.size(); ++d) {
            const Grid2D cell = gm_->findGrid2D(Grid2D(5, 3), static_cast<ZDirection>(d), 1);
            around.push_back(place(c.neighbours[d], cell.x, cell.y));
        }
        EXPECT_EQ(board_->handleDockAroundBubbles(shot), c.outcome);
        if (c.outcome == Bubble::Eaten) {
            EXPECT_TRUE(board_->getIsEat());
            ASSERT_EQ(board_->eats().size(), 1u);
            EXPECT_EQ(board_->eats()[0]->getEatBubble(), shot);
        }
        // Each case needs its own board, or neighbours and eat records from the previous one would
        // count. The pointer is cleared because its board has been taken down.
        board_->removeFromParentAndCleanup(true);
        board_ = nullptr;
    }
}

TEST_F(Docking, OnlyTheFirstHungryChomperEatsAndTheShotLeavesTheGrid) {
    makeBoard();
    Bubble* first = place(Bubble::Chomper, 4, 3);  // left of (5, 3)
    Bubble* second = place(Bubble::Chomper, 6, 3);
    // These two blues and the shot would make a poppable group of three, so the empty pop list
    // below shows that an eaten shot starts no group.
    place(Bubble::Blue, 5, 2);
    place(Bubble::Blue, 4, 2);
    Bubble* shot = dockAt(Bubble::Blue, 5, 3);
    board_->onDockUpdate(kFrame);
    EXPECT_EQ(first->getEatBubble(), shot);
    EXPECT_EQ(second->getEatBubble(), nullptr);
    EXPECT_FALSE(inMap(shot));
    EXPECT_TRUE(board_->delayPops().empty());
    EXPECT_TRUE(board_->docks().empty());
}

TEST_F(Docking, AGroupPopsInWavesFromTheShotAt017SecondsAndSevenHundredthsAWave) {
    makeBoard();
    Bubble* a = place(Bubble::Blue, 4, 3);
    Bubble* b = place(Bubble::Blue, 3, 3);
    Bubble* shot = dockAt(Bubble::Blue, 5, 3);
    // The result is dropped so that sounds from the set-up do not count in the comparison after
    // the dock update.
    sounds();
    board_->onDockUpdate(kFrame);
    EXPECT_EQ(sounds(), std::vector<int>({36}));
    // The order is the distance from the shot along the group, counted from 1. The delay is 0.17 s
    // plus 0.07 s for each later wave: 0.17, 0.24, and 0.31 for the third.
    EXPECT_EQ(shot->getPopOrder(), 1);
    EXPECT_EQ(a->getPopOrder(), 2);
    EXPECT_EQ(b->getPopOrder(), 3);  // the chain: three waves
    EXPECT_NEAR(shot->popDelayTime(), 0.17f, 1e-6f);
    EXPECT_NEAR(a->popDelayTime(), 0.24f, 1e-6f);
    // Members leave the grid as soon as the group is resolved, well before their pops start.
    for (Bubble* m : {shot, a, b}) EXPECT_FALSE(inMap(m));
    // 0.17 s is 10.2 frames: the shot starts on frame 11 and raises the owed drop searches.
    EXPECT_EQ(board_->getCheckDrop(), 0);
    // Ten frames are about 0.167 s, just short of 0.17 s, so the shot must still be waiting. One
    // more frame starts it, while the second wave is not due until frame 15.
    tick(10);
    EXPECT_TRUE(inList(board_->delayPops(), shot));
    tick(1);
    EXPECT_TRUE(inList(board_->pops(), shot));
    EXPECT_TRUE(inList(board_->delayPops(), a));
}

TEST_F(Docking, TheTwoNeighboursOfAShotPopTogetherOneWaveLater) {
    makeBoard();
    Bubble* left = place(Bubble::Blue, 4, 3);
    Bubble* right = place(Bubble::Blue, 6, 3);
    Bubble* shot = dockAt(Bubble::Blue, 5, 3);
    board_->onDockUpdate(kFrame);
    EXPECT_EQ(left->getPopOrder(), 2);
    EXPECT_EQ(right->getPopOrder(), 2);
    // Each frame in which pops start owes one drop search; the search itself spends it.
    board_->setCheckDrop(0);
    // -1 means not seen yet, so each variable keeps the first frame in which its bubble has left
    // the waiting list.
    int shotFrame = -1;
    int pairFrame = -1;
    for (int n = 1; n <= 30; ++n) {
        engine::Director::getInstance()->step(kFrame);
        board_->onDelayPopUpdate(kFrame);
        if (shotFrame < 0 && !inList(board_->delayPops(), shot)) shotFrame = n;
        if (pairFrame < 0 && !inList(board_->delayPops(), left)) {
            pairFrame = n;
            // The right neighbour must have left in the very frame the left one did, as both are
            // in wave 2.
            EXPECT_FALSE(inList(board_->delayPops(), right));
        }
    }
    EXPECT_EQ(shotFrame, 11);  // 0.17 s = 10.2 frames
    EXPECT_EQ(pairFrame, 15);  // 0.24 s = 14.4 frames
    // Three bubbles pop but in two different frames, and the count goes by frames, not bubbles.
    EXPECT_EQ(board_->getCheckDrop(), 2);
}

TEST_F(Docking, TooSmallAGroupKeepsItsBubblesAndLosesItsMarks) {
    makeBoard();
    Bubble* one = place(Bubble::Blue, 4, 3);
    Bubble* shot = dockAt(Bubble::Blue, 5, 3);
    sounds();
    board_->onDockUpdate(kFrame);
    // Gathering the group marks its members, so a group that turns out too small has to take the
    // marks off again.
    EXPECT_FALSE(one->getPopMark());
    EXPECT_FALSE(shot->getPopMark());
    EXPECT_TRUE(inMap(one));
    EXPECT_TRUE(inMap(shot));
    EXPECT_TRUE(board_->delayPops().empty());
    EXPECT_EQ(sounds(), std::vector<int>({35}));  // a miss
    EXPECT_EQ(gm_->getTipProp(), 1);
}

TEST_F(Docking, SixOrMorePlayTheBigSoundAndVirusesNeedFive) {
    struct Case {
        int kind;
        int members;  // the shot included
        bool pops;
        int sound;
    };
    // The pairs sit on both sides of each limit: 5 and 6 greens for the change of sound, 4 and 5
    // viruses for popping at all. The -1 is not compared, because that case does not pop.
    const Case cases[] = {
        {Bubble::Green, 3, true, 36}, {Bubble::Green, 5, true, 36}, {Bubble::Green, 6, true, 37},
        {Bubble::Viruses, 4, false, -1}, {Bubble::Viruses, 5, true, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        makeBoard();
        // The shot is the last member, so one fewer is placed, running left from it: six greens
        // fill x = 0 to 5 of row 3.
        for (int i = 1; i < c.members; ++i) place(c.kind, 5 - i, 3);
        dockAt(c.kind, 5, 3);
        sounds();
        board_->onDockUpdate(kFrame);
        const std::vector<int> played = sounds();
        EXPECT_EQ(board_->delayPops().empty(), !c.pops);
        if (c.pops) {
            // A Viruses shot is listed with its group only once.
            EXPECT_EQ(board_->delayPops().size(), static_cast<size_t>(c.members));
            EXPECT_EQ(played.front(), c.sound);
        }
        board_->removeFromParentAndCleanup(true);
        board_ = nullptr;
    }
}

TEST_F(Docking, AnIcedMemberStaysWithoutItsIceAndAClouddedOnePopsWithoutItsCloud) {
    makeBoard();
    // A seed under ice: the ice breaks and the seed stays, free to join a later group.
    Bubble* iced = place(Bubble::Red, 5, 3, Bubble::Ice);
    place(Bubble::Red, 4, 3);
    place(Bubble::Red, 3, 3);
    // The seed counts towards the three needed, which is why this returns true, yet it spends its
    // ice instead of popping. That leaves two bubbles in the pop list.
    EXPECT_TRUE(board_->clearSameBubbles(iced, false, false));
    EXPECT_TRUE(inMap(iced));
    EXPECT_FALSE(iced->getPopMark());
    EXPECT_EQ(iced->getWhatOn(), nullptr);
    EXPECT_EQ(board_->delayPops().size(), 2u);

    // A clouded neighbour of the docked shot loses its cloud at the touch and pops with it.
    Bubble* clouded = place(Bubble::Green, 6, 5, Bubble::Cloud);
    place(Bubble::Green, 7, 5);
    // The first part's two reds are still waiting to pop on this board, so the checks below look
    // for particular bubbles rather than the size of the list.
    Bubble* shot = dockAt(Bubble::Green, 5, 5);
    sounds();
    board_->onDockUpdate(kFrame);
    EXPECT_EQ(clouded->getWhatOn(), nullptr);
    EXPECT_TRUE(inList(board_->delayPops(), clouded));
    EXPECT_TRUE(inList(board_->delayPops(), shot));
    const std::vector<int> played = sounds();
    EXPECT_NE(std::find(played.begin(), played.end(), 38), played.end());
}

TEST_F(Docking, ATouchedSpecialPopsAndTheShotCountsAsMatchedWhateverItsGroup) {
    makeBoard();
    Bubble* bomb = place(Bubble::Bomb, 4, 3, Bubble::Cloud);
    Bubble* wood = place(Bubble::Wood3, 6, 3);
    Bubble* shot = dockAt(Bubble::Blue, 5, 3);
    board_->onDockUpdate(kFrame);
    EXPECT_TRUE(inList(board_->delayPops(), bomb));  // its cloud broke first
    EXPECT_EQ(bomb->getWhatOn(), nullptr);
    // Wood beside the shot loses one stage per touch and stays on the grid: Wood3 becomes Wood2
    // here.
    EXPECT_EQ(wood->getType(), Bubble::Wood2);
    EXPECT_TRUE(inMap(wood));
    EXPECT_TRUE(inMap(shot));  // a group of one does not pop
    // A hit needs a matched bubble and two pops waiting; one bomb is not enough.
    EXPECT_EQ(board_->getCombo(), 0);
}

TEST_F(Docking, AShotRecoloursAWitchOfAnotherColourAndHitsTheDevilOnOneOfItsOwn) {
    makeBoard();
    // The witch sits on a Gray bubble and keeps its own colour in its index. A blue shot therefore
    // meets the witch's colour without matching the bubble underneath.
    Bubble* red = place(Bubble::Gray, 4, 3, Bubble::Witch);
    red->getWhatOn()->setIndex(Bubble::Red);
    dockAt(Bubble::Blue, 5, 3);
    board_->onDockUpdate(kFrame);
    EXPECT_EQ(red->getWhatOn()->getIndex(), Bubble::Blue);

    Bubble* blue = place(Bubble::Gray, 4, 6, Bubble::Witch);
    blue->getWhatOn()->setIndex(Bubble::Blue);
    dockAt(Bubble::Blue, 5, 6);
    board_->onDockUpdate(kFrame);
    EXPECT_TRUE(board_->devilHits.empty());  // no devil on it: nothing happens
    EXPECT_EQ(blue->getWhatOn()->getIndex(), Bubble::Blue);

    // The same witch now carries the devil. The new shot docks on its other side, at (3, 6),
    // because the previous shot still occupies (5, 6).
    board_->devilWitch = blue->getWhatOn();
    dockAt(Bubble::Blue, 3, 6);
    board_->onDockUpdate(kFrame);
    EXPECT_EQ(board_->devilHits, std::vector<const Bubble*>({blue->getWhatOn()}));
}

TEST_F(Docking, ARainbowPopsASingleBubbleBesideItAfterTurningItIntoARainbow) {
    makeBoard();
    Bubble* green = place(Bubble::Green, 4, 3);
    Bubble* rainbow = dockAt(Bubble::Rainbow, 5, 3);
    board_->onDockUpdate(kFrame);
    EXPECT_TRUE(inList(board_->delayPops(), rainbow));
    ASSERT_TRUE(inList(board_->delayPops(), green));
    // The group of one pops together at its last pop delay (0.17 s) + 0.7 s = 0.87 s.
    tick(11);
    EXPECT_EQ(green->getType(), Bubble::Rainbow);
    // This reaches frame 51, or 0.85 s, still short of 0.87 s. As 0.87 s is 52.2 frames, the pop
    // starts on frame 53, two frames later.
    tick(40);
    EXPECT_TRUE(inList(board_->delayPops(), green));
    EXPECT_EQ(framesUntilPopping(green, 20), 2);  // frame 53: 0.883 s
}

TEST_F(Docking, ARainbowPopsAnIcedNeighbourWithItsIce) {
    makeBoard();
    Bubble* red = place(Bubble::Red, 4, 3, Bubble::Ice);
    dockAt(Bubble::Rainbow, 5, 3);
    sounds();
    board_->onDockUpdate(kFrame);
    // Unlike an iced bubble that seeds a colour group, which loses its ice and stays, this one
    // loses the ice and pops in the same touch.
    EXPECT_TRUE(inList(board_->delayPops(), red));
    EXPECT_EQ(red->getWhatOn(), nullptr);
    const std::vector<int> played = sounds();
    EXPECT_NE(std::find(played.begin(), played.end(), 58), played.end());
}

TEST_F(Docking, ALightningShotPopsTheSpecialsBesideItAndItselfNotTheColours) {
    makeBoard();
    Bubble* blue = place(Bubble::Blue, 4, 3);
    Bubble* missile = place(Bubble::Missile, 6, 3);
    Bubble* wood = place(Bubble::Wood2, 5, 2);
    Bubble* light = dockAt(Bubble::Light, 5, 3);
    board_->onDockUpdate(kFrame);
    // The lightning and the missile are the two waiting pops that make this a hit. The blue bubble
    // is left alone, and the wood loses a stage without joining the list.
    EXPECT_TRUE(inList(board_->delayPops(), light));
    EXPECT_TRUE(inList(board_->delayPops(), missile));
    EXPECT_TRUE(inMap(blue));
    EXPECT_EQ(wood->getType(), Bubble::Wood1);
    EXPECT_EQ(board_->getCombo(), 1);  // matched, with two pops waiting: a hit
}

TEST_F(Docking, AnInfectedShotIsAMissThenResolvedAgainAsAVirus) {
    // With the infected shot, four viruses make five, enough to pop, while three make four, which
    // is too few.
    for (const int others : {4, 3}) {
        SCOPED_TRACE(others);
        makeBoard();
        // Starting from 2 makes the reset visible, and the later combo of 1 shows counting began
        // again from 0.
        board_->setCombo(2);
        for (int i = 1; i <= others; ++i) place(Bubble::Viruses, 5 - i, 3);
        Bubble* shot = dockAt(Bubble::Blue, 5, 3);
        sounds();
        board_->onDockUpdate(kFrame);
        EXPECT_EQ(shot->getType(), Bubble::Viruses);
        EXPECT_TRUE(inList(board_->docks(), shot));
        EXPECT_EQ(board_->getCombo(), 0);  // the infection frame is a miss
        EXPECT_EQ(sounds().back(), 35);
        // Inactive for 0.3 s (18 frames), then resolved as a virus.
        for (int n = 0; n < 17; ++n) {
            engine::Director::getInstance()->step(kFrame);
            board_->onDockUpdate(kFrame);
        }
        EXPECT_TRUE(inList(board_->docks(), shot));
        for (int n = 0; n < 3; ++n) {
            engine::Director::getInstance()->step(kFrame);
            board_->onDockUpdate(kFrame);
        }
        EXPECT_TRUE(board_->docks().empty());
        if (others == 4) {
            EXPECT_EQ(board_->delayPops().size(), 5u);
            EXPECT_EQ(board_->getCombo(), 1);
        } else {
            EXPECT_TRUE(board_->delayPops().empty());
            EXPECT_TRUE(inMap(shot));
            EXPECT_EQ(shot->getType(), Bubble::Viruses);
        }
        board_->removeFromParentAndCleanup(true);
        board_ = nullptr;
    }
}

TEST_F(Docking, AShotStruckAndGivenBackDuringItsInfectionLeavesTheDockList) {
    makeBoard();
    place(Bubble::Viruses, 4, 3);
    Bubble* shot = dockAt(Bubble::Blue, 5, 3);
    board_->onDockUpdate(kFrame);
    ASSERT_TRUE(inList(board_->docks(), shot));
    // An arrow pops it meanwhile: it goes through the pop lists and back to its pool.
    board_->removeBubbleFromMap(shot);
    shot->returnToPool();
    board_->onDockUpdate(kFrame);
    EXPECT_TRUE(board_->docks().empty());
}

TEST_F(Docking, AThornPopsTheShotAfterATenthAndCountsAsAMiss) {
    makeBoard();
    board_->setCombo(3);
    place(Bubble::Thorn, 4, 3);
    // These two blues would complete a group of three with the shot. A single waiting pop shows
    // that the thorn ends the matter before colours are compared.
    place(Bubble::Blue, 6, 3);
    place(Bubble::Blue, 7, 3);
    Bubble* shot = dockAt(Bubble::Blue, 5, 3);
    board_->onDockUpdate(kFrame);
    EXPECT_TRUE(inList(board_->delayPops(), shot));
    EXPECT_EQ(board_->delayPops().size(), 1u);
    EXPECT_EQ(board_->getCombo(), 0);
    // A tenth of a second is six frames, sooner than the 0.17 s at which a matched shot starts.
    EXPECT_EQ(framesUntilPopping(shot, 10), 6);  // 0.1 s
}

TEST_F(Docking, AGroupSpreadsIntoBubblesOutOfReachButTheNeighbourChecksDoNot) {
    makeBoard();
    Bubble* far = place(Bubble::Blue, 4, 3);
    place(Bubble::Blue, 3, 3);
    // Taking a bubble off the active list puts it out of reach while it keeps its cell on the
    // grid. The group search goes by the grid and still finds it, but the check for specials skips
    // the bomb even though it touches the shot.
    board_->removeBubbleFromVector(far, board_->active());
    Bubble* bomb = place(Bubble::Bomb, 6, 3);
    board_->removeBubbleFromVector(bomb, board_->active());
    dockAt(Bubble::Blue, 5, 3);
    board_->onDockUpdate(kFrame);
    EXPECT_TRUE(inList(board_->delayPops(), far));
    EXPECT_FALSE(inList(board_->delayPops(), bomb));
}

}  // namespace
}  // namespace quorvane::test
