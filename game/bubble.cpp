#include "game/bubble.h"

#include <cmath>

#include "engine/actions.h"
#include "game/game_manager.h"

namespace quorvane {

const float Bubble::R = 36.8f;
const float Bubble::detectR = 9.2f;

Bubble::Bubble() { onClear(true); }

Bubble::~Bubble() {
    removeAllChildrenWithCleanup(true);
    onClear(false);
}

void Bubble::onClear(bool first) {
    if (first) {
        whatOn_ = nullptr;
        eatBubble_ = nullptr;
    } else {
        stopAllActions();
        // A cover that lies over several cells belongs to the bubble of its own cell.
        Bubble* cover = whatOn_;
        Bubble* eaten = eatBubble_;
        whatOn_ = nullptr;
        eatBubble_ = nullptr;
        if (cover && cover->getGrid2D() == grid2D_) cover->returnToPool();
        if (eaten) eaten->returnToPool();
        if (getParent()) removeFromParentAndCleanup(true);
        removeAllChildrenWithCleanup(true);
    }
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
    setPosition(engine::Vec2(0.0f, 0.0f));
    setVisible(true);
}

// --- kinds and covers -------------------------------------------------------------------

void Bubble::init(int type, bool reset) {
    if (reset) onClear(false);
    type_ = type;
    if (type == None) return;
    setLocalZOrder(getZOrder(type));
    // The kind's look, score and hit points come from the bubble descriptions, which the
    // configuration tables provide.
    setVisible(true);
}

void Bubble::init(int type, int x, int y, int on) {
    init(type, false);
    updateGrid2D(Grid2D(x, y));
    initOn(on);
}

void Bubble::initOn(int on) {
    if (on == None) return;
    Bubble* cover = RootObject::borrowObject<Bubble>();
    if (!cover) return;
    whatOn_ = cover;
    cover->init(on, false);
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
    setLocalZOrder(getZOrder(on));
}

void Bubble::removeOn(bool returnCover) {
    if (returnCover && whatOn_) whatOn_->returnToPool();
    whatOn_ = nullptr;
    onType_ = None;
    setLocalZOrder(getZOrder(type_));
}

bool Bubble::isAnimalOn() const {
    if (!whatOn_) return false;
    const int kind = whatOn_->getType();
    return kind == Animal || kind == GrandpaCat || kind == GrandmaCat;
}

bool Bubble::isBreakable() const { return type_ == Bird || (type_ == Crystal && !whatOn_); }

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

void Bubble::doOpen() { isOpen_ = true; }

void Bubble::doClose() { isOpen_ = false; }

void Bubble::doRotate(float degrees) {
    float target = degrees;
    if (degrees == -1.0f) {
        const float r = GameManager::getInstance()->formatDegrees360(getRotation());
        if (r >= 0.0f && r < 180.0f) {
            target = 180.0f;
        } else if (r >= 180.0f && r < 240.0f) {
            target = 240.0f;
        } else if (r >= 240.0f && r < 300.0f) {
            target = 300.0f;
        } else if (r >= 300.0f && r < 360.0f) {
            target = 360.0f;
        } else {
            setRotation(0.0f);
            target = 180.0f;
        }
    }
    runAction(engine::EaseBackOut::create(engine::RotateTo::create(0.5f, target)));
}

// --- placement and state ----------------------------------------------------------------

void Bubble::updateGrid2D(const Grid2D& cell) {
    // A cover of a cover rides along; the chain is short and never loops back.
    for (Bubble* b = this; b; b = b->whatOn_) {
        b->grid2D_ = cell;
        if (b->whatOn_ == this) break;
    }
}

void Bubble::setState(int state) {
    if (state == Active && (state_ == Eaten || state_ == Removable)) return;
    state_ = state;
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
    if (a.distance(b) < r_ + other->getR()) return std::atan2(a.y - b.y, a.x - b.x);
    return kStill;
}

float Bubble::countRadian(const Bubble* other) const {
    const engine::Vec2 a = getWorldPosition();
    const engine::Vec2 b = other->getWorldPosition();
    return std::atan2(a.y - b.y, a.x - b.x);
}

}  // namespace quorvane
