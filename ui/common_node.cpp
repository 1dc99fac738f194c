/*
 * Shows the player's hearts and gold in a small prefab. initPrefab loads the layout, passes the
 * caller's touch callback to its widgets and looks up three labels; onUpdate then copies the
 * stored values into them on each call, so nothing has to report a change. The labels are plain
 * pointers into the prefab and stay null until it is loaded or when one is missing, hence the
 * checks before each use.
 */
#include "ui/common_node.h"

#include <algorithm>
#include <new>

#include "core/date_time.h"
#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/text.h"
#include "scene/ui_tool.h"
#include "ui/screen_tools.h"

namespace quorvane {

namespace {
const char* const kName = "CommonNode";
const char* const kFile = "prefabs/CommonNode.csb";

std::string timeLeft(const zone::Heart& heart) {
    // A negative or broken timer shows 0 rather than overflow the conversion.
    const double left = std::clamp(heart.timer.end - heart.timer.current, 0.0, 1e9);
    return DateTime::FormatHour(static_cast<int64_t>(left));
}
}  // namespace

CommonNode* CommonNode::create() {
    auto* node = new (std::nothrow) CommonNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    // Covers both failures, since deleting null does nothing.
    delete node;
    return nullptr;
}

CommonNode::CommonNode() { onClear(true); }

CommonNode::~CommonNode() { onClear(false); }

bool CommonNode::init() { return engine::Node::init(); }

void CommonNode::onClear(bool) {
    // Only forgets the pointers and removes no node; the prefab is a child and goes with the node
    // tree.
    heartNum_ = nullptr;
    heartTimer_ = nullptr;
    goldNum_ = nullptr;
    prefab_ = nullptr;
}

void CommonNode::initPrefab(const engine::ui::Widget::TouchCallback& callback) {
    prefab_ = UITool::loadCsb(kFile);
    if (!prefab_) {
        engine::log("%s: no %s", kName, kFile);
        return;
    }
    prefab_->setPosition(engine::Vec2(100.0f, 0.0f));
    addChild(prefab_);
    UITool::foreachAddTouchEventListener(prefab_, callback);
    // Both panels have a label called Num, so each is searched for inside its own panel.
    engine::Node* heart = screens::findNode(prefab_, "HeartPanel", kName);
    engine::Node* gold = screens::findNode(prefab_, "GoldPanel", kName);
    heartNum_ = screens::find<engine::ui::Text>(heart, "Num", kName);
    heartTimer_ = screens::find<engine::ui::Text>(heart, "Timer", kName);
    goldNum_ = screens::find<engine::ui::Text>(gold, "Num", kName);
}

void CommonNode::onTouch(engine::ui::Widget* sender, engine::ui::Widget::TouchEventType) {
    if (!sender) return;
    const std::string name = sender->getName();
    (void)name;
}

void CommonNode::onShow() {
    if (prefab_) UITool::playAnimation(kFile, "show", prefab_, nullptr, false);
}

void CommonNode::onHide() {
    if (prefab_) UITool::playAnimation(kFile, "hide", prefab_, nullptr, false);
}

void CommonNode::onUpdate(float) {
    if (!prefab_) return;
    StorageData* storage = StorageData::getInstance();
    if (goldNum_) goldNum_->setString(std::to_string(storage->getItemAmount(Gold)));
    const zone::Heart& heart = *storage->getHeart();
    LocalData* local = LocalData::getInstance();
    if (storage->isHeartEndless()) {
        // While hearts are endless the timer shows what is left of that time; the return keeps the
        // ordinary count from overwriting it.
        if (heartNum_) heartNum_->setString(local->getText("Endless"));
        if (heartTimer_) heartTimer_->setString(timeLeft(heart));
        return;
    }
    if (heartNum_) heartNum_->setString(std::to_string(heart.amount));
    // With full hearts there is nothing to wait for, so a word takes the countdown's place.
    if (heartTimer_) heartTimer_->setString(storage->isHeartFull() ? local->getText("Full") : timeLeft(heart));
}

}  // namespace quorvane
