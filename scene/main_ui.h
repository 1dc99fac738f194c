#pragma once

#include <string>

#include "scene/base_ui.h"

namespace quorvane {

// The title screen: the game's name with its idle animation, the menu music and the request
// for the advertising configuration. A tap on its start area begins play: straight into level
// 1 while level 1 is the highest unlocked level, otherwise to the farm hub.
class MainUI : public BaseUI {
public:
    static constexpr const char* kGameNameFile = "prefabs/GameName.csb";
    static constexpr const char* kRemoteKey = "ads_config";
    static constexpr int kMenuMusic = 0;

    static MainUI* create(const std::string& name);

    void initWidgets() override;
    // Nothing of its own to clear.
    void onClear(bool) override {}
    void onEnterUICallback() override;
    void onTEnd(engine::ui::Widget* widget) override;
    void onTouchKeyBack() override;
    // The layer's own touch: starts play as the start area does, its clips left running. The
    // title never turns layer touches on; only while the screen is ready.
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    // Level 1 through the transition screen while it is the highest unlocked level, else the
    // hub through the loading screen. Busy from the first tap, so a second tap starts nothing.
    void startPlay();
};

}  // namespace quorvane
