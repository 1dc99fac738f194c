// What a shot's cycle calls of the dropping, physics, freed-cover and witch rules, in the
// form this board needs until those rules land. The drop search and the animal release are
// complete; the freed covers' flights and the devil are not (marked below).
#include <map>

#include "game/box2d_layer.h"
#include "game/bubble.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "game/random_fraction.h"
#include "scene/scene_manager.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

void GameModel::findDropBubbles() {
    if (checkDrop <= 0) return;
    --checkDrop;
    GameManager* gm = GameManager::getInstance();
    if (spriteBubble && spriteBubble->isActive()) {
        bool touched = false;
        for (int d = 0; d < 6 && !touched; ++d) {
            touched = findBubbleFromMap(spriteBubble->getGrid2D(), static_cast<ZDirection>(d), 1) != nullptr;
        }
        if (!touched) {
            // TODO(dropping): the elf's four flower effects (playFlowerEft).
            checkDrop = 0;
            addBubbleToDelayPopVector(spriteBubble, 0.1f, true, true);
            return;
        }
    }
    dropQueue_.clear();
    for (Bubble* b : linkBubbles) {
        if (b->getDetectMark()) continue;
        b->setDetectMark(true);
        b->setLinkMark(true);
        dropQueue_.push_back(b);
    }
    for (size_t i = 0; i < dropQueue_.size(); ++i) {
        const Grid2D cell = dropQueue_[i]->getGrid2D();
        for (int d = 0; d < 6; ++d) {
            Bubble* n = findBubbleFromMap(gm->findGrid2D(cell, static_cast<ZDirection>(d), 1));
            if (!n || n->getDetectMark()) continue;
            n->setDetectMark(true);
            n->setLinkMark(true);
            dropQueue_.push_back(n);
        }
    }
    int lowest = -1;
    int fallen = 0;
    const int lowestBefore = lowestY;
    std::map<Bubble*, int> held;
    for (auto it = allBubbles.begin(); it != allBubbles.end();) {
        Bubble* s = it->second;
        const bool linked = s->getLinkMark();
        s->setDetectMark(false);
        s->setLinkMark(false);
        if (linked) {
            lowest = std::max(lowest, it->first.y);
            ++it;
            continue;
        }
        if (s->isAnimalOn()) {
            ++held[s->getWhatOn()];
            ++it;
            continue;
        }
        ++fallen;
        const float delay = static_cast<float>(randomFraction()) * 0.1f +
                            static_cast<float>(lowestBefore - it->first.y) * 0.1f;
        removeBubbleFromMap(it);
        removeBubbleFromVector(s, activeBubbles);
        if (s->getType() == Bubble::Add) {
            addBubbleToDelayPopVector(s, delay, false, true);
        } else {
            addBubbleToVector(s, dropBubbles);
            s->doDrop(delay, this);
        }
    }
    SceneManager::getInstance()->screenRibbon(fallen);
    for (const auto& [cover, count] : held) {
        const auto entry = animalMap.find(cover);
        if (entry != animalMap.end() && static_cast<size_t>(count) == entry->second.size()) {
            popAnimalReference(cover, 0.05f);
        } else {
            lowest = std::max(lowest, cover->getGrid2D().y);
        }
    }
    if (lowest != -1 && lowest != lowestY) lowestY = lowest;
}

bool GameModel::onDropUpdate(float) {
    bool onTheirWay = false;
    for (size_t i = 0; i < dropBubbles.size();) {
        Bubble* b = dropBubbles[i];
        const int state = b->getState();
        if (state == Bubble::Removable) {
            dropBubbles.erase(dropBubbles.begin() + static_cast<std::ptrdiff_t>(i));
            b->returnToPool();
            continue;
        }
        if (state == Bubble::StageDone) {
            b->doFly(this);
            SoundManager::getInstance()->playSound(b->isKitten() ? 55 : 54);
            countScore(b);
            GameManager::getInstance()->updateAllTarget(true, 1);
            // It has only started on its way off: the turn must not end under it.
            onTheirWay = true;
            ++i;
            continue;
        }
        if (state == Bubble::Active) {
            dropBubbles.erase(dropBubbles.begin() + static_cast<std::ptrdiff_t>(i));
            if (b->isCobwebOn() || b->isFireflyOn()) doRemoveOn(b);
            if (box2dLayer) {
                // TODO(physics): the falling body; the layer takes the bubble from here.
                box2dLayer->addBubble(b, b->getWorldPosition());
            } else {
                // Nothing would ever take it: it goes back rather than hang where it was.
                b->returnToPool();
            }
            continue;
        }
        if (b->getType() >= Bubble::KittenRed && b->getType() <= Bubble::GrandmaCat) onTheirWay = true;
        ++i;
    }
    return onTheirWay;
}

void GameModel::onFlyUpdate(float) {
    for (size_t i = 0; i < flyBubbles.size();) {
        Bubble* f = flyBubbles[i];
        if (f->getState() == Bubble::Removable) {
            playPopSound(f);
            playEffect("die", f);
            flyBubbles.erase(flyBubbles.begin() + static_cast<std::ptrdiff_t>(i));
            f->returnToPool();
            continue;
        }
        // TODO(covers): a ready arrow fires along its line (doArrowWork) and a ready firefly
        // flies at a random group (doFireflyWork); until then a freed cover waits here.
        ++i;
    }
}

void GameModel::popAnimalReference(Bubble* cover, float delay) {
    const auto entry = animalMap.find(cover);
    if (entry == animalMap.end()) return;
    const BubbleList bubbles = entry->second;
    for (Bubble* p : bubbles) {
        if (p->getWhatOn() == cover && p->isRealOn()) {
            UITool::changeParent(cover, bubbleParent);
            removeBubbleFromMapToVector(cover, dropBubbles, true);
            cover->doDrop(delay, this);
        }
        if (p->getWhatOn() == cover) p->removeOn(false);
        addBubbleToDelayPopVector(p, delay, true, true);
    }
    animalMap.erase(cover);
}

bool GameModel::isDevilOn(const Bubble*) const {
    // TODO(witch): the devil's witch; no board has a devil yet, so none sits anywhere.
    return false;
}

void GameModel::hitDevil(Bubble*) {
    // TODO(witch): the devil loses a life and flies on (never reached while isDevilOn is false).
}

}  // namespace quorvane
