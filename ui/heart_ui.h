#pragma once

#include <string>

#include "scene/base_ui.h"

namespace engine::ui {
class Text;
}

namespace quorvane {

// The heart refill pop-up (22): a full refill for 200 gold or one heart for a rewarded video,
// and the time until the next heart.
class HeartUI : public BaseUI {
public:
    static constexpr int kRefillPrice = 200;
    static constexpr int kRefillHearts = 10;
    static constexpr int kRefillSource = 10;
    static constexpr int kVideoSource = 12;

    static HeartUI* create(const std::string& name) { return createScreen<HeartUI>(name); }

    void initWidgets() override;
    void onExitUICallback() override;
    void onUpdateA(float dt) override;
    void onTEnd(engine::ui::Widget* widget) override;
    // Closes this screen in favour of the item pop-up.
    void showGetUI();
    void gotoShop() {}

    engine::ui::Text* getTimerText() const { return timer_; }

    HeartUI() = default;

private:
    int price_ = kRefillPrice;
    engine::ui::Text* timer_ = nullptr;
    bool granted_ = false;
};

}  // namespace quorvane
