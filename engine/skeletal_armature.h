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

// A bone. Its pose is the setup pose, plus what the playing animations blend in, plus its
// offset.
class Bone {
public:
    const std::string& getName() const { return data_->name; }
    Bone* getParent() const { return parent_; }
    // Added to the pose (rotation in radians, scale multiplied). Call markForUpdate after
    // changing it; the pose follows at the display's next frame.
    Transform offset;
    void markForUpdate();

    // Where the bone lies in the display's node space, as of the last pose (the display's
    // last frame, or Armature::updatePose).
    Vec2 getDisplayPosition() const;
    // Clockwise degrees in the display's node space.
    float getDisplayRotation() const;
    // The same point in world space (through the display's own place in the scene).
    Vec2 getWorldPosition() const;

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
    // -1 shows nothing (the node is hidden); an index past the list is refused. An
    // animation's display keyframe sets it again when its playhead reaches that keyframe.
    bool setDisplayIndex(int index);
    int getDisplayIndex() const { return displayIndex_; }
    size_t getDisplayCount() const { return data_->displays.size(); }
    // The name of the display shown; empty when none.
    std::string getDisplayName() const;
    // The slot's place (its bone's) in the display's node space and in world space, as of
    // the last pose.
    Vec2 getDisplayPosition() const;
    Vec2 getWorldPosition() const;
    // The colour in effect: the setup colour with the animations' colour keyframes blended
    // in. The display node shows what it makes of white (colour and opacity).
    const ColorTransform& getColor() const { return color_; }

private:
    friend class Armature;
    const SlotData* data_ = nullptr;
    Bone* bone_ = nullptr;
    Armature* armature_ = nullptr;
    Node* node_ = nullptr;  // a child of the display
    int displayIndex_ = 0;
    ColorTransform color_;
};

// How a fade-in treats the animations already playing.
enum class FadeOutMode { None = 0, SameLayer = 1, SameGroup = 2, SameLayerAndGroup = 3, All = 4, Single = 5 };

// One playing animation.
class AnimationState {
public:
    const std::string& getName() const { return data_->name; }
    int getPlayTimes() const { return playTimes_; }
    int getCurrentPlayTimes() const;
    // Seconds since the start (across loops).
    float getCurrentTime() const { return static_cast<float>(time_); }
    float getTotalTime() const { return static_cast<float>(duration_); }
    int getLayer() const { return layer_; }
    const std::string& getGroup() const { return group_; }
    bool isPlaying() const { return playing_ && !completed_; }
    bool isCompleted() const { return completed_; }
    // How far the fade-in has come, 0 to 1 (1 without a fade); the weight the animation
    // blends in with.
    float getFadeProgress() const { return fade_; }
    float getFadeTotalTime() const { return static_cast<float>(fadeTotal_); }

private:
    friend class Animation;
    friend class Armature;
    // Where the playhead is within the current loop, in frames, and whether another loop
    // follows this one.
    double framePosition() const;
    bool loopsOn() const;

    const AnimationData* data_ = nullptr;
    double duration_ = 0;  // one loop, seconds
    double frameRate_ = 24;
    int playTimes_ = 1;
    long long loopsDone_ = 0;
    long long loopBase_ = 0;  // whole loops taken off time_ on endless animations
    int layer_ = 0;
    std::string group_;
    double time_ = 0;
    double fadeTotal_ = 0;  // seconds of the running fade (in or out)
    double fadeTime_ = 0;
    float fade_ = 1.0f;
    float fadeFrom_ = 1.0f;  // a fade-out starts from the weight the animation had
    bool fadingOut_ = false;
    bool playing_ = true;
    bool completed_ = false;
    bool started_ = false;
    std::vector<int> displayKeys_;  // per slot timeline: the display keyframe last applied
};

// The animations of one armature.
class Animation {
public:
    // Plays an animation alone. playTimes: 0 endless, -1 the animation's own count.
    // Null, and nothing changes, when the armature has no such animation.
    AnimationState* play(const std::string& name, int playTimes = -1);
    // Starts an animation that fades in over fadeSeconds (-1: the animation's own fade
    // time) on the animation clock, while the animations that the mode names fade out over
    // the same time. An animation fading out still moves the bones it had but is gone from
    // getState and isPlaying and delivers no more events; with no fade time it stops at once.
    AnimationState* fadeIn(const std::string& name, float fadeSeconds = -1.0f, int playTimes = -1, int layer = 0,
                           const std::string& group = std::string(), FadeOutMode mode = FadeOutMode::SameLayerAndGroup);
    // Stops one animation by name, or all of them for an empty name: its playhead holds
    // where it is, and no events follow.
    void stop(const std::string& name = std::string());
    bool isPlaying() const;
    bool hasAnimation(const std::string& name) const;
    std::vector<std::string> getAnimationNames() const;
    // The animation started last, even when it has finished; empty before the first.
    const std::string& getLastAnimationName() const { return lastName_; }
    AnimationState* getState(const std::string& name) const;
    // Multiplies the frame time for every animation of the armature (fades included).
    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

private:
    friend class ArmatureDisplay;
    friend class Armature;
    struct Fired {
        const char* type;
        const std::string* animation;
        const std::string* name;  // null: none
    };
    // Answers whether the pose may have changed.
    bool advance(double dt, std::vector<Fired>& fired);
    void clear();

    const ArmatureData* data_ = nullptr;
    std::vector<std::unique_ptr<AnimationState>> states_;  // in the order they started
    std::string lastName_;
    float timeScale_ = 1.0f;
    bool changed_ = false;  // states started, stopped or gone since the last pose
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
    // Computes the pose now: the animations where they are, the bones' offsets, and the slot
    // nodes after them.
    void updatePose();

private:
    friend class ArmatureDisplay;
    friend class Bone;
    friend class Slot;
    void build(const std::shared_ptr<const ArmatureData>& data, Node* display, Animation* animation);
    void blendAnimations();

    // How much weight is left for lower layers, per bone or slot, while blending.
    struct Blend {
        bool used = false;
        int layer = 0;
        float layerWeight = 0;
        float leftWeight = 1;
        bool take(float weight, int layer, float& out);
    };
    struct BonePose {
        float x, y, rotation, scaleX, scaleY;  // added; scale as the amount above 1
        Blend blend;
    };
    struct SlotPose {
        float color[8];  // added to the setup colour
        Blend blend;
    };

    std::shared_ptr<const ArmatureData> data_;
    std::vector<std::unique_ptr<Bone>> bones_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<Slot*> slotByData_;  // by the data's slot index
    std::vector<BonePose> bonePoses_;
    std::vector<SlotPose> slotPoses_;
    Node* display_ = nullptr;
    Animation* animation_ = nullptr;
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
    std::vector<Animation::Fired> fired_;  // kept between frames so a frame allocates nothing
    bool disposed_ = false;
};

}  // namespace skeletal
}  // namespace engine
