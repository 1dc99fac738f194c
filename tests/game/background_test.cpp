// The level background: the picture of the level's kind and its moves with the board.
#include "engine/image_view.h"
#include "engine/widget.h"
#include "game/game_background.h"
#include "level_board_fixture.h"

namespace quorvane::test {
namespace {

using Background = LevelBoard;

// The offsets checked are the prefab's own; the background node stays put. The slide in starts at
// -600 and takes 90 frames, so frame 45 sits at -300. Replay then lifts the prefab to 300 in 30
// frames, and gotoSuc() brings it back to 0 in another 30, passing 150 half way.
TEST_F(Background, ShowsThePictureOfTheLevelsKindAndSlidesInWithTheBoard) {
    gm_->setCurrentLevel(7);
    GameBackground* background = GameBackground::create();
    scene_->addChild(background, 0);
    background->initPrefab();
    engine::Node* prefab = background->getPrefab();
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(prefab->getParent(), background);
    auto* image = dynamic_cast<engine::ui::ImageView*>(engine::ui::findWidget(prefab, "Bg"));
    ASSERT_NE(image, nullptr);
    // The kind is read from the level data, so giving level 7 another kind does not break the
    // test.
    const std::string kind = StorageData::getInstance()->getLevel(7).type;
    EXPECT_EQ(background->getPicturePath(), "res/gameBg/Bg_" + kind + ".jpg");

    background->onInit();
    EXPECT_EQ(prefab->getPosition(), engine::Vec2(0.0f, -600.0f));
    frames(45);
    EXPECT_NEAR(prefab->getPositionY(), -300.0f, 1e-2f);
    frames(45);
    EXPECT_NEAR(prefab->getPositionY(), 0.0f, 1e-3f);
    background->onReplay();
    frames(30);
    EXPECT_NEAR(prefab->getPositionY(), 300.0f, 1e-3f);
    background->gotoSuc();
    frames(15);
    EXPECT_NEAR(prefab->getPositionY(), 150.0f, 1e-2f);
    frames(15);
    EXPECT_NEAR(prefab->getPositionY(), 0.0f, 1e-3f);
    background->removeFromParentAndCleanup(true);
}

TEST_F(Background, AnEmptyKindAsksForThePictureWithAnEmptyName) {
    GameBackground* background = GameBackground::create();
    scene_->addChild(background);
    // The level changes after create(), so the path has to come from the level that is current
    // when initPrefab() runs or later.
    gm_->setCurrentLevel(12345);
    background->initPrefab();
    EXPECT_EQ(background->getPicturePath(), "res/gameBg/Bg_.jpg");
    background->removeFromParentAndCleanup(true);
}

}  // namespace
}  // namespace quorvane::test
