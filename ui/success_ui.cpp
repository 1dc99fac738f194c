/*
 * Shows the result of a won level and pays its gold from an animated box. The multiplier for the
 * video bonus is rolled while the widgets are built, so the number on the button is the one used
 * for the payout. The buttons lead through openRewardBox, which plays the box, calls payout and
 * then runs the step given to it, the map or a replay. boxOpened_ limits the screen to one opening
 * and leaving_ to one way out. The two armatures are retained while the screen lives and let go in
 * its destructor.
 */
#include "ui/success_ui.h"

#include <cstdlib>

#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/actions.h"
#include "engine/image_view.h"
#include "engine/ui_layout.h"
#include "engine/event_dispatcher.h"
#include "engine/particle_system.h"
#include "engine/skeletal_armature.h"
#include "engine/text.h"
#include "game/game_manager.h"
#include "platform/ads_manager.h"
#include "scene/guide_manager.h"
#include "scene/scene_manager.h"
#include "scene/singleton_scene.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"
#include "ui/screen_tools.h"

namespace quorvane {

namespace {
const char* const kName = "SucUI";
const char* const kLightFx = "fx/fx_suc_light.plist";
const engine::Vec2 kWinOff(-500.0f, 480.0f);
const engine::Vec2 kWinOn(540.0f, 480.0f);

// The multiplier counts only for an earned video: 3 stars with a multiplier of 4 give 12 times
// kGoldPerStar, and without the video 3 times. No stars give 0, which both callers skip.
int goldFor(int stars, bool doubled, int multiplier) {
    const int gold = stars * SuccessUI::kGoldPerStar;
    return doubled ? gold * multiplier : gold;
}

// Taken by reference so that the caller's pointer ends up null. The release comes last: it gives
// back the retain() made after building, and until then that reference keeps the display alive for
// the two calls before it.
void disposeArmature(engine::skeletal::ArmatureDisplay*& display) {
    if (!display) return;
    display->removeFromParent();
    display->dispose();
    engine::releaseAndNull(display);
}
}  // namespace

// Splits rolls of 0 to 99 into chances of 35, 30, 25 and 10 percent for 5, 4, 3 and 2. A roll of
// 64 gives 4, and 65 gives 3.
int SuccessUI::multiplierFor(int roll) {
    if (roll < 35) return 5;
    if (roll < 65) return 4;
    if (roll < 90) return 3;
    return 2;
}

SuccessUI::~SuccessUI() {
    disposeArmature(box_);
    disposeArmature(win_);
    stars_.clear();
}

void SuccessUI::initWidgets() {
    BaseUI::initWidgets();
    multiplier_ = multiplierFor(static_cast<int>(static_cast<double>(std::rand()) / 2147483648.0 * 100.0));
    GameManager* game = GameManager::getInstance();
    StorageData* storage = StorageData::getInstance();

    box_ = screens::buildArmature("SucBox", kName);
    if (box_) {
        // Keeps the box alive whatever happens to its parent; disposeArmature gives this reference
        // back.
        box_->retain();
        box_->getAnimation()->play("idle", -1);
        box_->getEventDispatcher()->setEnabled(true);
        box_->addEventListener(engine::skeletal::EventObject::kComplete,
                               [this](const engine::skeletal::EventObject& e) { animationListener(e); });
        box_->setPosition(engine::Vec2(326.0f, 170.0f));
        if (infoPanel) infoPanel->addChild(box_);
        engine::skeletal::Slot* slot = box_->getArmature() ? box_->getArmature()->getSlot("light") : nullptr;
        // Also the point payout sends the gold from. It is null without the slot, and then a fixed
        // point serves.
        light_ = slot ? slot->getDisplayNode() : nullptr;
        if (!light_) engine::log("%s: the box has no slot light", kName);
    }
    if (light_) {
        if (engine::ParticleSystem* fx = UITool::createPsq(kLightFx, false)) {
            fx->setScale(2.0f);
            fx->setPositionType(engine::ParticleSystem::PositionType::Relative);
            light_->addChild(fx);
        } else {
            engine::log("%s: no %s", kName, kLightFx);
        }
    }
    if (auto* level = screens::find<engine::ui::Text>(infoPanel, "Level", kName)) {
        level->setString(screens::fill(LocalData::getInstance()->getText("Level"), game->getCurrentLevel()));
    }
    for (int i = 0; i < 3; ++i) {
        const std::string name = "Star" + std::to_string(i);
        auto* star = screens::find<engine::ui::ImageView>(infoPanel, name.c_str(), kName);
        if (!star) continue;
        UITool::loadImageView(star, i < game->gameInfo.stars ? "uiCom(5).png" : "uiCom(4).png", false,
                              engine::ui::PictureSource::SpriteFrame);
        stars_.push_back(star);
    }
    // Given while the screen is built, so it depends neither on the box nor on which button is
    // pressed.
    if (!storage->isHeartEndless()) storage->bonusItem(Heart, 1, kHeartSource);
    engine::Node* wall = screens::findNode(centerPanel, "Wall", kName);
    replayBtn_ = screens::find<engine::ui::Widget>(wall, "ReplayBtn", kName);
    nextBtn_ = screens::find<engine::ui::Widget>(wall, "NextBtn", kName);
    doubleBtn_ = screens::find<engine::ui::Widget>(wall, "DoubleBtn", kName);
    if (auto* mul = screens::find<engine::ui::Text>(doubleBtn_, "Mul", kName)) {
        mul->setString("x" + std::to_string(multiplier_));
    }
    initWinAnim();
}

void SuccessUI::initWinAnim() {
    const std::string type = StorageData::getInstance()->getLevel(GameManager::getInstance()->getCurrentLevel()).type;
    win_ = screens::buildArmature("Win" + type, kName);
    if (!win_) return;
    win_->retain();
    win_->setScale(0.8f);
    win_->getAnimation()->setTimeScale(0.7f);
    const bool a = static_cast<int>(static_cast<double>(std::rand()) / 2147483648.0 * 2.0) == 1;
    win_->getAnimation()->play(a ? "idleA" : "idleB", -1);
    win_->getEventDispatcher()->setEnabled(true);
    win_->addEventListener(engine::skeletal::EventObject::kComplete,
                           [this](const engine::skeletal::EventObject& e) { animationListener(e); });
    win_->setPosition(kWinOff);
    if (engine::Node* wall = centerPanel ? centerPanel->findChildByNameDepthFirst("Wall") : nullptr) {
        wall->addChild(win_);
    }
}

void SuccessUI::onEnterTransitionCallback() {
    BaseUI::onEnterTransitionCallback();
    if (nextBtn_) {
        UITool::playJellyEffectA(nextBtn_, 2.2f, 0.05f);
        nextBtn_->setVisible(true);
    }
    if (replayBtn_) replayBtn_->setVisible(false);
    AdsManager* ads = AdsManager::getInstance();
    if (ads->isDoubleFree()) {
        ads->setDoubleAmount(0);
        if (doubleBtn_) {
            UITool::playJellyEffectA(doubleBtn_, 2.5f, 0.05f);
            doubleBtn_->setVisible(true);
        }
    } else {
        if (nextBtn_) nextBtn_->setPosition(engine::Vec2(540.0f, 340.0f));
        if (doubleBtn_) doubleBtn_->setVisible(false);
    }
}

void SuccessUI::onEnterUI(const std::string& name) {
    BaseUI::onEnterUI(name);
    AdsManager::getInstance()->showInterstitialAds(1, nullptr);
}

void SuccessUI::onEnterUICallback() {
    BaseUI::onEnterUICallback();
    if (win_) win_->runAction(engine::MoveTo::create(0.4f, kWinOn));
    startStarEffect(0.0f);
}

void SuccessUI::startStarEffect(float) {
    SceneManager* screens = SceneManager::getInstance();
    // Heart and gold are switched off before the top bar is shown; enableTopBar switches them on
    // again on the way out.
    screens->enbaleHeart(false);
    screens->enbaleGold(false);
    screens->showCommonUI();
    setUIState(ReadyState);
    GuideManager* guides = GuideManager::getInstance();
    const int prop = guides->getPropGuideID();
    // Relies on the order of the item ids: a prop is shown only if its id lies between these two,
    // both included. The id travels to the pushed screen as text.
    if (prop >= RainbowBall && prop <= LightningBall) {
        guides->onStep([] {});
        pushUI(RewardItemFlag, PushAtStart, OpenState, std::to_string(prop), "hide", "show");
    }
}

void SuccessUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    const std::string& name = widget->getName();
    if (UITool::isEqualString(name, "NextBtn")) {
        setUIState(BusyState);
        openRewardBox(false, [this] { gotoMap(true); });
    } else if (UITool::isEqualString(name, "ExitBtn")) {
        setUIState(BusyState);
        openRewardBox(false, [this] { gotoMap(false); });
    } else if (UITool::isEqualString(name, "ReplayBtn")) {
        setUIState(BusyState);
        openRewardBox(false, [this] { delayReplay(); });
    } else if (UITool::isEqualString(name, "DoubleBtn")) {
        // Copied now for the second callback, which runs when this screen is off the scene and
        // must not touch it. The first callback may still use the members.
        const int stars = GameManager::getInstance()->gameInfo.stars;
        const int multiplier = multiplier_;
        // A video that was not earned still opens the box with the plain amount, so the player
        // misses only the multiplier.
        screens::requestVideo(
            this, AdsManager::kDouble,
            [this](int result) { openRewardBox(result == AdsManager::kVideoEarned, [this] { gotoMap(true); }); },
            [stars, multiplier](int result) {
                // The screen went before the answer: the doubled gold is the player's all the same.
                if (result != AdsManager::kVideoEarned) return;
                const int gold = goldFor(stars, true, multiplier);
                // Booked straight into storage, since there is no box left to fly the gold from.
                if (gold > 0) StorageData::getInstance()->bonusItem(Gold, gold, kHeartSource);
            });
    }
}

// The payout comes 1.5 s after the box starts to open and `then` 2 s later, 3.5 s in all. The
// timing does not hang on the armature, so without a box the gold is still paid and the screen
// moves on.
void SuccessUI::openRewardBox(bool doubled, std::function<void()> then) {
    if (boxOpened_) return;  // one box, one payout
    boxOpened_ = true;
    setUIState(BusyState);
    if (nextBtn_) nextBtn_->setVisible(false);
    if (doubleBtn_) doubleBtn_->setVisible(false);
    if (box_) {
        box_->getAnimation()->fadeIn("open", 0.05f, 1, 0, std::string(),
                                     engine::skeletal::FadeOutMode::SameLayerAndGroup);
    }
    runAction(engine::Sequence::create({engine::DelayTime::create(1.5f),
                                        engine::CallFunc::create([this, doubled] { payout(doubled); }),
                                        engine::DelayTime::create(2.0f), engine::CallFunc::create(std::move(then))}));
}

void SuccessUI::payout(bool doubled) {
    SoundManager::getInstance()->playSound(kPayoutSound);
    const int gold = goldFor(GameManager::getInstance()->gameInfo.stars, doubled, multiplier_);
    if (gold <= 0) return;
    // In world space, because the scene manager flies the gold and does not work in this screen's
    // own coordinates.
    const engine::Vec2 from =
        light_ ? light_->convertToWorldSpaceAR(engine::Vec2()) : convertToWorldSpace(engine::Vec2(405.0f, 720.0f));
    SceneManager::getInstance()->flyGold(gold, from, 0.7f, 1.0f, 0);
}

void SuccessUI::gotoMap(bool next) {
    // Shared with delayReplay, so the first way out wins and the other does nothing.
    if (leaving_) return;
    leaving_ = true;
    onExitUI("exit");
    SceneManager::getInstance()->hideCommonUI();
    enableTopBar();
    GameManager::getInstance()->gotoMap(next);
}

void SuccessUI::enableTopBar() {
    // Dimmed while this screen is up; nothing else would brighten them for the session.
    SceneManager* screens = SceneManager::getInstance();
    screens->enbaleHeart(true);
    screens->enbaleGold(true);
}

void SuccessUI::delayReplay() {
    if (leaving_) return;
    leaving_ = true;
    onExitUI("exit");
    enableTopBar();
    // The delay runs on the scene and captures nothing of this screen, which is already closing
    // and may be gone when the 0.4 s are over.
    UITool::doCallFunc(
        SceneManager::getInstance()->getSingletonScene(), [] { GameManager::getInstance()->onReplay(); }, 0.4f);
}

void SuccessUI::onTouchKeyBack() {
    if (isTouchAvailable()) gotoMap(false);
}

engine::Node* SuccessUI::createItem(ItemID id) {
    // Guards the kItemNames index below. Callers must expect null for an id out of range, and also
    // when no image can be made.
    if (!isItemID(id)) return nullptr;
    engine::ui::ImageView* image = engine::ui::ImageView::create();
    if (!image) return nullptr;
    UITool::loadImageView(image, std::string(kItemNames[id]) + ".png", true, engine::ui::PictureSource::SpriteFrame);
    image->setTag(id);
    return image;
}

}  // namespace quorvane
