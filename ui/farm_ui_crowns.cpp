// The hub's crowns: each level won with the full score earns one, which the hub shows, flies
// into the crown box and counts; a full box flies off to the reward box screen and drops back
// with the count of its next tier.
#include <algorithm>
#include <cstdint>

#include "core/app_service.h"
#include "data/level.h"
#include "data/reward_box.h"
#include "data/storage_data.h"
#include "engine/actions.h"
#include "engine/loading_bar.h"
#include "engine/particle_system.h"
#include "engine/skeletal_armature.h"
#include "engine/text.h"
#include "engine/ui_layout.h"
#include "game/game_manager.h"
#include "scene/scene_manager.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"
#include "ui/farm_ui.h"
#include "ui/screen_tools.h"

namespace quorvane {

namespace {

const char* const kName = "FarmUI";
const char* const kCrownFile = "prefabs/ObtainCrown.csb";
constexpr uint8_t kDim = 180;

bool crownWaits(int level) {
    if (level < 1 || level > StorageData::kLevelCount) return false;
    const int state = StorageData::getInstance()->getLevel(level).state;
    return state == StateFirstCrown || state == StateReplayCrown;
}

}  // namespace

int FarmUI::nextCrownLevel() {
    // The level just played first; any other earned crown (a kill came between its win and the
    // hub) after it, in level order.
    const int current = GameManager::getInstance()->getCurrentLevel();
    if (crownWaits(current)) return current;
    for (int level = 1; level <= StorageData::kLevelCount; ++level) {
        if (crownWaits(level)) return level;
    }
    return 0;
}

std::string FarmUI::boxText(const zone::RewardBox& box) {
    const int64_t base = box.base_amount;
    int64_t shown = 0;
    if (box.state == StateReady) {
        shown = base;
    } else if (box.state == StateRunning) {
        shown = box.amount < box.target_amount
                    ? std::max<int64_t>(0, base + box.amount - static_cast<int64_t>(box.target_amount))
                    : base;
    } else {
        return std::string();
    }
    return std::to_string(shown) + "/" + std::to_string(base);
}

bool FarmUI::isBoxDue() const { return !boxUnavailable_ && StorageData::getInstance()->haveRewardBox(CrownBox); }

void FarmUI::initRewardBox() {
    engine::Node* panel = screens::findNode(uiPanel, "LUPanel", kName);
    engine::Node* button = screens::findNode(panel, "CrownBtn", kName);
    engine::Node* holder = screens::findNode(button, "BoxNode", kName);
    if (holder) {
        crownBox_ = screens::buildArmature("CrownBox", kName);
        if (crownBox_) {
            crownBox_->retain();
            crownBox_->setScale(0.4f);
            crownBox_->getAnimation()->play("idle", -1);
            holder->addChild(crownBox_);
        }
    }
    crownBoxBar_ = screens::find<engine::ui::LoadingBar>(button, "Bar", kName);
    crownBoxText_ = screens::find<engine::ui::Text>(button, "Info", kName);
    updateRewardBox(CrownBox);
}

void FarmUI::updateRewardBox(BoxId id) {
    const std::string text = boxText(*StorageData::getInstance()->getRewardBox(id));
    engine::ui::LoadingBar* bar = id == CrownBox ? crownBoxBar_ : starBoxBar_;
    engine::ui::Text* label = id == CrownBox ? crownBoxText_ : starBoxText_;
    if (bar) bar->setPercent(100.0f);
    if (label) label->setString(text);
}

void FarmUI::obtainCrown() {
    const int level = nextCrownLevel();
    if (level == 0) {
        moveEnd();
        return;
    }
    crownLevel_ = level;
    setUIState(BusyState);
    SceneManager::getInstance()->screenRibbon(kRibbons);
    SoundManager::getInstance()->playSound(kCrownSound);
    obtainCrown_ = UITool::loadCsb(kCrownFile);
    if (!obtainCrown_) {
        // Nothing to show: the crown is counted all the same.
        engine::log("%s: no %s", kName, kCrownFile);
        recordCrown();
        return;
    }
    engine::Node* black = root ? root->findChildByNameDepthFirst("BlackPanel") : nullptr;
    if (black) black->runAction(engine::FadeTo::create(0.5f, kDim));
    obtainCrown_->setPosition(AppService::getInstance()->fitXY(405.0f, 800.0f));
    addChild(obtainCrown_);
    UITool::playAnimation(kCrownFile, "complete", obtainCrown_, nullptr, false);
    engine::Node* crown = obtainCrown_;
    runAction(engine::Sequence::create({
        engine::DelayTime::create(1.0f),
        engine::CallFunc::create([crown, black] {
            if (auto* light = dynamic_cast<engine::ParticleSystem*>(crown->findChildByNameDepthFirst("Light"))) {
                light->setDuration(0.01f);
                light->setRemoveWhenFinished(true);
            }
            if (black) black->runAction(engine::FadeTo::create(0.5f, 0));
        }),
        engine::DelayTime::create(1.0f),
        engine::CallFunc::create([this] { collectCrown(); }),
    }));
}

void FarmUI::collectCrown() {
    if (!obtainCrown_) {
        recordCrown();
        return;
    }
    engine::Vec2 target = obtainCrown_->getPosition();
    if (crownBox_) target = convertToNodeSpace(crownBox_->convertToWorldSpace(engine::Vec2()) + engine::Vec2(0.0f, 50.0f));
    obtainCrown_->runAction(engine::Sequence::create({
        engine::Spawn::create({engine::ScaleTo::create(0.3f, 0.4f), engine::JumpTo::create(0.3f, target, 500.0f, 1)}),
        engine::FadeOut::create(0.2f),
        engine::CallFunc::create([this] { recordCrown(); }),
        engine::RemoveSelf::create(),
    }));
}

void FarmUI::recordCrown() {
    obtainCrown_ = nullptr;
    const int level = crownLevel_;
    crownLevel_ = 0;
    StorageData* storage = StorageData::getInstance();
    if (crownWaits(level)) {
        Level& record = storage->getLevel(level);
        record.state = StateDone;
        storage->updateRewardBox(CrownBox, 1);
        // The box's section and the level record reach the disk in one write: a kill between
        // two writes would leave the crown collected and not counted.
        storage->saveStorage(CrownBoxSection, false);
        storage->saveLevel(record);
    }
    updateRewardBox(CrownBox);
    moveEnd();
}

void FarmUI::moveEnd() {
    if (isBoxDue()) {
        // Busy before the flight: without a box to fly, the flight is over (its screen open, or
        // the hub gone on) by the time flyBox returns.
        setUIState(BusyState);
        flyBox(CrownBox);
        return;
    }
    if (nextCrownLevel() != 0) {
        obtainCrown();
        return;
    }
    setUIState(ReadyState);
    mapState_ = Idle;
    autoPopupUI();
}

void FarmUI::flyBox(BoxId id) {
    mapState_ = id == CrownBox ? CrownBoxFlying : StarBoxFlying;
    engine::skeletal::ArmatureDisplay* display = id == CrownBox ? crownBox_ : starBox_;
    if (!display) {
        showRewardBoxUI();
        return;
    }
    display->getAnimation()->play("fly", 1);
    display->runAction(engine::Sequence::create({
        engine::EaseSineIn::create(engine::JumpBy::create(0.4f, engine::Vec2(0.0f, 800.0f), 20.0f, 1)),
        engine::CallFunc::create([this] { showRewardBoxUI(); }),
    }));
}

void FarmUI::showRewardBoxUI() {
    const char* param = mapState_ == StarBoxFlying ? "StarBox" : mapState_ == CrownBoxFlying ? "CrownBox" : "";
    SceneManager::getInstance()->insertUiItent(RewardBoxFlag, PushAtStart, kPopupZ, param);
    // Only the box's screen opens here: the offers queued before the hub came wait for the
    // hub's own pop-ups, which have not been queued yet.
    if (popupQueued(RewardBoxFlag) != NoneFlag) return;
    // Without its screen the box drops back and stays full until the next visit; the hub goes
    // on with the crowns still to collect and its pop-ups.
    boxUnavailable_ = true;
    resetBox(CrownBox);
    moveEnd();
}

void FarmUI::resetBox(BoxId id) {
    mapState_ = Idle;
    updateRewardBox(id);
    engine::skeletal::ArmatureDisplay* display = id == CrownBox ? crownBox_ : starBox_;
    if (!display) return;
    display->getAnimation()->play("idle", -1);
    display->setPosition(engine::Vec2(150.0f, 0.0f));
    display->runAction(engine::JumpTo::create(0.3f, engine::Vec2(0.0f, 0.0f), 200.0f, 1));
}

bool FarmUI::checkRewardBox(BoxId id) {
    if (!StorageData::getInstance()->haveRewardBox(id)) return false;
    flyBox(id);
    return true;
}

void FarmUI::openBoxEnd(float) {
    setUIState(ReadyState);
    autoPopupUI();
}

}  // namespace quorvane
