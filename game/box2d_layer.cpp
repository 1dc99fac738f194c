#include "game/box2d_layer.h"

#include <box2d/box2d.h>

#include <new>

#include "game/game_manager.h"

namespace quorvane {

Box2dLayer* Box2dLayer::create() {
    auto* layer = new (std::nothrow) Box2dLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

Box2dLayer::~Box2dLayer() {
    GameManager* gm = GameManager::_gInstance;
    if (gm && world_ && gm->getPhysicsWorld() == world_.get()) gm->setPhysicsWorld(nullptr);
}

bool Box2dLayer::init() { return engine::Layer::init(); }

void Box2dLayer::initWorld() {
    if (world_) return;
    world_ = std::make_unique<b2World>(b2Vec2(0.0f, -33.0f));
    GameManager::getInstance()->setPhysicsWorld(world_.get());
}

bool Box2dLayer::isEmpty() const { return !world_ || world_->GetBodyCount() == 0; }

}  // namespace quorvane
