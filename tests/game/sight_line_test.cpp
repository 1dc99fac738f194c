// The aim line: its fan, the spacing of its dots, the bounce off the walls, the landing
// marker, and the pooled dots.
#include <cmath>

#include "engine/sprite.h"
#include "level_board_fixture.h"

namespace quorvane::test {
namespace {

constexpr float kDegToRad = 0.017453292f;

class AimLine : public LevelBoard {
protected:
    void SetUp() override {
        LevelBoard::SetUp();
        makeBoard(GameType::Star);
        board_->getBubbleParent()->setPosition(gm_->getGameRect().minX() - kCellWidth / 2.0f, 1240.0f);
        line_ = SightLine::create();
        line_->initGuideLine(45);
        line_->extendLine(true);
        line_->setPosition(origin_);
        scene_->addChild(line_);
        held_ = newBubble(Bubble::Red);
    }
    void TearDown() override {
        line_->doClear();
        line_->removeFromParentAndCleanup(true);
        LevelBoard::TearDown();
    }
    float aim(float degrees) {
        const float a = degrees * kDegToRad;
        return line_->updateLine(origin_ + engine::Vec2(std::cos(a), std::sin(a)) * 200.0f, held_);
    }
    int shownDots() const {
        int n = 0;
        for (const SightNode* dot : line_->getDots()) n += dot->isVisible() ? 1 : 0;
        return n;
    }
    const engine::Vec2 origin_{405.0f, 280.0f};
    SightLine* line_ = nullptr;
    Bubble* held_ = nullptr;
};

TEST_F(AimLine, OnlyAimsStrictlyBetweenThirtyAndOneHundredFiftyDegrees) {
    struct Case {
        float degrees;
        bool aims;
    };
    const Case cases[] = {{29.9f, false}, {30.1f, true}, {90.0f, true}, {149.9f, true},
                          {150.1f, false}, {-90.0f, false}, {180.0f, false}};
    for (const Case& c : cases) {
        const float answer = aim(c.degrees);
        if (c.aims) {
            EXPECT_NEAR(answer, c.degrees * kDegToRad, 1e-4f) << c.degrees;
            EXPECT_TRUE(line_->isVisible()) << c.degrees;
        } else {
            EXPECT_EQ(answer, SightLine::kNoRadian) << c.degrees;
            EXPECT_FALSE(line_->isVisible()) << c.degrees;
            EXPECT_EQ(line_->getRadian(), SightLine::kNoRadian);
        }
    }
}

TEST_F(AimLine, DotsLie36Point8ApartFrom18Point4InTheHeldBubblesColour) {
    aim(90.0f);
    ASSERT_EQ(shownDots(), 45);
    for (size_t k = 0; k < line_->getDots().size(); ++k) {
        const SightNode* dot = line_->getDots()[k];
        EXPECT_NEAR(dot->getPositionY(), 18.4f + 36.8f * static_cast<float>(k), 1e-2f) << k;
        EXPECT_NEAR(dot->getPositionX(), 0.0f, 1e-3f) << k;
        EXPECT_EQ(dot->getColour(), Bubble::Red);
        EXPECT_EQ(dot->getPicture()->getPictureName(), "RedLineNode.png");
    }
    EXPECT_FALSE(line_->getProbe()->isVisible());
    // The short form shows 16; with no bubble held the dots keep their pictures.
    line_->extendLine(false);
    line_->updateLine(origin_ + engine::Vec2(0.0f, 100.0f), nullptr);
    EXPECT_EQ(shownDots(), 16);
    EXPECT_EQ(line_->getDots()[0]->getColour(), Bubble::Red);
}

TEST_F(AimLine, ThePathTurnsAtTheWallAndRunsOnMirrored) {
    aim(60.0f);
    const float wall = gm_->getGameRect().maxX();
    const std::vector<SightNode*>& dots = line_->getDots();
    size_t turn = 0;
    for (size_t k = 1; k < dots.size(); ++k) {
        const float x = line_->convertToWorldSpace(dots[k]->getPosition()).x;
        EXPECT_LE(x + Bubble::detectR, wall + 18.4f) << k;
        if (turn == 0 && dots[k]->getPositionX() < dots[k - 1]->getPositionX()) turn = k;
    }
    ASSERT_GT(turn, 2u);
    ASSERT_LT(turn + 1, dots.size());
    // Before the wall each step goes right and up; after it, left and up by the same amounts.
    const engine::Vec2 before = dots[turn - 2]->getPosition() - dots[turn - 3]->getPosition();
    const engine::Vec2 after = dots[turn + 1]->getPosition() - dots[turn]->getPosition();
    EXPECT_NEAR(after.x, -before.x, 1e-2f);
    EXPECT_NEAR(after.y, before.y, 1e-2f);
    EXPECT_NEAR(before.x, 36.8f * std::cos(60.0f * kDegToRad), 1e-2f);
}

TEST_F(AimLine, TheLineStopsWhereTheShotWouldDockAndMarksTheCell) {
    // A bubble straight above the line's origin, about 300 px up.
    const Grid2D cell = gm_->convertToGrid(origin_ + engine::Vec2(0.0f, 330.0f), true);
    Bubble* target = addBubble(Bubble::Blue, cell.x, cell.y);
    const engine::Vec2 centre = target->getWorldPosition();
    aim(std::atan2(centre.y - origin_.y, centre.x - origin_.x) / kDegToRad);
    Bubble* probe = line_->getProbe();
    ASSERT_TRUE(probe->isVisible());
    // The marker sits on a free cell next to the bubble, below it.
    const Grid2D landing = probe->getGrid2D();
    EXPECT_NE(gm_->checkDirection(landing, cell), ZDirection::NotNeighbour);
    EXPECT_EQ(board_->findBubbleFromMap(landing), nullptr);
    EXPECT_EQ(line_->convertToWorldSpace(probe->getPosition()), worldOf(landing.x, landing.y));
    // No dot beyond the contact.
    const float reach = centre.distance(origin_);
    for (const SightNode* dot : line_->getDots()) {
        if (dot->isVisible()) {
            EXPECT_LT(dot->getPosition().length(), reach) << dot->getPositionY();
        }
    }
    EXPECT_LT(shownDots(), 10);
    EXPECT_GT(shownDots(), 5);
}

// A bare crystal breaks under a shot, so the line passes through it to the bubble beyond; a
// crystal under a cover stops it as any bubble does.
TEST_F(AimLine, TheLinePassesThroughABareCrystalButNotACoveredOne) {
    const Grid2D far = gm_->convertToGrid(origin_ + engine::Vec2(0.0f, 500.0f), true);
    const Grid2D near = gm_->convertToGrid(origin_ + engine::Vec2(0.0f, 300.0f), true);
    ASSERT_LE(far.y + 2, near.y);  // rows apart: no cell lies next to both
    Bubble* beyond = addBubble(Bubble::Blue, far.x, far.y);
    Bubble* crystal = addBubble(Bubble::Crystal, near.x, near.y);
    ASSERT_TRUE(crystal->isBreakable());
    const engine::Vec2 target = beyond->getWorldPosition();
    const float degrees = std::atan2(target.y - origin_.y, target.x - origin_.x) / kDegToRad;
    aim(degrees);
    Bubble* probe = line_->getProbe();
    ASSERT_TRUE(probe->isVisible());
    EXPECT_NE(gm_->checkDirection(probe->getGrid2D(), far), ZDirection::NotNeighbour);
    EXPECT_EQ(gm_->checkDirection(probe->getGrid2D(), near), ZDirection::NotNeighbour);

    crystal->initOn(Bubble::Cloud);
    ASSERT_FALSE(crystal->isBreakable());
    aim(degrees);
    ASSERT_TRUE(probe->isVisible());
    EXPECT_NE(gm_->checkDirection(probe->getGrid2D(), near), ZDirection::NotNeighbour);
}

TEST_F(AimLine, AShotThatDocksAtTheLastDotHidesThatDotAndShowsTheMarker) {
    // Ten dots: the last is shown 18.4 + 9 x 36.8 = 349.6 px up. A bubble whose contact
    // distance (46 px) is first reached there stops the line in that same pass.
    line_->doClear();
    line_->initGuideLine(10);
    const Grid2D cell = gm_->convertToGrid(origin_ + engine::Vec2(0.0f, 390.0f), true);
    Bubble* target = addBubble(Bubble::Blue, cell.x, cell.y);
    const engine::Vec2 centre = target->getWorldPosition();
    const float distance = centre.distance(origin_);
    // Move the line so that the bubble stands 349.6 + 46 - 4 px away, straight up.
    const engine::Vec2 from = centre - engine::Vec2(0.0f, 349.6f + 46.0f - 4.0f);
    line_->setPosition(from);
    ASSERT_GT(distance, 0.0f);
    EXPECT_NEAR(line_->updateLine(from + engine::Vec2(0.0f, 100.0f), held_), 90.0f * kDegToRad, 1e-4f);
    EXPECT_TRUE(line_->getProbe()->isVisible());
    EXPECT_FALSE(line_->getDots()[9]->isVisible());
    EXPECT_EQ(shownDots(), 9);
}

TEST_F(AimLine, DotsComeFromTheirPoolDetachedAndFresh) {
    SightNode* dot = line_->getDots()[0];
    dot->changeType(Bubble::Blue);
    line_->doClear();
    EXPECT_TRUE(dot->isInPool());
    EXPECT_EQ(dot->getColour(), -1);
    EXPECT_EQ(dot->getPicture(), nullptr);
    // Another line reuses it: it leaves the old line, with a fresh picture.
    SightLine* other = SightLine::create();
    scene_->addChild(other);
    other->initGuideLine(45);
    EXPECT_EQ(dot->getParent(), other);
    ASSERT_NE(dot->getPicture(), nullptr);
    EXPECT_EQ(dot->getPicture()->getPictureName(), "NormalLineNode.png");
    EXPECT_EQ(line_->getChildrenCount(), 0u);
    // Asked for the colour it shows, a dot changes nothing; from none it always sets it.
    dot->changeType(Bubble::Green);
    engine::Sprite* picture = dot->getPicture();
    dot->changeType(Bubble::Green);
    EXPECT_EQ(dot->getPicture(), picture);
    EXPECT_EQ(picture->getPictureName(), "GreenLineNode.png");
    other->doClear();
    other->removeFromParentAndCleanup(true);
    line_->initGuideLine(45);
}

}  // namespace
}  // namespace quorvane::test
