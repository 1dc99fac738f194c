#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/storage_types.h"
#include "scene/base_ui.h"

namespace engine {
class Node;
namespace skeletal {
class ArmatureDisplay;
struct EventObject;
}  // namespace skeletal
namespace ui {
class ImageView;
class Widget;
}  // namespace ui
}  // namespace engine

namespace quorvane {

// The level success screen (11, layout "SucUI"): the level number, the stars, the level kind's
// character and a reward box. It gives back the heart spent on the level and draws a gold
// multiplier a rewarded video may apply. Each way out opens the box, which pays 3 gold a star
// (times the multiplier after an earned video), then leaves for the hub.
class SuccessUI : public BaseUI {
public:
    static constexpr int kGoldPerStar = 3;
    static constexpr int kPayoutSound = 63;
    static constexpr int kHeartSource = 2;

    static SuccessUI* create(const std::string& name) { return createScreen<SuccessUI>(name); }
    ~SuccessUI() override;

    // The multiplier of a roll of 0 to 99: below 35 x5, to 64 x4, to 89 x3, else x2.
    static int multiplierFor(int roll);

    void initWidgets() override;
    void initWinAnim();
    void animationListener(const engine::skeletal::EventObject&) {}
    void onEnterTransitionCallback() override;
    void onEnterUI(const std::string& name) override;
    void onEnterUICallback() override;
    void startStarEffect(float);
    void onTEnd(engine::ui::Widget* widget) override;
    void openRewardBox(bool doubled, std::function<void()> then);
    void gotoMap(bool next);
    void delayReplay();
    void onTouchKeyBack() override;
    engine::Node* createItem(ItemID id);
    void updatePotion() {}

    int getMultiplier() const { return multiplier_; }
    bool isBoxOpened() const { return boxOpened_; }

    SuccessUI() = default;

private:
    void payout(bool doubled);
    // The top bar's add-heart and add-gold buttons work again.
    void enableTopBar();

    std::vector<engine::ui::ImageView*> stars_;
    engine::ui::Widget* replayBtn_ = nullptr;
    engine::ui::Widget* nextBtn_ = nullptr;
    engine::ui::Widget* doubleBtn_ = nullptr;
    engine::skeletal::ArmatureDisplay* box_ = nullptr;  // retained
    engine::skeletal::ArmatureDisplay* win_ = nullptr;  // retained
    engine::Node* light_ = nullptr;
    int multiplier_ = 2;
    bool boxOpened_ = false;
    bool leaving_ = false;
};

}  // namespace quorvane
