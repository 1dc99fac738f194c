// The road through the hub as a player walks it, from the real boot: the title's tap to the hub,
// Start, the level start screen, the level played through the touch path, the success
// screen's Next back to the hub, where the crown is collected (and on disk with its box) and
// the queue opens the next level's start screen; and a lost level's Quit, after which the hub
// waits with nothing queued.
//
// The levels are this test's own (tests/ui_screens/fixtures/hub_road): on level 10 one shot
// straight up clears the board with the full score, so the crown is earned; on level 11 the one
// shot is a red one that pops nothing on a blue board.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "app/touch_player.h"
#include "data/reward_box.h"
#include "data/storage_data.h"
#include "engine/settings_store.h"
#include "engine/text.h"
#include "game/game_manager.h"
#include "scene/base_ui.h"
#include "scene/scene_manager.h"
#include "scene/singleton_scene.h"
#include "tests/support/app_fixture.h"
#include "ui/farm_ui.h"

namespace quorvane::test {
namespace {

constexpr int kWon = 10;
constexpr int kLost = 11;

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string();
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void putFile(const std::string& path, const std::string& text) {
    if (text.empty()) {
        std::remove(path.c_str());
        return;
    }
    std::ofstream(path, std::ios::binary) << text;
}

class HubRoad : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/ui_screens/fixtures/hub_road");
        bootToTitle();
    }
    void bootToTitle() {
        boot();
        screens = SceneManager::getInstance();
        game = GameManager::getInstance();
        ASSERT_TRUE(stepUntil([this] { return isReady(MainFlag); }, 600)) << "no title";
        storage = StorageData::getInstance();
    }

    bool stepUntil(const std::function<bool()>& done, int frames = 900) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            stepFrames(1);
        }
        return done();
    }
    bool isReady(UIFlag flag) const {
        const BaseUI* top = topUI();
        return top && top->getUIFlag() == flag && top->isTouchAvailable();
    }
    void tapOn(UIFlag flag, const std::string& widget) {
        ASSERT_TRUE(stepUntil([this, flag] { return isReady(flag); })) << "screen " << flag << " not ready";
        ASSERT_TRUE(player.tapWidget(topUI(), widget)) << widget;
    }
    FarmUI* hub() const {
        const SingletonScene* scene = this->scene();
        if (!scene || scene->getUIStack().empty()) return nullptr;
        return dynamic_cast<FarmUI*>(scene->getUIStack().front());
    }
    // The hub at rest: nothing animates, it takes touches, it is on top and nothing waits.
    bool hubIdle() const {
        FarmUI* farm = hub();
        return farm && topUI() == farm && farm->isTouchAvailable() && farm->getMapState() == FarmUI::Idle &&
               screens->pendingCount() == 0;
    }
    // From the title (a returning player's tap) to the idle hub.
    void toTheHub() {
        tapOn(MainFlag, "StartBtn");
        ASSERT_TRUE(stepUntil([this] { return hubIdle(); })) << "the hub did not come to rest";
    }
    // Start on the hub, then Play on the start screen: the frame where the first shot can be aimed.
    void playFromTheHub(int level) {
        ASSERT_NO_FATAL_FAILURE(tapOn(FarmFlag, "StartBtn"));
        ASSERT_TRUE(stepUntil([this] { return isReady(LevelFlag); }));
        EXPECT_EQ(topUI()->getFromUiIntent().param, std::to_string(level));
        ASSERT_NO_FATAL_FAILURE(tapOn(LevelFlag, "PlayBtn"));
        ASSERT_TRUE(stepUntil([] { return play::TouchPlayer::canShoot(); })) << "no first shot";
        EXPECT_EQ(game->getCurrentLevel(), level);
    }
    size_t count(bool pushed, int flag) const {
        size_t n = 0;
        for (const StackEvent& e : stackEvents()) n += e.pushed == pushed && e.flag == flag;
        return n;
    }
    int storedInt(const std::string& key, const char* member) const {
        std::map<std::string, std::string> values;
        if (!engine::SettingsStore::readFiles(settings().getFilePath(), values)) return -1;
        auto it = values.find(key);
        if (it == values.end()) return -1;
        rapidjson::Document doc;
        doc.Parse(it->second.c_str());
        if (!doc.IsObject() || !doc.HasMember(member) || !doc[member].IsInt()) return -1;
        return doc[member].GetInt();
    }
    std::string boxText() const {
        FarmUI* farm = hub();
        return farm && farm->getCrownBoxText() ? farm->getCrownBoxText()->getString() : "?";
    }

    play::TouchPlayer player;
    SceneManager* screens = nullptr;
    GameManager* game = nullptr;
    StorageData* storage = nullptr;
};

TEST_F(HubRoad, AWonLevelsNextBringsTheHubThatCollectsItsCrownAndOpensTheNextLevelsStartScreen) {
    storage->getPlayer()->level = kWon;  // every level before it won
    ASSERT_NO_FATAL_FAILURE(toTheHub());
    EXPECT_EQ(boxText(), "0/5");
    ASSERT_NO_FATAL_FAILURE(playFromTheHub(kWon));

    ASSERT_TRUE(player.shoot(90.0f).fired);
    ASSERT_TRUE(stepUntil([this] { return isReady(SuccessFlag); }));
    EXPECT_EQ(storage->getLevel(kWon).state, StateFirstCrown);
    clearRecords();
    tapOn(SuccessFlag, "NextBtn");
    ASSERT_TRUE(stepUntil([this] { return hub() && hub()->getMapState() == FarmUI::Entering; }));
    EXPECT_EQ(count(true, FarmFlag), 1u);
    EXPECT_TRUE(game->isContinue());

    // The crown comes, flies into the box and is counted; the level record and the box are on
    // disk at once.
    ASSERT_TRUE(stepUntil([this] { return storage->getLevel(kWon).state == StateDone; }, 300));
    EXPECT_EQ(boxText(), "1/5");
    EXPECT_EQ(storedInt("level_" + std::to_string(kWon), "state"), StateDone);
    EXPECT_EQ(storedInt(storage->getStorageKey(CrownBoxSection), "state"), StateRunning);
    // What a kill now would leave behind.
    const std::string path = settings().getFilePath();
    const std::string file = fileText(path);
    const std::string journal = fileText(settings().getJournalPath());
    ASSERT_FALSE(file.empty() && journal.empty());

    // The queue opens the card of the prop the won level unlocked, then the next level's start
    // screen; Play reaches that level.
    ASSERT_NO_FATAL_FAILURE(tapOn(NewItemFlag, "ConfirmBtn"));
    EXPECT_EQ(storage->getItem(RainbowBall)->state, StateUnlocked);
    ASSERT_TRUE(stepUntil([this] { return isReady(LevelFlag); }, 300));
    EXPECT_EQ(topUI()->getFromUiIntent().param, std::to_string(kLost));
    EXPECT_EQ(topUI()->getOpener(), hub());
    EXPECT_EQ(screens->pendingCount(), 0u);
    ASSERT_NO_FATAL_FAILURE(tapOn(LevelFlag, "PlayBtn"));
    ASSERT_TRUE(stepUntil([] { return play::TouchPlayer::canShoot(); }));
    EXPECT_EQ(game->getCurrentLevel(), kLost);
    EXPECT_EQ(screens->getSceneFlag(), GameFlag);

    // The game is killed after the crown; on the next start the crown stays collected and counted.
    shutdown();
    resetAll();
    putFile(path, file);
    putFile(path + ".journal", journal);
    engine::SettingsStore::setFilePath(path);
    addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/ui_screens/fixtures/hub_road");
    ASSERT_NO_FATAL_FAILURE(bootToTitle());
    EXPECT_EQ(storage->getLevel(kWon).state, StateDone);
    EXPECT_EQ(storage->getRewardBox(CrownBox)->amount, 1);
    EXPECT_EQ(storage->getUnlockLevel(), kLost);
    clearRecords();
    ASSERT_NO_FATAL_FAILURE(toTheHub());
    EXPECT_EQ(boxText(), "1/5");
    EXPECT_EQ(hub()->getObtainedCrown(), nullptr);
}

TEST_F(HubRoad, ALostLevelsQuitReturnsToAnIdleHubWithNothingQueued) {
    storage->getPlayer()->level = kLost;
    const int state = storage->getLevel(kLost).state;
    ASSERT_NO_FATAL_FAILURE(toTheHub());
    ASSERT_NO_FATAL_FAILURE(playFromTheHub(kLost));
    ASSERT_TRUE(player.shoot(90.0f).fired);
    tapOn(RelifeFlag, "ExitBtn");
    ASSERT_TRUE(stepUntil([this] { return isReady(FailFlag); }));
    clearRecords();
    tapOn(FailFlag, "QuitBtn");
    ASSERT_TRUE(stepUntil([this] { return hubIdle(); }));
    EXPECT_FALSE(game->isContinue());
    EXPECT_EQ(count(true, LevelFlag), 0u);
    EXPECT_EQ(boxText(), "0/5");
    EXPECT_EQ(storage->getLevel(kLost).state, state);
    // And Start takes the player into the same level again.
    ASSERT_NO_FATAL_FAILURE(playFromTheHub(kLost));
}

}  // namespace
}  // namespace quorvane::test
