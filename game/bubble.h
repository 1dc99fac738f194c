#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <vector>

#include "core/root_object.h"
#include "engine/math.h"
#include "engine/node.h"
#include "game/grid2d.h"
#include "game/property.h"

namespace engine {
class MotionStreak;
class ParticleSystem;
class Sprite;
namespace skeletal {
class ArmatureDisplay;
}
}  // namespace engine

// The level editor's cell record.
struct BubbleData {
    int type = -1;
    int onType = -1;
    int x = 0;
    int y = 0;
};

namespace quorvane {

// The one node behind every bubble of a level: on the board, as a cover, in flight, in the
// launcher, in the cat's hand, on the aim line and falling. Bubbles are pooled; a fresh or
// returned bubble is reset by onClear. Borrow bubbles with RootObject::borrowObject<Bubble>()
// and give them back with returnToPool(); the pool owns them (see RootObject).
//
// What a bubble does when the board tells it (dock, pop, drop, break, fly, freeze, infect,
// eat, copy, work) runs as actions on the bubble itself and through the completion of its
// armature's animations, so a reset stops all of it: a bubble given back in the middle of a
// behaviour never acts on its next borrower's behalf.
class Bubble : public engine::Node, public RootObject {
public:
    // The bubble kinds. Level files name kinds by these numbers.
    enum Type : int {
        None = -1,
        Blue = 0,
        Green = 1,
        Red = 2,
        Yellow = 3,
        Violet = 4,
        Pink = 5,
        Gray = 6,
        Orange = 7,
        Ice = 8,
        Rainbow = 9,
        Fire = 10,
        Magic = 11,
        Witch = 12,
        Sprite = 13,
        Light = 14,
        Animal = 15,
        BlackHole = 16,
        Stone = 17,
        Cloud = 18,
        Make = 19,
        Bomb = 20,
        Bird = 21,
        Bat = 22,
        Add = 23,
        Viruses = 24,
        Wheel = 25,
        Discolor = 26,
        Thorn = 27,
        Wood1 = 28,
        Copy = 29,
        Star = 30,
        Empty = 31,
        Crystal = 32,
        Top = 33,
        Wood2 = 34,
        Wood3 = 35,
        Missile = 36,
        Chomper = 37,
        KittenRed = 38,
        KittenYellow = 39,
        KittenBlue = 40,
        GrandpaCat = 41,
        GrandmaCat = 42,
        Cobweb = 43,
        Firefly = 44,
        Shell = 45,
        Arrow = 46,
        HalfBlue = 47,
        HalfRed = 48,
        HalfYellow = 49,
        Cookie = 50,
    };
    static constexpr int kKindCount = 51;

    enum State : int {
        Clear = 0,
        Active = 2,
        Die = 4,
        Pop = 6,
        DelayPop = 7,
        Drop = 9,
        StageDone = 12,
        Fly = 13,
        Eaten = 15,
        Removable = 16,
        Dock = 17,
        Infect = 18,
        Freeze = 19,
        Break = 20,
    };

    // Action tags on a bubble, and the child tag of its infection particles.
    static constexpr int kSquashTag = 1;
    static constexpr int kShakeTag = 2;
    static constexpr int kGlideTag = 5;
    static constexpr int kInfectTag = 24;
    // Above the board: a bubble that flies, breaks off or pops by itself.
    static constexpr int kAboveBoardZ = 80000;
    // A shot advances this far per step, whatever the frame time.
    static constexpr float kStep = 18.4f;

    static const float R;                      // 36.8: radius of a bubble on the board
    static const float detectR;                // 9.2: radius of a shot, a launcher bubble and the aim probe
    static constexpr float kStill = 10000.0f;  // MoveRadian of a bubble that does not move

    // Public so that the pool can make bubbles; everyone else borrows them.
    Bubble();
    ~Bubble() override;

    QUORVANE_POOLED_CLASS(Bubble)

    QUORVANE_PROPERTY(Grid2D, grid2D_, Grid2D)
    QUORVANE_PROPERTY(float, moveRadian_, MoveRadian)
    QUORVANE_PROPERTY(float, r_, R)
    QUORVANE_PROPERTY(int, type_, Type)
    QUORVANE_PROPERTY(int, index_, Index)
    QUORVANE_PROPERTY(int, collisionCount_, CollisionCount)
    QUORVANE_PROPERTY(int, onType_, OnType)
    QUORVANE_PROPERTY(engine::Vec2, targetVec2_, TargetVec2)
    QUORVANE_PROPERTY(bool, popMark_, PopMark)
    QUORVANE_PROPERTY(bool, detectMark_, DetectMark)
    QUORVANE_PROPERTY(bool, linkMark_, LinkMark)
    QUORVANE_PROPERTY(bool, isLink_, IsLink)
    QUORVANE_PROPERTY(bool, isOpen_, IsOpen)
    QUORVANE_PROPERTY(int, hp_, Hp)
    QUORVANE_PROPERTY(bool, frozen_, Frozen)
    QUORVANE_PROPERTY(Bubble*, whatOn_, WhatOn)
    QUORVANE_PROPERTY(int, popOrder_, PopOrder)
    QUORVANE_PROPERTY(int, add_, Add)
    QUORVANE_PROPERTY(int, score_, Score)
    QUORVANE_PROPERTY(Bubble*, eatBubble_, EatBubble)
    QUORVANE_PROPERTY(ZDirection, dir_, Dir)

public:
    // The reset: `first` only right after construction, when nothing is there to tear down.
    // Otherwise it also takes down the sprite and armature, gives back the own cover, the
    // eaten bubble and the owned bubbles, removes the trail and leaves the parent.
    void onClear(bool first) override;
    void returnToPool() override { RootObject::returnToPool(); }
    bool init() override { return engine::Node::init(); }

    // --- kinds and covers ---------------------------------------------------------------
    // Sets the kind and builds its look from its bubble-info entry; with `reset` the bubble
    // is reset first. An armature the bubble shows already is disposed of first.
    void init(int type, bool reset);
    // Kind `type` for cell (x, y), with a cover of kind `on` unless it is -1.
    void init(int type, int x, int y, int on);
    // The editor's record: kind, the cover's kind (the cover is not built) and the cell.
    void init(const BubbleData& data);
    // Gives the bubble a cover of kind `on`: a bubble of its own, drawn as this one's child.
    void initOn(int on);
    // Drops the cover link; with `returnCover` the cover goes back to its pool first.
    void removeOn(bool returnCover);

    // The kind's entry of the bubble table (a null value outside 0 to 50).
    const rapidjson::Value& getBubbleConfig() const;
    // "%sBubble.png" of a kind 0 to 50.
    static std::string getBubbleRes(int kind);
    // The draw order a kind gives its bubble.
    static int getZOrder(int kind);

    bool isNormal() const { return isNormalType(type_); }
    static bool isNormalType(int kind) { return kind >= Blue && kind <= Gray; }
    bool isNone() const { return type_ == None; }
    bool isStar() const { return type_ == Star; }
    bool isCloud() const { return type_ == Cloud; }
    bool isWitch() const { return type_ == Witch; }
    bool isCrystal() const { return type_ == Crystal; }
    bool isBlackHole() const { return type_ == BlackHole; }
    bool isRainbow() const { return type_ == Rainbow; }
    bool isViruses() const { return type_ == Viruses; }
    bool isBird() const { return type_ == Bird; }
    bool isTop() const { return type_ == Top; }
    bool isIce() const { return type_ == Ice; }
    bool isChomper() const { return type_ == Chomper; }
    bool isLight() const { return type_ == Light; }
    bool isBomb() const { return type_ == Bomb; }
    bool isThorn() const { return type_ == Thorn; }
    bool isCopy() const { return type_ == Copy; }
    bool isSprite() const { return type_ == Sprite; }
    bool isWheel() const { return type_ == Wheel; }
    bool isKitten() const { return type_ >= KittenRed && type_ <= KittenBlue; }
    bool isWood() const { return type_ == Wood1 || type_ == Wood2 || type_ == Wood3; }
    // A Bird, or a Crystal without a cover: the aim line passes through these.
    bool isBreakable() const { return type_ == Bird || (type_ == Crystal && !whatOn_); }
    bool isCanBreakdown() const { return type_ == Crystal || type_ == Add; }
    // The colour under which the bubble joins a group; -1 for none.
    int realNormalType() const;
    // The colour a half cover carries; -1 without one.
    int onNormalType() const;

    Bubble* haveOn() const { return whatOn_; }
    bool isWhatOn(int kind) const { return whatOn_ && whatOn_->getType() == kind; }
    bool isIceOn() const { return isWhatOn(Ice); }
    bool isCloudOn() const { return isWhatOn(Cloud); }
    bool isWitchOn() const { return isWhatOn(Witch); }
    bool isCobwebOn() const { return isWhatOn(Cobweb); }
    bool isFireflyOn() const { return isWhatOn(Firefly); }
    bool isAnimalOn() const;
    bool isHalfOn() const;
    // No cover, a cover other than a Shell, or an open Shell.
    bool isShellOpen() const;
    // The cover lies on this bubble's own cell (it belongs to this bubble).
    bool isRealOn() const;
    // The witch cover holds b's kind as its colour. Only asked of a covered bubble.
    bool isSameWithWitch(const Bubble* b) const;
    // Whether this bubble joins b's group. Bubbles without a match colour never match; a half
    // cover lends its colour and is marked when that colour makes the match.
    bool isSameType(const Bubble* b);

    // --- placement and state ------------------------------------------------------------
    // Stores the cell in this bubble and in the covers it owns (those on its own cell).
    void updateGrid2D(const Grid2D& cell);
    void updateGrid2D(int x, int y) { updateGrid2D(Grid2D(x, y)); }
    // On the board: the cell on the chain, active, and the draw order of what shows on top.
    void doActive(const Grid2D& cell);

    int getState() const { return state_; }
    // An eaten or removable bubble never becomes active again.
    void setState(int state);
    bool isActive() const { return state_ == Active; }
    bool isDie() const { return state_ == Die; }
    bool canPop() const { return state_ == Pop; }
    bool canRemove() const { return state_ == Removable; }
    bool isInvalidGrid2D() const { return grid2D_ == Grid2D::INVALID; }

    // One contact with a jar of the physics world; true for the first four.
    bool doBox2dCollision();
    void doDropWater() {}
    // Takes n hit points when it has them; true while some are left.
    bool useHp(int n);
    void maskPopInfo(bool mark, int order) {
        popMark_ = mark;
        popOrder_ = order;
    }
    bool canEat() const { return eatBubble_ == nullptr; }

    // --- geometry (world space) ---------------------------------------------------------
    engine::Vec2 getWorldPosition() const;
    float distance(const Bubble* other) const;
    // The circles touch or overlap.
    bool isCollision(const Bubble* other) const;
    // The angle of this bubble seen from `other` while they overlap, else kStill.
    float collisionRadian(const Bubble* other) const;
    // The angle of this bubble seen from `other`, always.
    float countRadian(const Bubble* other) const;
    // Moves the trail ahead of the bubble, turns a flying firefly to face its way and keeps
    // the fire tail on it.
    void setPosition(const engine::Vec2& position) override { setPosition(position.x, position.y); }
    void setPosition(float x, float y);

    // --- animations ---------------------------------------------------------------------
    // Plays the animation object `name` of the entry (its own name, time scale, fade, play
    // count, scale and particles). False when nothing could be played.
    bool changeAnim(const std::string& name, const rapidjson::Value& entry, bool fade);
    bool playFadeIn(const std::string& name, float timeScale, int loop, float fadeTime);
    bool play(const std::string& name, float timeScale, int loop);
    void playIdle();
    // The armature finished an animation.
    void animListener(const std::string& name);
    void animLoopListener(const std::string&) {}
    engine::skeletal::ArmatureDisplay* getArmature() const { return armature_; }
    engine::Sprite* getSprite() const { return sprite_; }
    engine::MotionStreak* getTrail() const { return trail_; }
    engine::ParticleSystem* getFireTail() const { return fireTail_; }

    // --- motion -------------------------------------------------------------------------
    // One step of kStep along MoveRadian; the frame time is not used.
    void move(float dt);
    // A new direction of flight, after a rebound.
    void reflax(float radian);
    // A trail behind a shot (a fire tail for a Fire ball), in the bubble's parent.
    void addTailing();
    void removeTailing(engine::Node* unused = nullptr);
    void moveToGrid2D(const Grid2D& cell, float unused);
    void moveToPosition(const engine::Vec2& position, float unused);
    void doShake(const engine::Vec2& offset, float delay);
    void playShake(float amount);
    // Turns to `degrees` in 0.5 s; -1 turns an arrow to its next stop.
    void doRotate(float degrees);

    // --- behaviours ---------------------------------------------------------------------
    void doDock(engine::Node* board, bool halo);
    void doDrop(float delay, engine::Node* node);
    void doBreak(float unused, engine::Node* node, int z);
    void doFlyTo(const engine::Vec2& position, float seconds);
    // Answers the flight time.
    float doFlyTo(const Bubble* target);
    void doFly(engine::Node* node);
    void eatBubble(Bubble* b);
    // A chomper's turn: true when it swallows.
    bool doEat();
    void doFrozen(float a, float b);
    void delayChange(int kind, float seconds);
    void doDie(float seconds);
    void doPopEffect(float seconds);
    void doSelfPopEffect();
    void doPop(float, float) { setState(Pop); }
    void delayPop(float seconds);
    void doInfect();
    // Turns into another kind without a reset.
    void changeTo(int kind);
    void doCopy(const Bubble* b);
    void changeColor(int colour);
    // A work-cycle turn: true when a maker makes.
    bool doWork();
    void doClose();
    void doOpen();
    void initAdd(int n);
    float popDelayTime() const { return 0.1f + 0.07f * static_cast<float>(popOrder_); }
    void removeEatBubble(Bubble* b);
    void infectBubble(Bubble*) {}

private:
    void removeArmature();
    void removeSprite();
    // Runs `call` after `seconds` as an action of this bubble.
    void after(float seconds, std::function<void()> call);

    int state_ = Clear;
    engine::Sprite* sprite_ = nullptr;                      // a child; null until a "frame" kind
    engine::skeletal::ArmatureDisplay* armature_ = nullptr;  // a child; null until a "dragon" kind
    engine::MotionStreak* trail_ = nullptr;                 // retained; in the parent
    engine::ParticleSystem* fireTail_ = nullptr;            // retained; in the parent
    std::vector<Bubble*> ownBubbles_;                       // returned with this bubble
};

}  // namespace quorvane
