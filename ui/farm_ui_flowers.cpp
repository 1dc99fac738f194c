// The hub's lands and flower work: one land per flower of the flower room, worked through one
// flower at a time. The current flower is planted for stars of the pool, takes the pool's stars
// one by one until its level is full, upgrades, and at its top level produces gold while the
// next flower becomes current. A finger points at the next thing to do.
#include <algorithm>
#include <string>

#include "data/flower.h"
#include "data/flower_room.h"
#include "data/storage_data.h"
#include "engine/actions.h"
#include "engine/event_dispatcher.h"
#include "engine/ui_layout.h"
#include "engine/particle_system.h"
#include "engine/skeletal_armature.h"
#include "engine/text.h"
#include "game/cat.h"
#include "game/game_manager.h"
#include "scene/scene_manager.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"
#include "ui/farm_ui.h"
#include "ui/flower_node.h"
#include "ui/screen_tools.h"

namespace quorvane {

namespace {

const char* const kName = "FarmUI";
const char* const kLandFile = "prefabs/LandNode.csb";
// Positions the cat inside centerPanel, its parent.
const engine::Vec2 kCatPlace(280.0f, 350.0f);
const engine::Vec2 kPlantPoint(0.0f, 60.0f);  // the finger's spot on a land
const engine::Vec2 kNewFlowerStart(0.0f, 20.0f);
constexpr int kStarZ = 80002;  // a flying star above the lands and their flowers
// Seconds for both the finger's slide to a new spot and its fade-in.
constexpr float kFingerFade = 0.2f;

}  // namespace

// --- building -----------------------------------------------------------------------------------

void FarmUI::initFlowers() {
    cat_ = Cat::create();
    if (cat_) {
        // This reference belongs to the hub: cat_ stays valid even where centerPanel is null and
        // no parent holds the cat.
        cat_->retain();
        if (centerPanel) centerPanel->addChild(cat_, kCatTag, kCatTag);
        cat_->initDragonBones(false);
        cat_->setPosition(kCatPlace);
        cat_->onInit();
        GameManager::getInstance()->setCat(cat_);
    }
    StorageData* storage = StorageData::getInstance();
    const zone::FlowerRoom* room = storage->getFlowerRoom();
    for (size_t i = 0; i < room->flowers.size(); ++i) {
        zone::Flower* flower = storage->getFlower(static_cast<int>(i));
        if (!flower) continue;
        const std::string name = "LandNode_" + std::to_string(flower->id);
        engine::Node* land = centerPanel ? centerPanel->findChildByNameDepthFirst(name) : nullptr;
        if (!land) {
            // A flower the layout has no land for is not shown and never current here.
            engine::log("%s: flower %d has no land %s; it is not shown", kName, flower->id, name.c_str());
            continue;
        }
        lands_.push_back(land);
        // Has to come before the locked check below: a current flower still waiting to be planted
        // is locked, and skipping it first would leave currentFlower_ unset, so updatePlantNode
        // would offer nothing.
        if (flower->id == room->index) currentFlower_ = flower;
        if (flower->state == StateLocked) continue;
        FlowerNode* node = createFlower(flower);
        if (!node) continue;
        updateLand(land, "idle", nullptr);
        land->addChild(node);
        // Appended in the room's order, which updateHarvestFinger follows when it looks for the
        // first flower with gold.
        flowerNodes_.push_back(node);
    }
    updatePlantNode();
}

// Gives null for a locked flower, which has nothing to show yet. FlowerNode::create autoreleases
// the node, so the caller must add it to a land at once or it is freed with the pool.
FlowerNode* FarmUI::createFlower(zone::Flower* flower) {
    if (!flower || flower->state == StateLocked) return nullptr;
    FlowerNode* node = FlowerNode::create();
    if (!node) return nullptr;
    node->onInit(flower);
    return node;
}

// Searches the lands gathered by initFlowers, so null means that the layout had no land for this
// flower. The name must match in full: id 3 finds "LandNode_3" and not "LandNode_30".
engine::Node* FarmUI::getLand(int id) const {
    const std::string name = "LandNode_" + std::to_string(id);
    for (engine::Node* land : lands_) {
        if (land->getName() == name) return land;
    }
    return nullptr;
}

FlowerNode* FarmUI::getFlowerNode(int id) const {
    for (FlowerNode* node : flowerNodes_) {
        if (node->getFlower() && node->getFlower()->id == id) return node;
    }
    return nullptr;
}

// Without a land the callback runs at once, so that the chain in unlockFlower still clears
// planting_ and reaches autoPopupUI instead of leaving the hub busy.
void FarmUI::updateLand(engine::Node* land, const std::string& clip, std::function<void()> done) {
    if (!land) {
        if (done) done();
        return;
    }
    UITool::playAnimation(kLandFile, clip, land, std::move(done), false);
}

// Prepares the current land for planting, and returns early unless the flower is locked and has a
// price. The first entry of grow_star is that price; the later ones are read by level in
// FlowerNode::updateGrowInfo. With {5, 10, 20}, planting costs 5 and a flower at lvl 1 fills
// towards 10.
void FarmUI::updatePlantNode() {
    if (!currentFlower_ || currentFlower_->state != StateLocked || currentFlower_->grow_star.empty()) return;
    engine::Node* land = getLand(currentFlower_->id);
    if (!land) return;
    const int cost = currentFlower_->grow_star.front();
    if (auto* plant = screens::find<engine::ui::Widget>(land, "Plant", kName)) {
        plant->setTouchEnabled(true);
        UITool::addTouchListener(plant, [this](engine::ui::Widget* sender, TouchType type) { onPlantTouch(sender, type); });
    }
    if (auto* num = screens::find<engine::ui::Text>(land, "Num", kName)) num->setString(std::to_string(cost));
    updateLand(land, "unlock", nullptr);
    // The price is shown in any case, but the finger comes only when the pool can pay it.
    // moveFinger expects world coordinates, hence the conversion from the land's own space.
    if (StorageData::getInstance()->enoughStar(cost)) moveFinger(land->convertToWorldSpace(kPlantPoint));
}

// --- planting -----------------------------------------------------------------------------------

void FarmUI::onPlantTouch(engine::ui::Widget* sender, TouchType type) {
    if (!sender || !isTouchAvailable()) return;
    switch (type) {
        case TouchType::Began:
            UITool::onTouchDown(sender);
            SoundManager::getInstance()->playSound(kClickSound);
            return;
        case TouchType::Cancelled:
            UITool::onTouchUp(sender);
            return;
        case TouchType::Moved:
            return;
        case TouchType::Ended:
            break;
    }
    // The button is released before any early return, so it does not stay pressed when there is no
    // current flower.
    UITool::onTouchUp(sender);
    if (!currentFlower_) return;
    // The storage decides and records the planting; unlockFlower below only shows it. A refusal
    // opens the lack-of-stars dialog.
    if (StorageData::getInstance()->unlockFlower(currentFlower_)) {
        unlockFlower(currentFlower_);
    } else {
        popupUI(LackStarFlag, PushAtStart, UiIntent::kDefaultZ);
    }
}

// Plays the planting of a flower that the storage has already unlocked, and takes no stars itself.
// The hub is busy and planting_ is set from here until kAfterPlant has passed after the land's
// clip, which keeps plantUnshownFlower from starting the same show again.
void FarmUI::unlockFlower(zone::Flower* flower) {
    if (!flower) return;
    hideFinger();
    SoundManager::getInstance()->playSound(kPlantSound);
    setUIState(BusyState);
    planting_ = true;
    engine::Node* land = getLand(flower->id);
    if (land) {
        if (auto* plant = dynamic_cast<engine::ui::Widget*>(land->findChildByNameDepthFirst("Plant"))) {
            plant->setTouchEnabled(false);
        }
    }
    updateLand(land, "plant", [this, flower, land] {
        // A flower that already has a node gets no second one, since getFlowerNode would find just
        // the first of the two.
        if (land && !getFlowerNode(flower->id)) {
            if (FlowerNode* node = createFlower(flower)) {
                node->setPosition(kNewFlowerStart);
                land->addChild(node);
                // The flower starts 20 units above the land's origin and hops to the origin itself
                // in 0.3 seconds, the place where initFlowers leaves its nodes.
                node->runAction(engine::JumpTo::create(0.3f, engine::Vec2(), 20.0f, 1));
                // In flower order, so that the harvest finger takes the first flower with gold.
                auto at = std::find_if(flowerNodes_.begin(), flowerNodes_.end(), [flower](FlowerNode* other) {
                    return other->getFlower() && other->getFlower()->id > flower->id;
                });
                // Goes in before the first node with a higher id: with 0, 1 and 4 shown, flower 2
                // lands before 4. With no higher id, the iterator is end() and the node is
                // appended.
                flowerNodes_.insert(at, node);
                node->updateGrowInfo(flower);
            }
        }
        updatePlantNode();
        UITool::doCallFunc(
            this,
            [this] {
                // Cleared before autoPopupUI, so that whatever it starts finds the planting
                // finished.
                planting_ = false;
                autoPopupUI();
            },
            kAfterPlant);
    });
}

// Catches up on a current flower that is unlocked in the storage but has no node here, and returns
// true when it has started the show. The land is required because unlockFlower could not add a
// node without one, and the flower would then count as unshown at the next call too.
bool FarmUI::plantUnshownFlower() {
    if (planting_ || !currentFlower_ || currentFlower_->state == StateLocked) return false;
    if (getFlowerNode(currentFlower_->id) || !getLand(currentFlower_->id)) return false;
    unlockFlower(currentFlower_);
    return true;
}

// --- the flower work ----------------------------------------------------------------------------

bool FarmUI::checkOperaFlower() {
    // Returns true when the flower has work that holds back the pop-ups, with mapState_ telling
    // which; false leaves the hub free for them.
    if (!currentFlower_) return false;
    StorageData* storage = StorageData::getInstance();
    const int id = currentFlower_->id;
    if (!getLand(id)) return false;
    switch (currentFlower_->state) {
        case StateRunning:
            if (!getFlowerNode(id)) return false;
            // This is a plan, not a payment: the stars are sent one per onUpdateFlower call, and
            // growFlower counts each when it arrives.
            starsToGrow_ = storage->canGrowStar(currentFlower_);
            if (starsToGrow_ <= 0) return false;
            setUIState(BusyState);
            mapState_ = Growing;
            return true;
        case StateLocked:
            if (currentFlower_->grow_star.empty() || !storage->enoughStar(currentFlower_->grow_star.front())) {
                return false;
            }
            // The pop-ups wait for the player to plant it, and the hub takes the touch.
            setUIState(ReadyState);
            mapState_ = PlantWaiting;
            return true;
        case StateReady:
            // Saved ready to upgrade (the app went between the last star and the upgrade).
            upgradeCurrent();
            return true;
        case StateAvailable:
            // Saved producing while still the room's current flower (the app went before the
            // next one was planted): the room moves on. Past the last flower it has moved already.
            if (storage->getFlowerRoom()->index != id) return false;
            setUIState(BusyState);
            mapState_ = Upgrading;
            doPlantNext();
            return true;
        default:
            return false;
    }
}

// Sends one star per call while growing. With three to send, the calls leave 2, 1 and 0 in
// starsToGrow_, and the third switches to Settling so that no fourth goes out.
void FarmUI::onUpdateFlower() {
    if (mapState_ != Growing || !currentFlower_ || starsToGrow_ < 1) return;
    FlowerNode* node = getFlowerNode(currentFlower_->id);
    if (!node) return;
    engine::ParticleSystem* star = SceneManager::getInstance()->createStarFx();
    // The star needs its parent before doGrow, which converts the target into the parent's space
    // and treats a star without one as nothing to fly.
    if (star) addChild(star, kStarZ);
    --starsToGrow_;
    const float duration = node->doGrow(star);
    // Each star's path has its own length, so the last one sent need not be the last to arrive:
    // the growth settles once every star has arrived.
    ++starsInFlight_;
    UITool::doCallFunc(
        this, [this] { onStarArrived(); }, duration);
    if (starsToGrow_ == 0) mapState_ = Settling;
}

void FarmUI::onStarArrived() {
    if (starsInFlight_ > 0) --starsInFlight_;
    // An empty sky is not enough: if the first of three stars lands before the others are sent,
    // starsInFlight_ is 0 but starsToGrow_ is not, and the growth must go on.
    if (starsInFlight_ > 0 || starsToGrow_ > 0 || mapState_ != Settling) return;
    doGrowFinish(0.0f);
}

// Arrivals are counted by the hub's own timers, while the growth is recorded by the flower's or
// star's action of the same length. The extra kSettle gives the last record time to happen before
// the state is read.
void FarmUI::doGrowFinish(float duration) {
    mapState_ = Settling;
    UITool::doCallFunc(
        this,
        [this] {
            if (currentFlower_ && currentFlower_->state == StateReady) {
                upgradeCurrent();
            } else {
                autoPopupUI();
            }
        },
        duration + kSettle);
}

void FarmUI::upgradeCurrent() {
    mapState_ = Upgrading;
    setUIState(BusyState);
    // FlowerNode::doUpgrade records the upgrade in the storage itself, so the direct call is just
    // for a flower without a node. Doing both would upgrade it twice.
    if (FlowerNode* node = currentFlower_ ? getFlowerNode(currentFlower_->id) : nullptr) {
        node->doUpgrade();
    } else {
        StorageData::getInstance()->upgradeFlower(currentFlower_);
    }
    UITool::doCallFunc(
        this, [this] { doUpgradeEnd(); }, kUpgradeTime);
}

void FarmUI::doUpgradeEnd() {
    // StateAvailable means the upgrade reached the producing stage, so the room moves on;
    // otherwise this flower stays current.
    if (currentFlower_ && currentFlower_->state == StateAvailable) {
        doPlantNext();
    } else {
        autoPopupUI();
    }
}

// When the storage gives no next flower, currentFlower_ keeps the present one and the pop-ups
// follow after kNextFlowerWait. They follow in the same way when the next flower cannot be planted
// yet or has no land.
void FarmUI::doPlantNext() {
    StorageData* storage = StorageData::getInstance();
    if (zone::Flower* next = storage->gotoNextFlower()) {
        currentFlower_ = next;
        updatePlantNode();
        if (storage->canUnlockFlower(next) && getLand(next->id)) {
            // The pop-ups wait for the player to plant it.
            setUIState(ReadyState);
            mapState_ = PlantWaiting;
            return;
        }
    }
    UITool::doCallFunc(
        this, [this] { autoPopupUI(); }, kNextFlowerWait);
}

// --- the finger and the harvest -----------------------------------------------------------------

void FarmUI::moveFinger(const engine::Vec2& world) {
    if (!finger_ || !centerPanel) return;
    const engine::Vec2 at = centerPanel->convertToNodeSpace(world);
    if (finger_->isVisible()) {
        // Already on the spot: updateHarvestFinger may ask for the same place again and again, and
        // no new slide is needed.
        if (finger_->getPosition() == at) return;
        finger_->stopAllActions();
        finger_->runAction(engine::MoveTo::create(kFingerFade, at));
        return;
    }
    finger_->stopAllActions();
    finger_->setPosition(at);
    finger_->setVisible(true);
    finger_->setOpacity(0);
    finger_->runAction(engine::FadeIn::create(kFingerFade));
}

void FarmUI::showFinger(engine::Node* node, const engine::Vec2& offset) {
    if (!finger_ || !node) return;
    // Uses the node's position without conversion, so its parent must share the finger's
    // coordinate space; moveFinger converts from world space instead.
    finger_->setPosition(node->getPosition() + offset);
    finger_->setVisible(true);
}

void FarmUI::hideFinger() {
    // Just the visible flag changes, so the next moveFinger places the finger afresh and fades it
    // in rather than sliding it from the old spot.
    if (finger_) finger_->setVisible(false);
}

void FarmUI::updateHarvestFinger(float dt) {
    StorageData* storage = StorageData::getInstance();
    const bool plantable = storage->canUnlockFlower(currentFlower_);
    bool found = false;
    for (FlowerNode* node : flowerNodes_) {
        node->onUpdateB(dt);
        // Continues rather than breaks, because the remaining nodes still need their onUpdateB for
        // the countdown text. A flower that can be planted keeps the finger from the harvest.
        if (plantable || found) continue;
        const zone::Flower* flower = node->getFlower();
        // Two states are checked: the flower's own says that it produces, the timer's that its
        // gold is waiting.
        if (flower && flower->state == StateAvailable && flower->timer.state == StateReady && node->getProduceNode()) {
            moveFinger(node->getProduceNode()->convertToWorldSpace(engine::Vec2()));
            found = true;
        }
    }
    // Nothing to plant or harvest hides the finger. With no flower nodes at all it is left as it
    // is.
    if (!plantable && !found && !flowerNodes_.empty()) hideFinger();
}

}  // namespace quorvane
