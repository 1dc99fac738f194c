#pragma once

#include <functional>
#include <string>

#include "engine/node.h"

namespace engine::skeletal {
class ArmatureDisplay;
}

namespace quorvane {

class BaseUI;

// What the level screens share: finding their widgets and armatures (a missing one is logged
// and skipped), putting numbers into translated texts, and asking for a rewarded video on a
// screen's behalf.
namespace screens {

// The node of that name anywhere below `parent` as a T; null, logged with the screen's name,
// when it is missing or of another kind.
template <class T>
T* find(engine::Node* parent, const char* name, const char* screen);
engine::Node* findNode(engine::Node* parent, const char* name, const char* screen);

// A new display of the armature, or null (logged) when no loaded data has it.
engine::skeletal::ArmatureDisplay* buildArmature(const std::string& name, const char* screen);

// The pattern with its first conversion ("%d", "%s", "%.2d", ...) replaced by `value` and each
// "%%" by "%". A translated text is never used as a printf format: whatever it holds, only the
// given value goes in.
std::string fill(const std::string& pattern, const std::string& value);
std::string fill(const std::string& pattern, int value);

// A decimal integer that is the whole text (spaces around allowed), or `fallback`.
int parseInt(const std::string& text, int fallback);

// Twice the amount, held within the int range whatever a table gave.
int twice(int amount);

// Asks for a rewarded video for `screen`, which is busy (state 11) from now on, so no button
// or back key acts until the answer. Each answer the bridge delivers is acted on once: by
// `answer` while the screen is still on the scene, otherwise by `whenGone`, which must not touch
// the screen and keeps what was earned without running any step of it. The bridge delivers a
// second answer only after it ended a video as failed at its timeout: a late "earned".
void requestVideo(BaseUI* screen, const std::string& placement, std::function<void(int)> answer,
                  std::function<void(int)> whenGone);

}  // namespace screens
}  // namespace quorvane

#include "engine/log.h"

namespace quorvane::screens {
template <class T>
T* find(engine::Node* parent, const char* name, const char* screen) {
    engine::Node* node = parent ? parent->findChildByNameDepthFirst(name) : nullptr;
    T* typed = dynamic_cast<T*>(node);
    if (!typed) engine::log("%s: no %s", screen, name);
    return typed;
}
}  // namespace quorvane::screens
