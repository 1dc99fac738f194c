// Building the board from the level document: cells, covers that claim several cells, the
// star and ceiling rows, then the cat, the launcher and the physics layer, 0.02 s apart.
#include <algorithm>

#include "engine/actions.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "game/box2d_layer.h"
#include "game/bubble.h"
#include "game/cat.h"
#include "game/emitter.h"
#include "game/game_manager.h"
#include "game/game_model.h"

namespace quorvane {

namespace {

constexpr float kChainStep = 0.02f;   // seconds between the build's steps
constexpr float kSlideTime = 1.5f;    // the board's entrance
constexpr int kWitchDraws = 64;       // a witch's new colour: redraws before keeping the old one

GameManager* manager() { return GameManager::getInstance(); }

}  // namespace

// Orders cells from the lowest row up, and from left to right within a row: y 5 comes before y 4,
// and in row 5 x 2 comes before x 4. Equal cells compare false both ways, as std::sort requires.
bool cmp(const Bubble* a, const Bubble* b) {
    const Grid2D ca = a->getGrid2D();
    const Grid2D cb = b->getGrid2D();
    if (ca.y != cb.y) return ca.y > cb.y;
    return ca.x < cb.x;
}

// Builds or rebuilds the board. bubbleParent is created once and reused, so its rotation and
// position are set again each time, before the entrance moves are started from them.
void GameModel::onInit() {
    resetData();
    if (!bubbleParent) {
        bubbleParent = engine::Node::create();
        addChild(bubbleParent, 1);
    }
    bubbleParent->setRotation(0.0f);
    bubbleParent->setPosition(manager()->getBubbleParentVec2());
    initBubbles();

    // Must come after initBubbles, which resets lowestY and places the bubbles; the slide is
    // worked out from that row. A sprite level does not slide its bubbles.
    const engine::Vec2 entrance = manager()->isSpriteLevel()
                                      ? engine::Vec2(0.0f, 0.0f)
                                      : manager()->adjustBubbleParent(bubbleParent, lowestY);
    bubbleParent->runAction(engine::MoveBy::create(kSlideTime, entrance));

    // The model starts 600 below its place and rises 600, ending at 0. The Enter state is set only
    // when that move is over.
    setPosition(engine::Vec2(0.0f, -600.0f));
    runAction(engine::Sequence::create({
        engine::MoveBy::create(kSlideTime, engine::Vec2(0.0f, 600.0f)),
        engine::CallFunc::create([] { GameManager::getInstance()->setGameState(game::Enter); }),
    }));
}

// Fills the map in this call and leaves the rest to the sequence: the rows at 0.02 s, the cat at
// 0.04 s, the launcher at 0.06 s. The first wait lets the loading below finish before
// initOtherBubbles looks cells up.
void GameModel::initBubbles() {
    // The later steps follow 0.02 s apart. One sequence carries each step's overshoot into
    // the next wait, so the steps keep their times on the frame clock.
    runAction(engine::Sequence::create({
        engine::DelayTime::create(kChainStep),
        engine::CallFunc::create([this] { initOtherBubbles(); }),
        engine::DelayTime::create(kChainStep),
        engine::CallFunc::create([this] { initLead(); }),
        engine::DelayTime::create(kChainStep),
        engine::CallFunc::create([this] { initEmitter(); }),
    }));
    lowestY = -1;
    allBubbles.reserve(boardCellBounds(manager()->getGameType()));

    // Covers are only collected while the records are read, since a cell they claim may come later
    // in the file.
    BubbleList animals, witches, clouds;
    const rapidjson::Document& doc = manager()->getLevelDoc();
    // A document without a "data" array places no bubbles, but the later steps still run.
    if (doc.IsObject()) {
        const auto data = doc.FindMember("data");
        if (data != doc.MemberEnd() && data->value.IsArray()) {
            for (const rapidjson::Value& record : data->value.GetArray()) {
                Bubble* b = manager()->createBubble(record);
                if (!b) continue;
                addBubbleToMap(b, b->getGrid2D(), true);
                bubbleParent->addChild(b);
                // An adder placed in a level is worth 3 shots whatever the file says.
                if (b->getType() == Bubble::Add) b->initAdd(3);
                if (b->isAnimalOn()) {
                    animals.push_back(b);
                } else if (b->isWitchOn()) {
                    witches.push_back(b);
                }
                if (b->isSprite()) spriteBubble = b;
                if (b->isCloudOn() && b->isNone()) clouds.push_back(b);
            }
        }
    }
    // A cloud over an empty kind gets a random colour here, so that a real bubble lies beneath it.
    for (Bubble* b : clouds) b->init(manager()->randomBubbleType(false), false);
    // An animal claims its own cell and the two below it. All three name the same cover, and
    // findDropBubbles compares its count of loose cells with the size of this entry: 3 of 3
    // releases the animal, 2 of 3 keeps it hanging.
    for (Bubble* b : animals) {
        Bubble* cover = b->getWhatOn();
        addBubbleToAnimalMap(cover, b);
        for (ZDirection d : {ZDirection::DownRight, ZDirection::DownLeft}) {
            // The level check makes sure both cells hold a bubble.
            if (Bubble* below = findBubbleFromMap(b->getGrid2D(), d, 1)) addBubbleToAnimalMap(cover, below);
        }
    }
    // A witch claims her own cell and up to six neighbours, at most seven in all; empty neighbours
    // are skipped.
    for (Bubble* b : witches) {
        Bubble* cover = b->getWhatOn();
        addBubbleToDevilMap(cover, b);
        for (int d = 0; d < 6; ++d) {
            if (Bubble* near = findBubbleFromMap(b->getGrid2D(), static_cast<ZDirection>(d), 1)) {
                addBubbleToDevilMap(cover, near);
            }
        }
        changeWitchColor(cover);
    }
    std::sort(witchBubbles.begin(), witchBubbles.end(), cmp);
}

void GameModel::addBubbleToAnimalMap(Bubble* cover, Bubble* bubble) {
    if (!cover || !bubble) return;
    bubble->setWhatOn(cover);
    animalMap[cover].push_back(bubble);
}

// Every claimed cell becomes a link bubble, so the drop search starts from it and a witch's
// surroundings hold without touching the top row.
void GameModel::addBubbleToDevilMap(Bubble* cover, Bubble* bubble) {
    if (!cover || !bubble) return;
    bubble->setWhatOn(cover);
    addLinkBubble(bubble);
    auto it = devilMap.find(cover);
    // Only the first claim lists the cover, so a witch with seven cells still stands once in
    // witchBubbles.
    if (it == devilMap.end()) {
        devilMap[cover].push_back(bubble);
        witchBubbles.push_back(cover);
    } else {
        it->second.push_back(bubble);
    }
}

// Draws until the colour differs from the present one. The loop counts from 1 to 63, so at most 63
// redraws follow and a board with one colour cannot hang it.
void GameModel::changeWitchColor(Bubble* cover) {
    if (!cover) return;
    manager()->randomBubbleType(false);
    int colour = manager()->randomBubbleType(false);
    // With a single colour to draw from the witch keeps the one it has.
    for (int i = 1; i < kWitchDraws && colour == cover->getIndex(); ++i) colour = manager()->randomBubbleType(false);
    cover->changeColor(colour);
}

// The order matters: the stars may already count towards the goal, so the target text is refreshed
// last.
void GameModel::initOtherBubbles() {
    const bool sprite = manager()->isSpriteLevel();
    if (topLine) {
        topLine->setVisible(true);
    } else if (!sprite) {
        topLine = engine::skeletal::Factory::getInstance()->buildArmatureDisplay("TopLine");
        if (topLine) {
            topLine->getAnimation()->play("idle", -1);
            topLine->setPosition(engine::Vec2(405.0f, 5.0f));
            bubbleParent->addChild(topLine);
        }
    }
    if (manager()->isStarLevel()) initStarBubble();
    if (!sprite) initTopBubble();
    initDevil();
    manager()->updateTargetText();
}

// One star for each column from 0 to 10 in the top row. Stars are kept in starBubbles and never
// enter the map, so they neither block a cell nor count as neighbours. The lookup by column needs
// the map filled first.
void GameModel::initStarBubble() {
    for (int i = 0; i <= 10; ++i) {
        Bubble* star = RootObject::borrowObject<Bubble>();
        if (!star) continue;
        star->init(Bubble::Star, i, 0, Bubble::None);
        star->setPosition(manager()->convertToPosition(i, 0, false));
        starBubbles.push_back(star);
        bubbleParent->addChild(star, 10000);
        if (findBubbleFromMap(i, 0)) {
            star->setVisible(false);
        } else {
            // A column whose top cell starts empty has its star found already.
            star->setVisible(true);
            manager()->updateAllTarget(true, 1);
        }
    }
}

// The eleven ceiling bubbles sit in row -1, columns -1 to 9, just above the board. Like the stars
// they stay out of the map and have their own list.
void GameModel::initTopBubble() {
    for (int c = -1; c <= 9; ++c) {
        Bubble* top = RootObject::borrowObject<Bubble>();
        if (!top) continue;
        top->init(Bubble::Top, c, -1, Bubble::None);
        top->setPosition(manager()->convertToPosition(c, -1, false));
        topBubbles.push_back(top);
        bubbleParent->addChild(top, 10000);
    }
}

// The cat is created and given its skeleton once; onInit then runs at every build. If creation
// fails the pointer stays null and the next build tries again.
void GameModel::initLead() {
    if (!cat) {
        cat = Cat::create();
        if (cat) {
            addChild(cat, 45000, 45000);
            cat->initDragonBones(true);
        }
    }
    if (cat) cat->onInit();
}

void GameModel::initEmitter() {
    if (!emitter) {
        emitter = Emitter::create();
        if (emitter) {
            // The callback is handed over only when the launcher is created; later builds keep it
            // and just run onInit.
            emitter->initEmitter(
                [this](engine::ui::Widget* widget, engine::ui::Widget::TouchEventType type) {
                    onEmitterTouch(widget, type);
                });
            addChild(emitter, 46000, 46000);
        }
    }
    if (emitter) emitter->onInit();
    // Runs in the last step, when the board, the rows and the launcher are in place.
    updateActiveBubbles();
    initBox2dLayer();
}

// May be called repeatedly, as onDropUpdate does when a bubble falls without a layer: an existing
// world is kept. It is drawn above the cat at 45000 and the launcher at 46000.
void GameModel::initBox2dLayer() {
    if (box2dLayer) return;
    box2dLayer = Box2dLayer::create();
    if (!box2dLayer) return;
    box2dLayer->initWorld();
    addChild(box2dLayer, 50001);
}

}  // namespace quorvane
