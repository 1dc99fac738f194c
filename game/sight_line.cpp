/*
 * Draws an aim line by simulating the shot: a hidden probe bubble is stepped from the line's
 * origin along the aim angle, and dots are placed at positions it passes. initGuideLine has to
 * borrow the dots and the probe first, or updateLine has nothing to draw. Each update then resets
 * the shared wall record, walks the path afresh and hides the dots it does not use. doClear, which
 * the destructor also calls, hands dots and probe back.
 */
#include "game/sight_line.h"

#include <cmath>
#include <new>

#include "engine/sprite.h"
#include "game/bubble.h"
#include "game/game_manager.h"

namespace quorvane {

namespace {

constexpr float kRadToDeg = 57.29578f;
constexpr const char* kNormalDot = "NormalLineNode.png";

}  // namespace

// --- the dots -------------------------------------------------------------------------------

SightNode::~SightNode() {
    if (picture_) picture_->removeFromParentAndCleanup(true);
    onClear(false);
}

bool SightNode::init() {
    if (!picture_) {
        picture_ = engine::Sprite::createWithSpriteFrameName(kNormalDot);
        if (picture_) {
            picture_->setScale(0.3f);
            addChild(picture_);
        }
    }
    return engine::Node::init();
}

const char* SightNode::frameName(int kind) {
    switch (kind) {
        case 0:
            return "BlueLineNode.png";
        case 1:
            return "GreenLineNode.png";
        case 2:
            return "RedLineNode.png";
        case 3:
            return "YellowLineNode.png";
        case 4:
            return "VioletLineNode.png";
        case 5:
            return "PinkLineNode.png";
        default:
            return kNormalDot;
    }
}

void SightNode::changeType(int kind) {
    // Here -1 marks a dot with no kind yet, so even a request for kind -1 goes through and sets
    // the default frame.
    if (colour_ != -1 && colour_ == kind) return;
    colour_ = kind;
    if (picture_) picture_->setSpriteFrame(frameName(kind));
}

void SightNode::onClear(bool) {
    colour_ = -1;
    if (picture_) {
        picture_->removeFromParentAndCleanup(true);
        picture_ = nullptr;
    }
}

// --- the line -------------------------------------------------------------------------------

SightLine* SightLine::create() {
    auto* line = new (std::nothrow) SightLine();
    if (!line) return nullptr;
    line->onClear(true);
    if (!line->init()) {
        delete line;
        return nullptr;
    }
    line->autorelease();
    return line;
}

SightLine::~SightLine() { doClear(); }

void SightLine::onExit() { engine::Node::onExit(); }

void SightLine::onClear(bool) {
    probe_ = nullptr;
    info_.reset();
    radian_ = kNoRadian;
    lineLength_ = kShortLength;
}

void SightLine::initGuideLine(int count) {
    for (int i = 0; i < count; ++i) {
        SightNode* dot = RootObject::borrowObject<SightNode>();
        if (!dot) break;
        dot->init();
        // A pooled dot keeps its place in the line it last served.
        if (dot->getParent()) dot->removeFromParentAndCleanup(false);
        addChild(dot);
        dots_.push_back(dot);
    }
    if (!probe_) {
        probe_ = RootObject::borrowObject<Bubble>();
        if (probe_) {
            probe_->init(Bubble::Empty, false);
            // updateLine reads this radius back from the probe for each collision test.
            probe_->setR(Bubble::detectR);
            addChild(probe_);
            probe_->setVisible(false);
        }
    }
    setVisible(false);
    radian_ = kNoRadian;
}

float SightLine::updateLine(const engine::Vec2& target, const Bubble* held) {
    info_.reset();
    if (probe_) probe_->setVisible(false);
    const engine::Vec2 origin = convertToWorldSpace(engine::Vec2(0.0f, 0.0f));
    const float angle = std::atan2(target.y - origin.y, target.x - origin.x);
    const float degrees = angle * kRadToDeg;
    // Both bounds are excluded, and the negated form also refuses a NaN angle. A target 100 right
    // and 100 up is at 45 degrees and passes; 100 right and 50 up is about 26.6 degrees and hides
    // the line.
    if (!(degrees > 30.0f && degrees < 150.0f)) {
        hide();
        return kNoRadian;
    }
    show();
    radian_ = angle;
    if (!probe_) return radian_;
    // The last walk left the probe somewhere along its path, so each walk starts by putting it
    // back at the origin.
    probe_->setPosition(engine::Vec2(0.0f, 0.0f));
    probe_->setMoveRadian(angle);
    if (dots_.empty()) return radian_;

    GameManager* gm = GameManager::getInstance();
    // Neither the line nor the board moves while the probe walks: their transforms serve every
    // step (the probe's world centre is the line's transform applied to its position, as
    // Bubble::getWorldPosition computes it).
    const engine::Affine lineToWorld = getNodeToWorldTransform();
    const GameManager::CollisionFrame frame = gm->collisionFrame(true);
    engine::Vec2 step(std::cos(angle) * kStep, std::sin(angle) * kStep);
    // A negative length becomes 0 before the cast, which would otherwise turn it into a huge
    // unsigned number.
    const size_t length = lineLength_ < 0 ? 0 : static_cast<size_t>(lineLength_);
    bool stopped = false;
    bool odd = false;
    size_t i = 0;
    // Passes alternate: an even one only tests and moves the probe, an odd one also places a dot
    // and moves the index on. Dot 0 therefore sits 18.4 from the origin and dot 1 at 55.2. Dots
    // past the visible length stay hidden, though the walk goes on through them.
    while (i < dots_.size()) {
        // The dot of this pass: the index may move on below, the pass still ends with it.
        SightNode* dot = dots_[i];
        dot->setVisible(false);
        if (stopped) {
            ++i;
            continue;
        }
        const engine::Vec2 p = probe_->getPosition();
        if (odd) {
            if (i < length) {
                dot->setPosition(p);
                dot->setVisible(true);
                if (held) dot->changeType(held->getType());
            }
            ++i;
        }
        std::vector<Bubble*>& hits = hits_;
        const engine::Vec2 centre = probe_->getParent() == this ? lineToWorld.apply(p) : probe_->getWorldPosition();
        gm->checkCollisionAt(frame, centre, probe_->getR(), probe_->getMoveRadian(), &info_, true, hits);
        if (hits.empty()) {
            if (info_.wall != IntersectInfo::NoWall) {
                // The bounce changes the heading and the step is rebuilt from it, so the move
                // below already leads away from the wall in this same pass.
                probe_->reflax(info_.radian);
                const float turned = probe_->getMoveRadian();
                step = engine::Vec2(std::cos(turned) * kStep, std::sin(turned) * kStep);
            }
            probe_->setPosition(p + step);
        } else {
            // No free cell beside the hit: the shot would not dock, so no cell is marked.
            const bool docks = gm->correctGrid2D(probe_, hits);
            // An odd pass has already moved the index past the dot it placed, hence <= here
            // against < above: with length 16, dot 15 makes the index 16 and its hit can still
            // mark a cell.
            if (docks && i <= length) {
                const engine::Vec2 cell = gm->convertToPosition(probe_->getGrid2D(), false);
                // The cell position is in the bubbles' parent space, while the probe is placed in
                // the line's own space, so it goes through world space.
                probe_->setPosition(convertToNodeSpace(gm->convertToWorldPositionByBubbleParent(cell)));
                dot->setVisible(false);
                probe_->setVisible(true);
            }
            // Set whether or not the shot docks; the remaining passes only hide their dots.
            stopped = true;
        }
        odd = !odd;
    }
    return radian_;
}

void SightLine::show() { setVisible(true); }

void SightLine::hide() {
    setVisible(false);
    radian_ = kNoRadian;
}

void SightLine::changeFx(int) {
    // The line has no effect particle to colour.
    if (!effect_) return;
}

IntersectInfo SightLine::updateIntersectInfo(const engine::Vec2& from, const engine::Vec2& to, IntersectInfo*) {
    IntersectInfo record;
    record.radian = std::atan2(to.y - from.y, to.x - from.x);
    GameManager::getInstance()->checkIntersectInfo(from, to, &record);
    return record;
}

void SightLine::doClear() {
    // A second call finds no dots and a null probe, so an explicit doClear may come before the
    // destructor's.
    for (SightNode* dot : dots_) dot->returnToPool();
    dots_.clear();
    Bubble* probe = probe_;
    probe_ = nullptr;
    if (probe) probe->returnToPool();
}

}  // namespace quorvane
