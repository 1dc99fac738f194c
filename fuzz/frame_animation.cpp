// Frame-animation data through the armature library; every armature the text names built and
// every movement it names played, once and looping, on the frame clock.
#include "engine/frame_armature.h"
#include "engine/scene.h"
#include "fuzz/fuzz_target.h"

GLIMWICK_FUZZ_TARGET(frame_animation) {
    using engine::frames::ArmatureLibrary;
    engine::Scene* scene = fuzz::platform();
    ArmatureLibrary* library = ArmatureLibrary::getInstance();
    if (library->addFile(fuzz::writeFile("anim/Fuzz.ExportJson", data, size))) {
        // The library answers armatures by name only: try each text of the file as one.
        const std::vector<std::string> names = fuzz::stringsOf(data, size, 32);
        for (const std::string& name : names) {
            engine::frames::Armature* armature = engine::frames::Armature::create(name);
            if (!armature) continue;
            scene->addChild(armature);
            for (const std::string& movement : names) {
                if (!armature->getAnimation()->hasMovement(movement)) continue;
                // Its own setting, once, looping.
                for (int loop : {-1, 0, 1}) {
                    armature->getAnimation()->play(movement, -1, loop);
                    fuzz::stepFrames(2);
                    armature->advanceTime(0.5f);
                }
            }
            armature->removeFromParent();
        }
    }
    ArmatureLibrary::destroyInstance();
    fuzz::endInput();
    return 0;
}
