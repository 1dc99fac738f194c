#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>

#include "engine/event.h"
#include "engine/math.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Scene;
class Scheduler;
class SpriteFrameCache;
class TextInputReceiver;
class TextureCache;

// Owns the frame loop. Nothing runs by itself: the caller advances one frame with step(dt).
// A frame: pending scene change, asynchronous texture completions, queued input, actions,
// schedules; then the autorelease pool is drained and a pending settings flush is written.
class Director {
public:
    static Director* getInstance();
    // The director if one exists; never creates one.
    static Director* peekInstance();
    // Ends the running scene and frees the director with everything it owns.
    static void destroyInstance();

    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return view_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Size getWinSize() const;

    // The frame-rate overlay; nothing is drawn here, the switch is kept.
    void setDisplayStats(bool display) { displayStats_ = display; }
    bool isDisplayStats() const { return displayStats_; }
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }

    // Both take effect at the start of the next frame.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_; }

    void step(float dt);
    bool isInFrame() const { return inFrame_; }
    uint64_t getTotalFrames() const { return totalFrames_; }
    double getTotalTime() const { return totalTime_; }

    // Stopped animation and pause both freeze actions, schedules and texture completions;
    // input is still dispatched.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }

    // Stands in for the renderer being made again after its GL context was lost: dispatches
    // kEventRendererRecreated at once. Nothing else changes here (nothing is drawn).
    void recreateRenderer();

    // Ends the running scene and releases the view; inside a frame, when the frame ends.
    void end();
    bool isEnded() const { return ended_; }

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }
    TextureCache* getTextureCache() const { return textureCache_.get(); }
    SpriteFrameCache* getSpriteFrameCache() const { return spriteFrameCache_.get(); }

    // Input is queued and dispatched at the start of the next frame. Points are in design space.
    void queueTouchBegan(int id, const Vec2& point);
    void queueTouchMoved(int id, const Vec2& point);
    void queueTouchEnded(int id, const Vec2& point);
    void queueTouchCancelled(int id, const Vec2& point);
    void queueKey(KeyCode code, bool pressed);
    // A whole tap: began and ended at one point, delivered in one frame.
    void queueTap(const Vec2& point, int id = 0);
    // UTF-8 text typed on the keyboard, for the attached text input.
    void queueText(const std::string& text);
    size_t queuedInputCount() const { return input_.size(); }

    // The one receiver of typed text (a text field that was tapped): queued text goes to it,
    // and a pressed Backspace or Enter goes to it before the keyboard listeners hear the key.
    // Attaching another tells the one before. Not owned: a receiver releases itself before it
    // goes.
    void attachTextInput(TextInputReceiver* receiver);
    // Forgets the receiver if it is the attached one.
    void releaseTextInput(TextInputReceiver* receiver);
    TextInputReceiver* getTextInput() const { return textInput_; }

private:
    Director();
    ~Director();

    void setNextScene();
    void dispatchInput();
    void purge();

    struct Input {
        enum class Kind { Touch, Key, Text } kind;
        TouchPhase phase = TouchPhase::Began;
        int id = 0;
        Vec2 point;
        KeyCode key = KeyCode::None;
        bool pressed = false;
        std::string text;
    };
    void dispatchKey(KeyCode code, bool pressed);

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    std::unique_ptr<TextureCache> textureCache_;
    std::unique_ptr<SpriteFrameCache> spriteFrameCache_;

    GLView* view_ = nullptr;
    Scene* runningScene_ = nullptr;
    Scene* nextScene_ = nullptr;
    double animationInterval_ = 1.0 / 60.0;
    uint64_t totalFrames_ = 0;
    double totalTime_ = 0.0;
    bool displayStats_ = false;
    bool animating_ = true;
    bool paused_ = false;
    bool inFrame_ = false;
    bool endRequested_ = false;
    bool ended_ = false;

    std::deque<Input> input_;
    TextInputReceiver* textInput_ = nullptr;
    std::map<int, Touch> touches_;
};

}  // namespace engine
