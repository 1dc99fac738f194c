/*
 * Runs three screens around a level that is going wrong: the revive offer, the fail screen and the
 * give-up question. The buttons and back keys that settle a screen lead into one method, doRevive,
 * retryGame or giveUp, which closes the screen and then tells GameManager how play goes on. The
 * first two methods act once, guarded by decided_, while giveUp relies on isTouchAvailable. A
 * video answer can reach the offer long after the press, which makes that guard matter most there.
 */
#include "ui/relife_ui.h"

#include "data/storage_data.h"
#include "engine/image_view.h"
#include "engine/text.h"
#include "game/game_manager.h"
#include "platform/ads_manager.h"
#include "platform/iap_manager.h"
#include "platform/stats_manager.h"
#include "scene/scene_manager.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"
#include "ui/screen_tools.h"

namespace quorvane {

namespace {
const char* const kRelife = "RelifeUI";
const char* const kFail = "FailUI";
const char* const kGiveUp = "GiveUpUI";
const char* const kLoseHeartFile = "prefabs/LoseHeartNode.csb";
}  // namespace

// --- the revive offer ------------------------------------------------------------------------

void RelifeUI::initWidgets() {
    BaseUI::initWidgets();
    GameManager* game = GameManager::getInstance();
    // Worked out once, when the screen is built, and used for both the label and the payment.
    // After two revives it is 200 + 100 * 2 = 400.
    cost_ = kBaseCost + kCostStep * game->getReviveAmout();
    engine::Node* fx = screens::findNode(infoPanel, "FXNode", kRelife);
    if (auto* num = screens::find<engine::ui::Text>(fx, "TargetNum", kRelife)) {
        // Progress towards the goal as found/target, for example "7/10".
        num->setString(std::to_string(game->gameInfo.found) + "/" + std::to_string(game->gameInfo.target));
    }
    const std::string type = StorageData::getInstance()->getLevel(game->getCurrentLevel()).type;
    UITool::loadImageView(screens::findNode(fx, "TagetIcon", kRelife), "TargetIcon" + type + ".png", false,
                          engine::ui::PictureSource::SpriteFrame);
    engine::Node* gold = screens::findNode(infoPanel, "PlayOnBtn", kRelife);
    if (AdsManager::getInstance()->isReviveFree()) {
        if (engine::Node* video = screens::findNode(infoPanel, "VideoBtn", kRelife)) {
            UITool::playJellyEffectA(video, 1.0f, 0.05f);
            video->setVisible(true);
        }
        // Moved left to make room for the video button; hideVideo puts it back at 330.
        if (gold) gold->setPosition(engine::Vec2(190.0f, 150.0f));
    } else {
        hideVideo();
    }
    if (gold) {
        UITool::playJellyEffectA(gold, 1.3f, 0.05f);
        if (auto* num = screens::find<engine::ui::Text>(gold, "Num", kRelife)) num->setString(std::to_string(cost_));
    }
    IapManager::getInstance()->addPackageAmount(1);
    // Dimmed here and brightened again in doRevive, so a way out of the offer that bypasses
    // doRevive would leave it dimmed.
    SceneManager::getInstance()->enbaleHeart(false);
    SceneManager::getInstance()->showCommonUI();
}

void RelifeUI::onEnterUICallback() {
    BaseUI::onEnterUICallback();
    SceneManager::getInstance()->showPackageUI();
}

void RelifeUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    const std::string& name = widget->getName();
    if (UITool::isEqualString(name, "ExitBtn")) {
        doRevive(false, 0);
    } else if (UITool::isEqualString(name, "PlayOnBtn")) {
        // Without enough gold the shop opens and decided_ stays false, so the offer can still be
        // taken afterwards. The revive must stay inside the success branch, or it would be given
        // unpaid.
        if (StorageData::getInstance()->useItem(Gold, cost_)) {
            doRevive(true, kGoldShots);
        } else {
            SceneManager::getInstance()->showUI(ShopFlag, std::string());
        }
    } else if (UITool::isEqualString(name, "VideoBtn")) {
        screens::requestVideo(
            this, AdsManager::kRevive,
            [this](int result) {
                // Three outcomes: earned revives with 4 shots, an unanswered request keeps the
                // offer open, and anything else fails the level. The timeout has to be asked about
                // before the last branch, which would otherwise treat it as a refusal.
                if (result == AdsManager::kVideoEarned) {
                    doRevive(true, kVideoShots);
                } else if (AdsManager::getInstance()->isTimeoutAnswer()) {
                    // The host never answered: no video was refused, so the level does not fail
                    // for it. The offer stands as one without a free revive (the bridge's count
                    // starts again); an "earned" that still comes for this video revives.
                    hideVideo();
                    // requestVideo made the screen busy; the gold and exit buttons are needed
                    // again now.
                    setUIState(ReadyState);
                } else {
                    doRevive(false, 0);
                }
            },
            nullptr);  // a revive is for the level on screen; with the offer gone there is none
    }
}

void RelifeUI::hideVideo() {
    if (engine::Node* video = screens::findNode(infoPanel, "VideoBtn", kRelife)) video->setVisible(false);
    if (engine::Node* gold = screens::findNode(infoPanel, "PlayOnBtn", kRelife)) {
        gold->setPosition(engine::Vec2(330.0f, 150.0f));
    }
}

void RelifeUI::onTouchKeyBack() {
    if (isTouchAvailable()) doRevive(false, 0);
}

void RelifeUI::doRevive(bool revive, int shots) {
    // The first decision wins. If gold is paid after a video timeout, a late "earned" finds the
    // flag set and adds no second revive.
    if (decided_) return;
    decided_ = true;
    onExitUI("exit");
    // The shot count tells the two kinds of revive apart: 4 is counted as "Revive4", any other
    // number as "Revive8".
    if (revive) StatsManager::getInstance()->statsUseItem(shots == kVideoShots ? "Revive4" : "Revive8", 1);
    GameManager::getInstance()->doRevive(revive, shots);
    SceneManager::getInstance()->hideCommonUI();
    // Dimmed while the offer was up; nothing else would brighten it for the session.
    SceneManager::getInstance()->enbaleHeart(true);
}

// --- the fail screen -------------------------------------------------------------------------

void FailUI::initWidgets() {
    BaseUI::initWidgets();
    if (engine::Node* quit = screens::findNode(infoPanel, "QuitBtn", kFail)) UITool::playJellyEffectA(quit, 2.0f, 0.05f);
    if (engine::Node* retry = screens::findNode(infoPanel, "RetryBtn", kFail)) {
        UITool::playJellyEffectA(retry, 1.7f, 0.05f);
    }
}

void FailUI::onEnterUICallback() {
    BaseUI::onEnterUICallback();
    AdsManager::getInstance()->showInterstitialAds(0, nullptr);
}

void FailUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    const std::string& name = widget->getName();
    if (UITool::isEqualString(name, "RetryBtn")) {
        retryGame(true);
    } else if (UITool::isEqualString(name, "QuitBtn")) {
        retryGame(false);
    }
}

void FailUI::onTouchKeyBack() {
    if (isTouchAvailable()) retryGame(false);
}

void FailUI::retryGame(bool retry) {
    // Retry and Quit both end here, and the flag lets one of them through, so the game is not sent
    // two ways by quick presses.
    if (decided_) return;
    decided_ = true;
    onExitUI("exit");
    SoundManager::getInstance()->resumePlayingMusic();
    if (retry) {
        GameManager::getInstance()->onFailRetry();
    } else {
        GameManager::getInstance()->gotoMap(false);
    }
}

// --- the give-up question --------------------------------------------------------------------

void GiveUpUI::initWidgets() {
    BaseUI::initWidgets();
    // Kept for onEnterUICallback, which plays the heart animation in it; if the layout lacks the
    // node, the animation is skipped.
    loseHeart_ = screens::findNode(infoPanel, "LoseHeart", kGiveUp);
    if (engine::Node* on = screens::findNode(infoPanel, "PlayOnBtn", kGiveUp)) UITool::playJellyEffectA(on, 2.0f, 0.05f);
    if (engine::Node* off = screens::findNode(infoPanel, "GiveUpBtn", kGiveUp)) {
        UITool::playJellyEffectA(off, 2.0f, 0.05f);
    }
}

void GiveUpUI::onEnterUICallback() {
    BaseUI::onEnterUICallback();
    if (loseHeart_) UITool::playAnimation(kLoseHeartFile, "lose", loseHeart_, nullptr, false);
}

void GiveUpUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    const std::string& name = widget->getName();
    if (UITool::isEqualString(name, "PlayOnBtn")) {
        // Playing on just closes the question; neither GameManager nor the statistics hear of it.
        if (isTouchAvailable()) onExitUI("exit");
    } else if (UITool::isEqualString(name, "GiveUpBtn")) {
        giveUp(true);
    }
}

// Unlike PlayOnBtn, the back key counts as a confirmed give-up.
void GiveUpUI::onTouchKeyBack() { giveUp(true); }

void GiveUpUI::giveUp(bool confirm) {
    // There is no decided_ flag in this screen, so this check, made before onExitUI, is what holds
    // back a repeated press.
    if (!isTouchAvailable()) return;
    onExitUI("exit");
    if (!confirm) return;
    GameManager* game = GameManager::getInstance();
    // Reported before the game moves on, while getCurrentLevel still refers to the level being
    // given up.
    StatsManager::getInstance()->statsLevelState(0, game->getCurrentLevel());
    if (game->isNoShoot()) {
        game->gotoMap(false);
    } else {
        game->gotoFail();
    }
}

}  // namespace quorvane
