// `glimwick play`: its arguments and script lines, and whole runs from the boot to the level.
#include "app/play_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "data/storage_data.h"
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
    // A plain file where the save folder would go: it cannot be made, whoever runs the test.
    const std::string notAFolder = engine::FileUtils::getInstance().getWritablePath() + "save-is-a-file";
    const std::string below = notAFolder + "/below";
    std::ofstream(notAFolder) << "x";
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
        {{"--save", notAFolder.c_str()}, "is not a folder"},
        {{"--save", below.c_str()}, "is not a folder"},
    };
    for (const Case& c : cases) {
        play::Options options;
        std::string error;
        EXPECT_FALSE(parse(c.args, options, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(PlayArgs, AMissingSaveFolderIsMade) {
    const std::string root = engine::FileUtils::getInstance().getWritablePath() + "made-save";
    std::filesystem::remove_all(root);
    const std::string folder = root + "/two/levels";
    play::Options options;
    std::string error;
    ASSERT_TRUE(parse({"--level", "3", "--save", folder.c_str()}, options, error)) << error;
    EXPECT_EQ(options.saveDir, folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    std::filesystem::remove_all(root);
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

// The launcher takes a shot only strictly between 30 and 150 degrees: an angle outside its fan
// is refused with its line when the script is read, not skipped during the run.
TEST_F(PlayScript, AnAngleOutsideTheLaunchersFanIsRefusedWithItsLine) {
    for (const char* angle : {"30", "150", "29.99", "150.01", "10", "175.5"}) {
        play::ScriptStep step;
        EXPECT_FALSE(play::parseScriptLine(angle, step)) << angle;
    }
    for (const char* angle : {"30.01", "149.99", "90"}) {
        play::ScriptStep step;
        EXPECT_TRUE(play::parseScriptLine(angle, step)) << angle;
    }
    std::vector<play::ScriptStep> steps;
    std::string error;
    EXPECT_FALSE(play::readScript(writeScript("fan-shots.txt", "# wide\n90\n170\n10\n"), steps, error));
    EXPECT_NE(error.find("line 3: \"170\""), std::string::npos) << error;
    EXPECT_NE(error.find("between 30 and 150"), std::string::npos) << error;
    play::Options options;
    const std::string path = writeScript("wide-shots.txt", "10\n170\n");
    EXPECT_FALSE(parse({"--level", "2", "--script", path.c_str()}, options, error));
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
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

// A run without --save plays on a fresh save in the system's temporary folder, and removes it.
TEST_F(PlayRun, ARunWithoutASaveFolderRemovesItsTemporarySave) {
    play::Options options;
    options.level = 2;
    options.script = {play::ScriptStep{}};
    options.maxFrames = 400;
    out = std::tmpfile();
    err = std::tmpfile();
    EXPECT_EQ(play::run(options, out, err), play::kOutOfFrames);
    printed = readAll(out);
    std::fclose(out);
    std::fclose(err);
    const std::string mark = "save in ";
    const size_t at = printed.find(mark);
    ASSERT_NE(at, std::string::npos) << printed;
    const size_t from = at + mark.size();
    const std::string folder = printed.substr(from, printed.find_first_of(" \n", from) - from);
    EXPECT_NE(folder.find("glimwick-play-"), std::string::npos) << folder;
    EXPECT_TRUE(said("shot 1: angle 90.0")) << printed;
    EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
    // Nothing made it again since.
    testsupport::AppFixture::resetAll();
    EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
}

// A shot a hair inside the fan's edge is still taken.
TEST_F(PlayRun, AScriptAngleAtTheEdgeOfTheFanIsTaken) {
    play::Options options;
    options.level = 2;
    std::string error;
    ASSERT_TRUE(play::readScript(writeScript("edge-shots.txt", "149.99999\n30.00001\n"), options.script, error))
        << error;
    options.maxFrames = 900;
    EXPECT_EQ(runPlay(options), play::kOutOfFrames);
    EXPECT_TRUE(said("shot 1: angle 150.0")) << printed;
    EXPECT_TRUE(said("shot 2: angle 30.0")) << printed;
    EXPECT_FALSE(said("not taken")) << printed;
}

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
// fixtures whose one shot straight up wins (levels 7 and 8) or spends the last shot (level 12).
class PlayFromStart : public PlayRun {
protected:
    void SetUp() override {
        PlayRun::SetUp();
        addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/app/fixtures/road");
    }
    // A fresh save on which every level before `level` was won, so that it is the next one.
    std::string saveAt(int level, const std::function<void(StorageData*)>& more = {}) {
        const std::string folder = freshSave("from-start-" + std::to_string(level));
        changeSave(folder, [level, &more](StorageData* storage) {
            for (int n = 1; n < level; ++n) storage->successLevel(n, false, 3);
            if (more) more(storage);
        });
        return folder;
    }
    int runFromStart(int level, const std::string& save) {
        play::Options options;
        options.level = level;
        options.fromStart = true;
        options.script = {play::ScriptStep{}};  // straight up
        options.maxFrames = 3000;
        options.saveDir = save;
        return runPlay(options);
    }
    int runFromStart(int level) { return runFromStart(level, saveAt(level)); }
    // The number after `label` in the first line holding `line`; -1 when there is none.
    int numberAfter(const std::string& line, const std::string& label) const {
        const size_t at = printed.find(line);
        if (at == std::string::npos) return -1;
        const size_t value = printed.find(label, at);
        const size_t end = printed.find('\n', at);
        if (value == std::string::npos || value > end) return -1;
        return std::atoi(printed.c_str() + value + label.size());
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
    // The result follows the tally: a win is recorded again as its last points come in.
    expectInOrder({"shows MainUI (2)", "shows LevelUI (15)", "play on the start screen of level 7",
                   "shows TransitionUI (18)", "shows GameUI (3)", "shot 1: angle 90.0", "shows StatsScoreUI (10)",
                   "shows SucUI (11)", "result: won", "ends on SuccessUI (11): 3 stars"});
    EXPECT_FALSE(said("RelifeUI")) << printed;
    EXPECT_FALSE(said("FailUI")) << printed;
    EXPECT_FALSE(said("shot 2:")) << printed;
    EXPECT_FALSE(said("not recorded")) << printed;
}

// The result line gives the score the level recorded last, the success screen's: level 8's one
// shot pops five of its top row, which wins, and the red bubbles still hanging beside them score
// as the win drops them.
TEST_F(PlayFromStart, TheResultOfAWonLevelIsTheScoreItRecordedLast) {
    ASSERT_EQ(runFromStart(8), play::kEnded);
    const int result = numberAfter("result: won", "score ");
    ASSERT_GT(result, 0) << printed;
    EXPECT_EQ(result, numberAfter("ends on SuccessUI", "score ")) << printed;
    // The last settled shot's score is where the win began.
    const size_t settled = printed.rfind("settled:", printed.find("result: won"));
    ASSERT_NE(settled, std::string::npos) << printed;
    const int atWin = std::atoi(printed.c_str() + printed.find("score ", settled) + 6);
    EXPECT_GT(result, atWin) << printed;
}

// A lost level earns no stars, whatever its star meter reached (level 13's one shot pops its 21
// bubbles and itself, two stars of its full score of 300 on the meter, and leaves the goal one
// short).
TEST_F(PlayFromStart, ALostLevelEndsWithNoStarsWhateverTheMeterShows) {
    EXPECT_EQ(runFromStart(13), play::kEnded);
    EXPECT_TRUE(said("result: lost, 0 stars, score 220, 1 shots used, goal 11/12")) << printed;
    EXPECT_TRUE(said("ends on FailUI (9)")) << printed;
}

// Only a level the player has reached opens its start screen; the refusal names the highest
// unlocked level. The plain run of such a level plays it and says that its result is not recorded.
TEST_F(PlayFromStart, ALockedLevelIsRefusedAndItsPlainRunSaysItsResultIsNotRecorded) {
    const std::string save = saveAt(4);
    EXPECT_EQ(runFromStart(7, save), play::kBadArgs);
    EXPECT_NE(errors.find("level 7 is not unlocked in this save; the highest unlocked level is 4"), std::string::npos)
        << errors;
    EXPECT_FALSE(said("LevelUI")) << printed;
    EXPECT_FALSE(said("result:")) << printed;

    play::Options options;
    options.level = 7;
    options.script = {play::ScriptStep{}};
    options.maxFrames = 3000;
    options.saveDir = save;
    EXPECT_EQ(runPlay(options), play::kEnded);
    EXPECT_TRUE(said(", not recorded: level 7 is not unlocked in this save (the highest unlocked level is 4)"))
        << printed;
    changeSave(save, [](StorageData* storage) {
        EXPECT_EQ(storage->getUnlockLevel(), 4);
        EXPECT_EQ(storage->getLevel(7).real_star, 0);
    });
}

TEST_F(PlayFromStart, NoHeartToPlayHasAnExitCodeOfItsOwn) {
    const std::string save = saveAt(7, [](StorageData* storage) {
        zone::Heart* heart = storage->getHeart();
        heart->amount = 0;
        heart->state = StateRunning;
        storage->resetHeartTimer(StorageData::kHeartRefillSeconds);
    });
    EXPECT_EQ(runFromStart(7, save), play::kNoHeart);
    EXPECT_NE(errors.find("no heart to play level 7"), std::string::npos) << errors;
    EXPECT_FALSE(said("TransitionUI")) << printed;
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
    addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/app/fixtures/cut_level");  // level 14 cut short
    EXPECT_EQ(runFromStart(14), play::kNoLevel);
    EXPECT_NE(errors.find("levels/level_14.json cannot be loaded"), std::string::npos) << errors;
    expectInOrder({"shows LevelUI (15)", "play on the start screen of level 14"});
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
