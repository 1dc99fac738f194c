#pragma once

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
    std::vector<DisplayData> displays;
};

struct FrameEventData {
    int frame = 0;
    std::string name;
};

struct AnimationData {
    std::string name;
    int duration = 1;   // frames
    int playTimes = 1;  // 0: endless
    float fadeInTime = 0.0f;
    std::vector<FrameEventData> events;
};

struct ArmatureData {
    std::string name;
    float frameRate = 24.0f;
    std::vector<BoneData> bones;  // parents before children
    std::vector<SlotData> slots;
    std::vector<AnimationData> animations;

    const AnimationData* findAnimation(const std::string& name) const;
    int findBone(const std::string& name) const;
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

// Parse the JSON text of the files; false with a reason when it is not such a file.
// scale multiplies the bones' positions.
bool parseSkeletonData(const std::string& json, float scale, SkeletonData& out, std::string& error);
bool parseTextureAtlasData(const std::string& json, float scale, TextureAtlasData& out, std::string& error);

}  // namespace skeletal
}  // namespace engine
