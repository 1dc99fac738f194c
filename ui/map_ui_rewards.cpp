// The map's post-level sequence and its reward boxes: a crown earned on a level is shown and
// lands on the level's button, the level's new stars pop and feed the star box, the head icon
// walks on to a newly unlocked level, and a full crown box, then a full star box, flies off to
// the reward box screen. Each record is changed and saved as its step starts; only the pictures
// take their time, so a teardown or a kill on the way loses no crown and no star.
#include <cstdint>

#include "core/app_service.h"
#include "data/level.h"
#include "data/reward_box.h"
#include "data/storage_data.h"
#include "engine/actions.h"
#include "engine/loading_bar.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/skeletal_armature.h"
#include "engine/text.h"
#include "game/game_manager.h"
#include "scene/scene_manager.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"
#include "ui/farm_ui.h"
#include "ui/map_node.h"
#include "ui/map_ui.h"
#include "ui/screen_tools.h"

namespace quorvane {

namespace {

const char* const kName = "MapUI";
constexpr uint8_t kDim = 180;
constexpr float kLanding = 0.6f;  // from the crown's landing to the next step
constexpr float kAfterStars = 0.1f;
constexpr float kHeadIconWalk = 1.0f;

bool crownWaits(int level) {
    if (level < 1 || level > StorageData::kLevelCount) return false;
    const int state = StorageData::getInstance()->getLevel(level).state;
    return state == StateFirstCrown || state == StateReplayCrown;
}

}  // namespace

bool MapUI::recordCrown(int level) {
    if (!crownWaits(level)) return false;
    StorageData* storage = StorageData::getInstance();
    Level& record = storage->getLevel(level);
    record.state = StateDone;
    storage->updateRewardBox(CrownBox, 1);
    // The box's section and the level record reach the disk in one write.
    storage->saveStorage(CrownBoxSection, false);
    storage->saveLevel(record);
    return true;
}

engine::skeletal::ArmatureDisplay* MapUI::boxDisplay(BoxId box) const { return box == CrownBox ? crownBox_ : starBox_; }

bool MapUI::isBoxDue(BoxId box) const { return !boxUnavailable_ && StorageData::getInstance()->haveRewardBox(box); }

void MapUI::initRewardBox() {
    engine::Node* panel = screens::findNode(uiPanel, "LUPanel", kName);
    struct Box {
        const char* button;
        const char* armature;
        float scale;
        engine::skeletal::ArmatureDisplay** display;
        engine::ui::LoadingBar** bar;
        engine::ui::Text** text;
    };
    const Box boxes[] = {{"StarBtn", "StarBox", 0.35f, &starBox_, &starBoxBar_, &starBoxText_},
                         {"CrownBtn", "CrownBox", 0.4f, &crownBox_, &crownBoxBar_, &crownBoxText_}};
    for (const Box& box : boxes) {
        engine::Node* button = screens::findNode(panel, box.button, kName);
        engine::Node* holder = screens::findNode(button, "BoxNode", kName);
        if (holder && !*box.display) {
            *box.display = screens::buildArmature(box.armature, kName);
            if (*box.display) {
                (*box.display)->retain();
                (*box.display)->setScale(box.scale);
                (*box.display)->getAnimation()->play("idle", 0);
                holder->addChild(*box.display);
            }
        }
        *box.bar = screens::find<engine::ui::LoadingBar>(button, "Bar", kName);
        *box.text = screens::find<engine::ui::Text>(button, "Info", kName);
    }
    updateRewardBox(CrownBox);
    updateRewardBox(StarBox);
}

void MapUI::updateRewardBox(BoxId box) {
    const std::string text = FarmUI::boxText(*StorageData::getInstance()->getRewardBox(box));
    engine::ui::LoadingBar* bar = box == CrownBox ? crownBoxBar_ : starBoxBar_;
    engine::ui::Text* label = box == CrownBox ? crownBoxText_ : starBoxText_;
    if (bar) bar->setPercent(100.0f);
    if (label) label->setString(text);
}

// --- the crown ----------------------------------------------------------------------------------------

void MapUI::obtainCrown() {
    // The level just played first; a crown that waits on another level (a kill came between its
    // win and this visit) is collected after it, as on the hub.
    const int level = FarmUI::nextCrownLevel();
    if (level == 0) {
        obtainStar();
        return;
    }
    recordCrown(level);
    setUIState(BusyState);
    SceneManager::getInstance()->screenRibbon(kRibbons);
    SoundManager::getInstance()->playSound(kCrownSound);
    engine::Node* crown = UITool::loadCsb(kCrownFile);
    if (!crown) {
        // Nothing to show: the crown is counted all the same.
        engine::log("%s: no %s", kName, kCrownFile);
        landCrown(level);
        return;
    }
    engine::assignRetained(obtainCrown_, crown);
    engine::Node* black = root ? root->findChildByNameDepthFirst("BlackPanel") : nullptr;
    if (black) black->runAction(engine::FadeTo::create(0.5f, kDim));
    crown->setPosition(AppService::getInstance()->fitXY(405.0f, 800.0f));
    addChild(crown);
    UITool::playAnimation(kCrownFile, "complete", crown, nullptr, false);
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
        engine::CallFunc::create([this, level] { landCrown(level); }),
    }));
}

void MapUI::landCrown(int level) {
    engine::Node* crown = obtainCrown_;
    // The crown lands on its level's button when that island stands in the map; otherwise it
    // fades where it is. Either way the sequence goes on.
    MapNode* island = level == GameManager::getInstance()->getCurrentLevel() ? currentIsland_ : getMapNode(level);
    if (crown && !(island && island->addCrown(crown, level))) {
        crown->runAction(engine::Sequence::create({engine::FadeTo::create(0.2f, 0), engine::RemoveSelf::create()}));
    }
    runAction(engine::Sequence::create({
        engine::DelayTime::create(crown ? kLanding : 0.0f),
        engine::CallFunc::create([this] {
            engine::releaseAndNull(obtainCrown_);
            updateRewardBox(CrownBox);
            if (FarmUI::nextCrownLevel() != 0) {
                obtainCrown();
            } else {
                obtainStar();
            }
        }),
    }));
}

// --- the stars and the head icon ------------------------------------------------------------------------

void MapUI::obtainStar() {
    updateRewardBox(CrownBox);
    const int level = GameManager::getInstance()->getCurrentLevel();
    float seconds = 0.0f;
    if (currentIsland_) {
        seconds = currentIsland_->playStarEft(level);
    } else {
        // No island to pop them on: the stars are counted all the same.
        MapNode::recordStars(level);
    }
    countWaitingStars(level);
    UITool::doCallFunc(
        this, [this] { moveToNext(); }, seconds + kAfterStars);
}

void MapUI::countWaitingStars(int played) {
    // Stars raised on another level whose star step never came (a kill between its win and the
    // step: the next start knows no played level) are counted now, once; they show on their
    // buttons without a pop.
    StorageData* storage = StorageData::getInstance();
    for (int level = 1; level <= StorageData::kLevelCount; ++level) {
        if (level == played) continue;
        const Level& record = storage->getLevel(level);
        // A locked level was never won: stars a broken record gives it count for nothing.
        if (record.state == StateLocked || record.real_star <= record.star) continue;
        MapNode::recordStars(level);
        if (MapNode* island = getMapNode(level)) {
            island->updateLevelNode((level - 1) % kLevelsPerIsland, MapNode::LevelCallback(), false);
        }
    }
}

void MapUI::moveToNext() {
    StorageData* storage = StorageData::getInstance();
    const int stored = storage->getCurrentLevel();
    const int played = GameManager::getInstance()->getCurrentLevel();
    const int unlocked = storage->getUnlockLevel();
    updateRewardBox(StarBox);
    nextIsland_ = played >= stored && played != unlocked ? getMapNode(unlocked) : nullptr;
    if (!nextIsland_) {
        moveEnd();
        return;
    }
    storage->toUnlockLevel();
    nextIsland_->unlockLevelNode(unlocked);
    headLevel_ = unlocked;
    if (!headIcon_) {
        moveEnd();
        return;
    }
    const engine::Vec2 target = nextIsland_->getLevelNodePos(unlocked) - engine::Vec2(0.0f, kHeadIconDrop);
    headIcon_->runAction(engine::Sequence::create({
        engine::MoveTo::create(kHeadIconWalk, target),
        engine::CallFunc::create([this] { moveEnd(); }),
    }));
}

void MapUI::moveEnd() {
    for (BoxId box : {CrownBox, StarBox}) {
        if (isBoxDue(box)) {
            // Busy before the flight: without a picture it ends at once, and may hand the map
            // back touchable when the box's screen cannot be made.
            setUIState(BusyState);
            flyBox(box);
            return;
        }
    }
    setUIState(ReadyState);
    mapState_ = Idle;
    autoPopupUI();
}

// --- the boxes ------------------------------------------------------------------------------------------

void MapUI::flyBox(BoxId box) {
    mapState_ = box == CrownBox ? CrownBoxFlying : StarBoxFlying;
    engine::skeletal::ArmatureDisplay* display = boxDisplay(box);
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

void MapUI::showRewardBoxUI() {
    const char* param = mapState_ == StarBoxFlying ? "StarBox" : mapState_ == CrownBoxFlying ? "CrownBox" : "";
    const BoxId box = mapState_ == StarBoxFlying ? StarBox : CrownBox;
    SceneManager::getInstance()->insertUiItent(RewardBoxFlag, PushAtStart, kPopupZ, param);
    const UIFlag opened = popupQueued();
    if (opened == RewardBoxFlag) return;
    // Without its screen the box drops back and stays full until the next visit; the map goes on.
    boxUnavailable_ = true;
    resetBox(box);
    if (opened == NoneFlag) autoPopupUI();
}

void MapUI::resetBox(BoxId box) {
    mapState_ = Idle;
    updateRewardBox(box);
    engine::skeletal::ArmatureDisplay* display = boxDisplay(box);
    if (!display) return;
    display->getAnimation()->play("idle", 0);
    display->setPosition(engine::Vec2(150.0f, 0.0f));
    display->runAction(engine::JumpTo::create(0.3f, engine::Vec2(0.0f, 0.0f), 200.0f, 1));
}

bool MapUI::checkRewardBox(BoxId box) {
    if (!StorageData::getInstance()->haveRewardBox(box)) return false;
    flyBox(box);
    return true;
}

void MapUI::openBoxEnd(float) {
    setUIState(ReadyState);
    autoPopupUI();
}

}  // namespace quorvane
