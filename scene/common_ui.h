#pragma once

#include <string>

#include "scene/base_ui.h"

namespace quorvane {

// The top bar: hearts with their refill countdown, gold and stars, with add buttons. It sits
// beside the screen stack at z-order 1001 and is ticked before the stacked screens. So far it
// is only its layout on the base class; its counters, buttons and fly-in effects come with the
// top bar's own work.
class CommonUI : public BaseUI {
public:
    // Null when the layout is missing or broken.
    static CommonUI* create(const std::string& name);
};

}  // namespace quorvane
