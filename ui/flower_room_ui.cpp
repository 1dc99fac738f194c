/*
 * Builds the screen's pots and keeps them matched to the flower records of the save store.
 * initWidgets makes the pointing finger, binds the pots, then runs one refresh; later onUpdateA
 * calls redraw every pot from its record, so a change in the store needs no notification. Buttons
 * carry the flower's id in their tag, and onTEnd uses it to find the record again. A speed-up
 * makes a round trip: openSpeedUI remembers the flower and opens a dialog, and the seconds that
 * come back through onShowUI reach speedFlower, which plays the effects.
 */
#include "ui/flower_room_ui.h"

#include <cstdlib>

#include "core/date_time.h"
#include "data/flower.h"
#include "data/flower_room.h"
#include "data/storage_countdown.h"
#include "data/storage_data.h"
#include "engine/actions.h"
#include "engine/event_dispatcher.h"
#include "engine/ui_layout.h"
#include "engine/particle_system.h"
#include "engine/skeletal_armature.h"
#include "engine/text.h"
#include "scene/guide_manager.h"
#include "scene/scene_manager.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"
#include "ui/screen_tools.h"

namespace quorvane {

namespace {

const char* const kName = "FlowerRoomUI";
const engine::Vec2 kDisplayPlace(0.0f, 150.0f);
const engine::Vec2 kFxPlace(0.0f, 140.0f);
const engine::Vec2 kEffectPlace(-50.0f, 180.0f);
constexpr float kFingerSpeed = 0.25f;
constexpr float kIdleFade = 0.1f;
constexpr float kDisplayFade = 1.0f;
// The widgets updateFlower hides before it shows those of the current state. A widget that some
// state shows must be listed here, or it would stay visible after the flower leaves that state.
const char* const kPotWidgets[] = {"Timer", "SpeedBtn", "UnlockBtn", "GrowBtn", "Percent"};

float random01() { return static_cast<float>(static_cast<double>(std::rand()) / 2147483648.0); }

// The caller must own a reference: it keeps the display alive between leaving its parent and
// dispose(). The pointer comes by reference and ends null, so a second call does nothing; both
// onExit and the destructor rely on this.
void disposeDisplay(engine::skeletal::ArmatureDisplay*& display) {
    if (!display) return;
    display->removeFromParent();
    display->dispose();
    engine::releaseAndNull(display);
}

// Null for a missing pot as well as for a missing widget, so callers need a single test.
engine::Node* child(engine::Node* pot, const char* name) { return pot ? pot->findChildByNameDepthFirst(name) : nullptr; }

// A null node or one that is not a Text is passed over, because the cast gives null for both.
void setText(engine::Node* node, const std::string& text) {
    if (auto* label = dynamic_cast<engine::ui::Text*>(node)) label->setString(text);
}

}  // namespace

// Covers a screen destroyed without onExit; after onExit the finger is already null.
FlowerRoomUI::~FlowerRoomUI() { disposeDisplay(finger_); }

void FlowerRoomUI::initWidgets() {
    BaseUI::initWidgets();
    engine::Node* top = screens::findNode(uiPanel, "TopPanel", kName);
    starText_ = screens::find<engine::ui::Text>(screens::findNode(top, "StarPanel", kName), "Num", kName);
    goldText_ = screens::find<engine::ui::Text>(screens::findNode(top, "GoldPanel", kName), "Num", kName);
    finger_ = screens::buildArmature("Finger", kName);
    if (finger_) {
        // This reference is the one disposeDisplay gives back. It keeps the finger valid while
        // showFinger moves it from pot to pot.
        finger_->retain();
        finger_->getAnimation()->play("idle", -1);
        finger_->getAnimation()->setTimeScale(kFingerSpeed);
        finger_->setVisible(false);
        addChild(finger_, kFingerZ);
    }
    // The finger must exist by now, since initFlowers runs updateFlower, which may already put it
    // on a pot. The refresh after it needs the pots bound and fills the gold and star texts
    // without waiting for the first update.
    initFlowers();
    onUpdateA(0.0f);
}

engine::Node* FlowerRoomUI::getPot(int index) const {
    // The negative test has to come before the cast, which would turn -1 into a huge index.
    if (index < 0 || static_cast<size_t>(index) >= pots_.size()) return nullptr;
    return pots_[static_cast<size_t>(index)];
}

void FlowerRoomUI::initFlowers() {
    StorageData* storage = StorageData::getInstance();
    const zone::FlowerRoom& room = *storage->getFlowerRoom();
    engine::Node* shelves = screens::findNode(uiPanel, "FlowerShelfPanel", kName);
    // Filled with nulls first, so a pot the layout lacks leaves a gap and the others keep the
    // index of their flower.
    pots_.assign(kPots, nullptr);
    for (int i = 0; i < kPots; ++i) {
        // Index 7 gives Floor_2 (7 / 3) and Pot_1 (7 % 3).
        engine::Node* floor = shelves ? shelves->findChildByNameDepthFirst("Floor_" + std::to_string(i / kPotsPerFloor))
                                      : nullptr;
        engine::Node* pot = floor ? floor->findChildByNameDepthFirst("Pot_" + std::to_string(i % kPotsPerFloor)) : nullptr;
        zone::Flower* flower = storage->getFlower(i);
        if (!pot) {
            // Its flower, if any, is not shown.
            engine::log("%s: no pot %d", kName, i);
            continue;
        }
        pots_[static_cast<size_t>(i)] = pot;
        // A flower that is not planted yet has no armature; unlockFlower adds it at the planting.
        // The name "flower" set below is what that method looks for, so that a pot does not get a
        // second display.
        if (flower && flower->state != StateLocked && flower->state != StateUnlocked) {
            if (engine::skeletal::ArmatureDisplay* display = createFlower(flower)) {
                display->setName("flower");
                pot->addChild(display);
            }
        }
        // Runs for a null flower too, which leaves the pot with its widgets hidden.
        updateFlower(flower, room, pot);
    }
    if (room.flowers.size() > static_cast<size_t>(kPots)) {
        engine::log("%s: the room has %zu flowers; those past the %dth have no pot", kName, room.flowers.size(), kPots);
    }
}

engine::skeletal::ArmatureDisplay* FlowerRoomUI::createFlower(zone::Flower* flower) {
    // Null is an ordinary result here: a flower at its top level gets no display in this room, so
    // callers must test for it.
    if (!flower || flower->lvl >= flower->max_lvl) return nullptr;
    // Id 3 at level 1 gives "Flower_3_1"; the level goes in as stored, with no offset.
    const std::string name = "Flower_" + std::to_string(flower->id) + "_" + std::to_string(flower->lvl);
    engine::skeletal::ArmatureDisplay* display = screens::buildArmature(name, kName);
    if (!display) return nullptr;
    display->getEventDispatcher()->setEnabled(true);
    // The first clip plays once, and its completion starts the chain in animListener. The listener
    // holds a bare this, so the display must not outlive the screen.
    display->addEventListener(engine::skeletal::EventObject::kComplete,
                              [this](const engine::skeletal::EventObject& event) { animListener(event); });
    display->getAnimation()->play("idle_0", 1);
    display->setPosition(kDisplayPlace);
    return display;
}

// Keeps a flower idling without a timer: each completed clip fades into the next in the ring
// idle_0, idle_1, idle_2 and back to idle_0. A clip of any other name ends the chain.
void FlowerRoomUI::animListener(const engine::skeletal::EventObject& event) {
    if (!event.armature) return;
    const std::string& clip = event.animationName;
    const char* next = clip == "idle_0" ? "idle_1" : clip == "idle_1" ? "idle_2" : clip == "idle_2" ? "idle_0" : nullptr;
    if (!next) return;
    // The cast drops the fraction, so the number of plays varies from one clip to the next: a
    // random value of 0.1 gives 1.4 and thus 1 play, 0.6 gives 3.4 and thus 3.
    const int plays = static_cast<int>(random01() * 4.0f + 1.0f);
    event.armature->getAnimation()->fadeIn(next, kIdleFade, plays, 0, std::string(),
                                           engine::skeletal::FadeOutMode::SameLayerAndGroup);
}

// Hides the pot's widgets and then shows what the state calls for, so the result does not depend
// on what was shown before and the method can be repeated at will.
void FlowerRoomUI::updateFlower(zone::Flower* flower, const zone::FlowerRoom& room, engine::Node* pot) {
    if (!pot && flower) pot = getPot(flower->id);
    if (!pot) return;
    for (const char* name : kPotWidgets) {
        if (engine::Node* widget = child(pot, name)) widget->setVisible(false);
    }
    if (!flower) return;
    // The tag is the only link from a pressed button back to its flower: onTEnd looks the record
    // up by it. It is set whatever the state, before any of the buttons can show.
    for (const char* name : {"UnlockBtn", "SpeedBtn", "GrowBtn"}) {
        if (engine::Node* button = child(pot, name)) button->setTag(flower->id);
    }
    StorageData* storage = StorageData::getInstance();
    switch (flower->state) {
        case StateRunning: {
            // Growing: its progress toward the next level; it has no countdown to shorten.
            int percent = 0;
            if (flower->lvl >= 0 && static_cast<size_t>(flower->lvl) < flower->grow_star.size()) {
                const int64_t need = flower->grow_star[static_cast<size_t>(flower->lvl)];
                // The product is taken in 64 bits so that a large star count cannot overflow, and
                // the division drops the fraction: 2 of 3 stars show 66%. A need of 0 leaves 0%
                // instead of dividing by it.
                if (need > 0) percent = static_cast<int>(static_cast<int64_t>(flower->star) * 100 / need);
            }
            if (engine::Node* text = child(pot, "Percent")) {
                setText(text, std::to_string(percent) + "%");
                text->setVisible(true);
            }
            break;
        }
        case StateAvailable:
            // Producing: the time to its gold, and its speed-up, while the gold grows.
            if (storage->canSpeedFlower(flower)) {
                if (engine::Node* timer = child(pot, "Timer")) {
                    setText(timer, DateTime::FormatAuto(countdown::remaining(flower->timer)));
                    timer->setVisible(true);
                }
                if (engine::Node* speed = child(pot, "SpeedBtn")) speed->setVisible(true);
            }
            break;
        case StateReady:
            // Flower 0 gets its grow button without the finger, which showFinger would refuse for
            // a flag of 0 anyway.
            if (flower->id != 0 && finger_ && !finger_->isVisible()) {
                showFinger(pot, flower->id);
            }
            if (engine::Node* grow = child(pot, "GrowBtn")) grow->setVisible(true);
            break;
        case StateLocked: {
            // Among the locked flowers, only the one at the room's index is offered, and only once
            // the room itself is open; the others keep a bare pot.
            if (room.state == StateUnset || room.state == StateLocked || room.index != flower->id) break;
            if (flower->grow_star.empty()) break;
            // The planting price is the first entry of grow_star; the emptiness test above makes
            // front() valid.
            const int cost = flower->grow_star.front();
            const bool enough = storage->enoughStar(cost);
            if (enough) showFinger(pot, flower->id);
            if (auto* unlock = dynamic_cast<engine::ui::Widget*>(child(pot, "UnlockBtn"))) {
                unlock->setVisible(true);
                // The button shows even when the stars fall short, only dimmed. onTEnd reads this
                // brightness back to choose between planting and the lack-of-stars dialog.
                unlock->setBright(enough);
                setText(child(unlock, "Num"), std::to_string(cost));
            }
            break;
        }
        default:
            break;
    }
}

void FlowerRoomUI::showFinger(engine::Node* pot, int flag) {
    // The visibility test means the first pot to ask keeps the finger until hideFinger; the
    // repeated refreshes therefore do not make it jump between pots.
    if (flag == 0 || !finger_ || !pot || finger_->isVisible()) return;
    if (finger_->getParent() != pot) UITool::changeParent(finger_, pot);
    finger_->setLocalZOrder(kFingerZ);
    finger_->setPosition(engine::Vec2());
    finger_->setVisible(true);
}

void FlowerRoomUI::hideFinger() {
    if (finger_) finger_->setVisible(false);
}

void FlowerRoomUI::onUpdateA(float dt) {
    BaseUI::onUpdateA(dt);
    StorageData* storage = StorageData::getInstance();
    const zone::FlowerRoom& room = *storage->getFlowerRoom();
    if (goldText_) goldText_->setString(std::to_string(storage->getItemAmount(Gold)));
    if (starText_) starText_->setString(std::to_string(room.star));
    // Every pot: the producing flowers' countdowns run as well as the current flower's state.
    for (int i = 0; i < kPots; ++i) {
        if (engine::Node* pot = getPot(i)) updateFlower(storage->getFlower(i), room, pot);
    }
}

void FlowerRoomUI::onEnterUICallback() {
    BaseUI::onEnterUICallback();
    GuideManager* guides = GuideManager::getInstance();
    if (guides->isGuiding(kFlowerGuide)) guides->onStep(nullptr);
}

void FlowerRoomUI::onTouchKeyBack() {
    // The MapBtn press and the "lvl" return also leave through this method, so the tutorial holds
    // them back as well.
    if (GuideManager::getInstance()->isGuiding(kFlowerGuide)) return;
    BaseUI::onTouchKeyBack();
}

void FlowerRoomUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    if (!widget) return;
    const std::string& name = widget->getName();
    GuideManager* guides = GuideManager::getInstance();
    StorageData* storage = StorageData::getInstance();
    if (UITool::isEqualString(name, "MapBtn")) {
        onTouchKeyBack();
    } else if (UITool::isEqualString(name, "AddGoldBtn")) {
        SceneManager::getInstance()->showUI(ShopFlag, std::string());
    } else if (UITool::isEqualString(name, "UnlockBtn")) {
        zone::Flower* flower = storage->getFlower(widget->getTag());
        // Only the room's current flower is offered; the planting is the save store's, and its
        // effects follow only when it took place.
        const bool current = flower && flower->id == storage->getFlowerRoom()->index;
        // The order of the tests matters: the store's unlockFlower changes the record, so it comes
        // last and is not reached from a dimmed button or for a flower that is not current.
        if (widget->isBright() && current && storage->unlockFlower(flower)) {
            if (guides->clickGuide(kFlowerGuide, -1)) guides->onStep(nullptr);
            unlockFlower(flower->id);
        } else {
            pushUI(UiIntent(std::string(), std::string(), std::string(), UiIntent::kDefaultZ, 0, LackStarFlag, PushAtStart),
                   OpenState);
        }
    } else if (UITool::isEqualString(name, "SpeedBtn")) {
        openSpeedUI(widget->getTag());
    } else if (UITool::isEqualString(name, "GrowBtn")) {
        // The press only moves the tutorial on; the flower's record is not touched here.
        if (guides->clickGuide(kFlowerGuide, -1)) guides->onStep(nullptr);
    }
}

void FlowerRoomUI::openSpeedUI(int id) {
    StorageData* storage = StorageData::getInstance();
    zone::Flower* flower = storage->getFlower(id);
    // Offered only while there is a countdown to shorten; one that ended since the last refresh
    // opens nothing.
    if (!storage->canSpeedFlower(flower)) {
        // Refreshing the pot takes away the button that was out of date. With a null flower there
        // is no pot to find and the call returns at once.
        updateFlower(flower, *storage->getFlowerRoom());
        return;
    }
    // Stored before the dialog opens, because what comes back holds only the seconds and not the
    // flower they belong to.
    speedTarget_ = id;
    // Under the tutorial the press is its step, and the dialog opens all the same: handed to the
    // step as its continuation it would open only when the next step hides the overlay.
    GuideManager* guides = GuideManager::getInstance();
    if (guides->clickGuide(kFlowerGuide, -1)) guides->onStep(nullptr);
    pushUI(UiIntent(std::string(), std::string(), std::to_string(id), UiIntent::kDefaultZ, 0, FlowerSpeedFlag, PushAtStart),
           OpenState);
}

void FlowerRoomUI::unlockFlower(int index) {
    // Hidden before the refresh at the end, which may then place the finger anew.
    hideFinger();
    SoundManager::getInstance()->playSound(kPlantSound);
    engine::Node* pot = getPot(index);
    if (!pot) return;
    StorageData* storage = StorageData::getInstance();
    zone::Flower* flower = storage->getFlower(index);
    if (!pot->getChildByName("flower")) {
        if (engine::skeletal::ArmatureDisplay* display = createFlower(flower)) {
            // The opacity must cascade for the fade to reach the armature's parts; the display
            // starts at 0 and fades in over one second.
            display->setCascadeOpacityEnabled(true);
            display->setOpacity(0);
            display->setName("flower");
            pot->addChild(display);
            display->runAction(engine::FadeIn::create(kDisplayFade));
        }
    }
    if (engine::ParticleSystem* fx = UITool::createPsq(kSpeedFx, true)) {
        fx->setPosition(kFxPlace);
        pot->addChild(fx);
    }
    updateFlower(flower, *storage->getFlowerRoom(), pot);
}

void FlowerRoomUI::onShowUI(const UiIntent& intent) {
    BaseUI::onShowUI(intent);
    // An empty parameter is a plain return to this screen. "lvl" is passed on through fromIntent,
    // which has to be set before leaving; other text is read as the seconds of a speed-up.
    if (intent.param.empty()) return;
    if (intent.param == "lvl") {
        fromIntent.param = "lvl";
        onTouchKeyBack();
        return;
    }
    speedFlower(screens::parseInt(intent.param, 0));
}

void FlowerRoomUI::speedFlower(int seconds) {
    SoundManager::getInstance()->playSound(kSpeedSound);
    StorageData* storage = StorageData::getInstance();
    zone::Flower* flower = storage->getFlower(speedTarget_);
    engine::Node* pot = flower ? getPot(flower->id) : nullptr;
    // Stops when there was no real shortening or when no flower was chosen, as with the initial
    // target of -1. The sound has played by then, but the tutorial does not advance.
    if (seconds <= 0 || !pot) return;
    if (engine::ParticleSystem* fx = UITool::createPsq(kSpeedFx, true)) {
        fx->setPosition(kFxPlace);
        pot->addChild(fx);
    }
    if (engine::Node* effect = UITool::loadCsb(kSpeedEffect)) {
        effect->setPosition(kEffectPlace);
        // Whole minutes, with the rest dropped: 1800 seconds show "-30" and 90 show "-1".
        setText(effect->findChildByNameDepthFirst("Num"), "-" + std::to_string(seconds / 60));
        pot->addChild(effect);
        // The effect takes itself off the pot when its clip ends, so repeated speed-ups do not
        // pile up nodes.
        UITool::playAnimation(kSpeedEffect, "show", effect, [effect] { effect->removeFromParent(); }, false);
    } else {
        engine::log("%s: no %s", kName, kSpeedEffect);
    }
    updateFlower(flower, *storage->getFlowerRoom(), pot);
    GuideManager* guides = GuideManager::getInstance();
    if (guides->isGuiding(kFlowerGuide)) guides->onStep(nullptr);
}

void FlowerRoomUI::onExit() {
    BaseUI::onExit();
    // The methods that use the finger test it for null, so a late refresh after this point is
    // harmless to it.
    disposeDisplay(finger_);
}

}  // namespace quorvane
