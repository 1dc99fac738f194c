// The level road with its tutorial guides: `glimwick play --auto` plays the shipped levels 1 to
// 20 in order on one save, each as the next level to win, so that every guide that starts in a
// level, on its start screen or on the hub it is opened from runs as the player meets it. No run may stall, and each guide the road reaches must be
// finished and saved.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/play_runner.h"
#include "data/storage_data.h"
#include "engine/file_utils.h"
#include "engine/settings_store.h"
#include "scene/scene_manager.h"
#include "tests/support/app_fixture.h"

namespace quorvane::test {
namespace {

using testsupport::readAll;

class GuideRoad : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // A run moves the writable folder to its save; it goes back after the test.
        root = engine::FileUtils::getInstance().getWritablePath();
        save = root + "guide-road/";
        std::system(("rm -rf '" + save + "'").c_str());
        ASSERT_EQ(::mkdir(save.c_str(), 0700), 0) << save;
    }
    void TearDown() override {
        AppFixture::TearDown();
        std::system(("rm -rf '" + save + "'").c_str());
        engine::FileUtils::getInstance().setWritablePath(root);
    }

    int play(int level, unsigned seed, bool fromStart = false) {
        play::Options options;
        options.level = level;
        options.seed = seed;
        options.automatic = true;
        options.fromStart = fromStart;
        options.maxFrames = 60000;
        options.saveDir = save;
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        const int code = play::run(options, out, err);
        printed = readAll(out);
        std::fclose(out);
        std::fclose(err);
        return code;
    }

    // The guide record as the save on disk holds it: {"state": ..., "step": ...}.
    int storedGuideState(int id) {
        engine::SettingsStore::setFilePath(save + engine::SettingsStore::kFileName);
        rapidjson::Document record;
        record.Parse(settings().getStringForKey("guide_" + std::to_string(id)).c_str());
        return record.IsObject() && record.HasMember("state") && record["state"].IsInt() ? record["state"].GetInt()
                                                                                        : -1;
    }

    // The game booted on the road's save, the change made and written, the game gone again.
    void changeSave(const std::function<void(StorageData*)>& change) { AppFixture::changeSave(save, change); }

    std::string root;
    std::string save;
    std::string printed;
};

struct GuideOnTheRoad {
    int id;
    int level;
    const char* key;
    std::vector<const char*> lines;  // what the player does for it, in order
};

TEST_F(GuideRoad, LevelsOneToTwentyFromTheirStartScreensInOrderOnOneSaveRunEveryGuideToItsEnd) {
    const std::vector<GuideOnTheRoad> guides = {
        {0, 1, "Intro", {"guide Intro step 1: tap on the dialog"}},
        {6, 5, "LevelStart", {"guide LevelStart step 1: tap on LevelUI/BoxBtn", "guide LevelStart step 2: tap on LevelUI/PlayBtn"}},
        {1, 2, "Swap", {"guide Swap step 1: tap on GameUI/BubbleEmitter/Emitter", "guide Swap step 2: shot at cell (5, 9)"}},
        {2, 3, "Aim", {"guide Aim step 1: shot at cell (4, 10)", "guide Aim step 3: shot at cell (6, 10)"}},
        {3, 8, "RainbowBall",
         {"hub: pop-up NewItemUI (20) taken", "guide RainbowBall step 1: tap on GameUI/CDPanel/RainbowBall/Prop",
          "guide RainbowBall step 2: shot at cell (5, 10)", "reward card confirmed"}},
        {4, 15, "FireBall",
         {"hub: pop-up NewItemUI (20) taken", "guide FireBall step 1: tap on GameUI/CDPanel/FireBall/Prop",
          "guide FireBall step 2: shot at cell (0, 4)"}},
        {7, 6, "Flower",
         {"guide Flower step 1: tap on FlowerBtn", "guide Flower step 3: tap on FlowerRoomUI/Pot_0",
          "guide Flower step 4: tap on the dialog", "hub: pop-up FlowerRoomUI (35) taken"}},
        {5, 20, "LightningBall",
         {"hub: pop-up NewItemUI (20) taken",
          "guide LightningBall step 1: tap on GameUI/CDPanel/LightningBall/Prop",
          "guide LightningBall step 2: shot at cell (5, 10)"}},
    };
    const unsigned kSeeds = 5;

    for (int level = 1; level <= 20; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        std::string road;  // every run of this level
        bool won = false;
        for (unsigned seed = 1; seed <= kSeeds && !won; ++seed) {
            // A stall (the run out of frames) is a guide or a screen that waits forever.
            ASSERT_EQ(play(level, seed, true), play::kEnded) << printed.substr(printed.size() > 3000 ? printed.size() - 3000 : 0);
            EXPECT_EQ(printed.find("nothing the player does advances it"), std::string::npos) << printed;
            won = printed.find("result: won") != std::string::npos;
            // From the start screen to the screen the result leads to.
            EXPECT_NE(printed.find(won ? "ends on SuccessUI" : "ends on FailUI"), std::string::npos) << printed;
            road += printed;
        }
        ASSERT_TRUE(won) << road.substr(road.rfind("glimwick: frame"));

        for (const GuideOnTheRoad& guide : guides) {
            if (guide.level != level) continue;
            SCOPED_TRACE(guide.key);
            size_t at = 0;
            for (const char* line : guide.lines) {
                at = road.find(line, at);
                EXPECT_NE(at, std::string::npos) << line << "\n" << road;
                if (at == std::string::npos) break;
            }
            EXPECT_NE(road.find(std::string("guide ") + guide.key + " finished"), std::string::npos) << road;
            EXPECT_EQ(storedGuideState(guide.id), 10);
        }
    }
}

// A step whose cell lies far below the board: the player's shots at it never leave the cat. It
// is tried a few times, then left, and the run shows the stall instead of hiding it.
TEST_F(GuideRoad, AStepNoActionCanAnswerIsTriedThenLeftAndTheRunEndsOutOfFrames) {
    addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/app/fixtures/unreachable_guide");
    play::Options options;
    options.level = 1;
    options.automatic = true;
    options.maxFrames = 900;
    options.saveDir = save;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(play::run(options, out, err), play::kOutOfFrames);
    printed = readAll(out);
    std::fclose(out);
    std::fclose(err);
    size_t tries = 0;
    for (size_t at = printed.find("guide Intro step 1: shot at cell (5, 60)"); at != std::string::npos;
         at = printed.find("guide Intro step 1: shot at cell (5, 60)", at + 1)) {
        ++tries;
    }
    EXPECT_EQ(tries, 3u) << printed;
    const size_t left = printed.find("guide Intro step 1: nothing the player does advances it");
    ASSERT_NE(left, std::string::npos) << printed;
    // The automatic player takes over; the overlay keeps its presses away from the board.
    EXPECT_NE(printed.find("not taken", left), std::string::npos) << printed;
    EXPECT_EQ(printed.find("guide Intro finished"), std::string::npos) << printed;
}

// A save whose first fifteen levels were won without a visit to the hub holds two props newly
// unlocked. The hub shows one card a visit, before the level opens: the first in item order,
// marked as shown only once its card is queued, then the other on the next visit, each once.
TEST_F(GuideRoad, EveryNewlyUnlockedItemIsShownByTheHubOneCardAVisitBeforeTheLevelOpens) {
    changeSave([](StorageData* storage) {
        for (int level = 1; level <= 15; ++level) storage->successLevel(level, false, 1);
    });
    struct Visit {
        bool card;
        int rainbow, fire;  // the props' item states after the visit
    };
    const Visit visits[] = {{true, 13, 8}, {true, 13, 13}, {false, 13, 13}};
    unsigned seed = 0;
    for (const Visit& visit : visits) {
        SCOPED_TRACE(seed);
        ASSERT_EQ(play(16, ++seed, true), play::kEnded) << printed;
        const size_t card = printed.find("hub: pop-up NewItemUI (20) taken");
        const size_t level = printed.find("shows GameUI (3)");
        ASSERT_NE(level, std::string::npos) << printed;
        EXPECT_EQ(card != std::string::npos, visit.card) << printed;
        if (visit.card) {
            EXPECT_LT(card, level);
        }
        size_t cards = 0;
        for (size_t at = printed.find("shows NewItemUI (20)"); at != std::string::npos;
             at = printed.find("shows NewItemUI (20)", at + 1)) {
            ++cards;
        }
        EXPECT_EQ(cards, visit.card ? 1u : 0u) << printed;
        changeSave([&visit](StorageData* storage) {
            EXPECT_EQ(storage->getItem(RainbowBall)->state, visit.rainbow);
            EXPECT_EQ(storage->getItem(FireBall)->state, visit.fire);
            EXPECT_EQ(storage->getItem(LightningBall)->state, 12);
        });
    }
}

}  // namespace
}  // namespace quorvane::test
