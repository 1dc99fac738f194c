// What a single bubble does when the board tells it: its animations, its motion and its timed
// behaviours. Every pause is an action of the bubble, so its reset stops what is pending.
#include <algorithm>
#include <cmath>

#include "data/json_tool.h"
#include "data/local_data.h"
#include "engine/actions.h"
#include "engine/event_dispatcher.h"
#include "engine/motion_streak.h"
#include "engine/particle_system.h"
#include "engine/skeletal_factory.h"
#include "engine/sprite.h"
#include "game/bubble.h"
#include "game/bubble_kinds.h"
#include "game/game_manager.h"
#include "game/random_fraction.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {

namespace names = bubble_kinds;
using engine::skeletal::ArmatureDisplay;

// Answers a null value instead of failing when the value is no object or lacks the member, so
// lookups can be nested, as changeAnim does for the particle file.
const rapidjson::Value& memberOf(const rapidjson::Value& value, const char* name) {
    if (value.IsObject()) {
        const auto it = value.FindMember(name);
        if (it != value.MemberEnd()) return it->value;
    }
    return LocalData::nullValue();
}

void playSound(int number) { SoundManager::getInstance()->playSound(number); }

engine::Vec2 cellPosition(const Grid2D& cell) { return GameManager::getInstance()->convertToPosition(cell, false); }

}  // namespace

// The sequence has no tag, so stopping a shake, squash or glide by tag leaves it pending, while
// stopAllActions drops it. Several calls may wait side by side, each with its own delay.
void Bubble::after(float seconds, std::function<void()> call) {
    runAction(engine::Sequence::create({engine::DelayTime::create(seconds), engine::CallFunc::create(std::move(call))}));
}

// --- animations -------------------------------------------------------------------------------

bool Bubble::changeAnim(const std::string& name, const rapidjson::Value& entry, bool fade) {
    if (!armature_) return false;
    const rapidjson::Value& object = memberOf(entry, name.c_str());
    // An entry without this object still plays: the animation is then called `name` itself, at
    // time scale 1, scale 1 and loop -1.
    const std::string animation = JsonTool::GetString(object, "name", name);
    const float timeScale = JsonTool::GetFloat(object, "timeScale", 1.0f);
    const float fadeTime = JsonTool::GetFloat(object, "fadeTime", 0.02f);
    const int loop = JsonTool::GetInt(object, "loop", -1);
    const std::string particles = JsonTool::GetString(memberOf(object, "plist"), "file", "");
    if (!particles.empty()) {
        // The particles are added before the animation is tried, so they appear even when this
        // method ends up answering false.
        if (engine::ParticleSystem* system = UITool::createPsq(particles, true)) addChild(system, 2000);
    }
    // The scale comes from the animation's own object, not from the entry: an entry scale of 0.8
    // gives way to 1 unless the object repeats it.
    armature_->setScale(JsonTool::GetFloat(object, "scale", 1.0f));
    if (fade) return playFadeIn(animation, timeScale, loop, fadeTime);
    armature_->getAnimation()->setTimeScale(timeScale);
    return armature_->getAnimation()->play(animation, loop) != nullptr;
}

bool Bubble::playFadeIn(const std::string& name, float timeScale, int loop, float fadeTime) {
    if (!armature_) return false;
    engine::skeletal::Animation* animation = armature_->getAnimation();
    // The previous animation is stopped before the new one fades in. A fresh armature may have no
    // last name, hence the check.
    const std::string last = animation->getLastAnimationName();
    if (!last.empty()) animation->stop(last);
    animation->setTimeScale(timeScale);
    return animation->fadeIn(name, fadeTime, loop, 0, std::string(), engine::skeletal::FadeOutMode::SameLayerAndGroup) !=
           nullptr;
}

bool Bubble::play(const std::string& name, float timeScale, int loop) {
    if (!armature_) return false;
    armature_->getAnimation()->setTimeScale(timeScale);
    return armature_->getAnimation()->play(name, loop) != nullptr;
}

void Bubble::playIdle() {
    if (!armature_) return;
    const rapidjson::Value& entry = getBubbleConfig();
    armature_->setScale(JsonTool::GetFloat(entry, "scale", 1.0f));
    const rapidjson::Value& idle = memberOf(entry, names::kIdle);
    // The entry can describe idling in three ways: no object plays the plain idle animation, a
    // list under "name" draws one at random, and anything else goes through changeAnim.
    if (!idle.IsObject()) {
        play(names::kIdle, 1.0f, -1);
        return;
    }
    const rapidjson::Value& choices = memberOf(idle, "name");
    if (choices.IsArray()) {
        if (choices.Empty()) return;
        const rapidjson::Value& pick = choices[static_cast<rapidjson::SizeType>(randomIndex(static_cast<int>(choices.Size())))];
        // A choice plays once unless it says otherwise. Its end reaches animListener, which calls
        // playIdle again for an active bubble, and that draws the next choice.
        playFadeIn(JsonTool::GetString(pick, "name", names::kIdle), JsonTool::GetFloat(pick, "timeScale", 1.0f),
                   JsonTool::GetInt(pick, "loop", 1), 0.02f);
        // The scale is shared by the whole list and read from the idle object, so it replaces the
        // entry's scale set above.
        armature_->setScale(JsonTool::GetFloat(idle, "scale", 1.0f));
        return;
    }
    changeAnim(names::kIdle, entry, JsonTool::GetBool(idle, "fade", true));
}

// Turns the end of an animation into the next step of a behaviour. Names that finish something are
// tested first; what remains goes back to idling, and just for an active bubble, so one that is
// dropping or flying is not interrupted.
void Bubble::animListener(const std::string& name) {
    if (name == names::kDie) {
        // doSelfPopEffect relies on this to finish the bubble, as it sets no timer for the end of
        // the animation.
        setState(Removable);
    } else if (name == names::kCopy || name == names::kWork || name == names::kMake || name == names::kEatIn) {
        // A colour keeps only its sprite once the change has played.
        if (type_ > Gray) {
            playIdle();
        } else {
            removeArmature();
        }
    } else if (std::find(std::begin(names::kEatToward), std::end(names::kEatToward), name) !=
               std::end(names::kEatToward)) {
        changeAnim(names::kIdleEat, getBubbleConfig(), false);
    } else if (name == names::kBreak) {
        // doBreak waits in the Break state for this.
        setState(StageDone);
    } else if (name == names::kClose) {
        changeAnim(names::kIdleClose, getBubbleConfig(), false);
    } else if (name == names::kOpen) {
        changeAnim(names::kIdle, getBubbleConfig(), false);
    } else if (state_ == Active) {
        playIdle();
    }
}

// --- motion -----------------------------------------------------------------------------------

void Bubble::move(float) {
    // kStill is a marker, not an angle; without the check its cosine and sine would make a resting
    // bubble drift.
    if (moveRadian_ == kStill) return;
    const engine::Vec2 p = getPosition();
    // At radian 0 this adds 18.4 to x, at a quarter turn 18.4 to y. Going through setPosition
    // keeps the trail and the fire tail with the bubble.
    setPosition(p.x + kStep * std::cos(moveRadian_), p.y + kStep * std::sin(moveRadian_));
}

void Bubble::reflax(float radian) {
    moveRadian_ = radian;
    // The factor turns radians into degrees, so a quarter turn of about 1.5708 becomes 90.
    setRotation(radian * 57.29578f);
    // A Fire ball gets a new tail so that the old flames burn out along the earlier path. A streak
    // can stay, because setPosition places it by the new moveRadian_.
    if (type_ == Fire) {
        removeTailing();
        addTailing();
    }
}

void Bubble::addTailing() {
    engine::Node* parent = getParent();
    // The trail is a sibling of the bubble, not a child, so without a parent there is nowhere to
    // put it.
    if (!parent) return;
    // Each field holds one retained object, so the old one has to be released before its pointer
    // is overwritten.
    removeTailing();
    if (type_ == Fire) {
        fireTail_ = UITool::createPsq(names::kFireTailFile, false);
        if (!fireTail_) return;
        // The bubble keeps its own reference besides the parent's, so the pointer stays valid if
        // the tail leaves the parent first. removeTailing releases it.
        fireTail_->retain();
        // With Free positioning the flames already emitted stay where they are while the emitter
        // moves on, which draws the tail.
        fireTail_->setPositionType(engine::ParticleSystem::PositionType::Free);
        fireTail_->setScale(3.0f);
        fireTail_->setPosition(getPosition());
        parent->addChild(fireTail_, 20000);
        return;
    }
    trail_ = engine::MotionStreak::create(0.1f, 1.0f, 60.0f, engine::Color3B(255, 255, 255), names::kTrailTexture);
    if (!trail_) return;
    trail_->retain();
    trail_->setPosition(getPosition());
    // 15000 is below the 20000 of a plain bubble, so the streak runs behind the bubbles.
    parent->addChild(trail_, 15000);
}

void Bubble::removeTailing(engine::Node*) {
    if (trail_) {
        engine::MotionStreak* trail = trail_;
        trail_ = nullptr;
        trail->removeFromParentAndCleanup(true);
        trail->release();
    }
    if (fireTail_) {
        engine::ParticleSystem* tail = fireTail_;
        fireTail_ = nullptr;
        // The flames already out burn down where they are.
        tail->setDuration(0.1f);
        // The tail stays in the parent and removes itself once its last particles are gone; this
        // bubble gives up just its own reference.
        tail->setRemoveWhenFinished(true);
        tail->release();
    }
}

void Bubble::moveToGrid2D(const Grid2D& cell, float) {
    // The cell changes at once while the node needs 0.3 s to arrive, so getGrid2D already names
    // the destination during the move.
    updateGrid2D(cell);
    // A shake and a docking glide both move towards points fixed when they began. Left running,
    // they would pull the bubble back to its old cell.
    stopActionByTag(kShakeTag);
    stopActionByTag(kGlideTag);
    runAction(engine::MoveTo::create(0.3f, cellPosition(cell)));
}

void Bubble::moveToPosition(const engine::Vec2& position, float) {
    stopActionByTag(kShakeTag);
    stopActionByTag(kGlideTag);
    runAction(engine::MoveTo::create(0.3f, position));
}

void Bubble::doShake(const engine::Vec2& offset, float delay) {
    // A shake already running, or still waiting for its delay, is kept and the new request is
    // dropped.
    if (getActionByTag(kShakeTag)) return;
    // The rest point comes from the cell, not from the current position, so the bubble ends in its
    // cell even if it was displaced when the shake began. With an offset of (10, 0) it goes 10
    // out, back, 3 out and back, in 0.65 s after the delay.
    const engine::Vec2 p = cellPosition(grid2D_);
    engine::Action* shake = engine::Sequence::create({
        engine::DelayTime::create(delay),
        engine::MoveTo::create(0.15f, p + offset),
        engine::MoveTo::create(0.15f, p),
        engine::MoveTo::create(0.15f, p + offset * 0.3f),
        engine::MoveTo::create(0.2f, p),
    });
    shake->setTag(kShakeTag);
    runAction(shake);
}

void Bubble::playShake(float a) {
    // A running squash is replaced rather than kept. That leaves no lasting distortion, since the
    // new one ends at scale 1 in both directions.
    stopActionByTag(kSquashTag);
    engine::Action* squash = engine::Sequence::create({
        engine::ScaleTo::create(0.1f, 1.0f + a, 1.0f - a),
        engine::ScaleTo::create(0.1f, 1.0f, 1.0f),
        engine::ScaleTo::create(0.1f, 1.0f - a, 1.0f + a),
        engine::ScaleTo::create(0.1f, 1.0f, 1.0f),
    });
    squash->setTag(kSquashTag);
    runAction(squash);
}

void Bubble::doRotate(float degrees) {
    float target = degrees;
    if (degrees == -1.0f) {
        const float r = GameManager::getInstance()->formatDegrees360(getRotation());
        // A stop already reached counts as the start of the next range: 200 turns to 240, and
        // exactly 240 turns on to 300.
        if (r >= 0.0f && r < 180.0f) {
            target = 180.0f;
        } else if (r >= 180.0f && r < 240.0f) {
            target = 240.0f;
        } else if (r >= 240.0f && r < 300.0f) {
            target = 300.0f;
        } else if (r >= 300.0f && r < 360.0f) {
            target = 360.0f;
        } else {
            // A value outside 0 up to but not including 360 is put back to 0, from where the first
            // stop is 180.
            setRotation(0.0f);
            target = 180.0f;
        }
    }
    runAction(engine::EaseBackOut::create(engine::RotateTo::create(0.5f, target)));
}

// --- behaviours -------------------------------------------------------------------------------

void Bubble::doDock(engine::Node* board, bool halo) {
    setState(Dock);
    // The trail sits in the current parent, so it is taken down before the bubble changes to the
    // board.
    removeTailing();
    if (board) UITool::changeParent(this, board);
    r_ = R;
    // The target comes from grid2D_, so the cell has to be stored before docking.
    const engine::Vec2 p = cellPosition(grid2D_);
    engine::Action* glide = engine::MoveTo::create(0.1f, p);
    // The tag lets moveToGrid2D and moveToPosition cancel the glide if the board moves the bubble
    // before it has settled.
    glide->setTag(kGlideTag);
    runAction(glide);
    stopActionByTag(kSquashTag);
    engine::Action* squash = engine::Sequence::create({
        engine::ScaleTo::create(0.1f, 1.1f, 0.9f),
        engine::ScaleTo::create(0.1f, 1.0f, 1.0f),
        engine::ScaleTo::create(0.1f, 0.9f, 1.1f),
        engine::ScaleTo::create(0.1f, 1.0f, 1.0f),
    });
    squash->setTag(kSquashTag);
    runAction(squash);
    setRotation(0.0f);

    // The halo is the board's: it goes by itself, whatever becomes of the bubble meanwhile.
    ArmatureDisplay* ring = board ? engine::skeletal::Factory::getInstance()->buildArmatureDisplay(names::kHaloArmature)
                                  : nullptr;
    if (ring) {
        board->addChild(ring, getLocalZOrder());
        ring->setPosition(p);
        ring->getAnimation()->play(names::kDie, 1);
        // The closure holds the ring and not this bubble, so it still works after the bubble has
        // been reset.
        const auto removeRing = [ring] {
            ring->dispose();
            ring->removeFromParentAndCleanup(true);
        };
        // With halo the ring goes after a fixed 0.5 s, otherwise when its animation completes.
        if (halo) {
            ring->runAction(
                engine::Sequence::create({engine::DelayTime::create(0.5f), engine::CallFunc::create(removeRing)}));
        } else {
            ring->getEventDispatcher()->setEnabled(true);
            ring->addEventListener(engine::skeletal::EventObject::kComplete,
                                   [removeRing](const engine::skeletal::EventObject&) { removeRing(); });
        }
    }
    // The bubble stays in Dock for 0.5 s with the halo, or for the 0.1 s of the glide without it.
    // If it is eaten before then, setState refuses the change.
    after(halo ? 0.5f : 0.1f, [this] { setState(Active); });
}

void Bubble::doDrop(float delay, engine::Node* node) {
    setState(Drop);
    // These kinds break off at once, above the board, and the delay is not used for them.
    if (isKitten() || type_ == GrandpaCat) {
        doBreak(0.0f, node, kAboveBoardZ);
        return;
    }
    after(delay, [this] { setState(Active); });
}

void Bubble::doBreak(float, engine::Node* node, int z) {
    // The state is set first, because the failure case below must be able to replace it with
    // StageDone. Normally StageDone comes from animListener at the end of the animation.
    setState(Break);
    if (node) {
        UITool::changeParent(this, node);
        setLocalZOrder(z);
    }
    // Without its animation the bubble would wait for ever; it is done at once instead.
    if (!changeAnim(names::kBreak, getBubbleConfig(), false)) setState(StageDone);
}

void Bubble::doFlyTo(const engine::Vec2& position, float seconds) {
    setState(Fly);
    changeAnim(names::kFly, getBubbleConfig(), false);
    // The end of the movement makes the bubble removable, not the end of the animation, so a
    // bubble without an armature finishes its flight too.
    runAction(engine::Sequence::create({engine::EaseSineInOut::create(engine::MoveTo::create(seconds, position)),
                                        engine::CallFunc::create([this] { setState(Removable); })}));
    setLocalZOrder(kAboveBoardZ);
}

float Bubble::doFlyTo(const Bubble* target) {
    setState(Fly);
    changeAnim(names::kFly, getBubbleConfig(), false);
    // The position is taken in the target's parent space and used in this bubble's, so the two
    // need the same parent space.
    const engine::Vec2 to = target->getPosition();
    // A distance of 600 gives 600 / 1200 * 4 = 2 s. Below 90 the quotient would drop under 0.3 s,
    // and the lower bound applies.
    const float t = std::max(0.3f, getPosition().distance(to) / 1200.0f * 4.0f);
    runAction(engine::Sequence::create({engine::EaseSineInOut::create(engine::JumpTo::create(t, to, 150.0f, 1)),
                                        engine::CallFunc::create([this] { setState(Removable); })}));
    setLocalZOrder(kAboveBoardZ);
    return t;
}

void Bubble::doFly(engine::Node* node) {
    setState(Fly);
    changeAnim(names::kFly, getBubbleConfig(), false);
    const engine::Vec2 w = getWorldPosition();
    // The goal lies at world height 2000, shifted sideways from the bubble: a fraction of 0.5 goes
    // straight up, 0.75 shifts it 200 to the right.
    const engine::Vec2 target(w.x + (2.0f * static_cast<float>(randomFraction()) - 1.0f) * 400.0f, 2000.0f);
    const float d = w.distance(target);
    if (node) UITool::changeParent(this, node);
    // The conversion has to follow the change of parent, as the action moves the bubble in the
    // space of its new parent.
    const engine::Vec2 local = getParent() ? getParent()->convertToNodeSpace(target) : target;
    runAction(engine::Sequence::create(
        {engine::EaseSineIn::create(engine::JumpTo::create(d / 1200.0f * 2.0f, local, -d / 2.0f, 1)),
         engine::CallFunc::create([this] { setState(Removable); })}));
    setLocalZOrder(kAboveBoardZ);
}

void Bubble::eatBubble(Bubble* b) {
    if (!b) return;
    eatBubble_ = b;
    // From now on setState refuses Active, so a docking or dropping timer of the eaten bubble
    // cannot bring it back.
    b->setState(Eaten);
    const int direction = static_cast<int>(GameManager::getInstance()->checkDirection(b->getGrid2D(), grid2D_));
    // A direction outside 0 to 5 falls back to the first animation, so the table is not read past
    // its end.
    const char* animation = direction >= 0 && direction < 6 ? names::kEatToward[direction] : names::kEatToward[0];
    play(animation, 1.5f, 1);
    after(0.5f, [this] {
        // The link is read again rather than captured, because doEat or a reset may have given the
        // bubble back within the half second.
        Bubble* eaten = eatBubble_;
        engine::skeletal::Armature* body = armature_ ? armature_->getArmature() : nullptr;
        engine::skeletal::Slot* mouth = body ? body->getSlot(names::kSlotBubble) : nullptr;
        // Without a mouth to hang it in, the eaten bubble stays where it is, still in the Eaten
        // state, and doEat can finish it all the same.
        if (!eaten || !mouth || !mouth->getDisplayNode()) return;
        UITool::changeParent(eaten, mouth->getDisplayNode());
        eaten->runAction(engine::Sequence::create(
            {engine::ScaleTo::create(0.1f, 0.8f), engine::MoveTo::create(0.1f, engine::Vec2(20.0f, 15.0f))}));
    });
}

bool Bubble::doEat() {
    if (!eatBubble_) return false;
    // Swallowing takes two turns. The first finds Eaten, changes it to Removable and answers
    // false; the next gets here, returns the bubble and answers true. Testing Removable first
    // keeps one call from doing both.
    if (eatBubble_->getState() == Removable) {
        Bubble* eaten = eatBubble_;
        eatBubble_ = nullptr;
        eaten->returnToPool();
        changeAnim(names::kEatIn, getBubbleConfig(), false);
        return true;
    }
    if (eatBubble_->getState() == Eaten) eatBubble_->setState(Removable);
    return false;
}

void Bubble::doFrozen(float a, float b) {
    setState(Freeze);
    playSound(44);
    after(a, [this] {
        if (sprite_) sprite_->runAction(engine::FadeTo::create(0.1f, 0));
        if (type_ != Ice) {
            // No reset here: it would stop all actions, including the timer for b that ends the
            // freezing, and take the bubble out of its parent.
            init(Ice, false);
            frozen_ = true;
        }
        // The end of this animation already makes the bubble removable through animListener; the
        // timer below does so even if nothing could be played.
        play(names::kDie, 1.0f, 1);
        removeOn(true);
    });
    after(b, [this] { setState(Removable); });
}

void Bubble::delayChange(int kind, float seconds) {
    after(seconds, [this, kind] {
        // changeTo does not touch whatOn_, so the cover has to be given back separately.
        removeOn(true);
        changeTo(kind);
    });
}

void Bubble::doDie(float) { setState(Die); }

void Bubble::doPopEffect(float seconds) {
    setState(Pop);
    // No animation is started, so a timer stands in for the completion that ends doSelfPopEffect.
    after(seconds, [this] { setState(Removable); });
}

void Bubble::doSelfPopEffect() {
    setLocalZOrder(kAboveBoardZ);
    setState(Pop);
    after(0.1f, [this] {
        const rapidjson::Value& die = memberOf(getBubbleConfig(), names::kDie);
        if (!die.IsObject()) return;
        bool played = false;
        if (armature_) {
            armature_->setScale(JsonTool::GetFloat(die, "scale", 1.0f));
            // This calls play directly, so of the entry's object just the scale and time scale
            // count; a name or particles given there are not used.
            played = play(names::kDie, JsonTool::GetFloat(die, "timeScale", 1.0f), 1);
        }
        // Its end is what makes the bubble removable; without it the board would never settle.
        if (!played) setState(Removable);
    });
}

void Bubble::delayPop(float seconds) {
    setState(DelayPop);
    // canPop answers false during DelayPop, so the bubble counts as ready to pop when the timer
    // fires and not before.
    after(seconds, [this] { setState(Pop); });
}

void Bubble::doInfect() {
    playSound(49);
    setState(Infect);
    if (engine::ParticleSystem* particles = UITool::createPsq(names::kInfectFile, true)) {
        particles->setPositionType(engine::ParticleSystem::PositionType::Grouped);
        // The tag is how the reset finds the particles again, as no field points to them.
        addChild(particles, 1, kInfectTag);
    }
    // The kind changes at once, so group checks during the next 0.3 s already treat the bubble as
    // Viruses. Its look follows in changeTo.
    type_ = Viruses;
    if (sprite_) sprite_->runAction(engine::FadeIn::create(0.1f));
    after(0.3f, [this] {
        changeTo(Viruses);
        setState(Active);
    });
}

void Bubble::changeTo(int kind) {
    switch (kind) {
        case Blue:
        case Green:
        case Red:
        case Yellow:
        case Violet:
        case Pink:
        case Gray:
            // init reuses the sprite, so a fade still running on it would carry on over the new
            // colour.
            if (sprite_) sprite_->stopAllActions();
            init(kind, false);
            return;
        case Ice:
        case Rainbow:
        case Fire:
        case Light:
            playSound(25);
            init(kind, false);
            // These kinds lie above Gray, so when the flash ends animListener lets them idle
            // instead of removing the armature.
            play(names::kCopy, 1.0f, 1);
            return;
        case Bomb:
        case Add:
            // init takes down an old armature but not an old sprite, which would otherwise remain
            // visible beside a new armature.
            removeSprite();
            init(kind, false);
            return;
        case Viruses:
            playSound(49);
            removeSprite();
            init(kind, false);
            return;
        default:
            init(kind, false);
            return;
    }
}

void Bubble::doCopy(const Bubble* b) {
    if (!b) return;
    // The match colour is copied rather than b's kind, and a b without a colour from 0 to 6
    // changes nothing.
    const int colour = b->realNormalType();
    if (!isNormalType(colour)) return;
    playSound(48);
    // The copy flash plays over the new colour's sprite and goes when it ends (animListener),
    // so the colour's initialisation must not take it down.
    ArmatureDisplay* flash = armature_;
    if (flash) {
        // Raises the flash above the sprite, which is added at the default order.
        flash->setLocalZOrder(1);
        // This has to come before changeTo, because getBubbleConfig reads type_ and would then
        // give the colour's entry.
        changeAnim(names::kCopy, getBubbleConfig(), false);
    }
    armature_ = nullptr;
    changeTo(colour);
    // With no new armature the flash takes the field back, and animListener removes it at the end
    // since the kind is now a colour. Otherwise the flash is disposed of, which keeps one armature
    // per bubble.
    if (!armature_) {
        armature_ = flash;
    } else if (flash) {
        flash->dispose();
        flash->removeFromParentAndCleanup(true);
    }
}

void Bubble::changeColor(int colour) {
    // The colour is stored even without a sprite, since isSameWithWitch reads index_ and not the
    // picture.
    index_ = colour;
    if (!sprite_) return;
    playSound(28);
    if (!sprite_->setSpriteFrame(bubble_kinds::devilFrame(colour))) {
        sprite_->setSpriteFrame(static_cast<engine::SpriteFrame*>(nullptr));
    }
}

bool Bubble::doWork() {
    if (type_ == Wheel) {
        // A Wheel plays its turn but answers false, as it makes nothing.
        changeAnim(names::kWork, getBubbleConfig(), false);
        return false;
    }
    if (type_ != Make) return false;
    // index_ counts the turns. From -1 or 0 it goes to 1, then 2, then 3, which makes and falls
    // back to 0, so a maker makes on each third turn.
    index_ = index_ >= 0 && index_ <= 2 ? index_ + 1 : 1;
    const bool makes = index_ == 3;
    if (makes) index_ = 0;
    engine::skeletal::Armature* body = armature_ ? armature_->getArmature() : nullptr;
    // The slot shows the count after the wrap, so it holds 0, 1 or 2 and is back at 0 on the turn
    // that makes.
    if (engine::skeletal::Slot* water = body ? body->getSlot(names::kSlotWater) : nullptr) water->setDisplayIndex(index_);
    if (makes) changeAnim(names::kMake, getBubbleConfig(), false);
    return makes;
}

void Bubble::doClose() {
    // The flag changes before the animation plays, so isSameType treats the shell as closed from
    // this moment. When the animation ends, animListener goes on to the closed idle.
    isOpen_ = false;
    changeAnim(names::kClose, getBubbleConfig(), false);
}

void Bubble::doOpen() {
    // Likewise open at once, so the bubble beneath can match while the shell is still opening.
    isOpen_ = true;
    changeAnim(names::kOpen, getBubbleConfig(), false);
}

void Bubble::initAdd(int n) {
    add_ = n;
    int display = 0;
    // The slot's pictures are not in numerical order: 4 shows display 1, 5 shows 3 and 8 shows 2.
    // Other values, including the 3 set by the reset, show display 0.
    switch (n) {
        case 4:
            display = 1;
            break;
        case 5:
            display = 3;
            break;
        case 8:
            display = 2;
            break;
        default:
            display = 0;
            break;
    }
    // The slot exists once init has built the armature, so call init first; without it just add_
    // is stored.
    engine::skeletal::Armature* body = armature_ ? armature_->getArmature() : nullptr;
    if (engine::skeletal::Slot* num = body ? body->getSlot(names::kSlotNum) : nullptr) num->setDisplayIndex(display);
}

void Bubble::removeEatBubble(Bubble* b) {
    const auto it = std::find(ownBubbles_.begin(), ownBubbles_.end(), b);
    if (it == ownBubbles_.end()) return;
    // Taken off the list before it is returned, or this bubble's own reset would return it a
    // second time. A bubble that is not on the list is left alone.
    ownBubbles_.erase(it);
    b->returnToPool();
}

}  // namespace quorvane
