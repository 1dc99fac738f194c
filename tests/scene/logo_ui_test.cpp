#include "scene/logo_ui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "data/json_tool.h"
#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/file_utils.h"
#include "engine/frame_armature.h"
#include "engine/log.h"
#include "engine/skeletal_factory.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"
#include "scene/common_ui.h"
#include "scene/main_ui.h"
#include "tests/scene/shell_fixture.h"

namespace quorvane::test {
namespace {

using Flag = LogoUI::LoadFlag;

// What one frame of the boot left behind.
struct Frame {
    int flag;
    int configStage;
    int saveStage;
    int pending;
    bool operator==(const Frame& o) const {
        return flag == o.flag && configStage == o.configStage && saveStage == o.saveStage && pending == o.pending;
    }
};

std::ostream& operator<<(std::ostream& out, const Frame& f) {
    return out << "{" << f.flag << ", " << f.configStage << ", " << f.saveStage << ", " << f.pending << "}";
}

class Boot : public ShellFixture {
protected:
    Frame now() const {
        LogoUI* logo = find<LogoUI>();
        return {logo ? logo->getLoadFlag() : 99, LocalData::getInstance()->getStage(),
                StorageData::getInstance()->getLoadStage(), logo ? logo->getPendingTextures() : -1};
    }
    // Boots and steps to the first frame of loading; then one entry per further frame.
    std::vector<Frame> trace(int frames) {
        boot();
        EXPECT_TRUE(stepUntil([this] {
            LogoUI* logo = find<LogoUI>();
            return logo && logo->getLoadFlag() != Flag::Idle;
        }));
        std::vector<Frame> out{now()};
        for (int i = 0; i < frames && find<LogoUI>(); ++i) {
            stepFrames(1);
            out.push_back(now());
        }
        return out;
    }
    bool hasFrame(const char* name) const { return director->getSpriteFrameCache()->getSpriteFrameByName(name); }
};

TEST_F(Boot, LoadsTablesThenSaveThenEachGroupOneStepPerFrame) {
    const std::vector<Frame> frames = trace(24);
    // "common", "map" and "game" grow with the screens' pictures: their counts come from the tables.
    auto textures = [](const char* group) {
        return static_cast<int>(LocalData::getInstance()->getTexture(group, false).Size() +
                                LocalData::getInstance()->getTexture(group, true).Size());
    };
    const int commonTextures = textures("common");
    const int mapTextures = textures("map");
    const int gameTextures = textures("game");
    // The frame that ends the entry clip starts the loading and runs the first stage. The
    // textures: "common", "map" and "game" their own lists and one English picture each; each
    // group is asked for only once the last answer of the one before came.
    const std::vector<Frame> expected = {
        {0, 1, 0, 0}, {0, 2, 0, 0}, {0, 3, 0, 0}, {0, 4, 0, 0}, {0, 5, 0, 0},  // five table stages
        {1, 5, 0, 0},                                                          // tables complete
        {1, 5, 1, 0}, {1, 5, 2, 0}, {1, 5, 3, 0}, {1, 5, 4, 0}, {1, 5, 5, 0}, {1, 5, 6, 0},  // six save stages
        {4, 5, 6, commonTextures},  // save complete: "common" asked for
        {5, 5, 6, mapTextures},  // both answered: "map"
        {6, 5, 6, gameTextures},  // "game"
        {8, 5, 6, 0},   // "game" answered: frames of "main" inside the answer, "common" the same frame
        {10, 5, 6, 0},  // frames of "map"
        {11, 5, 6, 0},  // frames of "game"
        {14, 5, 6, 0},  // the effects' armature file and the skeletal data of "main"
        {15, 5, 6, 0},  // "common"
        {16, 5, 6, 0},  // "map"
        {17, 5, 6, 0},  // "game"
        {18, 5, 6, 0},  // handed over
    };
    ASSERT_GE(frames.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(frames[i], expected[i]) << "frame " << i;

    EXPECT_TRUE(hasFrame("title_name.png"));  // main
    EXPECT_TRUE(hasFrame("Heart.png"));       // common
    EXPECT_TRUE(hasFrame("farm_land.png"));   // map
    EXPECT_TRUE(hasFrame("Target_Witch.png"));  // game
    EXPECT_TRUE(hasFrame("title_name_ml.png"));  // main, English
    EXPECT_NE(director->getTextureCache()->getTextureForKey("ui/common.png"), nullptr);
    EXPECT_TRUE(engine::frames::ArmatureLibrary::getInstance()->isFileLoaded(LogoUI::kEffectsFile));
    EXPECT_NE(engine::skeletal::Factory::getInstance()->getSkeletonData("cat"), nullptr);
    EXPECT_NE(engine::skeletal::Factory::getInstance()->getSkeletonData("tutorial"), nullptr);
}

TEST_F(Boot, AnEmptyGroupMovesOnAtOnceAndAFailedPictureStillAnswers) {
    addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/scene/fixtures/boot");
    const std::vector<Frame> frames = trace(20);
    // "common" lists nothing: "map" is asked for in the same frame; its one picture is
    // missing and still answers, so "game" follows.
    const std::vector<Frame> expected = {
        {1, 5, 6, 0},  // the last save stage's frame
        {5, 5, 6, 1},  // "common" empty, "map" asked for
        {6, 5, 6, 2},  // the missing picture answered: "game"
        {8, 5, 6, 0},
    };
    size_t at = 0;
    while (at < frames.size() && !(frames[at] == expected[0])) ++at;
    ASSERT_LT(at + expected.size(), frames.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(frames[at + i], expected[i]) << "frame " << at + i;
    EXPECT_EQ(director->getTextureCache()->getTextureForKey("ui/no_such_picture.png"), nullptr);
    EXPECT_TRUE(stepUntilReady(MainFlag));
}

TEST_F(Boot, ABubbleArmatureThatLacksAnAnimationIsNamedWhenTheSkeletalDataHasLoaded) {
    // The shipped bubble skeletons with the ice cover's "die" taken out.
    rapidjson::Document skeleton;
    ASSERT_TRUE(JsonTool::loadJson("dragon/bubble/bubble_ske.json", skeleton));
    for (rapidjson::Value& armature : skeleton["armature"].GetArray()) {
        if (std::string(armature["name"].GetString()) != "IceCover") continue;
        rapidjson::Value& clips = armature["animation"];
        for (auto it = clips.Begin(); it != clips.End(); ++it) {
            if (std::string((*it)["name"].GetString()) == "die") {
                clips.Erase(it);
                break;
            }
        }
    }
    const std::string folder = engine::FileUtils::getInstance().getWritablePath() + "boot-bubbles/";
    std::system(("mkdir -p '" + folder + "dragon/bubble'").c_str());
    std::ofstream(folder + "dragon/bubble/bubble_ske.json") << JsonTool::valueToString(skeleton);
    addAssetFolder(folder);

    std::vector<std::string> lines;
    const engine::LogSink before = engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    boot();
    const bool handed = stepUntil([this] { return find<LogoUI>() && find<LogoUI>()->getLoadFlag() == Flag::HandedOver; });
    engine::setLogSink(before);
    ASSERT_TRUE(handed);
    int reports = 0;
    for (const std::string& line : lines) {
        if (line.find("bubble armatures do not fit") == std::string::npos) continue;
        ++reports;
        EXPECT_NE(line.find("IceCover"), std::string::npos) << line;
    }
    EXPECT_EQ(reports, 1);
}

TEST_F(Boot, HandsOverToTheTitleWithTheTopBarAndTheSceneFlag) {
    boot();
    ASSERT_TRUE(stepUntil([this] { return find<LogoUI>() && find<LogoUI>()->getLoadFlag() == Flag::HandedOver; }));
    EXPECT_EQ(SceneManager::getInstance()->getSceneFlag(), MainFlag);
    ASSERT_NE(scene()->getCommonUI(), nullptr);
    EXPECT_EQ(stackFlags(), std::vector<int>{LogoFlag}) << "the title waits for the boot screen's exit clip";
    EXPECT_EQ(host.count("jniCheckAllowIap"), 1u);
    ASSERT_TRUE(stepUntilReady(MainFlag));
    EXPECT_EQ(stackFlags(), std::vector<int>{MainFlag});
    EXPECT_EQ(pushedFlags(), (std::vector<int>{LogoFlag, MainFlag}));
    EXPECT_FALSE(scene()->getCommonUI()->isVisible()) << "the title hides the top bar";
}

TEST_F(Boot, TheBackKeyDoesNothingWhileBooting) {
    boot();
    ASSERT_TRUE(stepUntil([this] { return find<LogoUI>() && find<LogoUI>()->getLoadFlag() == Flag::LoadStorage; }));
    pressBack();
    pressBack();
    EXPECT_EQ(stackFlags(), std::vector<int>{LogoFlag});
    EXPECT_TRUE(stepUntilReady(MainFlag));
}

struct OfferCase {
    const char* what;
    bool dailyDue;
    bool allowed;
    int starterState;
    int level;
    int queued;  // -1: nothing
};

TEST_F(Boot, QueuesAtMostOnePackageOffer) {
    const OfferCase cases[] = {
        {"daily reward due", true, true, StateOffer, 30, -1},
        {"starter ready", false, true, StateOffer, 30, StarterPackFlag},
        {"starter running, low level", false, true, StateRunning, 5, StarterPackFlag},
        {"starter waiting, level 22", false, true, StateWaiting, 22, SpecialPackFlag},
        {"starter waiting, level 21", false, true, StateWaiting, 21, -1},
        {"purchases not allowed", false, false, StateOffer, 30, -1},
    };
    for (const OfferCase& c : cases) {
        SCOPED_TRACE(c.what);
        resetAll();
        engine::HostCall::setHost(&host);
        host.answer = [&c](const std::string& method) { return method == "jniCheckAllowIap" && c.allowed; };
        boot();
        ASSERT_TRUE(stepUntil([this] { return find<LogoUI>() && find<LogoUI>()->getLoadFlag() > Flag::LoadStorage; }));
        StorageData* storage = StorageData::getInstance();
        storage->getDailyReward()->state = c.dailyDue ? StateAvailable : StateTaken;
        // A countdown with time left, so the 0.1 s ticks leave the state alone.
        storage->resetTimer(*storage->getStarterPack(), c.starterState, 3600, 0);
        storage->getPlayer()->level = c.level;
        ASSERT_TRUE(stepUntilReady(MainFlag));
        SceneManager* screens = SceneManager::getInstance();
        const UiIntent* queued = screens->findUiItent();
        if (c.queued < 0) {
            EXPECT_EQ(queued, nullptr);
            continue;
        }
        ASSERT_NE(queued, nullptr);
        EXPECT_EQ(queued->flag, c.queued);
        EXPECT_EQ(queued->z, LogoUI::kOfferZ);
        EXPECT_EQ(queued->mode, PushAtStart);
        EXPECT_EQ(screens->pendingCount(), 1u);
        shutdown();
    }
}

TEST_F(Boot, AFirstRunWritesThePlayerSectionOnce) {
    const auto runBoot = [this](bool firstRun) {
        boot();
        ASSERT_TRUE(stepUntil([this] { return find<LogoUI>() && find<LogoUI>()->getLoadFlag() > Flag::LoadStorage; }));
        zone::Player* player = StorageData::getInstance()->getPlayer();
        EXPECT_EQ(player->stats, !firstRun);
        player->pass_level = 7;  // in memory only: a write by the hand-over would put 0 back
        ASSERT_TRUE(stepUntilReady(MainFlag));
        EXPECT_TRUE(player->stats);
        EXPECT_EQ(player->pass_level, firstRun ? 0 : 7);
        const std::string stored = StorageData::getInstance()->getStringStorage(PlayerSection);
        EXPECT_NE(stored.find("\"stats\":true"), std::string::npos) << stored;
        EXPECT_NE(stored.find("\"pass_level\":0"), std::string::npos) << stored;
        shutdown();
    };
    runBoot(true);
    resetAll();
    runBoot(false);
}

}  // namespace
}  // namespace quorvane::test
