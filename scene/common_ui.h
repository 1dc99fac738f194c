#pragma once

#include <string>
#include <vector>

#include "scene/base_ui.h"

namespace engine {
class Action;
class ParticleSystem;
namespace ui {
class Button;
class ImageView;
class Text;
}  // namespace ui
}  // namespace engine

namespace quorvane {

// The top bar: hearts with their refill countdown, gold and stars, each with its counter, and
// add buttons for hearts and gold. It sits beside the screen stack at z-order 1001, is ticked
// before the stacked screens and refreshes its counters every 0.1 s whether shown or not. It
// also plays the reward effects that end on its counters: a heart flying off, coins flying in
// and a star trail.
class CommonUI : public BaseUI {
public:
    static constexpr int kHeartScreen = 22;
    static constexpr int kShopScreen = 23;
    static constexpr int kGoldSource = 2;
    static constexpr const char* kStarTrailFile = "fx/fx_star_trail.plist";

    // Null when the layout is missing or broken.
    static CommonUI* create(const std::string& name);

    void initWidgets() override;
    void onClear(bool keepTimeline) override;
    void onEnterUICallback() override;
    using BaseUI::onHideUI;
    using BaseUI::onShowUI;
    void onShowUI(const std::string& name) override;
    void onHideUI(const std::string& name) override;
    void onHideUICallback() override;
    void onUpdateA(float dt) override;
    void onTEnd(engine::ui::Widget* widget) override;

    // The add-gold button's brightness.
    void enbaleGold(bool on);
    // The add-heart button's brightness; while off, the refresh leaves the button alone.
    void enbaleHeart(bool on);
    void updateHeartAddBtn(bool on);
    void hideHeart() {}
    void showHeart() {}

    // A heart leaves the bar's heart icon and jumps to the world point; then `call` runs (it
    // may be null) and the heart is removed.
    void flyHeart(const engine::Vec2& target, engine::Action* call);
    // Credits `amount` gold at once and saves it, then flies coins of `chunk` gold each (0 or
    // less: a tenth of the amount, at least 1) from the world point to the gold counter. The
    // coins only animate, so a crash in mid-flight loses nothing.
    void flyGold(int amount, const engine::Vec2& from, float startScale, float endScale, int chunk);
    // The same coins for gold already credited: they only show it arriving.
    void flyCoins(int amount, const engine::Vec2& from, float startScale, float endScale, int chunk);
    // The coin values of a flight: `chunk` pieces and one remainder, as flyGold splits them.
    static std::vector<int> splitGold(int amount, int chunk);
    // A star trail at the star counter, offset by (-60, 30); the caller adds it to the scene.
    engine::ParticleSystem* createStarFx();

    engine::ui::Text* getHeartNum() const { return heartNum; }
    engine::ui::Text* getHeartTimer() const { return heartTimer; }
    engine::ui::Text* getGoldNum() const { return goldNum; }
    engine::ui::Text* getStarNum() const { return starNum; }
    engine::ui::Button* getAddHeartBtn() const { return addHeartBtn; }
    engine::ui::Button* getAddGoldBtn() const { return addGoldBtn; }
    engine::ui::ImageView* getEndlessIcon() const { return endlessIcon; }

protected:
    engine::ui::Text* heartNum = nullptr;
    engine::ui::Text* heartTimer = nullptr;
    engine::ui::Text* goldNum = nullptr;
    engine::ui::Text* starNum = nullptr;
    engine::ui::Button* addHeartBtn = nullptr;
    engine::ui::Button* addGoldBtn = nullptr;
    engine::ui::ImageView* goldIcon = nullptr;
    engine::ui::ImageView* heartIcon = nullptr;
    engine::ui::ImageView* endlessIcon = nullptr;
    bool heartAddEnabled = true;
};

}  // namespace quorvane
