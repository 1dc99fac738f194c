/*
 * Brings the game up, pauses it and takes it down, and fixes the order in which that happens.
 * onCreate sets up the view, derives the fit from the frame, starts the services and only then
 * builds the scene and its first screen. Lower layers call back into the manager through the
 * ManagerService that installServices hands to AppService. end works from the scene down to the
 * stores, because the scene and the guides still use the save store while they go.
 */
#include "app/app_manager.h"

#include <new>

#include "app/screen_list.h"
#include "core/app_service.h"
#include "core/root_object.h"
#include "data/local_data.h"
#include "data/storage_data.h"
#include "data/store_services.h"
#include "engine/director.h"
#include "engine/gl_view.h"
#include "engine/skeletal_factory.h"
#include "game/bubble_kinds.h"
#include "game/game_manager.h"
#include "game/grid2d.h"
#include "platform/ads_manager.h"
#include "platform/host_inbox.h"
#include "platform/iap_manager.h"
#include "platform/remote_manager.h"
#include "platform/social_manager.h"
#include "platform/stats_manager.h"
#include "scene/guide_manager.h"
#include "scene/scene_manager.h"
#include "scene/singleton_scene.h"
#include "scene/sound_manager.h"

namespace quorvane {

namespace {

// The layers below reach the manager of the moment through this, so that a manager destroyed
// and made again (as tests do) serves them as the one before did.
class ManagerService : public AppService {
public:
    bool isPadSize() const override { return AppManager::getInstance()->isPadSize(); }
    engine::Vec2 fitXY(float x, float y) const override { return AppManager::getInstance()->fitXY(x, y); }
    engine::Rect getGameRect() const override { return AppManager::getInstance()->getGameRect(); }
    std::string getGlobalization(const std::string& pattern) const override {
        return AppManager::getInstance()->getGlobalization(pattern);
    }
    void onDestory() override { AppManager::getInstance()->onDestory(); }
};

}  // namespace

AppManager* AppManager::_gInstance = nullptr;
UIFlag AppManager::firstScreen = LogoFlag;

AppManager* AppManager::getInstance() {
    if (!_gInstance) {
        // A failed allocation leaves the pointer null instead of throwing, which is why the
        // delegate tests the result. The pointer is set before init runs, so a getInstance call
        // made during init would find this same object.
        _gInstance = new (std::nothrow) AppManager();
        if (_gInstance) _gInstance->init();
    }
    return _gInstance;
}

void AppManager::destroyInstance() { engine::releaseAndNull(_gInstance); }

std::string AppManager::getGlobalization(const std::string& pattern) const {
    return formatGlobalization(pattern, StorageData::getInstance()->getLanguage());
}

std::string AppManager::formatGlobalization(const std::string& pattern, const std::string& code) {
    return AppService::formatGlobalization(pattern, code);
}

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
    // Must be set before isPadSize reads it. A frame of zero height gives 0 and so counts as not
    // wide. The desktop frame gives 1536 / 2048 = 0.75, above 0.5625, so the height is the fixed
    // side.
    uiRatio = frame.height > 0.0f ? frame.width / frame.height : 0.0f;
    const bool pad = isPadSize();
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                  pad ? engine::ResolutionPolicy::FixedHeight : engine::ResolutionPolicy::FixedWidth);
    const engine::Size visible = view->getVisibleSize();
    // On that desktop frame the visible area is 1440 * 0.75 = 1080 wide, so the fit is 1080 / 810
    // = 1.33 across and 1 down, and the game rectangle starts at x = (1080 - 810) / 2 = 135.
    fitRatio = engine::Vec2(visible.width / kDesignWidth, visible.height / kDesignHeight);
    gameRect = engine::Rect(pad ? (visible.width - kDesignWidth) / 2.0f : 0.0f, 0.0f, kDesignWidth, kDesignHeight);

    // Registers the screens among other things, so it has to come before runUI asks for one by its
    // flag.
    start();

    SceneManager* screens = SceneManager::getInstance();
    SingletonScene* scene = screens ? screens->createSingletonScene() : nullptr;
    if (!scene) return;
    screens->runUI(firstScreen);
    director->runWithScene(scene);
}

void AppManager::installServices() {
    // Static because install is given only its address: it outlives the managers it forwards to,
    // and a repeated call installs the same object again.
    static ManagerService service;
    AppService::install(&service);
    LocalData::setBubbleChecks(bubble_kinds::checkTable, bubble_kinds::checkArmatures);
    StoreServices::install(StatsManager::storeReports(), SoundManager::storeSound(), AdsManager::storeVideo());
    registerScreens();
}

void AppManager::start() {
    installServices();
    StorageData::getInstance()->onInit();
    GameManager::getInstance()->onInit();
    // The host's answers reach the main loop from whatever thread it calls on.
    HostInbox::attach();
    RemoteManager::getInstance()->onInit();
    AdsManager::getInstance()->onInit();
    IapManager::getInstance()->onInit();
    StatsManager::getInstance()->onInit();
    SocialManager::getInstance()->onInit();
    GuideManager::getInstance()->onInit();
}

// The list differs from the one in start: the game and guide managers are not told of a pause or a
// resume, while the sound manager is.
void AppManager::onPause() {
    StorageData::getInstance()->onPause();
    RemoteManager::getInstance()->onPause();
    AdsManager::getInstance()->onPause();
    IapManager::getInstance()->onPause();
    StatsManager::getInstance()->onPause();
    SocialManager::getInstance()->onPause();
    SoundManager::getInstance()->onPause();
}

void AppManager::onResume() {
    StorageData::getInstance()->onResume();
    RemoteManager::getInstance()->onResume();
    AdsManager::getInstance()->onResume();
    IapManager::getInstance()->onResume();
    StatsManager::getInstance()->onResume();
    SocialManager::getInstance()->onResume();
    SoundManager::getInstance()->onResume();
}

void AppManager::onDestory() {
    // Ends the director only; the singletons stay until the delegate's destructor calls end.
    if (engine::Director* director = engine::Director::peekInstance()) director->end();
}

void AppManager::end() {
    // The scene saves as it goes, so it must go while the save store still exists.
    if (engine::Director* director = engine::Director::peekInstance()) {
        // onDestory or the host's jniEnd may have ended the director already.
        if (!director->isEnded()) director->end();
    }
    SceneManager::destroyInstance();
    // The guide manager points into the save store's guides; it goes before them.
    GuideManager::destroyInstance();
    if (GameManager::_gInstance) {
        delete GameManager::_gInstance;
        // Nulled so that a second end, run by the next delegate's destructor, skips the delete.
        GameManager::_gInstance = nullptr;
    }
    StorageData::destroyInstance();
    LocalData::destroyInstance();
    // end is static and touches no member afterwards, so the manager can go before the pool and
    // the factory.
    destroyInstance();
    RootObject::clearPool(0);
    engine::skeletal::Factory::destroyInstance();
}

}  // namespace quorvane
