#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/skeletal_armature.h"
#include "engine/skeletal_data.h"

namespace engine {
namespace skeletal {

// Loads skeletal data ("<base>_ske.json") and texture atlases ("<base>_tex.json") and builds
// armature displays from them. Data is kept by name; a display keeps the data it was built
// from, so removing or clearing data never pulls it from under a live display.
class Factory {
public:
    // Made on first use.
    static Factory* getInstance();
    static void destroyInstance();

    // name: empty takes the name stored in the data. Loading a name that is already loaded
    // keeps the first data and answers it. Null when the file is missing or broken.
    const SkeletonData* loadSkeletonData(const std::string& path, const std::string& name = std::string(),
                                         float scale = 1.0f);
    const TextureAtlasData* loadTextureAtlasData(const std::string& path, const std::string& name = std::string(),
                                                 float scale = 1.0f);
    const SkeletonData* getSkeletonData(const std::string& name) const;
    const TextureAtlasData* getTextureAtlasData(const std::string& name) const;

    // A new display (autoreleased) of the armature; with an empty data name every loaded
    // data is searched in load order. Null when no data holds the armature.
    ArmatureDisplay* buildArmatureDisplay(const std::string& armatureName, const std::string& dataName = std::string(),
                                          const std::string& skinName = std::string(),
                                          const std::string& textureAtlasName = std::string()) const;

    void removeSkeletonData(const std::string& name);
    void removeTextureAtlasData(const std::string& name);
    void clear();

private:
    Factory() = default;

    struct Named {
        std::string name;
        std::shared_ptr<const SkeletonData> data;
    };
    std::vector<Named> skeletons_;  // load order
    std::map<std::string, std::shared_ptr<const TextureAtlasData>> atlases_;
};

}  // namespace skeletal
}  // namespace engine
