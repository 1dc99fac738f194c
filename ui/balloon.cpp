/*
 * Moves a tappable balloon through its life on the screen. onInit loads the picture, hooks up the
 * tap callback and starts the entrance, whose last action switches the state to Wandering. From
 * then on onUpdate shifts the position along the current heading, and in the other states it does
 * nothing, so actions and updates do not move the node at the same time. doExit ends both and
 * hands over to a last action.
 */
#include "ui/balloon.h"

#include <cmath>
#include <new>

#include "core/app_service.h"
#include "engine/director.h"
#include "engine/image_view.h"
#include "engine/log.h"
#include "game/random_fraction.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
}  // namespace

Balloon* Balloon::create() {
    auto* balloon = new (std::nothrow) Balloon();
    if (!balloon) return nullptr;
    if (!balloon->init()) {
        delete balloon;
        return nullptr;
    }
    balloon->autorelease();
    balloon->retain();
    return balloon;
}

void Balloon::onInit(const TouchCallback& callback) {
    layout_ = UITool::loadCsb(kLayout);
    if (layout_) {
        layout_->setScale(0.5f);
        UITool::playAnimation(kLayout, "idle", layout_, nullptr, true);
    } else {
        engine::log("balloon: no %s", kLayout);
    }
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    setPosition(engine::Vec2(visible.width * 0.5f, visible.height));
    if (layout_) {
        addChild(layout_);
        image_ = dynamic_cast<engine::ui::ImageView*>(layout_->findChildByNameDepthFirst("Balloon"));
        if (image_) {
            // The prefab's picture takes no touch of its own: the help elf carries it in a level.
            image_->setTouchEnabled(true);
            UITool::addTouchListener(image_, callback);
        } else {
            engine::log("balloon: %s has no Balloon", kLayout);
        }
    }
    // Below zero, so the balloon is drawn behind siblings with the default order.
    setLocalZOrder(-1);
    state_ = Entering;
    runAction(engine::Sequence::create({
        engine::MoveTo::create(kEntrySeconds, engine::Vec2(visible.width * 0.5f, visible.height * 0.5f)),
        engine::CallFunc::create([this] {
            state_ = Wandering;
            randomRadian();
        }),
    }));
}

void Balloon::randomRadian() {
    moveRadian_ = static_cast<float>(randomFraction() * 360.0) * kDegreesToRadians;
}

void Balloon::reflax(float radian) {
    moveRadian_ += 2.0f * radian;
    setRotation(moveRadian_ * kRadiansToDegrees);
}

void Balloon::onUpdate(float) {
    if (state_ != Wandering) return;
    const engine::Vec2 next = getPosition() + engine::Vec2(std::cos(moveRadian_), std::sin(moveRadian_)) * kStep;
    const engine::Rect area = AppService::getInstance()->getGameRect();
    // A step that would leave the band is dropped: the balloon rests for this update and tries the
    // new random heading on the next, which may take several tries near an edge.
    if (next.x >= area.maxX() || next.x <= area.minX() || next.y <= area.minY() + kBottomMargin ||
        next.y >= area.maxY() - kTopMargin) {
        randomRadian();
        return;
    }
    setPosition(next);
}

void Balloon::doExit(engine::Action* done) {
    state_ = Exiting;
    // Also cancels an unfinished entrance, whose callback would otherwise set the state back to
    // Wandering.
    stopAllActions();
    const engine::Vec2 target(getPositionX(), kExitY);
    const float distance = getPosition().distance(target);
    // The negative height turns the jump into a dip. For 900 pixels it lasts 1.5 seconds with a
    // height of -450.
    engine::Action* jump = engine::EaseSineIn::create(
        engine::JumpTo::create(distance / kExitSpeed, target, -distance / 2.0f, 1));
    runAction(done ? engine::Sequence::create({jump, done}) : jump);
}

}  // namespace quorvane
