#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/skeletal_data.h"

namespace engine {

class CustomEvent;
class EventDispatcher;

namespace skeletal {

class Armature;
class ArmatureDisplay;

// What a display's event dispatcher carries as the user data of its custom events.
struct EventObject {
    static constexpr const char* kLoopComplete = "loopComplete";
    static constexpr const char* kComplete = "complete";
    static constexpr const char* kFrameEvent = "frameEvent";

    std::string type;
    std::string animationName;
    std::string name;  // the frame event's own name
    ArmatureDisplay* armature = nullptr;

    // The event object of a custom event from a display; null for any other event.
    static const EventObject* from(const CustomEvent* event);
};

// A bone. Nothing animates bones here; a bone sits at its setup pose plus its offset.
class Bone {
public:
    const std::string& getName() const { return data_->name; }
    Bone* getParent() const { return parent_; }
    // Added to the setup pose (rotation in radians, scale multiplied). Call markForUpdate
    // after changing it; the pose follows at the display's next frame.
    Transform offset;
    void markForUpdate();

    // Where the bone lies in the display's node space, as of the last pose.
    Vec2 getDisplayPosition() const;
    // Clockwise degrees in the display's node space.
    float getDisplayRotation() const;

private:
    friend class Armature;
    const BoneData* data_ = nullptr;
    Bone* parent_ = nullptr;
    Armature* armature_ = nullptr;
    Affine global_;  // data space, y down
};

// A slot: one display node that follows its bone and takes children.
class Slot {
public:
    const std::string& getName() const { return data_->name; }
    Bone* getParent() const { return bone_; }
    // A node of the display that follows the slot; game nodes may be added to it.
    Node* getDisplayNode() const { return node_; }
    // -1 shows nothing (the node is hidden); an index past the list is refused.
    bool setDisplayIndex(int index);
    int getDisplayIndex() const { return displayIndex_; }
    size_t getDisplayCount() const { return data_->displays.size(); }
    // The name of the display shown; empty when none.
    std::string getDisplayName() const;

private:
    friend class Armature;
    const SlotData* data_ = nullptr;
    Bone* bone_ = nullptr;
    Node* node_ = nullptr;  // a child of the display
    int displayIndex_ = 0;
};

// How a fade-in treats the animations already playing.
enum class FadeOutMode { None = 0, SameLayer = 1, SameGroup = 2, SameLayerAndGroup = 3, All = 4, Single = 5 };

// One playing animation.
class AnimationState {
public:
    const std::string& getName() const { return data_->name; }
    int getPlayTimes() const { return playTimes_; }
    int getCurrentPlayTimes() const { return loopsDone_; }
    // Seconds since the start (across loops).
    float getCurrentTime() const { return static_cast<float>(time_); }
    float getTotalTime() const { return static_cast<float>(duration_); }
    int getLayer() const { return layer_; }
    const std::string& getGroup() const { return group_; }
    bool isPlaying() const { return playing_ && !completed_; }
    bool isCompleted() const { return completed_; }

private:
    friend class Animation;
    const AnimationData* data_ = nullptr;
    double duration_ = 0;  // one loop, seconds
    double frameRate_ = 24;
    int playTimes_ = 1;
    int loopsDone_ = 0;
    int layer_ = 0;
    std::string group_;
    double time_ = 0;
    bool playing_ = true;
    bool completed_ = false;
    bool started_ = false;
};

// The animations of one armature.
class Animation {
public:
    // Plays an animation alone. playTimes: 0 endless, -1 the animation's own count.
    // Null, and nothing changes, when the armature has no such animation.
    AnimationState* play(const std::string& name, int playTimes = -1);
    // Starts an animation over fadeSeconds (-1: the animation's own fade time), stopping
    // those that the mode names. Nothing is drawn, so a fade has no length of its own: the
    // animations faded out stop at once and deliver no more events.
    AnimationState* fadeIn(const std::string& name, float fadeSeconds = -1.0f, int playTimes = -1, int layer = 0,
                           const std::string& group = std::string(), FadeOutMode mode = FadeOutMode::SameLayerAndGroup);
    // Stops one animation by name, or all of them for an empty name; no events follow.
    void stop(const std::string& name = std::string());
    bool isPlaying() const;
    bool hasAnimation(const std::string& name) const;
    std::vector<std::string> getAnimationNames() const;
    // The animation started last, even when it has finished; empty before the first.
    const std::string& getLastAnimationName() const { return lastName_; }
    AnimationState* getState(const std::string& name) const;
    // Multiplies the frame time for every animation of the armature.
    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

private:
    friend class ArmatureDisplay;
    struct Fired {
        std::string type;
        std::string animation;
        std::string name;
    };
    void advance(double dt, std::vector<Fired>& fired);
    void clear();

    const ArmatureData* data_ = nullptr;
    std::vector<std::unique_ptr<AnimationState>> states_;
    std::string lastName_;
    float timeScale_ = 1.0f;
};

// The bones and slots of one built armature.
class Armature {
public:
    const std::string& getName() const { return data_->name; }
    Bone* getBone(const std::string& name) const;
    Slot* getSlot(const std::string& name) const;
    const std::vector<std::unique_ptr<Bone>>& getBones() const { return bones_; }
    const std::vector<std::unique_ptr<Slot>>& getSlots() const { return slots_; }
    // The pose is computed again at the display's next frame.
    void markForUpdate() { poseDirty_ = true; }
    // Computes the pose now.
    void updatePose();

private:
    friend class ArmatureDisplay;
    void build(const std::shared_ptr<const ArmatureData>& data, Node* display);

    std::shared_ptr<const ArmatureData> data_;
    std::vector<std::unique_ptr<Bone>> bones_;
    std::vector<std::unique_ptr<Slot>> slots_;
    bool poseDirty_ = true;
};

// The node of one armature. Its animations run on the frame clock while it is in a running
// scene. Its own event dispatcher starts disabled; once enabled it delivers the custom
// events "loopComplete" (each finished loop, the last one included), "complete" (the last
// loop of an animation that does not loop forever) and "frameEvent", each with an
// EventObject as user data. A handler may dispose of the display, or remove it, safely.
class ArmatureDisplay : public Node {
public:
    using EventHandler = std::function<void(const EventObject& event)>;

    static ArmatureDisplay* create(const std::shared_ptr<const ArmatureData>& data);
    ~ArmatureDisplay() override;

    Armature* getArmature() { return disposed_ ? nullptr : &armature_; }
    Animation* getAnimation() { return &animation_; }
    const std::string& getArmatureName() const { return armatureName_; }
    EventDispatcher* getEventDispatcher() const { return dispatcher_.get(); }
    // A listener on the display's own dispatcher (which must still be enabled).
    void addEventListener(const std::string& type, EventHandler handler);
    void removeEventListeners(const std::string& type);

    // Stops the animations, drops the listeners and ends all further events. The node stays
    // in its parent (remove it too); its slot nodes stay as they are.
    void dispose();
    bool isDisposed() const { return disposed_; }

    // Advances the animations by dt seconds (scaled by the animation's time scale) and
    // delivers their events. The frame clock calls it.
    void advanceTime(float dt);
    void update(float dt) override;
    void onEnter() override;

protected:
    ArmatureDisplay();

private:
    Armature armature_;
    Animation animation_;
    std::string armatureName_;
    std::unique_ptr<EventDispatcher> dispatcher_;
    bool disposed_ = false;
};

}  // namespace skeletal
}  // namespace engine
