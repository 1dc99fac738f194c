#pragma once

#include <string>

#include "engine/math.h"

namespace quorvane {

// What the layers below the application manager ask of it: whether the frame is wider than
// 9:16, design points fitted to the visible area, the design area inside it, the language in
// the localised files' names, and the end of the application. The application manager serves
// it (app/ installs it at start-up); until then a service without a frame answers: no pad,
// every fit and the game rectangle zero, no language, and the end asked of the director.
class AppService {
public:
    // The installed service, or the one without a frame.
    static AppService* getInstance();
    // From now on the service answers; null goes back to the one without a frame. Not owned.
    static void install(AppService* service);

    virtual bool isPadSize() const;
    virtual engine::Vec2 fitXY(float x, float y) const;
    virtual engine::Rect getGameRect() const;
    // The pattern with its "%s" replaced by the language code.
    virtual std::string getGlobalization(const std::string& pattern) const;
    // Asks the director to end (the exit dialog's confirm).
    virtual void onDestory();

    // "%s" replaced by the code, "%%" by "%"; a pattern without a placeholder comes back
    // unchanged. The pattern is never used as a printf format.
    static std::string formatGlobalization(const std::string& pattern, const std::string& code);

protected:
    AppService() = default;
    virtual ~AppService() = default;
};

}  // namespace quorvane
