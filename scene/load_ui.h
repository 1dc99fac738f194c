#pragma once

#include <string>

#include "scene/base_ui.h"

namespace engine::skeletal {
class ArmatureDisplay;
struct EventObject;
}  // namespace engine::skeletal

namespace quorvane {

// The loading screen of a change to the hub or the title: once its entry clip has ended it
// removes every other screen, 1 s later has the destination pushed below itself and closes with
// "exit". A cat animation plays meanwhile.
class LoadUI : public BaseUI {
public:
    static constexpr float kWait = 1.0f;  // seconds from the end of the entry clip to the push

    static LoadUI* create(const std::string& name);
    ~LoadUI() override;

    void initWidgets() override;
    void onClear(bool constructing) override;
    void onEnterUICallback() override;
    void onTouchKeyBack() override {}
    void onTEnd(engine::ui::Widget* widget) override;

    void onEnd(float dt);
    void onIdle();
    void dragonListener(const engine::skeletal::EventObject& event);

    engine::skeletal::ArmatureDisplay* getCatDisplay() const { return catDisplay; }

protected:
    void disposeCat();

    engine::skeletal::ArmatureDisplay* catDisplay = nullptr;  // retained
};

}  // namespace quorvane
