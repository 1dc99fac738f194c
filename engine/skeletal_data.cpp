#include "engine/skeletal_data.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cmath>

namespace engine {
namespace skeletal {

namespace {

using Json = rapidjson::Value;

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;
// Far above any real armature; a hostile file must not make us allocate without end.
constexpr size_t kMaxItems = 10000;

float number(const Json& object, const char* key, float fallback) {
    if (!object.IsObject() || !object.HasMember(key)) return fallback;
    const Json& v = object[key];
    if (!v.IsNumber() || !std::isfinite(v.GetDouble())) return fallback;
    return static_cast<float>(v.GetDouble());
}

int integer(const Json& object, const char* key, int fallback) {
    if (!object.IsObject() || !object.HasMember(key) || !object[key].IsInt()) return fallback;
    return object[key].GetInt();
}

std::string text(const Json& object, const char* key) {
    if (!object.IsObject() || !object.HasMember(key) || !object[key].IsString()) return std::string();
    return std::string(object[key].GetString(), object[key].GetStringLength());
}

const Json* array(const Json& object, const char* key) {
    if (!object.IsObject() || !object.HasMember(key) || !object[key].IsArray()) return nullptr;
    return &object[key];
}

bool parseJson(const std::string& json, rapidjson::Document& doc, std::string& error) {
    doc.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (doc.HasParseError()) {
        error = std::string("not JSON (") + rapidjson::GetParseError_En(doc.GetParseError()) + ")";
        return false;
    }
    if (!doc.IsObject()) {
        error = "not a JSON object";
        return false;
    }
    return true;
}

bool parseArmature(const Json& raw, float rootFrameRate, float scale, ArmatureData& armature, std::string& error) {
    armature.name = text(raw, "name");
    if (armature.name.empty()) {
        error = "an armature without a name";
        return false;
    }
    const float rate = number(raw, "frameRate", rootFrameRate);
    armature.frameRate = rate > 0 ? rate : rootFrameRate;

    if (const Json* bones = array(raw, "bone")) {
        if (bones->Size() > kMaxItems) {
            error = armature.name + ": too many bones";
            return false;
        }
        for (const Json& b : bones->GetArray()) {
            BoneData bone;
            bone.name = text(b, "name");
            if (bone.name.empty() || armature.findBone(bone.name) >= 0) {
                error = armature.name + ": a bone without a name or with a name used twice";
                return false;
            }
            const std::string parent = text(b, "parent");
            if (!parent.empty()) {
                bone.parent = armature.findBone(parent);
                if (bone.parent < 0) {
                    error = armature.name + ": bone " + bone.name + " comes before its parent " + parent;
                    return false;
                }
            }
            if (b.IsObject() && b.HasMember("transform")) {
                const Json& t = b["transform"];
                bone.transform.x = number(t, "x", 0) * scale;
                bone.transform.y = number(t, "y", 0) * scale;
                bone.transform.rotation = number(t, "skX", number(t, "skY", 0)) * kDegreesToRadians;
                bone.transform.scaleX = number(t, "scX", 1);
                bone.transform.scaleY = number(t, "scY", 1);
            }
            armature.bones.push_back(bone);
        }
    }

    if (const Json* slots = array(raw, "slot")) {
        if (slots->Size() > kMaxItems) {
            error = armature.name + ": too many slots";
            return false;
        }
        for (const Json& s : slots->GetArray()) {
            SlotData slot;
            slot.name = text(s, "name");
            slot.bone = armature.findBone(text(s, "parent"));
            if (slot.name.empty() || slot.bone < 0) {
                error = armature.name + ": a slot needs a name and a bone";
                return false;
            }
            slot.displayIndex = integer(s, "displayIndex", 0);
            armature.slots.push_back(slot);
        }
    }

    // Displays come from the first skin (the default one).
    if (const Json* skins = array(raw, "skin")) {
        if (!skins->Empty()) {
            if (const Json* skinSlots = array((*skins)[0], "slot")) {
                for (const Json& s : skinSlots->GetArray()) {
                    const std::string name = text(s, "name");
                    for (SlotData& slot : armature.slots) {
                        if (slot.name != name) continue;
                        if (const Json* displays = array(s, "display")) {
                            for (const Json& d : displays->GetArray()) {
                                if (slot.displays.size() >= kMaxItems) break;
                                slot.displays.push_back({text(d, "name"), d.IsObject() && d.HasMember("type")
                                                                              ? text(d, "type")
                                                                              : std::string("image")});
                            }
                        }
                    }
                }
            }
        }
    }

    if (const Json* animations = array(raw, "animation")) {
        if (animations->Size() > kMaxItems) {
            error = armature.name + ": too many animations";
            return false;
        }
        for (const Json& a : animations->GetArray()) {
            AnimationData animation;
            animation.name = text(a, "name");
            if (animation.name.empty() || armature.findAnimation(animation.name)) {
                error = armature.name + ": an animation without a name or with a name used twice";
                return false;
            }
            animation.duration = integer(a, "duration", 1);
            animation.playTimes = integer(a, "playTimes", 1);
            animation.fadeInTime = number(a, "fadeInTime", 0);
            if (animation.duration < 0 || animation.playTimes < 0 || animation.fadeInTime < 0) {
                error = armature.name + ": animation " + animation.name + " has a negative duration or count";
                return false;
            }
            // Action frames: each lasts "duration" frames; its events fire where it starts.
            if (const Json* frames = array(a, "frame")) {
                int at = 0;
                for (const Json& f : frames->GetArray()) {
                    if (animation.events.size() >= kMaxItems) break;
                    if (const Json* events = array(f, "events")) {
                        for (const Json& e : events->GetArray()) {
                            const std::string name = text(e, "name");
                            if (!name.empty()) animation.events.push_back({at, name});
                        }
                    }
                    const std::string single = text(f, "event");
                    if (!single.empty()) animation.events.push_back({at, single});
                    const int length = integer(f, "duration", 1);
                    if (length < 0 || length > animation.duration - at) break;
                    at += length;
                }
            }
            armature.animations.push_back(animation);
        }
    }
    return true;
}

}  // namespace

const AnimationData* ArmatureData::findAnimation(const std::string& name) const {
    for (const AnimationData& animation : animations) {
        if (animation.name == name) return &animation;
    }
    return nullptr;
}

int ArmatureData::findBone(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

std::shared_ptr<const ArmatureData> SkeletonData::findArmature(const std::string& name) const {
    for (const auto& armature : armatures) {
        if (armature->name == name) return armature;
    }
    return nullptr;
}

bool parseSkeletonData(const std::string& json, float scale, SkeletonData& out, std::string& error) {
    rapidjson::Document doc;
    if (!parseJson(json, doc, error)) return false;
    const Json* armatures = array(doc, "armature");
    if (!armatures) {
        error = "no armature list";
        return false;
    }
    if (armatures->Size() > kMaxItems) {
        error = "too many armatures";
        return false;
    }
    SkeletonData data;
    data.name = text(doc, "name");
    const float rate = number(doc, "frameRate", 24);
    data.frameRate = rate > 0 ? rate : 24;
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    for (const Json& raw : armatures->GetArray()) {
        auto armature = std::make_shared<ArmatureData>();
        if (!parseArmature(raw, data.frameRate, scale, *armature, error)) return false;
        if (data.findArmature(armature->name)) {
            error = "armature " + armature->name + " appears twice";
            return false;
        }
        data.armatures.push_back(armature);
    }
    out = std::move(data);
    return true;
}

bool parseTextureAtlasData(const std::string& json, float scale, TextureAtlasData& out, std::string& error) {
    rapidjson::Document doc;
    if (!parseJson(json, doc, error)) return false;
    const Json* subTextures = array(doc, "SubTexture");
    if (!subTextures) {
        error = "no SubTexture list";
        return false;
    }
    TextureAtlasData atlas;
    atlas.name = text(doc, "name");
    atlas.imagePath = text(doc, "imagePath");
    atlas.width = number(doc, "width", 0);
    atlas.height = number(doc, "height", 0);
    atlas.scale = scale > 0 && std::isfinite(scale) ? scale : 1;
    for (const Json& sub : subTextures->GetArray()) {
        if (atlas.subTextures.size() >= kMaxItems) break;
        atlas.subTextures.push_back(text(sub, "name"));
    }
    out = std::move(atlas);
    return true;
}

}  // namespace skeletal
}  // namespace engine
