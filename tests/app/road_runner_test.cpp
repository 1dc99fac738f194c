// `glimwick play --road`: a sitting's levels one after another through the farm hub (or, with
// `--home map`, the island map), and `--from-start`, which opens a level's start screen over it.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/play_runner.h"
#include "app/road_runner.h"
#include "app/touch_player.h"
#include "core/date_time.h"
#include "data/daily_reward.h"
#include "data/guide.h"
#include "data/item.h"
#include "data/storage_data.h"
#include "data/storage_types.h"
#include "engine/host_call.h"
#include "engine/file_utils.h"
#include "engine/settings_store.h"
#include "scene/scene_manager.h"
#include "scene/singleton_scene.h"
#include "tests/support/app_fixture.h"
#include "ui/farm_ui.h"
#include "ui/success_ui.h"

namespace quorvane::test {
namespace {

using testsupport::readAll;

bool parse(std::vector<const char*> args, play::Options& options, std::string& error) {
    return play::parseArgs(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(RoadArgs, TheRoadPlaysThreeLevelsByDefaultFromTheTitleWithTheAutomaticPlayer) {
    play::Options road;
    std::string error;
    ASSERT_TRUE(parse({"--road"}, road, error)) << error;
    EXPECT_TRUE(road.road);
    EXPECT_EQ(road.levels, 3);
    EXPECT_TRUE(road.automatic);
    EXPECT_FALSE(road.fromStart);

    play::Options five;
    ASSERT_TRUE(parse({"--road", "--levels", "5", "--seed", "4"}, five, error)) << error;
    EXPECT_EQ(five.levels, 5);
    EXPECT_EQ(five.seed, 4u);

    struct Case {
        std::vector<const char*> args;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {{"--levels", "2"}, "--levels needs --road"},
        {{"--road", "--levels", "0"}, "--levels takes"},
        {{"--road", "--levels", "3x"}, "--levels takes"},
        {{"--road", "--levels"}, "--levels takes"},
        {{"--road", "--level", "4"}, "--road starts at the title"},
        {{"--road", "--from-start", "--level", "4"}, "--road starts at the title"},
    };
    for (const Case& c : cases) {
        play::Options options;
        EXPECT_FALSE(parse(c.args, options, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(RoadArgs, TheHomeIsTheHubUnlessTheMapIsAskedForOnTheRoadOrFromAStartScreen) {
    std::string error;
    play::Options road;
    ASSERT_TRUE(parse({"--road"}, road, error)) << error;
    EXPECT_EQ(road.home, FarmFlag);
    play::Options map;
    ASSERT_TRUE(parse({"--road", "--home", "map"}, map, error)) << error;
    EXPECT_EQ(map.home, MapFlag);
    play::Options start;
    ASSERT_TRUE(parse({"--level", "3", "--from-start", "--home", "map"}, start, error)) << error;
    EXPECT_EQ(start.home, MapFlag);
    play::Options hub;
    ASSERT_TRUE(parse({"--home", "hub", "--road"}, hub, error)) << error;
    EXPECT_EQ(hub.home, FarmFlag);
    const std::vector<std::vector<const char*>> refused = {
        {"--road", "--home", "farm"}, {"--road", "--home"}, {"--home", "map"}, {"--level", "3", "--home", "map"}};
    for (const auto& args : refused) {
        play::Options options;
        EXPECT_FALSE(parse(args, options, error)) << args.size();
        EXPECT_NE(error.find("--home"), std::string::npos) << error;
    }
}

class Road : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // A run moves the writable folder to its save; it goes back after the test.
        root = engine::FileUtils::getInstance().getWritablePath();
        save = root + "road/";
        ASSERT_NO_FATAL_FAILURE(freshSave());
    }
    void freshSave() {
        std::system(("rm -rf '" + save + "'").c_str());
        ASSERT_EQ(::mkdir(save.c_str(), 0700), 0) << save;
    }
    void TearDown() override {
        AppFixture::TearDown();
        std::system(("rm -rf '" + save + "'").c_str());
        engine::FileUtils::getInstance().setWritablePath(root);
    }
    int run(play::Options options) {
        options.saveDir = save;
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        const int code = play::run(options, out, err);
        printed = readAll(out);
        errors = readAll(err);
        std::fclose(out);
        std::fclose(err);
        return code;
    }
    // The game booted on the run's save, the change made and written, the game gone again.
    void changeSave(const std::function<void(StorageData*)>& change) {
        engine::FileUtils::getInstance().setWritablePath(save);
        engine::SettingsStore::setFilePath(save + engine::SettingsStore::kFileName);
        boot();
        SceneManager::getInstance()->removeAllUI(nullptr);
        loadSaveState();
        change(StorageData::getInstance());
        ASSERT_TRUE(settings().flushNow());
        shutdown();
        resetAll();
    }
    // Every level before `level` won with one star: the player's next level is `level`.
    void nextToWin(int level) {
        changeSave([level](StorageData* storage) {
            for (int n = 1; n < level; ++n) storage->successLevel(n, false, 1);
        });
    }
    size_t count(const std::string& text) const {
        size_t n = 0;
        for (size_t at = printed.find(text); at != std::string::npos; at = printed.find(text, at + 1)) ++n;
        return n;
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

    std::string root;
    std::string save;
    std::string printed;
    std::string errors;
};

// The main job: a new player's first sitting on the shipped levels. How each level goes is the
// levels' own business; the road is the same whatever they hold.
TEST_F(Road, TheMainJobPlaysThreeLevelsThroughTheHubAndEndsOnIt) {
    play::Options options;
    std::string error;
    ASSERT_TRUE(parse({"--road"}, options, error)) << error;
    ASSERT_EQ(run(options), play::kEnded) << printed << errors;
    EXPECT_EQ(count("result: "), 3u) << printed;
    EXPECT_EQ(count("shows FarmUI (6)"), 3u) << printed;  // after each level
    EXPECT_EQ(count("play on the start screen of level"), 2u) << printed;
    expectInOrder({"play the road of 3 levels", "shows MainUI (2)", "shows GameUI (3)", "result: ",
                   "shows FarmUI (6)", "play on the start screen of level", "shows GameUI (3)", "result: ",
                   "shows FarmUI (6)", "play on the start screen of level", "shows GameUI (3)", "result: ",
                   "shows FarmUI (6)", "hub idle: highest level", "ends on FarmUI (6): 3 levels played"});
    EXPECT_EQ(printed.find("ends on SuccessUI"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("new item"), std::string::npos) << printed;  // the runner shows no card of its own
}

// Ten levels of a new player's sitting: the stars won plant the first flower and grow it level
// by level, the flower tutorial is followed through the room, and the flower records the save
// holds in the end are what the printed steps add up to.
TEST_F(Road, TenLevelsGrowTheFlowersWithTheStarsWonAndTheSaveHoldsWhatWasPrinted) {
    play::Options options;
    std::string error;
    ASSERT_TRUE(parse({"--road", "--levels", "10"}, options, error)) << error;
    ASSERT_EQ(run(options), play::kEnded) << printed << errors;
    expectInOrder({"hub: flower 0 planted for 5 stars", "hub: flower 0 grew", "guide Flower step 1: tap on FlowerBtn",
                   "shows FlowerRoomUI (35)", "guide Flower step 3: tap on FlowerRoomUI/Pot_0",
                   "guide Flower step 4: tap on the dialog", "guide Flower finished",
                   "hub: pop-up FlowerRoomUI (35) taken", "ends on FarmUI (6): 10 levels played"});

    struct Seen {
        int state = StateLocked;
        int lvl = 0;
        int star = 0;
    };
    std::vector<Seen> flowers(9);
    int won = 0;
    int spent = 0;
    for (size_t at = 0; at < printed.size();) {
        const size_t end = printed.find('\n', at);
        const std::string line = printed.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? printed.size() : end + 1;
        int id = 0, a = 0, b = 0, c = 0, d = 0;
        const size_t hub = line.find("hub: flower ");
        if (line.find("result: won, ") != std::string::npos) {
            ASSERT_EQ(std::sscanf(line.c_str() + line.find("result: won, "), "result: won, %d stars", &a), 1) << line;
            won += a;
        } else if (hub != std::string::npos) {
            const char* text = line.c_str() + hub;
            ASSERT_EQ(std::sscanf(text, "hub: flower %d", &id), 1) << line;
            ASSERT_GE(id, 0);
            ASSERT_LT(id, 9);
            Seen& f = flowers[static_cast<size_t>(id)];
            if (std::sscanf(text, "hub: flower %d planted for %d stars", &id, &a) == 2) {
                EXPECT_EQ(f.state, StateLocked) << line;
                f = Seen{StateRunning, 1, 0};
                spent += a;
            } else if (std::sscanf(text, "hub: flower %d grew %d star%*[s]: level %d, %d/%d", &id, &a, &b, &c, &d) == 5 ||
                       std::sscanf(text, "hub: flower %d grew %d star: level %d, %d/%d", &id, &a, &b, &c, &d) == 5) {
                EXPECT_EQ(b, f.lvl) << line;
                EXPECT_EQ(f.star + a, c) << line;
                EXPECT_LE(c, d) << line;
                f.star = c;
                f.state = c == d ? StateReady : StateRunning;
                spent += a;
            } else if (std::sscanf(text, "hub: flower %d upgraded to %d", &id, &a) == 2) {
                EXPECT_EQ(f.state, StateReady) << line;
                EXPECT_EQ(a, f.lvl + 1) << line;
                f.lvl = a;
                f.star = 0;
                f.state = StateRunning;  // or producing at the top level, below
            } else {
                EXPECT_NE(line.find("harvested: Gold "), std::string::npos) << line;
            }
        }
    }
    EXPECT_GT(won, 0);
    changeSave([&](StorageData* storage) {
        for (size_t i = 0; i < flowers.size(); ++i) {
            SCOPED_TRACE(i);
            const zone::Flower* f = storage->getFlower(static_cast<int>(i));
            ASSERT_NE(f, nullptr);
            Seen expected = flowers[i];
            if (expected.lvl == f->max_lvl) expected.state = StateAvailable;
            EXPECT_EQ(f->state, expected.state);
            EXPECT_EQ(f->lvl, expected.lvl);
            EXPECT_EQ(f->star, expected.star);
        }
        EXPECT_EQ(storage->getFlowerRoom()->star, won - spent);
        EXPECT_EQ(storage->getGuide(7).state, StateDone);
    });
}

// The same sitting with the island map as home: each level returns to the map, whose crowns land
// on their levels' buttons, whose star step and head icon and islands are reported, and whose
// queue opens the next level's start screen; the crowns on disk at the end are those that landed.
// Whether a level's win earns its crown is the level's own business (a crown's landing on the
// road's own levels is below).
TEST_F(Road, TheMainJobWithTheMapAsHomePlaysThreeLevelsThroughTheMap) {
    play::Options options;
    std::string error;
    ASSERT_TRUE(parse({"--road", "--home", "map"}, options, error)) << error;
    ASSERT_EQ(run(options), play::kEnded) << printed << errors;
    EXPECT_EQ(count("result: won"), 3u) << printed;
    EXPECT_EQ(count("shows MapUI (5)"), 3u) << printed;
    EXPECT_EQ(count("shows FarmUI"), 0u) << printed;
    // Each level's stars as its result line gives them; a first clear shows them already.
    std::vector<int> stars;
    for (size_t at = printed.find("result: won, "); at != std::string::npos; at = printed.find("result: won, ", at + 1)) {
        int n = 0;
        ASSERT_EQ(std::sscanf(printed.c_str() + at, "result: won, %d stars", &n), 1);
        stars.push_back(n);
    }
    ASSERT_EQ(stars.size(), 3u);
    const size_t crowns = count("map: crown lands on level ");
    std::vector<std::string> lines = {"play the road of 3 levels with the map as home", "shows MainUI (2)",
                                      "shows GameUI (3)"};
    for (int level = 1; level <= 3; ++level) {
        const std::string n = std::to_string(level);
        const std::string shown = std::to_string(stars[static_cast<size_t>(level - 1)]);
        lines.insert(lines.end(), {"result: won", "shows MapUI (5)"});
        if (printed.find("map: crown lands on level " + n + " ") != std::string::npos) {
            lines.push_back("map: crown lands on level " + n + " (crown box ");
        }
        lines.insert(lines.end(), {"map: stars " + shown + "->" + shown + " popped on level " + n + ", star box +0",
                                   "shows LevelUI (15)", "map: head icon at level " + std::to_string(level + 1),
                                   "map: islands 0..3"});
        if (level < 3) lines.push_back("play on the start screen of level " + std::to_string(level + 1));
    }
    lines.insert(lines.end(), {"map: the start screen of level 4 closed with Exit", "map idle: highest level 4",
                               "crown box " + std::to_string(crowns) + "/5",
                               "ends on MapUI (5): 3 levels played, 3 won, 0 lost"});
    expectInOrder(lines);
    changeSave([this, crowns](StorageData* storage) {
        for (int level = 1; level <= 3; ++level) {
            const bool landed = printed.find("map: crown lands on level " + std::to_string(level) + " ") != std::string::npos;
            EXPECT_EQ(storage->getLevel(level).state, landed ? StateDone : StateUnlocked) << level;
        }
        EXPECT_EQ(storage->getRewardBox(CrownBox)->amount, static_cast<int>(crowns));
        EXPECT_EQ(storage->getUnlockLevel(), 4);
    });
}

// On the map a lost level goes back to an idle map, whose level button plays it again; a level
// won before opens from its button, the map dragged until the button is in view.
TEST_F(Road, OnTheMapLostLevelsComeBackToItsButtonsAndAReplayOpensFromItsButton) {
    addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/ui_screens/fixtures/hub_road");
    ASSERT_NO_FATAL_FAILURE(nextToWin(10));
    play::Options options;
    options.road = true;
    options.fromTitle = true;
    options.home = MapFlag;
    options.script = {play::ScriptStep{}};  // straight up
    options.maxFrames = 20000;
    ASSERT_EQ(run(options), play::kEnded) << printed << errors;
    // The flower tutorial, armed since level 6, runs through the room over the map first; the set
    // panel it opened is closed before the level's button is tapped.
    expectInOrder({"shows MapUI (5)", "guide Flower step 1: tap on FlowerBtn", "shows FlowerRoomUI (35)",
                   "guide Flower step 3: tap on FlowerRoomUI/Pot_0", "guide Flower finished",
                   "map: pop-up FlowerRoomUI (35) taken", "map idle: highest level 10",
                   "map: the set panel closed with its button", "map: level button 10 tapped",
                   "shows LevelUI (15)", "play on the start screen of level 10", "result: won",
                   "shows MapUI (5)", "map: crown lands on level 10 (crown box 1/5)",
                   "map: stars 3->3 popped on level 10, star box +0", "map: head icon at level 11",
                   "play on the start screen of level 11", "result: lost", "quit on the fail screen",
                   "shows MapUI (5)", "map idle: highest level 11", "map: level button 11 tapped",
                   "result: lost", "ends on MapUI (5): 3 levels played, 1 won, 2 lost"});

    options = play::Options();
    options.level = 10;
    options.fromStart = true;
    options.home = MapFlag;
    options.script = {play::ScriptStep{}};
    options.maxFrames = 6000;
    ASSERT_EQ(run(options), play::kEnded) << printed << errors;
    // The tutorial over, the map comes to rest with its set panel shut.
    expectInOrder({"shows MapUI (5)", "map: level button 10 tapped", "shows LevelUI (15)",
                   "play on the start screen of level 10", "result: won", "ends on SuccessUI (11)"});
    EXPECT_EQ(count("guide Flower"), 0u) << printed;
    EXPECT_EQ(count("the set panel closed"), 0u) << printed;

    // Far below the part of the map in view: a drag brings its button in first.
    ASSERT_NO_FATAL_FAILURE(freshSave());
    ASSERT_NO_FATAL_FAILURE(nextToWin(30));
    ASSERT_EQ(run(options), play::kEnded) << printed << errors;
    expectInOrder({"shows MapUI (5)", "map: islands 4..7", "map: a drag up towards level 10",
                   "map: level button 10 tapped", "shows LevelUI (15)", "play on the start screen of level 10",
                   "result: won", "ends on SuccessUI (11)"});
}

// On the road's own levels (one shot straight up wins level 10 with its crown; level 11's one
// shot pops nothing): the crown is collected on the hub, the card of the prop unlocked on the way
// is taken, the queue opens level 11's start screen, and the lost level 11 goes back to an idle
// hub, whose Start plays it again.
TEST_F(Road, WonAndLostLevelsGoThroughTheHubsCrownPopUpsAndStartButton) {
    addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/ui_screens/fixtures/hub_road");
    ASSERT_NO_FATAL_FAILURE(nextToWin(10));
    // The wheel cools down all along: its tip does not lead the road off the start screens.
    changeSave([](StorageData* storage) { storage->resetLuckyDrawTimer(StateRunning, DateTime::SystemTime()); });
    play::Options options;
    options.road = true;
    options.fromTitle = true;
    options.script = {play::ScriptStep{}};  // straight up
    options.maxFrames = 20000;
    ASSERT_EQ(run(options), play::kEnded) << printed << errors;
    // The nine stars of the levels before plant the first flower and grow it; the flower
    // tutorial, armed since level 6, comes before the queue.
    expectInOrder({"shows MainUI (2)", "shows LoadUI (1)", "shows FarmUI (6)", "hub: flower 0 planted for 5 stars",
                   "hub: flower 0 grew 4 stars: level 1, 4/10", "guide Flower step 1: tap on FlowerBtn",
                   "guide Flower finished", "hub: pop-up FlowerRoomUI (35) taken", "shows NewItemUI (20)",
                   "hub: pop-up NewItemUI (20) taken", "hub idle: highest level 10, star pool 0, crown box 0/5",
                   "hub: Start for level 10", "shows LevelUI (15)", "play on the start screen of level 10",
                   "shows SucUI (11)", "result: won", "next on the success screen", "shows FarmUI (6)",
                   "hub: crown of level 10 collected, crown box 1/5", "hub: flower 0 grew 3 stars: level 1, 7/10",
                   "play on the start screen of level 11",
                   "result: lost", "shows FailUI (9)", "quit on the fail screen", "shows FarmUI (6)",
                   "hub idle: highest level 11", "hub: Start for level 11", "play on the start screen of level 11",
                   "result: lost", "quit on the fail screen", "hub idle: highest level 11",
                   "ends on FarmUI (6): 3 levels played, 1 won, 2 lost"});
    EXPECT_EQ(count("hub: crown of level"), 1u) << printed;
    EXPECT_EQ(count("hub: Start for level 11"), 1u) << printed;  // the first came from the queue
    EXPECT_EQ(count("hub idle: "), 3u) << printed;  // once each time the hub comes to rest
    changeSave([](StorageData* storage) {
        EXPECT_EQ(storage->getLevel(10).state, StateDone);
        EXPECT_EQ(storage->getRewardBox(CrownBox)->amount, 1);
        EXPECT_EQ(storage->getUnlockLevel(), 11);
    });
}

// --from-start opens the start screen over the hub: through Start when the hub offers the
// level, otherwise (a level won before) as a level button of the map would. A level the save
// has not reached has no start screen.
TEST_F(Road, FromTheStartScreenGoesThroughTheHub) {
    addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/ui_screens/fixtures/hub_road");
    play::Options options;
    options.level = 10;
    options.fromStart = true;
    options.script = {play::ScriptStep{}};
    options.maxFrames = 6000;
    EXPECT_EQ(run(options), play::kBadArgs) << printed << errors;
    EXPECT_NE(errors.find("level 10 is not unlocked in this save"), std::string::npos) << errors;

    // Level 10 won before: a replay, which the hub does not offer.
    ASSERT_NO_FATAL_FAILURE(freshSave());
    ASSERT_NO_FATAL_FAILURE(nextToWin(12));
    ASSERT_EQ(run(options), play::kEnded) << printed << errors;
    expectInOrder({"shows MainUI (2)", "shows LoadUI (1)", "shows FarmUI (6)", "hub idle: highest level 12",
                   "hub: the start screen of level 10 opened as a level button of the map would",
                   "shows LevelUI (15)", "play on the start screen of level 10", "result: won",
                   "ends on SuccessUI (11)"});

    ASSERT_NO_FATAL_FAILURE(freshSave());
    ASSERT_NO_FATAL_FAILURE(nextToWin(10));
    ASSERT_EQ(run(options), play::kEnded) << printed << errors;
    expectInOrder({"shows FarmUI (6)", "hub: Start for level 10", "shows LevelUI (15)",
                   "play on the start screen of level 10", "ends on SuccessUI (11)"});
}


// The hub's store pop-ups on the road. A new player's first visit: the daily reward is locked
// until level 18, so its tip stays hidden; the lucky draw is free, so its tip shows: the start
// screen the queue opened is closed, the lottery button tapped and the wheel spun, and its prize
// is printed as the item pop-up takes it and is on disk. On the next visit the wheel asks for a
// video: it is closed.
TEST_F(Road, ANewPlayersFirstHubVisitSpinsTheFreeLuckyDrawThroughItsTipAndLeavesTheLockedDailyReward) {
    play::Options options;
    std::string error;
    ASSERT_TRUE(parse({"--road", "--levels", "2"}, options, error)) << error;
    ASSERT_EQ(run(options), play::kEnded) << printed << errors;
    expectInOrder({"result: ", "shows FarmUI (6)",
                   "hub: tip on DailyBtn hidden: the daily reward is locked until level 18",
                   "hub: tip on LotteryBtn shown: tapped", "shows LuckyDrawUI (31)", "shows GetItemUI (19)",
                   "hub: pop-up LuckyDrawUI (31) taken: Gold 100", "hub idle: highest level 2",
                   "play on the start screen of level 2", "result: ", "shows FarmUI (6)",
                   "hub: tip on DailyBtn hidden: the daily reward is locked until level 18",
                   "hub: tip on LotteryBtn shown: tapped", "shows LuckyDrawUI (31)",
                   "hub: pop-up LuckyDrawUI (31) closed with ExitBtn: SpinBtn asks for a video", "hub idle: ",
                   "ends on FarmUI (6): 2 levels played"});
    EXPECT_EQ(count("hub: pop-up LuckyDrawUI (31) taken"), 1u) << printed;
    EXPECT_EQ(count("shows DailyRewardUI"), 0u) << printed;
    // Level 1 is won and its Next sets the level start screen in the queue; the tip lies under it.
    if (printed.find("result: won") < printed.find("shows FarmUI (6)")) {
        expectInOrder({"shows FarmUI (6)", "shows LevelUI (15)", "hub: the start screen of level 2 closed with Exit",
                       "hub: tip on LotteryBtn shown: tapped", "hub: Start for level 2"});
    }

    // The free spin is used up on disk (ready for a video, cooling from the spin on), and the
    // prize with it: the gold is a fresh save's, the level's stars' and the wheel's.
    int stars = 0;
    for (size_t at = printed.find("result: won, "); at != std::string::npos;
         at = printed.find("result: won, ", at + 1)) {
        stars += std::atoi(printed.c_str() + at + std::strlen("result: won, "));
    }
    rapidjson::Document wheel;
    wheel.Parse(testsupport::onDisk(save + engine::SettingsStore::kFileName, "lucky_draw").c_str());
    ASSERT_TRUE(wheel.IsObject()) << testsupport::onDisk(save + engine::SettingsStore::kFileName, "lucky_draw");
    EXPECT_EQ(wheel["state"].GetInt(), StateReady);
    EXPECT_EQ(wheel["end"].GetDouble() - wheel["current"].GetDouble(), 240.0);
    int gold = 0;
    changeSave([&gold](StorageData* storage) { gold = storage->getItem(Gold)->amount; });
    const std::string used = save;
    save = root + "road-fresh/";
    ASSERT_NO_FATAL_FAILURE(freshSave());
    int freshGold = 0;
    changeSave([&freshGold](StorageData* storage) { freshGold = storage->getItem(Gold)->amount; });
    std::system(("rm -rf '" + save + "'").c_str());
    save = used;
    EXPECT_EQ(gold, freshGold + stars * SuccessUI::kGoldPerStar + 100) << printed;
}

// The daily reward on the first visit its unlock allows: a save whose next level is 18 (its own
// level 18 is lost with one shot, so that no star brings gold). The queue opens the daily reward,
// whose Get grants today's gift once: on the next visit its tip is hidden, and the gold on disk
// holds the gift once and the wheel's prize once.
TEST_F(Road, TheDailyRewardIsTakenWithGetOnTheFirstVisitItsUnlockAllowsAndGrantsOnce) {
    addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/app/fixtures/store_road");
    ASSERT_NO_FATAL_FAILURE(nextToWin(18));
    int before = 0;
    changeSave([&before](StorageData* storage) {
        EXPECT_EQ(storage->getDailyReward()->state, StateAvailable);
        EXPECT_EQ(storage->getDailyReward()->day, 0);
        before = storage->getItem(Gold)->amount;
    });
    play::Options options;
    options.road = true;
    options.fromTitle = true;
    options.levels = 2;
    options.script = {play::ScriptStep{}};
    options.maxFrames = 20000;
    ASSERT_EQ(run(options), play::kEnded) << printed << errors;
    // The queue opens the wheel next as the calendar leaves, over the gift's item pop-up.
    expectInOrder({"shows FarmUI (6)", "shows DailyRewardUI (34)", "shows GetItemUI (19)", "shows LuckyDrawUI (31)",
                   "hub: pop-up DailyRewardUI (34) taken: Gold 100", "shows GetItemUI (19)",
                   "hub: pop-up LuckyDrawUI (31) taken: Gold 100", "hub idle: highest level 18",
                   "hub: Start for level 18", "result: lost", "shows FarmUI (6)",
                   "hub: tip on DailyBtn hidden: today's daily reward is taken",
                   "hub: pop-up LuckyDrawUI (31) closed with ExitBtn: SpinBtn asks for a video",
                   "hub: Start for level 18", "result: lost", "shows FarmUI (6)",
                   "hub: tip on DailyBtn hidden: today's daily reward is taken", "ends on FarmUI (6)"});
    EXPECT_EQ(count("shows DailyRewardUI (34)"), 1u) << printed;
    EXPECT_EQ(count("hub: pop-up DailyRewardUI (34) taken"), 1u) << printed;
    EXPECT_EQ(count("tip on DailyBtn shown"), 0u) << printed;  // the queue opened it before its tip
    changeSave([before](StorageData* storage) {
        EXPECT_EQ(storage->getDailyReward()->state, StateTaken);
        EXPECT_EQ(storage->getDailyReward()->day, 0);
        EXPECT_EQ(storage->getLuckyDraw()->state, StateReady);
        EXPECT_EQ(storage->getItem(Gold)->amount, before + 100 + 100);
    });
}

// The host of a test that allows purchases, and answers no for anything else.
class PurchasesAllowed : public engine::HostReceiver {
public:
    bool onHostCall(const engine::HostCallInfo& call) override { return call.method == "jniCheckAllowIap"; }
};

// Purchases allowed, level 22 reached: the hub's own pop-ups and the ones its buttons open are
// taken or closed by the hub player's ways out: the starter offer the queue opens, the shop
// with the offer it puts over itself (the starter package while it runs, the special package
// once it is bought), and the star panel, which only the back key closes.
TEST_F(Road, TheHubPlayerClosesTheOffersTheShopWithItsOfferAndTheStarPanel) {
    struct Case {
        int starter;            // the starter package's state in the save
        const char* queued;     // the offer the hub's queue opens, or null
        const char* overShop;   // the offer the shop puts over itself
    };
    const Case cases[] = {
        {StateOffer, "hub: pop-up StarterPackUI (41) closed with ExitBtn", "StarterPackUI (41) closed with ExitBtn"},
        {StateNew, nullptr, "SpecialPackUI (42) closed with ExitBtn"},
    };
    PurchasesAllowed host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.starter);
        ASSERT_NO_FATAL_FAILURE(freshSave());
        ASSERT_NO_FATAL_FAILURE(nextToWin(22));
        changeSave([&c](StorageData* storage) {
            storage->getStarterPack()->state = c.starter;
            storage->saveStarterPack();
            // The flower tutorial, armed since level 6, is another test's.
            zone::Guide& flowerGuide = storage->getGuide(FarmUI::kFlowerGuide);
            flowerGuide.state = StateDone;
            storage->saveGuide(&flowerGuide);
        });
        engine::FileUtils::getInstance().setWritablePath(save);
        engine::SettingsStore::setFilePath(save + engine::SettingsStore::kFileName);
        engine::HostCall::setHost(&host);
        boot();
        std::vector<std::string> lines;
        play::TouchPlayer player([this] { stepFrames(1); });
        play::HubPlayer hub(player, {[this] { stepFrames(1); }, [&lines](const std::string& text) { lines.push_back(text); },
                                     [] { return false; }, nullptr});
        SingletonScene::setStackListener([&hub](const SingletonScene::StackChange& change) {
            if (change.kind == SingletonScene::StackChange::Kind::Pushed) hub.beforeShown(change.flag);
        });
        ASSERT_TRUE(hub.reachHub());
        const play::HubPlayer::Rest rest = hub.settle();
        printed.clear();
        for (const std::string& text : lines) printed += text + "\n";
        ASSERT_EQ(rest, play::HubPlayer::Rest::Idle) << printed;
        if (c.queued) {
            expectInOrder({c.queued, "hub: pop-up DailyRewardUI (34) taken: Gold 100",
                           "hub: pop-up LuckyDrawUI (31) taken: Gold 100", "hub idle: highest level 22"});
        } else {
            expectInOrder({"hub: pop-up DailyRewardUI (34) taken: Gold 100",
                           "hub: pop-up LuckyDrawUI (31) taken: Gold 100", "hub idle: highest level 22"});
            EXPECT_EQ(count("PackUI"), 0u) << printed;
        }

        lines.clear();
        ASSERT_TRUE(player.tapWidget(play::HubPlayer::hub(), "ShopBtn"));
        ASSERT_EQ(hub.settle(), play::HubPlayer::Rest::Idle);
        ASSERT_TRUE(player.tapWidget(play::HubPlayer::hub(), "StarBtn"));
        ASSERT_EQ(hub.settle(), play::HubPlayer::Rest::Idle);
        printed.clear();
        for (const std::string& text : lines) printed += text + "\n";
        expectInOrder({c.overShop, "hub: pop-up ShopUI (23) closed with ExitBtn", "hub idle: ",
                       "hub: pop-up StarUI (26) closed with the back key", "hub idle: "});
        EXPECT_EQ(count("taken"), 0u) << printed;
        shutdown();
        resetAll();
    }
}

}  // namespace
}  // namespace quorvane::test
