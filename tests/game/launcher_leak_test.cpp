// The launcher's first bubbles belong to it until it hands them on: set up a second time in a
// level (its game state asked for again), it gives back what it holds before it draws anew, so
// level after level played in one process leaves no bubble (and its picture) behind.
#include "core/root_object.h"
#include "level_board_fixture.h"

namespace quorvane::test {
namespace {

class LauncherLeak : public LevelBoard {};

TEST_F(LauncherLeak, LevelAfterLevelInOneProcessLeavesThePoolsFlat) {
    long flat = -1;
    for (int round = 0; round < 3; ++round) {
        for (int level : {950, 951, 952, 953, 954, 960}) {
            SCOPED_TRACE("level " + std::to_string(level) + ", round " + std::to_string(round));
            playLevel(level);
            Emitter* launcher = model_->getEmitter();
            Bubble* first = launcher->getBubbleOne();
            ASSERT_NE(first, nullptr);
            // The launcher's state once more: it sets itself up again.
            gm_->setGameState(game::Launcher);
            frames(20);
            EXPECT_NE(launcher->getBubbleOne(), nullptr);
            model_->removeFromParentAndCleanup(true);
            model_ = nullptr;
            frames(1);
            RootObject::clearPool(0);
            if (flat == -1) flat = RootObject::liveObjects();
            EXPECT_EQ(RootObject::liveObjects(), flat);
        }
    }
    EXPECT_EQ(flat, 0);
}

}  // namespace
}  // namespace quorvane::test
