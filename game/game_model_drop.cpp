// Dropping: the search that lets bubbles no longer hanging from a holding cell fall, the release
// of covers over three cells, the freeing of the elf, and the pass that hands falling bubbles
// to the physics world and sends kittens and cats off the board.
#include <algorithm>
#include <cstdio>

#include "engine/particle_system.h"
#include "game/box2d_layer.h"
#include "game/bubble.h"
#include "game/devil.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "game/random_fraction.h"
#include "scene/scene_manager.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {

constexpr float kRowDelay = 0.1f;       // each row higher falls this much later
constexpr float kRandomDelay = 0.1f;    // plus up to this much at random
constexpr float kReleaseDelay = 0.05f;  // an animal cut off on all three cells
constexpr float kElfPopDelay = 0.1f;
constexpr int kEffectZ = 80000;
constexpr int kKittenFlySound = 55;
constexpr int kCatFlySound = 54;

GameManager* manager() { return GameManager::getInstance(); }

bool erase(std::vector<Bubble*>& list, const Bubble* bubble) {
    const auto it = std::find(list.begin(), list.end(), bubble);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

bool goesOffBoard(int type) { return type >= Bubble::KittenRed && type <= Bubble::GrandmaCat; }

}  // namespace

bool GameModel::isAroundEmpty(const Bubble* bubble) const {
    for (int d = 0; d < 6; ++d) {
        if (findBubbleFromMap(bubble->getGrid2D(), static_cast<ZDirection>(d), 1)) return false;
    }
    return true;
}

void GameModel::playFlowerEft(Bubble* bubble) {
    const engine::Vec2 at = convertToNodeSpace(bubble->getWorldPosition());
    char file[32];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(file, sizeof file, "fx/fx_flower%d.plist", i);
        engine::ParticleSystem* flower = UITool::createPsq(file, true);
        if (!flower) continue;
        flower->setPosition(at);
        addChild(flower, kEffectZ);
    }
}

void GameModel::findDropBubbles() {
    if (checkDrop <= 0) return;
    --checkDrop;

    // The elf is free once nothing touches it.
    if (spriteBubble && spriteBubble->isActive() && isAroundEmpty(spriteBubble)) {
        setCheckDrop(0);
        playFlowerEft(spriteBubble);
        addBubbleToDelayPopVector(spriteBubble, kElfPopDelay, true, true);
        return;
    }

    // Flood from the holding bubbles through every occupied neighbour.
    dropQueue_.clear();
    for (Bubble* b : linkBubbles) {
        b->setDetectMark(true);
        b->setLinkMark(true);
        dropQueue_.push_back(b);
    }
    for (size_t i = 0; i < dropQueue_.size(); ++i) {
        const Grid2D cell = dropQueue_[i]->getGrid2D();
        for (int d = 0; d < 6; ++d) {
            Bubble* n = findBubbleFromMap(cell, static_cast<ZDirection>(d), 1);
            if (!n || n->getDetectMark()) continue;
            n->setDetectMark(true);
            n->setLinkMark(true);
            dropQueue_.push_back(n);
        }
    }

    // Linked bubbles stay, bubbles under a three-cell cover wait for their cover, the rest fall:
    // the lowest first, each row higher 0.1 s later, plus up to 0.1 s at random.
    const int lowest = lowestY;
    int linkedRow = -1;
    int fallen = 0;
    dropHeld_.clear();
    dropFallen_.clear();
    for (auto it = allBubbles.begin(); it != allBubbles.end();) {
        Bubble* s = it->second;
        const int row = it->first.y;
        const bool linked = s->getLinkMark();
        s->setDetectMark(false);
        s->setLinkMark(false);
        if (linked) {
            linkedRow = std::max(linkedRow, row);
            ++it;
            continue;
        }
        if (s->isAnimalOn()) {
            Bubble* cover = s->getWhatOn();
            auto held = std::find_if(dropHeld_.begin(), dropHeld_.end(), [cover](const auto& e) { return e.first == cover; });
            if (held == dropHeld_.end()) {
                dropHeld_.emplace_back(cover, 1);
            } else {
                ++held->second;
            }
            ++it;
            continue;
        }
        ++fallen;
        const float delay = static_cast<float>(randomFraction()) * kRandomDelay +
                            static_cast<float>(lowest - row) * kRowDelay;
        removeBubbleFromMap(it);
        dropFallen_.push_back(s);
        if (s->getType() == Bubble::Add) {
            // An adder pops and gives its shots rather than fall.
            addBubbleToDelayPopVector(s, delay, false, true);
        } else {
            addBubbleToVector(s, dropBubbles);
            s->doDrop(delay, this);
        }
    }
    // Marks of holding bubbles outside the map go too.
    for (Bubble* b : dropQueue_) {
        b->setDetectMark(false);
        b->setLinkMark(false);
    }
    if (!dropFallen_.empty()) {
        std::sort(dropFallen_.begin(), dropFallen_.end());
        auto gone = [this](const Bubble* b) { return std::binary_search(dropFallen_.begin(), dropFallen_.end(), b); };
        activeBubbles.erase(std::remove_if(activeBubbles.begin(), activeBubbles.end(), gone), activeBubbles.end());
        dockBubbles.erase(std::remove_if(dockBubbles.begin(), dockBubbles.end(), gone), dockBubbles.end());
        activeChanged();
    }
    SceneManager::getInstance()->screenRibbon(fallen);

    for (const auto& [cover, count] : dropHeld_) {
        const auto entry = animalMap.find(cover);
        if (entry != animalMap.end() && static_cast<size_t>(count) == entry->second.size()) {
            popAnimalReference(cover, kReleaseDelay);
        } else {
            linkedRow = std::max(linkedRow, cover->getGrid2D().y);
        }
    }
    if (linkedRow != -1 && linkedRow != lowestY) lowestY = linkedRow;
}

void GameModel::popAnimalReference(Bubble* cover, float delay) {
    const auto entry = animalMap.find(cover);
    if (entry == animalMap.end()) return;
    // Taken out first: the pops below must not find the entry half done.
    BubbleList claimed;
    claimed.swap(entry->second);
    animalMap.erase(entry);
    for (Bubble* p : claimed) {
        if (p->isInPool()) continue;
        if (p->getWhatOn() == cover && p->isRealOn()) {
            UITool::changeParent(cover, bubbleParent ? static_cast<engine::Node*>(bubbleParent) : this);
            if (addBubbleToVector(cover, dropBubbles)) cover->doDrop(delay, this);
        }
        if (p->getWhatOn() == cover) p->removeOn(false);
        addBubbleToDelayPopVector(p, delay, true, true);
    }
}

bool GameModel::onDropUpdate(float) {
    bool flying = false;
    for (size_t i = 0; i < dropBubbles.size();) {
        Bubble* b = dropBubbles[i];
        if (b->isInPool()) {
            dropBubbles.erase(dropBubbles.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        switch (b->getState()) {
            case Bubble::Removable:
                dropBubbles.erase(dropBubbles.begin() + static_cast<std::ptrdiff_t>(i));
                b->returnToPool();
                continue;
            case Bubble::StageDone:
                // Its break has ended: off the board it flies, scoring and counting for the goal.
                b->doFly(this);
                SoundManager::getInstance()->playSound(b->isKitten() ? kKittenFlySound : kCatFlySound);
                countScore(b);
                manager()->updateAllTarget(true, 1);
                // It is on its way from this frame on: the turn must not end under it.
                flying = true;
                ++i;
                continue;
            case Bubble::Active:
                dropBubbles.erase(dropBubbles.begin() + static_cast<std::ptrdiff_t>(i));
                if (b->isCobwebOn() || b->isFireflyOn()) doRemoveOn(b);
                // Every board falls into its world: no dropped bubble is left without a body.
                if (!box2dLayer) initBox2dLayer();
                if (box2dLayer) {
                    box2dLayer->addBubble(b, b->getPosition());
                } else {
                    b->returnToPool();
                }
                continue;
            default:
                if (goesOffBoard(b->getType())) flying = true;
                ++i;
                continue;
        }
    }
    return flying;
}

void GameModel::addBubbleToDropVector(Bubble* bubble, float delay, bool remove) {
    if (!addBubbleToVector(bubble, dropBubbles)) return;
    if (remove) removeBubbleFromMap(bubble);
    bubble->doDrop(delay, this);
}

void GameModel::removeAnimalBubble(Bubble* cover) { animalMap.erase(cover); }

void GameModel::forgetClaims(Bubble* bubble) {
    if (bubble == spriteBubble) spriteBubble = nullptr;
    if (devil && devil->getOnBubble() == bubble) devil->setOnBubble(nullptr);

    for (auto it = devilMap.begin(); it != devilMap.end();) {
        Bubble* witch = it->first;
        BubbleList& claimed = it->second;
        if (bubble->getWhatOn() == witch && bubble->isRealOn()) {
            // The witch goes with its own bubble: nothing may name it any more.
            erase(witchBubbles, witch);
            for (Bubble* b : claimed) {
                if (b == bubble || b->isInPool()) continue;
                if (b->getWhatOn() == witch) b->removeOn(false);
                // No longer claimed: it holds only if it does by itself.
                if (b->getIsLink() && !(b->getGrid2D().y == 0 || b->isCobwebOn())) {
                    b->setIsLink(false);
                    erase(linkBubbles, b);
                }
            }
            it = devilMap.erase(it);
            continue;
        }
        erase(claimed, bubble);
        ++it;
    }
    for (auto it = animalMap.begin(); it != animalMap.end();) {
        Bubble* cover = it->first;
        BubbleList& claimed = it->second;
        if (bubble->getWhatOn() == cover && bubble->isRealOn()) {
            for (Bubble* b : claimed) {
                if (b != bubble && !b->isInPool() && b->getWhatOn() == cover) b->removeOn(false);
            }
            it = animalMap.erase(it);
            continue;
        }
        erase(claimed, bubble);
        ++it;
    }
}

}  // namespace quorvane
