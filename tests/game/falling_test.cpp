// Dropping and the falling-bubble world: the flood from the holding cells, fall delays by row,
// adders, three-cell covers, the elf, kittens flying off; one body per falling bubble, the
// floor pop, the walls, determinism of a large drop; and every side record forgetting a bubble
// that leaves the board, even when the pool lends it out again at once.
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/gl_view.h"
#include "tests/game/fall_fixture.h"

namespace quorvane::test {
namespace {

using Falling = FallFixture;

// Column 2 fills rows 0 to 3 and the red bubble hangs below it, so five bubbles reach row 0. The
// two blue ones in row 6 touch each other and nothing else, which must not be enough to hold them.
TEST_F(Falling, TheFloodFromTheCeilingKeepsEveryChainAndDropsWhatIsCutOff) {
    makeBoard();
    column(2, 4);
    Bubble* hanging = place(Bubble::Red, 3, 4);  // down-right of (2, 3): on the chain
    Bubble* islandA = place(Bubble::Blue, 6, 6);
    Bubble* islandB = place(Bubble::Blue, 7, 6);
    ASSERT_EQ(board_->getLowestY(), 6);
    board_->setCheckDrop(1);
    board_->findDropBubbles();

    // The search uses up the request that setCheckDrop(1) made, which is why the second call
    // further down finds nothing to do.
    EXPECT_EQ(board_->getCheckDrop(), 0);
    // A dropped bubble has to change place in four records together: out of the cell map and the
    // active list, into the drop list, and into the Drop state.
    for (Bubble* b : {islandA, islandB}) {
        EXPECT_FALSE(inMap(b));
        EXPECT_FALSE(inList(board_->getActiveBubbles(), b));
        EXPECT_TRUE(inList(board_->drops(), b));
        EXPECT_EQ(b->getState(), Bubble::Drop);
    }
    EXPECT_TRUE(inMap(hanging));
    EXPECT_EQ(board_->getAllBubbles().size(), 5u);
    EXPECT_EQ(board_->getLowestY(), 4);  // the lowest linked row
    // The survivors must come out with both search marks cleared, so that the next search starts
    // from unmarked bubbles.
    for (const auto& entry : board_->getAllBubbles()) {
        EXPECT_FALSE(entry.second->getDetectMark());
        EXPECT_FALSE(entry.second->getLinkMark());
    }
    // Nothing owed: a second search changes nothing.
    board_->findDropBubbles();
    EXPECT_EQ(board_->getAllBubbles().size(), 5u);
}

// The delay grows with the distance from the lowest row. Row 12 is the lowest, so its bubble may
// leave within 0.1 s; row 10 is two rows higher, so its bubble leaves 0.2 s later, between 0.2 and
// 0.3 s.
TEST_F(Falling, TheLowestRowFallsFirstAndEachRowHigherATenthLater) {
    makeBoard();
    column(0, 2);
    Bubble* low = place(Bubble::Blue, 8, 12);
    Bubble* high = place(Bubble::Blue, 8, 10);
    ASSERT_EQ(board_->getLowestY(), 12);
    board_->setCheckDrop(1);
    board_->findDropBubbles();
    // A bubble leaves the drop list for the physics world when its delay is over.
    const float dt = 1.0f / 240.0f;
    // A value of -1 means the bubble has not left the list yet. The loop stops once both times are
    // known, or after one second, in which case the checks below fail on the -1.
    float lowAt = -1.0f, highAt = -1.0f;
    for (float t = dt; t < 1.0f && (lowAt < 0.0f || highAt < 0.0f); t += dt) {
        tick(1, dt);
        if (lowAt < 0.0f && !inList(board_->drops(), low)) lowAt = t;
        if (highAt < 0.0f && !inList(board_->drops(), high)) highAt = t;
    }
    EXPECT_GT(lowAt, 0.0f);
    // Leaving is noticed only after a whole step, so the measured time can be one step late; the
    // upper bounds allow for that with dt.
    EXPECT_LE(lowAt, 0.1f + dt);
    EXPECT_GE(highAt, 0.2f);
    EXPECT_LE(highAt, 0.3f + dt);
    // Being gone from the drop list is not enough, since a bubble lost on the way would look the
    // same. A body for each one shows that the hand-over took place.
    EXPECT_NE(board_->getBox2dLayer()->findBody(low), nullptr);
    EXPECT_NE(board_->getBox2dLayer()->findBody(high), nullptr);
}

// The adder has no link to the two bubbles in column 0, so the search cuts it off like any other
// bubble, but it must go to the delayed pops and not to the drop list.
TEST_F(Falling, ACutOffAdderPopsInsteadOfFalling) {
    makeBoard();
    column(0, 2);
    Bubble* adder = place(Bubble::Add, 8, 5);
    board_->setCheckDrop(1);
    board_->findDropBubbles();
    EXPECT_FALSE(inMap(adder));
    EXPECT_FALSE(inList(board_->drops(), adder));
    EXPECT_TRUE(inList(board_->delayPops(), adder));
    EXPECT_EQ(adder->getState(), Bubble::DelayPop);
    EXPECT_FALSE(adder->getPopMark());
}

// The cover claims three cells: (5, 5), (4, 6) and (5, 6). One linked cell is enough to keep all
// three and the cover, so the test runs once with a chain reaching the first cell and once
// without.
TEST_F(Falling, AnAnimalGoesOnlyWhenAllThreeOfItsCellsAreCutOff) {
    for (const bool connected : {false, true}) {
        SCOPED_TRACE(connected ? "one cell still hangs" : "all three cut off");
        makeBoard();
        if (connected) column(5, 5);  // reaches (5, 4), up-left of the animal's own cell
        column(0, 2);
        Bubble* home = place(Bubble::Green, 5, 5, Bubble::Animal);
        Bubble* cover = home->getWhatOn();
        Bubble* left = place(Bubble::Green, 4, 6);
        Bubble* right = place(Bubble::Green, 5, 6);
        // place() only puts the cover on its own bubble. The claims on all three cells, that one
        // included, have to be entered by hand, as the search reads them from the animal record.
        for (Bubble* b : {home, left, right}) board_->addBubbleToAnimalMap(cover, b);
        board_->setCheckDrop(1);
        board_->findDropBubbles();
        if (connected) {
            for (Bubble* b : {home, left, right}) EXPECT_TRUE(inMap(b));
            EXPECT_EQ(board_->animals().count(cover), 1u);
            // The two lower cells lie in row 6 and stay on the board, so the lowest row stays 6
            // although the chain itself ends at row 4.
            EXPECT_EQ(board_->getLowestY(), 6);
        } else {
            EXPECT_EQ(board_->animals().count(cover), 0u);
            for (Bubble* b : {home, left, right}) {
                EXPECT_TRUE(inList(board_->delayPops(), b));
                // The cells let go of the cover before they pop. It falls on its own and needs a
                // parent of its own, which is the board node checked below.
                EXPECT_EQ(b->getWhatOn(), nullptr);
            }
            EXPECT_TRUE(inList(board_->drops(), cover));
            EXPECT_EQ(cover->getParent(), board_->getBubbleParent());
            // The three pop 0.05 s later; the animal falls like any bubble.
            tick(2, 1.0f / 60.0f);
            // Two ticks make about 0.033 s, still short of 0.05 s. Two more bring it to about
            // 0.067 s, by which time the cover, whose cells are in the lowest rows, has its body.
            EXPECT_EQ(home->getState(), Bubble::DelayPop);
            tick(2, 1.0f / 60.0f);
            EXPECT_NE(board_->getBox2dLayer()->findBody(cover), nullptr);
        }
        // makeBoard() overwrites board_ without removing the board it pointed to, so each round
        // has to take its own board out of the scene first.
        dropBoard();
    }
}

// In this mode the elf is held by its neighbours. The same search runs twice, first with a blue
// bubble beside the elf and then with that bubble gone, and only the second may free it.
TEST_F(Falling, TheElfIsFreedWhenNothingTouchesItAny) {
    makeBoard(GameType::Sprite);
    Bubble* elf = place(Bubble::Sprite, 0, 0);
    board_->setSprite(elf);
    Bubble* last = place(Bubble::Blue, 1, 0);
    board_->setCheckDrop(3);
    board_->findDropBubbles();
    EXPECT_TRUE(inMap(elf)) << "still touched";
    // The bubble leaves the map before it goes back to the pool, so the map never names a bubble
    // that the pool could already have lent out.
    board_->removeBubbleFromMap(last);
    last->returnToPool();
    board_->setCheckDrop(3);
    board_->findDropBubbles();
    EXPECT_EQ(board_->getCheckDrop(), 0);
    int flowers = 0;
    // The flower effects are direct children of the board and are told apart from other particles
    // by the start of their file name.
    for (engine::Node* child : board_->getChildren()) {
        auto* fx = dynamic_cast<engine::ParticleSystem*>(child);
        if (fx && fx->getFile().find("fx/fx_flower") == 0) ++flowers;
    }
    EXPECT_EQ(flowers, 4);
    EXPECT_TRUE(inList(board_->delayPops(), elf));
    EXPECT_EQ(gm_->gameInfo.found, 1);
    EXPECT_EQ(board_->getSpriteBubble(), nullptr);
    // The elf waits about 0.1 s before it pops. timeUntil() moves in steps of 1/240 s, hence the
    // tolerance of one step, and its -1 for a wait that never ends fails the check too.
    EXPECT_NEAR(timeUntil([elf] { return elf->getState() != Bubble::DelayPop; }), 0.1f, 1.0f / 240.0f);
}

// Follows a cut-off kitten through its states: Break first, then Fly, and at last out of the drop
// list, having scored 100 and counted once towards the goal.
TEST_F(Falling, AKittenBreaksFliesScoresCountsAndHoldsTheWorkCycleWhileItFlies) {
    makeBoard();
    column(0, 3);
    Bubble* kitten = place(Bubble::KittenRed, 6, 4);
    gm_->setGameState(game::Flying);
    board_->setCheckDrop(1);
    sounds();
    // Nobody calls findDropBubbles() here. The board's own update sees the request and runs the
    // search, so this also covers the path used in play.
    tick();
    ASSERT_TRUE(inList(board_->drops(), kitten));
    EXPECT_EQ(kitten->getState(), Bubble::Break);
    int framesFlying = 0;
    bool flew = false;
    // The limit of 600 frames is ten seconds of game time; it keeps a kitten that never leaves the
    // list from hanging the test.
    for (int i = 0; i < 600 && inList(board_->drops(), kitten); ++i) {
        tick();
        if (kitten->getState() == Bubble::Fly) {
            flew = true;
            ++framesFlying;
            // A step of zero seconds asks whether drops are still under way without moving the
            // flight on. The answer must be true, as that is what keeps the turn open.
            EXPECT_TRUE(board_->onDropUpdate(0.0f));
            EXPECT_EQ(gm_->getGameState(), game::Flying) << "the turn waits for the kitten";
        }
    }
    EXPECT_TRUE(flew);
    // More than ten frames rules out a kitten that enters Fly and is removed almost at once, which
    // would leave the checks inside the loop with little to prove.
    EXPECT_GT(framesFlying, 10);
    EXPECT_FALSE(inList(board_->drops(), kitten));
    EXPECT_EQ(gm_->gameInfo.found, 1);
    EXPECT_EQ(gm_->gameInfo.score, 100);
    const std::vector<int> played = sounds();
    EXPECT_NE(std::find(played.begin(), played.end(), 55), played.end());
    // One more tick lets the work cycle run with the kitten out of the list; only then may the
    // state move on from Flying.
    tick();
    EXPECT_NE(gm_->getGameState(), game::Flying) << "settled once the kitten has gone";
}

// --- the physics world ------------------------------------------------------------------------

TEST_F(Falling, OneBodyABouncePopsWithinAFifthOfASecondAndScores) {
    makeBoard();
    Box2dLayer* layer = board_->getBox2dLayer();
    Bubble* b = falling(board_, Bubble::Blue, engine::Vec2(405.0f, 700.0f));
    layer->addBubble(b, engine::Vec2());
    // Handing over the same bubble twice must not give it a second body, since two bodies would
    // both try to move one node.
    layer->addBubble(b, engine::Vec2());
    ASSERT_EQ(layer->getBodies().size(), 1u);
    EXPECT_EQ(b->getParent(), layer);
    EXPECT_EQ(b->getState(), Bubble::Active);
    EXPECT_FALSE(layer->isEmpty());
    const float dt = 1.0f / 60.0f;
    float contact = -1.0f, popped = -1.0f;
    for (float t = dt; t < 5.0f && popped < 0.0f; t += dt) {
        tick(1, dt);
        // The first contact shows as the change to DelayPop, and the pop as the loss of the body.
        // Both are noticed at the end of a frame.
        if (contact < 0.0f && b->getState() == Bubble::DelayPop) contact = t;
        if (!layer->findBody(b)) popped = t;
    }
    ASSERT_GT(contact, 0.0f);
    ASSERT_GT(popped, 0.0f);
    // The limit is 0.2 s, or 12 frames, plus one frame of late notice at either end, so 14 frames
    // in all.
    EXPECT_LE(popped - contact, 0.2f + 2.0f * dt);
    EXPECT_TRUE(b->isInPool());
    EXPECT_TRUE(layer->isEmpty());
    EXPECT_EQ(gm_->gameInfo.score, 10);
}

// The two start only 10 apart at the same height. Box2D would push overlapping bodies apart if
// they could collide, so an unchanged gap and equal heights show that they ignore each other.
TEST_F(Falling, FallingBubblesPassThroughEachOther) {
    makeBoard();
    Box2dLayer* layer = board_->getBox2dLayer();
    Bubble* a = falling(board_, Bubble::Blue, engine::Vec2(400.0f, 1100.0f));
    Bubble* b = falling(board_, Bubble::Red, engine::Vec2(410.0f, 1100.0f));
    layer->addBubble(a, engine::Vec2());
    layer->addBubble(b, engine::Vec2());
    tick(20);
    // Shows that both have really fallen; otherwise the equal heights below would also hold for
    // bubbles that never moved.
    EXPECT_LT(a->getPositionY(), 1000.0f);
    EXPECT_FLOAT_EQ(a->getPositionY(), b->getPositionY());
    EXPECT_FLOAT_EQ(b->getPositionX() - a->getPositionX(), 10.0f);
}

// A square frame of 1440 at a fixed height of 1440 leaves the scale at 1 and makes the visible
// width 1440, against a design width of 810. That gives two possible places for the walls, chosen
// by the UI ratio.
TEST_F(Falling, OnAFrameWiderThanNineBySixteenTheWallsStandOnTheCentredStrip) {
    director->getOpenGLView()->setFrameSize(1440.0f, 1440.0f);
    director->getOpenGLView()->setDesignResolutionSize(810.0f, 1440.0f, engine::ResolutionPolicy::FixedHeight);
    ASSERT_FLOAT_EQ(director->getVisibleSize().width, 1440.0f);
    for (const bool pad : {false, true}) {
        AppManager::getInstance()->setUIRatio(pad ? 1.0f : AppManager::kPadRatio);
        Box2dLayer* layer = Box2dLayer::create();
        scene->addChild(layer);
        layer->initWorld();
        std::vector<float> wallX;
        for (b2Body* body = layer->getWorld()->GetBodyList(); body; body = body->GetNext()) {
            for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
                if (f->GetFilterData().categoryBits != Box2dLayer::kWallCategory) continue;
                const auto* edge = static_cast<const b2EdgeShape*>(f->GetShape());
                // A wall is an edge whose two ends share the same x, which leaves out level edges.
                // Box2D positions are multiplied by 32 to get back to scene units.
                if (edge->m_vertex1.x == edge->m_vertex2.x) wallX.push_back(edge->m_vertex1.x * 32.0f);
            }
        }
        // Box2D lists bodies and fixtures in its own order, not from left to right, so the
        // positions are sorted before they are compared.
        std::sort(wallX.begin(), wallX.end());
        ASSERT_EQ(wallX.size(), 2u);
        // The strip is 810 wide and centred: (1440 - 810) / 2 = 315 on the left and 315 + 810 =
        // 1125 on the right. With the other ratio the walls stand at the edges of the frame.
        EXPECT_NEAR(wallX[0], pad ? 315.0f : 0.0f, 1e-3f);
        EXPECT_NEAR(wallX[1], pad ? 1125.0f : 1440.0f, 1e-3f);
        layer->removeFromParentAndCleanup(true);
    }
}

TEST_F(Falling, AfterAResetTheWallsStayAndNewBubblesFallAtOnce) {
    makeBoard();
    Box2dLayer* layer = board_->getBox2dLayer();
    // Counted before any bubble is added, so the same count after the reset means that exactly the
    // bubble bodies went and the fixed ones stayed.
    const int statics = layer->getWorld()->GetBodyCount();
    Bubble* b = falling(board_, Bubble::Blue, engine::Vec2(300.0f, 900.0f));
    layer->addBubble(b, engine::Vec2());
    tick(5);
    layer->resetGame();
    EXPECT_TRUE(b->isInPool());
    EXPECT_TRUE(layer->isEmpty());
    EXPECT_EQ(layer->getWorld()->GetBodyCount(), statics);
    Bubble* c = falling(board_, Bubble::Green, engine::Vec2(300.0f, 900.0f));
    layer->addBubble(c, engine::Vec2());
    tick(5);
    EXPECT_LT(c->getPositionY(), 900.0f);
}

// The positions after 2/3 s of a fixed-seed drop of 150 bubbles from a full board's rows.
uint64_t dropOf150(FallFixture* fixture, FallBoard* board) {
    // Seeding here makes any rand() draw during the drop repeat, whatever was drawn before the
    // call.
    std::srand(42);
    Box2dLayer* layer = board->getBox2dLayer();
    std::vector<Bubble*> bubbles;
    for (int i = 0; i < 150; ++i) {
        // Ten bubbles to a row, 73.6 apart, odd rows shifted by half of that, and rows 64 apart
        // going down. Bubble 37 is column 7 of row 3: x = 40 + 515.2 + 36.8 = 592, y = 1200 - 192
        // = 1008.
        const engine::Vec2 at(40.0f + 73.6f * static_cast<float>(i % 10) + (i / 10 % 2) * 36.8f,
                              1200.0f - 64.0f * static_cast<float>(i / 10));
        Bubble* b = falling(board, i % 6, at);
        layer->addBubble(b, engine::Vec2());
        bubbles.push_back(b);
    }
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        // Each byte is mixed in by an xor and then a multiplication, so both the values and their
        // order affect the result.
        for (size_t i = 0; i < n; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
    };
    for (int frame = 0; frame < 40; ++frame) {
        engine::Director::getInstance()->step(1.0f / 60.0f);
        board->onUpdate(1.0f / 60.0f);
    }
    // Walks the bubbles in the order they were made, not in the order the layer holds its bodies,
    // so the hash does not depend on that container.
    for (Bubble* b : bubbles) {
        const bool falls = layer->findBody(b) != nullptr;
        mix(&falls, sizeof falls);
        // A bubble that has popped adds only its flag; it is back in the pool, and its position no
        // longer belongs to this drop.
        if (!falls) continue;
        const float xy[2] = {b->getPositionX(), b->getPositionY()};
        // The raw bytes of the floats are hashed, so a difference in the last bit already counts
        // as another result.
        mix(xy, sizeof xy);
    }
    const int score = GameManager::getInstance()->gameInfo.score;
    mix(&score, sizeof score);
    (void)fixture;
    return hash;
}

TEST_F(Falling, AFixedSeedDropOf150BubblesLandsTheSameOnEveryRun) {
    makeBoard();
    const uint64_t first = dropOf150(this, board_);
    // The count must lie strictly between 0 and 150, so that the hash covers bubbles still in the
    // air as well as popped ones.
    const size_t stillFalling = board_->getBox2dLayer()->getBodies().size();
    EXPECT_GT(stillFalling, 0u);
    EXPECT_LT(stillFalling, 150u) << "some have popped on the floor";
    board_->getBox2dLayer()->resetGame();
    // The score goes into the hash, so points left from the first drop would make the second
    // differ even if each bubble landed alike.
    gm_->gameInfo.score = 0;
    const uint64_t second = dropOf150(this, board_);
    EXPECT_EQ(first, second);
    // And the same as on every earlier run: nothing depends on where the bubbles sit in memory.
    EXPECT_EQ(first, 8244934983386894658ull);
}

// --- records that name a bubble forget it when it leaves the board ---------------------------

TEST_F(Falling, ABodyWhoseBubbleWasGivenBackAndLentAgainLetsItGo) {
    makeBoard();
    Box2dLayer* layer = board_->getBox2dLayer();
    Bubble* b = falling(board_, Bubble::Blue, engine::Vec2(300.0f, 900.0f));
    layer->addBubble(b, engine::Vec2());
    // The pool lends out the same object at once, so the old body now points to a bubble that has
    // a new owner.
    Bubble* again = reborrow(b);
    scene->addChild(again);
    // Placed well away from the old body. If that body still drove the bubble, the ticks below
    // would move it from this spot.
    again->setPosition(engine::Vec2(50.0f, 50.0f));
    tick(3);
    EXPECT_EQ(layer->findBody(again), nullptr);
    EXPECT_EQ(again->getPosition(), engine::Vec2(50.0f, 50.0f));
    layer->resetGame();
    EXPECT_FALSE(again->isInPool()) << "the reset gives back only its own bubbles";
    // Handed over again, it gets a fresh body.
    layer->addBubble(again, engine::Vec2());
    EXPECT_NE(layer->findBody(again), nullptr);
    EXPECT_EQ(layer->getBodies().size(), 1u);
}

TEST_F(Falling, TheWitchRecordsAndTheDevilForgetABubbleThatLeaves) {
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own ? "the witch's own bubble leaves" : "a claimed neighbour leaves");
        makeBoard(GameType::Witch);
        std::vector<Bubble*> claimed;
        // claimed[0] is the bubble under the witch and claimed[1] to claimed[6] are its neighbours
        // in the order of the six directions.
        Bubble* witch = placeWitch(5, 4, &claimed);
        board_->initDevil();
        ASSERT_NE(board_->getDevil(), nullptr);
        ASSERT_EQ(board_->getDevil()->getOnBubble(), claimed[0]);
        Bubble* leaving = own ? claimed[0] : claimed[3];
        // The removal is what clears the records, so it must come before the bubble is given back
        // and lent again.
        board_->removeBubbleFromMap(leaving);
        Bubble* again = reborrow(leaving);
        if (own) {
            EXPECT_TRUE(board_->devils().empty());
            EXPECT_TRUE(board_->witches().empty());
            EXPECT_EQ(board_->getDevil()->getOnBubble(), nullptr);
            // With the witch gone, her six neighbours lose both the cover and the link flag, so
            // nothing but the ceiling can hold them.
            for (size_t i = 1; i < claimed.size(); ++i) {
                EXPECT_EQ(claimed[i]->getWhatOn(), nullptr);
                EXPECT_FALSE(claimed[i]->getIsLink()) << "no longer held by a witch";
            }
            const int found = gm_->gameInfo.found;
            board_->hitDevil(witch);
            EXPECT_EQ(gm_->gameInfo.found, found) << "a witch that is gone counts nothing";
        } else {
            ASSERT_EQ(board_->devils().count(witch), 1u);
            EXPECT_FALSE(inList(board_->devils()[witch], again));
            board_->hitDevil(witch);
            // Seven bubbles were claimed and one has left, so the hit sends six to the delayed
            // pops. The one lent out again stays in the Clear state.
            EXPECT_EQ(board_->delayPops().size(), 6u);
            EXPECT_FALSE(inList(board_->delayPops(), again));
            EXPECT_EQ(again->getState(), Bubble::Clear);
            EXPECT_TRUE(witch->isInPool());
        }
        dropBoard();
    }
}

TEST_F(Falling, TheAnimalRecordForgetsABubbleThatLeaves) {
    makeBoard();
    column(0, 2);
    Bubble* home = place(Bubble::Green, 5, 5, Bubble::GrandpaCat);
    Bubble* cover = home->getWhatOn();
    Bubble* left = place(Bubble::Green, 4, 6);
    Bubble* right = place(Bubble::Green, 5, 6);
    for (Bubble* b : {home, left, right}) board_->addBubbleToAnimalMap(cover, b);
    board_->removeBubbleFromMap(left);
    Bubble* again = reborrow(left);
    // Three cells were claimed and one was removed, so two remain; popping the record must not
    // reach the bubble that has a new user.
    ASSERT_EQ(board_->animals()[cover].size(), 2u);
    board_->popAnimalReference(cover, 0.05f);
    EXPECT_FALSE(inList(board_->delayPops(), again));
    EXPECT_EQ(again->getState(), Bubble::Clear);
    // The cat's own bubble leaving takes the record and the other claims with it.
    Bubble* home2 = place(Bubble::Green, 8, 8, Bubble::GrandpaCat);
    Bubble* cover2 = home2->getWhatOn();
    Bubble* below = place(Bubble::Green, 8, 9);
    board_->addBubbleToAnimalMap(cover2, home2);
    board_->addBubbleToAnimalMap(cover2, below);
    board_->removeBubbleFromMap(home2);
    reborrow(home2);
    EXPECT_EQ(board_->animals().count(cover2), 0u);
    EXPECT_EQ(below->getWhatOn(), nullptr);
}

TEST_F(Falling, ABoardWithoutItsWorldYetMakesOneForAFallingBubble) {
    makeBoard(GameType::Bird, false);
    ASSERT_EQ(board_->getBox2dLayer(), nullptr);
    column(0, 2);
    Bubble* b = place(Bubble::Blue, 7, 5);
    board_->setCheckDrop(1);
    // Thirty ticks are half a second. That covers the search, the short delay of the lowest row
    // and the hand-over, for which the board has to create the layer itself.
    tick(30);
    ASSERT_NE(board_->getBox2dLayer(), nullptr);
    EXPECT_NE(board_->getBox2dLayer()->findBody(b), nullptr);
}

TEST_F(Falling, ABoardThatLeavesGivesBackThePooledNodesStillOnIt) {
    makeBoard();
    Bubble* scored = place(Bubble::Blue, 3, 3);
    board_->countScore(scored);
    ScoreEffect* number = nullptr;
    for (engine::Node* child : board_->getChildren()) {
        if (auto* e = dynamic_cast<ScoreEffect*>(child)) number = e;
    }
    ASSERT_NE(number, nullptr);
    // A bubble that no list holds any more, left on the board node.
    Bubble* orphan = RootObject::borrowObject<Bubble>();
    orphan->init(Bubble::Red, false);
    board_->getBubbleParent()->addChild(orphan);
    // The board is removed directly because dropBoard() first steps 120 frames, in which the score
    // number would finish and go back to the pool by itself.
    board_->removeFromParentAndCleanup(true);
    // TearDown() calls dropBoard(), which would use the removed board if this pointer were kept.
    board_ = nullptr;
    EXPECT_TRUE(number->isInPool()) << "mid-clip";
    EXPECT_TRUE(orphan->isInPool());
}

TEST_F(Falling, ADockedShotThatFallsLeavesTheDockedList) {
    makeBoard();
    column(0, 2);
    Bubble* shot = place(Bubble::Blue, 7, 5);
    // Entered by hand, as no shot is fired here. The search must take the bubble off this list
    // too, or it would still count as docked while it falls.
    board_->docks().push_back(shot);
    board_->setCheckDrop(1);
    board_->findDropBubbles();
    EXPECT_FALSE(inList(board_->docks(), shot));
    EXPECT_TRUE(inList(board_->drops(), shot));
}

}  // namespace
}  // namespace quorvane::test
