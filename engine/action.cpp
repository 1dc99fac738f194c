/*
 * Runs actions frame by frame and combines them into sequences, groups and repeats.
 * ActionManager::update steps the actions of unpaused targets, IntervalAction turns elapsed time
 * into progress for update, and a sequence or repeat hands the leftover of a finished child to the
 * next round. Sequence, Spawn and Repeat can also be driven by progress alone, as an ease does.
 * Composites hold a reference to their children, and the manager holds one from addAction until
 * removal. During a pass a removal only nulls its slot; compact clears the slots once the pass is
 * over.
 */
#include "engine/action.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/scheduler.h"

namespace engine {

// --- Action ---------------------------------------------------------------------------------

void Action::startWithTarget(Node* target) { target_ = target; }

void Action::stop() {}

void Action::update(float) {}

// --- InstantAction --------------------------------------------------------------------------

void InstantAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
    leftover_ = 0.0f;
}

// The action takes no time, so the whole dt is left over for whatever follows it. done_ is set
// before update runs, so a nested step from inside update returns at once.
void InstantAction::step(float dt) {
    if (done_) return;
    done_ = true;
    leftover_ = dt;
    update(1.0f);
}

// --- IntervalAction -------------------------------------------------------------------------

IntervalAction::IntervalAction(float duration) { setDuration(duration); }

// Raises zero and negative durations to kMinDuration, because step divides by duration_.
void IntervalAction::setDuration(float duration) { duration_ = std::max(duration, kMinDuration); }

bool IntervalAction::initWithDuration(float duration) {
    if (!std::isfinite(duration)) return false;
    setDuration(duration);
    return true;
}

void IntervalAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Resetting the clock lets the same action run again, which Repeat and RepeatForever rely on.
    elapsed_ = 0;
    started_ = true;
}

void IntervalAction::step(float dt) {
    elapsed_ += dt;
    float t = static_cast<float>(elapsed_ / duration_);
    // Within kTimeEpsilon of the end, progress snaps to exactly 1. isDone uses the same test, so
    // an action that a step has brought to its end has also applied its final state.
    if (elapsed_ + Scheduler::kTimeEpsilon >= duration_) t = 1.0f;
    update(std::clamp(t, 0.0f, 1.0f));
}

// started_ keeps an action from counting as done before its first startWithTarget, however short
// its duration.
bool IntervalAction::isDone() const { return started_ && elapsed_ + Scheduler::kTimeEpsilon >= duration_; }

// A 1 s action whose clock reached 1.25 s leaves 0.25 s. One that ended just short of its
// duration, within the epsilon, leaves 0 and not a negative time.
float IntervalAction::leftover() const { return static_cast<float>(std::max(0.0, elapsed_ - duration_)); }

// --- Sequence -------------------------------------------------------------------------------

namespace {

float totalDuration(const std::vector<Action*>& actions) {
    float sum = 0.0f;
    for (const Action* action : actions) sum += action->getDuration();
    return sum;
}

float longestDuration(const std::vector<Action*>& actions) {
    float longest = 0.0f;
    for (const Action* action : actions) longest = std::max(longest, action->getDuration());
    return longest;
}

// Takes one reference for each action it keeps; the destructors of Sequence and Spawn give them
// back.
std::vector<Action*> retainAll(const std::vector<Action*>& actions) {
    std::vector<Action*> kept;
    for (Action* action : actions) {
        if (!action) continue;
        action->retain();
        kept.push_back(action);
    }
    return kept;
}

}  // namespace

Sequence* Sequence::create(std::initializer_list<Action*> actions) { return create(std::vector<Action*>(actions)); }

Sequence* Sequence::create(const std::vector<Action*>& actions) { return autoreleased(new Sequence(actions)); }

Sequence::Sequence(const std::vector<Action*>& actions)
    : IntervalAction(totalDuration(actions)), actions_(retainAll(actions)) {}

Sequence::~Sequence() {
    for (Action* action : actions_) action->release();
}

// Starts only the first child. Each later child starts when the one before it ends, so it reads
// the node's state as that child left it. An empty sequence is done at once.
void Sequence::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    current_ = 0;
    done_ = actions_.empty();
    leftover_ = 0.0f;
    running_ = !done_;
    if (running_) actions_[0]->startWithTarget(target);
}

void Sequence::step(float dt) {
    if (!running_) return;
    advance(dt);
}

// One call can finish several children. With children of 0.3 s and 0.5 s and a dt of 0.4, the
// first ends with 0.1 s left over, and the second is started and stepped by that 0.1 s in the same
// frame. What the last child leaves goes to leftover_ for an enclosing composite.
void Sequence::advance(float dt) {
    float time = dt;
    while (running_) {
        Action* action = actions_[current_];
        action->step(time);
        if (!running_) return;  // stopped from inside the step (a call that stopped its node)
        if (!action->isDone()) return;
        time = action->leftover();
        action->stop();
        if (++current_ == actions_.size()) {
            running_ = false;
            done_ = true;
            leftover_ = time;
            return;
        }
        actions_[current_]->startWithTarget(target_);
    }
}

// running_ is cleared before the child is stopped, since advance and update test it after calling
// into a child to learn that they must leave. done_ stays false when a run is cut short, and a
// child that already ended is not stopped a second time.
void Sequence::stop() {
    if (running_) {
        running_ = false;
        actions_[current_]->stop();
    }
    Action::stop();
}

bool Sequence::isDone() const { return done_; }

// Turns progress into a time and finds the child it falls in. With children of 1 s and 3 s, t =
// 0.5 means 2 s: the first child gets progress 1 and is stopped, then the second starts and gets
// (2 - 1) / 3, about 0.33.
void Sequence::update(float t) {
    if (!running_) return;
    const float time = t * getDuration();
    float start = 0.0f;
    for (size_t i = 0; i < current_; ++i) start += actions_[i]->getDuration();
    while (running_) {
        Action* action = actions_[current_];
        const float duration = action->getDuration();
        const bool last = current_ + 1 == actions_.size();
        // The last child ends only when t itself reaches 1, so rounding in the summed durations
        // cannot finish the sequence early.
        if (time + Scheduler::kTimeEpsilon >= start + duration && (!last || t >= 1.0f)) {
            action->update(1.0f);
            if (!running_) return;
            action->stop();
            start += duration;
            if (++current_ == actions_.size()) {
                running_ = false;
                done_ = true;
                return;
            }
            actions_[current_]->startWithTarget(target_);
            continue;
        }
        // An instant action has duration 0, so it gets full progress here instead of a division by
        // zero.
        const float local = duration > IntervalAction::kMinDuration ? (time - start) / duration : 1.0f;
        action->update(std::clamp(local, 0.0f, 1.0f));
        return;
    }
}

// --- Spawn ----------------------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<Action*> actions) { return create(std::vector<Action*>(actions)); }

Spawn* Spawn::create(const std::vector<Action*>& actions) { return autoreleased(new Spawn(actions)); }

Spawn::Spawn(const std::vector<Action*>& actions)
    : IntervalAction(longestDuration(actions)), actions_(retainAll(actions)) {}

Spawn::~Spawn() {
    for (Action* action : actions_) action->release();
}

void Spawn::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    // A set flag means the child has already been stopped; step, update and stop all skip it from
    // then on.
    finished_.assign(actions_.size(), false);
    running_ = true;
    for (Action* action : actions_) action->startWithTarget(target);
}

// Children keep their own clocks; a child that finishes is stopped at once.
void Spawn::step(float dt) {
    // Moves only the clock, which leftover and isDone read. IntervalAction::step would also call
    // update and so drive the children twice in one frame.
    advanceClock(dt);
    for (size_t i = 0; i < actions_.size() && running_; ++i) {
        if (finished_[i]) continue;
        actions_[i]->step(dt);
        if (!running_) return;
        if (actions_[i]->isDone()) {
            finished_[i] = true;
            actions_[i]->stop();
        }
    }
}

// Measures time against the longest child. With children of 1 s and 2 s, t = 0.75 means 1.5 s: the
// first is clamped to progress 1 and stopped, the second gets 0.75.
void Spawn::update(float t) {
    const float time = t * getDuration();
    for (size_t i = 0; i < actions_.size() && running_; ++i) {
        if (finished_[i]) continue;
        const float duration = actions_[i]->getDuration();
        const float local = duration > IntervalAction::kMinDuration ? time / duration : 1.0f;
        actions_[i]->update(std::clamp(local, 0.0f, 1.0f));
        if (local >= 1.0f && running_) {
            finished_[i] = true;
            actions_[i]->stop();
        }
    }
}

void Spawn::stop() {
    running_ = false;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (!finished_[i]) {
            // Marked before the call, so a nested stop coming out of the child's own stop passes
            // over it.
            finished_[i] = true;
            actions_[i]->stop();
        }
    }
    Action::stop();
}

// all_of is true for an empty list, so a spawn without children ends by its clock, which runs for
// the minimum duration.
bool Spawn::isDone() const {
    return std::all_of(finished_.begin(), finished_.end(), [](bool f) { return f; }) && IntervalAction::isDone();
}

// --- Repeat ---------------------------------------------------------------------------------

Repeat* Repeat::create(Action* action, unsigned times) { return autoreleased(new Repeat(action, times)); }

// The action must not be null: its duration is read before anything else happens.
Repeat::Repeat(Action* action, unsigned times)
    : IntervalAction(action->getDuration() * static_cast<float>(times)), inner_(action), times_(times) {
    inner_->retain();
}

Repeat::~Repeat() { inner_->release(); }

void Repeat::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    completed_ = 0;
    leftover_ = 0.0f;
    innerRunning_ = times_ > 0;
    if (innerRunning_) inner_->startWithTarget(target);
}

// Works like Sequence::advance but starts the same action afresh for each round. With a 0.25 s
// action and a dt of 0.625, two rounds finish and a third, if times_ allows it, begins with the
// remaining 0.125 s.
void Repeat::step(float dt) {
    float time = dt;
    while (innerRunning_) {
        inner_->step(time);
        if (!innerRunning_) return;
        if (!inner_->isDone()) return;
        time = inner_->leftover();
        inner_->stop();
        if (++completed_ == times_) {
            innerRunning_ = false;
            leftover_ = time;
            return;
        }
        inner_->startWithTarget(target_);
    }
}

void Repeat::update(float t) {
    if (!innerRunning_) return;
    // The whole part of position counts finished rounds and the fraction is the progress within
    // the current one. With 4 rounds, t = 0.6 gives 2.4: two rounds are completed and the third
    // gets about 0.4.
    const float position = t * static_cast<float>(times_);
    while (innerRunning_ && static_cast<float>(completed_) + 1.0f <= position) {
        inner_->update(1.0f);
        if (!innerRunning_) return;
        inner_->stop();
        if (++completed_ == times_) {
            innerRunning_ = false;
            return;
        }
        inner_->startWithTarget(target_);
    }
    if (innerRunning_) inner_->update(position - static_cast<float>(completed_));
}

void Repeat::stop() {
    if (innerRunning_) {
        innerRunning_ = false;
        inner_->stop();
    }
    Action::stop();
}

// Comparing the count tells a finished run from one that stop cut short. With times_ of 0 nothing
// is started and the action is done at once.
bool Repeat::isDone() const { return !innerRunning_ && completed_ == times_; }

// --- RepeatForever --------------------------------------------------------------------------

RepeatForever* RepeatForever::create(Action* action) { return autoreleased(new RepeatForever(action)); }

RepeatForever::RepeatForever(Action* action) : inner_(action) { inner_->retain(); }

RepeatForever::~RepeatForever() { inner_->release(); }

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

// Hands overshoot to the next round so that the rhythm does not drift with the frame rate. At most
// 64 restarts happen in one step, which bounds the work when dt covers very many rounds.
void RepeatForever::step(float dt) {
    inner_->step(dt);
    // An action of no duration restarts once per frame, never in a loop within one frame.
    for (int guard = 0; inner_->isDone() && guard < 64; ++guard) {
        // Read before the restart, which resets the inner clock and the leftover with it.
        const float time = inner_->leftover();
        inner_->stop();
        if (target_ == nullptr) return;
        inner_->startWithTarget(target_);
        if (inner_->getDuration() <= IntervalAction::kMinDuration || time <= 0.0f) return;
        inner_->step(time);
    }
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

// --- ActionManager --------------------------------------------------------------------------

ActionManager::~ActionManager() {
    removeAllActions();
    compact();
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

// The paused argument counts only for a target that has no element yet; an existing element keeps
// its own state. The action is started right away, even during a pass.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* element = find(target);
    if (!element) {
        element = new Element;
        element->target = target;
        element->paused = paused;
        elements_.push_back(element);
        index_[target] = element;
    }
    action->retain();
    // During a pass the new action may land in a slot the loop has yet to reach. The mark makes
    // update pass over it, so it does not receive the time of a frame that was already under way.
    action->fresh_ = updating_;
    if (updating_) ++freshDuringPass_;
    element->actions.push_back(action);
    action->startWithTarget(target);
}

// Nulls the slot before stop runs, so anything stop sets off finds the action gone and cannot
// remove it twice. The other actions keep their indexes, which the loops in update count on. The
// release comes last because it may destroy the action.
void ActionManager::removeAt(Element& element, size_t index) {
    Action* action = element.actions[index];
    if (!action) return;
    element.actions[index] = nullptr;
    action->stop();
    action->release();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (Element* element : elements_) {
        for (size_t i = 0; i < element->actions.size(); ++i) {
            if (element->actions[i] == action) {
                removeAt(*element, i);
                // compact may delete this very element, so the search has to end right after it.
                if (!updating_) compact();
                return;
            }
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (size_t i = 0; i < element->actions.size(); ++i) removeAt(*element, i);
    // Forget the target now: a node born later at the same address starts afresh.
    index_.erase(target);
    // The null tells compact to leave the index alone, where the same address may by then belong
    // to a new node's element.
    element->target = nullptr;
    if (!updating_) compact();
}

// Removes only the first match, the one added earliest; removeAllActionsByTag takes them all.
void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (size_t i = 0; i < element->actions.size(); ++i) {
        if (element->actions[i] && element->actions[i]->getTag() == tag) {
            removeAt(*element, i);
            break;
        }
    }
    if (!updating_) compact();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (size_t i = 0; i < element->actions.size(); ++i) {
        if (element->actions[i] && element->actions[i]->getTag() == tag) removeAt(*element, i);
    }
    if (!updating_) compact();
}

void ActionManager::removeAllActions() {
    for (Element* element : elements_) {
        for (size_t i = 0; i < element->actions.size(); ++i) removeAt(*element, i);
    }
    if (!updating_) compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    // Untagged actions carry this value, so searching for it would return whichever untagged
    // action came first.
    if (tag == Action::kInvalidTag) return nullptr;
    const Element* element = find(target);
    if (!element) return nullptr;
    for (Action* action : element->actions) {
        if (action && action->getTag() == tag) return action;
    }
    return nullptr;
}

// Skips null slots, so an action removed during the current pass no longer counts. Actions of a
// paused target do count.
size_t ActionManager::getNumberOfRunningActions(const Node* target) const {
    const Element* element = find(target);
    if (!element) return 0;
    return static_cast<size_t>(
        std::count_if(element->actions.begin(), element->actions.end(), [](const Action* a) { return a != nullptr; }));
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t count = 0;
    for (const Element* element : elements_) {
        count += static_cast<size_t>(std::count_if(element->actions.begin(), element->actions.end(),
                                                   [](const Action* a) { return a != nullptr; }));
    }
    return count;
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = find(target)) element->paused = false;
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Indexes, not iterators: steps may add targets and actions.
    for (size_t e = 0; e < elements_.size(); ++e) {
        // The pointer stays valid even if a step makes elements_ grow, since elements are
        // allocated one by one and removals leave their deletion until the pass is over.
        Element* element = elements_[e];
        if (element->paused) continue;
        for (size_t i = 0; i < element->actions.size(); ++i) {
            Action* action = element->actions[i];
            if (!action || action->fresh_) continue;
            // A step may run a callback that removes this action and drops the manager's
            // reference; the extra one keeps the object alive until isDone has been asked.
            action->retain();
            action->step(dt);
            // If the step removed the action, its slot is null by now and must not be removed
            // again.
            if (element->actions[i] == action && action->isDone()) removeAt(*element, i);
            action->release();
            // A step may pause its own target; the remaining actions then wait until it is
            // resumed.
            if (element->paused) break;
        }
    }
    // Only a pass that started actions has marks to clear.
    if (freshDuringPass_ > 0) {
        for (Element* element : elements_) {
            for (Action* action : element->actions) {
                if (action) action->fresh_ = false;
            }
        }
        freshDuringPass_ = 0;
    }
    updating_ = false;
    compact();
}

// Must not run while update walks the lists, because it shifts slots and deletes elements.
void ActionManager::compact() {
    for (Element* element : elements_) {
        auto& actions = element->actions;
        actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
    }
    // Deleting inside the predicate works because remove_if applies it exactly once to each entry,
    // and erase then drops the tail without following the pointers.
    auto empty = std::remove_if(elements_.begin(), elements_.end(), [this](Element* element) {
        if (!element->actions.empty()) return false;
        if (element->target) index_.erase(element->target);
        delete element;
        return true;
    });
    elements_.erase(empty, elements_.end());
}

}  // namespace engine
