/*
 * Resets a pooled bubble, gives it a kind and a cover, and answers questions about grouping and
 * geometry. init stores the kind first, because the table lookup reads it, and then builds a
 * sprite or an armature whose completion events come back through animListener. A cover is a
 * second pooled bubble linked by whatOn_, and sharing its host's cell is what marks it as owned;
 * the reset, updateGrid2D and isRealOn all rest on that comparison. A cover goes on after the kind
 * is set, since both steps write the draw order and the cover's has to win.
 */
#include "game/bubble.h"

#include <cmath>

#include "data/json_tool.h"
#include "data/local_data.h"
#include "engine/actions.h"
#include "engine/event_dispatcher.h"
#include "engine/motion_streak.h"
#include "engine/particle_system.h"
#include "engine/skeletal_factory.h"
#include "engine/sprite.h"
#include "game/bubble_kinds.h"
#include "game/game_manager.h"
#include "game/random_fraction.h"

namespace quorvane {

const float Bubble::R = 36.8f;
const float Bubble::detectR = 9.2f;

Bubble::Bubble() { onClear(true); }

Bubble::~Bubble() {
    // The children go first; what they were is forgotten so that the reset touches none of it.
    if (armature_) armature_->dispose();
    armature_ = nullptr;
    sprite_ = nullptr;
    removeAllChildrenWithCleanup(true);
    onClear(false);
}

void Bubble::onClear(bool first) {
    if (first) {
        sprite_ = nullptr;
        armature_ = nullptr;
        whatOn_ = nullptr;
        eatBubble_ = nullptr;
        trail_ = nullptr;
        fireTail_ = nullptr;
    } else {
        stopAllActions();
        removeArmature();
        removeSprite();
        // A cover that lies over several cells belongs to the bubble of its own cell.
        Bubble* cover = whatOn_;
        Bubble* eaten = eatBubble_;
        // Both links are cleared before either bubble goes back, so nothing that runs during those
        // returns can reach them through this one.
        whatOn_ = nullptr;
        eatBubble_ = nullptr;
        // The test needs this bubble's old cell, so grid2D_ may become INVALID only further down.
        // A cover on another cell is merely unlinked.
        if (cover && cover->getGrid2D() == grid2D_) cover->returnToPool();
        if (eaten) eaten->returnToPool();
        removeTailing();
        removeChildByTag(kInfectTag, true);
        if (getParent()) removeFromParentAndCleanup(true);
        removeAllChildrenWithCleanup(true);
    }
    // Returning one may return others; take the list first.
    std::vector<Bubble*> owned;
    owned.swap(ownBubbles_);
    for (Bubble* b : owned) b->returnToPool();

    grid2D_ = Grid2D::INVALID;
    moveRadian_ = kStill;
    r_ = R;
    type_ = None;
    index_ = -1;
    collisionCount_ = 0;
    onType_ = None;
    targetVec2_ = kFarPoint;
    popMark_ = false;
    detectMark_ = false;
    linkMark_ = false;
    isLink_ = false;
    isOpen_ = true;
    hp_ = 1;
    frozen_ = false;
    popOrder_ = 0;
    add_ = 3;
    score_ = 0;
    dir_ = ZDirection::Left;
    state_ = Clear;
    setScale(1.0f);
    setRotation(0.0f);
    setLocalZOrder(0);
    // This runs through the override, which reads trail_, moveRadian_, type_ and fireTail_. All
    // four are already reset by now, so nothing but the node itself moves.
    setPosition(engine::Vec2(0.0f, 0.0f));
    setVisible(true);
}

void Bubble::removeArmature() {
    if (!armature_) return;
    engine::skeletal::ArmatureDisplay* armature = armature_;
    // The field is cleared before dispose, so a call back into the bubble during the teardown
    // finds no armature and play, changeAnim and playIdle return at once.
    armature_ = nullptr;
    armature->dispose();
    armature->removeFromParentAndCleanup(true);
}

void Bubble::removeSprite() {
    if (!sprite_) return;
    engine::Sprite* sprite = sprite_;
    sprite_ = nullptr;
    sprite->removeFromParentAndCleanup(true);
}

// --- kinds and covers -------------------------------------------------------------------

void Bubble::init(int type, bool reset) {
    // The reset also detaches the bubble from its parent and sets its cell to INVALID, so a caller
    // passing true has to add and place it again. With false, the cover, cell, state, pending
    // actions and an existing sprite stay.
    if (reset) onClear(false);
    // One live armature per bubble: a change of kind must not leave the old one playing.
    removeArmature();
    type_ = type;
    // None ends here with the armature gone, while a sprite, the draw order, score_ and hp_ keep
    // their earlier values.
    if (type == None) return;
    setLocalZOrder(getZOrder(type));
    const rapidjson::Value& entry = getBubbleConfig();
    score_ = JsonTool::GetInt(entry, "score", 0);
    const std::string display = JsonTool::GetString(entry, "type", "");
    std::string file;
    const rapidjson::Value* fileMember = nullptr;
    // rapidjson asserts when FindMember is called on anything but an object, and a kind without a
    // name yields a null entry.
    if (entry.IsObject()) {
        const auto found = entry.FindMember("file");
        if (found != entry.MemberEnd()) fileMember = &found->value;
    }
    if (fileMember) {
        const rapidjson::Value& f = *fileMember;
        if (f.IsString()) {
            file.assign(f.GetString(), f.GetStringLength());
        } else if (f.IsArray() && !f.Empty()) {
            // A list of files means one look is drawn at random. With three names and a draw of 1,
            // the second name is used and index_ remembers 1; a plain string leaves index_ as it
            // was.
            index_ = randomIndex(static_cast<int>(f.Size()));
            const rapidjson::Value& picked = f[static_cast<rapidjson::SizeType>(index_)];
            if (picked.IsString()) file.assign(picked.GetString(), picked.GetStringLength());
        }
    }
    hp_ = JsonTool::GetInt(entry, "hp", 1);
    const float scale = JsonTool::GetFloat(entry, "scale", 1.0f);

    if (display == "frame") {
        // An existing sprite is reused, so going from one frame kind to another does not stack a
        // second child.
        if (!sprite_) {
            sprite_ = engine::Sprite::create();
            addChild(sprite_);
        }
        // A missing frame shows nothing rather than the kind the sprite showed before.
        if (!sprite_->setSpriteFrame(file)) sprite_->setSpriteFrame(static_cast<engine::SpriteFrame*>(nullptr));
        sprite_->setScale(scale);
        sprite_->setVisible(true);
    } else if (display == "dragon") {
        armature_ = engine::skeletal::Factory::getInstance()->buildArmatureDisplay(file);
        if (armature_) {
            armature_->getEventDispatcher()->setEnabled(true);
            armature_->setScale(scale);
            // The listeners capture this, so the armature has to be disposed of before the bubble
            // is reused or destroyed.
            armature_->addEventListener(engine::skeletal::EventObject::kComplete,
                                        [this](const engine::skeletal::EventObject& e) { animListener(e.animationName); });
            armature_->addEventListener(engine::skeletal::EventObject::kLoopComplete,
                                        [this](const engine::skeletal::EventObject& e) {
                                            animLoopListener(e.animationName);
                                        });
            addChild(armature_);
            armature_->setVisible(true);
            playIdle();
        }
    }
    setVisible(true);
}

void Bubble::init(int type, int x, int y, int on) {
    init(type, false);
    updateGrid2D(Grid2D(x, y));
    initOn(on);
}

void Bubble::init(const BubbleData& data) {
    init(data.type, false);
    // Just the number is recorded; whatOn_ is not set, so isWhatOn and isSameType learn nothing
    // from it.
    onType_ = data.onType;
    updateGrid2D(Grid2D(data.x, data.y));
}

void Bubble::initOn(int on) {
    if (on == None) return;
    Bubble* cover = RootObject::borrowObject<Bubble>();
    if (!cover) return;
    whatOn_ = cover;
    cover->init(on, false);
    // Taking the host's cell is what makes the cover owned, so that it moves with the host and is
    // returned in its reset.
    cover->updateGrid2D(grid2D_);
    // The animal and the grandpa cat hang below the cell they sit on.
    if (on == Animal || on == GrandpaCat) {
        cover->setPosition(engine::Vec2(0.0f, -(0.5f * kCellHeight) - 10.0f));
    } else {
        cover->setPosition(engine::Vec2(0.0f, 0.0f));
    }
    cover->setState(Active);
    addChild(cover);
    onType_ = on;
    // The cover decides the draw order of the pair: a Blue bubble at 20000 rises to 31000 under a
    // Cobweb.
    setLocalZOrder(getZOrder(on));
}

void Bubble::removeOn(bool returnCover) {
    // Without returnCover the cover node is left untouched, and whoever asked for that has to look
    // after it.
    if (returnCover && whatOn_) whatOn_->returnToPool();
    whatOn_ = nullptr;
    onType_ = None;
    setLocalZOrder(getZOrder(type_));
}

const rapidjson::Value& Bubble::getBubbleConfig() const {
    const char* name = bubble_kinds::name(type_);
    return name ? LocalData::getInstance()->getBubbleInfo(name) : LocalData::nullValue();
}

std::string Bubble::getBubbleRes(int kind) { return bubble_kinds::bubbleFrame(kind); }

// The values order siblings, higher ones in front: a Wheel at 19000 lies behind a plain bubble at
// 20000. The largest, 31000, stays below kAboveBoardZ, so a flying or breaking bubble passes in
// front of the board.
int Bubble::getZOrder(int kind) {
    switch (kind) {
        case Wheel:
            return 19000;
        case Cloud:
            return 26000;
        case Make:
            return 28000;
        case Shell:
            return 28500;
        case Animal:
        case KittenRed:
        case KittenYellow:
        case KittenBlue:
        case GrandpaCat:
        case GrandmaCat:
            return 29000;
        case Chomper:
            return 30000;
        case Sprite:
        case Cobweb:
            return 31000;
        default:
            return 20000;
    }
}

int Bubble::realNormalType() const { return bubble_kinds::matchColour(type_); }

int Bubble::onNormalType() const { return isHalfOn() ? bubble_kinds::matchColour(whatOn_->getType()) : -1; }

bool Bubble::isAnimalOn() const {
    if (!whatOn_) return false;
    const int kind = whatOn_->getType();
    return kind == Animal || kind == GrandpaCat || kind == GrandmaCat;
}

bool Bubble::isHalfOn() const {
    if (!whatOn_) return false;
    const int kind = whatOn_->getType();
    return kind == HalfBlue || kind == HalfRed || kind == HalfYellow;
}

bool Bubble::isShellOpen() const { return !whatOn_ || whatOn_->getType() != Shell || whatOn_->getIsOpen(); }

bool Bubble::isRealOn() const { return whatOn_ && whatOn_->getGrid2D() == grid2D_; }

// changeColor stores a colour in index_, which is the number compared here with b's kind.
bool Bubble::isSameWithWitch(const Bubble* b) const { return whatOn_ && b && whatOn_->getIndex() == b->getType(); }

bool Bubble::isSameType(const Bubble* b) {
    if (!b) return false;
    const int mine = realNormalType();
    const int theirs = b->realNormalType();
    // Stones, bombs, thorns, the elf and every other kind without a colour never form a group,
    // not even with each other: a group of them would pop what no colour joins.
    if (theirs == -1) return false;
    // Here mine may be -1, but theirs is not, so a colourless bubble still fails the comparison.
    if (!whatOn_) return mine == theirs;
    const int cover = whatOn_->getType();
    if (cover == Ice) return false;
    if (cover == Shell && !whatOn_->getIsOpen()) return false;
    // A covered bubble with no colour of its own does not join, even if its cover's colour would
    // fit.
    if (mine == -1) return false;
    // The cover is tried before the bubble's own colour. With own colour 0 under a cover of colour
    // 2, a b of colour 2 matches and marks the cover, while a b of colour 0 matches below and
    // leaves it unmarked. b's own cover plays no part.
    if (theirs == bubble_kinds::matchColour(cover)) {
        whatOn_->setPopMark(true);
        return true;
    }
    return mine == theirs;
}

// --- placement and state ----------------------------------------------------------------

void Bubble::updateGrid2D(const Grid2D& cell) {
    // A cover of a cover rides along; the chain is short and never loops back. Only a cover
    // that lies on the bubble's own cell is its own: the cells an animal or a witch claims
    // around its own name it too, and moving one of them leaves the cover where it is.
    for (Bubble* b = this; b;) {
        Bubble* cover = b->whatOn_;
        // Ownership is read before the cell is overwritten. Moving from (3, 4) to (5, 6) takes
        // along a cover at (3, 4), while one at (3, 5) stays and ends the walk.
        const bool owns = cover && cover->grid2D_ == b->grid2D_;
        b->grid2D_ = cell;
        if (!owns || cover == this) break;
        b = cover;
    }
}

void Bubble::doActive(const Grid2D& cell) {
    updateGrid2D(cell);
    setState(Active);
    setLocalZOrder(getZOrder(whatOn_ ? whatOn_->getType() : type_));
}

void Bubble::setState(int state) {
    // doDock, doDrop and doInfect set Active from a timer. Without this check such a timer would
    // revive a bubble that was eaten or finished in the meantime.
    if (state == Active && (state_ == Eaten || state_ == Removable)) return;
    state_ = state;
}

bool Bubble::doBox2dCollision() {
    const bool counts = collisionCount_ < 4;
    ++collisionCount_;
    return counts;
}

bool Bubble::useHp(int n) {
    // False means either too few points or none left. With 3 points, useHp(2) leaves 1 and answers
    // true; a second useHp(2) answers false and the 1 remains.
    if (hp_ < n) return false;
    hp_ -= n;
    return hp_ > 0;
}

// --- geometry ---------------------------------------------------------------------------

engine::Vec2 Bubble::getWorldPosition() const {
    const engine::Node* parent = getParent();
    return parent ? parent->convertToWorldSpace(getPosition()) : getPosition();
}

float Bubble::distance(const Bubble* other) const { return getWorldPosition().distance(other->getWorldPosition()); }

bool Bubble::isCollision(const Bubble* other) const { return distance(other) <= r_ + other->getR(); }

float Bubble::collisionRadian(const Bubble* other) const {
    const engine::Vec2 a = getWorldPosition();
    const engine::Vec2 b = other->getWorldPosition();
    // The comparison is strict: two board bubbles exactly 73.6 apart pass isCollision but give
    // kStill here.
    if (a.distance(b) < r_ + other->getR()) return std::atan2(a.y - b.y, a.x - b.x);
    return kStill;
}

float Bubble::countRadian(const Bubble* other) const {
    const engine::Vec2 a = getWorldPosition();
    const engine::Vec2 b = other->getWorldPosition();
    return std::atan2(a.y - b.y, a.x - b.x);
}

void Bubble::setPosition(float x, float y) {
    const engine::Vec2 from = getPosition();
    if (trail_ && moveRadian_ != kStill) {
        // The trail leads by 30 from the old position: flying along radian 0 from (100, 50), it
        // goes to (130, 50) while a step takes the bubble to (118.4, 50).
        trail_->setPosition(from + engine::Vec2(std::cos(moveRadian_), std::sin(moveRadian_)) * 30.0f);
    }
    if (type_ == Firefly && state_ == Fly) {
        const float dx = x - from.x;
        const float dy = y - from.y;
        // Flying straight up gives 0 degrees and to the right 90. A call that does not move the
        // bubble keeps its heading.
        if (dx != 0.0f || dy != 0.0f) setRotation(-engine::radiansToDegrees(std::atan2(dy, dx)) + 90.0f);
    }
    // The call is qualified because the one-argument override leads back into this method and
    // would recurse without end.
    engine::Node::setPosition(engine::Vec2(x, y));
    if (fireTail_) fireTail_->setPosition(engine::Vec2(x, y));
}

}  // namespace quorvane
