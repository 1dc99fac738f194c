// Every shipped level, 1 to 340: it loads through the game's own path and the automatic player
// wins it within a few seeds, each game ending on its own (no board that stalls). The levels
// are checked in blocks, so that no test runs long.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/play_runner.h"
#include "engine/file_utils.h"
#include "tests/support/app_fixture.h"

namespace quorvane::test {
namespace {

using testsupport::readAll;

constexpr int kLevels = 340;
constexpr int kBlock = 20;
constexpr unsigned kSeeds = 20;

class LevelContent : public testsupport::AppFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        root = engine::FileUtils::getInstance().getWritablePath();
        save = root + "level-content-" + std::to_string(GetParam()) + "/";
        std::system(("rm -rf '" + save + "'").c_str());
        ASSERT_EQ(::mkdir(save.c_str(), 0700), 0) << save;
    }
    void TearDown() override {
        AppFixture::TearDown();
        std::system(("rm -rf '" + save + "'").c_str());
        engine::FileUtils::getInstance().setWritablePath(root);
    }

    // One game of `level` on a fresh save; the run's exit code, its lines in `printed`.
    int play(int level, unsigned seed) {
        std::system(("rm -rf '" + save + "'*").c_str());
        play::Options options;
        options.level = level;
        options.seed = seed;
        options.automatic = true;
        options.saveDir = save;
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        const int code = play::run(options, out, err);
        printed = readAll(out);
        std::fclose(out);
        std::fclose(err);
        return code;
    }

    std::string root;
    std::string save;
    std::string printed;
};

TEST_P(LevelContent, EachLevelOfTheBlockLoadsAndIsWonWithinTwentySeeds) {
    const int first = GetParam();
    for (int level = first; level < first + kBlock && level <= kLevels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        bool won = false;
        for (unsigned seed = 1; seed <= kSeeds && !won; ++seed) {
            // Not loaded is 1; out of frames (3) is a board that never comes to its result.
            const int code = play(level, seed);
            ASSERT_EQ(code, play::kEnded) << "seed " << seed << "\n"
                                          << printed.substr(printed.size() > 2000 ? printed.size() - 2000 : 0);
            ASSERT_NE(printed.find("result: "), std::string::npos) << "seed " << seed;
            won = printed.find("result: won") != std::string::npos;
        }
        EXPECT_TRUE(won) << "no win in " << kSeeds << " seeds";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelContent, ::testing::Range(1, kLevels + 1, kBlock),
                         [](const ::testing::TestParamInfo<int>& block) {
                             return "From" + std::to_string(block.param);
                         });

}  // namespace
}  // namespace quorvane::test
