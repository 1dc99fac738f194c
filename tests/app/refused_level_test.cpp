// `glimwick play` on a level file that fails its check exits as on an unreadable one.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/play_runner.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "tests/support/app_fixture.h"

namespace quorvane::test {
namespace {

// Plays a level whose "mode" is refused and checks what the run leaves behind: its exit code, the
// text on the two streams it is given, and the engine log caught by a temporary sink.
class RefusedLevelRun : public testsupport::AppFixture {};

TEST_F(RefusedLevelRun, ExitsWithOneNamingTheFileAndTheMember) {
    addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/app/fixtures/refused");  // level 7: "mode" 9
    std::vector<std::string> logged;
    // The sink holds a reference to the local vector, so the previous one must be back before the
    // test returns.
    const engine::LogSink previous = engine::setLogSink([&logged](const std::string& line) { logged.push_back(line); });
    play::Options options;
    options.level = 7;
    options.automatic = true;
    options.saveDir = engine::FileUtils::getInstance().getWritablePath();
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // EXPECT, not ASSERT: a wrong code must still reach the closes and the sink's restoration
    // below.
    EXPECT_EQ(play::run(options, out, err), play::kNoLevel);
    const std::string errors = testsupport::readAll(err);
    const std::string printed = testsupport::readAll(out);
    std::fclose(out);
    std::fclose(err);
    engine::setLogSink(previous);
    EXPECT_NE(errors.find("levels/level_7.json"), std::string::npos) << errors;
    EXPECT_EQ(printed.find("shows GameUI"), std::string::npos) << printed;
    bool named = false;
    for (const std::string& line : logged) {
        // One log line must hold both the path and the bad value; two lines with one each do not
        // count.
        named = named || (line.find("levels/level_7.json") != std::string::npos && line.find("\"mode\" is 9") != std::string::npos);
    }
    EXPECT_TRUE(named);
}

}  // namespace
}  // namespace quorvane::test
