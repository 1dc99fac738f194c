// Skeletal data and texture atlases through the factory; every armature built and every
// animation played on the frame clock.
#include "engine/scene.h"
#include "engine/skeletal_factory.h"
#include "fuzz/fuzz_target.h"

GLIMWICK_FUZZ_TARGET(skeletal) {
    using engine::skeletal::Factory;
    engine::Scene* scene = fuzz::platform();
    Factory* factory = Factory::getInstance();
    const std::string path = fuzz::writeFile("anim/fuzz_ske.json", data, size);
    (void)factory->loadTextureAtlasData(fuzz::writeFile("anim/fuzz_tex.json", data, size), "fuzz");
    if (const engine::skeletal::SkeletonData* skeleton = factory->loadSkeletonData(path, "fuzz")) {
        for (const auto& armature : skeleton->armatures) {
            engine::skeletal::ArmatureDisplay* display = factory->buildArmatureDisplay(armature->name, "fuzz");
            if (!display) continue;
            scene->addChild(display);
            // Its own count, endless, once, twice.
            for (const auto& animation : armature->animations) {
                for (int times : {-1, 0, 1, 2}) {
                    display->getAnimation()->play(animation.name, times);
                    fuzz::stepFrames(2);
                    display->advanceTime(0.5f);
                }
            }
            display->removeFromParent();
        }
    }
    Factory::destroyInstance();
    fuzz::endInput();
    return 0;
}
