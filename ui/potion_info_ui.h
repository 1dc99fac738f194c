#pragma once

#include <string>

#include "scene/base_ui.h"

namespace quorvane {

// The potion info pop-up (27) over the magic school: the picture, name and description of the
// item its parameter names. It hands a result back through the same parameter: the highest
// unlocked level after Go, empty after the exit button or the back key.
class PotionInfoUI : public BaseUI {
public:
    static PotionInfoUI* create(const std::string& name) { return createScreen<PotionInfoUI>(name); }

    void initWidgets() override;
    // Entered: filled from the parameter (an empty one leaves the layout as it is).
    void onEnterTransitionCallback() override;
    void onTEnd(engine::ui::Widget* widget) override;
    void onTouchKeyBack() override;

    PotionInfoUI() = default;
};

// A magic map screen that nothing creates: it has no screen code and no layout of its own, and a
// press on any of its widgets does nothing.
class MagicMapUI : public BaseUI {
public:
    void initWidgets() override;
    void onTEnd(engine::ui::Widget* widget) override;
};

}  // namespace quorvane
