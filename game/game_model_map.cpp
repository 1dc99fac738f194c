// The cell map and the bubble lists: the small operations through which every rule enters,
// finds, moves and removes bubbles, keeping the active list, the holding bubbles, the lowest
// row and the collision index in step with the map.
#include <algorithm>

#include "game/box2d_layer.h"
#include "game/bubble.h"
#include "game/game_manager.h"
#include "game/game_model.h"

namespace quorvane {

namespace {

GameManager* manager() { return GameManager::getInstance(); }

bool erase(std::vector<Bubble*>& list, const Bubble* bubble) {
    const auto it = std::find(list.begin(), list.end(), bubble);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

}  // namespace

void GameModel::activate(Bubble* bubble, const Grid2D& cell) { bubble->doActive(cell); }

void GameModel::addBubbleToMap(Bubble* bubble, const Grid2D& cell, bool init) {
    if (!bubble) return;
    Bubble* old = allBubbles.assign(cell, bubble);
    if (old && old != bubble) {
        // The bubble it replaces leaves every list that names it and goes back to its pool.
        erase(activeBubbles, old);
        erase(wheelBubbles, old);
        erase(makeBubbles, old);
        erase(linkBubbles, old);
        if (spriteBubble == old) spriteBubble = nullptr;
        forgetClaims(old);
        old->returnToPool();
    }
    if (cell.y > lowestY) lowestY = cell.y;
    activate(bubble, cell);
    if (init && !old) {
        // A level's cell: a new bubble that no list holds yet, so no search (a big level
        // builds in time linear in its cells).
        activeBubbles.push_back(bubble);
    } else {
        addBubbleToVector(bubble, activeBubbles);
    }
    markLinkBubble(bubble);
    if (!init) statsTarget(bubble, false);
    activeChanged();
}

Bubble* GameModel::findBubbleFromMap(const Grid2D& cell, ZDirection d, int n) const {
    return findBubbleFromMap(manager()->findGrid2D(cell, d, n));
}

void GameModel::removeBubbleFromMap(BubbleMap::iterator& it) {
    if (it == allBubbles.end()) return;
    Bubble* bubble = it->second;
    if (bubble->getIsLink()) erase(linkBubbles, bubble);
    it = allBubbles.erase(it);
    activeChanged();
    statsTarget(bubble, true);
    forgetClaims(bubble);
}

void GameModel::removeBubbleFromMap(Bubble* bubble) {
    if (!bubble) return;
    // Only its own entry: another bubble may hold that cell by now.
    if (allBubbles.at(bubble->getGrid2D()) == bubble) {
        auto it = allBubbles.find(bubble->getGrid2D());
        removeBubbleFromMap(it);
    }
    if (erase(activeBubbles, bubble)) activeChanged();
}

void GameModel::removeBubbleFromMap(const Grid2D& cell) {
    auto it = allBubbles.find(cell);
    if (it != allBubbles.end()) removeBubbleFromMap(it);
}

void GameModel::removeBubbleFromMapToVector(Bubble* bubble, BubbleList& list, bool remove) {
    if (!addBubbleToVector(bubble, list)) return;
    if (remove) removeBubbleFromMap(bubble);
}

void GameModel::emptyGrid2dInMap(const Grid2D& cell) {
    if (allBubbles.erase(cell) != 0) activeChanged();
}

bool GameModel::addBubbleToVector(Bubble* bubble, BubbleList& list) {
    if (!bubble || bubble->isInPool()) return false;
    if (std::find(list.begin(), list.end(), bubble) != list.end()) return false;
    list.push_back(bubble);
    if (&list == &activeBubbles) activeChanged();
    return true;
}

void GameModel::removeBubbleFromVector(Bubble* bubble, BubbleList& list) {
    if (erase(list, bubble) && &list == &activeBubbles) activeChanged();
}

void GameModel::addLinkBubble(Bubble* bubble) {
    // Only a bubble marked as holding can be in the list already.
    if (!bubble) return;
    if (bubble->getIsLink() && std::find(linkBubbles.begin(), linkBubbles.end(), bubble) != linkBubbles.end()) return;
    bubble->setIsLink(true);
    linkBubbles.push_back(bubble);
}

void GameModel::markLinkBubble(Bubble* bubble) {
    if (!bubble) return;
    const bool holds = manager()->isSpriteLevel()
                           ? bubble->isSprite()
                           : bubble->getGrid2D().y == 0 || bubble->isCobwebOn();
    if (holds) addLinkBubble(bubble);
}

void GameModel::removeBubbleAllReference(Bubble* bubble) {
    if (bubble && bubble->getIsLink()) erase(linkBubbles, bubble);
}

void GameModel::addRunBubbleToMap(Bubble* bubble, const Grid2D& cell) {
    addBubbleToMap(bubble, cell, false);
    addBubbleToVector(bubble, activeBubbles);
}

bool GameModel::isInActiveBubbles(const Bubble* bubble) const {
    return bubble && std::find(activeBubbles.begin(), activeBubbles.end(), bubble) != activeBubbles.end();
}

void GameModel::addBubbleToBox2D(Bubble* bubble, const engine::Vec2& position) {
    if (box2dLayer) box2dLayer->addBubble(bubble, position);
}

void GameModel::updateActiveBubbles() {
    activeBubbles.clear();
    wheelBubbles.clear();
    makeBubbles.clear();
    GameManager* gm = manager();
    gm->clearLastTypeVt();
    const bool sprite = gm->isSpriteLevel();
    const int reach = lowestY - gm->getDifferGridY();
    bool offering = true;
    for (auto& [cell, bubble] : allBubbles) {
        if (bubble->getGrid2D() != cell) bubble->updateGrid2D(cell);
        if (sprite || cell.y >= reach) {
            activeBubbles.push_back(bubble);
            if (bubble->getType() == Bubble::Make) makeBubbles.push_back(bubble);
            if (bubble->getType() == Bubble::Wheel) wheelBubbles.push_back(bubble);
        }
        // Only the six shot colours: the launcher draws from this set.
        const int colour = bubble->realNormalType();
        if (offering && colour >= Bubble::Blue && colour <= Bubble::Pink) offering = gm->addRemainTypes(colour);
    }
    activeChanged();
}

void GameModel::findActiveCollisions(const Bubble* shot, bool skipBreakable, BubbleList& hits) {
    const engine::Affine toWorld = bubbleParent ? bubbleParent->getNodeToWorldTransform() : engine::Affine();
    findActiveCollisions(shot->getWorldPosition(), shot->getR(), toWorld, skipBreakable, hits);
}

void GameModel::findActiveCollisions(const engine::Vec2& centre, float radius, const engine::Affine& boardToWorld,
                                     bool skipBreakable, BubbleList& hits) {
    findActiveCollisions(centre, radius, boardToWorld, boardToWorld.inverse(), skipBreakable, hits);
}

void GameModel::findActiveCollisions(const engine::Vec2& centre, float radius, const engine::Affine& boardToWorld,
                                     const engine::Affine& worldToBoard, bool skipBreakable, BubbleList& hits) {
    cellIndex.query(activeBubbles, bubbleParent, boardToWorld, worldToBoard, centre, radius, skipBreakable, hits);
}

}  // namespace quorvane
