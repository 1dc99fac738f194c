#pragma once

#include "core/root_object.h"
#include "engine/math.h"
#include "engine/node.h"
#include "game/grid2d.h"
#include "game/property.h"

namespace quorvane {

// The one node behind every bubble of a level: on the board, as a cover, in flight, in the
// launcher, in the cat's hand, on the aim line and falling. Bubbles are pooled; a fresh or
// returned bubble is reset by onClear. Borrow bubbles with RootObject::borrowObject<Bubble>()
// and give them back with returnToPool(); the pool owns them (see RootObject).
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
    // Otherwise it also gives back the own cover and the eaten bubble and leaves the parent.
    void onClear(bool first) override;
    void returnToPool() override { RootObject::returnToPool(); }

    // --- kinds and covers ---------------------------------------------------------------
    // Sets the kind; with `reset` the bubble is reset first.
    void init(int type, bool reset);
    // Kind `type` for cell (x, y), with a cover of kind `on` unless it is -1.
    void init(int type, int x, int y, int on);
    // Gives the bubble a cover of kind `on`: a bubble of its own, drawn as this one's child.
    void initOn(int on);
    // Drops the cover link; with `returnCover` the cover goes back to its pool first.
    void removeOn(bool returnCover);

    Bubble* haveOn() const { return whatOn_; }
    bool isWhatOn(int kind) const { return whatOn_ && whatOn_->getType() == kind; }
    bool isAnimalOn() const;
    bool isWitchOn() const { return isWhatOn(Witch); }
    bool isCloudOn() const { return isWhatOn(Cloud); }
    bool isNormal() const { return type_ >= 0 && type_ < 7; }
    bool isNone() const { return type_ == None; }
    bool isStar() const { return type_ == Star; }
    bool isSprite() const { return type_ == Sprite; }
    // A Bird, or a Crystal without a cover: the aim line passes through these.
    bool isBreakable() const;

    // The draw order a kind gives its bubble.
    static int getZOrder(int kind);

    // Open or close a Shell cover.
    void doOpen();
    void doClose();
    // Turns an Arrow cover to `degrees` in 0.5 s; -1 turns it to its next stop.
    void doRotate(float degrees);

    // --- placement and state ------------------------------------------------------------
    // Stores the cell in this bubble and in every bubble riding on it.
    void updateGrid2D(const Grid2D& cell);
    void updateGrid2D(int x, int y) { updateGrid2D(Grid2D(x, y)); }

    int getState() const { return state_; }
    // An eaten or removable bubble never becomes active again.
    void setState(int state);
    bool isActive() const { return state_ == Active; }

    // --- geometry (world space) ---------------------------------------------------------
    engine::Vec2 getWorldPosition() const;
    float distance(const Bubble* other) const;
    // The circles touch or overlap.
    bool isCollision(const Bubble* other) const;
    // The angle of this bubble seen from `other` while they overlap, else kStill.
    float collisionRadian(const Bubble* other) const;
    // The angle of this bubble seen from `other`, always.
    float countRadian(const Bubble* other) const;

private:
    int state_ = Clear;
};

}  // namespace quorvane
