// A cover over several cells belongs to the bubble of its own cell: a wheel that carries one of
// the cells it claims moves that bubble alone, and that bubble's pop leaves the cover with its
// owner.
#include "level_board_fixture.h"

namespace quorvane::test {
namespace {

class CoverOwner : public LevelBoard {};

TEST_F(CoverOwner, AWheelCarryingACellOfAGrandpaCatLeavesTheCatWithItsOwnBubble) {
    playLevel(961);  // the cat at (3, 1) claims (3, 2) and (4, 2); a wheel at (5, 2) turns (4, 2)
    Bubble* owner = model_->findBubbleFromMap(3, 1);
    Bubble* claimed = model_->findBubbleFromMap(4, 2);
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(claimed, nullptr);
    Bubble* cover = owner->getWhatOn();
    ASSERT_NE(cover, nullptr);
    ASSERT_EQ(cover->getType(), Bubble::GrandpaCat);
    ASSERT_EQ(claimed->getWhatOn(), cover);

    ASSERT_TRUE(model_->wheelBubbleWork());
    frames(12);
    // Carried one step round the wheel, from its left to its upper left.
    ASSERT_EQ(model_->findBubbleFromMap(4, 1), claimed);
    EXPECT_EQ(claimed->getGrid2D(), Grid2D(4, 1));
    EXPECT_EQ(cover->getGrid2D(), Grid2D(3, 1));
    EXPECT_TRUE(owner->isRealOn());
    EXPECT_FALSE(claimed->isRealOn());
    EXPECT_EQ(cover->getParent(), owner);

    // The carried bubble pops: it goes back alone, the cat stays on its owner.
    model_->addBubbleToDelayPopVector(claimed, 0.0f, true, true);
    frames(90);
    EXPECT_FALSE(cover->isInPool());
    EXPECT_EQ(owner->getWhatOn(), cover);
    EXPECT_EQ(cover->getParent(), owner);
    EXPECT_EQ(cover->getGrid2D(), Grid2D(3, 1));
    const auto entry = model_->getAnimalMap().find(cover);
    ASSERT_NE(entry, model_->getAnimalMap().end());
    EXPECT_EQ(std::count(entry->second.begin(), entry->second.end(), owner), 1);
}

}  // namespace
}  // namespace quorvane::test
