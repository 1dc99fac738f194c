// The falling-bubble world: walls and floor, the hand-over of a bubble, the step that keeps each
// bubble on its body and pops those whose floor delay has run out.
#include "game/box2d_layer.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <new>

#include "core/app_service.h"
#include "engine/director.h"
#include "game/bubble.h"
#include "game/contact_listener.h"
#include "game/game_manager.h"
#include "game/grid2d.h"
#include "game/magic_jar.h"
#include "game/physics_tool.h"
#include "game/random_fraction.h"

namespace quorvane {

namespace {

// Falling bubbles spin a little: up to 2 rad/s either way.
constexpr float kMaxSpin = 2.0f;
// The side walls reach this many screen heights up, so a bubble never leaves the world.
constexpr float kWallHeights = 5.0f;

// The row of jars: kinds (and z-orders) and which walls each has, from the left.
constexpr int kJarCount = 5;
constexpr int kJarKinds[kJarCount] = {0, 1, 2, 1, 0};
constexpr int kJarSides[kJarCount] = {MagicJar::kLeftOnly, MagicJar::kLeftOnly, 0, MagicJar::kRightOnly,
                                      MagicJar::kRightOnly};
constexpr float kJarY = 202.0f;
constexpr float kJarFirstOffset = -300.0f;  // from the middle of the screen
constexpr float kJarSpacing = 150.0f;

b2Body* staticEdge(b2World* world, const b2Vec2& a, const b2Vec2& b) {
    b2BodyDef def;
    def.type = b2_staticBody;
    b2Body* body = world->CreateBody(&def);
    b2EdgeShape edge;
    edge.SetTwoSided(a, b);
    b2FixtureDef fixture;
    fixture.shape = &edge;
    fixture.density = 0.0f;
    fixture.filter.categoryBits = Box2dLayer::kWallCategory;
    fixture.filter.maskBits = Box2dLayer::kBubbleCategory;
    body->CreateFixture(&fixture);
    return body;
}

}  // namespace

Box2dLayer* Box2dLayer::create() {
    auto* layer = new (std::nothrow) Box2dLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

Box2dLayer::Box2dLayer() = default;

Box2dLayer::~Box2dLayer() {
    // Bubbles still falling go back to their pools rather than die with the layer; so do the
    // jars, whose bodies must go before the world.
    resetGame();
    std::vector<MagicJar*> jars;
    jars.swap(jars_);
    for (MagicJar* jar : jars) jar->returnToPool();
    GameManager* gm = GameManager::_gInstance;
    if (gm && world_ && gm->getPhysicsWorld() == world_.get()) gm->setPhysicsWorld(nullptr);
    world_.reset();
    listener_.reset();
}

bool Box2dLayer::init() { return engine::Layer::init(); }

void Box2dLayer::onExit() {
    engine::Layer::onExit();
    resetGame();
}

void Box2dLayer::initWorld() {
    if (world_) return;
    world_ = std::make_unique<b2World>(b2Vec2(0.0f, kGravity));
    world_->SetAllowSleeping(true);
    world_->SetContinuousPhysics(true);
    GameManager::getInstance()->setPhysicsWorld(world_.get());
    initWall();
    listener_ = std::make_unique<ContactListener>();
    world_->SetContactListener(listener_.get());
}

void Box2dLayer::initWall() {
    if (!world_) return;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    float x0 = 0.0f;
    float x1 = visible.width;
    if (AppService::getInstance()->isPadSize()) {
        x0 = (visible.width - kDesignWidth) / 2.0f;
        x1 = x0 + kDesignWidth;
    }
    spanLeft_ = x0;
    spanRight_ = x1;
    const float top = kWallHeights * visible.height;
    const b2Vec2 bottomLeft = PhysicsTool::pixelsToMeters(engine::Vec2(x0, 0.0f));
    const b2Vec2 bottomRight = PhysicsTool::pixelsToMeters(engine::Vec2(x1, 0.0f));
    const b2Vec2 topLeft = PhysicsTool::pixelsToMeters(engine::Vec2(x0, top));
    const b2Vec2 topRight = PhysicsTool::pixelsToMeters(engine::Vec2(x1, top));
    staticEdge(world_.get(), bottomLeft, bottomRight);
    staticEdge(world_.get(), bottomRight, topRight);
    staticEdge(world_.get(), topLeft, bottomLeft);
    initFloor(bottomLeft, bottomRight);
}

void Box2dLayer::initWall(const b2Vec2& a, const b2Vec2& b) {
    if (world_) staticEdge(world_.get(), a, b);
}

void Box2dLayer::initFloor(const b2Vec2& left, const b2Vec2& right) {
    if (!world_) return;
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = left;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    b2Body* body = world_->CreateBody(&def);
    const float w = right.x - left.x;
    const float h = PhysicsTool::pixelsToMeters(kFloorHeight);
    const b2Vec2 corners[4] = {b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, h), b2Vec2(w, h), b2Vec2(w, 0.0f)};
    b2PolygonShape box;
    box.Set(corners, 4);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = 1.0f;
    fixture.friction = 0.0f;
    fixture.restitution = 0.8f;
    fixture.filter.categoryBits = kFloorCategory;
    fixture.filter.maskBits = kBubbleCategory;
    body->CreateFixture(&fixture);
}

bool Box2dLayer::holds(const Bubble* bubble) const {
    // A pooled bubble is borrowed again at once, so the pool flag alone cannot tell: a bubble
    // taken off this layer is no longer ours.
    return !bubble->isInPool() && bubble->getParent() == this;
}

b2Body* Box2dLayer::findBody(const Bubble* bubble) const {
    for (const auto& entry : bodies_) {
        if (entry.first == bubble) return entry.second;
    }
    return nullptr;
}

void Box2dLayer::addBubble(Bubble* b, const engine::Vec2&) {
    if (!b || !world_ || b->isInPool()) return;
    const auto found = std::find_if(bodies_.begin(), bodies_.end(), [b](const auto& e) { return e.first == b; });
    if (found != bodies_.end()) {
        if (holds(b)) return;
        // The entry outlived its bubble (given back and borrowed again): a fresh body.
        world_->DestroyBody(found->second);
        bodies_.erase(found);
    }
    const engine::Vec2 at = convertToNodeSpace(b->getWorldPosition());
    // Off its parent without stopping its actions: a delayed pop must still arrive.
    if (b->getParent()) b->removeFromParentAndCleanup(false);
    b->setState(Bubble::Active);
    b->setR(Bubble::R);
    addChild(b, b->getLocalZOrder());
    b->setPosition(at);

    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = PhysicsTool::pixelsToMeters(at);
    def.userData.pointer = reinterpret_cast<uintptr_t>(b);
    b2Body* body = world_->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = PhysicsTool::pixelsToMeters(b->getR());
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = 1.0f;
    fixture.friction = 1.0f;
    fixture.restitution = 0.5f;
    fixture.filter.categoryBits = kBubbleCategory;
    fixture.filter.maskBits = kBubbleMask;
    body->CreateFixture(&fixture);
    const float spin = (2.0f * static_cast<float>(randomFraction()) - 1.0f) * kMaxSpin;
    body->SetAngularVelocity(spin);
    if (spin != 0.0f) body->SetAwake(true);
    bodies_.emplace_back(b, body);
}

void Box2dLayer::onUpdate(float dt) {
    if (!world_) return;
    world_->Step(2.0f * dt, 1, 1);
    // Compacted in place: no allocation per frame.
    size_t kept = 0;
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Bubble* b = bodies_[i].first;
        b2Body* body = bodies_[i].second;
        if (!holds(b)) {
            world_->DestroyBody(body);
            continue;
        }
        b->setPosition(PhysicsTool::metersToPixels(body->GetPosition()));
        // One that died among a jar's parts hears no contact again, the floor's included: it
        // leaves as a popped one does, or it would stay in the world for good.
        if (b->canPop() || b->isDie()) {
            world_->DestroyBody(body);
            GameManager::getInstance()->doDropFloorEft(b);
            b->returnToPool();
            continue;
        }
        bodies_[kept++] = bodies_[i];
    }
    bodies_.resize(kept);
}

void Box2dLayer::resetGame() {
    hot_ = false;
    std::vector<std::pair<Bubble*, b2Body*>> bodies;
    bodies.swap(bodies_);
    for (const auto& [b, body] : bodies) {
        if (world_) world_->DestroyBody(body);
        if (holds(b)) b->returnToPool();
    }
    std::vector<Bubble*> drops;
    drops.swap(jarDrops_);
    for (Bubble* b : drops) {
        if (!b->isInPool()) b->returnToPool();
    }
}

void Box2dLayer::initMagicJars() {
    if (!jars_.empty()) return;
    const float middle = engine::Director::getInstance()->getVisibleSize().width / 2.0f;
    for (int k = 0; k < kJarCount; ++k) {
        auto* jar = RootObject::borrowObject<MagicJar>();
        if (!jar) continue;
        jar->initPrefab(engine::Vec2(middle + kJarFirstOffset + kJarSpacing * static_cast<float>(k), kJarY), kJarKinds[k]);
        jar->initBox2d(kJarSides[k]);
        addChild(jar, kJarKinds[k]);
        jars_.push_back(jar);
    }
}

void Box2dLayer::hideMagicJar() {
    for (MagicJar* jar : jars_) jar->onHide();
}

bool Box2dLayer::isEmpty() const { return bodies_.empty() && jarDrops_.empty(); }

void Box2dLayer::addBubbleToDrop(Bubble* bubble) {
    if (bubble && std::find(jarDrops_.begin(), jarDrops_.end(), bubble) == jarDrops_.end()) jarDrops_.push_back(bubble);
}

int Box2dLayer::fallIntoWhichCrock(float x) const {
    if (crockBounds_.empty()) return -1;
    for (size_t i = 0; i < crockBounds_.size(); ++i) {
        if (crockBounds_[i] >= x) return static_cast<int>(i) - 1;
    }
    return -1;
}

}  // namespace quorvane
