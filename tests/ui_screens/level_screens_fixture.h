#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "data/storage_data.h"
#include "engine/host_call.h"
#include "game/game_manager.h"
#include "platform/ads_manager.h"
#include "scene/base_ui.h"
#include "scene/scene_manager.h"
#include "scene/singleton_scene.h"
#include "scene/sound_manager.h"
#include "tests/game/board_fixture.h"
#include "tests/support/app_fixture.h"
#include "ui/game_ui.h"
#include "ui/success_ui.h"

namespace quorvane::test {

// A host that records every call and answers each bool method from a table (false when not
// listed).
class LevelHost : public engine::HostReceiver {
public:
    bool onHostCall(const engine::HostCallInfo& call) override {
        calls.push_back(call);
        auto it = answers.find(call.method);
        return call.result == engine::HostResult::Bool && it != answers.end() && it->second;
    }
    size_t count(const std::string& method) const {
        size_t n = 0;
        for (const auto& c : calls) n += c.method == method;
        return n;
    }
    std::vector<engine::HostCallInfo> calls;
    std::map<std::string, bool> answers;
};

// The application booted to the title with its save, resources and top bar loaded; then the
// stack is emptied so that a test opens the screens it needs. Videos are answered by hand.
class LevelScreensFixture : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/ui_screens/fixtures");
        boot();
        engine::HostCall::setHost(&host);
        stepFrames(150);  // the boot screen loads everything and hands over to the title
        manager = SceneManager::getInstance();
        storage = StorageData::getInstance();
        game = GameManager::getInstance();
        manager->removeAllUI(nullptr);
        stepFrames(1);
        clearRecords();
        host.calls.clear();
    }

    // Opens a screen of the code with the parameter over `opener` (or none).
    BaseUI* open(UIFlag flag, const std::string& param = std::string(), BaseUI* opener = nullptr) {
        UiIntent intent(std::string(), std::string(), param, UiIntent::kDefaultZ, 0, flag, PushAtStart);
        return manager->pushUI(intent, opener);
    }
    // The screen is held until the test ends, so that it can be looked at after it has gone.
    template <class T>
    T* openAs(UIFlag flag, const std::string& param = std::string(), BaseUI* opener = nullptr) {
        T* ui = dynamic_cast<T*>(open(flag, param, opener));
        if (ui) {
            ui->retain();
            held_.push_back(ui);
        }
        stepFrames(1);
        return ui;
    }
    void TearDown() override {
        if (board) game->setGameModel(nullptr);
        if (display) game->setGameUI(nullptr);
        for (BaseUI* ui : held_) ui->release();
        held_.clear();
        AppFixture::TearDown();
    }
    // An in-level display on the stack, registered with the game manager as the opener of the
    // end-of-level screens.
    GameUI* openDisplay() {
        GameUI* display = GameUI::create();
        scene()->pushUI(display, UiIntent::kDefaultZ, 0);
        game->setGameUI(display);
        manager->setSceneFlag(GameFlag);
        return display;
    }
    // Where a level stands in for these screens: the display on the stack and a test board
    // registered with the game manager, so that the game states the screens request are acted on.
    void enterLevel() {
        display = openDisplay();
        board = TestBoard::create();
        scene()->addChild(board);
        board->makeBubbleParent();
        game->setGameModel(board);
    }
    // The same for level 3, whose full score is 1000 (stars at 300, 600, 900) for a goal of 5.
    void enterTestLevel() {
        enterLevel();
        game->setCurrentLevel(3);
        GameInfo info;
        info.one_star = 300;
        info.two_star = 600;
        info.three_star = 900;
        info.max_star = 1000;
        info.target = 5;
        game->gameInfo = info;
    }
    // A seed whose first draw gives the success screen this multiplier (0 when none does).
    static unsigned seedFor(int multiplier) {
        for (unsigned seed = 1; seed < 10000; ++seed) {
            std::srand(seed);
            if (SuccessUI::multiplierFor(static_cast<int>(static_cast<double>(std::rand()) / 2147483648.0 * 100.0)) ==
                multiplier) {
                return seed;
            }
        }
        return 0;
    }
    void videoReady(bool ready) { host.answers["jniIsRewardedVideoReady"] = ready; }
    void answerVideo(int result) { AdsManager::getInstance()->onVideoCallback(result); }
    size_t videoRequests() const { return host.count("jniShowRewardedVideoAds"); }

    // The sound numbers played since the records were cleared, in order.
    std::vector<int> sounds() const {
        const std::vector<std::string>& list = SoundManager::getInstance()->getSoundList();
        std::vector<int> out;
        for (const auto& call : audioCalls()) {
            if (call.op != "play") continue;
            for (size_t i = 0; i < list.size(); ++i) {
                if (list[i] == call.path) {
                    out.push_back(static_cast<int>(i));
                    break;
                }
            }
        }
        return out;
    }
    size_t pushes(int flag) const {
        size_t n = 0;
        for (int f : pushedFlags()) n += f == flag;
        return n;
    }
    int gold() { return storage->getItemAmount(Gold); }
    void setGold(int amount) {
        Item* item = storage->getItem(Gold);
        item->amount = amount;
    }
    // Hearts in a state, their countdown running from now for `left` seconds.
    void setHearts(int count, int state, int64_t left = 1200) {
        zone::Heart* heart = storage->getHeart();
        heart->amount = count;
        heart->state = state;
        heart->timer.state = state;
        heart->timer.start = static_cast<double>(kNow);
        heart->timer.current = static_cast<double>(kNow);
        heart->timer.end = static_cast<double>(kNow + left);
    }

    std::vector<BaseUI*> held_;
    LevelHost host;
    SceneManager* manager = nullptr;
    StorageData* storage = nullptr;
    GameManager* game = nullptr;
    GameUI* display = nullptr;
    TestBoard* board = nullptr;
};

}  // namespace quorvane::test
