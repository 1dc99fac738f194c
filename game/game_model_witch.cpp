// The witch and the devil: the devil sits on one witch at a time; a hit pops the witch with
// the bubbles it claims, counts one goal and knocks the devil into the air; after the turn it
// flies to the next witch, or off the screen when none is left.
#include "engine/actions.h"
#include "game/bubble.h"
#include "game/devil.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {

constexpr int kDevilZ = 45000;
constexpr float kDevilSpeed = 1000.0f;
constexpr float kWitchPopDelay = 0.05f;
constexpr int kFlyToWitchSound = 32;
constexpr int kFlyAwaySound = 33;
// Where a devil waits while it has no witch to sit on.
const engine::Vec2 kAway(-1000.0f, -1000.0f);

GameManager* manager() { return GameManager::getInstance(); }

}  // namespace

Bubble* GameModel::getFlyTo() const {
    if (witchBubbles.empty()) return nullptr;
    return findBubbleFromMap(witchBubbles.front()->getGrid2D());
}

void GameModel::initDevil() {
    if (!manager()->isWitchLevel() || !bubbleParent) return;
    if (devil) {
        UITool::changeParent(devil, bubbleParent);
    } else {
        devil = Devil::create();
        if (!devil) return;
        devil->initDragonBones();
        bubbleParent->addChild(devil, kDevilZ);
    }
    Bubble* b = getFlyTo();
    devil->setOnBubble(b);
    if (!b) {
        devil->setPosition(kAway);
        return;
    }
    devil->setPosition(b->getPosition());
    devil->playIdle(false);
}

bool GameModel::flyDevil() {
    GameManager* gm = manager();
    if (!devil || devil->getOnBubble()) {
        gm->setGameState(game::Readjust);
        return false;
    }
    Bubble* target = getFlyTo();
    if (!target) {
        SoundManager::getInstance()->playSound(kFlyAwaySound);
        devil->flyTo(nullptr, [] { GameManager::getInstance()->setGameState(game::Readjust); }, kDevilSpeed);
        return false;
    }
    if (bubbleParent) UITool::changeParent(devil, bubbleParent);
    SoundManager::getInstance()->playSound(kFlyToWitchSound);
    Devil* flier = devil;
    devil->flyTo(
        target,
        [flier] {
            flier->playIdle(false);
            GameManager::getInstance()->setGameState(game::Readjust);
        },
        kDevilSpeed);
    return true;
}

void GameModel::hitDevil(Bubble* witch) {
    // A witch already popped counts no second time.
    if (!witch || devilMap.find(witch) == devilMap.end()) return;
    playPopSound(witch);
    playEffect("die", witch);
    popDevilReference(witch, BubbleList(), kWitchPopDelay);
    manager()->updateAllTarget(true, 1);
    if (devil) devil->flyOnAir(this);
}

void GameModel::popDevilReference(Bubble* witch, const BubbleList&, float delay) {
    const auto entry = devilMap.find(witch);
    if (entry == devilMap.end()) return;
    for (auto it = witchBubbles.begin(); it != witchBubbles.end(); ++it) {
        if (*it == witch) {
            witchBubbles.erase(it);
            break;
        }
    }
    // Taken out first: the pops below must not find the entry half done.
    BubbleList claimed;
    claimed.swap(entry->second);
    devilMap.erase(entry);
    for (Bubble* b : claimed) {
        if (b->isInPool()) continue;
        if (devil && devil->getOnBubble() == b) devil->setOnBubble(nullptr);
        // The witch goes back to its pool once; the others only let go of it.
        if (b->getWhatOn() == witch) b->removeOn(!witch->isInPool());
        addBubbleToDelayPopVector(b, delay, true, true);
    }
    if (!witch->isInPool()) witch->returnToPool();
}

bool GameModel::isDevilOn(const Bubble* bubble) const {
    // Asked with a witch cover or with a bubble under one.
    const Bubble* on = devil ? devil->getOnBubble() : nullptr;
    const Bubble* witch = on ? on->getWhatOn() : nullptr;
    if (!bubble || !witch) return false;
    return bubble == witch || bubble->getWhatOn() == witch;
}

void GameModel::removeDevilBubble(Bubble* witch) { devilMap.erase(witch); }

engine::IntervalAction* GameModel::createBezier(const engine::Vec2& from, const engine::Vec2& to, float duration,
                                                float, float angle) {
    const engine::Vec2 middle = (from + to) * 0.5f;
    const engine::Vec2 control = middle.rotatedAbout(from, angle * 0.017453292f);
    engine::BezierConfig config;
    config.controlPoint1 = control;
    config.controlPoint2 = control;
    config.endPosition = to;
    return engine::BezierTo::create(duration, config);
}

}  // namespace quorvane
