// TODO(shot cycle): the pop rules, the colour-group search and scoring of a shot's cycle own
// these operations. Until they land, this file carries the least of them that dropping, the
// freed covers, the goals and the witch call: scheduling a pop, removing a cover, pop sounds,
// particle effects, the group search and a bubble's score. Remove it when they arrive.
#include <algorithm>

#include "data/json_tool.h"
#include "engine/particle_system.h"
#include "game/bubble.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {

constexpr int kBreakZ = 80000;
constexpr int kFireflySound = 57;

GameManager* manager() { return GameManager::getInstance(); }

}  // namespace

// With removeCover the cover comes off, and the mark is set, even for a bubble that is already
// waiting; only its delay is left alone. For a newly listed one, popMark also decides whether it
// leaves the map now or keeps its cell during the wait.
void GameModel::addBubbleToDelayPopVector(Bubble* b, float delay, bool popMark, bool removeCover) {
    if (!b || b->isInPool()) return;
    if (b->isKitten()) {
        // Kittens never pop: they fall and fly off.
        addBubbleToDropVector(b, delay, true);
        return;
    }
    if (removeCover) doRemoveOn(b);
    b->setPopMark(popMark);
    // A bubble refused (listed already) keeps the pop it has.
    if (!addBubbleToVector(b, delayPopBubbles)) return;
    if (popMark) removeBubbleFromMap(b);
    b->delayPop(delay);
}

void GameModel::doRemoveOn(Bubble* b) {
    Bubble* cover = b ? b->getWhatOn() : nullptr;
    if (!cover) return;
    switch (cover->getType()) {
        case Bubble::Ice:
        case Bubble::Cloud:
        case Bubble::Cobweb:
        case Bubble::Shell:
            playPopSound(cover);
            playEffect("die", cover);
            b->removeOn(true);
            break;
        case Bubble::Firefly:
            SoundManager::getInstance()->playSound(kFireflySound);
            [[fallthrough]];
        case Bubble::Arrow:
            // Without a board parent the loose cover hangs on this model, so it still has a parent
            // to fly in.
            cover->doBreak(0.5f, bubbleParent ? bubbleParent : static_cast<engine::Node*>(this), kBreakZ);
            addBubbleToVector(cover, flyBubbles);
            b->removeOn(false);
            break;
        default:
            break;
    }
}

void GameModel::playPopSound(const Bubble* b) {
    int sound = -1;
    switch (b->getType()) {
        case Bubble::Ice:
            sound = 58;
            break;
        case Bubble::Light:
        case Bubble::Missile:
            sound = 41;
            break;
        case Bubble::Stone:
            sound = 45;
            break;
        case Bubble::Cloud:
            sound = 38;
            break;
        case Bubble::Bomb:
            sound = 42;
            break;
        case Bubble::Add:
            sound = 65;
            break;
        default:
            // Kinds not listed leave here, so the -1 never reaches the sound manager.
            return;
    }
    SoundManager::getInstance()->playSound(sound);
}

void GameModel::playEffect(const std::string& name, Bubble* b) {
    if (!b || b->isNone()) return;
    const rapidjson::Value& entry = b->getBubbleConfig();
    if (!entry.IsObject()) return;
    const auto found = entry.FindMember(name.c_str());
    if (found == entry.MemberEnd() || !found->value.IsObject()) return;
    const rapidjson::Value& effect = found->value;
    int z = 70000;
    if (b->isWitch()) z = 31000;
    if (b->isLight() || b->isBomb() || b->getType() == Bubble::Missile) z = 73000;
    // TODO(board effects): the "dragon" and "prefab" effects.
    if (JsonTool::GetString(effect, "type", "") != "particle") return;
    engine::ParticleSystem* particles = UITool::createPsq(JsonTool::GetString(effect, "file", ""), true);
    if (!particles) return;
    // The effect is a child of the model, not of the bubble, so it does not depend on the bubble
    // staying on the board; hence the conversion from the bubble's world position.
    particles->setPosition(convertToNodeSpace(b->getWorldPosition()));
    particles->setScale(JsonTool::GetFloat(effect, "scale", 1.0f));
    addChild(particles, z);
}

Bubble* GameModel::findActiveBubbleFromMap(const Grid2D& cell, ZDirection d, int n) {
    const Grid2D near = manager()->findGrid2D(cell, d, n);
    const auto it = allBubbles.find(near);
    if (it == allBubbles.end()) return nullptr;
    Bubble* b = it->second;
    // The map decides where a bubble is: if the bubble's own cell differs from the key it was
    // found under, its cell is rewritten. An empty cell and an inactive bubble both give null.
    if (b->getGrid2D() != near) b->updateGrid2D(near);
    return b->isActive() ? b : nullptr;
}

void GameModel::findAroundSameBubbles(Bubble* b, BubbleList& out) {
    Bubble* cover = b->getWhatOn();
    // A cover marked for popping is what the match goes by; otherwise the bubble itself is
    // compared.
    const Bubble* against = cover && cover->getPopMark() ? cover : b;
    for (int d = 0; d < 6; ++d) {
        Bubble* n = findActiveBubbleFromMap(b->getGrid2D(), static_cast<ZDirection>(d), 1);
        if (!n || n->getPopMark() || !n->isSameType(against)) continue;
        // Marked as it is found, not when its wave is handled: two members of a wave that share a
        // neighbour would otherwise both add it.
        n->setPopMark(true);
        out.push_back(n);
    }
}

// Spreads in waves from the seed, which is always in the result. In a row of three alike starting
// at the seed, the waves are numbered 1, 2 and 3 and the group has 3 members. A caller that pops
// nothing has to clear the marks again.
GameModel::BubbleList GameModel::findAroundSameBubbles(Bubble* seed) {
    BubbleList group;
    BubbleList wave{seed};
    BubbleList next;
    for (int w = 1; !wave.empty(); ++w) {
        for (Bubble* m : wave) {
            m->maskPopInfo(true, w);
            group.push_back(m);
        }
        next.clear();
        for (Bubble* m : wave) findAroundSameBubbles(m, next);
        wave.swap(next);
    }
    return group;
}

void GameModel::countScore(Bubble* b) {
    // No combo counts as 1. 20 points at a combo of 3 make 60, which takes the font for 50 and up
    // at scale 1.1. Values under 10 return before addScoreEffect, so nothing is shown for them.
    const int value = b->getScore() * (combo > 0 ? combo : 1);
    const char* font = nullptr;
    float scale = 1.0f;
    if (value >= 500) {
        font = "font/zi.fnt";
        scale = 1.5f;
    } else if (value >= 200) {
        font = "font/lan.fnt";
        scale = 1.3f;
    } else if (value >= 100) {
        font = "font/lv.fnt";
        scale = 1.2f;
    } else if (value >= 50) {
        font = "font/huang.fnt";
        scale = 1.1f;
    } else if (value >= 10) {
        font = "font/hong.fnt";
    } else {
        return;
    }
    manager()->addScoreEffect(value, scale, b->getWorldPosition(), "show", font);
}

// Scoring is its only effect so far, so a caller that also runs countScore would score the bubble
// twice.
void GameModel::doDropFloorEft(Bubble* b) {
    // TODO(board effects): the clearing flash where the bubble popped.
    countScore(b);
}

}  // namespace quorvane
