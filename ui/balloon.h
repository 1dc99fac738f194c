#pragma once

#include "engine/actions.h"
#include "engine/node.h"
#include "engine/widget.h"

namespace engine::ui {
class ImageView;
}

namespace quorvane {

// The island map's gift balloon: it floats down from the top of the screen to the middle
// (3 s), then wanders in straight lines inside the game area, turning to a random heading
// whenever its next step would leave the band between 300 above the area's bottom and 400
// below its top. The map offers its video for taps while it wanders and lets it fly off up
// once the video is earned. (The in-level display's balloon is a widget of its own.)
class Balloon : public engine::Node {
public:
    enum State : int {
        Created = -1,
        Entering = 0,
        Wandering = 3,  // moved by onUpdate; taps offer the video
        Exiting = 4,
    };
    using TouchCallback = engine::ui::Widget::TouchCallback;

    static constexpr const char* kLayout = "prefabs/BalloonNode.csb";
    static constexpr float kStep = 2.0f;  // design pixels per update, not per second
    static constexpr float kBottomMargin = 300.0f;
    static constexpr float kTopMargin = 400.0f;
    static constexpr float kExitY = 1755.0f;
    static constexpr float kEntrySeconds = 3.0f;
    static constexpr float kExitSpeed = 600.0f;  // pixels per second of the exit's distance

    // A new balloon that has not started. Autoreleased and retained once more: the caller
    // holds one reference. Null when the initialisation fails.
    static Balloon* create();

    virtual State getState() const { return state_; }
    virtual void setState(State state) { state_ = state; }
    virtual float getMoveRadian() const { return moveRadian_; }
    virtual void setMoveRadian(float radian) { moveRadian_ = radian; }

    // Loads its layout, takes taps on its picture with the callback and floats in.
    void onInit(const TouchCallback& callback);
    // One step while it wanders (the time step is not used).
    void onUpdate(float dt);
    // Flies off up to kExitY with a dip first, then runs `done`.
    void doExit(engine::Action* done);
    void randomRadian();
    // Turns the heading by twice the angle and the node with it. Nothing calls it.
    void reflax(float radian);

    engine::Node* getLayout() const { return layout_; }
    engine::ui::ImageView* getImage() const { return image_; }

protected:
    Balloon() = default;

private:
    engine::Node* layout_ = nullptr;  // a child once loaded
    engine::ui::ImageView* image_ = nullptr;
    State state_ = Created;
    float moveRadian_ = 0.0f;
};

}  // namespace quorvane
