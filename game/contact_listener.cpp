#include "game/contact_listener.h"

#include "game/box2d_layer.h"
#include "game/bubble.h"
#include "game/magic_jar.h"
#include "game/physics_tool.h"
#include "game/random_fraction.h"
#include "scene/sound_manager.h"

namespace quorvane {

namespace {

constexpr float kFloorPopDelay = 0.2f;  // a floor contact pops within this many seconds
constexpr int kFloorSound = 8;
constexpr int kFloorSoundChance = 29;  // out of 100, inclusive: a 30 % chance

uint16_t categoryOf(const b2Body* body) {
    const b2Fixture* fixture = body->GetFixtureList();
    return fixture ? fixture->GetFilterData().categoryBits : 0;
}

Bubble* bubbleOf(b2Body* body) { return reinterpret_cast<Bubble*>(body->GetUserData().pointer); }

// The jar a jar part belongs to; its bodies go with it, so it is never one in its pool.
MagicJar* jarOf(b2Body* body) {
    auto* jar = reinterpret_cast<MagicJar*>(body->GetUserData().pointer);
    return jar && !jar->isInPool() ? jar : nullptr;
}

}  // namespace

void ContactListener::BeginContact(b2Contact* contact) {
    contact->GetWorldManifold(&manifold_);
    b2Body* a = contact->GetFixtureA()->GetBody();
    b2Body* b = contact->GetFixtureB()->GetBody();
    if (categoryOf(a) == Box2dLayer::kBubbleCategory) dealCollison(bubbleOf(a), b);
    if (categoryOf(b) == Box2dLayer::kBubbleCategory) dealCollison(bubbleOf(b), a);
}

void ContactListener::dealCollison(Bubble* bubble, b2Body* other) {
    // Only an active bubble: after its floor contact it waits for its pop and hears no more.
    if (!bubble || !other || !bubble->isActive()) return;
    switch (categoryOf(other)) {
        case Box2dLayer::kFloorCategory: {
            bubble->delayPop(static_cast<float>(randomFraction()) * kFloorPopDelay);
            const int roll = static_cast<int>(randomFraction() * 100.0);
            if (roll <= kFloorSoundChance) SoundManager::getInstance()->playSound(kFloorSound);
            break;
        }
        case Box2dLayer::kJarBoxCategory:
            // A bubble that hit the jar parts too often dies.
            if (!bubble->doBox2dCollision()) bubble->doDie(0.0f);
            break;
        case Box2dLayer::kJarWallCategory:
            if (!bubble->doBox2dCollision()) bubble->doDie(0.0f);
            if (MagicJar* jar = jarOf(other)) jar->shake();
            break;
        case Box2dLayer::kJarWaterCategory:
            bubble->doDropWater();
            if (MagicJar* jar = jarOf(other)) jar->playWaterBurst(PhysicsTool::metersToPixels(manifold_.points[0]));
            // Caught: it pops as on the floor. The water is solid, and a bubble resting on it
            // would never reach the floor nor leave the world.
            bubble->delayPop(0.0f);
            break;
        default:
            break;
    }
}

}  // namespace quorvane
