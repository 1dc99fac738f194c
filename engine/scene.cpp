#include "engine/scene.h"

#include "engine/director.h"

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
    layer->setContentSize(Size(width, height));
    layer->setColor(Color3B(color.r, color.g, color.b));
    layer->setOpacity(color.a);
    layer->autorelease();
    return layer;
}

}  // namespace engine
