/*
 * Keeps the queue of bubbles waiting to be shot and the counter of shots left. Bubbles come from
 * the pool through randomShootBubble(), sit under the armature's "bubble" slot node and move
 * between three slots, while the three bubble pointers say which one is where. takeBubble() shifts
 * the queue forward and recycleBubble() pushes it back. initEmitter() has to run before onInit()
 * for the first bubbles to land in the armature's slot. The pointers must change together with the
 * moves, since returnBubbles() gives back to the pool just what they hold.
 */
#include "game/emitter.h"

#include <new>
#include <string>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "engine/text.h"
#include "game/bubble.h"
#include "game/game_manager.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

const engine::Vec2 Emitter::kSlotOne(50.0f, 90.0f);
const engine::Vec2 Emitter::kSlotTwo(0.0f, 90.0f);
const engine::Vec2 Emitter::kSlotThree(0.0f, 50.0f);

namespace {

constexpr int kLowShots = 5;
constexpr float kTipPause = 10.0f;  // seconds of waiting between two "tip" animations

// Moves a queued bubble to a slot, scaling it there; nothing for an empty slot.
void glide(Bubble* bubble, const engine::Vec2& slot, float scale, int z, float seconds) {
    // Move and scaling run side by side over the same time, while the draw order below changes at
    // once. A null bubble is accepted so that takeBubble() can pass on an empty slot unchecked.
    if (!bubble) return;
    bubble->runAction(
        engine::Spawn::create({engine::MoveTo::create(seconds, slot), engine::ScaleTo::create(seconds, scale)}));
    bubble->setLocalZOrder(z);
}

// A point of `from`'s space in the space of `bubble`'s parent.
engine::Vec2 intoParentOf(const Bubble* bubble, const engine::Node* from, const engine::Vec2& point) {
    // The two spaces are joined through world coordinates. Without a source node the point counts
    // as a world point already, and for a bubble without a parent the world point is the result.
    const engine::Vec2 world = from ? from->convertToWorldSpace(point) : point;
    const engine::Node* parent = bubble->getParent();
    return parent ? parent->convertToNodeSpace(world) : world;
}

}  // namespace

Emitter* Emitter::create() {
    auto* emitter = new (std::nothrow) Emitter();
    if (!emitter) return nullptr;
    emitter->onClear(true);
    if (!emitter->init()) {
        delete emitter;
        return nullptr;
    }
    emitter->autorelease();
    return emitter;
}

// The pointers are merely dropped here; the bubbles go back to the pool earlier, when onExit()
// runs doClear().
Emitter::~Emitter() { onClear(false); }

bool Emitter::init() { return engine::Node::init(); }

// Forgets the bubbles without returning them, so returnBubbles() has to come first whenever the
// launcher still holds some.
void Emitter::onClear(bool) {
    countLabel_ = nullptr;
    lowShots_ = false;
    slotNode_ = nullptr;
    shownCount_ = 1;
    tipTimer_ = kTipPause;
    state_ = -1;
    bubbleOne_ = nullptr;
    bubbleTwo_ = nullptr;
    bubbleThree_ = nullptr;
    dragonEmitter_ = nullptr;
    csbEmitter_ = nullptr;
}

void Emitter::initEmitter(const engine::ui::Widget::TouchCallback& onTouch) {
    setName("BubbleEmitter");
    dragonEmitter_ = engine::skeletal::Factory::getInstance()->buildArmatureDisplay("Emitter");
    if (dragonEmitter_) {
        dragonEmitter_->getAnimation()->play("idle", -1);
        if (engine::skeletal::Slot* slot = dragonEmitter_->getArmature()->getSlot("bubble")) {
            // Bubbles added to this node follow the slot as the armature moves. While it is null,
            // the methods below use the launcher itself as the holder.
            slotNode_ = slot->getDisplayNode();
        }
        addChild(dragonEmitter_, 50000);
    }
    csbEmitter_ = UITool::loadCsb(kLayout);
    if (csbEmitter_) {
        for (const char* name : {"Emitter", "Emitter2"}) {
            UITool::addTouchListener(engine::ui::findWidget(csbEmitter_, name), onTouch);
        }
        countLabel_ = dynamic_cast<engine::ui::TextBMFont*>(engine::ui::findWidget(csbEmitter_, "Num"));
        addChild(csbEmitter_, 50000);
    }
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // Placed 180 left of the middle: a visible width of 720 gives x = 360 - 180 = 180.
    setPosition(engine::Vec2(visible.width * 0.5f - 180.0f, 200.0f));
}

void Emitter::onInit() {
    // Set up again within a level (its game state asked for once more, or the board filled
    // again without a reset), the launcher gives back the bubbles it holds: a bubble dropped
    // here would stay alive for good, held only by its own picture.
    returnBubbles();
    GameManager* gm = GameManager::getInstance();
    if (gm->gameInfo.magic_array) {
        gm->useItem(MagicArray);
        // The flag is cleared once the item is used, so another onInit() does not use a second
        // one.
        gm->gameInfo.magic_array = false;
        ++gm->gameInfo.magic_array_used;
        shownCount_ = 2;
    } else {
        shownCount_ = 1;
    }
    gm->updateShootText();
    // Needs shownCount_ from above: the preview exists just when it is 2.
    if (shownCount_ == 2) bubbleTwo_ = newBubbleAt(kSlotTwo, 0.8f, 5);
    bubbleOne_ = newBubbleAt(kSlotOne, 1.0f, 10);
}

Bubble* Emitter::randomShootBubble(int kind) {
    Bubble* bubble = RootObject::borrowObject<Bubble>();
    if (!bubble) return nullptr;
    // -1 asks the game manager to draw the kind; any other value is used as it is.
    if (kind == -1) kind = GameManager::getInstance()->randomBubbleType(true);
    bubble->init(kind, false);
    bubble->setPosition(kSlotThree);
    bubble->setLocalZOrder(50000);
    bubble->setR(Bubble::detectR);
    // At scale 0 the new bubble can't be seen, and it has no parent yet. The callers set its scale
    // and order and add it to the holder.
    bubble->setScale(0.0f);
    return bubble;
}

Bubble* Emitter::newBubbleAt(const engine::Vec2& slot, float scale, int z) {
    Bubble* bubble = randomShootBubble(-1);
    if (!bubble) return nullptr;
    bubble->setScale(scale);
    bubble->setLocalZOrder(z);
    bubble->runAction(engine::JumpTo::create(0.2f, slot, 20.0f, 1));
    // Without its armature the launcher keeps its bubbles itself.
    (slotNode_ ? slotNode_ : this)->addChild(bubble);
    return bubble;
}

// Compares the shots left with the number of bubbles on show to decide whether the queue needs a
// new one. With 5 shots and 2 shown, the preview moves to slot one and the parked or a new bubble
// takes slot two. With 2 shots and 2 shown, the preview moves up and slot two stays empty. With 1
// shot and 1 shown, slot one is left empty too. Returns null, with the queue untouched, when there
// is no current bubble.
Bubble* Emitter::takeBubble() {
    Bubble* current = bubbleOne_;
    if (!current) return nullptr;
    const int shots = GameManager::getInstance()->haveShoot();
    const int shown = shownCount_;
    if (shots > shown && shown == 2) {
        bubbleOne_ = bubbleTwo_;
        glide(bubbleOne_, kSlotOne, 1.0f, 10, 0.1f);
        // There was no preview to move up, so slot one is filled with a new bubble directly.
        if (!bubbleOne_) bubbleOne_ = newBubbleAt(kSlotOne, 1.0f, 10);
        if (!bubbleThree_) {
            bubbleTwo_ = newBubbleAt(kSlotTwo, 0.8f, 5);
        } else {
            bubbleTwo_ = bubbleThree_;
            glide(bubbleTwo_, kSlotTwo, 0.8f, 5, 0.2f);
            bubbleThree_ = nullptr;
        }
    } else if (shots > shown) {
        // Even with one bubble on show, slot two can be taken: recycleBubble() pushes the current
        // bubble there. That one is used up before a new one is drawn.
        if (!bubbleTwo_) {
            bubbleOne_ = newBubbleAt(kSlotOne, 1.0f, 10);
        } else {
            bubbleOne_ = bubbleTwo_;
            glide(bubbleOne_, kSlotOne, 1.0f, 10, 0.2f);
            bubbleTwo_ = nullptr;
        }
    } else if (shown == 2) {
        // The last shots: the preview moves up, when there is one, and nothing new comes.
        bubbleOne_ = bubbleTwo_;
        glide(bubbleOne_, kSlotOne, 1.0f, 10, 0.1f);
        bubbleTwo_ = nullptr;
    } else {
        bubbleOne_ = nullptr;
    }
    return current;
}

// Brings in a bubble from elsewhere. It jumps within its old parent, towards slot one converted
// into that space, and changes parent on landing. bubbleOne_ changes at that moment too, not at
// the call.
void Emitter::swapBubble(Bubble* bubble, float seconds) {
    if (!bubble) return;
    engine::Node* holder = slotNode_ ? slotNode_ : this;
    const engine::Vec2 target = intoParentOf(bubble, holder, kSlotOne);
    bubble->runAction(engine::Sequence::create({
        engine::JumpTo::create(seconds, target, 100.0f, 1),
        engine::CallFunc::create([this, bubble, holder] {
            UITool::changeParent(bubble, holder);
            bubbleOne_ = bubble;
            // With a preview present, the newcomer goes on to slot two and the preview becomes the
            // current bubble; without one this does nothing.
            swapOneAndTwo(0.1f);
        }),
    }));
}

void Emitter::swapOneAndTwo(float seconds) {
    if (!bubbleTwo_ || !bubbleOne_) return;
    // Each bubble jumps to where the other stands at this moment, so both should be at rest in
    // their slots when this is called.
    const engine::Vec2 one = bubbleOne_->getPosition();
    const engine::Vec2 two = bubbleTwo_->getPosition();
    bubbleOne_->runAction(engine::Spawn::create(
        {engine::JumpTo::create(seconds, two, 20.0f, 1), engine::ScaleTo::create(seconds, 0.8f)}));
    bubbleTwo_->runAction(
        engine::Spawn::create({engine::JumpTo::create(seconds, one, 20.0f, 1), engine::ScaleTo::create(seconds, 1.0f)}));
    // Swapped at once, before the jumps end, so bubbleOne_ names the bubble bound for slot one and
    // the orders below go to the right ones.
    std::swap(bubbleOne_, bubbleTwo_);
    bubbleOne_->setLocalZOrder(10);
    bubbleTwo_->setLocalZOrder(5);
}

// Puts a bubble back at the front and moves the others one slot back, the rearmost first so that
// no pointer is overwritten while still needed. With A, B and C in slots one to three, recycling D
// returns C to the pool, parks B in three, moves A to two and sends D to one.
void Emitter::recycleBubble(Bubble* bubble, float) {
    if (bubbleOne_) {
        if (bubbleTwo_) {
            // A bubble already parked would be lost under the new one.
            if (bubbleThree_) bubbleThree_->returnToPool();
            bubbleThree_ = bubbleTwo_;
            glide(bubbleThree_, kSlotThree, 0.0f, 0, 0.3f);
        }
        bubbleTwo_ = bubbleOne_;
        glide(bubbleTwo_, kSlotTwo, 0.8f, 5, 0.3f);
        bubbleOne_ = nullptr;
    }
    jumpToOne(bubble, 0.3f);
}

void Emitter::jumpToOne(Bubble* bubble, float seconds) {
    if (!bubble) return;
    // Set before the jump, unlike in swapBubble(), so takeBubble() already hands out this bubble
    // while it is still in flight.
    bubbleOne_ = bubble;
    engine::Node* holder = slotNode_ ? slotNode_ : this;
    const engine::Vec2 target = intoParentOf(bubble, holder, kSlotOne);
    bubble->runAction(engine::Sequence::create({
        engine::JumpTo::create(seconds, target, 100.0f, 1),
        engine::CallFunc::create([bubble, holder] {
            UITool::changeParent(bubble, holder);
            bubble->setLocalZOrder(10);
        }),
    }));
}

// Sets the pointer of the target slot but neither returns the bubble it held nor clears the
// pointer of the slot being left; the caller has to see to both.
void Emitter::moveTo(Bubble* bubble, int slot, float seconds) {
    if (!bubble) return;
    switch (slot) {
        case 1:
            bubbleOne_ = bubble;
            glide(bubble, kSlotOne, 1.0f, 10, seconds);
            break;
        case 2:
            bubbleTwo_ = bubble;
            glide(bubble, kSlotTwo, 0.8f, 5, seconds);
            break;
        case 3:
            bubbleThree_ = bubble;
            glide(bubble, kSlotThree, 0.0f, 0, seconds);
            break;
        default:
            glide(bubble, engine::Vec2(0.0f, 0.0f), 0.0f, 0, seconds);
            break;
    }
}

void Emitter::delayCreateBubble(float seconds, int kind) {
    runAction(engine::Sequence::create({
        engine::DelayTime::create(seconds),
        engine::CallFunc::create([this, kind] {
            // The current bubble it would replace goes back rather than being lost.
            if (bubbleOne_) bubbleOne_->returnToPool();
            Bubble* bubble = randomShootBubble(kind);
            if (!bubble) return;
            bubble->setScale(1.0f);
            bubble->setLocalZOrder(10);
            bubble->runAction(engine::JumpTo::create(0.2f, kSlotOne, 50.0f, 1));
            (slotNode_ ? slotNode_ : this)->addChild(bubble);
            bubbleOne_ = bubble;
        }),
    }));
}

// Fills empty slots and leaves the others alone, so a repeated call adds nothing. The preview slot
// counts just when the preview is on.
void Emitter::supplyShoot(int) {
    if (!bubbleOne_) bubbleOne_ = newBubbleAt(kSlotOne, 1.0f, 10);
    if (shownCount_ == 2 && !bubbleTwo_) bubbleTwo_ = newBubbleAt(kSlotTwo, 0.8f, 5);
}

void Emitter::doChange() {
    changeBubble(bubbleOne_);
    changeBubble(bubbleTwo_);
    changeBubble(bubbleThree_);
}

void Emitter::changeBubble(Bubble* bubble) {
    if (!bubble) return;
    GameManager* gm = GameManager::getInstance();
    // Such a bubble keeps its kind; any other is changed in place and stays in its slot.
    if (gm->isLastType(bubble)) return;
    bubble->changeTo(gm->randomBubbleType(false));
}

// Sound, clip and font react to crossing the limit, not to each update. Going from 6 to 5 sets
// them off, going on to 4 changes just the number, and rising to 8 brings the normal font back.
void Emitter::updateShoot(int shown) {
    if (shown > kLowShots && lowShots_) {
        if (countLabel_) countLabel_->setFontFile(kFont);
        lowShots_ = false;
    } else if (shown <= kLowShots && !lowShots_) {
        SoundManager::getInstance()->playSound(39);
        // Has to be set before tipShootLess(), whose end callback repeats the clip while this flag
        // is on.
        lowShots_ = true;
        tipShootLess();
        if (countLabel_) countLabel_->setFontFile(kLowFont);
    }
    if (countLabel_) countLabel_->setString(std::to_string(shown));
}

void Emitter::tipShootLess() {
    if (!csbEmitter_ || !csbEmitter_->isVisible() || inTip_) return;
    csbEmitter_->stopAllActions();
    // A layout without the clip ends it at once; that must not repeat it here and now.
    inTip_ = true;
    UITool::playAnimation(
        kLayout, "tip", csbEmitter_,
        [this] {
            // This is what loops the warning. It stops after the running clip once updateShoot()
            // or onReset() clears lowShots_, or when the layout is hidden.
            if (lowShots_ && !inTip_) tipShootLess();
        },
        false);
    inTip_ = false;
}

void Emitter::onUpdate(float dt) {
    if (tipTimer_ > 0.0f) tipTimer_ -= dt;
    if (tipTimer_ > 0.0f) return;
    // The pause counts from the start of the clip, not from its end, and starts over even without
    // an armature.
    tipTimer_ = kTipPause;
    if (dragonEmitter_) {
        dragonEmitter_->getAnimation()->setTimeScale(1.5f);
        dragonEmitter_->getAnimation()->fadeIn("tip", 0.1f, 3);
    }
}

void Emitter::returnBubbles() {
    Bubble* bubbles[3] = {bubbleOne_, bubbleTwo_, bubbleThree_};
    // Cleared before the bubbles go back, so the launcher no longer points at any bubble that is
    // already in the pool.
    bubbleOne_ = bubbleTwo_ = bubbleThree_ = nullptr;
    for (Bubble* bubble : bubbles) {
        if (bubble) bubble->returnToPool();
    }
}

void Emitter::onReset() {
    // The font has to be reset together with lowShots_. updateShoot() restores it just when that
    // flag is on, so a low font left here would stay for counts above five.
    if (countLabel_) countLabel_->setFontFile(kFont);
    returnBubbles();
    lowShots_ = false;
    shownCount_ = 1;
    tipTimer_ = kTipPause;
    state_ = -1;
}

void Emitter::doClear() {
    // The bubbles first: they sit in the armature's slot.
    returnBubbles();
    if (dragonEmitter_) {
        // Disposed first: the removal may be its last reference.
        dragonEmitter_->dispose();
        dragonEmitter_->removeFromParentAndCleanup(true);
        dragonEmitter_ = nullptr;
        // The slot node belongs to the armature just removed, so its pointer must go with it.
        slotNode_ = nullptr;
    }
}

void Emitter::onExit() {
    engine::Node::onExit();
    doClear();
}

void Emitter::onEmitterTouch(engine::ui::Widget* widget, engine::ui::Widget::TouchEventType type) {
    if (type == engine::ui::Widget::TouchEventType::Began) UITool::onTouchDown(widget);
    // A cancelled touch counts as a release as well; otherwise the widget would keep its pressed
    // look when the finger slides off it.
    if (type == engine::ui::Widget::TouchEventType::Ended || type == engine::ui::Widget::TouchEventType::Cancelled) {
        UITool::onTouchUp(widget);
    }
}

}  // namespace quorvane
