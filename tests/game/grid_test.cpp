/*
 * Checks the arithmetic that ties grid cells to positions, directions, angles and screen
 * rectangles, nearly all of it through the game manager. Two layouts run through the tests: the
 * normal one, whose rows are 11 and 10 cells long and whose first cell lies half a cell inside the
 * origin, and the turning one of Sprite, centred on the origin and without edges. In both a cell
 * is 73.6 wide and 64 high, rows count downwards while y grows upwards, and odd rows sit half a
 * cell to the right. Some calls take the mode as an argument, others use the one set on the
 * manager, so tests of the latter kind set it first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "board_fixture.h"
#include "game/physics_tool.h"

namespace quorvane::test {
namespace {

using engine::Vec2;

class Grid : public BoardFixture {};

// Hex distance on the layout where odd rows sit half a cell right (both layouts do).
int hexDistance(const Grid2D& a, const Grid2D& b) {
    // Taking off the low bit makes the row even, so the halving is exact for negative rows too.
    // (5, 4) gives 5 - 2 = 3 and (4, 3) gives 4 - 1 = 3: the same slanted column in adjoining
    // rows.
    auto cube = [](const Grid2D& c) {
        const int x = c.x - (c.y - (c.y & 1)) / 2;
        return std::make_pair(x, c.y);
    };
    const auto [ax, az] = cube(a);
    const auto [bx, bz] = cube(b);
    const int dx = ax - bx;
    const int dz = az - bz;
    const int dy = -dx - dz;
    // The three differences add up to 0, and the largest is the number of steps. For (5, 4) and
    // (4, 3) they are 0, 1 and -1, so the distance is 1.
    return std::max({std::abs(dx), std::abs(dy), std::abs(dz)});
}

TEST_F(Grid, CellCentresFollowEachLayout) {
    struct Case {
        GameType mode;
        int x, y;
        float px, py;
    };
    // Star (0, 1) is 36.8 for the half cell, plus 36.8 for the odd row, so x is 73.6, and y is
    // -1.5 * 64 = -96. Sprite has no half cell at the start: (-2, -2) is -2 * 73.6 = -147.2 and 2
    // * 64 = 128.
    const Case cases[] = {
        {GameType::Star, 0, 0, 36.8f, -32.0f},       {GameType::Star, 0, 1, 73.6f, -96.0f},
        {GameType::Star, 10, 0, 772.8f, -32.0f},     {GameType::Star, 9, 1, 736.0f, -96.0f},
        {GameType::Witch, -1, -1, 0.0f, 32.0f},      {GameType::Sprite, 0, 0, 0.0f, 0.0f},
        {GameType::Sprite, 0, 1, 36.8f, -64.0f},     {GameType::Sprite, -1, -1, -36.8f, 64.0f},
        {GameType::Sprite, -2, -2, -147.2f, 128.0f},
    };
    for (const Case& c : cases) {
        const Vec2 p = gm_->convertToPosition(c.x, c.y, c.mode);
        EXPECT_NEAR(p.x, c.px, 1e-3f) << c.x << "," << c.y;
        EXPECT_NEAR(p.y, c.py, 1e-3f) << c.x << "," << c.y;
    }
}

TEST_F(Grid, EveryPointOfACellConvertsBackToThatCellInBothLayouts) {
    for (GameType mode : {GameType::Star, GameType::Sprite}) {
        // Negative rows and columns are included because the conversion has to round down there.
        // Cutting off towards zero would merge the cells on both sides of the origin.
        for (int y = -7; y <= 7; ++y) {
            for (int x = -6; x <= 14; ++x) {
                const Vec2 centre = gm_->convertToPosition(x, y, mode);
                EXPECT_EQ(gm_->convertToGrid(centre, mode), Grid2D(x, y)) << x << "," << y;
                // Anywhere inside the cell's rectangle around its centre.
                for (const Vec2 off : {Vec2(-36.7f, 0), Vec2(36.7f, 0), Vec2(0, -31.9f), Vec2(0, 31.9f),
                                       Vec2(-36.7f, -31.9f), Vec2(36.7f, 31.9f)}) {
                    EXPECT_EQ(gm_->convertToGrid(centre + off, mode), Grid2D(x, y))
                        << x << "," << y << " off " << off.x << "," << off.y;
                }
            }
        }
    }
    EXPECT_EQ(gm_->convertToGrid(Vec2(73.6f, -96.0f), GameType::Star), Grid2D(0, 1));
    // Row 0 has no shift, so cell 0 reaches from 0 to 73.6 and this point lies just inside its
    // right edge.
    EXPECT_EQ(gm_->convertToGrid(Vec2(73.59f, -32.0f), GameType::Star), Grid2D(0, 0));
}

TEST_F(Grid, RowLengthAndParityComeFromTheLowBit) {
    EXPECT_EQ(gm_->checkRowType(0), 11);
    EXPECT_EQ(gm_->checkRowType(1), 10);
    // In C++ -1 % 2 is -1, so a test for a remainder of 1 would take this row for an even one. The
    // low bit is 1 for negative odd rows as well.
    EXPECT_EQ(gm_->checkRowType(-1), 10);
    EXPECT_EQ(gm_->checkRowType(-2), 11);
    // Row -1 is odd, so its cells sit half a cell right like row 1.
    EXPECT_FLOAT_EQ(gm_->convertToPosition(0, -1, GameType::Star).x, gm_->convertToPosition(0, 1, GameType::Star).x);
}

TEST_F(Grid, PositionsWithTheBoardAddTheBoardNodesPlace) {
    makeBoard(GameType::Star);
    board_->getBubbleParent()->setPosition(100.0f, 1240.0f);
    const Vec2 p = gm_->convertToPosition(Grid2D(2, 3), true);
    // Row 3 is odd, so x is 36.8 + 36.8 + 2 * 73.6, which is three whole cells, added to the
    // node's 100.
    EXPECT_NEAR(p.x, 100.0f + 3 * 73.6f, 1e-3f);
    EXPECT_NEAR(p.y, 1240.0f - 3.5f * 64.0f, 1e-3f);
    EXPECT_EQ(gm_->convertToGrid(p, true), Grid2D(2, 3));
    const Vec2 world = gm_->convertToWorldPositionByBubbleParent(Vec2(10, -20));
    EXPECT_NEAR(world.x, 110.0f, 1e-3f);
    EXPECT_NEAR(world.y, 1220.0f, 1e-3f);
    const Vec2 back = gm_->convertToBubbleParentPosition(world);
    EXPECT_NEAR(back.x, 10.0f, 1e-3f);
    EXPECT_NEAR(back.y, -20.0f, 1e-3f);
}

TEST_F(Grid, StepsFollowTheRowParityOfEachRowPassed) {
    struct Case {
        Grid2D from;
        int dir, steps;
        Grid2D to;
    };
    // The x of a slanted step depends on the row it leaves. From (5, 4) three steps in direction 5
    // go to (4, 5), (4, 6) and (3, 7): x drops when leaving an even row and stays when leaving an
    // odd one. Counts of zero or less and directions outside 0 to 5 return the start.
    const Case cases[] = {
        {{5, 4}, 1, 1, {4, 3}},   {{5, 3}, 1, 1, {5, 2}},  {{5, 4}, 2, 2, {6, 2}},  {{5, 4}, 4, 2, {6, 6}},
        {{5, 4}, 5, 3, {3, 7}},   {{0, -1}, 4, 1, {1, 0}}, {{0, -1}, 5, 1, {0, 0}}, {{0, 0}, 1, 1, {-1, -1}},
        {{3, -3}, 2, 1, {4, -4}}, {{5, 4}, 0, 4, {1, 4}},  {{5, 4}, 3, 0, {5, 4}},  {{5, 4}, 3, -2, {5, 4}},
        {{5, 4}, 6, 1, {5, 4}},   {{5, 4}, -1, 3, {5, 4}}, {{5, 4}, 9, 3, {5, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gm_->findGrid2D(c.from, static_cast<ZDirection>(c.dir), c.steps), c.to)
            << c.from.x << "," << c.from.y << " dir " << c.dir << " x" << c.steps;
    }
}

TEST_F(Grid, CheckDirectionInvertsEveryNeighbourStep) {
    for (int y = -5; y <= 5; ++y) {
        for (int x = -3; x <= 12; ++x) {
            const Grid2D b(x, y);
            for (int d = 0; d < 6; ++d) {
                const Grid2D a = gm_->findGrid2D(b, static_cast<ZDirection>(d), 1);
                // The second cell is the one looked from: the answer is the direction that leads
                // from b to a.
                EXPECT_EQ(gm_->checkDirection(a, b), static_cast<ZDirection>(d)) << x << "," << y << " dir " << d;
                // Two steps away is no neighbour.
                EXPECT_EQ(gm_->checkDirection(gm_->findGrid2D(a, static_cast<ZDirection>(d), 1), b),
                          ZDirection::NotNeighbour);
            }
            EXPECT_EQ(gm_->checkDirection(b, b), ZDirection::NotNeighbour);
        }
    }
    EXPECT_EQ(gm_->checkDirection({4, 3}, {5, 4}), ZDirection::UpLeft);
    // On an even row the upper neighbours are (x - 1, y - 1) and (x, y - 1).
    EXPECT_EQ(gm_->checkDirection({6, 3}, {5, 4}), ZDirection::NotNeighbour);
}

TEST_F(Grid, AnglesFallIntoSixtyDegreeSectors) {
    struct Case {
        float degrees;
        ZDirection dir;
    };
    // A sector includes its lower bound and excludes its upper one, and Right lies across zero
    // from -30 to 30. Whole turns are dropped first: -1000 + 3 * 360 = 80, which is UpRight. The
    // last value is beyond a 32-bit int, so the angle must not pass through one.
    const Case cases[] = {
        {30.0f, ZDirection::UpRight},    {29.99f, ZDirection::Right},     {89.9f, ZDirection::UpRight},
        {90.0f, ZDirection::UpLeft},     {149.9f, ZDirection::UpLeft},    {150.0f, ZDirection::Left},
        {209.9f, ZDirection::Left},      {210.0f, ZDirection::DownLeft},  {270.0f, ZDirection::DownRight},
        {329.9f, ZDirection::DownRight}, {330.0f, ZDirection::Right},     {0.0f, ZDirection::Right},
        {359.99f, ZDirection::Right},    {-90.0f, ZDirection::DownRight}, {-30.0f, ZDirection::Right},
        {-30.5f, ZDirection::DownRight}, {-0.5f, ZDirection::Right},      {390.0f, ZDirection::UpRight},
        {810.0f, ZDirection::UpLeft},    {-1000.0f, ZDirection::UpRight}, {1.0e6f, ZDirection::DownRight},
        {-3.0e9f, ZDirection::DownLeft},
    };
    for (const Case& c : cases) EXPECT_EQ(gm_->convertDirectionByDegrees(c.degrees), c.dir) << c.degrees;
    // The small addition keeps the angle clear of the border at 90 degrees, where rounding in the
    // conversion could tip it to either side.
    EXPECT_EQ(gm_->convertDirectionByRadian(engine::kPi / 2 + 0.01f), ZDirection::UpLeft);
    // 95 degrees is UpLeft: from the even row 4 to (4, 3), then from the odd row 3 to (4, 2).
    EXPECT_EQ(gm_->findGrid2DByDegrees({5, 4}, 95.0f, 2), Grid2D(4, 2));
    EXPECT_EQ(gm_->findGrid2DByRadian({5, 4}, engine::kPi), Grid2D(4, 4));
}

TEST_F(Grid, NormalisedAnglesKeepTheirFraction) {
    struct Case {
        float in, out360, out180;
    };
    // The first range runs from 0 up to but not including 360, the second from -180 up to but not
    // including 180, so 180 itself comes out as -180. For 1.0e6 the rest after 2777 turns is 280,
    // and 280 - 360 = -80.
    const Case cases[] = {
        {359.5f, 359.5f, -0.5f},    {-0.5f, 359.5f, -0.5f},   {-360.5f, 359.5f, -0.5f},  {720.25f, 0.25f, 0.25f},
        {-360.0f, 0.0f, 0.0f},      {-30.0f, 330.0f, -30.0f}, {180.0f, 180.0f, -180.0f}, {179.5f, 179.5f, 179.5f},
        {-180.0f, 180.0f, -180.0f}, {1.0e6f, 280.0f, -80.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(gm_->formatDegrees360(c.in), c.out360) << c.in;
        EXPECT_FLOAT_EQ(gm_->formatDegrees180(c.in), c.out180) << c.in;
    }
    // Angles just below zero never come out as a whole turn.
    for (float tiny : {-1e-6f, -1e-10f, -360.00001f}) {
        const float a = gm_->formatDegrees360(tiny);
        EXPECT_GE(a, 0.0f) << tiny;
        EXPECT_LT(a, 360.0f) << tiny;
    }
}

TEST_F(Grid, RingsHoldSixNCellsInClockwiseOrder) {
    const std::vector<Grid2D> one = gm_->findAroundGrid2D({5, 4}, 1, false);
    // The ring starts at the left cell and goes up and over. Callers can rely on this order, not
    // just on the set of cells.
    const std::vector<Grid2D> expected = {{4, 4}, {4, 3}, {5, 3}, {6, 4}, {5, 5}, {4, 5}};
    EXPECT_EQ(one, expected);

    // The centres mix even and odd rows, and negative ones, because the neighbours' offsets differ
    // between them.
    for (const Grid2D centre : {Grid2D(5, 4), Grid2D(5, 3), Grid2D(0, -1), Grid2D(-2, -3)}) {
        for (int n = 1; n <= 5; ++n) {
            const std::vector<Grid2D> ring = gm_->findAroundGrid2D(centre, n, false);
            ASSERT_EQ(ring.size(), static_cast<size_t>(6 * n));
            EXPECT_EQ(ring.front(), gm_->findGrid2D(centre, ZDirection::Left, n));
            // A set of the same size as the ring proves that no cell occurs twice, at the corners
            // for instance.
            EXPECT_EQ(std::set<Grid2D>(ring.begin(), ring.end()).size(), ring.size());
            for (size_t i = 0; i < ring.size(); ++i) {
                EXPECT_EQ(hexDistance(ring[i], centre), n);
                // Each cell is next to the one before it, the last closing the ring.
                EXPECT_NE(gm_->checkDirection(ring[i], ring[(i + ring.size() - 1) % ring.size()]),
                          ZDirection::NotNeighbour);
            }
            // Clockwise on screen: the second cell lies up-right of the first.
            EXPECT_EQ(gm_->checkDirection(ring[1], ring[0]), ZDirection::UpRight);
        }
    }
    EXPECT_TRUE(gm_->findAroundGrid2D({5, 4}, 0, false).empty());
    EXPECT_TRUE(gm_->findAroundGrid2D({5, 4}, -2, false).empty());
}

TEST_F(Grid, RingsSkipCellsOffTheBoardOnlyWhenAsked) {
    // Of the six neighbours of (0, 0) four have a negative column or row. The two that remain keep
    // their order within the ring.
    const std::vector<Grid2D> corner = {{1, 0}, {0, 1}};
    EXPECT_EQ(gm_->findAroundGrid2D({0, 0}, 1, true), corner);
    EXPECT_EQ(gm_->findAroundGrid2D({0, 0}, 1, false).size(), 6u);
    // A turning board has no edges.
    gm_->setGameType(GameType::Sprite);
    EXPECT_EQ(gm_->findAroundGrid2D({0, 0}, 1, true).size(), 6u);
}

TEST_F(Grid, AllRingsAreConcatenatedFromRingOne) {
    const std::vector<Grid2D> all = gm_->findAllAroundGrid2D({5, 5}, 3, false);
    ASSERT_EQ(all.size(), 36u);
    // The rings hold 6, 12 and 18 cells, so the indices below 6 are ring one, those below 18 ring
    // two and the rest ring three.
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(hexDistance(all[i], {5, 5}), i < 6 ? 1 : (i < 18 ? 2 : 3));
    // A count of 0 is treated as 1 here, whereas findAroundGrid2D returns nothing for ring 0.
    EXPECT_EQ(gm_->findAllAroundGrid2D({5, 5}, 0, false), gm_->findAroundGrid2D({5, 5}, 1, false));
}

TEST_F(Grid, OnlyNormalBoardsHaveEdges) {
    EXPECT_FALSE(gm_->isInvalidGrid2D({10, 0}));
    // Column 10 exists in the 11 cells of an even row but not in the 10 of an odd one.
    EXPECT_TRUE(gm_->isInvalidGrid2D({10, 1}));
    EXPECT_FALSE(gm_->isInvalidGrid2D({9, 1}));
    EXPECT_TRUE(gm_->isInvalidGrid2D({-1, 0}));
    EXPECT_TRUE(gm_->isInvalidGrid2D(0, -1));
    EXPECT_TRUE(gm_->isInvalidGrid2D(Grid2D::INVALID));
    gm_->setGameType(GameType::Sprite);
    EXPECT_FALSE(gm_->isInvalidGrid2D({10, 1}));
    EXPECT_FALSE(gm_->isInvalidGrid2D(-5, -5));
    // isInvalid judges by the normal board's edges even while the turning mode is set, unlike
    // isInvalidGrid2D.
    EXPECT_TRUE(gm_->isInvalid({10, 1}));
}

TEST_F(Grid, AvailableCellsAreOnTheBoardAndEmptyOrBreakable) {
    makeBoard(GameType::Star);
    addBubble(Bubble::Red, 2, 2);
    addBubble(Bubble::Bird, 3, 2);
    EXPECT_TRUE(gm_->isAvailableGrid2D(1, 2, false));
    EXPECT_FALSE(gm_->isAvailableGrid2D(2, 2, true));
    EXPECT_FALSE(gm_->isAvailableGrid2D(3, 2, false));
    // The last argument lets a cell count as available when its bubble can be broken. That holds
    // for Bird but not for Red, and an edge still rules a cell out.
    EXPECT_TRUE(gm_->isAvailableGrid2D(3, 2, true));
    EXPECT_FALSE(gm_->isAvailableGrid2D(10, 1, false));
    EXPECT_TRUE(gm_->isHaveBubble(2, 2));
    EXPECT_FALSE(gm_->isHaveBubble({1, 2}));
}

TEST_F(Grid, PlayRectanglesFollowTheVisibleSize) {
    EXPECT_EQ(gm_->getGameRect(), engine::Rect(36.8f, 350.0f, 810.0f - 73.6f, 1090.0f));
    EXPECT_EQ(gm_->getRunRect(), engine::Rect(0.0f, 0.0f, 810.0f, 1440.0f + 73.6f));
    EXPECT_EQ(gm_->getVisibleRect(), engine::Rect(0.0f, 0.0f, 810.0f, 1440.0f));
    // A wider screen centres the play area.
    startScene(1000.0f, 1440.0f);
    // The play area stays 810 wide, so the rest is split into (1000 - 810) / 2 = 95 on either
    // side.
    EXPECT_FLOAT_EQ(gm_->getGameRect().minX(), 95.0f + 36.8f);
    EXPECT_FLOAT_EQ(gm_->getGameRect().maxX(), 95.0f + 810.0f - 36.8f);
}

TEST_F(Grid, RectangleTestsUseTheBubblesWorldCircle) {
    Bubble* b = addShot(Vec2(400, 800), 90.0f);
    b->setR(Bubble::R);
    EXPECT_FALSE(gm_->isOutRunRect(b));
    b->setPosition(-36.8f, 800.0f);  // touching the run rectangle from outside
    EXPECT_FALSE(gm_->isOutRunRect(b));
    b->setPosition(-36.9f, 800.0f);
    EXPECT_TRUE(gm_->isOutRunRect(b));
    // The lower edge of the circle is at 1550.6 - 36.8 = 1513.8, just above the rectangle's top at
    // 1513.6.
    b->setPosition(400.0f, 1440.0f + 73.6f + 37.0f);
    EXPECT_TRUE(gm_->isOutRunRect(b));

    struct Case {
        Vec2 p;
        bool out;
    };
    // Sideways the centre may go as far as the rectangle's edge, 36.8 or 773.2. Up and down the
    // whole circle has to fit, which gives 350 + 36.8 = 386.8 and 1440 - 36.8 = 1403.2 as limits.
    const Case cases[] = {{{400, 800}, false},    {{36.8f, 800}, false},   {{36.7f, 800}, true},
                          {{773.1f, 800}, false}, {{773.3f, 800}, true},   {{400, 386.9f}, false},
                          {{400, 386.7f}, true},  {{400, 1403.1f}, false}, {{400, 1403.3f}, true}};
    for (const Case& c : cases) {
        b->setPosition(c.p);
        EXPECT_EQ(gm_->isOutGameRect(b), c.out) << c.p.x << "," << c.p.y;
    }
    // The right edge of the circle is at -0.2 here, fully off the screen. At -36 it still shows by
    // 0.8.
    b->setPosition(-37.0f, 800.0f);
    EXPECT_TRUE(gm_->isOutVisibleRect(b));
    b->setPosition(-36.0f, 800.0f);
    EXPECT_FALSE(gm_->isOutVisibleRect(b));
}

TEST_F(Grid, TheBoardRisesToItsLowestRowButNeverBelowItsRest) {
    makeBoard(GameType::Star);
    gm_->setLowestVec2(Vec2(405, 820));
    gm_->setBubbleParentLowestVec2(Vec2(0, 1240));
    engine::Node* node = board_->getBubbleParent();
    struct Case {
        GameType mode;
        float y0;
        int lowestRow;
        float dy;
    };
    // The target height puts the centre of the lowest row on the line at 820, but is at least the
    // rest height 1240. Star row 10 needs 820 + 10.5 * 64 = 1492, a move of 252 from 1240. Row 2
    // needs just 980, so the rest height wins. Sprite rows lack the half cell: 820 + 640 = 1460, a
    // move of 220.
    const Case cases[] = {
        {GameType::Star, 1240, 10, 252},  // rows reach below the line: lift
        {GameType::Star, 1240, 2, 0},     // rows above the line: rest where it is
        {GameType::Star, 1400, 2, -160},  // back down to the rest height
        {GameType::Star, 1600, 14, 148},  // the lowest row lands on the line
        {GameType::Sprite, 1240, 10, 220}, {GameType::Sprite, 700, -1, 540},
    };
    for (const Case& c : cases) {
        gm_->setGameType(c.mode);
        node->setPosition(0.0f, c.y0);
        const Vec2 move = gm_->adjustBubbleParent(node, c.lowestRow);
        EXPECT_FLOAT_EQ(move.x, 0.0f);
        EXPECT_NEAR(move.y, c.dy, 1e-3f) << c.y0 << " row " << c.lowestRow;
    }
    // A board layer moved as a whole counts with it: world height is what matters.
    gm_->setGameType(GameType::Star);
    node->setPosition(0.0f, 1240.0f);
    board_->setPosition(0.0f, -600.0f);
    // The node's world height is 1240 - 600 = 640, and 1492 - 640 = 852.
    EXPECT_NEAR(gm_->adjustBubbleParent(node, 10).y, 852.0f, 1e-3f);
}

TEST_F(Grid, PhysicsWorldUsesThirtyTwoPixelsPerMetre) {
    EXPECT_FLOAT_EQ(PhysicsTool::pixelsToMeters(64.0f), 2.0f);
    EXPECT_FLOAT_EQ(PhysicsTool::metersToPixels(0.5f), 16.0f);
    const b2Vec2 m = PhysicsTool::pixelsToMeters(Vec2(32.0f, -96.0f));
    EXPECT_FLOAT_EQ(m.x, 1.0f);
    // The sign of y is kept: both worlds have y pointing up.
    EXPECT_FLOAT_EQ(m.y, -3.0f);
    const Vec2 p = PhysicsTool::metersToPixels(b2Vec2(1.5f, 2.0f));
    EXPECT_EQ(p, Vec2(48.0f, 64.0f));
    // The game manager's reset frees the singleton.
    PhysicsTool* tool = PhysicsTool::getInstance();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(PhysicsTool::getInstance(), tool);
    // tool dangles after this call and must not be used again. The static pointer is checked in
    // its place.
    gm_->onClear(false);
    EXPECT_EQ(PhysicsTool::_gInstance, nullptr);
}

}  // namespace
}  // namespace quorvane::test
