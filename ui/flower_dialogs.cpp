/*
 * Runs two dialogs that answer their opener through fromIntent.param and then close. The speed-up
 * dialog reads a flower id from that parameter on entry, shortens the flower's countdown in the
 * storage after gold, a video or a tutorial step, and writes the seconds back in its place. The
 * lack-of-stars dialog writes "lvl" or nothing. The parameter must therefore be set before
 * onExitUI, and read before it is overwritten.
 */
#include "ui/flower_dialogs.h"

#include "data/flower.h"
#include "data/storage_data.h"
#include "engine/widget.h"
#include "platform/ads_manager.h"
#include "scene/guide_manager.h"
#include "scene/scene_manager.h"
#include "scene/ui_tool.h"
#include "ui/flower_room_ui.h"
#include "ui/screen_tools.h"

namespace quorvane {

namespace {
const char* const kName = "FlowerSpeedUI";
}

// --- the speed-up ---------------------------------------------------------------------------------

void FlowerSpeedUI::initWidgets() {
    BaseUI::initWidgets();
    if (auto* video = screens::find<engine::ui::Widget>(infoPanel, "VideoBtn", kName)) {
        video->setBright(AdsManager::getInstance()->isVideoReceived());
    }
}

void FlowerSpeedUI::onEnterUICallback() {
    // The opener's parameter names the flower; the result will take its place.
    flowerId_ = screens::parseInt(fromIntent.param, -1);
    BaseUI::onEnterUICallback();
    GuideManager* guides = GuideManager::getInstance();
    if (guides->isGuiding(FlowerRoomUI::kFlowerGuide)) guides->onStep(nullptr);
}

// Looked up anew at each use, because the countdown can end while the dialog is open.
zone::Flower* FlowerSpeedUI::countingFlower() const {
    StorageData* storage = StorageData::getInstance();
    zone::Flower* flower = storage->getFlower(flowerId_);
    return storage->canSpeedFlower(flower) ? flower : nullptr;
}

void FlowerSpeedUI::onTouchKeyBack() {
    // The back key is ignored during the flower tutorial, so that the player cannot leave its
    // guided step.
    if (GuideManager::getInstance()->isGuiding(FlowerRoomUI::kFlowerGuide) || !isTouchAvailable()) return;
    doSpeed(0);
}

// Closes with a result and shortens nothing itself: callers run speedFlower first. 1200 becomes
// "1200", 0 an empty string.
void FlowerSpeedUI::doSpeed(int seconds) {
    fromIntent.param = seconds != 0 ? std::to_string(seconds) : std::string();
    onExitUI("exit");
}

void FlowerSpeedUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    // After a speed-up, further taps are dropped while the dialog closes, so nothing is charged
    // twice.
    if (!widget || done_) return;
    const std::string& name = widget->getName();
    StorageData* storage = StorageData::getInstance();
    GuideManager* guides = GuideManager::getInstance();
    if (UITool::isEqualString(name, "ExitBtn")) {
        doSpeed(0);
    } else if (UITool::isEqualString(name, "SpeedBtn")) {
        zone::Flower* flower = countingFlower();
        if (!flower) {
            // The gold came while the dialog was open: nothing to shorten, nothing charged.
            doSpeed(0);
        } else if (guides->isGuiding(FlowerRoomUI::kFlowerGuide)) {
            // The guided speed-up is the tutorial's gift.
            if (guides->clickGuide(FlowerRoomUI::kFlowerGuide, -1)) guides->onStep(nullptr);
            done_ = storage->speedFlower(flower, kGoldSeconds);
            doSpeed(done_ ? kGoldSeconds : 0);
        } else if (!storage->enoughItem(Gold, kPrice)) {
            // Too little gold opens the shop and leaves this dialog open, with no result written.
            SceneManager::getInstance()->showUI(ShopFlag, std::string());
        } else if (storage->useItem(Gold, kPrice)) {
            // Spent and shortened in one frame: the settings store writes both at its end.
            done_ = storage->speedFlower(flower, kGoldSeconds);
            doSpeed(kGoldSeconds);
        }
    } else if (UITool::isEqualString(name, "VideoBtn")) {
        // initWidgets dims the button when no video has been received, and a dim button does
        // nothing.
        if (!widget->isBright()) return;
        // Copied so that the second callback can give the reward by id without touching the
        // dialog; the first one uses this to close it.
        const int id = flowerId_;
        screens::requestVideo(
            this, AdsManager::kSpeed,
            [this](int result) {
                if (result != AdsManager::kVideoEarned) {
                    // Without the reward the dialog stays open and becomes usable again.
                    setUIState(ReadyState);
                    return;
                }
                // The countdown may have ended while the video played: then there is nothing to
                // shorten and the dialog just closes.
                zone::Flower* flower = countingFlower();
                done_ = flower && StorageData::getInstance()->speedFlower(flower, kVideoSeconds);
                doSpeed(done_ ? kVideoSeconds : 0);
            },
            [id](int result) {
                if (result != AdsManager::kVideoEarned) return;
                StorageData* store = StorageData::getInstance();
                store->speedFlower(store->getFlower(id), kVideoSeconds);
            });
    }
}

// --- lack of stars --------------------------------------------------------------------------------

void LackStarUI::onTouchKeyBack() {
    if (!isTouchAvailable()) return;
    fromIntent.param.clear();
    onExitUI("exit");
}

void LackStarUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    if (!widget) return;
    const std::string& name = widget->getName();
    if (UITool::isEqualString(name, "ExitBtn")) {
        fromIntent.param.clear();
        onExitUI("exit");
    } else if (UITool::isEqualString(name, "OkBtn")) {
        gotoLevel(true);
    }
}

void LackStarUI::gotoLevel(bool play) {
    fromIntent.param.clear();
    // At the maximum level there is no further level to offer, so Ok also returns an empty result.
    if (play && !StorageData::getInstance()->isMaxLevel()) fromIntent.param = "lvl";
    onExitUI("exit");
}

}  // namespace quorvane
