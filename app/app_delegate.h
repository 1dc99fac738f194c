#pragma once

#include <jni.h>

#include "engine/application.h"

// The application delegate: the engine drives it through launch, background, foreground and
// destruction.
class AppDelegate : public engine::Application {
public:
    AppDelegate() = default;
    // Tears the game down (AppManager::end).
    ~AppDelegate() override;

    // 8-bit red, green, blue and alpha, 24-bit depth, 8-bit stencil, no multisampling.
    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    // Stops the director's animation, then pauses the game's services.
    void applicationDidEnterBackground() override;
    // Starts the director's animation, then resumes the game's services.
    void applicationWillEnterForeground() override;
};

// The application-init hook the engine's glue calls first, with the JNI environment (null on
// the desktop): it logs its name under the tag "main" and makes a new delegate, destroying the
// one made before.
void glimwick_app_init(JNIEnv* env);
// The delegate the hook made; null before the hook or after the release.
AppDelegate* glimwickAppDelegate();
// Destroys the delegate now rather than at process exit.
void glimwickAppRelease();

// The host's request to end the application: ends the director.
extern "C" JNIEXPORT void JNICALL Java_org_vantorix_cpp_AppActivity_jniEnd(JNIEnv* env, jclass clazz);
