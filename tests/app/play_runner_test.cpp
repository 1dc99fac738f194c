// `glimwick play`: its arguments and script lines, and whole runs from the boot to the level.
#include "app/play_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "data/storage_types.h"
#include "engine/file_utils.h"
#include "tests/support/app_fixture.h"

namespace quorvane::test {
namespace {

bool parse(std::vector<const char*> args, play::Options& options, std::string& error) {
    return play::parseArgs(static_cast<int>(args.size()), args.data(), options, error);
}

using testsupport::readAll;

// An empty folder under the writable path, for a run that must not see another run's save.
std::string freshSave(const std::string& name) {
    const std::string path = engine::FileUtils::getInstance().getWritablePath() + name + "/";
    std::system(("rm -rf '" + path + "'").c_str());
    ::mkdir(path.c_str(), 0700);
    return path;
}

std::string writeScript(const std::string& name, const std::string& text) {
    const std::string path = engine::FileUtils::getInstance().getWritablePath() + name;
    std::ofstream(path) << text;
    return path;
}

TEST(PlayArgs, BadArgumentsAreRefusedWithTheirReason) {
    struct Case {
        std::vector<const char*> args;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {{"--level", "0"}, "--level"},
        {{"--level", "7x"}, "--level"},
        {{"--level"}, "needs a value"},
        {{"--seed", "-1"}, "--seed"},
        {{"--max-frames", "0"}, "--max-frames"},
        {{"--max-frames", "99999999999999999999"}, "--max-frames"},
        {{"--auto", "--script", "shots.txt"}, "exclude"},
        {{"--fast"}, "unknown argument --fast"},
        {{"--level", "3", "--script", "/no/such/script"}, "cannot be read"},
        {{"--save", "/no/such/folder"}, "is not a folder"},
    };
    for (const Case& c : cases) {
        play::Options options;
        std::string error;
        EXPECT_FALSE(parse(c.args, options, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(PlayArgs, ALevelWithItsSeedFramesAndPlayer) {
    play::Options options;
    std::string error;
    ASSERT_TRUE(parse({"--level", "7", "--seed", "3", "--auto", "--max-frames", "1200"}, options, error)) << error;
    EXPECT_EQ(options.level, 7);
    EXPECT_EQ(options.seed, 3u);
    EXPECT_TRUE(options.automatic);
    EXPECT_EQ(options.maxFrames, 1200);
    EXPECT_FALSE(options.fromTitle);

    // Without a level: the main job, the title's tap into level 1 with the automatic player.
    play::Options job;
    ASSERT_TRUE(parse({}, job, error));
    EXPECT_TRUE(job.fromTitle);
    EXPECT_TRUE(job.automatic);
    EXPECT_EQ(job.level, 1);
}

class PlayScript : public testsupport::AppFixture {};

TEST_F(PlayScript, ABadLineIsNamedByItsNumber) {
    const std::string path = writeScript("bad-shots.txt", "90\n\n# a comment\nswap\nFireBall\n200\n");
    std::vector<play::ScriptStep> steps;
    std::string error;
    EXPECT_FALSE(play::readScript(path, steps, error));
    EXPECT_NE(error.find("line 6"), std::string::npos) << error;
    EXPECT_NE(error.find("\"200\""), std::string::npos) << error;

    const std::string good = writeScript("good-shots.txt", " 45.5 \nswap\nLightningBall\n");
    ASSERT_TRUE(play::readScript(good, steps, error)) << error;
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].kind, play::ScriptStep::Kind::Angle);
    EXPECT_FLOAT_EQ(steps[0].degrees, 45.5f);
    EXPECT_EQ(steps[1].kind, play::ScriptStep::Kind::Swap);
    EXPECT_EQ(steps[2].kind, play::ScriptStep::Kind::Prop);
    EXPECT_EQ(steps[2].prop, LightningBall);

    for (const char* line : {"0", "180", "nan", "inf", "90 degrees", "fireball", "1e3"}) {
        play::ScriptStep step;
        EXPECT_FALSE(play::parseScriptLine(line, step)) << line;
    }
    EXPECT_FALSE(play::readScript(writeScript("empty-shots.txt", "# nothing\n"), steps, error));
}

// Whole runs: each boots, plays and tears the game down again.
class PlayRun : public testsupport::AppFixture {
protected:
    int runPlay(play::Options options) {
        out = std::tmpfile();
        err = std::tmpfile();
        if (options.saveDir.empty()) options.saveDir = engine::FileUtils::getInstance().getWritablePath();
        const int code = play::run(options, out, err);
        printed = readAll(out);
        errors = readAll(err);
        std::fclose(out);
        std::fclose(err);
        return code;
    }
    // A test level of tests/app/fixtures played by the automatic player.
    int runTestLevel(int level, long maxFrames, const std::string& saveDir = std::string()) {
        addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/app/fixtures");
        play::Options options;
        options.level = level;
        options.automatic = true;
        options.maxFrames = maxFrames;
        options.saveDir = saveDir;
        return runPlay(options);
    }
    bool said(const std::string& text) const { return printed.find(text) != std::string::npos; }
    static std::string writeScriptFile() { return writeScript("golden-shots.txt", "90\n60\n120\n"); }

    std::FILE* out = nullptr;
    std::FILE* err = nullptr;
    std::string printed;
    std::string errors;
};

TEST_F(PlayRun, AMissingLevelExitsWithOneAndNamesItsFile) {
    play::Options options;
    options.level = 341;
    options.automatic = true;
    EXPECT_EQ(runPlay(options), play::kNoLevel);
    EXPECT_NE(errors.find("levels/level_341.json"), std::string::npos) << errors;
    EXPECT_FALSE(said("shows GameUI"));
}

TEST_F(PlayRun, AScriptedShotGoesThroughTheTouchPathAndTheFrameLimitEndsTheRun) {
    play::Options options;
    options.level = 2;
    options.script = {play::ScriptStep{}};  // one shot straight up
    options.maxFrames = 500;
    EXPECT_EQ(runPlay(options), play::kOutOfFrames);
    for (const char* line : {"shows MainUI (2)", "shows TransitionUI (18)", "shows GameUI (3)", "state 0 (set up)",
                             "state 12 (ready)", "shot 1: angle 90.0, landing cell (5, 5)",
                             "out of frames: 500 frames passed, 1 shots"}) {
        EXPECT_TRUE(said(line)) << line << "\n" << printed;
    }
}

TEST_F(PlayRun, TheMainJobTapsTheTitleIntoLevelOneAndConfirmsItsTutorial) {
    play::Options options;
    std::string error;
    ASSERT_TRUE(play::parseArgs(0, nullptr, options, error));
    options.maxFrames = 700;
    EXPECT_EQ(runPlay(options), play::kOutOfFrames);
    // The first level's guide waits for a tap on its dialog, which also shoots.
    for (const char* line : {"play level 1", "shows MainUI (2)", "shows GameUI (3)", "shows TutorialUI (46)",
                             "tutorial confirmed", "guide Intro step 1: tap on the dialog", "shot 1: guided at",
                             "guide Intro finished", "shot 2: angle"}) {
        EXPECT_TRUE(said(line)) << line << "\n" << printed;
    }
}

}  // namespace
}  // namespace quorvane::test

namespace quorvane::test {
namespace {

// A fixed seed and script give a fixed board after every shot, in every build. A change that
// alters these digests says why in its commit.
TEST_F(PlayRun, AFixedSeedAndScriptGiveTheGoldenBoardAfterEveryShot) {
    const std::vector<uint32_t> golden = {0x22701c85u, 0xcd85b472u, 0x2dd57e5fu};
    std::vector<uint32_t> first;
    std::vector<uint32_t> second;
    for (std::vector<uint32_t>* digests : {&first, &second}) {
        play::Options options;
        options.level = 2;
        options.seed = 5;
        std::string error;
        ASSERT_TRUE(play::readScript(writeScriptFile(), options.script, error)) << error;
        options.maxFrames = 1200;
        options.digests = digests;
        EXPECT_EQ(runPlay(options), play::kOutOfFrames);
    }
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, golden);
}

}  // namespace
}  // namespace quorvane::test

namespace quorvane::test {
namespace {

// Every shipped level builds its board, comes to the first shot and takes the automatic
// player's aim through the touch path.
TEST_F(PlayRun, EveryShippedLevelComesToItsFirstShot) {
    for (int level = 1; level <= 20; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        play::Options options;
        options.level = level;
        options.automatic = true;
        options.maxFrames = 700;
        std::vector<uint32_t> digests;
        options.digests = &digests;
        EXPECT_EQ(runPlay(options), play::kOutOfFrames);
        EXPECT_TRUE(said("state 12 (ready)")) << printed;
        EXPECT_GE(digests.size(), 1u) << printed;
    }
}

}  // namespace
}  // namespace quorvane::test

namespace quorvane::test {
namespace {

// A red shot with nothing red in reach and a blue one next: the player swaps, then shoots blue.
TEST_F(PlayRun, TheAutomaticPlayerSwapsWhenTheNextBubbleWouldJoinAGroup) {
    EXPECT_NE(runTestLevel(980, 700), play::kNoLevel);
    const size_t swap = printed.find("swap");
    const size_t shot = printed.find("shot 1:");
    ASSERT_NE(swap, std::string::npos) << printed;
    ASSERT_NE(shot, std::string::npos) << printed;
    EXPECT_LT(swap, shot);
    EXPECT_NE(printed.find("colour 0\n", shot), std::string::npos) << printed;
}

}  // namespace
}  // namespace quorvane::test

namespace quorvane::test {
namespace {

// A witch level whose only witch, with the devil on it, hangs in the middle of row 1 between two
// pairs of its possible colours: the preset shots give the witch its colour and then, in the
// first level, a shot of that colour, in the second a shot of another colour followed by one of
// the witch's. The player hits the devil with its first shot, swapping first in the second.
TEST_F(PlayRun, TheAutomaticPlayerHitsTheDevilBeforeJoiningAPair) {
    struct Case {
        int level;
        bool swaps;
    };
    for (const Case& c : {Case{981, false}, Case{982, true}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        EXPECT_EQ(runTestLevel(c.level, 2000, freshSave("devil-" + std::to_string(c.level))), play::kEnded);
        EXPECT_TRUE(said("result: won")) << printed;
        EXPECT_TRUE(said("1 shots used, goal 1/1")) << printed;
        const size_t shot = printed.find("shot 1:");
        ASSERT_NE(shot, std::string::npos) << printed;
        EXPECT_EQ(printed.rfind("swap\n", shot) != std::string::npos, c.swaps) << printed;
    }
}

// The automatic player wins every shipped level for at least one of the seeds 1 to 10; a level
// it cannot win is a content fault or a fault in the player.
TEST_F(PlayRun, TheAutomaticPlayerWinsEveryShippedLevelForSomeSeed) {
    for (int level = 1; level <= 20; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        bool won = false;
        std::string last;
        for (unsigned seed = 1; seed <= 10 && !won; ++seed) {
            play::Options options;
            options.level = level;
            options.seed = seed;
            options.automatic = true;
            options.maxFrames = 60000;
            // Each run on a save of its own, as a player who meets the level from the map: wins
            // recorded by earlier runs would make it the next level to win, with its guides.
            options.saveDir = freshSave("win-" + std::to_string(level) + "-" + std::to_string(seed));
            EXPECT_EQ(runPlay(options), play::kEnded);
            won = said("result: won");
            last = printed.substr(printed.rfind("glimwick: frame"));
        }
        EXPECT_TRUE(won) << last;
    }
}

}  // namespace
}  // namespace quorvane::test

namespace quorvane::test {
namespace {

TEST(PlayArgs, FromTheStartScreenNeedsALevel) {
    play::Options options;
    std::string error;
    EXPECT_FALSE(parse({"--from-start", "--auto"}, options, error));
    EXPECT_NE(error.find("--from-start needs --level"), std::string::npos) << error;

    play::Options given;
    ASSERT_TRUE(parse({"--level", "7", "--from-start", "--auto"}, given, error)) << error;
    EXPECT_TRUE(given.fromStart);
    EXPECT_FALSE(given.fromTitle);
    EXPECT_EQ(given.level, 7);
}

// From the level start screen to the screen the level ends on; the road's levels are small
// fixtures whose one shot straight up wins (level 7) or spends the last shot (level 12).
class PlayFromStart : public PlayRun {
protected:
    void SetUp() override {
        PlayRun::SetUp();
        addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/app/fixtures/road");
    }
    int runFromStart(int level) {
        play::Options options;
        options.level = level;
        options.fromStart = true;
        options.script = {play::ScriptStep{}};  // straight up
        options.maxFrames = 3000;
        options.saveDir = freshSave("from-start-" + std::to_string(level));
        return runPlay(options);
    }
    // The lines appear in this order; the first missing or misplaced one is named.
    void expectInOrder(const std::vector<std::string>& lines) const {
        size_t at = 0;
        for (const std::string& text : lines) {
            const size_t found = printed.find(text, at);
            ASSERT_NE(found, std::string::npos) << "\"" << text << "\" missing or out of order\n" << printed;
            at = found + text.size();
        }
    }
};

TEST_F(PlayFromStart, AWonLevelGoesOnThroughTheTallyToTheSuccessScreen) {
    EXPECT_EQ(runFromStart(7), play::kEnded);
    expectInOrder({"shows MainUI (2)", "shows LevelUI (15)", "play on the start screen of level 7",
                   "shows TransitionUI (18)", "shows GameUI (3)", "shot 1: angle 90.0", "result: won",
                   "shows StatsScoreUI (10)", "shows SucUI (11)", "ends on SuccessUI (11): 3 stars"});
    EXPECT_FALSE(said("RelifeUI")) << printed;
    EXPECT_FALSE(said("FailUI")) << printed;
    EXPECT_FALSE(said("shot 2:")) << printed;
}

TEST_F(PlayFromStart, ALostLevelDeclinesTheReviveAndEndsOnTheFailScreen) {
    EXPECT_EQ(runFromStart(12), play::kEnded);
    // The offer opens in the frame that decides the result, the fail screen in the frame of the tap.
    expectInOrder({"shows LevelUI (15)", "play on the start screen of level 12", "shows GameUI (3)",
                   "shot 1: angle 90.0", "shows RelifeUI (13)", "result: lost", "shows FailUI (9)",
                   "ends on FailUI (9): failure 1 of the level"});
    EXPECT_TRUE(said("revive declined")) << printed;
    EXPECT_FALSE(said("StatsScoreUI")) << printed;
    EXPECT_FALSE(said("SucUI")) << printed;
}

TEST_F(PlayFromStart, ALevelThatCannotBeLoadedLeavesTheStartScreenAndExitsWithOne) {
    EXPECT_EQ(runFromStart(341), play::kNoLevel);
    EXPECT_NE(errors.find("levels/level_341.json cannot be loaded"), std::string::npos) << errors;
    expectInOrder({"shows LevelUI (15)", "play on the start screen of level 341"});
    EXPECT_FALSE(said("TransitionUI")) << printed;
    EXPECT_FALSE(said("shows GameUI")) << printed;
}

}  // namespace
}  // namespace quorvane::test

namespace quorvane::test {
namespace {

// Two red bubbles under the ceiling with a stone hanging from one: the red shot that joins them
// pops three (itself included) and lets the stone fall, and the settled line counts each apart.
TEST_F(PlayRun, ASettledShotCountsItsPopsAndItsDropsApart) {
    runTestLevel(983, 900);
    EXPECT_TRUE(said("shot 1 settled: 3 popped, 1 dropped, score")) << printed;
}

}  // namespace
}  // namespace quorvane::test
