/*
 * Plays the opening of a reward box as a chain of clips and then grants what was in it. The end of
 * the stage's "enter" clip brings the box, whose "fall" leads to "open" and then to a timer that
 * throws out the rewards one at a time before the buttons appear. Where an armature or one of
 * these clips is missing, the chain skips to its next step, because the buttons are the way out.
 * The buttons lead to getReward, which claims once; if the screen has gone during a video, claim
 * runs without it.
 */
#include "ui/reward_box_ui.h"

#include "data/storage_data.h"
#include "engine/actions.h"
#include "engine/event_dispatcher.h"
#include "engine/particle_system.h"
#include "engine/skeletal_armature.h"
#include "engine/text.h"
#include "engine/image_view.h"
#include "engine/ui_layout.h"
#include "platform/ads_manager.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"
#include "ui/screen_tools.h"

namespace quorvane {

namespace {
const char* const kName = "RewardBoxUI";
const char* const kItemFile = "prefabs/ItemNodeC.csb";
const char* const kBoxFx = "fx/fx_reward_box.plist";
const char* const kShowKey = "RewardBoxUI.showReward";

// Takes the pointer by reference and nulls it, so the clip listeners, onExit and the destructor
// can all call it in any order.
void disposeArmature(engine::skeletal::ArmatureDisplay*& display) {
    if (!display) return;
    display->removeFromParent();
    display->dispose();
    engine::releaseAndNull(display);
}

std::string rewardName(int n) { return "reward_" + std::to_string(n); }
}  // namespace

RewardBoxUI::~RewardBoxUI() {
    // After onExit both pointers are already null and this does nothing; it matters for a screen
    // destroyed without having exited.
    disposeArmatures();
    rewards_.clear();
}

// Three to a row, rows going downwards; one or two rewards start further right so that they sit
// centred. With count 5 and n 4 the column is 1 and the row is 1, which gives x = 340 + 200 = 540
// and y = 1150 - 150 = 1000.
engine::Vec2 RewardBoxUI::gridPlace(int count, int n) {
    engine::Vec2 origin(340.0f, 1150.0f);
    if (count == 1) origin = engine::Vec2(540.0f, 1000.0f);
    if (count == 2) origin = engine::Vec2(440.0f, 1000.0f);
    return engine::Vec2(origin.x + 200.0f * static_cast<float>(n % 3), origin.y - 150.0f * static_cast<float>(n / 3));
}

// Static and fed by its arguments alone, so that a video answer can still grant the rewards after
// the screen has gone. It has no guard against a second call; the callers see to that.
void RewardBoxUI::claim(BoxId id, const std::vector<Item>& rewards, bool doubled) {
    StorageData* storage = StorageData::getInstance();
    storage->receiveRewardBox(id);
    for (const Item& reward : rewards) {
        storage->bonusItem(reward.id, doubled ? screens::twice(reward.amount) : reward.amount, kRewardSource);
    }
}

void RewardBoxUI::disposeArmatures() {
    disposeArmature(stage_);
    disposeArmature(box_);
}

void RewardBoxUI::initWidgets() {
    BaseUI::initWidgets();
    engine::Node* panel = screens::findNode(uiPanel, "CDPanel", kName);
    confirmBtn_ = screens::findNode(panel, "ConfirmBtn", kName);
    videoBtn_ = screens::findNode(panel, "VideoBtn", kName);
    stageNode_ = screens::findNode(panel, "StageNode", kName);
    boxNode_ = screens::findNode(panel, "BoxNode", kName);
    if (confirmBtn_) confirmBtn_->setVisible(false);
    if (videoBtn_) videoBtn_->setVisible(false);
}

void RewardBoxUI::onEnterUICallback() {
    BaseUI::onEnterUICallback();
    // Any parameter other than "CrownBox", an empty one included, opens the star box.
    if (fromIntent.param == "CrownBox") {
        boxId_ = CrownBox;
    } else {
        boxId_ = StarBox;
    }
    // The screen works on its own copy: getReward doubles these amounts for display, which must
    // not reach the stored box.
    rewards_ = StorageData::getInstance()->getRewardBox(boxId_)->rewards;
    SoundManager::getInstance()->playSound(kEnterSound);
    initStage();
}

void RewardBoxUI::initStage() {
    stage_ = screens::buildArmature("Stage", kName);
    if (!stage_) {
        initBox();  // no stage to wait for
        return;
    }
    stage_->retain();
    // The listener is in place before "enter" is played, since the end of that clip is what brings
    // the box.
    stage_->getEventDispatcher()->setEnabled(true);
    stage_->addEventListener(engine::skeletal::EventObject::kComplete,
                             [this](const engine::skeletal::EventObject& e) { stageAnimListener(e); });
    stage_->getAnimation()->setTimeScale(1.5f);
    const bool entering = stage_->getAnimation()->play("enter", 1) != nullptr;
    if (stageNode_) {
        stageNode_->addChild(stage_);
    } else {
        addChild(stage_);
    }
    // A clip that is not there never ends: the box comes at once, or the screen, which cannot
    // be closed without its buttons, would wait for ever.
    if (!entering) initBox();
}

void RewardBoxUI::stageAnimListener(const engine::skeletal::EventObject& event) {
    if (event.animationName == "enter") {
        initBox();
    } else if (event.animationName == "exit") {
        disposeArmature(stage_);
    }
}

void RewardBoxUI::initBox() {
    // Reached from the stage's listener and from the fallbacks in initStage. The second flag
    // covers a box that could not be built, where box_ stays null although the rewards are already
    // on their way.
    if (box_ || rewardsLaidOut_) return;
    box_ = screens::buildArmature(boxId_ == CrownBox ? "CrownBox" : "StarBox", kName);
    if (!box_) {
        initReward();  // nothing to open: the rewards come at once
        return;
    }
    box_->retain();
    engine::skeletal::Slot* slot = box_->getArmature() ? box_->getArmature()->getSlot("light") : nullptr;
    // The particles hang on the node in the "light" slot so that they move with the box. Without
    // the slot or the effect the box still opens.
    if (slot && slot->getDisplayNode()) {
        engine::Node* light = slot->getDisplayNode();
        if (engine::ParticleSystem* fx = UITool::createPsq(kBoxFx, false)) {
            fx->setScale(2.0f);
            fx->setPositionType(engine::ParticleSystem::PositionType::Relative);
            const engine::Size size = light->getContentSize();
            // Offset from the centre of the light: for a node of 100 by 100 this is (50 + 40, 50 -
            // 45) = (90, 5).
            fx->setPosition(engine::Vec2(size.width / 2.0f + 40.0f, size.height / 2.0f - 45.0f));
            light->addChild(fx);
        } else {
            engine::log("%s: no %s", kName, kBoxFx);
        }
    } else {
        engine::log("%s: the box has no slot light", kName);
    }
    box_->getAnimation()->setTimeScale(1.5f);
    box_->getEventDispatcher()->setEnabled(true);
    box_->addEventListener(engine::skeletal::EventObject::kComplete,
                           [this](const engine::skeletal::EventObject& e) { boxAnimListener(e); });
    const bool falling = box_->getAnimation()->play("fall", 1) != nullptr;
    if (boxNode_) {
        boxNode_->addChild(box_);
    } else {
        addChild(box_);
    }
    if (!falling) openBox();
}

void RewardBoxUI::openBox() {
    if (!box_ || !box_->getAnimation()->play("open", 1)) initReward();
}

void RewardBoxUI::boxAnimListener(const engine::skeletal::EventObject& event) {
    if (event.animationName == "fall") {
        openBox();
    } else if (event.animationName == "open") {
        initReward();
    } else if (event.animationName == "exit") {
        disposeArmature(box_);
    }
}

void RewardBoxUI::initReward() {
    if (rewardsLaidOut_) return;
    // Set before the timer starts, so a second call can neither reset shown_ nor lay the rewards
    // out twice.
    rewardsLaidOut_ = true;
    origin_ = gridPlace(static_cast<int>(rewards_.size()), 0);
    shown_ = 0;
    schedule([this](float dt) { showReward(dt); }, kRewardInterval, kShowKey);
}

void RewardBoxUI::showReward(float) {
    // Reached when the box holds no rewards: the first tick goes straight to the buttons.
    if (shown_ >= static_cast<int>(rewards_.size())) {
        unschedule(kShowKey);
        showBtn();
        return;
    }
    const int n = shown_;
    const Item& reward = rewards_[n];
    engine::Node* node = UITool::createItem(reward, kItemFile);
    // Counted before the node is checked, so a reward whose node cannot be built leaves a gap in
    // the grid but does not stall the sequence. It is still granted, since claim works from
    // rewards_.
    shown_ += 1;
    SoundManager::getInstance()->playSound(kRewardSound);
    if (!node) {
        engine::log("%s: no %s", kName, kItemFile);
    } else {
        // updateItemNode finds the node again by this name, so the index must be the reward's
        // place in rewards_.
        node->setName(rewardName(n));
        node->setPosition(start_);
        node->runAction(engine::JumpTo::create(0.2f, gridPlace(static_cast<int>(rewards_.size()), n), 200.0f, 1));
        if (infoPanel) {
            infoPanel->addChild(node);
        } else {
            addChild(node);
        }
    }
    // Ends on the tick of the last reward instead of one interval later: with three rewards the
    // buttons come at about 0.45 s, not 0.6 s.
    if (shown_ >= static_cast<int>(rewards_.size())) {
        unschedule(kShowKey);
        showBtn();
    }
}

void RewardBoxUI::showBtn() {
    for (engine::skeletal::ArmatureDisplay* display : {stage_, box_}) {
        if (!display) continue;
        display->getAnimation()->setTimeScale(2.0f);
        // The end of "exit" reaches the listeners, which dispose of the displays; if the clip does
        // not play, onExit does it.
        display->getAnimation()->play("exit", 1);
    }
    if (videoBtn_) {
        videoBtn_->setScale(0.0f);
        videoBtn_->setVisible(true);
        videoBtn_->runAction(engine::ScaleTo::create(0.2f, 1.0f));
    }
    if (confirmBtn_) {
        confirmBtn_->setScale(0.0f);
        confirmBtn_->setVisible(true);
        confirmBtn_->runAction(engine::ScaleTo::create(0.3f, 1.0f));
    }
}

void RewardBoxUI::hideBtn() {
    if (videoBtn_) videoBtn_->runAction(engine::ScaleTo::create(0.2f, 0.0f));
    if (confirmBtn_) confirmBtn_->runAction(engine::ScaleTo::create(0.3f, 0.0f));
}

void RewardBoxUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    const std::string& name = widget->getName();
    if (UITool::isEqualString(name, "ConfirmBtn")) {
        getReward(false);
    } else if (UITool::isEqualString(name, "VideoBtn")) {
        // Copied for the second callback, which may run when the screen and its members no longer
        // exist and therefore captures no `this`.
        const BoxId id = boxId_;
        const std::vector<Item> rewards = rewards_;
        screens::requestVideo(
            this, AdsManager::kRewardX2, [this](int result) { getReward(result == AdsManager::kVideoEarned); },
            [id, rewards](int result) { claim(id, rewards, result == AdsManager::kVideoEarned); });
    }
}

void RewardBoxUI::getReward(bool doubled) {
    // The one guard against granting twice, whichever button or video answer comes first.
    if (claimed_) return;
    claimed_ = true;
    setUIState(BusyState);
    hideBtn();
    // Must come before the amounts are doubled below. A reward of 5 is granted as 10 here and then
    // shown as 10; in the opposite order claim would double the 10 again and grant 20.
    claim(boxId_, rewards_, doubled);
    if (!doubled) {
        onExitUI("exit");
        return;
    }
    for (Item& reward : rewards_) reward.amount = screens::twice(reward.amount);
    updateItemNode();
    // The exit is put off by 0.7 s so that the doubled amounts can be seen.
    UITool::doCallFunc(
        this, [this] { onExitUI("exit"); }, 0.7f);
}

void RewardBoxUI::updateItemNode() {
    for (size_t i = 0; i < rewards_.size(); ++i) {
        engine::Node* node = infoPanel ? infoPanel->findChildByNameDepthFirst(rewardName(static_cast<int>(i))) : nullptr;
        if (node) UITool::initItem(node, rewards_[i].id, rewards_[i].amount);
    }
}

engine::Node* RewardBoxUI::createItemNode(const Item& item) {
    engine::Node* node = UITool::loadCsb(kItemFile);
    if (!node) return nullptr;
    UITool::loadImageView(node->findChildByNameDepthFirst("Icon"), item.id + ".png", true,
                          engine::ui::PictureSource::SpriteFrame);
    if (auto* num = dynamic_cast<engine::ui::Text*>(node->findChildByNameDepthFirst("Num"))) {
        // Hearts have a text form of their own; other amounts are shown as plain numbers.
        num->setString(item.id == "Heart" ? UITool::HeartToString(item.amount) : std::to_string(item.amount));
    }
    return node;
}

void RewardBoxUI::onExit() {
    BaseUI::onExit();
    // Emptying the list also means that a claim made after this point would grant nothing.
    rewards_.clear();
    disposeArmatures();
}

}  // namespace quorvane
