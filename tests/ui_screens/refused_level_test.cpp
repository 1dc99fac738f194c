// A level file that fails its check is refused at the level start screen as an unreadable one
// is: the heart spent on Play comes back, the screen stays and the log names file and member.
#include <string>
#include <vector>

#include "engine/log.h"
#include "level_screens_fixture.h"
#include "ui/level_ui.h"

namespace quorvane::test {
namespace {

class RefusedLevel : public LevelScreensFixture {};

TEST_F(RefusedLevel, PlayGivesTheHeartBackAndTheStartScreenStays) {
    std::vector<std::string> logged;
    const engine::LogSink previous = engine::setLogSink([&logged](const std::string& line) { logged.push_back(line); });
    manager->setSceneFlag(FarmFlag);
    setHearts(5, StateRunning);
    LevelUI* ui = openAs<LevelUI>(LevelFlag, "31");  // "shoot" is a string
    step(0.5f);
    ASSERT_TRUE(press("PlayBtn"));
    EXPECT_EQ(storage->getHeart()->amount, 4);
    step(1.6f);
    EXPECT_EQ(storage->getHeart()->amount, 5);
    EXPECT_EQ(ui->getUIState(), ReadyState);
    EXPECT_EQ(pushes(TransitionFlag), 0u);
    EXPECT_EQ(topUI(), ui);
    engine::setLogSink(previous);
    bool named = false;
    for (const std::string& line : logged) {
        named = named || (line.find("levels/level_31.json") != std::string::npos &&
                          line.find("\"shoot\" must be a whole number") != std::string::npos);
    }
    EXPECT_TRUE(named);
}

}  // namespace
}  // namespace quorvane::test
