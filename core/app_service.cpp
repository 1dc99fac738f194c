/*
 * Keeps one process-wide service pointer and answers through a built-in fallback while that
 * pointer is null. The fallback overrides nothing, so the bodies of the base class are its
 * answers, and an installed service inherits whichever of them it does not override.
 */
#include "core/app_service.h"

#include "engine/director.h"

namespace quorvane {

namespace {

AppService*& installed() {
    static AppService* service = nullptr;
    return service;
}

// The answers of an application that has fitted no frame yet.
class NoFrameService : public AppService {};

}  // namespace

AppService* AppService::getInstance() {
    static NoFrameService noFrame;
    AppService* service = installed();
    return service ? service : &noFrame;
}

void AppService::install(AppService* service) { installed() = service; }

bool AppService::isPadSize() const { return false; }

engine::Vec2 AppService::fitXY(float, float) const { return engine::Vec2(); }

engine::Rect AppService::getGameRect() const { return engine::Rect(); }

std::string AppService::getGlobalization(const std::string& pattern) const {
    return formatGlobalization(pattern, std::string());
}

void AppService::onDestory() {
    // peekInstance can give null; with no director there is nothing to end.
    if (engine::Director* director = engine::Director::peekInstance()) director->end();
}

std::string AppService::formatGlobalization(const std::string& pattern, const std::string& code) {
    std::string out;
    out.reserve(pattern.size() + code.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        // Scans once, so inserted code is not searched again: "%s_5%%" with "en" gives "en_5%". A
        // % at the end or before another letter is copied as it stands.
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            if (pattern[i + 1] == 's') {
                out += code;
                ++i;
                continue;
            }
            if (pattern[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

}  // namespace quorvane
