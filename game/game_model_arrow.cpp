// Covers that break off and act: an arrow shoots along its direction and pops the cells it
// crosses; a firefly flies at a random bubble and pops that bubble's colour group.
#include <algorithm>

#include "game/bubble.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "game/random_fraction.h"
#include "scene/sound_manager.h"

namespace quorvane {

namespace {

constexpr float kArrowStep = 0.05f;  // the arrow's k-th cell pops k x 0.05 s after it fires
// Counting starts at 2, so the first cell past the arrow's own pops at 2 x 0.05 = 0.1 s and the
// next one at 0.15 s.
constexpr int kArrowFirstStep = 2;
constexpr int kArrowMaxCells = 256;  // a line always leaves the screen long before this
constexpr int kBreakZ = 80000;
constexpr int kSmallGroupSound = 36;
constexpr int kLargeGroupSound = 37;
constexpr size_t kLargeGroup = 6;

GameManager* manager() { return GameManager::getInstance(); }

// Fisher-Yates from the back. The size becomes an int before 1 is taken off, so an empty list
// starts at -1 and skips the loop instead of wrapping round.
void shuffle(std::vector<Bubble*>& list) {
    for (int i = static_cast<int>(list.size()) - 1; i > 0; --i) {
        const int j = randomIndex(i + 1);
        std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
    }
}

bool erase(std::vector<Bubble*>& list, const Bubble* bubble) {
    const auto it = std::find(list.begin(), list.end(), bubble);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

}  // namespace

// Advances i only past covers that stay, because an erase moves the next one into slot i.
// StageDone launches an arrow or a firefly; Removable ends its flight, and so does finding no
// target.
void GameModel::onFlyUpdate(float) {
    for (size_t i = 0; i < flyBubbles.size();) {
        Bubble* f = flyBubbles[i];
        // A cover already back in the pool is only struck from the list, so it is not returned a
        // second time.
        if (f->isInPool()) {
            flyBubbles.erase(flyBubbles.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const int state = f->getState();
        if (state == Bubble::StageDone && f->getType() == Bubble::Arrow) {
            doArrowWork(f);
            // Looked at again: it flies now.
            if (f->getState() != Bubble::StageDone) continue;
            ++i;
            continue;
        }
        if (state == Bubble::StageDone) {
            // Null means the firefly found no target; it then falls through to the removal below
            // instead of waiting for ever.
            if (doFireflyWork(f)) {
                ++i;
                continue;
            }
        } else if (state != Bubble::Removable) {
            ++i;
            continue;
        }
        playPopSound(f);
        playEffect("die", f);
        flyBubbles.erase(flyBubbles.begin() + static_cast<std::ptrdiff_t>(i));
        f->returnToPool();
    }
}

void GameModel::doArrowWork(Bubble* a) {
    GameManager* gm = manager();
    const float direction = 360.0f - a->getRotation();
    const engine::Rect visible = gm->getVisibleRect();
    // Cell positions are relative to bubbleParent, so its position is added before the test
    // against the visible rectangle.
    const engine::Vec2 origin = bubbleParent ? bubbleParent->getPosition() : engine::Vec2();
    Grid2D cell = a->getGrid2D();
    bool outside = false;
    bool done = false;
    engine::Vec2 target = a->getPosition();
    float t = 0.0f;
    for (int k = kArrowFirstStep; k < kArrowFirstStep + kArrowMaxCells; ++k) {
        cell = gm->findGrid2DByDegrees(cell, direction, 1);
        target = gm->convertToPosition(cell, false);
        // The first cell off the screen sets only outside, the second sets done as well, so the
        // arrow flies clear of the edge before it stops.
        if (!visible.containsPoint(origin + target)) {
            if (outside) done = true;
            outside = true;
        }
        t = static_cast<float>(k) * kArrowStep;
        if (Bubble* b = findBubbleFromMap(cell)) {
            // Tested first, because a cell under an animal never pops alone: the cover is released
            // and all the cells it claims pop with it.
            if (b->isAnimalOn()) {
                popAnimalReference(b->getWhatOn(), t);
            } else if (b->isWitchOn() || b->isSprite()) {
                // A witch or the elf stops the arrow; it stays.
                outside = true;
                done = true;
            } else if (b->isWheel() && !b->haveOn()) {
                // Wheels are never popped by a line.
            } else if (b->isKitten()) {
                erase(dockBubbles, b);
                addBubbleToDropVector(b, t, true);
            } else if (addBubbleToVector(b, delayPopBubbles)) {
                // The bubble leaves the dock list and the map now, though it pops only after t, so
                // no later search or dock pass meets it.
                erase(dockBubbles, b);
                b->setPopMark(true);
                removeBubbleFromMap(b);
                b->delayPop(t);
            }
        }
        if (outside && done) break;
    }
    // Both values belong to the last cell examined. Stopped at the fourth cell, k is 5 and the
    // flight lasts 0.25 s, just when that cell's turn comes.
    a->doFlyTo(target, t);
}

Bubble* GameModel::doFireflyWork(Bubble* ff) {
    BubbleList candidates;
    for (Bubble* b : activeBubbles) {
        if (b->isWitchOn() || b->isWhatOn(Bubble::GrandpaCat) || b->isWhatOn(Bubble::GrandmaCat)) continue;
        if (!b->haveOn() && (b->isSprite() || b->isWheel() || b->isKitten())) continue;
        candidates.push_back(b);
    }
    if (candidates.empty()) return nullptr;
    shuffle(candidates);
    Bubble* g = candidates.front();
    // The flight time is the base of every delay below, so nothing pops before the firefly
    // arrives.
    const float t = ff->doFlyTo(g);

    auto strike = [this](Bubble* b, float delay) {
        erase(dockBubbles, b);
        if (b->isKitten()) {
            addBubbleToDropVector(b, delay, true);
        } else if (addBubbleToVector(b, delayPopBubbles)) {
            b->setPopMark(true);
            removeBubbleFromMap(b);
            b->delayPop(delay);
        }
    };
    // Kinds above Gray have no colour group: the target is struck alone, without the group sound.
    if (g->getType() > Bubble::Gray) {
        strike(g, t);
        return g;
    }
    // No minimum size applies here, unlike a docked shot's group of three: even a single bubble
    // pops.
    const BubbleList group = findAroundSameBubbles(g);
    for (Bubble* m : group) {
        // Each wave's own delay is added to the flight time, so the group pops outwards from the
        // target.
        const float delay = t + m->popDelayTime();
        if (m->isIceOn()) {
            // The ice breaks and saves its bubble.
            m->setPopMark(false);
            doRemoveOn(m);
            continue;
        }
        if (m->isCloudOn()) doRemoveOn(m);
        strike(m, delay);
    }
    SoundManager::getInstance()->playSound(group.size() >= kLargeGroup ? kLargeGroupSound : kSmallGroupSound);
    return g;
}

void GameModel::addBubbleToFlyVector(Bubble* bubble, engine::Node* node) {
    if (!bubble) return;
    // onFlyUpdate launches the cover once this break has brought it to StageDone.
    bubble->doBreak(0.5f, node, kBreakZ);
    addBubbleToVector(bubble, flyBubbles);
}

}  // namespace quorvane
