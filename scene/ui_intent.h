#pragma once

#include <string>

namespace quorvane {

// Screen codes. The screen manager's factory turns each into a screen of its class and layout;
// 12 and 24 have no screen.
enum UIFlag : int {
    NoneFlag = -1,
    LogoFlag = 0,        // boot screen
    LoadFlag = 1,        // loading screen
    MainFlag = 2,        // title screen
    GameFlag = 3,        // in-level display
    GameTargetFlag = 4,  // level-goal intro
    MapFlag = 5,         // island map
    FarmFlag = 6,        // farm hub
    CommonFlag = 7,      // top bar
    ExitFlag = 8,
    FailFlag = 9,
    StatsScoreFlag = 10,  // score tally
    SuccessFlag = 11,
    RelifeFlag = 13,  // revive offer
    GiveUpFlag = 14,
    LevelFlag = 15,  // level start
    MagicFlag = 16,
    PropFlag = 17,
    TransitionFlag = 18,
    GetItemFlag = 19,
    NewItemFlag = 20,
    RewardItemFlag = 21,
    HeartFlag = 22,
    ShopFlag = 23,
    OnlineRewardFlag = 25,
    StarRewardFlag = 26,
    PotionInfoFlag = 27,
    RequestFlag = 28,  // waiting pop-up
    MessageFlag = 29,
    RateFlag = 30,
    LuckyDrawFlag = 31,
    TaskFlag = 32,
    SupplyFlag = 33,
    DailyRewardFlag = 34,
    FlowerRoomFlag = 35,
    FlowerSpeedFlag = 36,
    LackStarFlag = 37,
    MoreFlag = 38,
    EditorStartFlag = 39,
    EditorLevelFlag = 40,
    StarterPackFlag = 41,
    SpecialPackFlag = 42,
    RewardBoxFlag = 43,
    SetFlag = 44,
    LanguageFlag = 45,
    TutorialFlag = 46,
    GuideFlag = 47,  // guide overlay
    IapMsgFlag = 48,
};

// The states a screen walks through. Only Ready takes touches and the back key.
enum UIState : int {
    ClearedState = -1,
    BuiltState = 0,      // layout loaded
    OpenState = 1,       // handing toIntent over now; this screen is the new screen's opener
    OpenAloneState = 2,  // handing toIntent over now, without an opener
    EnterState = 3,      // the "enter" clip plays
    ExitState = 4,       // the exit clip plays; the screen leaves the stack at its end
    HideState = 5,       // the hide clip plays
    ShowState = 6,       // the show clip plays
    ReadyState = 7,
    OpenHiddenState = 9,  // as OpenState, and hidden once the new screen has entered
    BusyState = 11,       // set by screens while they animate or wait
};

// When an opening screen hands its request over, and when a closing screen's opener is shown
// again (see BaseUI).
enum PushMode : int {
    PushOnState = 0,  // handed over only by the states 1, 2 and 9; opener shown as the exit starts
    PushAtStart = 1,  // handed over as the exit or hide starts; opener shown as the exit starts
    PushAtEnd = 2,    // handed over when the exit or hide clip ends; opener shown when the exit ends
};

// One request to open a screen. The opened screen may rewrite param to hand a result back.
struct UiIntent {
    static constexpr int kDefaultZ = 1000;

    UiIntent() = default;
    UiIntent(std::string exit, std::string show, std::string parameter, int zOrder, int globalZOrder, UIFlag code,
             PushMode pushMode)
        : exitClip(std::move(exit)),
          showClip(std::move(show)),
          param(std::move(parameter)),
          z(zOrder),
          globalZ(globalZOrder),
          flag(code),
          mode(pushMode) {}
    UiIntent(const UiIntent&) = default;
    UiIntent& operator=(const UiIntent&) = default;
    ~UiIntent() { reset(); }

    void reset() {
        exitClip.clear();
        showClip.clear();
        param.clear();
        z = kDefaultZ;
        globalZ = 0;
        flag = NoneFlag;
        mode = PushOnState;
    }

    std::string exitClip;  // played by the opening screen as it leaves or hides ("exit"/"hide" when empty)
    std::string showClip;  // played by the opening screen when it is shown again
    std::string param;
    int z = kDefaultZ;  // local z-order of the opened screen
    int globalZ = 0;
    UIFlag flag = NoneFlag;
    PushMode mode = PushOnState;
};

}  // namespace quorvane
