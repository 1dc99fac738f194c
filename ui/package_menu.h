#pragma once

#include <functional>

#include "engine/widget.h"
#include "scene/ui_intent.h"

namespace engine {
namespace skeletal {
class ArmatureDisplay;
struct EventObject;
}  // namespace skeletal
namespace ui {
class ListView;
}
}  // namespace engine

namespace quorvane {

// The side menu of package offers that both home places carry (the farm hub and the island
// map): an entry a screen code, and for the two offers an animated picture that cycles its looks.
namespace packages {

using TouchType = engine::ui::Widget::TouchEventType;

// Adds the entry of `flag` at the front of `list`, once, and only while purchases are allowed;
// `onTouch` hears its touches. The starter and the special offer also get their picture, built
// once into `starter` or `special` (retained), whose clip ends go to `onClip`.
void addMenu(engine::ui::ListView* list, UIFlag flag, float size, const char* screen,
             engine::skeletal::ArmatureDisplay*& starter, engine::skeletal::ArmatureDisplay*& special,
             engine::ui::Widget::TouchCallback onTouch,
             std::function<void(const engine::skeletal::EventObject&)> onClip);

// An offer picture's next clip: idle1, change1, idle2, change2, and round again.
void cycleClips(const engine::skeletal::EventObject& event);

// A menu entry's touch: the pressed look and the click while held, `open` with the entry's code
// on release.
void onMenuTouch(engine::ui::Widget* sender, TouchType type, const std::function<void(UIFlag)>& open);

// Takes the display off its parent, disposes of it and lets it go.
void disposeDisplay(engine::skeletal::ArmatureDisplay*& display);

}  // namespace packages
}  // namespace quorvane
