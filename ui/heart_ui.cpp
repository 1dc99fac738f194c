/*
 * Runs the popup that refills hearts, either for gold or for a watched video. While it is open,
 * the per-frame update writes the time left on the running heart timer. Both ways of getting
 * hearts add them through the game manager and then meet in showGetUI, which leaves for the item
 * screen once. The scene manager's heart switch is turned off when the widgets are set up and on
 * again in the exit callback, so the two calls must stay paired.
 */
#include "ui/heart_ui.h"

#include <algorithm>

#include "core/date_time.h"
#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/text.h"
#include "game/game_manager.h"
#include "platform/ads_manager.h"
#include "scene/scene_manager.h"
#include "scene/ui_tool.h"
#include "ui/screen_tools.h"

namespace quorvane {

namespace {
const char* const kName = "HeartUI";
}

void HeartUI::initWidgets() {
    BaseUI::initWidgets();
    // The label and the charge in onTEnd both read price_, so the player pays the price shown.
    price_ = kRefillPrice;
    timer_ = screens::find<engine::ui::Text>(infoPanel, "HeartTimer", kName);
    engine::Node* refill = screens::findNode(infoPanel, "RefillBtn", kName);
    if (refill) {
        if (auto* price = screens::find<engine::ui::Text>(refill, "Price", kName)) price->setString(std::to_string(price_));
        UITool::playJellyEffectA(refill, 2.0f, 0.05f);
    }
    if (engine::Node* video = screens::findNode(infoPanel, "VideoBtn", kName)) {
        UITool::playJellyEffectA(video, 2.2f, 0.05f);
    }
    SceneManager::getInstance()->enbaleHeart(false);
}

void HeartUI::onUpdateA(float dt) {
    BaseUI::onUpdateA(dt);
    if (!timer_) return;
    const zone::Heart* heart = StorageData::getInstance()->getHeart();
    if (heart->state != StateRunning) {
        timer_->setString(std::string());
        return;
    }
    // A negative time left shows as 0; a broken timer cannot overflow the conversion.
    const double left = std::clamp(heart->timer.end - heart->timer.current, 0.0, 1e9);
    timer_->setVisible(true);
    timer_->setString(screens::fill(LocalData::getInstance()->getText("HeartTimer"),
                                    DateTime::FormatMinute(static_cast<int64_t>(left))));
}

void HeartUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    const std::string& name = widget->getName();
    StorageData* storage = StorageData::getInstance();
    if (UITool::isEqualString(name, "ExitBtn")) {
        BaseUI::onTouchKeyBack();
    } else if (UITool::isEqualString(name, "RefillBtn")) {
        // The hearts only for gold that was really spent.
        if (storage->enoughItem(Gold, price_) && storage->useItem(Gold, price_)) {
            GameManager::getInstance()->addItem(Heart, kRefillHearts, kRefillSource);
            showGetUI();
        } else {
            SceneManager::getInstance()->showUI(ShopFlag, std::string());
        }
    } else if (UITool::isEqualString(name, "VideoBtn")) {
        // The first callback works on this popup: it grants one heart and leaves, or returns to
        // ReadyState if nothing was earned. The second captures nothing and credits the heart
        // straight to storage, so it does not depend on the popup.
        screens::requestVideo(
            this, AdsManager::kHeart,
            [this](int result) {
                if (result == AdsManager::kVideoEarned) {
                    GameManager::getInstance()->addItem(Heart, 1, kVideoSource);
                    showGetUI();
                } else {
                    setUIState(ReadyState);
                }
            },
            [](int result) {
                if (result == AdsManager::kVideoEarned) StorageData::getInstance()->bonusItem(Heart, 1, kVideoSource);
            });
    }
}

void HeartUI::showGetUI() {
    // A second call would push the item screen and start the exit again. Callers add the hearts
    // before calling, so this flag guards only the screen change.
    if (granted_) return;
    granted_ = true;
    pushUI(UiIntent("exit", std::string(), std::string(), UiIntent::kDefaultZ, 0, GetItemFlag, PushAtStart), ExitState);
}

void HeartUI::onExitUICallback() {
    BaseUI::onExitUICallback();
    SceneManager::getInstance()->enbaleHeart(true);
}

}  // namespace quorvane
