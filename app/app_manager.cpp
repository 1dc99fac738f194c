#include "app/app_manager.h"

#include <new>

#include "core/root_object.h"
#include "engine/director.h"
#include "engine/gl_view.h"
#include "engine/skeletal_factory.h"
#include "game/game_manager.h"
#include "game/grid2d.h"
#include "scene/scene_manager.h"
#include "scene/singleton_scene.h"

namespace quorvane {

AppManager* AppManager::_gInstance = nullptr;

AppManager* AppManager::getInstance() {
    if (!_gInstance) {
        _gInstance = new (std::nothrow) AppManager();
        if (_gInstance) _gInstance->init();
    }
    return _gInstance;
}

void AppManager::destroyInstance() { engine::releaseAndNull(_gInstance); }

void AppManager::onCreate() {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    if (!view) {
        view = engine::GLView::create(kViewName);
        view->setFrameZoomFactor(kFrameZoom);
        view->setFrameSize(kFrameWidth, kFrameHeight);
        director->setOpenGLView(view);
    }
    director->setDisplayStats(false);
    director->setAnimationInterval(kFrameInterval);

    const engine::Size frame = view->getFrameSize();
    uiRatio = frame.height > 0.0f ? frame.width / frame.height : 0.0f;
    const bool pad = isPadSize();
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                  pad ? engine::ResolutionPolicy::FixedHeight : engine::ResolutionPolicy::FixedWidth);
    const engine::Size visible = view->getVisibleSize();
    fitRatio = engine::Vec2(visible.width / kDesignWidth, visible.height / kDesignHeight);
    gameRect = engine::Rect(pad ? (visible.width - kDesignWidth) / 2.0f : 0.0f, 0.0f, kDesignWidth, kDesignHeight);

    start();

    SceneManager* screens = SceneManager::getInstance();
    SingletonScene* scene = screens ? screens->createSingletonScene() : nullptr;
    if (!scene) return;
    screens->runUI(LogoFlag);
    director->runWithScene(scene);
}

void AppManager::start() {
    // The save store's onInit comes first once the save store is wired in.
    GameManager::getInstance()->onInit();
    // The remote-configuration, advertising and purchase bridges start here once they are built.
    // The analytics bridge starts here once it is wired in.
    // The social bridge and the tutorial guide manager start here once they are built.
}

void AppManager::onPause() {
    // In order: the save store, the remote-configuration, advertising, purchase, analytics and
    // social bridges, the sound manager. Each joins as it is built.
}

void AppManager::onResume() {
    // The same order as onPause.
}

void AppManager::onDestory() {
    if (engine::Director* director = engine::Director::peekInstance()) director->end();
}

void AppManager::end() {
    // The scene saves as it goes, so it must go while the save store still exists.
    if (engine::Director* director = engine::Director::peekInstance()) {
        if (!director->isEnded()) director->end();
    }
    SceneManager::destroyInstance();
    if (GameManager::_gInstance) {
        delete GameManager::_gInstance;
        GameManager::_gInstance = nullptr;
    }
    // The save store and the configuration tables go here once they are wired in.
    destroyInstance();
    RootObject::clearPool(0);
    engine::skeletal::Factory::destroyInstance();
}

}  // namespace quorvane
