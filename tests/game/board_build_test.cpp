// Building a board from a level file: the timeline of the build, what each kind of level
// holds afterwards, the cells that covers claim, and the levels that cannot make a board.
#include <algorithm>

#include "engine/log.h"
#include "engine/skeletal_armature.h"
#include "game/box2d_layer.h"
#include "level_board_fixture.h"

namespace quorvane::test {
namespace {

using Build = LevelBoard;

TEST_F(Build, TheStepsComeOneAfterAnotherOnTheFrameClock) {
    startLevel(950);
    // t = 0: the cells, at once; nothing else yet.
    EXPECT_EQ(model_->getAllBubbles().size(), 16u);
    EXPECT_EQ(model_->getLowestY(), 3);
    EXPECT_TRUE(model_->getTopBubbles().empty());
    EXPECT_EQ(model_->getCat(), nullptr);
    struct Frame {
        int frame;  // 0.02 s steps land in the first frame that reaches them
        bool ceiling, cat, launcher;
    };
    const Frame timeline[] = {{1, false, false, false}, {2, true, false, false}, {3, true, true, false},
                              {4, true, true, true}};
    int at = 0;
    for (const Frame& f : timeline) {
        frames(f.frame - at);
        at = f.frame;
        EXPECT_EQ(model_->getTopBubbles().size(), f.ceiling ? 11u : 0u) << f.frame;
        EXPECT_EQ(model_->getStarBubbles().size(), f.ceiling ? 11u : 0u) << f.frame;
        EXPECT_EQ(model_->getTopLine() != nullptr, f.ceiling) << f.frame;
        EXPECT_EQ(model_->getCat() != nullptr, f.cat) << f.frame;
        EXPECT_EQ(model_->getEmitter() != nullptr, f.launcher) << f.frame;
        EXPECT_EQ(model_->getBox2dLayer() != nullptr, f.launcher) << f.frame;
        EXPECT_EQ(gm_->getPhysicsWorld() != nullptr, f.launcher) << f.frame;
    }
    // The launcher's first bubble, the active band and the actors' places.
    ASSERT_NE(model_->getEmitter()->getBubbleOne(), nullptr);
    EXPECT_EQ(model_->getActiveBubbles().size(), 16u);
    EXPECT_EQ(model_->getCat()->getLocalZOrder(), 45000);
    EXPECT_EQ(model_->getEmitter()->getLocalZOrder(), 46000);
    EXPECT_EQ(model_->getEmitter()->getTag(), 46000);
    EXPECT_EQ(model_->getBox2dLayer()->getLocalZOrder(), 50001);
    // The slide: state 1 only once 1.5 s have passed, the layer back at its place.
    EXPECT_EQ(model_->getPositionY(), -600.0f + 600.0f * 4.0f / 90.0f);
    frames(89 - at);
    EXPECT_EQ(gm_->getGameState(), game::SetUp);
    frames(1);
    EXPECT_EQ(gm_->getGameState(), game::Enter);
    EXPECT_FLOAT_EQ(model_->getPositionY(), 0.0f);
}

TEST_F(Build, ALevelWithoutCellsGivesTheCeilingAndTheStarsOnly) {
    startLevel(901);
    frames(91);
    EXPECT_TRUE(model_->getAllBubbles().empty());
    EXPECT_EQ(model_->getLowestY(), -1);
    EXPECT_EQ(model_->getTopBubbles().size(), 11u);
    ASSERT_EQ(model_->getStarBubbles().size(), 11u);
    // Every star's cell is empty, so every star is shown and counted.
    for (const Bubble* star : model_->getStarBubbles()) EXPECT_TRUE(star->isVisible());
    EXPECT_EQ(gm_->gameInfo.found, 11);
    EXPECT_EQ(gm_->gameInfo.shown, 11);
    // The board rests at its rest height with nothing to bring down.
    EXPECT_FLOAT_EQ(model_->getBubbleParent()->getPositionY(), 1440.0f - 200.0f);
}

TEST_F(Build, AStarLevelCountsTheStarsOfEmptyColumnsAndSetsUpItsCells) {
    startLevel(950);
    frames(3);
    int shown = 0;
    for (const Bubble* star : model_->getStarBubbles()) {
        const Grid2D cell = star->getGrid2D();
        EXPECT_EQ(cell.y, 0);
        EXPECT_EQ(star->getLocalZOrder(), 10000);
        EXPECT_EQ(star->isVisible(), model_->findBubbleFromMap(cell) == nullptr) << cell.x;
        shown += star->isVisible() ? 1 : 0;
    }
    EXPECT_EQ(shown, 5);
    EXPECT_EQ(gm_->gameInfo.found, 5);
    // The ceiling row: columns -1 to 9 of row -1, outside the cell map.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(model_->getTopBubbles()[i]->getGrid2D(), Grid2D(i - 1, -1));
    // An adder in a level file is worth 3 shots; a cloud over an empty cell shows a colour.
    EXPECT_EQ(model_->findBubbleFromMap(2, 2)->getAdd(), 3);
    Bubble* cloud = model_->findBubbleFromMap(6, 1);
    EXPECT_TRUE(cloud->isCloudOn());
    EXPECT_GE(cloud->getType(), Bubble::Blue);
    EXPECT_LE(cloud->getType(), Bubble::Red);
    // The line sits above row 0 in the board node.
    EXPECT_EQ(model_->getTopLine()->getParent(), model_->getBubbleParent());
    EXPECT_EQ(model_->getTopLine()->getPosition(), engine::Vec2(405.0f, 5.0f));
    EXPECT_EQ(model_->getTopLine()->getAnimation()->getLastAnimationName(), "idle");
}

TEST_F(Build, EachKindOfBubbleHoldsByItsRule) {
    struct Case {
        int level;
        Grid2D cell;
        bool holds;
    };
    const Case cases[] = {
        {950, {0, 0}, true},   // row 0
        {950, {0, 1}, false},  // row 1
        {950, {4, 3}, true},   // a cobweb holds wherever it is
        {950, {3, 2}, false},
        {952, {0, 0}, true},   // the elf of a turning board
        {952, {1, 0}, false},  // row 0 does not hold on a turning board
        {954, {1, 2}, true},   // a witch's neighbour
        {954, {5, 0}, true},
        {954, {3, 4}, false},
    };
    int loaded = -1;
    for (const Case& c : cases) {
        if (c.level != loaded) {
            if (model_) model_->removeFromParentAndCleanup(true);
            startLevel(c.level);
            loaded = c.level;
        }
        Bubble* b = model_->findBubbleFromMap(c.cell);
        if (!c.holds && !b) continue;
        ASSERT_NE(b, nullptr) << c.level << " " << c.cell.x << "," << c.cell.y;
        const auto& links = model_->getLinkBubbles();
        EXPECT_EQ(std::count(links.begin(), links.end(), b), c.holds ? 1 : 0) << c.level << " " << c.cell.x;
        EXPECT_EQ(b->getIsLink(), c.holds) << c.level << " " << c.cell.x;
    }
}

TEST_F(Build, ATurningBoardHasNoCeilingAndDoesNotMoveIn) {
    startLevel(952);
    EXPECT_EQ(model_->getSpriteBubble(), model_->findBubbleFromMap(0, 0));
    frames(91);
    EXPECT_TRUE(model_->getTopBubbles().empty());
    EXPECT_EQ(model_->getTopLine(), nullptr);
    EXPECT_TRUE(model_->getStarBubbles().empty());
    EXPECT_EQ(model_->getBubbleParent()->getPosition(), gm_->getBubbleParentVec2());
    EXPECT_EQ(model_->getLinkBubbles(), (GameModel::BubbleList{model_->getSpriteBubble()}));
    // All of a turning board is within reach.
    EXPECT_EQ(model_->getActiveBubbles().size(), model_->getAllBubbles().size());
}

TEST_F(Build, AnAnimalClaimsThreeCells) {
    startLevel(953);
    ASSERT_EQ(model_->getAnimalMap().size(), 2u);
    struct Case {
        Grid2D own, right, left;
        int kind;
    };
    const Case cases[] = {{{3, 1}, {4, 2}, {3, 2}, Bubble::GrandpaCat}, {{7, 1}, {8, 2}, {7, 2}, Bubble::GrandmaCat}};
    for (const Case& c : cases) {
        Bubble* cover = model_->findBubbleFromMap(c.own)->getWhatOn();
        ASSERT_NE(cover, nullptr);
        EXPECT_EQ(cover->getType(), c.kind);
        const GameModel::BubbleList expected = {model_->findBubbleFromMap(c.own), model_->findBubbleFromMap(c.right),
                                                model_->findBubbleFromMap(c.left)};
        EXPECT_EQ(model_->getAnimalMap().at(cover), expected);
        for (Bubble* b : expected) EXPECT_EQ(b->getWhatOn(), cover);
    }
}

TEST_F(Build, AWitchClaimsSevenCellsAndTheDevilVisitsLowRowsFirstThenLeftToRight) {
    startLevel(954);
    ASSERT_EQ(model_->getDevilMap().size(), 3u);
    const Grid2D order[] = {{2, 6}, {7, 6}, {2, 2}};
    ASSERT_EQ(model_->getWitchBubbles().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        Bubble* cover = model_->getWitchBubbles()[static_cast<size_t>(i)];
        EXPECT_EQ(cover->getGrid2D(), order[i]);
        const GameModel::BubbleList& claimed = model_->getDevilMap().at(cover);
        ASSERT_EQ(claimed.size(), 7u);
        // Its own bubble first, then the neighbours by direction.
        EXPECT_EQ(claimed[0], model_->findBubbleFromMap(order[i]));
        for (int d = 0; d < 6; ++d) {
            EXPECT_EQ(claimed[static_cast<size_t>(d) + 1],
                      model_->findBubbleFromMap(order[i], static_cast<ZDirection>(d), 1));
        }
        for (Bubble* b : claimed) {
            EXPECT_EQ(b->getWhatOn(), cover);
            EXPECT_TRUE(b->getIsLink());
        }
    }
}

TEST_F(Build, AWitchAlwaysChangesItsColourAndKeepsItWhenOnlyOneIsLeft) {
    // The witch cover starts with Index -1: any colour differs from it.
    for (int seed = 1; seed <= 20; ++seed) {
        std::srand(static_cast<unsigned>(seed));
        if (model_) model_->removeFromParentAndCleanup(true);
        startLevel(954);
        for (Bubble* cover : model_->getWitchBubbles()) {
            EXPECT_GE(cover->getIndex(), Bubble::Blue);
            EXPECT_LE(cover->getIndex(), Bubble::Red);
        }
        // Recoloured again it takes a colour other than its own.
        Bubble* cover = model_->getWitchBubbles().front();
        const int before = cover->getIndex();
        model_->changeWitchColor(cover);
        EXPECT_NE(cover->getIndex(), before) << seed;
    }
    // With a single colour left to draw from, the redraw gives up and keeps it.
    Bubble* cover = model_->getWitchBubbles().front();
    gm_->clearLastTypeVt();
    gm_->addRemainTypes(Bubble::Green);
    cover->setIndex(Bubble::Green);
    model_->changeWitchColor(cover);
    EXPECT_EQ(cover->getIndex(), Bubble::Green);
}

TEST_F(Build, LevelsWhoseCoversClaimMissingOrSharedCellsAreRejectedNamingTheCell) {
    std::vector<std::string> logged;
    const engine::LogSink previous = engine::setLogSink([&logged](const std::string& line) { logged.push_back(line); });
    struct Case {
        int level;
        const char* says;
    };
    const Case cases[] = {
        {955, "the witch at (2, 2) claims cell (1, 3), which holds no bubble"},
        {956, "two cell records for cell (1, 0)"},
        {957, "the animal at (3, 1) claims cell (3, 2), which holds no bubble"},
        {958, "the witch at (2, 2) claims cell (2, 1), which has a cover of its own"},
        {959, "claims cell (3, 2), which the cover at (2, 2) claims already"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(gm_->gotoGame(950));
        logged.clear();
        EXPECT_FALSE(gm_->gotoGame(c.level)) << c.level;
        EXPECT_EQ(gm_->getCurrentLevel(), 950);
        ASSERT_EQ(logged.size(), 1u) << c.level;
        EXPECT_NE(logged[0].find(c.says), std::string::npos) << logged[0];
    }
    engine::setLogSink(previous);
}

}  // namespace
}  // namespace quorvane::test
