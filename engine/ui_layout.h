#pragma once

#include "engine/widget.h"

namespace engine {
namespace ui {

// A rectangular panel that holds other widgets. A touch-enabled layout takes touches like a
// button; a clipping layout also cuts off touches of its descendants outside its rectangle.
class Layout : public Widget {
public:
    static Layout* create();
    bool init() override;

    void setClippingEnabled(bool enabled) { clipping_ = enabled; }
    bool isClippingEnabled() const { return clipping_; }
    bool isClippingTouches() const override { return clipping_; }

protected:
    Layout() = default;

private:
    bool clipping_ = false;
};

}  // namespace ui
}  // namespace engine
