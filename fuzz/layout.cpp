// Layout files: built into node trees, their clips played on the frame clock.
#include "engine/layout_loader.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/timeline.h"
#include "fuzz/fuzz_target.h"

GLIMWICK_FUZZ_TARGET(layout) {
    engine::Scene* scene = fuzz::platform();
    const std::string path = fuzz::writeFile("ui/Fuzz.csb", data, size);
    engine::LayoutLoader::clearCache();
    engine::Node* root = engine::LayoutLoader::load(path);
    engine::Timeline* timeline = engine::LayoutLoader::loadTimeline(path);
    if (root && timeline) {
        // Kept across the clips: stopping the actions lets go of the timeline.
        timeline->retain();
        scene->addChild(root);
        bool loop = false;
        for (const std::string& clip : timeline->getClipNames()) {
            timeline->play(clip, loop);
            loop = !loop;
            root->runAction(timeline);
            fuzz::stepFrames(3);
            (void)timeline->getCurrentFrame();
            root->stopAllActions();
        }
        root->removeFromParent();
        timeline->release();
    }
    engine::LayoutLoader::clearCache();
    fuzz::endInput();
    return 0;
}
