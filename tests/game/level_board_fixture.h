/*
 * Lets a test play a real level frame by frame on a board whose guide answers are set by hand. A
 * test calls playLevel, or startLevel to stop at the setup request, then moves time on through
 * frames and reads the results through sounds, held and the board's list accessors. The scene owns
 * the board and model_ only points at it, so a test that removes the board early must set model_
 * to null before teardown. Setup saves the file search paths and teardown puts them back.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "board_fixture.h"
#include "engine/audio_engine.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/skeletal_factory.h"
#include "engine/sprite_frame.h"
#include "game/cat.h"
#include "game/emitter.h"
#include "game/sight_line.h"
#include "scene/sound_manager.h"
#include "tests/support/engine_fixture.h"

namespace quorvane::test {

// A real board with the guide's answers under the test's control and its lists in view.
class PlayBoard : public GameModel {
public:
    static PlayBoard* create() {
        auto* board = new PlayBoard();
        board->init();
        board->autorelease();
        return board;
    }

    // These three drive the overrides below: with guide 4 and guideAt 2, isGuiding(4),
    // isGuiding(-1) and clickGuide(4, -1) hold, while clickGuide(4, 1) does not.
    int guide = -1;      // the running guide, -1 none
    int guideAt = -1;    // its current step
    int guideSteps = 0;  // how often the board moved it on

    const BubbleList& docks() const { return dockBubbles; }
    // The index follows the array's order, so lists(2) is the list docks() reads and lists(11) the
    // one active() returns. There is no bounds check: i must stay from 0 to kLists - 1.
    BubbleList& lists(int i) {
        BubbleList* all[] = {&popBubbles,  &delayPopBubbles, &dockBubbles, &dropBubbles, &flyBubbles,
                             &runBubbles,  &copyBubbles,     &eatBubbles,  &wheelBubbles, &makeBubbles,
                             &linkBubbles, &activeBubbles,   &starBubbles, &topBubbles,  &witchBubbles};
        return *all[i];
    }
    // Must equal the number of entries in the array above, since held() walks the lists up to it.
    static constexpr int kLists = 15;
    BubbleList& active() { return activeBubbles; }

protected:
    PlayBoard() = default;
    bool isGuiding(int id) const override { return guide != -1 && (id == -1 || id == guide); }
    bool clickGuide(int id, int step) const override {
        return guide != -1 && id == guide && (step == -1 || step == guideAt);
    }
    // Only counts the call. guideAt stays where it is, so a test that wants the next step sets it
    // itself.
    void guideStep() override { ++guideSteps; }
};

// Levels from tests/game/fixtures, the board's armatures, the aim-line dots and sound on.
class LevelBoard : public BoardFixture {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        BoardFixture::SetUp();
        testsupport::EngineFixture::resetPlatform();
        engine::FileUtils& files = engine::FileUtils::getInstance();
        // Taken before the fixtures folder is added, so that teardown restores the list without
        // it.
        savedPaths_ = files.getSearchPaths();
        files.addSearchPath(std::string(GLIMWICK_TEST_DIR) + "/game/fixtures", true);
        auto* factory = engine::skeletal::Factory::getInstance();
        for (const char* base : {"dragon/cat/cat", "dragon/emitter/emitter", "dragon/topline/topline"}) {
            ASSERT_NE(factory->loadSkeletonData(std::string(base) + "_ske.json"), nullptr) << base;
        }
        ASSERT_TRUE(engine::Director::getInstance()->getSpriteFrameCache()->addSpriteFramesWithFile("ui/sight.plist"));
        StorageData::getInstance()->getPlayer()->sound = true;
        AppManager::getInstance()->setFitRatio(engine::Vec2(1.0f, 1.0f));
        engine::AudioEngine::clearCallLog();
        // A fixed seed makes draws from std::rand repeat from run to run.
        std::srand(1234);
    }

    void TearDown() override {
        // The board leaves the scene while the managers still exist; they are destroyed just
        // after.
        if (model_) model_->removeFromParentAndCleanup(true);
        model_ = nullptr;
        SoundManager::destroyInstance();
        AppManager::destroyInstance();
        engine::FileUtils::getInstance().setSearchPaths(savedPaths_);
        BoardFixture::TearDown();
        testsupport::EngineFixture::resetPlatform();
    }

    // The level loaded, its board registered and state 0 requested.
    void startLevel(int level) {
        ASSERT_TRUE(gm_->gotoGame(level)) << level;
        model_ = PlayBoard::create();
        scene_->addChild(model_);
        ui_ = GameUI::create();
        scene_->addChild(ui_);
        gm_->setGameModel(model_);
        gm_->setGameUI(ui_);
        gm_->setGameState(game::SetUp);
    }

    // Built, slid in and ready to shoot.
    void playLevel(int level) {
        startLevel(level);
        // 91 frames are just over 1.5 s, and the 13 after the shot is loaded about 0.22 s. The
        // asserts pin the state reached after each wait, so a change to those timings shows up
        // here.
        frames(91);
        ASSERT_EQ(gm_->getGameState(), game::Enter);
        gm_->setGameState(game::LoadShot);
        frames(13);
        ASSERT_EQ(gm_->getGameState(), game::Ready);
        ASSERT_NE(model_->getCat()->getBubble(), nullptr);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance()->step(kFrame);
    }

    // A world point at `degrees` from the aim line's origin.
    engine::Vec2 aimPoint(float degrees, float distance = 300.0f) const {
        const engine::Vec2 origin =
            model_->getCat()->getSightLine()->convertToWorldSpace(engine::Vec2(0.0f, 0.0f));
        // Degrees to radians: 90 gives a point 300 units straight above the origin at the default
        // distance.
        const float a = degrees * 0.017453292f;
        return origin + engine::Vec2(std::cos(a), std::sin(a)) * distance;
    }

    // The sounds played since the last look, by number.
    std::vector<int> sounds() {
        std::vector<int> out;
        const std::vector<std::string>& list = SoundManager::getInstance()->getSoundList();
        for (const engine::AudioEngine::Call& call : engine::AudioEngine::getCallLog()) {
            if (call.op != "play") continue;
            for (size_t i = 0; i < list.size(); ++i) {
                // A path listed under two numbers yields both, and one not in the list yields
                // none.
                if (list[i] == call.path) out.push_back(static_cast<int>(i));
            }
        }
        // Emptying the log makes the next call report only later sounds.
        engine::AudioEngine::clearCallLog();
        return out;
    }

    // Every bubble the board holds, covers included.
    std::set<Bubble*> held() {
        std::set<Bubble*> all;
        auto take = [&all](Bubble* b) {
            // Follows the covers upward and stops at a bubble already in the set, so one found in
            // both the grid and a list counts once and a chain that loops still ends.
            for (; b && all.insert(b).second; b = b->getWhatOn()) {
            }
        };
        for (const auto& entry : model_->getAllBubbles()) take(entry.second);
        for (int i = 0; i < PlayBoard::kLists; ++i) {
            for (Bubble* b : model_->lists(i)) take(b);
        }
        return all;
    }

    PlayBoard* model_ = nullptr;
    std::vector<std::string> savedPaths_;
};

}  // namespace quorvane::test
