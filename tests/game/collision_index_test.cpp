// The collision query through the cell map answers exactly what a scan of every active
// bubble answers: the same bubbles in the same order, for hits and misses alike.
#include <cstdlib>

#include "board_fixture.h"
#include "game/random_fraction.h"

namespace quorvane::test {
namespace {

using CollisionIndex = BoardFixture;

float uniform(float lo, float hi) { return lo + static_cast<float>(randomFraction()) * (hi - lo); }

TEST_F(CollisionIndex, TheCellMapQueryEqualsTheFullScanOnTenThousandRandomShots) {
    std::srand(20261227);
    int hits = 0, misses = 0, shots = 0;
    const int kinds[] = {Bubble::Red, Bubble::Blue, Bubble::Bird, Bubble::Crystal, Bubble::Green};
    for (int round = 0; round < 10; ++round) {
        const GameType mode = round % 3 == 2 ? GameType::Sprite : GameType::Star;
        TestBoard* board = makeBoard(mode);
        engine::Node* parent = board->getBubbleParent();
        parent->setPosition(mode == GameType::Sprite ? gm_->getBubbleParentVec2()
                                                     : engine::Vec2(gm_->getGameRect().minX() - 36.8f, 1240.0f));
        if (mode == GameType::Sprite) parent->setRotation(uniform(0.0f, 360.0f));
        // A filled board: most cells taken, a few bubbles out of the active band, some shaken
        // off their cell centres by up to 15 px after the index was built.
        const int rows = 8 + round * 2;
        const int firstRow = mode == GameType::Sprite ? -rows / 2 : 0;
        std::vector<Bubble*> placed;
        for (int y = firstRow; y < firstRow + rows; ++y) {
            for (int x = mode == GameType::Sprite ? -6 : 0; x < gm_->checkRowType(y); ++x) {
                if (randomFraction() < 0.15) continue;
                Bubble* b = addBubble(kinds[randomIndex(5)], x, y, randomFraction() < 0.9);
                if (randomFraction() < 0.1) b->initOn(Bubble::Ice);
                placed.push_back(b);
            }
        }
        Bubble* shot = addShot(engine::Vec2(0.0f, 0.0f), 90.0f);
        std::vector<Bubble*> indexed;
        for (int i = 0; i < 1000; ++i, ++shots) {
            if (i == 500) {
                // Built on the first query; then the bubbles shake.
                for (Bubble* b : placed) {
                    b->setPosition(b->getPosition() + engine::Vec2(uniform(-15.0f, 15.0f), uniform(-15.0f, 15.0f)));
                }
            }
            const engine::Vec2 centre = parent->convertToWorldSpace(
                gm_->convertToPosition(randomIndex(13) - 1, firstRow + randomIndex(rows + 2) - 1, false));
            shot->setPosition(centre + engine::Vec2(uniform(-60.0f, 60.0f), uniform(-60.0f, 60.0f)));
            shot->setR(randomFraction() < 0.8 ? Bubble::detectR : Bubble::R);
            const bool skip = randomFraction() < 0.5;
            const std::vector<Bubble*> scanned = gm_->findCollisionBubbles(shot, board->getActiveBubbles(), skip);
            indexed.clear();
            board->findActiveCollisions(shot, skip, indexed);
            ASSERT_EQ(indexed, scanned) << "round " << round << " shot " << i;
            (scanned.empty() ? misses : hits) += 1;
        }
        board->removeFromParentAndCleanup(true);
        board_ = nullptr;
    }
    EXPECT_EQ(shots, 10000);
    EXPECT_GT(hits, 2000);
    EXPECT_GT(misses, 1000);
}

TEST_F(CollisionIndex, TheQueryFollowsTheBoardsChanges) {
    TestBoard* board = makeBoard(GameType::Star);
    Bubble* a = addBubble(Bubble::Red, 3, 2);
    Bubble* shot = addShot(worldOf(3, 2), 90.0f);
    std::vector<Bubble*> hits;
    board->findActiveCollisions(shot, false, hits);
    EXPECT_EQ(hits, (std::vector<Bubble*>{a}));
    // Removed through the board: no longer met.
    board->removeBubbleFromMap(a);
    hits.clear();
    board->findActiveCollisions(shot, false, hits);
    EXPECT_TRUE(hits.empty());
    // Entered in another cell through the board: met there.
    board->addBubbleToMap(a, Grid2D(5, 4), false);
    a->setPosition(gm_->convertToPosition(5, 4, false));
    shot->setPosition(worldOf(5, 4));
    board->findActiveCollisions(shot, false, hits);
    EXPECT_EQ(hits, (std::vector<Bubble*>{a}));
    // The whole query, with the ceiling and the walls behind it.
    IntersectInfo info;
    EXPECT_EQ(gm_->checkCollisionInfo(shot, &info, false), (std::vector<Bubble*>{a}));
}

}  // namespace
}  // namespace quorvane::test
