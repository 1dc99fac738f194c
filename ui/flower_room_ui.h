#pragma once

#include <string>
#include <vector>

#include "scene/base_ui.h"

namespace engine {
class Node;
namespace skeletal {
class ArmatureDisplay;
struct EventObject;
}  // namespace skeletal
namespace ui {
class Text;
}
}  // namespace engine

namespace quorvane {

namespace zone {
struct Flower;
struct FlowerRoom;
}  // namespace zone

// The flower room (35): nine pots on three shelves, one per flower of the room. A growing
// flower shows its progress, a locked current flower offers its planting for stars, a
// producing flower whose gold grows shows the time left and offers a speed-up, a flower ready
// to upgrade offers the tutorial's grow button. The top panel shows the gold and the star pool.
// The hub hides beneath it and plants on its lands what was planted here when it closes.
class FlowerRoomUI : public BaseUI {
public:
    static constexpr int kPots = 9;
    static constexpr int kPotsPerFloor = 3;
    static constexpr int kFlowerGuide = 7;
    static constexpr int kPlantSound = 67;
    static constexpr int kSpeedSound = 68;
    static constexpr int kFingerZ = 1000;
    static constexpr const char* kSpeedFx = "fx/fx_flower_speed.plist";
    static constexpr const char* kSpeedEffect = "prefabs/SpeedEffect.csb";

    static FlowerRoomUI* create(const std::string& name) { return createScreen<FlowerRoomUI>(name); }
    ~FlowerRoomUI() override;

    void initWidgets() override;
    void onEnterUICallback() override;
    using BaseUI::onShowUI;
    void onShowUI(const UiIntent& intent) override;
    void onUpdate(float) override {}
    void onUpdateA(float dt) override;
    void onTEnd(engine::ui::Widget* widget) override;
    void onTouchKeyBack() override;
    void onExit() override;

    void initFlowers();
    // The display of a flower below its top level ("Flower_<id>_<level>"), or null.
    engine::skeletal::ArmatureDisplay* createFlower(zone::Flower* flower);
    void animListener(const engine::skeletal::EventObject& event);
    // The pot's widgets for the flower's state; the pot of the flower's id when pot is null.
    void updateFlower(zone::Flower* flower, const zone::FlowerRoom& room, engine::Node* pot = nullptr);
    // The finger on the pot, unless flag is 0 or the finger shows already.
    void showFinger(engine::Node* pot, int flag);
    void hideFinger();
    // The planting effects of a flower the save store has just planted.
    void unlockFlower(int index);
    // The effects of a speed-up of `seconds` on the flower whose Speed button opened the
    // dialog, which has applied it.
    void speedFlower(int seconds);
    void growFlower(int) {}

    // The pot of that index, or null.
    engine::Node* getPot(int index) const;
    engine::ui::Text* getGoldText() const { return goldText_; }
    engine::ui::Text* getStarText() const { return starText_; }
    engine::skeletal::ArmatureDisplay* getFinger() const { return finger_; }
    // The flower whose Speed button was pressed last, -1 before.
    int getSpeedTarget() const { return speedTarget_; }

    FlowerRoomUI() = default;

private:
    void openSpeedUI(int id);

    engine::ui::Text* goldText_ = nullptr;
    engine::ui::Text* starText_ = nullptr;
    std::vector<engine::Node*> pots_;  // by index; null where the layout has no such pot
    engine::skeletal::ArmatureDisplay* finger_ = nullptr;  // retained
    int speedTarget_ = -1;
};

}  // namespace quorvane
