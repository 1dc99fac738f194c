/*
 * Shows one flower on its land: a skeletal figure that alternates between two idle clips, with a
 * gauge while it grows or a harvest button and countdown while it produces. Stars fly in through
 * doGrow, and each arrival is recorded in the storage before the gauge is redrawn. An upgrade is
 * recorded first, then the old figure fades out and changeDisplay builds the new one from the
 * flower's new level and state. Pending actions hold a reference to the node, so it outlives their
 * callbacks.
 */
#include "ui/flower_node.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "core/date_time.h"
#include "data/flower.h"
#include "data/storage_countdown.h"
#include "data/storage_data.h"
#include "engine/actions.h"
#include "engine/event_dispatcher.h"
#include "engine/particle_system.h"
#include "engine/progress_timer.h"
#include "engine/skeletal_armature.h"
#include "engine/sprite.h"
#include "engine/text.h"
#include "scene/scene_manager.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"
#include "ui/screen_tools.h"

namespace quorvane {

namespace {

const char* const kName = "FlowerNode";
const engine::Vec2 kGrowPlace(50.0f, 120.0f);
const engine::Vec2 kProducePlace(70.0f, 130.0f);
constexpr int kInfoZ = 1;
constexpr int kSparkleZ = 100;
constexpr float kIdleFade = 0.1f;

// A uniform fraction in [0, 1) from the C library's numbers.
float random01() { return static_cast<float>(static_cast<double>(std::rand()) / 2147483648.0); }

// Held by a pending action: the node stays valid until the action has run or gone.
std::shared_ptr<engine::Node> hold(engine::Node* node) {
    // One retain is matched by one release in the deleter. Copies of the pointer, such as those
    // inside a callback, share that single reference, and the last to go releases it.
    node->retain();
    return std::shared_ptr<engine::Node>(node, [](engine::Node* n) { n->release(); });
}

// StateReady counts too: a flower with all its stars keeps its gauge until the upgrade.
bool growing(const zone::Flower* flower) {
    return flower && (flower->state == StateRunning || flower->state == StateReady);
}

}  // namespace

FlowerNode* FlowerNode::create() {
    FlowerNode* node = new (std::nothrow) FlowerNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

FlowerNode::~FlowerNode() = default;

void FlowerNode::onExit() { engine::Node::onExit(); }

// The first two levels share their figures among all flowers, later ones have their own: lvl 1
// gives "flower_0", lvl 2 "flower_1", and lvl 3 of flower 4 "flower_4_2".
std::string FlowerNode::armatureName(const zone::Flower& flower) {
    if (flower.lvl <= 2) return "flower_" + std::to_string(flower.lvl - 1);
    return "flower_" + std::to_string(flower.id) + "_" + std::to_string(flower.lvl - 1);
}

void FlowerNode::onInit(zone::Flower* flower) {
    flower_ = flower;
    setName("flower");
    if (!flower) return;
    display_ = createDB(flower);
    if (display_) addChild(display_);
    updateState(flower);
}

// A locked flower matches neither branch and shows no panel.
void FlowerNode::updateState(zone::Flower* flower) {
    if (growing(flower)) {
        updateGrowInfo(flower);
    } else if (flower && flower->state == StateAvailable) {
        updateProduceInfo(flower);
    }
}

engine::skeletal::ArmatureDisplay* FlowerNode::createDB(zone::Flower* flower) {
    if (!flower) return nullptr;
    engine::skeletal::ArmatureDisplay* display = screens::buildArmature(armatureName(*flower), kName);
    if (!display) return nullptr;
    display->getEventDispatcher()->setEnabled(true);
    display->addEventListener(engine::skeletal::EventObject::kComplete,
                              [this](const engine::skeletal::EventObject& event) { animListener(event); });
    // Played once, not looped, so that it completes and animListener can start the next clip.
    display->getAnimation()->play("idle_1", 1);
    return display;
}

void FlowerNode::animListener(const engine::skeletal::EventObject& event) {
    if (!event.armature) return;
    // The number of plays for the next clip: a fraction of 0 gives 1, 0.5 gives 3 and 0.9 gives 4,
    // so neighbouring flowers drift out of step.
    const int plays = static_cast<int>(random01() * 4.0f + 1.0f);
    const char* next = event.animationName == "idle_1" ? "idle_2" : event.animationName == "idle_2" ? "idle_1" : nullptr;
    // Another clip's end starts nothing; just the two idles hand over to each other.
    if (!next) return;
    event.armature->getAnimation()->fadeIn(next, kIdleFade, plays, 0, std::string(),
                                           engine::skeletal::FadeOutMode::SameLayerAndGroup);
}

// Builds the gauge panel on the first call and afterwards only refreshes it. A missing layout or
// frame is logged, and the flower carries on without that part.
void FlowerNode::updateGrowInfo(zone::Flower* flower) {
    if (!growNode_) {
        growNode_ = UITool::loadCsb(kGrowFile);
        if (!growNode_) {
            engine::log("%s: no %s", kName, kGrowFile);
        } else {
            growNode_->setPosition(kGrowPlace);
            if (engine::Sprite* gauge = engine::Sprite::createWithSpriteFrameName(kGaugeFrame)) {
                progress_ = engine::ProgressTimer::create(gauge);
            } else {
                engine::log("%s: no frame %s", kName, kGaugeFrame);
            }
            if (progress_) {
                progress_->setType(engine::ProgressTimer::Type::Radial);
                progress_->setName("Progress");
                growNode_->addChild(progress_);
            }
            addChild(growNode_, kInfoZ);
        }
    }
    if (!flower || flower->state == StateAvailable) return;
    int percent = 0;
    // The level is the index into grow_star; one outside the list shows 0%.
    if (flower->lvl >= 0 && static_cast<size_t>(flower->lvl) < flower->grow_star.size()) {
        const int64_t need = flower->grow_star[static_cast<size_t>(flower->lvl)];
        // Whole percent, rounded down: 3 stars of 8 give 300 / 8 = 37. The 64-bit product keeps a
        // large star count from overflowing, and a need of 0 skips the division.
        if (need > 0) percent = static_cast<int>(static_cast<int64_t>(flower->star) * 100 / need);
    }
    if (growNode_) {
        if (auto* text = screens::find<engine::ui::Text>(growNode_, "Percent", kName)) {
            text->setString(std::to_string(percent) + "%");
        }
    }
    if (progress_) progress_->setPercentage(static_cast<float>(percent));
}

void FlowerNode::updateProduceInfo(zone::Flower* flower) {
    // Built once; a repeated call must not stack a second panel and listener.
    if (produceNode_) return;
    produceNode_ = UITool::loadCsb(kProduceFile);
    if (!produceNode_) {
        engine::log("%s: no %s", kName, kProduceFile);
        return;
    }
    produceNode_->setPosition(kProducePlace);
    // Lets the children fade in together with the panel, which has no picture of its own to rely
    // on.
    produceNode_->setCascadeOpacityEnabled(true);
    produceNode_->setOpacity(0);
    produceNode_->runAction(engine::FadeIn::create(0.2f));
    addChild(produceNode_, kInfoZ);
    if (flower) flower_ = flower;
    // Sets the timer text before the first frame; it reads flower_, so it has to follow the
    // assignment above.
    onUpdateB(0.0f);
    if (auto* button = screens::find<engine::ui::Widget>(produceNode_, "Produce", kName)) {
        UITool::addTouchListener(button, [this](engine::ui::Widget* sender, TouchType type) { onProduceTouch(sender, type); });
    }
}

// Refreshes the countdown text. The hub calls this for its nodes while updating the harvest
// finger, and the harvest calls it directly.
void FlowerNode::onUpdateB(float) {
    if (!produceNode_ || !flower_) return;
    auto* timer = screens::find<engine::ui::Text>(produceNode_, "Timer", kName);
    if (!timer) return;
    if (flower_->timer.state == StateRunning) {
        const int64_t left = countdown::remaining(flower_->timer);
        // Clamped at 0, since the time can run out before the timer's state has changed from
        // running.
        timer->setString(DateTime::FormatAuto(left > 0 ? left : 0));
        timer->setVisible(true);
    } else {
        timer->setVisible(false);
    }
}

// The answer is a place in world space; the zero vector stands for "nothing to harvest".
engine::Vec2 FlowerNode::canHarvest() const {
    if (!flower_ || !produceNode_ || flower_->state != StateAvailable || flower_->timer.state != StateReady) {
        return engine::Vec2();
    }
    return produceNode_->convertToWorldSpace(engine::Vec2());
}

void FlowerNode::onProduceTouch(engine::ui::Widget* sender, TouchType type) {
    if (!sender) return;
    switch (type) {
        case TouchType::Began:
            UITool::onTouchDown(sender);
            SoundManager::getInstance()->playSound(0);
            return;
        case TouchType::Cancelled:
            UITool::onTouchUp(sender);
            return;
        case TouchType::Moved:
            return;
        case TouchType::Ended:
            break;
    }
    UITool::onTouchUp(sender);
    // A tap while the countdown still runs releases the button and pays nothing.
    if (!flower_ || !produceNode_ || flower_->state != StateAvailable || flower_->timer.state != StateReady) return;
    SoundManager::getInstance()->playSound(kHarvestSound);
    // The gold and the restarted countdown are saved together: a kill while the coins fly
    // keeps the harvest, and the coins only show it.
    StorageData* storage = StorageData::getInstance();
    const int gold = flower_->produce;
    if (gold > 0) storage->bonusItem(Gold, gold, kGoldSource);
    storage->collectFlowerGold(flower_);
    SceneManager::getInstance()->flyCoins(gold, produceNode_->convertToWorldSpace(engine::Vec2()), 0.5f, 1.0f, 0);
    // Redraws at once, so the restarted countdown shows without waiting for the hub's next update.
    onUpdateB(0.0f);
}

// Sends a star to the flower and returns the seconds until it counts, flight plus kStarWait, which
// the hub uses to time its own arrival count. Each call leads to one arrive, with or without a
// star to see.
float FlowerNode::doGrow(engine::Node* star) {
    if (!star || !star->getParent()) {
        // Nothing to fly: the star counts after the same rest.
        auto self = hold(this);
        runAction(engine::Sequence::create({engine::DelayTime::create(kStarWait),
                                            engine::CallFunc::create([self] {
                                                static_cast<FlowerNode*>(self.get())->arrive(nullptr);
                                            })}));
        return kStarWait;
    }
    // Spreads the landing points over the flower: a fraction of 0 gives -60, 0.5 gives 0 and 0.75
    // gives 30.
    const float x = -60.0f + 120.0f * random01();
    const float y = -15.0f + 30.0f * random01();
    const float angle = -30.0f + 60.0f * random01();
    const engine::Vec2 from = star->getPosition();
    // The star hangs under the hub and not under this node, so the target goes from the flower's
    // space through world space into that of the star's parent.
    const engine::Vec2 to = star->getParent()->convertToNodeSpace(convertToWorldSpace(engine::Vec2(x, y)));
    engine::IntervalAction* flight = UITool::createFlyBezier(from, to, angle, 1.5f, -1.0f, false);
    const float duration = (flight ? flight->getDuration() : 0.0f) + kStarWait;
    auto self = hold(this);
    std::vector<engine::Action*> run;
    if (flight) run.push_back(flight);
    run.push_back(engine::DelayTime::create(kStarWait));
    // The star can be a plain pointer because the action runs on the star itself; the flower is
    // another node and needs the held reference.
    run.push_back(engine::CallFunc::create([self, star] { static_cast<FlowerNode*>(self.get())->arrive(star); }));
    star->runAction(engine::Sequence::create(run));
    return duration;
}

void FlowerNode::arrive(engine::Node* star) {
    // A particle trail emits for another 0.1 seconds and then removes itself, so it dies away
    // instead of vanishing; any other node goes at once.
    if (auto* trail = dynamic_cast<engine::ParticleSystem*>(star)) {
        trail->setDuration(0.1f);
        trail->setRemoveWhenFinished(true);
    } else if (star) {
        star->removeFromParent();
    }
    if (!flower_) return;
    // The storage is updated first, because updateGrowInfo reads the new star count from the
    // flower.
    StorageData::getInstance()->growFlower(flower_, 1);
    updateGrowInfo(flower_);
}

void FlowerNode::doUpgrade() {
    engine::ParticleSystem* sparkle = UITool::createPsq(kGrowFx, false);
    if (sparkle) {
        sparkle->setPosition(engine::Vec2());
        addChild(sparkle, kSparkleZ);
    }
    SoundManager::getInstance()->playSound(kUpgradeSound);
    // Recorded before the fade, so that changeDisplay later finds the new level and state, and the
    // upgrade does not depend on the animation finishing.
    if (flower_) StorageData::getInstance()->upgradeFlower(flower_);
    if (growNode_) {
        growNode_->removeFromParent();
        growNode_ = nullptr;
        // The gauge is a child of growNode_ and goes with it. With both pointers cleared,
        // updateGrowInfo can build a fresh panel if the flower has more levels to grow.
        progress_ = nullptr;
    }
    auto self = hold(this);
    engine::Node* held = sparkle;
    // Keeps the sparkle valid until changeDisplay has received it, even if it has left the scene
    // by then.
    std::shared_ptr<engine::Node> keep = sparkle ? hold(sparkle) : nullptr;
    auto then = engine::CallFunc::create([self, held, keep] { static_cast<FlowerNode*>(self.get())->changeDisplay(held); });
    if (display_) {
        display_->setCascadeOpacityEnabled(true);
        display_->runAction(engine::Sequence::create({engine::FadeOut::create(kFade), then}));
    } else {
        // Without a figure to fade, the same delay keeps the change at the same moment.
        runAction(engine::Sequence::create({engine::DelayTime::create(kFade), then}));
    }
}

void FlowerNode::changeDisplay(engine::Node* sparkle) {
    if (display_) {
        engine::skeletal::ArmatureDisplay* old = display_;
        display_ = nullptr;
        old->removeFromParent();
        // Disposed only after leaving the tree, with display_ already cleared, so nothing reaches
        // the old figure through this node.
        old->dispose();
    }
    if (auto* fx = dynamic_cast<engine::ParticleSystem*>(sparkle)) {
        fx->setDuration(0.1f);
        fx->setRemoveWhenFinished(true);
    }
    display_ = createDB(flower_);
    if (display_) {
        display_->setCascadeOpacityEnabled(true);
        display_->setOpacity(0);
        addChild(display_);
        display_->runAction(engine::FadeIn::create(kFade));
    }
    // Comes last and picks the panel by the new state: a gauge for a flower still growing, the
    // harvest button for one that now produces.
    updateState(flower_);
}

}  // namespace quorvane
