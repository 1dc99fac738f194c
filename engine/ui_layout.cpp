#include "engine/ui_layout.h"

namespace engine {
namespace ui {

Layout* Layout::create() {
    auto* layout = new Layout;
    if (!layout->init()) {
        delete layout;
        return nullptr;
    }
    layout->autorelease();
    return layout;
}

bool Layout::init() {
    if (!Widget::init()) return false;
    // Panels place their lower-left corner, as the editor lays them out.
    setAnchorPoint(Vec2());
    return true;
}

}  // namespace ui
}  // namespace engine
