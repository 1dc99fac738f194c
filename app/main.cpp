// Desktop entry point: runs the game headless on a fixed 1/60 s frame clock.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/gl_view.h"
#include "engine/scene.h"
#include "engine/sprite.h"

int main(int argc, char** argv) {
    int frames = 600;
    if (argc > 1) frames = std::atoi(argv[1]);
    if (frames < 0) frames = 0;

    engine::FileUtils::getInstance().setAssetRoot(GLIMWICK_ASSET_DIR);
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = engine::GLView::createWithRect("Glimwick", engine::Rect(0, 0, 1536, 2048), 0.4f);
    view->setDesignResolutionSize(810, 1440, engine::ResolutionPolicy::FixedHeight);
    director->setOpenGLView(view);

    engine::Scene* scene = engine::Scene::create();
    engine::Node* node = engine::Node::create();
    scene->addChild(node);
    int calls = 0;
    node->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::MoveBy::create(0.5f, engine::Vec2(100, 0)), engine::CallFunc::create([&calls] { ++calls; })})));
    director->runWithScene(scene);

    for (int i = 0; i < frames; ++i) director->step(1.0f / 60.0f);
    const engine::Size visible = director->getVisibleSize();
    std::printf("glimwick: %d frames (%.2f s) stepped headless; visible %.0fx%.0f; %d timed calls\n",
                static_cast<int>(director->getTotalFrames()), director->getTotalTime(), visible.width, visible.height,
                calls);
    engine::Director::destroyInstance();
    return 0;
}
