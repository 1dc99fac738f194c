#pragma once

#include <string>

#include "engine/math.h"
#include "engine/ref_counted.h"
#include "scene/ui_intent.h"

namespace quorvane {

// The application's manager: fits the 810 x 1440 design to the screen, brings the services up
// in a fixed order, hands the single scene to the director, fans pause and resume out to the
// services and tears everything down at the end.
//
// Fitting: a frame wider than 9:16 keeps the full design height and widens the visible area
// (the game rectangle is centred across it); any other frame keeps the design width and
// lengthens it (the game rectangle sits at the bottom-left).
class AppManager : public engine::RefCounted {
public:
    static constexpr const char* kViewName = "Glimwick2019";
    static constexpr float kFrameWidth = 1536.0f;  // the desktop window
    static constexpr float kFrameHeight = 2048.0f;
    static constexpr float kFrameZoom = 0.4f;
    static constexpr float kPadRatio = 0.5625f;  // 810 / 1440
    static constexpr double kFrameInterval = 1.0 / 60.0;

    static AppManager* _gInstance;
    static AppManager* getInstance();
    // Releases the singleton alone (end() does it with the others).
    static void destroyInstance();

    ~AppManager() override = default;

    virtual float getUIRatio() const { return uiRatio; }
    virtual void setUIRatio(float ratio) { uiRatio = ratio; }
    virtual engine::Vec2 getFitRatio() const { return fitRatio; }
    virtual void setFitRatio(const engine::Vec2& ratio) { fitRatio = ratio; }
    virtual engine::Rect getGameRect() const { return gameRect; }
    virtual void setGameRect(const engine::Rect& rect) { gameRect = rect; }
    virtual bool init() { return true; }
    // The start-up: view and fit, services, the scene with the boot screen, run.
    virtual void onCreate();
    virtual void onPause();
    virtual void onResume();
    // Asks the director to end (the exit dialog's confirm).
    virtual void onDestory();
    virtual void onStart() {}

    // Connects the layers below to what serves them from above: the screens under their codes,
    // and what the save store, the board and the shell ask of the layers above them. start()
    // does it first; programs that skip the start-up (tests, benchmarks, fuzz targets) call it.
    static void installServices();
    // The services in their order of start.
    static void start();
    // The screen the scene starts with: the boot screen, unless a desktop tool starts another
    // (the level editor's start screen). Kept for the process.
    static void setFirstScreen(UIFlag flag) { firstScreen = flag; }
    static UIFlag getFirstScreen() { return firstScreen; }
    // Ends the director when it still runs, then deletes, each only if it exists: the screen
    // manager, the game manager, the save store, the configuration tables and this manager;
    // then empties the object pools and the skeletal-animation factory. Creates nothing.
    static void end();

    // The frame is wider than 9:16.
    bool isPadSize() const { return uiRatio > kPadRatio; }
    void fitVec2(engine::Vec2& v) const {
        v.x *= fitRatio.x;
        v.y *= fitRatio.y;
    }
    engine::Vec2 fitXY(float x, float y) const { return {x * fitRatio.x, y * fitRatio.y}; }

    // The pattern with its "%s" replaced by the save store's language code ("data/%s/ui.json"
    // becomes "data/de/ui.json"); "%%" gives "%". A pattern without a placeholder comes back
    // unchanged. The pattern is never used as a printf format.
    std::string getGlobalization(const std::string& pattern) const;
    // The same for a given code.
    static std::string formatGlobalization(const std::string& pattern, const std::string& code);

protected:
    AppManager() = default;

    static UIFlag firstScreen;

    float uiRatio = 0.0f;   // frame width / height
    engine::Vec2 fitRatio;  // visible size / design size
    engine::Rect gameRect;  // the design area inside the visible area
};

}  // namespace quorvane
