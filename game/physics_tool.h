#pragma once

#include <box2d/box2d.h>

#include "engine/math.h"
#include "engine/ref_counted.h"

namespace quorvane {

// Converts between screen pixels and the metres of the falling-bubble world.
class PhysicsTool : public engine::RefCounted {
public:
    static constexpr float kPixelsPerMeter = 32.0f;

    static PhysicsTool* getInstance();
    // Frees the singleton; the next getInstance makes a new one.
    static void destroyInstance();

    ~PhysicsTool() override = default;
    virtual bool init() { return true; }

    static float pixelsToMeters(float pixels) { return pixels / kPixelsPerMeter; }
    static float metersToPixels(float meters) { return meters * kPixelsPerMeter; }
    static b2Vec2 pixelsToMeters(const engine::Vec2& p) { return b2Vec2(pixelsToMeters(p.x), pixelsToMeters(p.y)); }
    static engine::Vec2 metersToPixels(const b2Vec2& m) {
        return engine::Vec2(metersToPixels(m.x), metersToPixels(m.y));
    }

    static PhysicsTool* _gInstance;

protected:
    PhysicsTool() = default;
};

}  // namespace quorvane
