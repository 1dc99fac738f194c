#pragma once

#include "app/app_manager.h"
#include "engine/director.h"
#include "engine/gl_view.h"
#include "engine/scene.h"

namespace bench {

// The phone's shape at the game's design size, the layers wired as the start-up wires them, a
// running scene, one frame stepped: what the game's code expects around it before a benchmark
// measures it.
inline engine::Scene* runHeadlessScene() {
    quorvane::AppManager::installServices();
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = engine::GLView::createWithRect("bench", engine::Rect(0, 0, 1080, 1920));
    view->setDesignResolutionSize(810, 1440, engine::ResolutionPolicy::FixedWidth);
    director->setOpenGLView(view);
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    director->step(0.0f);
    return scene;
}

}  // namespace bench
