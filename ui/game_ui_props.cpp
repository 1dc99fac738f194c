// The in-level display's prop slots, prop tip and balloon supply.
#include <cstdio>

#include "core/date_time.h"
#include "data/storage_countdown.h"
#include "data/storage_data.h"
#include "engine/actions.h"
#include "engine/image_view.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "engine/text.h"
#include "engine/ui_layout.h"
#include "game/game_manager.h"
#include "scene/guide_manager.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"
#include "ui/game_ui.h"

namespace quorvane {

namespace {

// The two record states updateProp draws. With any other value it leaves the slot's visibility,
// pictures and count as they were.
constexpr int kItemUnlocked = 13;
constexpr int kItemLocked = 12;
// Counting shows the countdown, ready shows the light. In any other state updateBalloon hides the
// whole balloon.
constexpr int kBalloonCounting = 1;
constexpr int kBalloonReady = 7;

void loadFrame(engine::Node* image, const std::string& frame) {
    UITool::loadImageView(image, frame, true, engine::ui::PictureSource::SpriteFrame);
}

// Guards the plain ints that come from callers and widget tags before they are cast to ItemID.
bool isInLevelProp(int id) { return id == RainbowBall || id == FireBall || id == LightningBall; }

}  // namespace

// Slots are looked up by item name, so the layout's node names must match itemName(). The result
// is null while cdPanel_ is unset or when the id has no name, and callers must check for that.
engine::Node* GameUI::findPropSlot(ItemID id) const {
    const std::string name = itemName(id);
    if (!cdPanel_ || name.empty()) return nullptr;
    return cdPanel_->findChildByNameDepthFirst(name);
}

// Redraws one slot from its stored record and returns the slot's "Prop" widget, which
// updateAllProps needs for the touch listener. An id outside the three props, a missing record or
// a missing slot gives null and changes nothing.
engine::ui::Widget* GameUI::updateProp(int id, bool) {
    if (!isInLevelProp(id)) return nullptr;
    const auto item = static_cast<ItemID>(id);
    StorageData* storage = StorageData::getInstance();
    GameManager* manager = GameManager::getInstance();
    const Item* record = storage->getItem(item);
    engine::Node* slot = findPropSlot(item);
    if (!record || !slot) return nullptr;
    auto* prop = dynamic_cast<engine::ui::Widget*>(slot->findChildByNameDepthFirst("Prop"));
    engine::Node* panel = prop ? prop->findChildByNameDepthFirst("Panel") : nullptr;
    engine::Node* icon = prop ? prop->findChildByNameDepthFirst("Icon") : nullptr;
    auto* num = dynamic_cast<engine::ui::Text*>(slot->findChildByNameDepthFirst("Num"));
    engine::Node* unlockLvl = slot->findChildByNameDepthFirst("UnlockLvl");
    const bool guided = GuideManager::getInstance()->isPropGuide(item, manager->getCurrentLevel());

    // The three slots share one video badge, built on first need. Its tag holds the id of the slot
    // it sits in, so a repeated refresh skips the move. If it sits on RainbowBall and the video
    // item becomes FireBall, refreshing RainbowBall leaves it alone and refreshing FireBall moves
    // it. While this prop's guide is on, the badge is not touched.
    if (!guided) {
        const ItemID video = manager->getGameVideoItem();
        if (video == NoItem) {
            if (videoBadge_) videoBadge_->setVisible(false);
        } else if (video == item) {
            if (!videoBadge_) {
                videoBadge_ = UITool::loadCsb(kVideoNodeFile);
                if (videoBadge_) {
                    videoBadge_->setScale(0.5f);
                    videoBadge_->setPosition(engine::Vec2(10.0f, 30.0f));
                    slot->addChild(videoBadge_);
                    UITool::playAnimation(kVideoNodeFile, "idle", videoBadge_, nullptr, true);
                }
            } else if (videoBadge_->getTag() != id) {
                UITool::changeParent(videoBadge_, slot);
            }
            // Tested again because loadCsb may have given null above. Visibility is asked of the
            // manager on each refresh, since a touch or hideFinger may have hidden the badge in
            // the meantime.
            if (videoBadge_) {
                videoBadge_->setTag(id);
                videoBadge_->setVisible(manager->isVideoItem(item));
            }
        }
    }

    if (record->state == kItemLocked) {
        slot->setVisible(false);
    } else if (record->state == kItemUnlocked) {
        loadFrame(icon, itemName(item) + "Unlock.png");
        // The guide hides the count whatever the stock is, in keeping with useProp, which takes
        // nothing from the stock for a guided prop.
        if (guided) {
            loadFrame(panel, "uiGame(30).png");
            if (panel) panel->setVisible(false);
            if (num) num->setVisible(false);
            if (unlockLvl) unlockLvl->setVisible(true);
        } else {
            if (panel) panel->setVisible(true);
            if (unlockLvl) unlockLvl->setVisible(false);
            // An amount of 0 swaps the panel picture and hides the number; an amount of 3 restores
            // the other picture and writes "3". Both branches set picture and number visibility,
            // because the stock can cross this border either way between refreshes.
            if (record->amount < 1) {
                loadFrame(panel, "uiGame(7).png");
                if (num) num->setVisible(false);
            } else {
                loadFrame(panel, "uiGame(30).png");
                if (num) {
                    num->setVisible(true);
                    num->setString(std::to_string(record->amount));
                }
            }
        }
    }
    // onTouchProp reads the item id back from this tag, so a slot without it would ignore touches.
    if (prop) prop->setTag(id);
    return prop;
}

// Pass true to add the touch listeners as well; false only redraws the slots.
void GameUI::updateAllProps(bool attach) {
    for (ItemID id : {RainbowBall, FireBall, LightningBall}) {
        engine::ui::Widget* prop = updateProp(id, false);
        if (attach && prop) {
            addTouchListener(prop, [this](engine::ui::Widget* sender, TouchType type) { onTouchProp(sender, type); });
        }
    }
}

void GameUI::onTouchProp(engine::ui::Widget* sender, TouchType type) {
    if (!sender || !isTouchAvailable()) return;
    const bool feedback = !UITool::isContainsString(sender->getName(), "Panel");
    // Only Ended goes on to the prop logic below. The other touch types deal with sound and press
    // feedback and return.
    switch (type) {
        case TouchType::Began:
            SoundManager::getInstance()->playSound(kClickSound);
            if (feedback) UITool::onTouchDown(sender);
            return;
        case TouchType::Cancelled:
            if (feedback) UITool::onTouchUp(sender);
            return;
        case TouchType::Moved:
            return;
        case TouchType::Ended:
            break;
    }
    // Press feedback and badge are settled before the checks below, so a refused touch does not
    // leave the widget looking pressed.
    if (feedback) UITool::onTouchUp(sender);
    if (videoBadge_ && videoBadge_->isVisible()) videoBadge_->setVisible(false);

    GameManager* manager = GameManager::getInstance();
    const int id = sender->getTag();
    if (!isInLevelProp(id) || !manager->isCanUseProp()) return;
    const auto item = static_cast<ItemID>(id);
    StorageData* storage = StorageData::getInstance();
    const Item* record = storage->getItem(item);
    if (!record || record->state != kItemUnlocked) return;
    GuideManager* guides = GuideManager::getInstance();
    const bool guided = guides->isPropGuide(item, manager->getCurrentLevel());
    const bool owned = storage->enoughItem(item, 1);
    // A prop that is neither guided nor in stock opens the prop popup, with the item id passed as
    // text. A guided prop gets past this with a stock of 0.
    if (!guided && !owned) {
        pushUI(UiIntent("hide", "show", std::to_string(id), kPopupZ, 0, PropFlag, PushAtEnd), HideState);
        return;
    }
    // The order matters: the manager must accept the prop before the guide hears of the click, and
    // the guide steps on only when clickPropGuide agrees.
    if (manager->preuseProp(item) && guided && guides->clickPropGuide(item, 1)) guides->onStep([] {});
}

void GameUI::preuseProp(ItemID id) {
    if (engine::Node* slot = findPropSlot(id)) UITool::playAnimation(kPropNodeFile, "use", slot, nullptr, true);
}

// Undoes what preuseProp started on the slot. Stopping an action leaves the node at the scale it
// had reached, hence the reset to 1.
void GameUI::giveupProp(ItemID id) {
    if (engine::Node* slot = findPropSlot(id)) {
        slot->setScale(1.0f);
        slot->stopAllActions();
    }
}

// The stock is reduced before updateProp redraws, so the slot shows the new amount: from 3 it
// shows "2", from 1 it changes to the empty picture.
void GameUI::useProp(ItemID id) {
    if (!GuideManager::getInstance()->isPropGuide(id, GameManager::getInstance()->getCurrentLevel())) {
        StorageData::getInstance()->useItem(id, 1);
    }
    giveupProp(id);
    updateProp(id, false);
}

// Points the finger at the prop that findGameProp picks. If that is not an in-level prop, the
// manager's tip value stays as it is.
void GameUI::tipPropAI() {
    StorageData* storage = StorageData::getInstance();
    const ItemID id = storage->findGameProp();
    if (!isInLevelProp(id)) return;
    GameManager::getInstance()->setTipProp(0);
    const Item* record = storage->getItem(id);
    ItemID slotId = NoItem;
    if (!record || !findItemID(record->id, slotId)) return;
    engine::Node* slot = findPropSlot(slotId);
    if (!slot) return;
    if (!finger_) {
        finger_ = engine::skeletal::Factory::getInstance()->buildArmatureDisplay("Finger", "", "", "");
        if (!finger_) return;
        // This reference keeps the finger alive while it moves between slots, so it is built once
        // and reused by later tips.
        finger_->retain();
        finger_->getAnimation()->play("idle", 0);
        finger_->getAnimation()->setTimeScale(0.25f);
        finger_->setVisible(false);
        slot->addChild(finger_);
    } else if (finger_->getParent() != slot) {
        UITool::changeParent(finger_, slot);
    }
    finger_->setPosition(engine::Vec2(0.0f, 0.0f));
    finger_->setVisible(true);
    finger_->setOpacity(0);
    // Cancels a tip still running, so that two fades don't fight over the opacity. The new one
    // lasts 0.3 + 2.0 + 0.3 = 2.6 seconds, then leaves the finger in place at opacity 0.
    finger_->stopAllActions();
    finger_->runAction(engine::Sequence::create(
        {engine::FadeIn::create(0.3f), engine::DelayTime::create(2.0f), engine::FadeOut::create(0.3f)}));
}

void GameUI::hideFinger() {
    if (videoBadge_ && videoBadge_->isVisible()) videoBadge_->setVisible(false);
}

// --- balloon supply ---------------------------------------------------------------------------------

void GameUI::initBalloon() {
    // A layout without a balloon leaves all three pointers null, and updateBalloon then returns at
    // once.
    balloon_ = uiPanel ? uiPanel->findChildByNameDepthFirst("Balloon") : nullptr;
    balloonTimer_ =
        balloon_ ? dynamic_cast<engine::ui::Text*>(balloon_->findChildByNameDepthFirst("Timer")) : nullptr;
    balloonLight_ = balloon_ ? balloon_->findChildByNameDepthFirst("LightNode") : nullptr;
    if (balloon_) UITool::playAnimation(kBalloonNodeFile, "idle", balloon_, nullptr, true);
    if (balloonLight_) UITool::playAnimation(kLightNodeFile, "light", balloonLight_, nullptr, true);
    updateBalloon();
}

void GameUI::updateBalloon() {
    if (!balloon_) return;
    const zone::Timer* timer = StorageData::getInstance()->getBalloon();
    // The timer's parent is shown and hidden rather than the text alone, so everything grouped
    // with the countdown goes with it.
    engine::Node* timerParent = balloonTimer_ ? balloonTimer_->getParent() : nullptr;
    if (timer->state == kBalloonCounting) {
        if (balloonLight_) balloonLight_->setVisible(false);
        balloon_->setVisible(true);
        if (timerParent) timerParent->setVisible(true);
        if (balloonTimer_) {
            // Whole seconds as the store counts them; a broken record cannot overflow the cast.
            const int64_t left = countdown::remaining(*timer);
            balloonTimer_->setString(DateTime::FormatMinute(left < 0 ? 0 : left));
        }
    } else if (timer->state == kBalloonReady) {
        balloon_->setVisible(true);
        if (balloonLight_) balloonLight_->setVisible(true);
        if (timerParent) timerParent->setVisible(false);
    } else {
        balloon_->setVisible(false);
    }
}

void GameUI::showSupply() {
    // The supply popup opens only from the ready state; a call during the countdown does nothing.
    if (StorageData::getInstance()->getBalloon()->state != kBalloonReady) return;
    pushUI(UiIntent("hide", "show", std::string(), kPopupZ, 0, SupplyFlag, PushAtEnd), HideState);
}

}  // namespace quorvane
