/*
 * Turns loaded node trees into working screen parts and runs short effects on them. One walk over
 * a tree reads the children's names for markers, sets text and size from them and hands the touch
 * callback to the widgets that take one. Effects and delays are engine actions run by the node
 * they are given, while the flight helpers only return an action for the caller to run. Item
 * widgets, whether from a layout file, an Item or a JSON entry, all end in initItem, which sets
 * picture and number. A null node makes a call do nothing, except in playAnimation, which then
 * runs its callback at once.
 */
#include "scene/ui_tool.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/item.h"
#include "data/json_tool.h"
#include "data/local_data.h"
#include "engine/action.h"
#include "engine/actions.h"
#include "engine/button.h"
#include "engine/image_view.h"
#include "engine/layout_loader.h"
#include "engine/particle_system.h"
#include "engine/text.h"
#include "engine/timeline.h"
#include "engine/ui_layout.h"

namespace quorvane {

namespace {

const char* const kMarkerBoth = "USEML";
const char* const kMarkerText = "ML";
const char* const kMarkerSize = "USE";
constexpr float kDegreesToRadians = 0.017453292f;

// Children held while a walk works on them, so nothing it triggers can free one under it.
class HeldChildren {
public:
    // The list is copied as well as retained, so a callback that adds or removes children does not
    // disturb the loop over it.
    explicit HeldChildren(const engine::Node* node) : children_(node->getChildren()) {
        for (engine::Node* child : children_) child->retain();
    }
    ~HeldChildren() {
        for (engine::Node* child : children_) child->release();
    }
    // A copy would release the same children a second time without having retained them.
    HeldChildren(const HeldChildren&) = delete;
    HeldChildren& operator=(const HeldChildren&) = delete;
    const std::vector<engine::Node*>& get() const { return children_; }

private:
    std::vector<engine::Node*> children_;
};

// The format must take exactly one int. The longest one used here, "Item_%d", needs at most 16
// characters and the terminator; snprintf would cut a text that outgrew the buffer.
std::string formatInt(const char* format, int value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

// --- names and markers -----------------------------------------------------------------------

bool UITool::isContainsString(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// strcmp stops at the first NUL, so two strings that differ only after an embedded NUL count as
// equal, unlike with operator==.
bool UITool::isEqualString(const std::string& a, const std::string& b) {
    return std::strcmp(a.c_str(), b.c_str()) == 0;
}

// For "__Play_USEML" the start is 2 and the next underscore is at 6, which gives "Play". A name
// with no underscore after its start is its own key, and a name of underscores alone gives an
// empty key.
std::string UITool::markerKey(const std::string& name) {
    const size_t start = name.find_first_not_of('_');
    if (start == std::string::npos) return std::string();
    const size_t end = name.find('_', start);
    return name.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void UITool::adaptMultiLanguage(engine::Node* node, const std::string& key) {
    auto* text = dynamic_cast<engine::ui::Text*>(node);
    if (text) text->setString(LocalData::getInstance()->getText(key));
}

void UITool::unifySizeEnabled(engine::Node* node, const std::string&) {
    if (auto* widget = dynamic_cast<engine::ui::Widget*>(node)) widget->setUnifiedSize(true);
}

// Markers are found as case-sensitive substrings anywhere in the name, not as whole parts between
// underscores. A node called "HOUSE" therefore has its size unified too, so node names must avoid
// these letter runs unless the effect is wanted.
void UITool::analysisNode(engine::Node* node) {
    if (!node) return;
    const std::string name = node->getName();
    // The combined marker contains both of the others, so it is tested first and returns; falling
    // through would repeat the same work in the two tests below.
    if (isContainsString(name, kMarkerBoth)) {
        const std::string key = markerKey(name);
        adaptMultiLanguage(node, key);
        unifySizeEnabled(node, key);
        return;
    }
    if (isContainsString(name, kMarkerText)) adaptMultiLanguage(node, markerKey(name));
    if (isContainsString(name, kMarkerSize)) unifySizeEnabled(node, markerKey(name));
}

int UITool::adaptTextFontSize(const engine::Size& size, int count) {
    // Keeps a zero count out of the division: the quotient would be infinite, and converting that
    // to int is undefined. A width of 300 with a count of 7 gives 42.
    if (count < 1) return 0;
    return static_cast<int>(size.width / static_cast<float>(count));
}

// --- layouts, images, particles --------------------------------------------------------------

engine::Node* UITool::loadCsb(const std::string& path) { return engine::LayoutLoader::load(path); }

void UITool::loadImageView(engine::Node* node, const std::string& path, bool unify, engine::ui::PictureSource type) {
    auto* image = dynamic_cast<engine::ui::ImageView*>(node);
    if (!image) return;
    image->setUnifiedSize(unify);
    image->loadPicture(path, type);
}

engine::ParticleSystem* UITool::createPsq(const std::string& path, bool autoRemove) {
    engine::ParticleSystem* particles = engine::ParticleSystem::create(path);
    if (particles) particles->setRemoveWhenFinished(autoRemove);
    return particles;
}

// Every node of the subtree gets the same z, not one offset by its depth.
void UITool::setGlobalZOrder(engine::Node* node, float z, bool recursive) {
    if (!node) return;
    node->setGlobalZOrder(z);
    if (!recursive) return;
    HeldChildren children(node);
    for (engine::Node* child : children.get()) setGlobalZOrder(child, z, true);
}

// --- clips and touch -------------------------------------------------------------------------

void UITool::playAnimation(const std::string& path, const std::string& name, engine::Node* node,
                           std::function<void()> callback, bool loop) {
    engine::Timeline* timeline = node ? engine::LayoutLoader::loadTimeline(path) : nullptr;
    if (timeline && timeline->play(name, loop)) {
        timeline->setClipEndCallback(name, std::move(callback));
        node->runAction(timeline);
        return;
    }
    if (callback) callback();
}

// Touch must already be enabled when this is called, because a widget that is switched on later
// has been passed over. Only buttons, image views and layouts take the callback; other widgets,
// such as texts, are skipped even when touch is enabled.
void UITool::addTouchListener(engine::ui::Widget* widget, engine::ui::Widget::TouchCallback callback) {
    if (!widget || !widget->isTouchEnabled() || !callback) return;
    if (!dynamic_cast<engine::ui::Button*>(widget) && !dynamic_cast<engine::ui::ImageView*>(widget) &&
        !dynamic_cast<engine::ui::Layout*>(widget)) {
        return;
    }
    widget->setTouchCallback(std::move(callback));
}

// Works from the children up to the node. Markers are read from the children at each level, so the
// name of the node first passed in is not analysed, though that node can still get the callback.
void UITool::foreachAddTouchEventListener(engine::Node* node, const engine::ui::Widget::TouchCallback& callback) {
    if (!node) return;
    {
        HeldChildren children(node);
        for (engine::Node* child : children.get()) {
            analysisNode(child);
            if (child->getChildrenCount() > 0) foreachAddTouchEventListener(child, callback);
            // A child without children is not recursed into, so it gets its callback here.
            if (auto* widget = dynamic_cast<engine::ui::Widget*>(child)) addTouchListener(widget, callback);
        }
    }
    if (auto* widget = dynamic_cast<engine::ui::Widget*>(node)) addTouchListener(widget, callback);
}

// Takes 0.1 seconds and leaves the node at 0.95, the pressed size; onTouchUp brings it back to
// 1.0. Both use fixed scales, so they suit nodes that rest at scale 1.
void UITool::onTouchDown(engine::Node* node) {
    if (!node) return;
    node->runAction(
        engine::Sequence::create({engine::ScaleTo::create(0.05f, 1.0f), engine::ScaleTo::create(0.05f, 0.95f)}));
}

void UITool::onTouchUp(engine::Node* node) {
    if (!node) return;
    node->runAction(
        engine::Sequence::create({engine::ScaleTo::create(0.05f, 0.95f), engine::ScaleTo::create(0.05f, 1.0f)}));
}

// One round lasts 1.2 seconds plus the pause. With an amount of 0.1 the node goes to 0.9 wide,
// then 0.9 high, does both again and returns to full size before it waits.
void UITool::playJellyEffect(engine::Node* node, float pause, float amount) {
    if (!node) return;
    // Ends an earlier run first, or a second call would leave two endless actions working on the
    // same scale. playJellyEffectA has its own tag, so starting one effect does not stop the
    // other.
    node->stopActionByTag(kJellyTag);
    engine::Action* jelly = engine::RepeatForever::create(engine::Sequence::create({
        engine::ScaleTo::create(0.3f, 1.0f - amount, 1.0f),
        engine::ScaleTo::create(0.2f, 1.0f, 1.0f - amount),
        engine::ScaleTo::create(0.3f, 1.0f - amount, 1.0f),
        engine::ScaleTo::create(0.2f, 1.0f, 1.0f - amount),
        engine::ScaleTo::create(0.2f, 1.0f, 1.0f),
        engine::DelayTime::create(pause),
    }));
    jelly->setTag(kJellyTag);
    node->runAction(jelly);
}

void UITool::playJellyEffectA(engine::Node* node, float pause, float amount) {
    if (!node) return;
    node->stopActionByTag(kJellyWobbleTag);
    engine::Action* wobble = engine::RepeatForever::create(engine::Sequence::create({
        engine::ScaleTo::create(0.2f, 1.0f + amount, 1.0f - amount),
        engine::ScaleTo::create(0.1f, 1.0f, 1.0f),
        engine::ScaleTo::create(0.2f, 1.0f + amount, 1.0f - amount),
        engine::ScaleTo::create(0.1f, 1.0f, 1.0f),
        engine::DelayTime::create(pause),
    }));
    wobble->setTag(kJellyWobbleTag);
    node->runAction(wobble);
}

// --- delays and motion -----------------------------------------------------------------------

void UITool::doCallFunc(engine::Node* node, engine::Action* call, float delay) {
    if (!node || !call) return;
    node->runAction(engine::Sequence::create({engine::DelayTime::create(delay), call}));
}

void UITool::doCallFunc(engine::Node* node, std::function<void()> call, float delay) {
    if (!node) return;
    doCallFunc(node, engine::CallFunc::create(std::move(call)), delay);
}

// The three parts run in sequence: the delay, then the action, and the function only once the
// action has finished.
void UITool::doCallFunc(engine::Node* node, engine::Action* action, std::function<void()> call, float delay) {
    if (!node || !action) return;
    node->runAction(engine::Sequence::create(
        {engine::DelayTime::create(delay), action, engine::CallFunc::create(std::move(call))}));
}

// Only the position is converted. Scale and rotation keep their local values, so the node can look
// different under a parent that is scaled or turned. The new parent must not be a descendant of
// the node, as only the node itself is rejected.
void UITool::changeParent(engine::Node* node, engine::Node* newParent) {
    if (!node || !newParent || node == newParent) return;
    // Leaving the old parent may drop the last reference, so this one keeps the node alive until
    // the new parent has it.
    node->retain();
    // The anchor point is what the position places, so that is the point kept on screen.
    const engine::Vec2 world = node->convertToWorldSpaceAR(engine::Vec2());
    // Both conversions come before the removal, because the world position depends on the old
    // parent, which the node then no longer has.
    const engine::Vec2 local = newParent->convertToNodeSpace(world);
    node->removeFromParentAndCleanup(false);
    node->setPosition(local);
    newParent->addChild(node);
    node->release();
}

// A single jump with a negative height, so the path dips below the straight line instead of rising
// over it. The last argument has no effect.
engine::Action* UITool::flyTo(const engine::Vec2& position, float duration, float) {
    return engine::JumpTo::create(duration, position, -500.0f, 1);
}

// Takes a point on the line from start to target, either the midpoint or the one at the given
// distance, and turns it about the start. The turn keeps its distance from the start, so the angle
// alone sets how far the path bows.
engine::Vec2 UITool::flyBezierControl(const engine::Vec2& from, const engine::Vec2& to, float angle, float distance,
                                      bool direction) {
    const engine::Vec2 d = to - from;
    // When start and target coincide, atan2(0, 0) gives 0, so a given distance is then measured
    // along the positive x axis.
    const float heading = std::atan2(d.y, d.x);
    const engine::Vec2 bend =
        distance == -1.0f ? (from + to) * 0.5f : from + engine::Vec2(std::cos(heading), std::sin(heading)) * distance;
    float turn = angle;
    // The sign follows the horizontal direction, so flights to the right and left mirror each
    // other. With an angle of 30, a target at (200, 0) seen from the origin turns by -30 and one
    // at (-200, 0) by 30. Without this flag the angle keeps its own sign.
    if (direction) turn = d.x > 0.0f ? -std::fabs(angle) : std::fabs(angle);
    return bend.rotatedAbout(from, turn * kDegreesToRadians);
}

float UITool::flyBezierDuration(const engine::Vec2& from, const engine::Vec2& to, const engine::Vec2& control,
                                float factor) {
    // Measures the two straight legs through the control point, which are never shorter than the
    // curve. From (0, 0) over (300, 400) to (600, 0) they are 500 each, giving 1 second, or half a
    // second with a factor of 0.5.
    float duration = (control.distance(from) + to.distance(control)) / 1000.0f;
    if (factor != -1.0f) duration *= factor;
    return duration;
}

// The start only shapes the control point and the duration and is not part of the action, so the
// node must already stand there when the flight begins.
engine::IntervalAction* UITool::createFlyBezier(const engine::Vec2& from, const engine::Vec2& to, float angle,
                                                float factor, float distance, bool direction) {
    const engine::Vec2 control = flyBezierControl(from, to, angle, distance, direction);
    engine::BezierConfig config;
    config.controlPoint1 = control;
    config.controlPoint2 = control;
    config.endPosition = to;
    return engine::BezierTo::create(flyBezierDuration(from, to, control, factor), config);
}

// --- items -----------------------------------------------------------------------------------

std::string UITool::HeartToString(int seconds) {
    if (seconds < 61) return formatInt("%d", seconds);
    if (seconds < 3600) return formatInt("%dm", seconds / 60);
    const int hours = seconds / 3600;
    const int rest = seconds % 3600;
    if (rest < 60) return formatInt("%dh", hours);
    return formatInt("%dh", hours) + formatInt("%dm", rest / 60);
}

engine::Node* UITool::initItem(engine::Node* node, const std::string& name, int amount) {
    if (!node) return node;
    // For "Heart" an amount of 60 or more is read as seconds of unlimited hearts and changes both
    // picture and text; 59 is still a plain count.
    const bool endless = name == "Heart" && amount >= 60;
    const std::string frame = name + (endless ? "Endless.png" : ".png");
    // A missing "Icon" child is harmless, since loadImageView ignores a null node.
    loadImageView(node->getChildByName("Icon"), frame, true, engine::ui::PictureSource::SpriteFrame);
    if (auto* num = dynamic_cast<engine::ui::Text*>(node->getChildByName("Num"))) {
        num->setString(endless ? HeartToString(amount) : formatInt("%d", amount));
    }
    return node;
}

engine::Node* UITool::createItem(const std::string& name, int amount, const std::string& path) {
    engine::Node* node = loadCsb(path);
    return node ? initItem(node, name, amount) : nullptr;
}

engine::Node* UITool::createItem(const Item& item, const std::string& path) {
    return createItem(item.id, item.amount, path);
}

engine::Node* UITool::createItem(const std::string& path, const rapidjson::Value& entry) {
    return createItem(JsonTool::GetString(entry, "id", std::string()), JsonTool::GetInt(entry, "amount", 0), path);
}

void UITool::initPackage(engine::Node* node, const rapidjson::Value& entries) {
    if (!node || !entries.IsArray()) return;
    // The entry's index picks the slot, so a missing "Item_1" does not shift entry 2. Slots beyond
    // the last entry are not touched and keep what the layout gave them.
    for (rapidjson::SizeType i = 0; i < entries.Size(); ++i) {
        engine::Node* slot = node->getChildByName(formatInt("Item_%d", static_cast<int>(i)));
        if (!slot) continue;
        initItem(slot, JsonTool::GetString(entries[i], "id", std::string()), JsonTool::GetInt(entries[i], "amount", 0));
    }
}

void UITool::initPackage(engine::Node* node, const std::vector<Item>& items) {
    if (!node) return;
    for (size_t i = 0; i < items.size(); ++i) {
        engine::Node* slot = node->getChildByName(formatInt("Item_%d", static_cast<int>(i)));
        if (slot) initItem(slot, items[i].id, items[i].amount);
    }
}

}  // namespace quorvane
