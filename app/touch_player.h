#pragma once

#include <functional>
#include <string>

#include "engine/math.h"
#include "game/grid2d.h"

namespace engine {
class Node;
}  // namespace engine

namespace quorvane {
class BaseUI;
class GameModel;
}  // namespace quorvane

namespace quorvane::play {

// Plays the game through the touch path as a finger would: every touch is queued on the
// director and delivered by the next frame, which `step` runs. The desktop player and the
// tests that walk a level's screens share it, so both shoot the same way.
class TouchPlayer {
public:
    static constexpr int kTouchId = 7;

    // `step` runs one frame (1/60 s); without one the director is stepped directly.
    explicit TouchPlayer(std::function<void()> step = {});

    // The aim line's origin in world space, or false without a cat.
    static bool aimOrigin(GameModel* board, engine::Vec2& origin);
    // The point of a drag at `degrees` from the aim line's origin (90 straight up).
    static engine::Vec2 aimPoint(const engine::Vec2& origin, float degrees);
    // What `drag` answers while the aim line marks no cell.
    static constexpr Grid2D kNoCell{-99, -99};

    // True when the board waits for a shot the player may aim now.
    static bool canShoot();

    void press(const engine::Vec2& origin, float degrees);
    // Drags to the angle and answers the cell the aim line marks for the shot to dock in.
    Grid2D drag(const engine::Vec2& origin, float degrees);
    // Lets go at the angle; true when the board took the shot.
    bool release(const engine::Vec2& origin, float degrees);

    struct Shot {
        bool fired = false;
        Grid2D landing = kNoCell;
        int colour = -1;  // the colour the cat held
    };
    // Press, drag and release at one angle: three frames.
    Shot shoot(float degrees);

    // A tap (began and ended in one frame) at a point in world space.
    void tap(const engine::Vec2& at);
    // Taps the named widget of `root` at its anchor; false when there is no such widget or it
    // is hidden.
    bool tapWidget(engine::Node* root, const std::string& name);
    // A finger put down at `from`, moved to `to` over `frames` frames and lifted there.
    void swipe(const engine::Vec2& from, const engine::Vec2& to, int frames);

private:
    void step();

    std::function<void()> step_;
};

// Opens the level start screen for a level as the farm hub does when the player picks it:
// the hub's place (scene flag 6) with the start screen alone on the stack, the continue flag
// clear. The screen, or null when it cannot be made.
BaseUI* openStartScreen(int level);

}  // namespace quorvane::play
