#pragma once

#include <box2d/box2d.h>

namespace quorvane {

class Bubble;

// Hears the falling-bubble world's contacts during its step. It only changes bubble states and
// starts sounds: bodies are destroyed after the step, by the layer.
class ContactListener : public b2ContactListener {
public:
    void BeginContact(b2Contact* contact) override;
    // One falling bubble touching another body: a floor contact makes it pop within 0.2 s, a
    // jar's wall shakes the jar (the fifth contact with the jar parts kills the bubble, which the
    // layer then takes out as a popped one), a jar's water sprays where the bubble touched it and
    // catches it: it pops at once.
    void dealCollison(Bubble* bubble, b2Body* other);

    const b2WorldManifold& getManifold() const { return manifold_; }

private:
    b2WorldManifold manifold_;
};

}  // namespace quorvane
