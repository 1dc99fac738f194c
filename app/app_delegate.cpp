/*
 * Keeps the application delegate in a single holder and passes the engine's life-cycle calls on to
 * the director and the game's manager. glimwick_app_init fills the holder; launch, background and
 * foreground then go to whichever manager getInstance returns, and are skipped when it returns
 * null. Emptying the holder runs the destructor, which ends the game's singletons, so an explicit
 * release and process exit share one teardown path.
 */
#include "app/app_delegate.h"

#include <memory>

#include "app/app_manager.h"
#include "engine/director.h"
#include "engine/log.h"

namespace {
// The process-wide holder; what it still holds at exit goes with it.
std::unique_ptr<AppDelegate>& holder() {
    static std::unique_ptr<AppDelegate> delegate;
    return delegate;
}
}  // namespace

AppDelegate::~AppDelegate() { quorvane::AppManager::end(); }

void AppDelegate::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    attrs.multisamplingCount = 0;
    setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    if (quorvane::AppManager* app = quorvane::AppManager::getInstance()) app->onCreate();
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    if (quorvane::AppManager* app = quorvane::AppManager::getInstance()) app->onPause();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    if (quorvane::AppManager* app = quorvane::AppManager::getInstance()) app->onResume();
}

void glimwick_app_init(JNIEnv*) {
    engine::logTagged("D", "main", "%s", __func__);
    // The old delegate goes first: its end tears down the singletons the new one will make.
    holder().reset();
    holder().reset(new AppDelegate());
}

AppDelegate* glimwickAppDelegate() { return holder().get(); }

void glimwickAppRelease() { holder().reset(); }

extern "C" JNIEXPORT void JNICALL Java_org_vantorix_cpp_AppActivity_jniEnd(JNIEnv*, jclass) {
    // Peeks instead of calling getInstance, so a request that arrives when no director exists does
    // nothing.
    if (engine::Director* director = engine::Director::peekInstance()) director->end();
}
