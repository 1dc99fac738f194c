/*
 * Builds a jar from a prefab, dressed by kind, and up to three static Box2D bodies whose user data
 * points back at the jar. initPrefab has to come before initBox2d, because the bodies take the
 * node's position at that moment and do not follow it afterwards, not even during a shake.
 * Pictures, points, font and particles come from one table row, so they stay in step. The bodies
 * hold a raw pointer to the jar, so both pooling and destruction remove them through
 * destroyBodies.
 */
#include "game/magic_jar.h"

#include <box2d/box2d.h>

#include <cstdlib>

#include "engine/actions.h"
#include "engine/image_view.h"
#include "engine/particle_system.h"
#include "game/box2d_layer.h"
#include "game/game_manager.h"
#include "game/physics_tool.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {

struct KindLook {
    const char* colour;
    int points;
    const char* font;
    const char* hot;
    const char* spray;  // null: no spray
};

// Kind 0, 1, 2; any other kind looks like kind 2 and sprays nothing.
constexpr KindLook kLooks[] = {
    {"Red", 100, "font/lv.fnt", "particle/FX_blueHot.plist", "particle/FX_blueSpray.plist"},
    {"Blue", 200, "font/huang.fnt", "particle/FX_orangeHot.plist", "particle/FX_orangeSpray.plist"},
    {"Violet", 500, "font/zi.fnt", "particle/FX_yellowHot.plist", "particle/FX_yellowSpray.plist"},
};

// These bounds must match the rows of kLooks, because lookOf indexes the table with any kind that
// passes.
bool knownKind(int kind) { return kind >= 0 && kind <= 2; }
// Kind 7, for example, gets row 2: violet pictures and 500 points.
const KindLook& lookOf(int kind) { return kLooks[knownKind(kind) ? kind : 2]; }

// Corners in pixels from the jar's place.
constexpr float kWaterCorners[4][2] = {{-87, 20}, {87, 20}, {68, 6}, {-68, 6}};
// The walls are not exact mirror images: the outer top is at 47 here and 51 on the right, the
// inner edge at 68 and 65. Box2D builds the convex hull of the corners, so their order does not
// matter, but a dent would be filled in.
constexpr float kLeftCorners[4][2] = {{-105, -51}, {-98, 47}, {-68, 20}, {-68, -51}};
constexpr float kRightCorners[4][2] = {{105, -51}, {98, 51}, {65, 20}, {65, -51}};
constexpr float kWallRestitution = 0.8f;

constexpr float kDipTime = 0.1f;  // down, then up again
constexpr unsigned kDips = 2;
const engine::Vec2 kHotPosition(0.0f, 30.0f);

}  // namespace

MagicJar::MagicJar() { onClear(true); }

MagicJar::~MagicJar() {
    removeFromParentAndCleanup(true);
    destroyBodies();
    prefabRoot_ = nullptr;
    hot_ = nullptr;
    labelFont_.clear();
}

// A fresh clear comes from the constructor, when there is no parent, child or body to remove, so
// only the fields are reset.
void MagicJar::onClear(bool fresh) {
    if (!fresh) {
        removeFromParentAndCleanup(false);
        // A pooled jar must not be found by a contact through a body it left behind.
        destroyBodies();
        // The prefab and any spray: a jar taken again starts bare, and initPrefab adds one.
        removeAllChildrenWithCleanup(true);
    }
    prefabRoot_ = nullptr;
    hot_ = nullptr;
    kind_ = 0;
    points_ = 0;
    labelFont_.clear();
    basePosition_ = engine::Vec2();
}

void MagicJar::initPrefab(const engine::Vec2& position, int kind) {
    kind_ = kind;
    const KindLook& look = lookOf(kind);
    points_ = look.points;
    labelFont_ = look.font;
    // A second set-up replaces the first prefab instead of stacking another on it.
    if (prefabRoot_) prefabRoot_->removeFromParentAndCleanup(true);
    prefabRoot_ = UITool::loadCsb(kPrefabFile);
    // The old particle belonged to the prefab just removed, so the pointer is dropped before the
    // new one is looked up.
    hot_ = nullptr;
    if (prefabRoot_) {
        addChild(prefabRoot_);
        // Picture names are put together from the colour and the part: kind 0 gives
        // "RedJar_Back.png" for the back.
        const std::string colour = look.colour;
        for (const char* part : {"Back", "Front", "Water"}) {
            UITool::loadImageView(prefabRoot_->findChildByNameDepthFirst(part), colour + "Jar_" + part + ".png", true,
                                  engine::ui::PictureSource::SpriteFrame);
        }
        hot_ = dynamic_cast<engine::ParticleSystem*>(prefabRoot_->findChildByNameDepthFirst("Hot"));
        if (hot_) {
            hot_->initWithFile(look.hot);
            hot_->setPosition(kHotPosition);
            hot_->setVisible(false);
        }
    }
    // Set even when the prefab fails to load, so bodies and shakes still have their place.
    basePosition_ = position;
    setPosition(position);
}

void MagicJar::initBox2d(int side) {
    initWaterBody();
    if (side == kRightOnly) {
        initRightBody();
    } else if (side == kLeftOnly) {
        initLeftBody();
    } else {
        initRightBody();
        initLeftBody();
    }
}

// Answers null when there is no physics world, and the jar then simply lacks that body.
b2Body* MagicJar::makeBody(const float (*corners)[2], float restitution, uint16_t category) {
    b2World* world = GameManager::getInstance()->getPhysicsWorld();
    if (!world) return nullptr;
    // All of a jar's bodies live in one world.
    if (world_ && world_ != world) destroyBodies();
    world_ = world;
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = PhysicsTool::pixelsToMeters(getPosition());
    // Lets contact handling get from a body to its jar, which is why no body may outlive the jar.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    def.allowSleep = true;
    def.awake = true;
    def.enabled = true;
    def.fixedRotation = false;
    def.gravityScale = 1.0f;
    b2Body* body = world->CreateBody(&def);
    // The corners are relative to the body, which already stands at the jar's position, so that
    // position is not added again.
    b2Vec2 points[4];
    for (int i = 0; i < 4; ++i) {
        points[i] = PhysicsTool::pixelsToMeters(engine::Vec2(corners[i][0], corners[i][1]));
    }
    b2PolygonShape shape;
    shape.Set(points, 4);
    b2FixtureDef fixture;
    // Box2D copies the shape in CreateFixture, so a local one is enough.
    fixture.shape = &shape;
    fixture.density = 1.0f;
    fixture.friction = 0.0f;
    fixture.restitution = restitution;
    fixture.isSensor = false;
    b2Fixture* made = body->CreateFixture(&fixture);
    b2Filter filter = made->GetFilterData();
    // The category tells water from wall, and the mask limits contacts to bubbles.
    filter.categoryBits = category;
    filter.maskBits = Box2dLayer::kBubbleCategory;
    made->SetFilterData(filter);
    return body;
}

void MagicJar::initWaterBody() {
    if (water_ && world_) world_->DestroyBody(water_);
    // No bounce of its own; by default Box2D uses the larger restitution of the two fixtures that
    // touch.
    water_ = makeBody(kWaterCorners, 0.0f, Box2dLayer::kJarWaterCategory);
}

void MagicJar::initLeftBody() {
    if (left_ && world_) world_->DestroyBody(left_);
    left_ = makeBody(kLeftCorners, kWallRestitution, Box2dLayer::kJarWallCategory);
}

void MagicJar::initRightBody() {
    if (right_ && world_) world_->DestroyBody(right_);
    right_ = makeBody(kRightCorners, kWallRestitution, Box2dLayer::kJarWallCategory);
}

// Box2D does not allow bodies to be destroyed while the world is stepping, so this must not be
// reached from inside a contact callback.
void MagicJar::destroyBodies() {
    if (world_) {
        for (b2Body* body : {water_, left_, right_}) {
            if (body) world_->DestroyBody(body);
        }
    }
    // With the pointers cleared, a second call finds nothing to destroy.
    water_ = left_ = right_ = nullptr;
    world_ = nullptr;
}

void MagicJar::shake() {
    stopActionByTag(kShakeTag);
    setPosition(basePosition_);
    // In single precision, as the dip always was: 2, 3 or 4 pixels, and 5 at the very top.
    const int dip = static_cast<int>(2.0f + 3.0f * static_cast<float>(std::rand()) * 4.656612873077393e-10f);
    // With a random share of one half, 2.0 + 1.5 = 3.5 is cut to 3 pixels. Both moves aim at fixed
    // places, so each dip ends exactly on the base position; two dips take 0.4 seconds.
    engine::Action* once = engine::Sequence::create(
        {engine::MoveTo::create(kDipTime, basePosition_ - engine::Vec2(0.0f, static_cast<float>(dip))),
         engine::MoveTo::create(kDipTime, basePosition_)});
    // The tag goes on the whole repeat, so the next shake stops all of it.
    engine::Action* dips = engine::Repeat::create(once, kDips);
    dips->setTag(kShakeTag);
    runAction(dips);
    SoundManager::getInstance()->playSound(kShakeSound);
}

void MagicJar::playWaterBurst(const engine::Vec2& point) {
    // Tested here because lookOf would hand an unknown kind the violet spray.
    if (!knownKind(kind_)) return;
    engine::ParticleSystem* spray = UITool::createPsq(lookOf(kind_).spray, true);
    if (!spray) return;
    // The spray becomes a child of the jar, so the world point is turned into the jar's own space.
    spray->setPosition(convertToNodeSpaceAR(point));
    addChild(spray);
}

void MagicJar::onHide() {
    if (!prefabRoot_) return;
    prefabRoot_->stopAllActions();
    UITool::playAnimation(kPrefabFile, "hide", prefabRoot_, nullptr, false);
}

void MagicJar::onShow() {
    if (!prefabRoot_) return;
    prefabRoot_->setVisible(true);
    // The callback captures the prefab node rather than the jar, so it reads no field that a clear
    // may have reset by then.
    engine::Node* root = prefabRoot_;
    UITool::playAnimation(
        kPrefabFile, "show", root, [root] { UITool::playAnimation(kPrefabFile, "idle", root, nullptr, true); }, false);
}

// hot_ is null when the prefab did not load or has no particle named "Hot".
void MagicJar::updateHot(bool hot) {
    if (hot_) hot_->setVisible(hot);
}

}  // namespace quorvane
