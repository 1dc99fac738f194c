/*
 * Drives the game one frame per step() call and tears it down in purge(). Scene changes and input
 * wait in nextScene_ and input_ until step() takes them up, ahead of actions and schedules. The
 * inFrame_ flag ties the two paths together: it makes a nested step() return at once and turns
 * end() into a request that step() carries out when the frame is over. destroyInstance() runs
 * purge() before the delete, so scenes leave while the managers still exist.
 */
#include "engine/director.h"

#include "engine/action.h"
#include "engine/event_dispatcher.h"
#include "engine/gl_view.h"
#include "engine/ref_counted.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine/settings_store.h"
#include "engine/sprite_frame.h"
#include "engine/text_input.h"
#include "engine/texture.h"

namespace engine {

namespace {
Director* instance = nullptr;
}

Director* Director::getInstance() {
    // The pointer is set after the constructor returns, so a manager built there must not call
    // getInstance(): that would construct another director, and so on without end.
    if (!instance) instance = new Director;
    return instance;
}

Director* Director::peekInstance() { return instance; }

void Director::destroyInstance() {
    if (!instance) return;
    Director* director = instance;
    director->purge();
    // purge() returns before its own drain if the director had already ended, so the pool is
    // drained here too. The drain after the delete takes what was autoreleased while the
    // destructor ran.
    AutoreleasePool::instance().drain();
    delete director;
    AutoreleasePool::instance().drain();
}

Director::Director()
    : scheduler_(new Scheduler),
      actionManager_(new ActionManager),
      eventDispatcher_(new EventDispatcher),
      textureCache_(new TextureCache),
      spriteFrameCache_(new SpriteFrameCache) {}

Director::~Director() {
    // Free what may still point back at us while we can still be found, then vanish.
    eventDispatcher_->removeAllEventListeners();
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    spriteFrameCache_->removeAllSpriteFrames();
    textureCache_->removeAllTextures();
    instance = nullptr;
}

void Director::setOpenGLView(GLView* view) { assignRetained(view_, view); }

Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : Size(); }

Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2(); }

Size Director::getWinSize() const { return view_ ? view_->getDesignResolutionSize() : Size(); }

void Director::runWithScene(Scene* scene) {
    if (runningScene_ || nextScene_) {
        replaceScene(scene);
        return;
    }
    assignRetained(nextScene_, scene);
    ended_ = false;
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    // A later call before the next frame replaces the waiting scene, which then is not entered.
    assignRetained(nextScene_, scene);
}

void Director::setNextScene() {
    Scene* next = nextScene_;
    // Cleared before the callbacks below, so a replaceScene() made by one of them is kept for the
    // next frame.
    nextScene_ = nullptr;  // the reference moves to runningScene_
    if (runningScene_) {
        runningScene_->onExitTransitionDidStart();
        runningScene_->onExit();
        runningScene_->cleanup();
        releaseAndNull(runningScene_);
    }
    runningScene_ = next;
    runningScene_->onEnter();
    runningScene_->onEnterTransitionDidFinish();
}

void Director::step(float dt) {
    if (ended_ || inFrame_) return;
    AutoreleasePool& pool = AutoreleasePool::instance();
    inFrame_ = true;
    pool.setDeferring(true);

    if (nextScene_) setNextScene();
    // Read once, after the scene change and before input: a pause() from a scene's onEnter() stops
    // this frame's updates, while one from an input handler takes hold in the next frame.
    const bool running = animating_ && !paused_;
    if (running) textureCache_->update();
    dispatchInput();
    if (running) {
        // Actions get the scaled step, the scheduler and the total time the raw one. With dt 0.1
        // and a time scale of 0.5, actions advance by 0.05 and totalTime_ by 0.1.
        const float scaled = dt * scheduler_->getTimeScale();
        actionManager_->update(scaled);
        scheduler_->update(dt);
        totalTime_ += dt;
    }
    ++totalFrames_;

    pool.setDeferring(false);
    pool.drain();
    inFrame_ = false;
    SettingsStore::flushPendingAtFrameEnd();
    if (endRequested_) purge();
}

void Director::recreateRenderer() { eventDispatcher_->dispatchCustomEvent(kEventRendererRecreated); }

void Director::end() {
    if (inFrame_) {
        endRequested_ = true;
        return;
    }
    purge();
}

void Director::purge() {
    endRequested_ = false;
    // Ending twice does nothing, unless a scene was handed over since the last end; that one is
    // still released.
    if (ended_ && !runningScene_ && !nextScene_) return;
    ended_ = true;
    if (runningScene_) {
        runningScene_->onExitTransitionDidStart();
        runningScene_->onExit();
        runningScene_->cleanup();
        releaseAndNull(runningScene_);
    }
    releaseAndNull(nextScene_);
    input_.clear();
    touches_.clear();
    textInput_ = nullptr;
    if (view_) view_->end();
    releaseAndNull(view_);
    AutoreleasePool::instance().drain();
}

// --- input ----------------------------------------------------------------------------------

void Director::queueTouchBegan(int id, const Vec2& point) {
    input_.push_back({Input::Kind::Touch, TouchPhase::Began, id, point, KeyCode::None, false, {}});
}

void Director::queueTouchMoved(int id, const Vec2& point) {
    input_.push_back({Input::Kind::Touch, TouchPhase::Moved, id, point, KeyCode::None, false, {}});
}

void Director::queueTouchEnded(int id, const Vec2& point) {
    input_.push_back({Input::Kind::Touch, TouchPhase::Ended, id, point, KeyCode::None, false, {}});
}

void Director::queueTouchCancelled(int id, const Vec2& point) {
    input_.push_back({Input::Kind::Touch, TouchPhase::Cancelled, id, point, KeyCode::None, false, {}});
}

void Director::queueKey(KeyCode code, bool pressed) {
    // Began is a filler here: dispatchInput() looks at the kind first and does not read the phase
    // of a key or text.
    input_.push_back({Input::Kind::Key, TouchPhase::Began, 0, Vec2(), code, pressed, {}});
}

void Director::queueText(const std::string& text) {
    if (text.empty()) return;
    input_.push_back({Input::Kind::Text, TouchPhase::Began, 0, Vec2(), KeyCode::None, false, text});
}

void Director::attachTextInput(TextInputReceiver* receiver) {
    if (receiver == textInput_) return;
    TextInputReceiver* before = textInput_;
    // Switched before the old receiver is told, so if that one answers with
    // releaseTextInput(this), it no longer matches and the new receiver stays attached. Passing
    // null detaches the current receiver and tells it too.
    textInput_ = receiver;
    if (before) before->textInputTakenOver();
}

void Director::releaseTextInput(TextInputReceiver* receiver) {
    if (receiver && receiver == textInput_) textInput_ = nullptr;
}

void Director::dispatchKey(KeyCode code, bool pressed) {
    if (pressed && textInput_) {
        if (code == KeyCode::Backspace) textInput_->deleteBackward();
        if (code == KeyCode::Enter) textInput_->submitText();
    }
    if (!ended_) eventDispatcher_->dispatchKey(code, pressed);
}

void Director::queueTap(const Vec2& point, int id) {
    queueTouchBegan(id, point);
    queueTouchEnded(id, point);
}

void Director::dispatchInput() {
    // Input queued while dispatching waits for the next frame.
    std::deque<Input> batch;
    batch.swap(input_);
    for (const Input& input : batch) {
        if (ended_) return;
        if (input.kind == Input::Kind::Key) {
            dispatchKey(input.key, input.pressed);
            continue;
        }
        if (input.kind == Input::Kind::Text) {
            if (textInput_) textInput_->insertText(input.text);
            continue;
        }
        if (input.phase == TouchPhase::Began) {
            if (touches_.count(input.id)) continue;  // that finger is already down
            touches_[input.id] = Touch(input.id, input.point);
            // A std::map leaves its elements in place when others are added or erased, so this
            // pointer holds until this finger's own entry goes.
            eventDispatcher_->dispatchTouch(TouchPhase::Began, &touches_[input.id]);
            continue;
        }
        auto it = touches_.find(input.id);
        if (it == touches_.end()) continue;  // a finger that never went down
        Touch touch = it->second;
        // A finger that began at (10, 10) and moves to (15, 12) gets the previous location (10,
        // 10) and a delta of (5, 2); its start location stays (10, 10).
        touch.moveTo(input.point);
        if (input.phase == TouchPhase::Moved) {
            it->second = touch;
            eventDispatcher_->dispatchTouch(TouchPhase::Moved, &it->second);
        } else {
            // The finger is taken off the map before its handlers run, so they get the local copy
            // instead of a pointer into the map.
            touches_.erase(it);
            eventDispatcher_->dispatchTouch(input.phase, &touch);
        }
    }
}

}  // namespace engine
