// Before each shot the launcher re-rolls its bubbles into the colours left on the board once
// two or fewer remain; with three or more it leaves them as drawn.
#include <vector>

#include "level_board_fixture.h"

namespace quorvane::test {
namespace {

class LauncherColours : public LevelBoard {};

TEST_F(LauncherColours, TheNextBubbleTakesAColourLeftWhenTwoOrFewerRemain) {
    struct Case {
        std::vector<int> left;  // the colours the board reports, in turn
        bool recoloured;
    };
    const Case cases[] = {
        {{Bubble::Red, Bubble::Blue}, true},
        {{Bubble::Red}, true},
        {{Bubble::Red, Bubble::Blue, Bubble::Yellow}, false},  // three: the set is dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left.size());
        playLevel(950);
        // The shot leaves the cat's paws, as at a release.
        Bubble* shot = model_->getCat()->shootBubble(aimPoint(90.0f));
        ASSERT_NE(shot, nullptr);
        shot->returnToPool();
        Bubble* next = model_->getEmitter()->getBubbleOne();
        ASSERT_NE(next, nullptr);
        next->changeTo(Bubble::Green);
        gm_->clearLastTypeVt();
        for (int colour : c.left) gm_->addRemainTypes(colour);

        gm_->setGameState(game::LoadShot);
        frames(13);
        ASSERT_EQ(model_->getCat()->getBubble(), next);
        const int kind = next->getType();
        if (c.recoloured) {
            EXPECT_TRUE(kind == c.left.front() || kind == c.left.back()) << kind;
        } else {
            EXPECT_EQ(kind, Bubble::Green);
        }
        model_->removeFromParentAndCleanup(true);
        model_ = nullptr;
    }
}

}  // namespace
}  // namespace quorvane::test
