#pragma once

#include <functional>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/widget.h"

namespace engine::frames {
class Armature;
}

namespace quorvane {

// The elf on a balloon who floats in from the right with a speech tip once a level, while the
// game waits for a shot. A tap on the tip buys a rescue: 150 gold for 8 more shots, or the
// shop when the gold is short. Parked off screen and hidden between visits. Its effect, tip and
// balloon are its children.
class HelpElf : public engine::Node {
public:
    enum State : int { Parked = -1, Waiting = 0, Entering = 1, Exiting = 2 };

    static constexpr const char* kEffect = "XJL_FX_Effect";
    static constexpr const char* kEffectMovement = "ruchang";
    static constexpr const char* kTipLayout = "prefabs/SpriteTip.csb";
    static constexpr const char* kBalloonLayout = "prefabs/BalloonNode.csb";
    static constexpr int kPrice = 150;      // gold
    static constexpr int kReviveShots = 8;
    static constexpr float kEnterSeconds = 0.6f;
    static constexpr float kExitSeconds = 0.5f;
    static constexpr float kEnterOffset = 300.0f;  // right of the screen's middle
    static const engine::Vec2 kParked;

    static HelpElf* create();
    ~HelpElf() override;
    bool init() override;

    // Forgets the effect, tip and balloon and starts over as parked, not yet entered.
    virtual void onClear(bool first);
    virtual State getState() const { return state_; }
    virtual void setState(State state) { state_ = state; }

    // Builds the balloon, effect and tip the first time; every call parks the elf.
    void initHelpElf();
    // Once a level, and only while the game waits for a shot.
    void playEnter();
    void playIdle();
    // Leaves the screen; only from waiting.
    void playExit();
    // A new level (true) allows one more entry; either way the elf is parked at once.
    void reset(bool newLevel);
    // The tip's touch listener.
    void onDialogTouch(engine::ui::Widget* widget, engine::ui::Widget::TouchEventType type);

    engine::frames::Armature* getEffect() const { return effect_; }
    engine::Node* getTip() const { return tip_; }
    engine::Node* getBalloon() const { return balloon_; }
    bool isEntered() const { return entered_; }
    int getPrice() const { return price_; }
    const engine::Size& getVisibleSize() const { return visibleSize_; }

protected:
    HelpElf() = default;

private:
    static constexpr int kMoveTag = 2240;

    void buildBalloon();
    void buildTip();
    void park();
    void playTip(const char* clip, bool loop, std::function<void()> done);
    void buy();

    engine::frames::Armature* effect_ = nullptr;
    engine::Node* tip_ = nullptr;
    engine::Node* balloon_ = nullptr;
    bool entered_ = false;
    engine::Size visibleSize_;
    int price_ = kPrice;
    State state_ = Parked;
};

}  // namespace quorvane
