#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/widget.h"

namespace engine {
class Action;
class IntervalAction;
class Node;
class ParticleSystem;
}  // namespace engine

namespace quorvane {

struct Item;

// Static helpers of the screens: widget-name tests, the layout name markers, layouts, images
// and particles, clips with an end callback, press and jelly feedback, delays, reparenting,
// flight paths and the item widgets. It holds no state.
//
// Name markers, applied to every node of a screen's layout: "USEML" localises the node's text
// and unifies its size, "ML" localises, "USE" unifies. The text key is the name up to its first
// underscore, leading underscores skipped ("Title_ML" shows the text of "Title").
class UITool {
public:
    static constexpr int kJellyTag = 901;
    static constexpr int kJellyWobbleTag = 902;

    // --- names and markers -----------------------------------------------------------------
    // An empty part counts as contained.
    static bool isContainsString(const std::string& text, const std::string& part);
    // Compared as C strings.
    static bool isEqualString(const std::string& a, const std::string& b);
    // A text widget shows the localised text of the key; other nodes are left alone.
    static void adaptMultiLanguage(engine::Node* node, const std::string& key);
    // A widget gets its unified size; the key plays no part.
    static void unifySizeEnabled(engine::Node* node, const std::string& key);
    static void analysisNode(engine::Node* node);
    // The text key of a marked node name.
    static std::string markerKey(const std::string& name);
    // The width divided by count, truncated; 0 for a count below 1.
    static int adaptTextFontSize(const engine::Size& size, int count);

    // --- layouts, images, particles --------------------------------------------------------
    // A fresh node tree of the layout file; null when it is missing or broken.
    static engine::Node* loadCsb(const std::string& path);
    static void loadImageView(engine::Node* node, const std::string& path, bool unify, engine::ui::PictureSource type);
    static engine::ParticleSystem* createPsq(const std::string& path, bool autoRemove);
    static void setGlobalZOrder(engine::Node* node, float z, bool recursive);

    // --- clips and touch -------------------------------------------------------------------
    // A new timeline of the layout file plays the clip on node; without that clip the callback
    // (which may be empty) runs at once.
    static void playAnimation(const std::string& path, const std::string& name, engine::Node* node,
                              std::function<void()> callback, bool loop);
    static void addTouchListener(engine::ui::Widget* widget, engine::ui::Widget::TouchCallback callback);
    static void foreachAddTouchEventListener(engine::Node* node, const engine::ui::Widget::TouchCallback& callback);
    static void onTouchDown(engine::Node* node);
    static void onTouchUp(engine::Node* node);
    // Endless squash-and-stretch, one running per node (tag 901).
    static void playJellyEffect(engine::Node* node, float pause, float amount);
    // Endless wobble, one running per node (tag 902).
    static void playJellyEffectA(engine::Node* node, float pause, float amount);

    // --- delays and motion -----------------------------------------------------------------
    static void doCallFunc(engine::Node* node, engine::Action* call, float delay);
    static void doCallFunc(engine::Node* node, std::function<void()> call, float delay);
    static void doCallFunc(engine::Node* node, engine::Action* action, std::function<void()> call, float delay);
    // Moves node under newParent where it stands on screen, its actions running on.
    static void changeParent(engine::Node* node, engine::Node* newParent);
    static engine::Action* flyTo(const engine::Vec2& position, float duration, float unused);
    // A Bezier flight from `from` to `to` bowed by `angle` degrees about the start (see the
    // source for the rule); `distance` -1 bends at the midpoint, `factor` -1 keeps 1000 px/s.
    static engine::IntervalAction* createFlyBezier(const engine::Vec2& from, const engine::Vec2& to, float angle,
                                                   float factor, float distance, bool direction);
    // The control point and duration of that flight.
    static engine::Vec2 flyBezierControl(const engine::Vec2& from, const engine::Vec2& to, float angle, float distance,
                                         bool direction);
    static float flyBezierDuration(const engine::Vec2& from, const engine::Vec2& to, const engine::Vec2& control,
                                   float factor);

    // --- items -----------------------------------------------------------------------------
    // Seconds of unlimited hearts as "45", "12m", "2h" or "2h5m".
    static std::string HeartToString(int seconds);
    // Fills an item widget: "Icon" shows the item's sprite frame, "Num" the amount.
    static engine::Node* initItem(engine::Node* node, const std::string& name, int amount);
    static engine::Node* createItem(const std::string& name, int amount, const std::string& path);
    static engine::Node* createItem(const Item& item, const std::string& path);
    static engine::Node* createItem(const std::string& path, const rapidjson::Value& entry);
    // Fills the package's "Item_%d" children from the entries; entries without a child are skipped.
    static void initPackage(engine::Node* node, const rapidjson::Value& entries);
    static void initPackage(engine::Node* node, const std::vector<Item>& items);
};

}  // namespace quorvane
