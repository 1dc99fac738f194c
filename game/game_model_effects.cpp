// The board's short-lived effects: a kind's configured particles, armatures and prefabs, the
// clearing flash of a bubble popping on the floor, the missile trails, the line flash, the
// flying animal and the score numbers.
#include <cmath>

#include "data/json_tool.h"
#include "engine/actions.h"
#include "engine/event_dispatcher.h"
#include "engine/particle_system.h"
#include "engine/skeletal_factory.h"
#include "engine/widget.h"
#include "game/bubble.h"
#include "game/bubble_kinds.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "game/random_fraction.h"
#include "game/score_effect.h"
#include "game/word_art.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {

using engine::skeletal::ArmatureDisplay;

// Turns a bubble, and for some effects its JSON entry, into a short-lived node on the board: it
// reads the bubble's position, builds the node, attaches it and starts it. One-shot armatures
// share one path: they are registered with addAnim, given a completion listener, then played, and
// removeAnim takes them off at the end. Missile trails and flying animals end through an action
// sequence instead, and score numbers are borrowed from a pool. Effects that must move with the
// grid hang from bubbleParent, while the others are children of the board itself. The shot's
// particle is a lasting node that is only recoloured and turned here.
constexpr const char* kClearArmature = "ClearEft";
constexpr const char* kLineArmature = "LightDie";
constexpr const char* kMissileFile = "fx/fx_missile.plist";

// Passes a null from the factory straight through, so each caller tests the result before using
// it.
ArmatureDisplay* build(const std::string& name) {
    return engine::skeletal::Factory::getInstance()->buildArmatureDisplay(name);
}

}  // namespace

// The display leaves the board when its clip completes (the steps of removeAnim).
static void finishOnComplete(GameModel* board, ArmatureDisplay* display) {
    // Callers run this before play, so that a clip completing at once still finds its listener.
    display->getEventDispatcher()->setEnabled(true);
    display->addEventListener(engine::skeletal::EventObject::kComplete,
                              [board, display](const engine::skeletal::EventObject&) { board->removeAnim(display); });
}

void GameModel::addParticle(const rapidjson::Value& entry, Bubble* b, int z) {
    engine::ParticleSystem* particles = UITool::createPsq(JsonTool::GetString(entry, "file", ""), true);
    if (!particles || !b) return;
    particles->setPosition(b->getWorldPosition());
    particles->setScale(JsonTool::GetFloat(entry, "scale", 1.0f));
    addChild(particles, z);
}

// The entry's "file" names the armature, while name is the clip played on it. A null bubble or an
// armature that cannot be built leaves the board untouched.
void GameModel::addDragonAnim(const std::string& name, const rapidjson::Value& entry, Bubble* b, int z) {
    ArmatureDisplay* display = b ? build(JsonTool::GetString(entry, "file", "")) : nullptr;
    if (!display) return;
    display->setRotation(b->getRotation());
    addAnim(display);
    display->getAnimation()->setTimeScale(JsonTool::GetFloat(entry, "timeScale", 1.0f));
    display->setScale(JsonTool::GetFloat(entry, "scale", 1.0f));
    // A turning board carries the effect round with its bubbles.
    if (GameManager::getInstance()->isSpriteLevel() && bubbleParent) {
        // A child of bubbleParent already has its position in that node's space. Any other bubble,
        // such as one parented elsewhere, has to be converted from world space first.
        display->setPosition(b->getParent() == bubbleParent ? b->getPosition()
                                                            : bubbleParent->convertToNodeSpace(b->getWorldPosition()));
        bubbleParent->addChild(display, z);
    } else {
        display->setPosition(b->getWorldPosition());
        addChild(display, z);
    }
    finishOnComplete(this, display);
    // A clip that does not start never completes, so the listener would never remove the display;
    // it is taken off here instead.
    if (!display->getAnimation()->play(name, 1)) removeAnim(display);
}

// The depth argument is ignored: the prefab goes in at 70000. It is not registered with addAnim,
// and the end callback of its own animation removes it.
void GameModel::addPrefabsEft(const std::string& name, const rapidjson::Value& entry, Bubble* b, int) {
    const std::string file = JsonTool::GetString(entry, "file", "");
    engine::Node* prefab = b ? UITool::loadCsb(file) : nullptr;
    if (!prefab) return;
    const std::string picture = bubble_kinds::devilFrame(b->getIndex());
    // A kind without a name keeps the pictures the prefab was loaded with.
    if (bubble_kinds::name(b->getIndex())) {
        for (const char* image : {"Img1", "Img2"}) {
            UITool::loadImageView(engine::ui::findWidget(prefab, image), picture, false,
                                  engine::ui::PictureSource::SpriteFrame);
        }
    }
    prefab->setPosition(b->getWorldPosition());
    addChild(prefab, 70000);
    UITool::playAnimation(file, name, prefab, [prefab] { prefab->removeFromParentAndCleanup(true); }, false);
}

// Both start and offset are in bubbleParent's space, so the trail follows the board if it slides
// during the 1.5 s flight.
void GameModel::addMissileFx(const engine::Vec2& start, const engine::Vec2& offset) {
    if (!bubbleParent) return;
    engine::ParticleSystem* trail = UITool::createPsq(kMissileFile, false);
    if (!trail) return;
    trail->setPosition(start);
    bubbleParent->addChild(trail);
    trail->runAction(engine::Sequence::create({
        engine::MoveBy::create(1.5f, offset),
        engine::CallFunc::create([trail] {
            // On arrival the emitter is given a short duration and removed when it finishes, so
            // particles already in the air are not cut off with the node.
            trail->setDuration(0.1f);
            trail->setRemoveWhenFinished(true);
        }),
    }));
}

void GameModel::playClearEffect(Bubble* b) {
    ArmatureDisplay* display = b ? build(kClearArmature) : nullptr;
    if (!display) return;
    display->getAnimation()->setTimeScale(0.7f);
    display->setScale(1.8f);
    addAnim(display);
    finishOnComplete(this, display);
    display->setPosition(b->getWorldPosition());
    // Drawn above the prefab effects, which sit at 70000 under the same parent.
    addChild(display, 80000);
    if (!display->getAnimation()->play("die", 1)) removeAnim(display);
}

// Scoring does not depend on the flash: countScore runs even when no armature could be built.
void GameModel::doDropFloorEft(Bubble* b) {
    playClearEffect(b);
    countScore(b);
}

void GameModel::playLightEffect(Bubble* b) {
    ArmatureDisplay* display = b && bubbleParent ? build(kLineArmature) : nullptr;
    if (!display) return;
    display->setPosition(getMidOfLine(b->getGrid2D()));
    addAnim(display);
    finishOnComplete(this, display);
    bubbleParent->addChild(display, 70000);
    if (!display->getAnimation()->play("die", 1)) removeAnim(display);
}

// Only cell.y matters, so every cell of a row gives the same point: column 0 on a sprite level,
// column 5 otherwise. When checkRowType gives 10, the point moves half a cell to the left.
engine::Vec2 GameModel::getMidOfLine(const Grid2D& cell) const {
    GameManager* gm = GameManager::getInstance();
    const int rowKind = gm->checkRowType(cell.y);
    engine::Vec2 p = gm->convertToPosition(gm->isSpriteLevel() ? 0 : 5, cell.y, false);
    if (rowKind == 10) p.x -= kCellWidth / 2.0f;
    return p;
}

// Does nothing unless the bubble's config has a "fly" object. Scale and timeScale fall back to 0
// here, not to 1 as in addDragonAnim, so the entry has to supply both.
void GameModel::flyAnimal(Bubble* b) {
    if (!b) return;
    const rapidjson::Value& config = b->getBubbleConfig();
    if (!config.IsObject()) return;
    const auto fly = config.FindMember("fly");
    if (fly == config.MemberEnd() || !fly->value.IsObject()) return;
    const rapidjson::Value& entry = fly->value;
    ArmatureDisplay* display = build(JsonTool::GetString(entry, "file", ""));
    if (!display) return;
    display->setScale(JsonTool::GetFloat(entry, "scale", 0.0f));
    display->getAnimation()->setTimeScale(JsonTool::GetFloat(entry, "timeScale", 0.0f));
    display->getAnimation()->play(JsonTool::GetString(entry, "name", ""), 0);
    const engine::Vec2 start = b->getWorldPosition();
    display->setPosition(start);
    addAnim(display);
    // The sideways shift is (2f - 1) * 400, so a fraction of 0.25 gives -200; the height is a
    // fixed 2000. From (300, 500) with a fraction of 0.5 the target is (300, 2000), 1500 away, and
    // the jump height is -750, which bends the path downward before it climbs.
    const engine::Vec2 target(start.x + (2.0f * static_cast<float>(randomFraction()) - 1.0f) * 400.0f, 2000.0f);
    display->runAction(engine::Sequence::create({
        engine::JumpTo::create(10.0f, target, -0.5f * start.distance(target), 1),
        engine::CallFunc::create([this, display] {
            // No completion listener is set, so the end of the 10 s jump is what removes the
            // display. The shown goal count also waits for that moment.
            removeAnim(display);
            GameManager::getInstance()->updateShowTarget(true, 1);
        }),
    }));
    addChild(display, 80000);
}

void GameModel::updateShootPsq(float radian, Bubble* b, bool rotate) {
    if (!b || !shotParticle_ || !shotParticle_->isVisible()) return;
    // Converts radians to degrees with the sign reversed: a shot at about 1.5708 (straight up)
    // gives -90 + 90 = 0, and one at 0 gives 90. kStill is a marker rather than an angle and
    // resets the rotation to 0.
    if (rotate) shotParticle_->setRotation(radian == Bubble::kStill ? 0.0f : radian * -57.29578f + 90.0f);
    engine::Color4F colour(1.0f, 1.0f, 1.0f, 1.0f);
    switch (b->getType()) {
        case Bubble::Blue:
            colour = engine::Color4F(0.0f, 178.0f / 255.0f, 1.0f, 1.0f);
            break;
        case Bubble::Green:
            colour = engine::Color4F(0.0f, 1.0f, 0.0f, 1.0f);
            break;
        case Bubble::Red:
            colour = engine::Color4F(1.0f, 0.0f, 0.0f, 1.0f);
            break;
        case Bubble::Yellow:
            colour = engine::Color4F(1.0f, 1.0f, 0.0f, 1.0f);
            break;
        case Bubble::Violet:
            colour = engine::Color4F(116.0f / 255.0f, 0.0f, 1.0f, 1.0f);
            break;
        case Bubble::Pink:
            colour = engine::Color4F(1.0f, 0.0f, 46.0f / 255.0f, 1.0f);
            break;
        // Any type outside the six colours leaves the particle white.
        default:
            break;
    }
    shotParticle_->setStartColor(colour);
    shotParticle_->setEndColor(colour);
}

// Returns false and changes nothing for a null or non-normal bubble. The particle is updated after
// changeTo because its colour is read from the bubble's type.
bool GameModel::changeBubbleType(Bubble* b, int kind) {
    if (!b || !b->isNormal()) return false;
    b->changeTo(kind);
    updateShootPsq(Bubble::kStill, b, true);
    return true;
}

void GameModel::addScoreEffect(int points, float scale, const engine::Vec2& position, const std::string& clip,
                               const std::string& font) {
    // The number comes from a pool, so scale and position are set on each borrow and nothing
    // carries over from its last use.
    ScoreEffect* number = RootObject::borrowObject<ScoreEffect>();
    if (!number) return;
    number->setScale(scale);
    number->setPosition(position);
    // On the board before it starts: a clip that ends at once takes it off again.
    addChild(number, 80000);
    number->init(points, clip, font);
}

void GameModel::returnEffects() {
    // Taken first: each return takes the node off the board.
    std::vector<RootObject*> showing;
    // Looks only at the board's direct children and picks out the pooled kinds; armatures and
    // particles are left alone.
    for (engine::Node* child : getChildren()) {
        if (auto* number = dynamic_cast<ScoreEffect*>(child)) showing.push_back(number);
        if (auto* praise = dynamic_cast<WordArt*>(child)) showing.push_back(praise);
    }
    for (RootObject* effect : showing) effect->returnToPool();
}

}  // namespace quorvane
