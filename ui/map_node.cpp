/*
 * Dresses one reusable map island for whatever index it is given and plays the effects that follow
 * a level. onInit places the island and runs updateLevelNode for the slots in order, which turns
 * index and slot into a level number and draws that level's record from StorageData. The effect
 * methods find their button through the list that the first onInit fills, so before it they find
 * none. They redraw from the records rather than from arguments, so a record has to hold its new
 * state before the effect that shows it starts.
 */
#include "ui/map_node.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "data/level.h"
#include "data/storage_data.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/image_view.h"
#include "engine/log.h"
#include "engine/text.h"
#include "game/random_fraction.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {

// Indexed by key. The seven add up to 5150, which must stay equal to kCycleHeight, or the islands
// of the next cycle would overlap or leave a gap.
constexpr float kHeights[MapNode::kKeys] = {700.0f, 650.0f, 750.0f, 800.0f, 850.0f, 750.0f, 650.0f};
constexpr uint8_t kCloudOpacity = 200;
constexpr float kCloudStart = 800.0f;  // a cloud starts this far beside the island's middle
// Twice kCloudStart, so a pass that starts at 800 ends at -800, just as far out on the other side.
constexpr float kCloudTravel = 1600.0f;
const char* const kLitStar = "uiMap(7).png";
const char* const kUnlitStar = "uiMap(8).png";
const char* const kComeSoonFile = "prefabs/ComeSoon.csb";
const char* const kEndCloudFile = "res/maps/MapCloud.png";

// The look of a button by its level's state: its picture, where its kind icon and its picture
// stand, and whether the crown and the number show.
struct Look {
    int state;
    const char* picture;
    engine::Vec2 icon;
    engine::Vec2 level;
    bool crown;
    bool number;
};
const Look kLooks[] = {
    {StateDone, "uiLevel(4).png", {51.0f, 78.0f}, {3.0f, 0.0f}, true, true},
    {StateLocked, "uiLevel(2).png", {44.0f, 44.0f}, {6.0f, 0.0f}, false, false},
    {StateUnlocked, "uiLevel(3).png", {51.0f, 78.0f}, {5.0f, 0.0f}, false, true},
    {StateReplayCrown, "uiLevel(3).png", {51.0f, 78.0f}, {5.0f, 0.0f}, false, true},
    {StateFirstCrown, "uiLevel(3).png", {51.0f, 78.0f}, {5.0f, 0.0f}, false, true},
};

// Null for a state without a row; updateLevelNode then leaves the picture, positions, crown and
// number as they were.
const Look* lookOf(int state) {
    for (const Look& look : kLooks) {
        if (look.state == state) return &look;
    }
    return nullptr;
}

// Level 7 gives (7 - 1) % 5 = 1. Adding kSlots before the second modulo keeps the result in 0 to 4
// for levels below 1 too: level 0 gives -1, then 4.
int slotOfLevel(int level) { return ((level - 1) % MapNode::kSlots + MapNode::kSlots) % MapNode::kSlots; }

void loadFrame(engine::ui::ImageView* image, const std::string& frame, bool unify) {
    UITool::loadImageView(image, frame, unify, engine::ui::PictureSource::SpriteFrame);
}

// Null when the parent is null, the name is not found or the node is of another type, so lookups
// can be chained and checked once at the end.
template <class T>
T* partOf(engine::Node* parent, const char* name) {
    return parent ? dynamic_cast<T*>(parent->findChildByNameDepthFirst(name)) : nullptr;
}

}  // namespace

MapNode* MapNode::create() {
    auto* island = new (std::nothrow) MapNode();
    if (!island) return nullptr;
    if (!island->init()) {
        delete island;
        return nullptr;
    }
    island->autorelease();
    // The autorelease pool gives up its reference later; this second one keeps the island alive
    // without a parent until the caller releases it.
    island->retain();
    return island;
}

MapNode::~MapNode() = default;

// --- geometry --------------------------------------------------------------------------------------

float MapNode::getH(int key) { return key >= 0 && key < kKeys ? kHeights[key] : 0.0f; }

// The sum of the heights below the key, so key 2 gives 700 + 650 = 1350. A key of 0 or less gives
// 0, and one past the last gives the whole cycle.
float MapNode::countYByKey(int key) {
    float y = 0.0f;
    for (int k = 0; k < std::min(key, kKeys); ++k) y += kHeights[k];
    return y;
}

// Whole cycles first, then the islands below this one in its own cycle: index 9 is 1 x 5150 + 1350
// = 6500.
float MapNode::countYByIndex(int index) {
    return static_cast<float>(index / kKeys) * kCycleHeight + countYByKey(index % kKeys);
}

engine::Vec2 MapNode::countPosition(int index) { return engine::Vec2(kCentreX, countYByIndex(index)); }

// --- building --------------------------------------------------------------------------------------

void MapNode::onInit(int index, const LevelCallback& callback) {
    setIndex(index);
    bool first = false;
    // The key is fixed once a layout is loaded, so a reused island must be given an index with the
    // same remainder by 7; otherwise its place would not fit its height. If loading fails, island_
    // stays null and the next onInit tries again with its own index.
    if (!island_) {
        setKey(((index % kKeys) + kKeys) % kKeys);
        path_ = "prefabs/IsLand_" + std::to_string(key_) + ".csb";
        island_ = UITool::loadCsb(path_);
        if (island_) {
            addChild(island_);
            first = true;
        } else {
            engine::log("map: no %s", path_.c_str());
        }
    }
    setPosition(countPosition(index));
    // The depth falls as the index rises, so a lower island draws over the one above it.
    setLocalZOrder(countZorder(index));
    for (int slot = 0; slot < kSlots; ++slot) updateLevelNode(slot, callback, first);
    randomCloud();
}

void MapNode::updateLevelNode(int slot, const LevelCallback& callback, bool first) {
    // The list keeps slot order: a button the layout lacks ends it there.
    if (first && static_cast<size_t>(slot) == slots_.size()) {
        const std::string name = "LevelNode_" + std::to_string(slot);
        Slot parts;
        parts.button = island_ ? island_->findChildByNameDepthFirst(name) : nullptr;
        // Nothing is added for a missing button, so the size stops matching the later slots and
        // they are not collected either. With slot 2 missing, the list keeps slots 0 and 1, and
        // position still equals slot.
        if (!parts.button) {
            engine::log("map: %s has no %s", path_.c_str(), name.c_str());
            return;
        }
        parts.button->setScale(0.9f);
        parts.level = partOf<engine::ui::ImageView>(parts.button, "Level");
        parts.icon = partOf<engine::ui::ImageView>(parts.level, "Icon");
        parts.crown = partOf<engine::Node>(parts.level, "Crown");
        parts.number = dynamic_cast<engine::ui::Text*>(parts.button->getChildByName("Num"));
        for (int k = 0; k < 3; ++k) {
            const std::string star = "Star_" + std::to_string(k);
            parts.stars[static_cast<size_t>(k)] = partOf<engine::ui::ImageView>(parts.button, star.c_str());
        }
        levelNodes_.push_back(parts.button);
        slots_.push_back(parts);
    }
    // Slots that were not collected end here, as do all of them when the layout did not load.
    if (slot < 0 || static_cast<size_t>(slot) >= slots_.size()) return;
    const Slot& parts = slots_[static_cast<size_t>(slot)];
    // Index 3 and slot 2 carry level 3 x 5 + 2 + 1 = 18.
    const int level = index_ * kSlots + slot + 1;
    if (level < 1 || level > StorageData::kLevelCount) {
        parts.button->setVisible(false);
        return;
    }
    const Level& record = StorageData::getInstance()->getLevel(level);
    if (parts.level) parts.level->setTag(level);
    loadFrame(parts.icon, "LevelIcon" + record.type + ".png", true);
    if (const Look* look = lookOf(record.state)) {
        loadFrame(parts.level, look->picture, true);
        if (parts.icon) parts.icon->setPosition(look->icon);
        if (parts.level) {
            parts.level->setPosition(look->level);
            parts.level->setTouchEnabled(true);
        }
        if (parts.crown) parts.crown->setVisible(look->crown);
        if (parts.number) parts.number->setVisible(look->number);
    }
    // unlockLevelNode and addCrown pass an empty callback, so their redraw keeps the listener set
    // by onInit.
    if (callback && parts.level) {
        parts.level->setTouchEnabled(true);
        UITool::addTouchListener(parts.level, callback);
    }
    // Undoes the hiding from an earlier index whose slot lay past the last level.
    parts.button->setVisible(true);
    if (parts.number) parts.number->setString(std::to_string(level));
    parts.button->setTag(level);
    const bool locked = record.state == StateLocked;
    for (int k = 0; k < 3; ++k) {
        engine::ui::ImageView* star = parts.stars[static_cast<size_t>(k)];
        if (!star) continue;
        star->setVisible(!locked);
        // Lights as many stars as the record shows, not as many as it has earned: with star at 2,
        // k = 0 and 1 are lit and k = 2 is not.
        if (!locked) loadFrame(star, record.star > k ? kLitStar : kUnlitStar, true);
    }
}

// Goes by the level's slot alone and does not check that the level is on this island: levels 7 and
// 12 both give slot 1. The caller has to pick the right island.
const MapNode::Slot* MapNode::slotOf(int level) const {
    const size_t slot = static_cast<size_t>(slotOfLevel(level));
    return slot < slots_.size() ? &slots_[slot] : nullptr;
}

engine::Node* MapNode::getLevelNode(int level) const {
    const size_t slot = static_cast<size_t>(slotOfLevel(level));
    return slot < levelNodes_.size() ? levelNodes_[slot] : nullptr;
}

engine::Node* MapNode::unlockLevelNode(int level) {
    engine::Node* button = getLevelNode(level);
    if (!button) return nullptr;
    updateLevelNode(slotOfLevel(level), LevelCallback(), false);
    UITool::playAnimation(kLevelNodeFile, "unlock", button, nullptr, false);
    return button;
}

// --- the post-level effects ---------------------------------------------------------------------------

MapNode::StarRecord MapNode::recordStars(int level) {
    StorageData* storage = StorageData::getInstance();
    Level& record = storage->getLevel(level);
    // Copied before the record changes, since the difference is needed below and by playStarEft.
    // With 1 shown and 3 earned, 2 go to the box; a second call finds both at 3 and adds nothing.
    StarRecord stars{record.star, record.real_star};
    if (stars.earned > stars.shown) {
        record.star = stars.earned;
        // The box's count and the pool's stars go with the stars the level shows: one write.
        storage->updateRewardBox(StarBox, stars.earned - stars.shown);
        storage->saveStorage(StarBoxSection, false);
    }
    storage->saveLevel(record);
    return stars;
}

float MapNode::playStarEft(int level) {
    const StarRecord stars = recordStars(level);
    if (stars.earned <= stars.shown) return 0.0f;
    const Slot* parts = slotOf(level);
    // Covers just the new stars: 1 shown and 3 earned pop stars 1 and 2. The bounds keep the index
    // inside the three-star array whatever the record holds.
    for (int i = std::max(stars.shown, 0); i < std::min(stars.earned, 3); ++i) {
        engine::ui::ImageView* star = parts ? parts->stars[static_cast<size_t>(i)] : nullptr;
        if (!star) continue;
        star->runAction(engine::Sequence::create({
            engine::DelayTime::create(kStarStep * static_cast<float>(i)),
            engine::CallFunc::create([this, star, i] {
                unlockStar(star);
                SoundManager::getInstance()->playSound(i + 1);
            }),
        }));
    }
    return kStarStep * static_cast<float>(stars.earned - stars.shown);
}

void MapNode::unlockStar(engine::ui::ImageView* star) {
    if (!star) return;
    if (engine::Node* parent = star->getParent()) {
        if (engine::ui::ImageView* glow = engine::ui::ImageView::create(kLitStar, engine::ui::PictureSource::SpriteFrame)) {
            // The glow is a sibling at the same place, so its growing and fading leave the star
            // itself untouched. It removes itself when done.
            glow->setPosition(star->getPosition());
            parent->addChild(glow);
            glow->runAction(engine::Sequence::create({
                engine::Spawn::create({engine::FadeTo::create(0.2f, 0), engine::ScaleTo::create(0.2f, 2.0f)}),
                engine::RemoveSelf::create(),
            }));
        }
    }
    loadFrame(star, kLitStar, true);
}

bool MapNode::addCrown(engine::Node* crown, int level) {
    engine::Node* button = getLevelNode(level);
    if (!crown || !button) return false;
    // Must come before the jump, whose target (-2, 35) is in the button's coordinates.
    UITool::changeParent(crown, button);
    const int slot = slotOfLevel(level);
    crown->runAction(engine::Sequence::create({
        engine::Spawn::create({engine::ScaleTo::create(0.5f, 0.5f),
                               engine::JumpTo::create(0.5f, engine::Vec2(-2.0f, 35.0f), 300.0f, 1)}),
        engine::CallFunc::create([this, slot] { updateLevelNode(slot, LevelCallback(), false); }),
        engine::FadeTo::create(0.2f, 0),
        engine::RemoveSelf::create(),
    }));
    return true;
}

// Run by each onInit and again by the end of each pass, with side, height, size, speed and picture
// drawn anew.
void MapNode::randomCloud() {
    if (!cloud_) {
        cloud_ = engine::ui::ImageView::create();
        if (!cloud_) return;
        cloud_->setOpacity(kCloudOpacity);
        addChild(cloud_);
    }
    cloud_->stopActionByTag(kCloudTag);
    const int side = static_cast<int>(2.0 * randomFraction());
    const double height = randomFraction();
    // For fractions from 0 to 1 the size runs from 1 to 3 and the pass from 5 to 9 seconds; 0.5
    // gives size 2 and 7 seconds.
    const float scale = static_cast<float>(2.0 * randomFraction() + 1.0);
    const float duration = static_cast<float>(4.0 * randomFraction() + 5.0);
    const int picture = static_cast<int>(2.0 * randomFraction());
    cloud_->loadPicture(picture == 0 ? "uiLevel(0).png" : "uiLevel(1).png", engine::ui::PictureSource::SpriteFrame);
    const float y = static_cast<float>(height) * getH(key_);
    // MoveBy is relative, so the start has to be set before the pass runs. Side 1 starts on the
    // right and drifts left, side 0 the reverse.
    cloud_->setPosition(engine::Vec2(side == 1 ? kCloudStart : -kCloudStart, y));
    cloud_->setScale(scale);
    engine::Action* pass = engine::Sequence::create({
        engine::MoveBy::create(duration, engine::Vec2(side == 1 ? -kCloudTravel : kCloudTravel, 0.0f)),
        engine::CallFunc::create([this] { randomCloud(); }),
    });
    // The tag is how the next call finds a pass still under way and stops it.
    pass->setTag(kCloudTag);
    cloud_->runAction(pass);
}

// --- where things are ----------------------------------------------------------------------------------

engine::Vec2 MapNode::getLevelWorldPos(int level) const {
    engine::Node* button = getLevelNode(level);
    // Without the button, the island's own origin stands in, so callers still get a point on the
    // map.
    return button ? button->convertToWorldSpaceAR(engine::Vec2()) : convertToWorldSpace(engine::Vec2());
}

engine::Vec2 MapNode::getLevelNodePos(int level) const {
    const engine::Vec2 world = getLevelWorldPos(level);
    const engine::Vec2 inIsland = island_ ? island_->convertToNodeSpaceAR(world) : convertToNodeSpace(world);
    // Adding this node's own position turns a point inside the island into one in its parent's
    // coordinates, so the island must already be placed.
    return inIsland + getPosition();
}

int MapNode::inScreenDir() const {
    // The island's lower edge; its upper edge is h higher. Touching an edge counts as on screen: a
    // 700-high island gives 0 at y = -700 and -1 just below that.
    const float y = convertToWorldSpace(engine::Vec2()).y;
    const float h = getH(key_);
    const float visible = engine::Director::getInstance()->getVisibleSize().height;
    if (y > visible) return 1;
    if (y + h < 0.0f) return -1;
    return 0;
}

// The point is in this island's coordinates, where x = 0 is the middle. For y = 400 the sign
// stands at 550 and the cloud at 625. Either is still added when the other fails to load.
void MapNode::initEndClouds(const engine::Vec2& pos) {
    if (engine::Node* sign = UITool::loadCsb(kComeSoonFile)) {
        sign->setPosition(engine::Vec2(0.0f, pos.y + 150.0f));
        addChild(sign, 1);
    } else {
        engine::log("map: no %s", kComeSoonFile);
    }
    if (engine::ui::ImageView* cloud = engine::ui::ImageView::create(kEndCloudFile, engine::ui::PictureSource::File)) {
        cloud->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        cloud->setPosition(engine::Vec2(0.0f, pos.y + 225.0f));
        addChild(cloud, 1);
    } else {
        engine::log("map: no %s", kEndCloudFile);
    }
}

}  // namespace quorvane
