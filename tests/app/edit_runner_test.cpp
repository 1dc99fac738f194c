// `glimwick edit`: its arguments and script lines, and whole runs from the editor's start screen
// to the files written; a level made by a script is then played and won with `glimwick play
// --assets`.
#include "app/edit_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/play_runner.h"
#include "engine/file_utils.h"
#include "tests/support/app_fixture.h"

namespace quorvane::test {
namespace {

using testsupport::readAll;

// Returns the path with a trailing slash and makes sure nothing is there. It does not create the
// folder, so a caller that needs one makes it, and the arguments test can see parseArgs make it.
std::string writableFolder(const std::string& name) {
    const std::string path = engine::FileUtils::getInstance().getWritablePath() + name + "/";
    std::system(("rm -rf '" + path + "'").c_str());
    return path;
}

std::string writeText(const std::string& name, const std::string& text) {
    const std::string path = engine::FileUtils::getInstance().getWritablePath() + name;
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // path is handed to a reader.
    std::ofstream(path) << text;
    return path;
}

// Reads in binary so that two saves can be compared byte for byte. A file that cannot be opened
// gives an empty string, not a failure.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The list starts at the first option; no program name or subcommand precedes it.
bool parse(std::vector<const char*> args, edit::Options& options, std::string& error) {
    return edit::parseArgs(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(EditArgs, BadArgumentsAreRefusedWithTheirReason) {
    // A plain file where a folder is expected, for the case in which --out exists but is no
    // folder.
    const std::string file = writeText("edit-not-a-folder", "x");
    struct Case {
        std::vector<const char*> args;
        const char* reason;
    };
    // Levels 0 and 10000 lie just outside the accepted range of 1 to 9999, and 3x is a number with
    // text after it. Each reason is only a part of the message, so the rest of the wording may
    // change.
    const std::vector<Case> cases = {
        {{"--out", "/tmp"}, "--level is needed"},
        {{"--level", "3"}, "--out is needed"},
        {{"--level", "0", "--out", "/tmp"}, "--level takes"},
        {{"--level", "10000", "--out", "/tmp"}, "--level takes"},
        {{"--level", "3x", "--out", "/tmp"}, "--level takes"},
        {{"--level"}, "needs a value"},
        {{"--level", "3", "--out", file.c_str()}, "is not a folder the editor can write"},
        {{"--level", "3", "--out", "/tmp", "--script", "/no/such/script"}, "cannot be read"},
        {{"--level", "3", "--out", "/tmp", "--fast"}, "unknown argument --fast"},
    };
    // Options and error are new for each case, so a message left by one case cannot satisfy the
    // next.
    for (const Case& c : cases) {
        edit::Options options;
        std::string error;
        EXPECT_FALSE(parse(c.args, options, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // A missing output folder is made.
    const std::string fresh = writableFolder("edit-made-folder");
    edit::Options options;
    std::string error;
    ASSERT_TRUE(parse({"--level", "12", "--out", fresh.c_str(), "--write-assets"}, options, error)) << error;
    EXPECT_EQ(options.level, 12);
    EXPECT_EQ(options.outDir, fresh);
    EXPECT_TRUE(options.writeAssets);
    struct stat info {};
    // writableFolder removed this path before the parse, so finding it now shows that parseArgs
    // created it.
    EXPECT_EQ(::stat(fresh.c_str(), &info), 0);
}

// Covers the reader alone, without a game: unknown names, missing or extra values, text in place
// of numbers and numbers out of range are refused before any action is carried out.
TEST(EditScript, ABadLineIsNamedByItsNumberAndGoodLinesReadWhole) {
    for (const char* bad :
         {"mode Space", "mode", "kind Purple", "cell 3", "cell a b", "cell 3 2 1", "cell 3 2000", "drag", "drag up",
          "drag 1e9", "field Nothing 3", "field", "guide maybe", "save now", "back 2", "jump"}) {
        const std::string path = writeText("edit-bad.txt", "kind Blue\n\n# a comment\n" + std::string(bad) + "\n");
        std::vector<edit::Action> actions;
        std::string error;
        EXPECT_FALSE(edit::readScript(path, actions, error)) << bad;
        EXPECT_NE(error.find("line 4"), std::string::npos) << error;
        EXPECT_NE(error.find(std::string("\"") + bad + "\""), std::string::npos) << error;
    }
    // Spaces around a command or its value are dropped, so "field Level  12 " gives the text 12. A
    // field name without a value is good and means empty text, while "field" alone is among the
    // bad lines above.
    const std::string path =
        writeText("edit-good.txt",
                  "mode Witch\nkind GrandmaCat\ncell -2 7\ndrag -64.5\nfield Level  12 \nfield ShootAmount\n"
                  "guide on\n  save  \nback\n");
    std::vector<edit::Action> actions;
    std::string error;
    ASSERT_TRUE(edit::readScript(path, actions, error)) << error;
    ASSERT_EQ(actions.size(), 9u);
    EXPECT_EQ(actions[0].kind, edit::Action::Kind::Mode);
    EXPECT_EQ(actions[0].name, "Witch");
    EXPECT_EQ(actions[1].name, "GrandmaCat");
    EXPECT_EQ(actions[2].x, -2);
    EXPECT_EQ(actions[2].y, 7);
    EXPECT_FLOAT_EQ(actions[3].dy, -64.5f);
    EXPECT_EQ(actions[4].name, "Level");
    EXPECT_EQ(actions[4].text, "12");
    EXPECT_EQ(actions[5].text, "");
    EXPECT_TRUE(actions[6].on);
    EXPECT_EQ(actions[7].kind, edit::Action::Kind::Save);
    EXPECT_EQ(actions[8].kind, edit::Action::Kind::Back);
    EXPECT_EQ(actions[8].line, 9);
}

// Whole runs: each starts the game with the editor's start screen and tears it down again.
class EditRun : public testsupport::AppFixture {
protected:
    // Fills the options directly instead of going through parseArgs, so the output folder must
    // already exist. Each call replaces printed and errors; what the run wrote to the folder stays
    // for the next call in the same test.
    int runEdit(int level, const std::string& script) {
        edit::Options options;
        options.level = level;
        options.outDir = out;
        std::string error;
        EXPECT_TRUE(edit::readScript(writeText("edit-script.txt", script), options.script, error)) << error;
        std::FILE* o = std::tmpfile();
        std::FILE* e = std::tmpfile();
        const int code = edit::run(options, o, e);
        // Both streams are read before they are closed, because a tmpfile is deleted on closing.
        printed = readAll(o);
        errors = readAll(e);
        std::fclose(o);
        std::fclose(e);
        return code;
    }
    bool said(const std::string& text) const { return printed.find(text) != std::string::npos; }
    void SetUp() override {
        AppFixture::SetUp();
        // The folder carries the name of the running test, so tests do not find each other's
        // levels.
        out =
            writableFolder(std::string("edit-run-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // writableFolder only clears the path, and runEdit skips the argument parser that would
        // make the folder.
        std::system(("mkdir -p '" + out + "'").c_str());
    }
    void TearDown() override {
        AppFixture::TearDown();
        std::system(("rm -rf '" + out + "'").c_str());
    }
    // A witch level made from an empty board (no level 999 is shipped): four rows of three colours, ice on one bubble
    // and a witch below them.
    static std::string witchLevelScript() {
        std::string script =
            "mode Witch\nfield ShootAmount 20\nfield TargetAmount 1\nfield BubbleType 3\nfield RandomBubbleType 0\n"
            "field OneStarScore 900\nfield TwoStarScore 1800\nfield ThreeStarScore 2700\nfield MaxStarScore 3000\n";
        const char* colours[] = {"Blue", "Red", "Green"};
        // One pass per colour, so that each kind is chosen once and then used for all its cells.
        for (int c = 0; c < 3; ++c) {
            script += std::string("kind ") + colours[c] + "\n";
            for (int y = 0; y < 4; ++y) {
                // Odd rows hold one bubble fewer than even ones: 11 + 10 + 11 + 10 gives 42
                // bubbles.
                for (int x = 0; x < (y % 2 ? 10 : 11); ++x) {
                    // Colours lie in blocks three cells wide and two rows high. Cell (3, 0) gives
                    // 1 + 0 = 1, Red; cell (0, 2) gives 0 + 1 = 1, Red too, so the pattern shifts
                    // by one block every two rows.
                    if (((x / 3) + (y / 2)) % 3 == c)
                        script += "cell " + std::to_string(x) + " " + std::to_string(y) + "\n";
                }
            }
        }
        // Saved as level 25: the game knows the kinds of levels 1 to 340 only.
        return script + "kind Ice\ncell 0 0\nkind Witch\ncell 5 4\nfield Level 25\nsave\n";
    }

    std::string out;
    std::string printed;
    std::string errors;
};

TEST_F(EditRun, AScriptMakesALevelFromAnEmptyBoardThatTheGameLoadsAndAScriptedPlayWins) {
    // The editor opens on 999, but the script changes the Level field before saving, so the files
    // are named for level 25. The 44 edits expected below are the 42 bubbles, the ice and the
    // witch; setting a field does not count.
    ASSERT_EQ(runEdit(999, witchLevelScript()), edit::kDone) << printed << errors;
    for (const std::string& expected :
         {std::string("level editor: level 999, output ") + out, std::string("cell (3, 0): Red placed"),
          std::string("cell (0, 0): Ice cover added"), std::string("witch at (5, 4) placed"),
          "wrote " + out + "levels/level_25.json: 47 cells", "wrote " + out + "data/levelsInfo.json: level_25 is Witch",
          std::string("edit ended: 44 edits, 0 refused, 2 files written")}) {
        EXPECT_TRUE(said(expected)) << expected << "\n" << printed;
    }
    // The first 143 characters are exactly the expected text: the level's numbers in their written
    // order, up to where the rest of the level begins.
    EXPECT_EQ(readFile(out + "levels/level_25.json").substr(0, 143),
              R"({"shoot":20,"target":1,"mode":4,"bubble_type":3,"random_type":0,"one_star":900,"two_star":1800,)"
              R"("three_star":2700,"max_star":3000,"guide":false,)");

    // The game loads it from there and a scripted shot wins it.
    play::Options options;
    options.level = 25;
    options.assetsDir = out;
    options.saveDir = engine::FileUtils::getInstance().getWritablePath();
    std::string error;
    ASSERT_TRUE(play::readScript(writeText("edit-play.txt", "100.5\n"), options.script, error)) << error;
    // A bound on the run: a game that never reaches a result gives another exit code than kEnded
    // instead of hanging the test.
    options.maxFrames = 3000;
    std::FILE* o = std::tmpfile();
    std::FILE* e = std::tmpfile();
    const int code = play::run(options, o, e);
    const std::string played = readAll(o);
    std::fclose(o);
    std::fclose(e);
    EXPECT_EQ(code, play::kEnded) << played;
    EXPECT_NE(played.find("shows GameUI (3)"), std::string::npos) << played;
    EXPECT_NE(played.find("result: won"), std::string::npos) << played;
    EXPECT_NE(played.find("goal 1/1"), std::string::npos) << played;
}

TEST_F(EditRun, ASecondRunGoesOnFromTheOutputFolderAndWritesTheSameBytes) {
    ASSERT_EQ(runEdit(999, witchLevelScript()), edit::kDone) << printed << errors;
    // Kept before the second run, which writes to the same path.
    const std::string first = readFile(out + "levels/level_25.json");
    // The script holds nothing but a save, so any difference in the bytes would come from reading
    // and writing the level, not from an edit.
    ASSERT_EQ(runEdit(25, "save\n"), edit::kDone) << printed << errors;
    EXPECT_TRUE(said("read " + out + "levels/level_25.json: 47 cells")) << printed;
    EXPECT_EQ(readFile(out + "levels/level_25.json"), first);
}

// The runs share one output folder and their order matters. The check that level_346.json is
// absent has to come before the run that writes it, and the index broken on the way stays broken
// for the runs after it.
TEST_F(EditRun, RefusalsAndFailedWritesExitWithOneAndALineThatCannotBeCarriedOutWithTwo) {
    // A refused placement is said, and the run goes on.
    EXPECT_EQ(runEdit(346, "kind Witch\ncell 5 2\ncell 7 2\nkind Animal\ncell 0 2\n"), edit::kDone) << errors;
    // Both witches are in row 2, at columns 5 and 7, which is exactly two apart and still too
    // close. The first one stays.
    EXPECT_TRUE(said("witch at (7, 2) refused: the witch at (5, 2) is within two cells")) << printed;
    EXPECT_TRUE(said("animal at (0, 2) refused: its cells below lie outside the grid")) << printed;
    // A tap that changes nothing is said too.
    EXPECT_EQ(runEdit(346, "kind Ice\ncell 4 4\n"), edit::kDone) << errors;
    EXPECT_TRUE(said("line 2: cell (4, 4): nothing to do")) << printed;
    // The numbers without which the game refuses any level.
    const std::string numbers = "field ShootAmount 20\nfield TargetAmount 1\nfield MaxStarScore 3000\n";
    // A level the game would refuse is not written.
    EXPECT_EQ(runEdit(346, numbers + "kind Gray\ncell 1 1\nfield RandomBubbleType 1\nsave\n"), edit::kRefused);
    EXPECT_TRUE(said("level 346 not written: ") && said("Gray (6)")) << printed;
    EXPECT_FALSE(std::ifstream(out + "levels/level_346.json").good());
    // A level number that is none.
    EXPECT_EQ(runEdit(346, "field Level abc\nsave\n"), edit::kRefused);
    EXPECT_TRUE(said("level \"abc\" is not a level number from 1 to 9999")) << printed;
    // An index that cannot be read: the level is written, the index left alone.
    std::system(("mkdir -p '" + out + "data' && echo '{broken' > '" + out + "data/levelsInfo.json'").c_str());
    // One failed file is enough for kRefused, even though the level itself was written.
    EXPECT_EQ(runEdit(346, numbers + "kind Blue\ncell 1 1\nsave\n"), edit::kRefused);
    EXPECT_TRUE(said("wrote " + out + "levels/level_346.json: 1 cells")) << printed;
    EXPECT_TRUE(said("does not parse as an object")) << printed;
    // The line break comes from echo; the rest shows that the unreadable index was not replaced.
    EXPECT_EQ(readFile(out + "data/levelsInfo.json"), "{broken\n");
    // A cell under the panel cannot be tapped before the grid is dragged up; the line is named.
    EXPECT_EQ(runEdit(346, "kind Blue\ncell 3 12\n"), edit::kBadArgs);
    // Lines that cannot be carried out are reported on the error stream, unlike refusals, which
    // are part of the normal output.
    EXPECT_NE(errors.find("script line 2: cell (3, 12) lies outside the editing area"), std::string::npos) << errors;
    EXPECT_EQ(runEdit(346, numbers + "kind Blue\ndrag 448\ncell 3 12\nsave\n"),
              edit::kRefused);  // the index is still broken
    EXPECT_TRUE(said("cell (3, 12): Blue placed")) << printed;
    // Text that a field cuts to its length is not taken as typed (here a save over level 12).
    EXPECT_EQ(runEdit(346, numbers + "kind Blue\ncell 1 1\nfield Level 0000123\nsave\n"), edit::kBadArgs);
    EXPECT_NE(errors.find("script line 6: the field Level did not take \"0000123\" whole"), std::string::npos)
        << errors;
    EXPECT_FALSE(std::ifstream(out + "levels/level_12.json").good());
    // After Back the editor is closed.
    EXPECT_EQ(runEdit(346, "back\nsave\n"), edit::kBadArgs);
    EXPECT_NE(errors.find("script line 2: the editor is closed"), std::string::npos) << errors;
}

// Checks the parser alone and starts no game. A missing --assets folder is an error, unlike a
// missing --out folder of the editor, which is created.
TEST(PlayArgs, TheAssetsFolderMustBeAFolder) {
    play::Options options;
    std::string error;
    const std::vector<const char*> args = {"--level", "3", "--assets", "/no/such/folder"};
    EXPECT_FALSE(play::parseArgs(static_cast<int>(args.size()), args.data(), options, error));
    EXPECT_NE(error.find("--assets /no/such/folder is not a folder"), std::string::npos) << error;
    const std::vector<const char*> good = {"--level", "3", "--assets", "/tmp"};
    play::Options ok;
    ASSERT_TRUE(play::parseArgs(static_cast<int>(good.size()), good.data(), ok, error)) << error;
    EXPECT_EQ(ok.assetsDir, "/tmp");
}

}  // namespace
}  // namespace quorvane::test
