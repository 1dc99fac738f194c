#pragma once

#include <functional>
#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "engine/ref_counted.h"

namespace engine {

class Node;

// Something a node does over frames. Actions are stepped by the ActionManager with the
// frame time; a finished step reports the time it overshot (leftover) so that composite
// actions hand it to what comes next and timings add up exactly.
class Action : public RefCounted {
public:
    static constexpr int kInvalidTag = -1;

    virtual void startWithTarget(Node* target);
    virtual void stop();
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    // Applies progress t in [0, 1].
    virtual void update(float t);
    virtual bool isDone() const = 0;
    // Time past the action's end that the last step carried.
    virtual float leftover() const { return 0.0f; }
    virtual float getDuration() const { return 0.0f; }

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;
    Node* target_ = nullptr;

private:
    friend class ActionManager;
    int tag_ = kInvalidTag;
    bool fresh_ = false;  // added during the current action pass; first stepped next frame
};

// An action that happens at once.
class InstantAction : public Action {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }
    float leftover() const override { return leftover_; }

private:
    bool done_ = false;
    float leftover_ = 0.0f;
};

// Base of actions that take time: progress t = elapsed / duration.
// Subclass it and override update(t) (and startWithTarget to read the start state).
class IntervalAction : public Action {
public:
    // Durations are floored at a tiny epsilon so a zero duration never divides by zero.
    static constexpr float kMinDuration = 1.1920929e-07f;

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float leftover() const override;
    float getDuration() const override { return duration_; }
    float getElapsed() const { return static_cast<float>(elapsed_); }

protected:
    explicit IntervalAction(float duration);
    void setDuration(float duration);
    // For actions that are made first and given their time after: false, and the duration
    // unchanged, for a time that is not a finite number.
    bool initWithDuration(float duration);
    // Advances the clock without applying progress (composites step their children instead).
    void advanceClock(float dt) { elapsed_ += dt; }

private:
    float duration_ = kMinDuration;
    double elapsed_ = 0;
    bool started_ = false;
};

// Runs its actions one after the other.
class Sequence : public IntervalAction {
public:
    static Sequence* create(std::initializer_list<Action*> actions);
    static Sequence* create(const std::vector<Action*>& actions);
    ~Sequence() override;

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    // Progress-driven form, used when an ease wraps the sequence.
    void update(float t) override;
    void stop() override;
    bool isDone() const override;
    float leftover() const override { return leftover_; }

private:
    explicit Sequence(const std::vector<Action*>& actions);
    void advance(float dt);

    std::vector<Action*> actions_;
    size_t current_ = 0;
    bool running_ = false;
    bool done_ = false;
    float leftover_ = 0.0f;
};

// Runs its actions together; lasts as long as the longest.
class Spawn : public IntervalAction {
public:
    static Spawn* create(std::initializer_list<Action*> actions);
    static Spawn* create(const std::vector<Action*>& actions);
    ~Spawn() override;

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float t) override;
    void stop() override;
    bool isDone() const override;

private:
    explicit Spawn(const std::vector<Action*>& actions);

    std::vector<Action*> actions_;
    std::vector<bool> finished_;
    bool running_ = false;
};

// Runs an action `times` times.
class Repeat : public IntervalAction {
public:
    static Repeat* create(Action* action, unsigned times);
    ~Repeat() override;

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float t) override;
    void stop() override;
    bool isDone() const override;
    float leftover() const override { return leftover_; }
    unsigned completed() const { return completed_; }

private:
    Repeat(Action* action, unsigned times);

    Action* inner_;
    unsigned times_;
    unsigned completed_ = 0;
    bool innerRunning_ = false;
    float leftover_ = 0.0f;
};

// Runs an action again and again until it is stopped.
class RepeatForever : public Action {
public:
    static RepeatForever* create(Action* action);
    ~RepeatForever() override;

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override { return false; }

private:
    explicit RepeatForever(Action* action);
    Action* inner_;
};

// Drives a node's actions once per frame. Targets are not retained: a node removes its
// actions when it is destroyed.
class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActions(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

private:
    struct Element {
        Node* target = nullptr;
        std::vector<Action*> actions;  // null where an action was removed during a pass
        bool paused = false;
    };
    Element* find(const Node* target) const;
    void removeAt(Element& element, size_t index);
    void compact();

    std::vector<Element*> elements_;
    std::unordered_map<const Node*, Element*> index_;
    bool updating_ = false;
    size_t freshDuringPass_ = 0;
};

}  // namespace engine
