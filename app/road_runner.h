#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorvane {
class BaseUI;
class FarmUI;
}  // namespace quorvane

namespace quorvane::play {

class TouchPlayer;

// The part of `glimwick play`'s player that walks the farm hub as a person would between
// levels: it reaches the hub, watches its crowns being collected, takes each pop-up's way out
// (a small table of the buttons that take or close them, with what each take granted), waits
// until the hub rests, and opens a level's start screen through the hub's Start button or, for
// another level, as a level button of the map would. On the road it also answers the hub's
// tips once a visit: the button of a tip shown is tapped and its pop-up taken.
class HubPlayer {
public:
    struct Hooks {
        std::function<void()> step;                   // runs one frame of the game
        std::function<void(const std::string&)> say;  // prints one line of the run
        std::function<bool()> outOfFrames;            // the run's frame limit has passed
    };
    // The longest the hub may take to come to rest, a pop-up to close or a screen to open.
    static constexpr int kWaitFrames = 60 * 120;
    static constexpr int kTips = 2;  // the daily reward's and the lucky draw's

    enum class Rest {
        Idle,         // the hub takes touches with nothing animating and nothing queued
        StartScreen,  // a level start screen over the hub takes touches
        Stuck,        // neither came within kWaitFrames (or the run's frames ran out)
    };

    HubPlayer(TouchPlayer& player, Hooks hooks);

    // Waits for the hub to stand in the scene, bringing the player there from the title when
    // the title waits: a returning player's tap, or the change of place the game's own screens
    // make when the title would start level 1. False when the hub did not come.
    bool reachHub();
    // Takes the hub's pop-ups and reports its crowns until it rests; "hub idle: ..." when idle.
    Rest settle();
    // The start screen of the level, taking touches: the one already open over the hub, or one
    // opened from the resting hub. Null when none could be opened.
    BaseUI* startScreen(int level);
    // Closes the start screen over the hub with its Exit button and lets the hub rest again;
    // StartScreen when the screen stays (its guide holds it).
    Rest closeStartScreen();

    // The hub on the scene's stack, or null.
    static FarmUI* hub();
    // The hub is on top, takes touches, nothing animates on it and nothing waits in the queue.
    static bool isIdle();
    // The level a start screen was opened for, or 0.
    static int startLevel(const BaseUI* screen);
    // The crown box's text on the hub ("a/b"), "?" without one.
    static std::string boxText();

    // Each crown that was waiting when the hub was reached is reported once it is collected.
    void watchCrowns();
    // Told before a screen is pushed: crowns collected and grants made by then are noted before
    // the screen (the item pop-up takes the grants as it enters); the hub's push starts a visit.
    void beforeShown(int flag);
    // The road's player taps the lottery and daily buttons while their tips show, once a visit.
    void answerTips(bool on) { tips_ = on; }

private:
    // Taps the pop-up's way out and waits for it to go; false when it cannot be taken now.
    bool takeWayOut(BaseUI* popup);
    // The start screen's Exit, and the wait for it to go; false when it stays.
    bool leaveStartScreen(BaseUI* screen);
    // While the road answers tips: true when the hub is not to be left yet, because its tips
    // have not been drawn since it came, or because the start screen over it hides a tip not
    // answered (it is closed) or a tip shown on the idle hub was just tapped.
    bool tipsWait(FarmUI* farm, BaseUI* top);
    // The first tip shown and not answered on this visit, -1 none; the hidden ones are told once.
    int shownTip(FarmUI* farm);
    // Grants made since the take began, as the item pop-up will show them.
    void noteGrants();
    bool waitFor(const std::function<bool()>& done, int frames);
    void say(const char* format, ...) __attribute__((format(printf, 2, 3)));

    TouchPlayer& player_;
    Hooks hooks_;
    std::vector<int> crowns_;  // levels whose crown waited when the hub was reached
    bool tips_ = false;
    bool answered_[kTips] = {};  // on this visit: tapped, or its pop-up came up by itself
    bool toldHidden_ = false;
    uint64_t visitFrame_ = 0;   // the frame the hub was pushed
    bool taking_ = false;       // a take's tap is on its way: its grants are collected
    size_t itemsSeen_ = 0;      // of the game manager's granted item list
    std::vector<std::string> grants_;
};

}  // namespace quorvane::play
