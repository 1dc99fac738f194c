#pragma once

#include <string>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/widget.h"

namespace engine {
class ProgressTimer;
namespace skeletal {
class ArmatureDisplay;
struct EventObject;
}  // namespace skeletal
}  // namespace engine

namespace quorvane {

namespace zone {
struct Flower;
}

// One planted flower on a land of the farm hub: the flower's armature for its level, a round
// gauge with the percentage of stars grown toward the next level and, at the top level, a
// produce button with the time to the next harvest. It flies the hub's stars into the flower,
// plays the upgrade to the next level and sends a harvest's gold to the top bar. It reads and
// changes the flower's record through the save store; the record is the store's.
class FlowerNode : public engine::Node {
public:
    using TouchType = engine::ui::Widget::TouchEventType;

    static constexpr const char* kGrowFile = "prefabs/GrowNode.csb";
    static constexpr const char* kProduceFile = "prefabs/ProduceNode.csb";
    static constexpr const char* kGaugeFrame = "uiFarm(2).png";
    static constexpr const char* kGrowFx = "fx/fx_flower_grow.plist";
    static constexpr int kHarvestSound = 63;
    static constexpr int kUpgradeSound = 69;
    static constexpr int kGoldSource = 2;
    static constexpr float kStarWait = 0.2f;  // a star rests in the flower before it counts
    static constexpr float kFade = 1.0f;      // each half of the upgrade's change of display

    // Null when the node cannot be made.
    static FlowerNode* create();
    ~FlowerNode() override;
    void onExit() override;

    // Shows the flower: its armature and its gauge, or its produce button once it produces.
    void onInit(zone::Flower* flower);
    // A new display of the flower's armature for its level playing "idle_1" once, or null
    // (logged) when no loaded data has that armature.
    engine::skeletal::ArmatureDisplay* createDB(zone::Flower* flower);
    // "flower_0" and "flower_1" for levels 1 and 2, which every flower shares, then
    // "flower_<id>_<level - 1>".
    static std::string armatureName(const zone::Flower& flower);
    void animListener(const engine::skeletal::EventObject& event);
    void updateGrowInfo(zone::Flower* flower);
    void updateProduceInfo(zone::Flower* flower);
    // The produce button's countdown: shown while the gold grows, hidden once it is ready.
    void onUpdateB(float dt);
    void onProduceTouch(engine::ui::Widget* sender, TouchType type);
    // Flies the star (the hub's star trail; null flies nothing) into the flower, where one star
    // of the pool grows it; the seconds until then.
    float doGrow(engine::Node* star);
    // The next level, or production at the top one, with its change of display.
    void doUpgrade();

    // The produce button's origin in world space while gold waits there; (0, 0) otherwise.
    engine::Vec2 canHarvest() const;
    void updateState(zone::Flower* flower);

    zone::Flower* getFlower() const { return flower_; }
    engine::Node* getGrowNode() const { return growNode_; }
    engine::Node* getProduceNode() const { return produceNode_; }
    engine::skeletal::ArmatureDisplay* getDisplay() const { return display_; }
    engine::ProgressTimer* getProgress() const { return progress_; }

protected:
    FlowerNode() = default;

private:
    // The star's arrival: one star of the pool into the flower.
    void arrive(engine::Node* star);
    // After the old display has faded out: the new level's display and its gauge or button.
    void changeDisplay(engine::Node* sparkle);

    engine::Node* growNode_ = nullptr;     // a child
    engine::Node* produceNode_ = nullptr;  // a child
    engine::skeletal::ArmatureDisplay* display_ = nullptr;  // a child
    zone::Flower* flower_ = nullptr;       // the save store's
    engine::ProgressTimer* progress_ = nullptr;  // inside the grow node
};

}  // namespace quorvane
