#include <gtest/gtest.h>

#include <cmath>

#include "board_fixture.h"

namespace quorvane::test {
namespace {

using engine::Vec2;

constexpr float kDeg = 0.017453292f;

// A board of the usual kind resting at its start height.
class Collision : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        makeBoard(GameType::Star);
        board_->getBubbleParent()->setPosition(gm_->getGameRect().minX() - 36.8f, 1240.0f);
    }

    // A shot below cell (x, y), `gap` pixels further than touching distance.
    Bubble* shotBelow(int x, int y, float gap, float degrees = 90.0f) {
        const Vec2 c = worldOf(x, y);
        return addShot(Vec2(c.x, c.y - (Bubble::R + Bubble::detectR + gap)), degrees);
    }
};

TEST_F(Collision, BubblesComeBeforeTheCeilingAndTheWalls) {
    Bubble* rightmost = addBubble(Bubble::Red, 10, 2);
    Bubble* top = addTop(9);
    addBubble(Bubble::Blue, 10, 0, false);
    const Vec2 c = worldOf(10, 2);
    // Touching the right wall and the bubble in one step: only the bubble counts.
    Bubble* shot = addShot(Vec2(c.x + 20.0f, c.y - 30.0f), 60.0f);
    ASSERT_GT(shot->getWorldPosition().x + shot->getR(), gm_->getGameRect().maxX());
    IntersectInfo info;
    std::vector<Bubble*> hits = gm_->checkCollisionInfo(shot, &info, false);
    ASSERT_EQ(hits, std::vector<Bubble*>{rightmost});
    EXPECT_EQ(info.wall, IntersectInfo::NoWall);
    EXPECT_EQ(info.radian, IntersectInfo::kNoRadian);

    // A bubble that is not active is not met; the ceiling is, and then no wall is tested.
    const Vec2 t = worldOf(9, -1);
    Bubble* high = addShot(Vec2(t.x + 30.0f, t.y - 30.0f), 60.0f);
    hits = gm_->checkCollisionInfo(high, &info, false);
    ASSERT_EQ(hits, std::vector<Bubble*>{top});
    EXPECT_EQ(info.wall, IntersectInfo::NoWall);
    EXPECT_EQ(info.radian, IntersectInfo::kNoRadian);

    // With neither, the walls: the record is reset first, whatever it held.
    info.wall = 42;
    info.bubble = rightmost;
    Bubble* free = addShot(Vec2(gm_->getGameRect().maxX() - 5.0f, 800.0f), 60.0f);
    EXPECT_TRUE(gm_->checkCollisionInfo(free, &info, false).empty());
    EXPECT_EQ(info.wall, IntersectInfo::RightWall);
    EXPECT_EQ(info.bubble, nullptr);
    EXPECT_EQ(info.hitPoint, kFarPoint);
}

TEST_F(Collision, TouchingAtExactlyTheSumOfTheRadiiCounts) {
    Bubble* b = addBubble(Bubble::Red, 5, 2);
    const Vec2 c = b->getWorldPosition();
    Bubble* shot = addShot(Vec2(c.x + 46.0f, c.y), 180.0f);
    ASSERT_EQ(shot->distance(b), 46.0f);
    IntersectInfo info;
    EXPECT_EQ(gm_->checkCollisionInfo(shot, &info, false).size(), 1u);
    shot->setPosition(c.x + 46.01f, c.y);
    EXPECT_TRUE(gm_->checkCollisionInfo(shot, &info, false).empty());
}

TEST_F(Collision, HitsComeInTheOrderOfTheActiveList) {
    Bubble* a = addBubble(Bubble::Red, 4, 2);
    Bubble* b = addBubble(Bubble::Blue, 5, 2);
    const Vec2 mid = (a->getWorldPosition() + b->getWorldPosition()) * 0.5f;
    Bubble* shot = addShot(mid - Vec2(0.0f, 25.0f), 90.0f);
    IntersectInfo info;
    const std::vector<Bubble*> expected = {a, b};
    EXPECT_EQ(gm_->checkCollisionInfo(shot, &info, false), expected);
}

TEST_F(Collision, TheAimProbePassesBreakableBubblesButARealShotStops) {
    Bubble* bird = addBubble(Bubble::Bird, 5, 4);
    Bubble* crystal = addBubble(Bubble::Crystal, 2, 4);
    Bubble* covered = addBubble(Bubble::Crystal, 8, 4);
    Bubble* cover = newBubble(Bubble::Cloud);
    covered->setWhatOn(cover);
    struct Case {
        Bubble* target;
        bool probePasses;
    };
    for (const Case& c : {Case{bird, true}, Case{crystal, true}, Case{covered, false}}) {
        const Grid2D cell = c.target->getGrid2D();
        Bubble* shot = shotBelow(cell.x, cell.y, -1.0f);
        IntersectInfo info;
        EXPECT_EQ(gm_->checkCollisionInfo(shot, &info, true).empty(), c.probePasses) << cell.x;
        EXPECT_EQ(gm_->checkCollisionInfo(shot, &info, false), std::vector<Bubble*>{c.target}) << cell.x;
    }
}

TEST_F(Collision, WallsReflectTheShotsDirection) {
    const engine::Rect rect = gm_->getGameRect();
    struct Case {
        GameType mode;
        Vec2 at;
        float degrees;
        int wall;
        float after;
    };
    const Case cases[] = {
        {GameType::Star, {rect.maxX() - 9.0f, 800}, 60.0f, IntersectInfo::RightWall, 120.0f},
        {GameType::Star, {rect.minX() + 9.0f, 800}, 120.0f, IntersectInfo::LeftWall, -300.0f},
        {GameType::Star, {rect.maxX() + 50.0f, 800}, 100.0f, IntersectInfo::RightWall, 80.0f},
        {GameType::Star, {400, rect.maxY() + 9.3f}, 60.0f, IntersectInfo::NoWall, -60.0f},
        {GameType::Star, {400, rect.maxY() + 9.1f}, 60.0f, IntersectInfo::NoWall, 60.0f},
        {GameType::Sprite, {400, rect.maxY() + 9.3f}, 60.0f, IntersectInfo::TopEdge, -60.0f},
        {GameType::Star, {400, 800}, 75.0f, IntersectInfo::NoWall, 75.0f},
        // Right before left, and either before the top.
        {GameType::Sprite, {rect.maxX() - 5.0f, rect.maxY() + 20.0f}, 45.0f, IntersectInfo::RightWall, 135.0f},
    };
    for (const Case& c : cases) {
        gm_->setGameType(c.mode);
        Bubble* shot = addShot(c.at, c.degrees);
        IntersectInfo info;
        gm_->checkCollisionWallInfo(shot, &info);
        EXPECT_EQ(info.wall, c.wall) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(info.radian, c.after * kDeg, 1e-4f) << c.at.x << "," << c.at.y;
    }
    // -300 degrees is the same direction as 60.
    EXPECT_NEAR(std::cos(-300.0f * kDeg), std::cos(60.0f * kDeg), 1e-5f);
}

TEST_F(Collision, AShotFromBelowOffersTheCellsInThePartsOrder) {
    Bubble* hit = addBubble(Bubble::Red, 5, 4);
    Bubble* shot = shotBelow(5, 4, -2.0f);
    std::vector<Grid2D> candidates;
    gm_->correctGrid2D(shot, hit, candidates);
    // Hit angle 270, back angle 270, then 300 and 240.
    const std::vector<Grid2D> expected = {{5, 5}, {5, 5}, {5, 5}, {4, 5}};
    EXPECT_EQ(candidates, expected);
    // Both cells are equally near: the earliest offered wins.
    EXPECT_TRUE(gm_->correctGrid2D(shot, std::vector<Bubble*>{hit}));
    EXPECT_EQ(shot->getGrid2D(), Grid2D(5, 5));
}

// Snapping on an unturned board reads the sector of 30 degrees the hit angle falls into from the
// offset between the two centres; it must offer the cells the angle itself gives, in the same
// order, all round the hit and on either side of each sector's edge.
TEST_F(Collision, TheCellsOfferedAreThoseOfTheHitAngleAllRoundAndAtEachSectorsEdge) {
    Bubble* hit = addBubble(Bubble::Red, 5, 4);
    const Vec2 c = hit->getWorldPosition();
    Bubble* shot = addShot(c, 100.0f);
    int offered = 0;
    for (int edge = 0; edge < 12; ++edge) {
        for (double off : {-1e-2, -1e-4, -1e-6, 0.0, 1e-6, 1e-4, 1e-2, 15.0}) {
            for (float distance : {30.0f, 45.0f, 46.0f}) {
                const double a = (30.0 * edge + off) * 3.14159265358979323846 / 180.0;
                shot->setPosition(c.x + distance * static_cast<float>(std::cos(a)),
                                  c.y + distance * static_cast<float>(std::sin(a)));
                // The angle as measured, and the cells one step away in its directions.
                const Vec2 from = shot->getWorldPosition();
                const float h = gm_->formatDegrees360(std::atan2(from.y - c.y, from.x - c.x) * 57.29578f);
                const float back = gm_->formatDegrees360(shot->getMoveRadian() * 57.29578f + 180.0f);
                std::vector<Grid2D> expected;
                for (float angle : {h, back, h + 30.0f, h - 30.0f}) {
                    const Grid2D cell = gm_->findGrid2DByDegrees(Grid2D(5, 4), angle, 1);
                    if (!gm_->isInvalidGrid2D(cell) && !board_->findBubbleFromMap(cell)) expected.push_back(cell);
                }
                std::vector<Grid2D> candidates;
                gm_->correctGrid2D(shot, hit, candidates);
                EXPECT_EQ(candidates, expected) << "edge " << 30 * edge << " + " << off << ", h " << h;
                offered += static_cast<int>(candidates.size());
            }
        }
    }
    EXPECT_EQ(offered, 12 * 8 * 3 * 4);
}

TEST_F(Collision, TheNearestCandidateWinsAndOnlyAStrictlyNearerOneReplacesIt) {
    Bubble* hit = addBubble(Bubble::Red, 5, 4);
    const Vec2 c = hit->getWorldPosition();
    // Slightly left of straight below: the down-left cell is nearer, though offered last.
    Bubble* shot = addShot(Vec2(c.x - 3.0f, c.y - 45.0f), 90.0f);
    EXPECT_TRUE(gm_->correctGrid2D(shot, std::vector<Bubble*>{hit}));
    EXPECT_EQ(shot->getGrid2D(), Grid2D(4, 5));
    shot->setPosition(c.x + 3.0f, c.y - 45.0f);
    EXPECT_TRUE(gm_->correctGrid2D(shot, std::vector<Bubble*>{hit}));
    EXPECT_EQ(shot->getGrid2D(), Grid2D(5, 5));
}

TEST_F(Collision, CandidatesOfEveryHitAreGatheredInHitOrder) {
    Bubble* left = addBubble(Bubble::Red, 4, 4);
    Bubble* right = addBubble(Bubble::Red, 5, 4);
    const Vec2 mid = (left->getWorldPosition() + right->getWorldPosition()) * 0.5f;
    // Between the two, below: both offer (4, 5), which is as near as can be.
    Bubble* shot = addShot(mid - Vec2(0.0f, 60.0f), 90.0f);
    std::vector<Grid2D> candidates;
    gm_->correctGrid2D(shot, left, candidates);
    const size_t fromLeft = candidates.size();
    gm_->correctGrid2D(shot, right, candidates);
    EXPECT_GT(candidates.size(), fromLeft);
    EXPECT_TRUE(gm_->correctGrid2D(shot, std::vector<Bubble*>{left, right}));
    EXPECT_EQ(shot->getGrid2D(), Grid2D(4, 5));
}

TEST_F(Collision, TakenAndOffBoardCellsAreNotOfferedButBreakableOnesAre) {
    Bubble* hit = addBubble(Bubble::Red, 5, 4);
    addBubble(Bubble::Blue, 5, 5);
    Bubble* shot = shotBelow(5, 4, -2.0f);
    std::vector<Grid2D> candidates;
    gm_->correctGrid2D(shot, hit, candidates);
    EXPECT_EQ(candidates, std::vector<Grid2D>{Grid2D(4, 5)});

    addBubble(Bubble::Bird, 4, 5);
    EXPECT_TRUE(gm_->correctGrid2D(shot, std::vector<Bubble*>{hit}));
    EXPECT_EQ(shot->getGrid2D(), Grid2D(4, 5));

    // At the left edge of an even row the left cells are off the board.
    Bubble* edge = addBubble(Bubble::Red, 0, 2);
    const Vec2 e = edge->getWorldPosition();
    Bubble* fromLeft = addShot(Vec2(e.x - 40.0f, e.y - 10.0f), 10.0f);
    candidates.clear();
    gm_->correctGrid2D(fromLeft, edge, candidates);
    for (const Grid2D& cell : candidates) EXPECT_FALSE(gm_->isInvalidGrid2D(cell)) << cell.x << "," << cell.y;
}

TEST_F(Collision, AStarAnswersItsOwnCell) {
    Bubble* star = addBubble(Bubble::Star, 3, 0);
    Bubble* shot = shotBelow(3, 0, -1.0f);
    std::vector<Grid2D> candidates;
    gm_->correctGrid2D(shot, star, candidates);
    EXPECT_EQ(candidates, std::vector<Grid2D>{Grid2D(3, 0)});
    EXPECT_TRUE(gm_->correctGrid2D(shot, std::vector<Bubble*>{star}));
    EXPECT_EQ(shot->getGrid2D(), Grid2D(3, 0));
    EXPECT_TRUE(gm_->correctGrid2D(shot, star));
    EXPECT_EQ(shot->getGrid2D(), Grid2D(3, 0));
}

TEST_F(Collision, WithEveryNeighbourTakenTheShotGetsTheInvalidCellAndFalse) {
    Bubble* hit = addBubble(Bubble::Red, 5, 4);
    for (const Grid2D& cell : gm_->findAroundGrid2D({5, 4}, 1, true)) addBubble(Bubble::Blue, cell.x, cell.y);
    Bubble* shot = shotBelow(5, 4, -2.0f);
    shot->updateGrid2D(Grid2D(1, 1));
    EXPECT_FALSE(gm_->correctGrid2D(shot, std::vector<Bubble*>{hit}));
    EXPECT_EQ(shot->getGrid2D(), Grid2D::INVALID);
    EXPECT_FALSE(gm_->correctGrid2D(shot, std::vector<Bubble*>{}));
    EXPECT_FALSE(gm_->correctGrid2D(shot, hit));
}

TEST_F(Collision, AJustTouchingShotSnapsByItsRealHitAngle) {
    Bubble* hit = addBubble(Bubble::Red, 5, 4);
    const Vec2 c = hit->getWorldPosition();
    Bubble* shot = addShot(Vec2(c.x, c.y - 46.0f), 90.0f);
    ASSERT_EQ(shot->distance(hit), 46.0f);
    // The overlap angle has nothing to give when the circles only touch.
    ASSERT_EQ(shot->collisionRadian(hit), Bubble::kStill);
    std::vector<Grid2D> candidates;
    gm_->correctGrid2D(shot, hit, candidates);
    const std::vector<Grid2D> expected = {{5, 5}, {5, 5}, {5, 5}, {4, 5}};
    EXPECT_EQ(candidates, expected);
}

TEST_F(Collision, ATurnedBoardMeasuresTheHitAngleInItsOwnFrame) {
    makeBoard(GameType::Sprite);
    engine::Node* node = board_->getBubbleParent();
    node->setPosition(405.0f, 900.0f);
    Bubble* hit = addBubble(Bubble::Red, 0, 0);
    // Turned half a turn, a shot below in the world comes from above in the board's frame.
    node->setRotation(180.0f);
    const Vec2 c = hit->getWorldPosition();
    Bubble* shot = addShot(Vec2(c.x, c.y - 45.0f), 90.0f);
    std::vector<Grid2D> candidates;
    gm_->correctGrid2D(shot, hit, candidates);
    ASSERT_EQ(candidates.size(), 4u);
    EXPECT_EQ(candidates[0], gm_->findGrid2D({0, 0}, ZDirection::UpLeft, 1));
    EXPECT_EQ(candidates[1], gm_->findGrid2D({0, 0}, ZDirection::DownRight, 1));
    // It docks in the board's upper row, on the shot's side of the board.
    EXPECT_TRUE(gm_->correctGrid2D(shot, std::vector<Bubble*>{hit}));
    EXPECT_EQ(shot->getGrid2D().y, -1);
    // Negative cells are on a turning board.
    for (const Grid2D& cell : candidates) EXPECT_FALSE(gm_->isInvalidGrid2D(cell));
}

TEST_F(Collision, TheOldSingleBubbleFormTriesTheSidesByTheHitsSide) {
    Bubble* hit = addBubble(Bubble::Red, 5, 4);
    Bubble* shot = shotBelow(5, 4, -2.0f);
    EXPECT_TRUE(gm_->correctGrid2D(shot, hit));
    EXPECT_EQ(shot->getGrid2D(), Grid2D(5, 5));
    // With the hit cell taken: back (also down-right) fails, then h - b = 0 tries h + 30
    // (still down-right) and then h - 30, down-left.
    addBubble(Bubble::Blue, 5, 5);
    EXPECT_TRUE(gm_->correctGrid2D(shot, hit));
    EXPECT_EQ(shot->getGrid2D(), Grid2D(4, 5));
    // A breakable bubble is not free for this form.
    addBubble(Bubble::Bird, 4, 5);
    shot->updateGrid2D(Grid2D(7, 7));
    EXPECT_FALSE(gm_->correctGrid2D(shot, hit));
    EXPECT_EQ(shot->getGrid2D(), Grid2D(7, 7));
}

TEST_F(Collision, NearestTestsPickTheNearestTouchingBubble) {
    Bubble* a = addBubble(Bubble::Red, 4, 4);
    Bubble* b = addBubble(Bubble::Blue, 5, 4);
    const Vec2 ca = a->getWorldPosition();
    Bubble* shot = addShot(Vec2(ca.x + 20.0f, ca.y - 40.0f), 90.0f);
    EXPECT_EQ(gm_->findCollisionNearestBubble(shot, {a, b}), a);
    EXPECT_EQ(gm_->findCollisionNearestBubble(shot, {}), nullptr);
    IntersectInfo info;
    gm_->checkBubbleIntersectInfo(shot, &info);
    EXPECT_EQ(info.bubble, a);
    EXPECT_EQ(info.wall, IntersectInfo::NoWall);

    // No active bubble touched: the goal stars are asked.
    Bubble* star = newBubble(Bubble::Star);
    star->setPosition(gm_->convertToPosition(2, 0, false));
    board_->getBubbleParent()->addChild(star);
    board_->putStar(star);
    const Vec2 cs = star->getWorldPosition();
    shot->setPosition(cs.x, cs.y - 40.0f);
    gm_->checkBubbleIntersectInfo(shot, &info);
    EXPECT_EQ(info.bubble, star);
}

TEST_F(Collision, CircleAndLineMeetInTwoPointsNearerFirst) {
    struct Case {
        Vec2 p1, p2;
        size_t count;
        Vec2 first;
    };
    const Vec2 centre(100, 100);
    const Case cases[] = {
        {{0, 100}, {300, 100}, 2, {90, 100}},   // through the centre from the left
        {{300, 100}, {0, 100}, 2, {110, 100}},  // from the right
        {{0, 110}, {300, 110}, 0, {}},          // tangent
        {{0, 120}, {300, 120}, 0, {}},          // miss
        {{100, 0}, {100, 50}, 2, {100, 90}},    // the line goes on past its points
        {{50, 50}, {50, 50}, 0, {}},            // no line
    };
    for (const Case& c : cases) {
        const std::vector<Vec2> points = gm_->circleIntersectLine(centre, 10.0f, c.p1, c.p2);
        ASSERT_EQ(points.size(), c.count) << c.p1.x << "," << c.p1.y;
        if (c.count) {
            EXPECT_NEAR(points[0].x, c.first.x, 1e-3f);
            EXPECT_NEAR(points[0].y, c.first.y, 1e-3f);
            EXPECT_EQ(gm_->circleFirstIntersectLine(centre, 10.0f, c.p1, c.p2), points[0]);
        } else {
            EXPECT_EQ(gm_->circleFirstIntersectLine(centre, 10.0f, c.p1, c.p2), kFarPoint);
        }
    }
    EXPECT_FLOAT_EQ(gm_->pointDistanceLine({3, 4}, {0, 0}, {10, 0}), 4.0f);
    EXPECT_FLOAT_EQ(gm_->pointDistanceLine({3, 4}, {0, 0}, {0, 0}), 5.0f);
    EXPECT_FLOAT_EQ(gm_->pointDistanceLine({-30, 4}, {0, 0}, {10, 0}), 4.0f);
}

TEST_F(Collision, TheLineFormFindsTheCellBesideTheFirstBubbleOrAWall) {
    Bubble* far = addBubble(Bubble::Red, 5, 2);
    Bubble* nearer = addBubble(Bubble::Blue, 5, 6);
    const Vec2 cn = nearer->getWorldPosition();
    const Vec2 from(cn.x, 400.0f);
    const Vec2 to(cn.x, 1400.0f);
    IntersectInfo info;
    gm_->checkIntersectInfo(from, to, &info);
    EXPECT_NEAR(info.hitPoint.x, cn.x, 1e-3f);
    EXPECT_NEAR(info.hitPoint.y, cn.y - Bubble::R, 1e-3f);
    // Straight below (270 degrees): the down-right neighbour.
    EXPECT_EQ(info.cellPoint, gm_->convertToPosition(gm_->findGrid2D({5, 6}, ZDirection::DownRight, 1), false));
    EXPECT_FLOAT_EQ(nearer->getScale(), 1.1f);
    EXPECT_FLOAT_EQ(far->getScale(), 1.0f);
    EXPECT_EQ(info.wall, IntersectInfo::NoWall);
    EXPECT_EQ(gm_->findNearestBubbleOnline(from, to), nearer);
    EXPECT_FLOAT_EQ(nearer->getScale(), 0.9f);
    const Vec2 q = gm_->findNearestProjectPoint(from, to);
    EXPECT_NEAR(q.y, cn.y - 400.0f, 1e-3f);

    // A line that meets no bubble crosses a wall.
    const engine::Rect rect = gm_->getGameRect();
    info.reset();
    const Vec2 a(rect.minX() + 100.0f, 500.0f);
    const Vec2 b(rect.minX() - 100.0f, 700.0f);
    gm_->checkIntersectInfo(a, b, &info);
    EXPECT_EQ(info.wall, IntersectInfo::LeftWall);
    EXPECT_NEAR(info.hitPoint.x, rect.minX(), 1e-3f);
    EXPECT_NEAR(info.hitPoint.y, 600.0f, 1e-3f);
    // From the line's direction (135 degrees) to the wall's (90): -45 degrees.
    EXPECT_NEAR(info.radian, -45.0f * kDeg, 1e-4f);
    EXPECT_EQ(gm_->findNearestProjectPoint(a, b), kFarPoint);
    EXPECT_EQ(gm_->findNearestBubbleOnline(a, b), nullptr);
}

TEST_F(Collision, PointSearchesUseTheBoardNodesSpace) {
    Bubble* a = addBubble(Bubble::Red, 4, 4);
    addBubble(Bubble::Blue, 8, 4);
    const Vec2 p = a->getPosition() + Vec2(70.0f, 10.0f);
    EXPECT_EQ(gm_->findCollisionBubbles(p), std::vector<Bubble*>{a});
    EXPECT_TRUE(gm_->findBubbleOnline(Vec2(0, 0), Vec2(1, 1)).empty());
}

}  // namespace
}  // namespace quorvane::test
