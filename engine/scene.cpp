/*
 * Builds the full-screen root and layer nodes and connects a layer to touch input. Each create()
 * makes the object, runs init() and deletes it on failure; otherwise it hands the object to
 * autorelease, so a caller that wants to keep it must take a reference. While touch handling is
 * on, a layer owns one listener that forwards the touch phases to its virtual onTouch methods.
 * That listener holds a raw pointer to the layer, so the destructor turns touch handling off.
 */
#include "engine/scene.h"

#include "engine/director.h"
#include "engine/event_dispatcher.h"

namespace engine {

namespace {
void fillVisibleArea(Node* node) {
    node->setIgnoreAnchorPointForPosition(true);
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setContentSize(Director::getInstance()->getVisibleSize());
}
}  // namespace

Scene* Scene::create() {
    auto* scene = new Scene;
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool Scene::init() {
    fillVisibleArea(this);
    return Node::init();
}

Layer* Layer::create() {
    auto* layer = new Layer;
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool Layer::init() {
    fillVisibleArea(this);
    return Node::init();
}

Layer::~Layer() { setTouchEnabled(false); }

void Layer::setTouchEnabled(bool enabled) {
    // Without this check, enabling twice would overwrite touchListener_ and lose the listener
    // retained before.
    if (enabled == isTouchEnabled()) return;
    Director* director = Director::peekInstance();
    if (!enabled) {
        if (director) director->getEventDispatcher()->removeEventListener(touchListener_);
        releaseAndNull(touchListener_);
        return;
    }
    // With no director there is no dispatcher to join, so touch handling stays off.
    if (!director) return;
    touchListener_ = TouchListener::create();
    touchListener_->retain();
    touchListener_->setSwallowTouches(swallowsTouches_);
    touchListener_->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    touchListener_->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    touchListener_->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    touchListener_->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_, this);
}

void Layer::setSwallowsTouches(bool swallow) {
    swallowsTouches_ = swallow;
    // A live listener changes at once; one created later takes the stored flag.
    if (touchListener_) touchListener_->setSwallowTouches(swallow);
}

bool Layer::onTouchBegan(Touch*, Event*) { return true; }

void Layer::onTouchMoved(Touch*, Event*) {}

void Layer::onTouchEnded(Touch*, Event*) {}

void Layer::onTouchCancelled(Touch*, Event*) {}

LayerColor* LayerColor::create(const Color4B& color) {
    const Size size = Director::getInstance()->getVisibleSize();
    return create(color, size.width, size.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor;
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    // init() has already set the visible area's size, so the requested size must come after it.
    layer->setContentSize(Size(width, height));
    layer->setColor(Color3B(color.r, color.g, color.b));
    layer->setOpacity(color.a);
    layer->autorelease();
    return layer;
}

}  // namespace engine
