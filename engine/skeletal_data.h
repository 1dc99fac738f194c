#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace skeletal {

// A bone's local placement in the data's own space (y grows downwards), rotation in radians
// (clockwise on screen).
struct Transform {
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

// A slot's colour as the data gives it: each channel of a picture is multiplied, then
// offset (offsets in 0..255 units); white becomes 255 * multiplier + offset.
struct ColorTransform {
    float alphaMultiplier = 1.0f;
    float redMultiplier = 1.0f;
    float greenMultiplier = 1.0f;
    float blueMultiplier = 1.0f;
    float alphaOffset = 0.0f;
    float redOffset = 0.0f;
    float greenOffset = 0.0f;
    float blueOffset = 0.0f;

    bool operator==(const ColorTransform& o) const {
        return alphaMultiplier == o.alphaMultiplier && redMultiplier == o.redMultiplier &&
               greenMultiplier == o.greenMultiplier && blueMultiplier == o.blueMultiplier &&
               alphaOffset == o.alphaOffset && redOffset == o.redOffset && greenOffset == o.greenOffset &&
               blueOffset == o.blueOffset;
    }
    bool operator!=(const ColorTransform& o) const { return !(*this == o); }
};

struct BoneData {
    std::string name;
    int parent = -1;  // index into the armature's bones, -1 for a root
    Transform transform;
};

struct DisplayData {
    std::string name;
    std::string type;  // "image", "armature", "mesh", ...: kept, not drawn
};

struct SlotData {
    std::string name;
    int bone = -1;
    int displayIndex = 0;  // -1 shows nothing
    ColorTransform color;
    std::vector<DisplayData> displays;
};

// How a keyframe's value moves on to the next keyframe's.
enum class TweenType : uint8_t {
    None,       // stepped: the value holds until the next keyframe
    Linear,
    EaseIn,     // `easing` (0..1) of the way from linear to p * p
    EaseOut,    // the same towards 1 - (1 - p)^2
    EaseInOut,  // the same towards (1 - cos(pi p)) / 2
    Curve,      // a cubic Bezier curve from (0, 0) to (1, 1)
};

struct KeyFrame {
    int start = 0;     // frames from the animation's start
    int duration = 0;  // frames
    TweenType tween = TweenType::None;
    float easing = 0.0f;
    uint32_t curve = 0;       // Curve: first number in the timeline's curve list
    uint32_t curveCount = 0;  // Curve: 4 + 6k numbers, the points between (0, 0) and (1, 1)
};

// The keyframes of one animated property. Each keyframe has `stride` values.
struct Timeline {
    int stride = 0;
    bool angular = false;  // values are angles (radians): the turn back to the first keyframe is the short one
    std::vector<KeyFrame> frames;  // by start, the first at 0
    std::vector<float> values;     // frames.size() * stride
    std::vector<float> curves;

    bool empty() const { return frames.empty(); }
    // The index of the keyframe in effect at frame position f (the last one at or before f).
    size_t frameAt(double f) const;
    // The value at frame position f into out (stride values). `wrap`: the last keyframe,
    // when it lasts, moves on towards the first one (another loop follows).
    void sample(double f, bool wrap, float* out) const;
};

// How far along an eased keyframe is, for a linear progress p in [0, 1].
float easedProgress(const Timeline& timeline, const KeyFrame& frame, float p);

struct BoneTimeline {
    int bone = -1;
    Timeline translate;  // x, y added to the setup pose (data space, scaled)
    Timeline rotate;     // radians added
    Timeline scale;      // x, y multiplied
};

struct SlotTimeline {
    int slot = -1;
    Timeline display;  // display index (-1 none), stepped
    Timeline color;    // the eight members of a ColorTransform, in order
};

struct FrameEventData {
    int frame = 0;
    std::string name;
};

struct AnimationData {
    std::string name;
    int duration = 1;   // frames
    int playTimes = 1;  // 0: endless
    float fadeInTime = 0.0f;  // seconds
    std::vector<FrameEventData> events;
    std::vector<BoneTimeline> boneTimelines;
    std::vector<SlotTimeline> slotTimelines;
};

struct ArmatureData {
    std::string name;
    float frameRate = 24.0f;
    std::vector<BoneData> bones;  // parents before children
    std::vector<SlotData> slots;
    std::vector<AnimationData> animations;

    const AnimationData* findAnimation(const std::string& name) const;
    int findBone(const std::string& name) const;
    int findSlot(const std::string& name) const;
};

// The contents of one "_ske.json" file.
struct SkeletonData {
    std::string name;
    float frameRate = 24.0f;
    std::vector<std::shared_ptr<const ArmatureData>> armatures;

    std::shared_ptr<const ArmatureData> findArmature(const std::string& name) const;
};

// The contents of one "_tex.json" file. Nothing is drawn, so only its outline is kept.
struct TextureAtlasData {
    std::string name;
    std::string imagePath;
    float width = 0.0f;
    float height = 0.0f;
    float scale = 1.0f;
    std::vector<std::string> subTextures;
};

// Bounds on what data may ask for: frames per second, frames of one animation or keyframe,
// seconds of a fade.
constexpr double kMaxFrameRate = 1000.0;
constexpr int kMaxFrames = 1 << 20;
constexpr double kMaxFadeSeconds = 3600.0;

// Parse the JSON text of the files; false with a reason when it is not such a file or when a
// value in it is out of range (the whole file is refused). scale multiplies the bones'
// positions and translations.
bool parseSkeletonData(const std::string& json, float scale, SkeletonData& out, std::string& error);
bool parseTextureAtlasData(const std::string& json, float scale, TextureAtlasData& out, std::string& error);

}  // namespace skeletal
}  // namespace engine
