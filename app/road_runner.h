#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scene/ui_intent.h"

namespace quorvane {
class BaseUI;
class FarmUI;
class MapUI;
}  // namespace quorvane

namespace quorvane::play {

class TouchPlayer;

// The part of `glimwick play`'s player that walks the home place as a person would between
// levels: the farm hub, or the island map when that is the home. It reaches the home, watches
// its crowns being collected (on the map also the stars that pop and where the head icon and
// the islands stand) and, on the hub, its flowers planted, grown, upgraded and harvested; it
// plants the flower the hub waits for and harvests the gold that is ready, follows the flower
// tutorial, takes each pop-up's way out (a small table of the buttons that take or close them,
// with what each take granted), waits until the home rests, and opens a level's start screen:
// on the hub through its Start button or, for another level, as a level button of the map
// would; on the map through the level's button, dragging the map until the button is in view.
// On the road it also answers the hub's tips once a visit: the button of a tip shown is tapped
// and its pop-up taken.
class HubPlayer {
public:
    struct Hooks {
        std::function<void()> step;                   // runs one frame of the game
        std::function<void(const std::string&)> say;  // prints one line of the run
        std::function<bool()> outOfFrames;            // the run's frame limit has passed
        // Acts on the step of a tutorial guide whose overlay holds the screen (the guide
        // player's follow); false when none does.
        std::function<bool()> followGuide;
    };
    // The longest the home may take to come to rest, a pop-up to close or a screen to open.
    static constexpr int kWaitFrames = 60 * 120;
    static constexpr int kTips = 2;  // the daily reward's and the lucky draw's

    enum class Rest {
        Idle,         // the home takes touches with nothing animating and nothing queued
        StartScreen,  // a level start screen over the home takes touches
        Stuck,        // neither came within kWaitFrames (or the run's frames ran out)
    };

    HubPlayer(TouchPlayer& player, Hooks hooks);

    // The home place walked: the farm hub (6, the default) or the island map (5).
    void setHome(UIFlag home) { home_ = home; }
    UIFlag getHome() const { return home_; }

    // Waits for the home to stand in the scene, bringing the player there from the title when
    // the title waits: a returning player's tap, or the change of place the game's own screens
    // make when the title would start level 1. False when the home did not come.
    bool reachHub();
    // Takes the home's pop-ups and reports its crowns until it rests; "hub idle: ..." (or "map
    // idle: ...") when idle.
    Rest settle();
    // The start screen of the level, taking touches: the one already open over the home, or
    // one opened from the resting home. Null when none could be opened.
    BaseUI* startScreen(int level);
    // Closes the start screen over the home with its Exit button and lets the home rest again;
    // StartScreen when the screen stays (its guide holds it).
    Rest closeStartScreen();

    // The hub or the map on the scene's stack, or null.
    static FarmUI* hub();
    static MapUI* map();
    // The home screen on the scene's stack, or null.
    BaseUI* home() const;
    // The hub is on top, takes touches, nothing animates on it and nothing waits in the queue.
    static bool isIdle();
    // The same for the home.
    bool isHomeIdle() const;
    // The level a start screen was opened for, or 0.
    static int startLevel(const BaseUI* screen);
    // The crown box's text on the hub ("a/b"), "?" without one.
    static std::string boxText();

    // Each crown that was waiting when the home was reached is reported once it is collected
    // (on the map: once it has landed); on the map the star step of the level played as well.
    void watchCrowns();
    // Reports what changed in the flower records since the last look: a flower planted, the
    // stars it grew (once the growth is over or its level is full), its upgrades.
    void watchFlowers();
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
    // Taps the plant button of the flower the hub waits for; false when it cannot be tapped now.
    bool plant(FarmUI* farm);
    // Taps the produce button of the first flower whose gold is ready; false when none is.
    bool harvest(FarmUI* farm);
    // What the watch last saw of a flower, and the stars it grew since the last report.
    struct SeenFlower {
        int state = 0;
        int lvl = 0;
        int star = 0;
        int grown = 0;
    };
    // The map's button of the level, tapped once dragged into view; false when there is none.
    bool tapMapLevel(int level);
    // The hub's Start, or its opening as a level button of the map would; false without it.
    bool openFromHub(int level);
    void reportMapAtRest();
    void say(const char* format, ...) __attribute__((format(printf, 2, 3)));

    TouchPlayer& player_;
    Hooks hooks_;
    UIFlag home_ = FarmFlag;
    std::vector<int> crowns_;  // levels whose crown waited when the home was reached
    std::vector<SeenFlower> flowers_;  // by flower id; empty before the first look
    // The map's star step of the level played: its stars before it, reported once.
    struct Stars {
        int level = 0;
        int shown = 0;
        int earned = 0;
    };
    Stars stars_;
    bool starsPending_ = false;
    bool restReported_ = false;  // the head icon and the islands, once a visit
    bool tips_ = false;
    bool answered_[kTips] = {};  // on this visit: tapped, or its pop-up came up by itself
    bool toldHidden_ = false;
    uint64_t visitFrame_ = 0;   // the frame the hub was pushed
    bool taking_ = false;       // a take's tap is on its way: its grants are collected
    size_t itemsSeen_ = 0;      // of the game manager's granted item list
    std::vector<std::string> grants_;
};

}  // namespace quorvane::play
