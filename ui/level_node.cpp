/*
 * Shows one stored level on a reusable button. initPrefab loads the layout once, looks up its
 * parts by name, has updateInfo draw them and sends the picture's touches to the callback.
 * updateInfo reads the level's record anew on each call, so it is also the way to redraw after the
 * record has changed; before the layout is loaded it does nothing. onClear forgets the level and
 * the parts but keeps the loaded layout, so the next initPrefab can reuse it.
 */
#include "ui/level_node.h"

#include <string>

#include "data/level.h"
#include "data/storage_data.h"
#include "engine/image_view.h"
#include "engine/log.h"
#include "engine/text.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {

constexpr uint8_t kLockedIconOpacity = 120;
constexpr int kRewardState = 14;  // the reward box's look; no level record holds it

void loadFrame(engine::ui::ImageView* image, const std::string& frame, bool unify) {
    UITool::loadImageView(image, frame, unify, engine::ui::PictureSource::SpriteFrame);
}

}  // namespace

LevelNode::LevelNode() {
    init();
    onClear(true);
}

LevelNode::~LevelNode() {
    stopAllActions();
    number_ = nullptr;
    icon_ = nullptr;
    levelImage_ = nullptr;
    level_ = -1;
}

bool LevelNode::init() { return engine::Node::init(); }

void LevelNode::onClear(bool first) {
    // Dropped only on the first clear, when nothing is loaded yet. On later clears the prefab is
    // still a child of this node, and a null here would make initPrefab add a second one.
    if (first) prefab_ = nullptr;
    stopAllActions();
    number_ = nullptr;
    icon_ = nullptr;
    levelImage_ = nullptr;
    level_ = -1;
}

void LevelNode::initPrefab(int level, const TouchCallback& callback) {
    // Set before updateInfo below, which finds the record by this number.
    level_ = level;
    setTag(level);
    if (!prefab_) {
        prefab_ = UITool::loadCsb(kPrefab);
        if (!prefab_) {
            engine::log("level button: no %s", kPrefab);
            return;
        }
        prefab_->setScale(0.9f);
        addChild(prefab_);
    }
    // Looked up on every call, since onClear has set these pointers to null while the prefab
    // stayed.
    levelImage_ = dynamic_cast<engine::ui::ImageView*>(prefab_->findChildByNameDepthFirst("Level"));
    if (levelImage_) {
        levelImage_->setScale(1.0f);
        levelImage_->setTag(level);
        number_ = dynamic_cast<engine::ui::Text*>(levelImage_->findChildByNameDepthFirst("Num"));
        icon_ = dynamic_cast<engine::ui::ImageView*>(levelImage_->findChildByNameDepthFirst("Icon_USE"));
    }
    updateInfo(false);
    UITool::addTouchListener(levelImage_, callback);
}

void LevelNode::updateInfo(bool claimed) {
    if (!prefab_) return;
    const Level& record = StorageData::getInstance()->getLevel(level_);
    if (number_) number_->setString(std::to_string(level_));
    const std::string icon = "LevelIcon" + record.type + ".png";
    // A reused button may still be running actions from the state it showed before.
    prefab_->stopAllActions();
    switch (record.state) {
        case StateLocked:
            if (number_) number_->setVisible(false);
            if (icon_) {
                icon_->setVisible(true);
                icon_->setOpacity(kLockedIconOpacity);
                loadFrame(icon_, icon, true);
            }
            loadFrame(levelImage_, "lockedBtn.png", true);
            break;
        case StateUnlocked:
            if (number_) number_->setVisible(true);
            if (icon_) {
                icon_->setVisible(true);
                icon_->setOpacity(255);
                loadFrame(icon_, icon, true);
            }
            loadFrame(levelImage_, "StarBg.png", true);
            break;
        case kRewardState:
            if (number_) number_->setVisible(false);
            if (icon_) icon_->setVisible(false);
            loadFrame(levelImage_, claimed ? "Box_Claimed.png" : "Box_Locked.png", true);
            UITool::playAnimation(kPrefab, "reward", prefab_, nullptr, true);
            break;
        default:
            break;
    }
    for (int k = 0; k < 3; ++k) {
        auto* star = levelImage_ ? dynamic_cast<engine::ui::ImageView*>(
                                       levelImage_->findChildByNameDepthFirst("Star" + std::to_string(k)))
                                 : nullptr;
        if (!star) continue;
        const bool shown = record.state == StateUnlocked;
        star->setVisible(shown);
        // Stars count from 0: a record with 2 stars gives Star0 and Star1 the picture uiCom(5).png
        // and Star2 uiCom(4).png.
        if (shown) loadFrame(star, record.star > k ? "uiCom(5).png" : "uiCom(4).png", false);
    }
}

}  // namespace quorvane
