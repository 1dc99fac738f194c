#pragma once

#include <string>
#include <vector>

#include "engine/math.h"
#include "scene/base_ui.h"

namespace engine {
class Node;
}

namespace quorvane {

namespace zone {
struct MagicInfo;
}

// The magic school (16): four slots, each brewing one prop from two potions in a set time. A
// slot's one button starts the brew ("Make"), speeds it up by 600 s for a rewarded video
// ("Speed") or collects the finished prop ("Get"), which draws the slot a new prop to brew. A
// touch on a potion opens its info screen (27), whose Go sends the player to the level start
// screen. Nothing in the game opens it.
class MagicUI : public BaseUI {
public:
    static constexpr int kSlots = 4;
    static constexpr int kIngredients = 2;  // shown per slot
    static constexpr int kSource = 11;
    static constexpr int kSpeedSeconds = 600;
    static constexpr float kRenewMove = 0.2f;  // seconds out of sight, and as long back
    static constexpr int kRenewTag = 1601;
    static constexpr int kFirstPotionTag = 10;  // the potion buttons carry the potions' item numbers
    static constexpr int kLastPotionTag = 14;
    static constexpr const char* kMakeFile = "prefabs/MagicMake.csb";
    static constexpr const char* kPropFile = "prefabs/MakePropNode.csb";
    static constexpr const char* kVideoFile = "prefabs/VideoNode.csb";
    static const engine::Vec2 kPanelAt;
    static const engine::Vec2 kPanelAway;

    static MagicUI* create(const std::string& name) { return createScreen<MagicUI>(name); }

    void initWidgets() override;
    void onClear(bool keepTimeline) override;
    using BaseUI::onShowUI;
    // A potion info screen that closed with a level queues that level's start screen and closes
    // this one; anything else shows it again.
    void onShowUI(const UiIntent& intent) override;
    // Every 0.1 s: the countdowns, and a finished brew turns to "Get".
    void onUpdateA(float dt) override;
    void onTEnd(engine::ui::Widget* widget) override;

    // Builds (first) or refreshes the four slots from the school's record.
    void initMakePanelInfo(bool first);
    void onMakeTouch(engine::ui::Widget* widget, TouchType type);
    void onPotionTouch(engine::ui::Widget* widget, TouchType type);
    // The slot's picture moves out of sight, shows its new prop and comes back.
    void getMake(int slot);
    // The store's side of a speed-up earned for the brew of `name` in the slot: its end comes
    // 600 s earlier (at once when less is left), saved. False when that brew no longer runs.
    static bool speedUp(int slot, const std::string& name);

    // The slot's "MakePanel", or null.
    engine::Node* getMakePanel(int slot) const;

    MagicUI() = default;

private:
    zone::MagicInfo* entryOf(int slot) const;
    void act(int slot);
    void collect(int slot);
    void speed(int slot);
    void brew(int slot);
    void openPotionInfo(int id);

    std::vector<engine::Node*> makePanels;  // the slot containers in slot order; null where missing
};

}  // namespace quorvane
