#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/clock.h"
#include "engine/file_utils.h"
#include "engine/settings_store.h"
#include "game/score_effect.h"
#include "game/word_art.h"
#include "level_board_fixture.h"
#include "platform/ads_manager.h"
#include "platform/social_manager.h"
#include "platform/stats_manager.h"
#include "scene/guide_manager.h"
#include "ui/game_ui.h"

namespace quorvane::test {

using CallLog = std::vector<std::string>;

// A display that writes down what the game manager asks of it.
class RecordingDisplay : public GameUI {
public:
    static RecordingDisplay* create(CallLog* log) {
        auto* ui = new RecordingDisplay();
        ui->log_ = log;
        ui->init();
        ui->autorelease();
        return ui;
    }
    void updateScore(int score) override { write("score " + std::to_string(score)); }
    void updateScoreBar(float percent) override { write("bar " + std::to_string(static_cast<int>(percent))); }
    void flyStarEffect(int star) override { write("star " + std::to_string(star)); }
    void updateTarget(const std::string& text) override { write("target " + text); }
    void completeTarget() override { write("completeTarget"); }
    void preuseProp(ItemID id) override { write("preuseProp " + std::to_string(id)); }
    void giveupProp(ItemID id) override { write("giveupProp " + std::to_string(id)); }
    engine::ui::Widget* updateProp(int id, bool) override {
        write("updateProp " + std::to_string(id));
        return nullptr;
    }
    void tipPropAI() override {
        write("tipPropAI");
        GameManager::getInstance()->setTipProp(0);
    }
    void changeGameTopOpacity(bool opaque) override { write(opaque ? "top opaque" : "top dim"); }
    void showTutorial(const std::string& name) override { write("tutorial " + name); }
    void onRetry() override { write("ui.onRetry"); }
    void onReplay() override { write("ui.onReplay"); }
    void gotoSuc() override { write("ui.gotoSuc"); }
    void onReset(bool hide) override { write(hide ? "ui.onReset hide" : "ui.onReset keep"); }
    void pushUI(const UiIntent& intent, UIState state) override {
        write("push " + std::to_string(intent.flag) + " '" + intent.param + "' z" + std::to_string(intent.z) + " mode" +
              std::to_string(intent.mode) + " state" + std::to_string(state));
        pushed.push_back(intent);
    }

    std::vector<UiIntent> pushed;
    std::function<void()> beforeWrite;  // lets a test put other records in order first

private:
    void write(const std::string& what) {
        if (beforeWrite) beforeWrite();
        if (log_) log_->push_back(what);
    }
    CallLog* log_ = nullptr;
};

// A level board whose save store is loaded from a settings file of the test's own, so that
// what a level records can be read back by a second start.
class SavedLevel : public LevelBoard {
protected:
    static constexpr int64_t kNow = 1700000000;

    void SetUp() override {
        LevelBoard::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        path_ = engine::FileUtils::getInstance().getWritablePath() + "level-save-" + name + ".txt";
        removeFiles();
        engine::WallClock::setFixed(kNow);
        loadSave();
    }

    void TearDown() override {
        // The boards give back the score numbers and banners still showing; then their pools go.
        if (model_) model_->removeFromParentAndCleanup(true);
        model_ = nullptr;
        if (board_) board_->removeFromParentAndCleanup(true);
        board_ = nullptr;
        RootObject::clearPool(ScoreEffect::getTypeIndex());
        RootObject::clearPool(WordArt::getTypeIndex());
        LevelBoard::TearDown();
        resetServices();
        LocalData::destroyInstance();
        engine::SettingsStore::setFilePath("");
        removeFiles();
        engine::WallClock::reset();
    }

    static void resetServices() {
        StorageData::destroyInstance();
        StatsManager::destroyInstance();
        AdsManager::destroyInstance();
        SocialManager::destroyInstance();
        GuideManager::destroyInstance();
    }

    // A start of the save store on the settings file, stage by stage (the tables once: the
    // board's bubbles keep pointing into them).
    void loadSave() {
        engine::SettingsStore::getInstance().flush();
        resetServices();
        engine::SettingsStore::setFilePath(path_);
        // Inside one frame the settings file is written once, at its end.
        inFrame([] {
            LocalData* local = LocalData::getInstance();
            while (!local->isComplete()) local->onLoad();
            StorageData* storage = StorageData::getInstance();
            storage->onInit();
            while (!storage->isComplete()) storage->onLoad();
            storage->getPlayer()->sound = true;
        });
    }

    void inFrame(const std::function<void()>& work) {
        scene_->scheduleOnce([work](float) { work(); }, 0.0f, "saved-level-frame");
        engine::Director::getInstance()->step(kFrame);
    }

    // A first start: the settings file is gone.
    void freshSave() {
        engine::SettingsStore::getInstance().flush();
        resetServices();
        engine::SettingsStore::setFilePath("");
        removeFiles();
        loadSave();
    }

    StorageData* storage() { return StorageData::getInstance(); }

    // The settings file and its journal.
    void removeFiles() {
        std::remove(path_.c_str());
        std::remove((path_ + ".journal").c_str());
    }

    std::string path_;
};

}  // namespace quorvane::test
