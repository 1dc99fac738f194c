/*
 * Keeps parsed skeletal data and texture atlases under names and builds armature displays from the
 * skeletal data. A load reads the file, parses it, settles the name and stores the result last, so
 * a failed read or parse leaves what is stored untouched. Loads and lookups give out plain
 * pointers to objects the factory holds; they must not be used once that entry is removed, the
 * factory cleared or the instance destroyed.
 */
#include "engine/skeletal_factory.h"

#include <algorithm>

#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {
namespace skeletal {

namespace {

Factory* instance = nullptr;

// "dir/Cat_ske.json" -> "Cat": a name for data that stores none.
std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The longer suffixes must come first: with ".json" in front, "Cat_ske.json" would end up as
    // "Cat_ske". The strict size test stops a suffix from eating the whole name, so a bare
    // "_ske.json" gives "_ske".
    for (const char* suffix : {"_ske.json", "_tex.json", ".json"}) {
        const std::string s(suffix);
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
            return name.substr(0, name.size() - s.size());
        }
    }
    return name;
}

}  // namespace

Factory* Factory::getInstance() {
    if (!instance) instance = new Factory;
    return instance;
}

void Factory::destroyInstance() {
    delete instance;
    instance = nullptr;
}

const SkeletonData* Factory::loadSkeletonData(const std::string& path, const std::string& name, float scale) {
    std::string json;
    if (!FileUtils::getInstance().readText(path, json)) {
        log("skeletal: no data file %s", path.c_str());
        return nullptr;
    }
    auto data = std::make_shared<SkeletonData>();
    std::string error;
    if (!parseSkeletonData(json, scale, *data, error)) {
        log("skeletal: %s: %s", path.c_str(), error.c_str());
        return nullptr;
    }
    // The caller's name wins, then the one in the data, then the file's. The second is known only
    // after parsing, so a repeated load still parses the file before the earlier data is returned.
    std::string key = !name.empty() ? name : !data->name.empty() ? data->name : baseName(path);
    if (const SkeletonData* existing = getSkeletonData(key)) {
        log("skeletal: data %s is loaded already; %s is not added", key.c_str(), path.c_str());
        return existing;
    }
    // Keeps the stored name equal to the lookup key when the caller picked another one.
    data->name = key;
    skeletons_.push_back({key, data});
    return data.get();
}

const TextureAtlasData* Factory::loadTextureAtlasData(const std::string& path, const std::string& name, float scale) {
    std::string json;
    if (!FileUtils::getInstance().readText(path, json)) {
        log("skeletal: no atlas file %s", path.c_str());
        return nullptr;
    }
    auto atlas = std::make_shared<TextureAtlasData>();
    std::string error;
    if (!parseTextureAtlasData(json, scale, *atlas, error)) {
        log("skeletal: %s: %s", path.c_str(), error.c_str());
        return nullptr;
    }
    std::string key = !name.empty() ? name : !atlas->name.empty() ? atlas->name : baseName(path);
    auto it = atlases_.find(key);
    if (it != atlases_.end()) return it->second.get();
    atlas->name = key;
    atlases_.emplace(key, atlas);
    return atlas.get();
}

const SkeletonData* Factory::getSkeletonData(const std::string& name) const {
    for (const Named& entry : skeletons_) {
        if (entry.name == name) return entry.data.get();
    }
    return nullptr;
}

const TextureAtlasData* Factory::getTextureAtlasData(const std::string& name) const {
    auto it = atlases_.find(name);
    return it == atlases_.end() ? nullptr : it->second.get();
}

ArmatureDisplay* Factory::buildArmatureDisplay(const std::string& armatureName, const std::string& dataName,
                                               const std::string&, const std::string&) const {
    for (const Named& entry : skeletons_) {
        if (!dataName.empty() && entry.name != dataName) continue;
        // Data without the armature is passed over, so with an empty data name the earliest loaded
        // match wins.
        if (auto armature = entry.data->findArmature(armatureName)) return ArmatureDisplay::create(armature);
    }
    log("skeletal: no armature %s", armatureName.c_str());
    return nullptr;
}

void Factory::removeSkeletonData(const std::string& name) {
    // The remaining entries keep their load order, which the search in buildArmatureDisplay relies
    // on.
    skeletons_.erase(
        std::remove_if(skeletons_.begin(), skeletons_.end(), [&](const Named& entry) { return entry.name == name; }),
        skeletons_.end());
}

void Factory::removeTextureAtlasData(const std::string& name) { atlases_.erase(name); }

void Factory::clear() {
    skeletons_.clear();
    atlases_.clear();
}

}  // namespace skeletal
}  // namespace engine
