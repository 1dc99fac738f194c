/*
 * Creates sprites and switches the picture they show. The create functions pair a new sprite with
 * one of the init methods, and those end in the same setters that can change the picture later. A
 * picture comes either from a texture or from a sprite frame: setting one drops the other, and the
 * rectangle, picture name and content size follow from it.
 */
#include "engine/sprite.h"

#include "engine/director.h"
#include "engine/shader.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"

namespace engine {

namespace {

template <class Init>
Sprite* build(Sprite* sprite, Init init) {
    // A sprite whose init fails has not been autoreleased yet, so it is deleted directly. One that
    // succeeds is autoreleased, and a caller who wants to keep it must retain it.
    if (!init(sprite)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

}  // namespace

Sprite* Sprite::create() {
    return build(new Sprite, [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& file) {
    return build(new Sprite, [&](Sprite* s) { return s->initWithFile(file); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return build(new Sprite, [&](Sprite* s) { return s->initWithSpriteFrameName(name); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return build(new Sprite, [&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    return build(new Sprite, [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite::~Sprite() {
    releaseAndNull(texture_);
    releaseAndNull(frame_);
    releaseAndNull(programState_);
}

bool Sprite::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return Node::init();
}

bool Sprite::initWithFile(const std::string& file) {
    Texture* texture = Director::getInstance()->getTextureCache()->addImage(file);
    return texture && initWithTexture(texture);
}

bool Sprite::initWithSpriteFrameName(const std::string& name) { return init() && setSpriteFrame(name); }

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !init()) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithTexture(Texture* texture) {
    if (!texture) return false;
    return initWithTexture(texture, Rect(Vec2(), texture->getPixelSize()));
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect) {
    if (!texture || !init()) return false;
    // setTexture resets the rectangle to the whole texture, so the region has to be applied after
    // it. For a 64x32 region of a 256x256 texture the content size goes to 256x256 first and then
    // to 64x32.
    setTexture(texture);
    setTextureRect(rect);
    return true;
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    if (rect.size.width > 0 && rect.size.height > 0) setContentSize(rect.size);
}

void Sprite::setProgramState(ProgramState* state) { assignRetained(programState_, state); }

bool Sprite::setTexture(const std::string& file) {
    Texture* texture = Director::getInstance()->getTextureCache()->addImage(file);
    if (!texture) return false;
    setTexture(texture);
    return true;
}

void Sprite::setTexture(Texture* texture) {
    assignRetained(texture_, texture);
    releaseAndNull(frame_);
    pictureName_ = texture ? texture->getPath() : std::string();
    rect_ = texture ? Rect(Vec2(), texture->getPixelSize()) : Rect();
    // With a null texture or one of unknown size the sprite keeps its previous content size.
    if (texture && texture->hasPixelSize()) setContentSize(texture->getPixelSize());
}

bool Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = Director::getInstance()->getSpriteFrameCache()->getSpriteFrameByName(name);
    if (!frame) return false;
    setSpriteFrame(frame);
    // Must follow the call above, which stores the frame's texture file as the picture name.
    pictureName_ = name;
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    assignRetained(frame_, frame);
    releaseAndNull(texture_);
    rect_ = frame ? frame->getRect() : Rect();
    pictureName_ = frame ? frame->getTextureFile() : std::string();
    if (frame) setContentSize(frame->getOriginalSize());
}

}  // namespace engine
