// The magic jars: the row of five the physics layer sets up with their bodies, the dip a wall
// contact starts, the spray in the water, their clips, and a jar given back to its pool, which
// takes its prefab and its bodies with it.
#include "game/magic_jar.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/image_view.h"
#include "engine/particle_system.h"
#include "engine/sprite_frame.h"
#include "game/contact_listener.h"
#include "tests/game/fall_fixture.h"

namespace quorvane::test {
namespace {

// Adds to the falling-bubble fixture what jar tests need: the jar pictures, a list of jars a test
// borrowed itself, and readers for a jar's parts. Tests that need bodies call makeBoard() first,
// as the physics world belongs to the board's layer; tests of the prefab, shake and spray alone
// hang the jar on the scene.
class MagicJars : public FallFixture {
protected:
    // A fatal failure here stops the test body from running, so no test goes on to build a prefab
    // without the sheet's pictures.
    void SetUp() override {
        FallFixture::SetUp();
        ASSERT_TRUE(director->getSpriteFrameCache()->addSpriteFramesWithFile("ui/jar.plist"));
    }
    // Borrowed jars go back first, because returning one also takes its bodies out of the world.
    // The pool is emptied last, after the base has finished, since that destroys the jars in it.
    void TearDown() override {
        for (MagicJar* jar : borrowed_) jar->returnToPool();
        borrowed_.clear();
        FallFixture::TearDown();
        RootObject::clearPool(MagicJar::getTypeIndex());
    }
    // A jar of the pool, set up alone and given back at the end of the test.
    MagicJar* borrowJar(const engine::Vec2& at, int kind, engine::Node* parent) {
        // The jar is noted for TearDown, which returns it, so a test must not return it as well. A
        // test that does its own returning borrows from the pool directly.
        MagicJar* jar = RootObject::borrowObject<MagicJar>();
        jar->initPrefab(at, kind);
        parent->addChild(jar);
        borrowed_.push_back(jar);
        return jar;
    }
    // Valid only between makeBoard() and dropBoard().
    b2World* world() { return board_->getBox2dLayer()->getWorld(); }
    float middle() const { return director->getVisibleSize().width / 2.0f; }
    static std::string picture(engine::Node* prefab, const char* name) {
        auto* image = dynamic_cast<engine::ui::ImageView*>(prefab->findChildByNameDepthFirst(name));
        return image ? image->getPictureName() : std::string("<none>");
    }
    // Looks at direct children only. The hot effect is a particle system too, but the prefab is
    // the jar's sole child after set-up, so a fresh jar counts no sprays.
    static std::vector<engine::ParticleSystem*> sprays(MagicJar* jar) {
        std::vector<engine::ParticleSystem*> out;
        for (engine::Node* child : jar->getChildren()) {
            if (auto* p = dynamic_cast<engine::ParticleSystem*>(child)) out.push_back(p);
        }
        return out;
    }
    // Ticks until the jar dips or the time is up; the seconds it took, -1 when it never did.
    float untilShaken(MagicJar* jar, float limit) {
        // The shake is recognised by its tagged action, which is there only while it runs;
        // stepping one frame at a time keeps the poll from jumping over it.
        return timeUntil([jar] { return jar->getActionByTag(MagicJar::kShakeTag) != nullptr; }, 1.0f / 60.0f, limit);
    }

    // Jars made by borrowJar() only. Those of initMagicJars() belong to the layer, which gives
    // them back itself.
    std::vector<MagicJar*> borrowed_;
};

// One body with the values that differ between water and walls; the checks shared by all bodies
// stand in the loop. The pointer is borrowed from the jar.
struct BodyCheck {
    b2Body* body;
    const char* name;
    uint16_t category;
    float restitution;
};

TEST_F(MagicJars, FiveJarsStandInARowInThePhysicsWorld) {
    makeBoard();
    Box2dLayer* layer = board_->getBox2dLayer();
    // Bodies the board has before the jars; later counts are taken as differences from it.
    const int statics = world()->GetBodyCount();
    layer->initMagicJars();
    const std::vector<MagicJar*>& jars = layer->getMagicJars();
    ASSERT_EQ(jars.size(), 5u);
    struct Expected {
        int kind;
        const char* colour;
        int points;
        const char* font;
        const char* hot;
        bool left, right;
    };
    // The row is a mirror: kinds 0, 1, 2, 1, 0. Jars left of the middle have only a left wall,
    // those right of it only a right one, and the middle has both, so neighbours share one wall
    // between them: 1 + 1 + 2 + 1 + 1 = 6 walls.
    const Expected expected[] = {
        {0, "Red", 100, "font/lv.fnt", "particle/FX_blueHot.plist", true, false},
        {1, "Blue", 200, "font/huang.fnt", "particle/FX_orangeHot.plist", true, false},
        {2, "Violet", 500, "font/zi.fnt", "particle/FX_yellowHot.plist", true, true},
        {1, "Blue", 200, "font/huang.fnt", "particle/FX_orangeHot.plist", false, true},
        {0, "Red", 100, "font/lv.fnt", "particle/FX_blueHot.plist", false, true},
    };
    int bodies = 0;
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        MagicJar* jar = jars[static_cast<size_t>(k)];
        const Expected& e = expected[k];
        // Jars stand 150 px apart around the screen's middle: k = 0 gives middle - 300, k = 2 the
        // middle itself, k = 4 middle + 300.
        const engine::Vec2 at(middle() - 300.0f + 150.0f * static_cast<float>(k), 202.0f);
        EXPECT_EQ(jar->getParent(), layer);
        EXPECT_EQ(jar->getPosition(), at);
        EXPECT_EQ(jar->getBasePosition(), at);
        EXPECT_EQ(jar->getKind(), e.kind);
        // The kind is also the drawing order, so the middle jar, kind 2, lies over its neighbours.
        EXPECT_EQ(jar->getLocalZOrder(), e.kind);
        EXPECT_EQ(jar->getPointsValue(), e.points);
        EXPECT_EQ(jar->getLabelFont(), e.font);
        engine::Node* prefab = jar->getPrefabRoot();
        ASSERT_NE(prefab, nullptr);
        EXPECT_EQ(prefab->getParent(), jar);
        for (const char* part : {"Back", "Front", "Water"}) {
            EXPECT_EQ(picture(prefab, part), std::string(e.colour) + "Jar_" + part + ".png");
        }
        ASSERT_NE(jar->getHot(), nullptr);
        EXPECT_EQ(jar->getHot()->getFile(), e.hot);
        EXPECT_EQ(jar->getHot()->getPosition(), engine::Vec2(0.0f, 30.0f));
        // Hidden after set-up; updateHot() is what shows and hides it.
        EXPECT_FALSE(jar->getHot()->isVisible());

        EXPECT_EQ(jar->getLeftBody() != nullptr, e.left);
        EXPECT_EQ(jar->getRightBody() != nullptr, e.right);
        // Water is expected in every jar, walls only where the table says so. Water has no bounce,
        // while a wall returns 0.8 of the speed.
        std::vector<BodyCheck> checks = {{jar->getWaterBody(), "water", Box2dLayer::kJarWaterCategory, 0.0f}};
        if (e.left) checks.push_back({jar->getLeftBody(), "left", Box2dLayer::kJarWallCategory, 0.8f});
        if (e.right) checks.push_back({jar->getRightBody(), "right", Box2dLayer::kJarWallCategory, 0.8f});
        for (const BodyCheck& c : checks) {
            SCOPED_TRACE(c.name);
            ASSERT_NE(c.body, nullptr);
            ++bodies;
            EXPECT_EQ(c.body->GetType(), b2_staticBody);
            EXPECT_EQ(c.body->GetWorld(), world());
            // The world counts 32 px to the metre, so the height of 202 px is 6.3125 m.
            EXPECT_FLOAT_EQ(c.body->GetPosition().x, at.x / 32.0f);
            EXPECT_FLOAT_EQ(c.body->GetPosition().y, at.y / 32.0f);
            // The body's user data is how a contact finds its jar, so it must point to the jar for
            // as long as the body exists.
            EXPECT_EQ(c.body->GetUserData().pointer, reinterpret_cast<uintptr_t>(jar));
            EXPECT_TRUE(c.body->IsSleepingAllowed());
            EXPECT_TRUE(c.body->IsEnabled());
            EXPECT_FALSE(c.body->IsFixedRotation());
            EXPECT_FLOAT_EQ(c.body->GetGravityScale(), 1.0f);
            const b2Fixture* f = c.body->GetFixtureList();
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->GetNext(), nullptr);
            EXPECT_EQ(f->GetType(), b2Shape::e_polygon);
            // Four corners: each part is a single box.
            EXPECT_EQ(static_cast<const b2PolygonShape*>(f->GetShape())->m_count, 4);
            EXPECT_FLOAT_EQ(f->GetShape()->m_radius, b2_polygonRadius);
            EXPECT_FLOAT_EQ(f->GetDensity(), 1.0f);
            EXPECT_FLOAT_EQ(f->GetFriction(), 0.0f);
            EXPECT_FLOAT_EQ(f->GetRestitution(), c.restitution);
            EXPECT_FALSE(f->IsSensor());
            EXPECT_EQ(f->GetFilterData().categoryBits, c.category);
            // Box2D lets two fixtures touch only if each one's mask holds the other's category,
            // and group 0 leaves the decision to these bits. Hence the jar's mask is checked here
            // and the bubble's mask below.
            EXPECT_EQ(f->GetFilterData().maskBits, Box2dLayer::kBubbleCategory);
            EXPECT_EQ(f->GetFilterData().groupIndex, 0);
            // The falling bubbles collide with it.
            EXPECT_NE(Box2dLayer::kBubbleMask & c.category, 0);
        }
    }
    // Five waters and six walls.
    EXPECT_EQ(bodies, 11);
    EXPECT_EQ(world()->GetBodyCount(), statics + 11);
    layer->initMagicJars();  // once per layer
    EXPECT_EQ(layer->getMagicJars().size(), 5u);
    EXPECT_EQ(world()->GetBodyCount(), statics + 11);
}

TEST_F(MagicJars, ABlueJarWithItsRightSideHasWaterAndARightWallOnly) {
    makeBoard();
    MagicJar* jar = borrowJar(engine::Vec2(355.0f, 202.0f), 1, board_->getBox2dLayer());
    // The jar already has its position from initPrefab(), and the board's world exists; the bodies
    // are placed from both.
    jar->initBox2d(MagicJar::kRightOnly);
    ASSERT_NE(jar->getWaterBody(), nullptr);
    ASSERT_NE(jar->getRightBody(), nullptr);
    EXPECT_EQ(jar->getLeftBody(), nullptr);
    for (b2Body* body : {jar->getWaterBody(), jar->getRightBody()}) {
        EXPECT_EQ(body->GetType(), b2_staticBody);
        // 0.03125 is 1/32, the same scale as a factor: 355 px become 11.09375 m.
        EXPECT_FLOAT_EQ(body->GetPosition().x, 355.0f * 0.03125f);
        EXPECT_FLOAT_EQ(body->GetPosition().y, 202.0f * 0.03125f);
    }
    // The right wall's corners, in metres from the jar.
    const auto* wall = static_cast<const b2PolygonShape*>(jar->getRightBody()->GetFixtureList()->GetShape());
    // The limits start beyond any corner, so the first vertex replaces all four.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int i = 0; i < wall->m_count; ++i) {
        minX = std::min(minX, wall->m_vertices[i].x);
        maxX = std::max(maxX, wall->m_vertices[i].x);
        minY = std::min(minY, wall->m_vertices[i].y);
        maxY = std::max(maxY, wall->m_vertices[i].y);
    }
    // The wall is 40 px wide with its middle 85 px right of the jar's, and 102 px high, half above
    // and half below the jar's position.
    EXPECT_FLOAT_EQ(minX * 32.0f, 65.0f);
    EXPECT_FLOAT_EQ(maxX * 32.0f, 105.0f);
    EXPECT_FLOAT_EQ(minY * 32.0f, -51.0f);
    EXPECT_FLOAT_EQ(maxY * 32.0f, 51.0f);
}

TEST_F(MagicJars, TwoShakesInQuickSuccessionDoNotDrift) {
    MagicJar* jar = borrowJar(engine::Vec2(300.0f, 202.0f), 0, scene);
    std::srand(3);
    std::rand();  // the first shake's draw
    // Works out the second shake's depth ahead of time by replaying the generator. The factor is
    // 1/2^31, so with a RAND_MAX of 2^31 - 1 a draw halfway gives 2 + 1.5 = 3.5, cut to 3. It
    // holds only if each shake draws once and nothing else draws in between.
    const int dip = static_cast<int>(2.0f + 3.0f * static_cast<float>(std::rand()) * 4.656612873077393e-10f);
    // The same seed again, so the jar now gets the draws just replayed.
    std::srand(3);
    // Drops the sounds played so far, so that the last check sees only the two shakes.
    sounds();
    jar->shake();
    frames(4);  // 0.067 s: on the way down
    ASSERT_LT(jar->getPositionY(), 202.0f);
    jar->shake();  // from the base again, not from where the first one had got to
    EXPECT_EQ(jar->getPosition(), engine::Vec2(300.0f, 202.0f));
    // The second shake replaces the first; two running at once would add their movements.
    EXPECT_EQ(jar->getNumberOfRunningActions(), 1u);
    float lowest = 202.0f;
    // 25 frames are about 0.417 s, just over the 0.4 s of a whole shake, so the action must be
    // over when the loop ends.
    for (int i = 0; i < 25; ++i) {
        frames(1);
        lowest = std::min(lowest, jar->getPositionY());
        EXPECT_GE(jar->getPositionY(), 202.0f - 5.0f - 1e-3f);
    }
    // The lowest point is measured from the base. Had the second shake started from the
    // half-finished first, it would lie deeper than its own dip.
    EXPECT_NEAR(lowest, 202.0f - static_cast<float>(dip), 1e-3f);
    EXPECT_EQ(jar->getNumberOfRunningActions(), 0u) << "two dips of 0.2 s";
    EXPECT_NEAR(jar->getPositionY(), 202.0f, 1e-4f);
    EXPECT_FLOAT_EQ(jar->getPositionX(), 300.0f);
    // The shake that was cut short has made its sound too.
    EXPECT_EQ(sounds(), (std::vector<int>{MagicJar::kShakeSound, MagicJar::kShakeSound}));
}

TEST_F(MagicJars, AFallingBubbleAgainstAWallShakesItsJar) {
    makeBoard();
    Box2dLayer* layer = board_->getBox2dLayer();
    layer->initMagicJars();
    MagicJar* middleJar = layer->getMagicJars()[2];
    // 86 px left of the jar's middle is above its left wall. The jar to the left has no right wall
    // there, so only the middle jar can be hit.
    Bubble* b = falling(board_, Bubble::Blue, middleJar->getPosition() + engine::Vec2(-86.0f, 300.0f));
    layer->addBubble(b, engine::Vec2());
    sounds();
    const float shaken = untilShaken(middleJar, 2.0f);
    // The helper gives -1 when the time runs out, which fails here.
    ASSERT_GT(shaken, 0.0f);
    const std::vector<int> played = sounds();
    EXPECT_NE(std::find(played.begin(), played.end(), MagicJar::kShakeSound), played.end());
    // A contact must reach only the jar that owns the body, not the whole row.
    for (MagicJar* other : layer->getMagicJars()) {
        if (other != middleJar) {
            EXPECT_EQ(other->getActionByTag(MagicJar::kShakeTag), nullptr);
        }
    }
    EXPECT_TRUE(sprays(middleJar).empty()) << "a wall makes no spray";
}

TEST_F(MagicJars, ABubbleLandingInTheWaterSpraysWhereItTouched) {
    makeBoard();
    Box2dLayer* layer = board_->getBox2dLayer();
    layer->initMagicJars();
    MagicJar* middleJar = layer->getMagicJars()[2];  // violet: the yellow spray
    Bubble* b = falling(board_, Bubble::Red, middleJar->getPosition() + engine::Vec2(0.0f, 300.0f));
    layer->addBubble(b, engine::Vec2());
    // The spray removes itself when finished, so the state is polled every frame rather than
    // looked at after a fixed time.
    const float sprayed = timeUntil([&] { return !sprays(middleJar).empty(); }, 1.0f / 60.0f, 2.0f);
    ASSERT_GT(sprayed, 0.0f);
    engine::ParticleSystem* spray = sprays(middleJar).front();
    EXPECT_EQ(spray->getFile(), "particle/FX_yellowSpray.plist");
    EXPECT_TRUE(spray->isRemoveWhenFinished());
    // On the water's surface, 20 px above the jar's place, under the bubble.
    EXPECT_NEAR(spray->getPosition().x, 0.0f, 2.0f);
    EXPECT_NEAR(spray->getPosition().y, 20.0f, 2.0f);
    // The counterpart of the wall test: water sprays but does not shake the jar.
    EXPECT_EQ(middleJar->getActionByTag(MagicJar::kShakeTag), nullptr);
}

// A bubble that falls into a jar's water is caught there: it pops as one reaching the floor
// does, with its score, instead of resting on the water for good.
TEST_F(MagicJars, ABubbleCaughtInTheWaterPopsAndLeavesTheWorld) {
    makeBoard();
    Box2dLayer* layer = board_->getBox2dLayer();
    layer->initMagicJars();
    MagicJar* middleJar = layer->getMagicJars()[2];
    Bubble* b = falling(board_, Bubble::Red, middleJar->getPosition() + engine::Vec2(0.0f, 300.0f));
    layer->addBubble(b, engine::Vec2());
    const int score = gm_->gameInfo.score;
    const float gone = timeUntil([&] { return layer->isEmpty(); }, 1.0f / 60.0f, 3.0f);
    ASSERT_GT(gone, 0.0f) << "still in the world at (" << b->getPositionX() << ", " << b->getPositionY() << ")";
    // A popped bubble goes back to its pool and is not deleted, so the pointer can still be asked.
    EXPECT_TRUE(b->isInPool());
    EXPECT_FALSE(sprays(middleJar).empty());
    EXPECT_GT(gm_->gameInfo.score, score) << "scored as a floor pop is";
}

// Five contacts with the jar parts and the bubble dies; a dead bubble hears no contact again,
// the floor's included, so the layer takes it out as a popped one rather than keep it for good.
TEST_F(MagicJars, ABubbleThatDiesAmongTheJarPartsLeavesTheWorld) {
    makeBoard();
    Box2dLayer* layer = board_->getBox2dLayer();
    layer->initMagicJars();
    MagicJar* jar = layer->getMagicJars()[2];
    // Dropped from far above the jars, so the world itself makes no contact in this short test;
    // the five are handed to the listener by hand.
    Bubble* b = falling(board_, Bubble::Blue, engine::Vec2(middle(), 1200.0f));
    layer->addBubble(b, engine::Vec2());
    ContactListener listener;
    for (int contact = 1; contact <= 5; ++contact) {
        listener.dealCollison(b, jar->getLeftBody());
        // Alive after contacts one to four, dead at exactly the fifth.
        EXPECT_EQ(b->isDie(), contact == 5) << contact;
    }
    // Taken after the death, so the rise checked below comes from the layer's pop and not from the
    // contacts.
    const int score = gm_->gameInfo.score;
    tick(1);
    EXPECT_TRUE(layer->isEmpty());
    EXPECT_TRUE(b->isInPool());
    EXPECT_GT(gm_->gameInfo.score, score);
}

// The whole board dropped over the row of jars: every bubble ends, in a jar or on the floor,
// and the level goes on to its win instead of waiting for the layer to empty.
TEST_F(MagicJars, ABoardDroppedOverTheJarsStillReachesTheWin) {
    makeBoard();
    Box2dLayer* layer = board_->getBox2dLayer();
    layer->initMagicJars();
    for (int x = 0; x <= 10; ++x) column(x, 2, x % 2 ? Bubble::Red : Bubble::Blue);
    gm_->setGameState(game::DropAll);
    // DropAll must hand the bubbles to the layer at once; with an empty layer the wait below would
    // prove nothing.
    ASSERT_FALSE(layer->isEmpty());
    const float won = timeUntil([&] { return gm_->getGameState() == game::Won; }, 1.0f / 60.0f, 10.0f);
    EXPECT_GT(won, 0.0f) << layer->getBodies().size() << " bubbles still in the world";
    EXPECT_TRUE(layer->isEmpty());
}

TEST_F(MagicJars, ASprayComesOnlyFromTheThreeKinds) {
    struct Case {
        int kind;
        const char* spray;  // null: none
    };
    // Besides the three known kinds, one value just above the range and one just below it.
    const Case cases[] = {{0, "particle/FX_blueSpray.plist"},
                          {1, "particle/FX_orangeSpray.plist"},
                          {2, "particle/FX_yellowSpray.plist"},
                          {3, nullptr},
                          {-1, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A new jar for each case, so its spray count starts at zero.
        MagicJar* jar = borrowJar(engine::Vec2(300.0f, 202.0f), c.kind, scene);
        jar->playWaterBurst(engine::Vec2(310.0f, 230.0f));
        const std::vector<engine::ParticleSystem*> made = sprays(jar);
        ASSERT_EQ(made.size(), c.spray ? 1u : 0u);
        if (c.spray) {
            EXPECT_EQ(made[0]->getFile(), c.spray);
            // The burst is given in the coordinates of the jar's parent and kept relative to the
            // jar: 310 - 300 = 10 and 230 - 202 = 28.
            EXPECT_EQ(made[0]->getPosition(), engine::Vec2(10.0f, 28.0f));
        } else {
            // An unknown kind looks violet.
            EXPECT_EQ(jar->getPointsValue(), 500);
            EXPECT_EQ(picture(jar->getPrefabRoot(), "Front"), "VioletJar_Front.png");
        }
    }
}

TEST_F(MagicJars, APooledJarHasNoPrefabNoKindAndNoBodies) {
    makeBoard();
    const int statics = world()->GetBodyCount();
    // Not through borrowJar(), because this test returns the jar itself and TearDown would return
    // it a second time.
    MagicJar* jar = RootObject::borrowObject<MagicJar>();
    jar->initPrefab(engine::Vec2(middle(), 202.0f), 2);
    // 0 asks for both sides, so the water and two walls make the three bodies counted below.
    jar->initBox2d(0);
    board_->getBox2dLayer()->addChild(jar);
    // Gives the jar a spray as a second child, so the return has more than the prefab to clear.
    jar->playWaterBurst(engine::Vec2(middle(), 222.0f));
    ASSERT_EQ(world()->GetBodyCount(), statics + 3);
    jar->returnToPool();
    EXPECT_EQ(world()->GetBodyCount(), statics) << "its bodies go with it";
    EXPECT_EQ(jar->getParent(), nullptr);
    EXPECT_TRUE(jar->getChildren().empty()) << "no prefab, no spray";

    MagicJar* again = RootObject::borrowObject<MagicJar>();
    // The checks below mean something only if the pool hands out the very jar that was returned,
    // with whatever it might have kept.
    ASSERT_EQ(again, jar);
    EXPECT_EQ(again->getKind(), 0);
    // 0 is the value before set-up; an unknown kind that has been set up has 500 instead.
    EXPECT_EQ(again->getPointsValue(), 0);
    EXPECT_TRUE(again->getLabelFont().empty());
    EXPECT_EQ(again->getPrefabRoot(), nullptr);
    EXPECT_EQ(again->getWaterBody(), nullptr);
    again->initPrefab(engine::Vec2(100.0f, 202.0f), 1);
    again->initPrefab(engine::Vec2(100.0f, 202.0f), 1);
    EXPECT_EQ(again->getChildren().size(), 1u) << "one prefab, however often it is set up";
    again->initBox2d(MagicJar::kLeftOnly);
    again->initBox2d(MagicJar::kLeftOnly);
    EXPECT_EQ(world()->GetBodyCount(), statics + 2) << "set up again, not doubled";

    // Given back and destroyed: a bubble falling where its walls and water were touches nothing
    // of it (a body left behind would hand the contact to a deleted jar).
    again->returnToPool();
    RootObject::clearPool(MagicJar::getTypeIndex());
    Box2dLayer* layer = board_->getBox2dLayer();
    // These are the places of the first set-up's left wall and water, and of the second set-up's
    // water.
    for (float x : {middle() - 86.0f, middle(), 100.0f}) {
        layer->addBubble(falling(board_, Bubble::Blue, engine::Vec2(x, 450.0f)), engine::Vec2());
    }
    sounds();
    tick(120);
    const std::vector<int> played = sounds();
    EXPECT_EQ(std::find(played.begin(), played.end(), MagicJar::kShakeSound), played.end());
    EXPECT_TRUE(layer->isEmpty()) << "each reached the floor and popped";
}

TEST_F(MagicJars, TheLayerGivesItsJarsBackBeforeItsWorldGoes) {
    makeBoard();
    Box2dLayer* layer = board_->getBox2dLayer();
    layer->initMagicJars();
    // A copy, because the layer's own list goes with the board. The jars outlive it in the pool,
    // which is emptied only in TearDown.
    const std::vector<MagicJar*> jars = layer->getMagicJars();
    dropBoard();
    EXPECT_EQ(gm_->getPhysicsWorld(), nullptr);
    for (MagicJar* jar : jars) {
        EXPECT_TRUE(jar->isInPool());
        // Destroying a Box2D world frees its bodies, so a pointer kept past that would dangle.
        EXPECT_EQ(jar->getWaterBody(), nullptr);
        EXPECT_EQ(jar->getParent(), nullptr);
    }
}

TEST_F(MagicJars, HidingPlaysEachJarsHideClipAndShowingComesBackToIdle) {
    makeBoard();
    Box2dLayer* layer = board_->getBox2dLayer();
    layer->initMagicJars();
    layer->hideMagicJar();
    tick(30);  // the clip is a quarter of a second
    for (MagicJar* jar : layer->getMagicJars()) {
        // It is the prefab that hides, not the jar node, and its clip has ended instead of leaving
        // an action running unseen.
        EXPECT_FALSE(jar->getPrefabRoot()->isVisible());
        EXPECT_EQ(jar->getPrefabRoot()->getNumberOfRunningActions(), 0u);
    }
    MagicJar* jar = layer->getMagicJars()[0];
    jar->onShow();
    EXPECT_TRUE(jar->getPrefabRoot()->isVisible());
    tick(40);
    // By now the show clip is over: the scale is back to full size and the idle loop is the one
    // action left.
    EXPECT_FLOAT_EQ(jar->getPrefabRoot()->getScale(), 1.0f);
    EXPECT_EQ(jar->getPrefabRoot()->getNumberOfRunningActions(), 1u) << "idle loops";
    jar->updateHot(true);
    EXPECT_TRUE(jar->getHot()->isVisible());
    jar->updateHot(false);
    EXPECT_FALSE(jar->getHot()->isVisible());
}

}  // namespace
}  // namespace quorvane::test
