// Property lists: the reader, then the same file as a particle file and as a sprite-frame sheet.
#include "engine/director.h"
#include "engine/particle_system.h"
#include "engine/plist.h"
#include "engine/scene.h"
#include "engine/sprite_frame.h"
#include "fuzz/fuzz_target.h"

GLIMWICK_FUZZ_TARGET(plist) {
    engine::Scene* scene = fuzz::platform();
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::PlistValue value;
    std::string error;
    (void)engine::PlistReader::parse(text, value, &error);

    const std::string path = fuzz::writeFile("fx/fuzz.plist", data, size);
    // Read afresh: the name is the same for every input.
    engine::ParticleSystem::clearCache();
    if (engine::ParticleSystem* particles = engine::ParticleSystem::create(path)) {
        scene->addChild(particles);
        fuzz::stepFrames(3);
        particles->stopEmitting();
        fuzz::stepFrames(2);
        particles->removeFromParent();
    }
    engine::SpriteFrameCache* frames = engine::Director::getInstance()->getSpriteFrameCache();
    (void)frames->addSpriteFramesWithFile(path);
    frames->removeSpriteFramesFromFile(path);
    fuzz::endInput();
    return 0;
}
