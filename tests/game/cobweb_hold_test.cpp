// A bubble under a cobweb holds as a bubble of row 0 does: the drop search keeps what hangs
// from it and lets a group that hangs from nothing fall.
#include "level_board_fixture.h"

namespace quorvane::test {
namespace {

class CobwebHold : public LevelBoard {};

TEST_F(CobwebHold, AGroupHangingFromACobwebStaysWhileOneHangingFromNothingFalls) {
    startLevel(962);
    frames(91);
    const Grid2D held[] = {{5, 3}, {5, 4}, {6, 4}, {5, 5}};
    const Grid2D loose[] = {{1, 3}, {1, 4}, {2, 4}};
    for (const Grid2D& cell : held) ASSERT_NE(model_->findBubbleFromMap(cell), nullptr);
    for (const Grid2D& cell : loose) ASSERT_NE(model_->findBubbleFromMap(cell), nullptr);

    // One tick of the board runs the owed drop search.
    model_->markCheckDrop(1);
    model_->onUpdate(kFrame);
    for (const Grid2D& cell : held) EXPECT_NE(model_->findBubbleFromMap(cell), nullptr) << cell.x << "," << cell.y;
    for (const Grid2D& cell : loose) EXPECT_EQ(model_->findBubbleFromMap(cell), nullptr) << cell.x << "," << cell.y;
    EXPECT_EQ(model_->getDropBubbles().size(), 3u);
    EXPECT_EQ(model_->getLowestY(), 5);
}

}  // namespace
}  // namespace quorvane::test
