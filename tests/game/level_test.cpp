/*
 * Loads level files through gotoGame and checks what the game manager holds afterwards: counters
 * and star marks, bubbles, colour lists, preset shots and board geometry. The fixture puts its own
 * folder ahead in the search path, fixes the random seed and collects log lines, so a refused file
 * can be recognised by the one line that names it. The parsed document stays with the manager, and
 * cells() makes bubbles from it; the colour tests do this before they read the level's colours. A
 * refused file must leave the level loaded before it fully in place, so such tests first load a
 * good one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "board_fixture.h"
#include "data/json_tool.h"
#include "data/z_csv_parser.h"
#include "engine/file_utils.h"
#include "engine/log.h"

namespace quorvane::test {
namespace {

// Level files come from tests/game/fixtures/levels, ahead of the game's own assets.
class LevelFile : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        engine::FileUtils& files = engine::FileUtils::getInstance();
        // Saved before the folder is added, so that TearDown can put back exactly what was there.
        // The search paths belong to a single shared object and would otherwise carry over into
        // other tests.
        savedPaths_ = files.getSearchPaths();
        files.addSearchPath(std::string(GLIMWICK_TEST_DIR) + "/game/fixtures", true);
        // The function keeps a pointer to this fixture, so the earlier sink must be back in place
        // before the fixture is gone.
        previousSink_ = engine::setLogSink([this](const std::string& line) { logged_.push_back(line); });
        std::srand(4242);
    }

    void TearDown() override {
        engine::setLogSink(previousSink_);
        engine::FileUtils::getInstance().setSearchPaths(savedPaths_);
        BoardFixture::TearDown();
    }

    // The bubbles of the loaded level's cells, as the board makes them.
    std::vector<Bubble*> cells() {
        std::vector<Bubble*> made;
        const rapidjson::Document& doc = gm_->getLevelDoc();
        const auto data = doc.FindMember("data");
        // A level without a "data" array is a board without bubbles and not an error, so the list
        // is simply empty.
        if (data == doc.MemberEnd() || !data->value.IsArray()) return made;
        for (const rapidjson::Value& cell : data->value.GetArray()) {
            Bubble* b = gm_->createBubble(cell);
            // The bubbles are made without a parent, so no scene holds them; the fixture's list
            // keeps track of them.
            owned_.push_back(b);
            made.push_back(b);
        }
        return made;
    }

    std::vector<std::string> savedPaths_;
    engine::LogSink previousSink_;
    std::vector<std::string> logged_;
};

TEST_F(LevelFile, ALevelOtherThanTheNextToWinIsAReplay) {
    struct Case {
        int playerLevel;  // the raw unlock level: 341 once level 340 is won
        int played;
        bool replay;
    };
    // The level being played counts as new only when it equals the unlock level. With 340 won the
    // unlock level is 341, so playing 340 again is a replay.
    const Case cases[] = {{340, 340, false}, {341, 340, true}, {901, 901, false}, {902, 901, true}};
    for (const Case& c : cases) {
        StorageData::getInstance()->getPlayer()->level = c.playerLevel;
        ASSERT_TRUE(gm_->gotoGame(c.played));
        EXPECT_EQ(gm_->getIsOldLevel(), c.replay) << "unlock level " << c.playerLevel << ", playing " << c.played;
    }
}

// Shots, goal and full score must be given (a level without them is refused, see LevelCheck).
TEST_F(LevelFile, AFileWithOnlyTheCountsAndModeReadsDefaults) {
    ASSERT_TRUE(gm_->gotoGame(901));
    const GameInfo& info = gm_->gameInfo;
    EXPECT_EQ(gm_->getCurrentLevel(), 901);
    EXPECT_EQ(info.target, 11);
    EXPECT_EQ(info.max_star, 1000);
    EXPECT_EQ(info.one_star, 300);
    EXPECT_EQ(info.two_star, 600);
    EXPECT_EQ(info.three_star, 900);
    EXPECT_FALSE(info.guide);
    EXPECT_EQ(info.shoot, 20);
    // The second shot counter starts at the same value as the first.
    EXPECT_EQ(info.virtual_shoot, 20);
    EXPECT_EQ(gm_->getGameType(), GameType::Star);
    EXPECT_TRUE(gm_->getPresetTypes().empty());
    EXPECT_TRUE(cells().empty());
    // Colour rule 0 draws from the level's colours, so the list itself is empty.
    EXPECT_TRUE(gm_->getBubbleTypes().empty());
}

TEST_F(LevelFile, CountersComeFromTheFileAndThresholdsFromTheFullScore) {
    ASSERT_TRUE(gm_->gotoGame(902));
    const GameInfo& info = gm_->gameInfo;
    EXPECT_EQ(info.shoot, 30);
    EXPECT_EQ(info.virtual_shoot, 30);
    EXPECT_EQ(info.target, 11);
    EXPECT_EQ(info.mode, 1);
    EXPECT_EQ(gm_->getGameType(), GameType::Bird);
    EXPECT_EQ(info.bubble_type, 4);
    EXPECT_EQ(info.random_type, 0);
    EXPECT_EQ(info.max_star, 1000);
    // Whatever "one_star" to "three_star" say.
    EXPECT_EQ(info.one_star, 300);
    EXPECT_EQ(info.two_star, 600);
    EXPECT_EQ(info.three_star, 900);
    EXPECT_FALSE(info.guide);

    ASSERT_TRUE(gm_->gotoGame(903));
    EXPECT_TRUE(gm_->gameInfo.guide);
    // The shares are cut and not rounded: a full score of 1234 gives 370.2, 740.4 and 1110.6,
    // which become 370, 740 and 1110.
    EXPECT_EQ(gm_->gameInfo.one_star, 370);
    EXPECT_EQ(gm_->gameInfo.two_star, 740);
    EXPECT_EQ(gm_->gameInfo.three_star, 1110);
}

TEST_F(LevelFile, ThresholdsAreTheExactSharesCutToIntegers) {
    // Compares each full score in the range with integer arithmetic, because a float share can
    // miss a whole number. 0.9f is slightly less than 0.9, so its exact product with 10 lies just
    // below 9 and would be cut to 8, while 10 * 9 / 10 is 9.
    for (int maxStar = 0; maxStar <= 200000; ++maxStar) {
        ASSERT_EQ(GameManager::starThreshold(maxStar, 0.3f), maxStar * 3 / 10) << maxStar;
        ASSERT_EQ(GameManager::starThreshold(maxStar, 0.6f), maxStar * 6 / 10) << maxStar;
        ASSERT_EQ(GameManager::starThreshold(maxStar, 0.9f), maxStar * 9 / 10) << maxStar;
    }
    // And through real files.
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string folder = files.getWritablePath();
    ASSERT_TRUE(files.createDirectories(folder + "levels"));
    // The writable folder goes to the front of the search path, so gotoGame finds the files
    // written here.
    files.addSearchPath(folder, true);
    for (int maxStar : {1, 3, 7, 10, 33, 1234, 99999, 123457, 199999, 200000}) {
        // Contains just shots, goal, mode and full score, so the star marks can only come from
        // max_star.
        const std::string text = "{\"shoot\":1,\"target\":1,\"mode\":0,\"max_star\":" + std::to_string(maxStar) + "}";
        // The same name is written anew in each pass, so the check also relies on gotoGame reading
        // the file again and not using an earlier text.
        ASSERT_TRUE(files.writeStringToFile(text, folder + "levels/level_950.json"));
        ASSERT_TRUE(gm_->gotoGame(950));
        EXPECT_EQ(gm_->gameInfo.one_star, maxStar * 3 / 10);
        EXPECT_EQ(gm_->gameInfo.two_star, maxStar * 6 / 10);
        EXPECT_EQ(gm_->gameInfo.three_star, maxStar * 9 / 10);
    }
}

TEST_F(LevelFile, CellsBecomeBubblesWithTheirSubstitutions) {
    ASSERT_TRUE(gm_->gotoGame(902));
    const std::vector<Bubble*> made = cells();
    // The last two are the cells the grandpa cat claims below it.
    ASSERT_EQ(made.size(), 13u);
    // The field on is the kind of the cover on a bubble, or -1 for none. The rows follow the order
    // of the cells in the file.
    struct Expect {
        int type, on;
        Grid2D cell;
    };
    const Expect expected[] = {
        {Bubble::KittenRed, -1, {0, 0}},         {Bubble::Red, Bubble::GrandpaCat, {1, 0}},
        {Bubble::Crystal, -1, {2, 0}},           {Bubble::Missile, -1, {3, 0}},
        {Bubble::Chomper, -1, {4, 0}},           {Bubble::Shell, -1, {5, 0}},
        {Bubble::Blue, Bubble::Shell, {6, 0}},   {Bubble::Green, Bubble::Shell, {7, 0}},
        {Bubble::Yellow, Bubble::Arrow, {8, 1}}, {Bubble::Violet, Bubble::Cobweb, {9, 1}},
        {Bubble::Pink, Bubble::Shell, {2, 3}},   {Bubble::Blue, -1, {0, 1}},
        {Bubble::Blue, -1, {1, 1}},
    };
    for (size_t i = 0; i < made.size(); ++i) {
        const Bubble* b = made[i];
        EXPECT_EQ(b->getType(), expected[i].type) << i;
        EXPECT_EQ(b->getOnType(), expected[i].on) << i;
        EXPECT_EQ(b->getGrid2D(), expected[i].cell) << i;
        // The position must be the one the manager works out for the cell, so the test needs no
        // pixel values of its own.
        EXPECT_EQ(b->getPosition(), gm_->convertToPosition(expected[i].cell, false)) << i;
        // A new bubble is not yet in the scene; whoever asked for it has to add it, as is done
        // with the arrow below.
        EXPECT_EQ(b->getParent(), nullptr) << i;
        if (expected[i].on != -1) {
            ASSERT_NE(b->getWhatOn(), nullptr) << i;
            EXPECT_EQ(b->getWhatOn()->getType(), expected[i].on) << i;
            // The cover records the same cell as the bubble that carries it.
            EXPECT_EQ(b->getWhatOn()->getGrid2D(), expected[i].cell) << i;
        }
    }
    // The grandpa cat hangs below its cell; a shell starts open unless told "open": false.
    EXPECT_EQ(made[1]->getWhatOn()->getPosition(), engine::Vec2(0.0f, -42.0f));
    EXPECT_TRUE(made[6]->getWhatOn()->getIsOpen());
    EXPECT_FALSE(made[7]->getWhatOn()->getIsOpen());
    EXPECT_TRUE(made[10]->getWhatOn()->getIsOpen());
    // The arrow turns to its angle once it is on screen.
    Bubble* arrow = made[8];
    scene_->addChild(arrow);
    // The angle is checked only after time has run, and with a small tolerance.
    step(0.6f);
    EXPECT_NEAR(arrow->getWhatOn()->getRotation(), 120.0f, 1e-3f);
}

TEST_F(LevelFile, RuleZeroKeepsColoursAndListsThemInOrderOfFirstAppearance) {
    ASSERT_TRUE(gm_->gotoGame(903));
    const std::vector<Bubble*> made = cells();
    EXPECT_EQ(made[0]->getType(), Bubble::Red);
    EXPECT_EQ(made[2]->getType(), Bubble::Blue);
    // Each colour is listed once, at the place where it was first met, however many cells have it.
    EXPECT_EQ(gm_->getLevelTypes(), (std::vector<int>{Bubble::Red, Bubble::Blue}));
    // Shots are drawn from those colours.
    for (int i = 0; i < 100; ++i) {
        const int c = gm_->randomBubbleType(true);
        EXPECT_TRUE(c == Bubble::Red || c == Bubble::Blue) << c;
    }
    // Loading a level starts a new colour set.
    ASSERT_TRUE(gm_->gotoGame(901));
    EXPECT_TRUE(gm_->getLevelTypes().empty());
}

TEST_F(LevelFile, RuleOnePermutesColoursConsistentlyForTheWholeLevel) {
    // Several seeds are tried, because a single one could happen to give an order that hides a
    // mistake.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::srand(seed);
        ASSERT_TRUE(gm_->gotoGame(904));
        // The order of colours is drawn while the level loads, so it is read after gotoGame and
        // must then hold for all of its cells.
        const std::vector<int> perm = gm_->getBubbleTypes();
        const std::vector<Bubble*> made = cells();
        // The colour numbers as the file has them, cell by cell. Cells 0 and 1 share a number, as
        // do 2 and 4, so their bubbles must match whatever the order is. Four different numbers
        // must stay four different colours.
        const int written[] = {0, 0, 3, 5, 3, 1};
        std::set<int> distinct;
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i]->getType(), perm[static_cast<size_t>(written[i])]);
            distinct.insert(made[i]->getType());
        }
        EXPECT_EQ(made[0]->getType(), made[1]->getType());
        EXPECT_EQ(made[2]->getType(), made[4]->getType());
        EXPECT_EQ(distinct.size(), 4u);
        // The list holds the changed colours in order of first appearance: the numbers 0, 3, 5 and
        // 1, each looked up in the order drawn for this level.
        EXPECT_EQ(gm_->getLevelTypes(), (std::vector<int>{perm[0], perm[3], perm[5], perm[1]}));
    }
}

TEST_F(LevelFile, RuleTwoColoursEveryColourCellFromTheFirstEntries) {
    ASSERT_TRUE(gm_->gotoGame(905));
    const std::vector<int> list = gm_->getBubbleTypes();
    // Only the first three entries of the mixed list may appear in this level.
    const std::set<int> allowed(list.begin(), list.begin() + 3);
    std::set<int> seen;
    // Twenty rounds of seven cells make 140 draws, enough for each of the three colours to turn
    // up, so seen can be compared with the whole allowed set.
    for (int round = 0; round < 20; ++round) {
        const std::vector<Bubble*> made = cells();
        for (size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(allowed.count(made[i]->getType()), 1u) << made[i]->getType();
            seen.insert(made[i]->getType());
        }
        // Not a colour cell: as written.
        EXPECT_EQ(made[7]->getType(), Bubble::Stone);
    }
    EXPECT_EQ(seen, allowed);
    // Under this rule the cells add nothing to the level's own colours, unlike under rules 0 and
    // 1.
    EXPECT_TRUE(gm_->getLevelTypes().empty());
}

TEST_F(LevelFile, OtherRulesKeepColoursAndDrawShotsFromTheFixedOrder) {
    ASSERT_TRUE(gm_->gotoGame(906));
    const std::vector<Bubble*> made = cells();
    EXPECT_EQ(made[0]->getType(), Bubble::Violet);
    EXPECT_EQ(made[1]->getType(), Bubble::Pink);
    EXPECT_TRUE(gm_->getLevelTypes().empty());
    // The colours are not mixed under this rule; the list is simply 0 to 5.
    EXPECT_EQ(gm_->getBubbleTypes(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (int i = 0; i < 100; ++i) {
        const int c = gm_->randomBubbleType(true);
        EXPECT_TRUE(c == Bubble::Blue || c == Bubble::Green) << c;
    }
    // A count of 0 picks the first entry.
    ASSERT_TRUE(gm_->gotoGame(918));
    const int first = gm_->getBubbleTypes().front();
    for (const Bubble* b : cells()) EXPECT_EQ(b->getType(), first);
}

TEST_F(LevelFile, PresetShotsComeFirstAndALevelLoadedTwiceQueuesThemTwice) {
    ASSERT_TRUE(gm_->gotoGame(907));
    cells();
    EXPECT_EQ(gm_->getPresetTypes(), (std::vector<int>{2, 2, 2}));
    ASSERT_TRUE(gm_->gotoGame(907));
    // Loading adds to the queue and does not replace it, so 3 and 3 make 6. Only onClear(true) at
    // the end of the test empties it.
    EXPECT_EQ(gm_->getPresetTypes(), (std::vector<int>{2, 2, 2, 2, 2, 2}));
    cells();
    // Preset shots are taken from the queue in turn, without a draw. All six come out red in a
    // row, although red is not among the colours drawn afterwards.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(gm_->randomBubbleType(true), Bubble::Red) << i;
    // Then the level's own colours, and the preset shots did not count for the triple rule.
    for (int i = 0; i < 50; ++i) {
        const int c = gm_->randomBubbleType(true);
        EXPECT_TRUE(c == Bubble::Blue || c == Bubble::Green) << c;
    }
    // Leaving the level empties the queue.
    gm_->onClear(true);
    EXPECT_TRUE(gm_->getPresetTypes().empty());
}

TEST_F(LevelFile, GeometryAnchorsFollowTheVisibleHeight) {
    ASSERT_TRUE(gm_->gotoGame(901));
    EXPECT_EQ(gm_->getOriginVec2(), engine::Vec2(0, 0));
    EXPECT_EQ(gm_->getLowestVec2(), engine::Vec2(405.0f, 820.0f));
    EXPECT_EQ(gm_->getBubbleParentLowestVec2(), engine::Vec2(0.0f, 1240.0f));
    EXPECT_NEAR(gm_->getBubbleParentVec2().x, 0.0f, 1e-4f);
    EXPECT_EQ(gm_->getBubbleParentVec2().y, 1240.0f);
    EXPECT_EQ(gm_->getDifferGridY(), 10);

    // A turning board starts at the centre of the play rectangle.
    ASSERT_TRUE(gm_->gotoGame(908));
    EXPECT_TRUE(gm_->isSpriteLevel());
    EXPECT_FLOAT_EQ(gm_->getBubbleParentVec2().x, 405.0f);
    EXPECT_FLOAT_EQ(gm_->getBubbleParentVec2().y, 895.0f);

    // A taller screen.
    startScene(810.0f, 1800.0f);
    // The level is loaded again after the screen has changed, and the new anchors are read only
    // after that load. The taller screen moves the lowest point from 820 to 1000 and makes room
    // for 13 rows instead of 10.
    ASSERT_TRUE(gm_->gotoGame(901));
    EXPECT_EQ(gm_->getLowestVec2().y, 1000.0f);
    EXPECT_EQ(gm_->getDifferGridY(), 13);
}

TEST_F(LevelFile, AMissingOrBrokenFileChangesNothingAndReportsFailure) {
    ASSERT_TRUE(gm_->gotoGame(903));
    cells();
    // A copy and not a reference, because gotoGame could change the manager's own counters.
    const GameInfo before = gm_->gameInfo;
    const std::vector<int> colours = gm_->getLevelTypes();
    for (int level : {999, 909}) {
        logged_.clear();
        EXPECT_FALSE(gm_->gotoGame(level)) << level;
        EXPECT_EQ(gm_->getCurrentLevel(), 903);
        EXPECT_EQ(gm_->gameInfo.shoot, before.shoot);
        EXPECT_EQ(gm_->gameInfo.max_star, before.max_star);
        EXPECT_EQ(gm_->getLevelTypes(), colours);
        // The document must still be that of level 903, with its 25 shots. Otherwise bubbles made
        // later would come from another file than the counters.
        EXPECT_EQ(JsonTool::GetInt(gm_->getLevelDoc(), "shoot", 0), 25);
        // One line for each refused file, and it names the path, so that the faulty level can be
        // found from the log.
        ASSERT_EQ(logged_.size(), 1u);
        EXPECT_NE(logged_[0].find("levels/level_" + std::to_string(level) + ".json"), std::string::npos);
    }
}

// The whole file is the level: a NUL byte and anything after it, or a byte-order mark cut short,
// make a file that does not parse, for gotoGame and loadGame alike.
TEST_F(LevelFile, AFileWithBytesAfterItsValueOrAPartialMarkIsRejected) {
    using namespace std::string_literals;
    ASSERT_TRUE(gm_->gotoGame(903));
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string folder = files.getWritablePath();
    ASSERT_TRUE(files.createDirectories(folder + "levels"));
    files.addSearchPath(folder, true);
    // Accepted as it stands, so each refusal below is due only to the bytes added around it.
    const std::string level = R"({"shoot":7,"target":1,"max_star":100,"mode":0})";
    // The s suffix makes a std::string with its full length. A plain literal would end at the NUL
    // byte, and the text would lose what is being tested.
    for (const std::string& text : {level + "\0"s, level + "\0"s + level, level + "\0 "s, "\xEF\xBB"s + level,
                                    "\xEF"s + level}) {
        SCOPED_TRACE(::testing::PrintToString(text));
        ASSERT_TRUE(files.writeStringToFile(text, folder + "levels/level_951.json"));
        EXPECT_FALSE(gm_->gotoGame(951));
        EXPECT_EQ(gm_->getCurrentLevel(), 903);
        // loadGame is given a path and not a number, and must refuse the same text without
        // replacing the document in use.
        EXPECT_FALSE(gm_->loadGame("levels/level_951.json"));
        EXPECT_EQ(JsonTool::GetInt(gm_->getLevelDoc(), "shoot", 0), 25);
    }
    // The counterpart: a complete three-byte mark in front and a line break at the end are both
    // accepted.
    ASSERT_TRUE(files.writeStringToFile("\xEF\xBB\xBF"s + level + "\n", folder + "levels/level_951.json"));
    EXPECT_TRUE(gm_->gotoGame(951));
    EXPECT_EQ(gm_->gameInfo.shoot, 7);
}

TEST_F(LevelFile, FilesThatBreakTheLevelRulesAreRejectedByName) {
    struct Case {
        int level;
        bool accepted;
    };
    const Case cases[] = {
        {910, false},  // Gray cell under a permuting rule
        {911, false},  // seven colours under a random rule
        {912, true},   // the count does not matter when colours are as written
        {913, false},  // kind 51
        {914, false},  // cover kind -2
        {915, false},  // a preset shot that is not a colour
        {916, false},  // not an object
        {918, true},   // a count of 0 picks the first colour
        {919, false},  // a negative count
    };
    for (const Case& c : cases) {
        // Each case starts from a good level, so that a refusal shows as the level number staying
        // at 901 and an accepted file as a change to its own number.
        ASSERT_TRUE(gm_->gotoGame(901));
        // Cleared after the good load, so that the count below covers only the file under test.
        logged_.clear();
        EXPECT_EQ(gm_->gotoGame(c.level), c.accepted) << c.level;
        if (c.accepted) {
            EXPECT_EQ(gm_->getCurrentLevel(), c.level);
            EXPECT_TRUE(logged_.empty());
        } else {
            EXPECT_EQ(gm_->getCurrentLevel(), 901) << c.level;
            ASSERT_EQ(logged_.size(), 1u) << c.level;
            EXPECT_NE(logged_[0].find("level_" + std::to_string(c.level) + ".json"), std::string::npos) << logged_[0];
        }
    }
}

// Mistyped members no longer read as defaults: the file is refused (LevelCheck has the rest).
TEST_F(LevelFile, MistypedMembersAreRefused) {
    ASSERT_TRUE(gm_->gotoGame(901));
    logged_.clear();
    EXPECT_FALSE(gm_->gotoGame(917));
    EXPECT_EQ(gm_->getCurrentLevel(), 901);
    ASSERT_EQ(logged_.size(), 1u);
    // The message names the member and the kind of value it needs, not just the file.
    EXPECT_NE(logged_[0].find("\"shoot\" must be a whole number"), std::string::npos) << logged_[0];
}

TEST_F(LevelFile, ModeNamesMapToLevelKinds) {
    struct Case {
        const char* name;
        GameType mode;
    };
    // Names are compared exactly: "Witch" with a capital letter is not "witch" and falls back to a
    // star level, as does a null name.
    const Case cases[] = {{"star", GameType::Star},     {"bird", GameType::Bird},   {"sprite", GameType::Sprite},
                          {"animal", GameType::Animal}, {"witch", GameType::Witch}, {"Witch", GameType::Star},
                          {"", GameType::Star},         {nullptr, GameType::Star}};
    for (const Case& c : cases) EXPECT_EQ(gm_->whichType(c.name), c.mode) << (c.name ? c.name : "null");
}

TEST_F(LevelFile, ARandomBubbleIsAPooledBubbleOfADrawnColour) {
    ASSERT_TRUE(gm_->gotoGame(906));
    Bubble* b = gm_->randomBubble();
    owned_.push_back(b);
    ASSERT_NE(b, nullptr);
    // The bubble must have left the pool, or it could be given out a second time while in use.
    EXPECT_FALSE(b->isInPool());
    EXPECT_TRUE(b->getType() == Bubble::Blue || b->getType() == Bubble::Green);
}

TEST_F(LevelFile, TheCsvReaderReadsTheLevelsThreeDigitFileAndKeepsNothing) {
    const GameInfo before = gm_->gameInfo;
    gm_->onLoadLevelBubbleData(7);
    // The rows stay in the shared reader after the call. Nothing is carried into the counters or
    // the level's colours, as the next two checks show.
    EXPECT_EQ(ZCsvParser::getInstance()->getRowCount(), 4u);
    EXPECT_EQ(gm_->gameInfo.shoot, before.shoot);
    EXPECT_TRUE(gm_->getLevelTypes().empty());
    gm_->onLoadLevelBubbleData(8);
    // Reading level 8 leaves no rows, so those of level 7 do not linger in the reader.
    EXPECT_EQ(ZCsvParser::getInstance()->getRowCount(), 0u);
    // The manager's reset frees the reader.
    gm_->onClear(false);
    EXPECT_EQ(ZCsvParser::m_HCSVFile, nullptr);
}

}  // namespace
}  // namespace quorvane::test
