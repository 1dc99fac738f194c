// The desktop run's road: the entry path boots through the boot screen to the title.
#include <gtest/gtest.h>

#include <vector>

#include "data/local_data.h"
#include "data/storage_data.h"
#include "scene/base_ui.h"
#include "scene/common_ui.h"
#include "scene/scene_manager.h"
#include "scene/singleton_scene.h"
#include "tests/support/app_fixture.h"

namespace quorvane::test {
namespace {

class DesktopRun : public testsupport::AppFixture {};

TEST_F(DesktopRun, BootsThroughTheBootScreenToTheTitle) {
    boot();
    step(5.0f);  // 300 frames, as `glimwick 300` steps them
    EXPECT_EQ(pushedFlags(), (std::vector<int>{LogoFlag, MainFlag}));
    EXPECT_EQ(poppedFlags(), std::vector<int>{LogoFlag});
    EXPECT_EQ(stackFlags(), std::vector<int>{MainFlag});
    ASSERT_NE(topUI(), nullptr);
    EXPECT_EQ(topUI()->getName(), "MainUI");
    EXPECT_TRUE(topUI()->isTouchAvailable());
    EXPECT_TRUE(LocalData::getInstance()->isComplete());
    EXPECT_TRUE(StorageData::getInstance()->isComplete());
    EXPECT_EQ(SceneManager::getInstance()->getSceneFlag(), MainFlag);
    ASSERT_NE(scene()->getCommonUI(), nullptr);
    EXPECT_FALSE(scene()->getCommonUI()->isVisible());
    shutdown();
    EXPECT_EQ(SceneManager::_gInstance, nullptr);
}

TEST_F(DesktopRun, GoingToTheBackgroundWhileBootingLosesNothing) {
    boot();
    stepFrames(25);  // loading the tables and the save
    toBackground();
    stepFrames(30);
    toForeground();
    step(5.0f);
    EXPECT_EQ(stackFlags(), std::vector<int>{MainFlag});
    EXPECT_TRUE(StorageData::getInstance()->isComplete());
}

}  // namespace
}  // namespace quorvane::test
