#pragma once

#include <functional>
#include <string>

#include "engine/math.h"

namespace quorvane::play {

// The part of `glimwick play`'s player that follows a tutorial guide as a person would: while
// the guide's overlay holds the level it reads the current step and does what the step points
// at, through the touch path: an aimed shot at the board cell the finger points at, a tap on the
// node (the launcher, a prop slot) or the spot the finger points at, or, with nothing pointed
// at, a tap on the dialog.
class GuidePlayer {
public:
    struct Hooks {
        std::function<void()> step;                   // runs one frame of the game
        std::function<void(const std::string&)> say;  // prints one line of the run
        // A touch of the guide player has shot: the bubble's colour and where it was aimed.
        std::function<void(int colour, const std::string& aim)> shotFired;
    };
    // Tries on one step before the player stops following it (the run then shows the stall).
    static constexpr int kTries = 3;
    // Frames the success screen gets, after a won level, to advance the guide once more.
    static constexpr int kAfterResultFrames = 60 * 20;

    GuidePlayer(int touchId, Hooks hooks);

    // True when a guide's overlay holds the level: the player has then acted on the step or let
    // one frame pass, and the caller's own player does nothing this turn. `boardReady`: the board
    // takes a shot now.
    bool follow(bool boardReady);
    // After the level's result: a won level's success screen gives a prop guide its last
    // advance, so the frames run on until the guide has finished (bounded). A lost level leaves
    // the guide to start again with the next attempt.
    void afterResult(bool won);

private:
    // A press and a release at the point, in one frame (a tap) or a frame apart (a shot: the
    // board aims at the press). A shot that leaves the cat is handed to shotFired.
    void touch(const engine::Vec2& at, bool held, const std::string& aim);
    // Reports a guide that has left since the last look.
    void noteFinished();
    // Steps until `done` answers true or `frames` have passed; whether it did.
    bool waitFor(const std::function<bool()>& done, int frames);

    int touchId_;
    Hooks hooks_;
    int watchedId_ = -1;  // the guide seen running, -1 none
    std::string watchedKey_;
    int triedId_ = -1;  // the step acted on last, and how often
    int triedStep_ = -1;
    int tries_ = 0;
};

}  // namespace quorvane::play
