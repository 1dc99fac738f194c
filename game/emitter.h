#pragma once

#include "engine/math.h"
#include "engine/node.h"
#include "engine/widget.h"
#include "game/property.h"

namespace engine::skeletal {
class ArmatureDisplay;
}
namespace engine::ui {
class TextBMFont;
}

namespace quorvane {

class Bubble;

// The launcher beside the cat: the current bubble, a preview behind it when the preview prop
// was taken, and at times a third one parked out of sight. It draws new bubbles when the
// queue runs short, counts the shots left with a warning at five or fewer, trades bubbles with
// the cat and re-rolls them when few colours are left. It owns its three bubbles.
class Emitter : public engine::Node {
public:
    static constexpr const char* kLayout = "prefabs/Emitter.csb";
    static constexpr const char* kFont = "font/shoot_num.fnt";
    static constexpr const char* kLowFont = "font/shoot_less_num.fnt";

    static Emitter* create();
    ~Emitter() override;
    bool init() override;
    void onExit() override;

    QUORVANE_PROPERTY(int, state_, State)
    QUORVANE_PROPERTY(Bubble*, bubbleOne_, BubbleOne)
    QUORVANE_PROPERTY(Bubble*, bubbleTwo_, BubbleTwo)
    QUORVANE_PROPERTY(Bubble*, bubbleThree_, BubbleThree)
    QUORVANE_PROPERTY(engine::skeletal::ArmatureDisplay*, dragonEmitter_, DragonEmitter)
    QUORVANE_PROPERTY(engine::Node*, csbEmitter_, CsbEmitter)

public:
    virtual void onClear(bool first);

    void initEmitter(const engine::ui::Widget::TouchCallback& onTouch);
    // The level's first bubbles.
    void onInit();
    // A new pooled bubble of the kind (-1: a drawn colour), parked at slot three.
    Bubble* randomShootBubble(int kind);
    // Hands out the current bubble (still a child of the slot node) and moves the queue up.
    Bubble* takeBubble();
    void swapBubble(Bubble* bubble, float seconds);
    void swapOneAndTwo(float seconds);
    void recycleBubble(Bubble* bubble, float);
    void jumpToOne(Bubble* bubble, float seconds);
    void supplyShoot(int);
    void doChange();
    void changeBubble(Bubble* bubble);
    void updateShoot(int shown);
    void tipShootLess();
    void onUpdate(float dt);
    void onReset();
    void doClear();
    void resetData() { onClear(false); }
    bool isPresetMore() const { return shownCount_ == 2; }
    engine::Vec2 getSuppyPos() const { return getPosition(); }
    void onEmitterTouch(engine::ui::Widget* widget, engine::ui::Widget::TouchEventType type);
    // The bubble becomes the slot's bubble (1 to 3) and moves there in `seconds`; any other
    // slot number sends it to (0, 0), scale 0, order 0.
    void moveTo(Bubble* bubble, int slot, float seconds);
    void moveToOne(Bubble* bubble) { moveTo(bubble, 1, 0.1f); }
    // After `seconds` a new bubble of the kind jumps to slot one and becomes the current one.
    void delayCreateBubble(float seconds, int kind);
    void createBubbleTwo() {}
    void reviveGame(int) {}

    engine::Node* getSlotNode() const { return slotNode_; }
    engine::ui::TextBMFont* getCountLabel() const { return countLabel_; }
    int getShownCount() const { return shownCount_; }
    bool isLowShots() const { return lowShots_; }
    float getTipTimer() const { return tipTimer_; }

    // The slots, in the slot node: position, draw order and scale of the bubble there.
    static const engine::Vec2 kSlotOne, kSlotTwo, kSlotThree;

protected:
    Emitter() = default;

private:
    // A new bubble that jumps (0.2 s, height 20) to a slot with the slot's scale and order.
    Bubble* newBubbleAt(const engine::Vec2& slot, float scale, int z);
    void returnBubbles();

    engine::ui::TextBMFont* countLabel_ = nullptr;
    bool lowShots_ = false;
    engine::Node* slotNode_ = nullptr;
    int shownCount_ = 1;
    float tipTimer_ = 10.0f;
    bool inTip_ = false;  // the low-shots clip is being started
};

}  // namespace quorvane
