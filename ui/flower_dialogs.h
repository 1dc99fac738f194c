#pragma once

#include <string>

#include "scene/base_ui.h"

namespace quorvane {

namespace zone {
struct Flower;
}

// The flower speed-up (36), opened by the flower room's Speed button with the flower's id as
// its parameter: 1200 seconds off the flower's gold countdown for 100 gold, or 600 for a
// rewarded video. The payment and the speed-up are made here, together, and only while the
// countdown still runs; the seconds go back to the room as the result for its effects. Under
// the flower tutorial the speed-up is free.
class FlowerSpeedUI : public BaseUI {
public:
    static constexpr int kPrice = 100;
    static constexpr int kGoldSeconds = 1200;
    static constexpr int kVideoSeconds = 600;

    static FlowerSpeedUI* create(const std::string& name) { return createScreen<FlowerSpeedUI>(name); }

    void initWidgets() override;
    void onEnterUICallback() override;
    void onTEnd(engine::ui::Widget* widget) override;
    void onTouchKeyBack() override;

    // The result becomes the seconds ("" for 0) and the dialog closes.
    void doSpeed(int seconds);
    // The flower the dialog was opened for while its countdown runs; null otherwise.
    zone::Flower* countingFlower() const;

    FlowerSpeedUI() = default;

private:
    int flowerId_ = -1;
    bool done_ = false;  // a speed-up has been made: no second one
};

// The lack-of-stars dialog (37): Ok hands back "lvl", which makes the hub open the start screen
// of the highest unlocked level, where stars are won; the close button hands back nothing.
class LackStarUI : public BaseUI {
public:
    static LackStarUI* create(const std::string& name) { return createScreen<LackStarUI>(name); }

    void onTEnd(engine::ui::Widget* widget) override;
    void onTouchKeyBack() override;
    void gotoLevel(bool play);

    LackStarUI() = default;
};

}  // namespace quorvane
