// Shots in flight: fixed steps with a collision query before each, wall rebounds, docking on
// contact, the fire ball's burn, the shake around a docked shot, and a turning board's
// rotation after a contact.
#include <algorithm>
#include <cmath>

#include "engine/actions.h"
#include "game/bubble.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {

constexpr float kRadToDeg = 57.29578f;
// A shot gets up to three full move(dt) calls per update, each after its own collision query;
// changing the count changes its speed as well as how finely hits are tested.
constexpr int kMaxSteps = 3;

GameManager* manager() { return GameManager::getInstance(); }
void playSound(int number) { SoundManager::getInstance()->playSound(number); }

bool isAnimalCovered(const Bubble* b) { return b->isAnimalOn(); }

}  // namespace

// The result of runBubbleLogic decides what becomes of a shot: Dock puts it on the board, Pop
// sends it to the delay list, 0 keeps it flying. The index advances only for a shot that stays,
// since an erase moves the next one into its slot.
void GameModel::onRunUpdate(float dt) {
    GameManager* gm = manager();
    info_.reset();
    for (size_t i = 0; i < runBubbles.size();) {
        Bubble* shot = runBubbles[i];
        if (gm->isOutRunRect(shot)) {
            runBubbles.erase(runBubbles.begin() + static_cast<std::ptrdiff_t>(i));
            shot->removeTailing();
            shot->returnToPool();
            continue;
        }
        const int result = runBubbleLogic(shot, &info_, dt);
        if (result == Bubble::Dock) {
            // Measured from the shot's position and direction at the hit, and ahead of the
            // free-cell test, so a shot that finds no cell still leaves a turn for
            // rotateBubbleParent.
            countRotateDegrees(shot);
            runBubbles.erase(runBubbles.begin() + static_cast<std::ptrdiff_t>(i));
            if (shot->isInvalidGrid2D()) {
                // Nowhere free to rest: the shot goes rather than taking the invalid cell.
                shot->removeTailing();
                shot->returnToPool();
                continue;
            }
            shot->doDock(bubbleParent, true);
            addBubbleToMap(shot, shot->getGrid2D(), false);
            addBubbleToVector(shot, dockBubbles);
            shakeAround(shot, 3);
            continue;
        }
        if (result == Bubble::Pop) {
            runBubbles.erase(runBubbles.begin() + static_cast<std::ptrdiff_t>(i));
            if (shot->isInvalidGrid2D()) {
                // No cell to glide into: it pops where it stopped.
                shot->removeTailing();
                UITool::changeParent(shot, bubbleParent);
            } else {
                shot->doDock(bubbleParent, true);
            }
            countRotateDegrees(shot);
            addBubbleToDelayPopVector(shot, 0.1f, false, true);
            continue;
        }
        ++i;
    }
}

int GameModel::runBubbleLogic(Bubble* shot, IntersectInfo* info, float dt) {
    GameManager* gm = manager();
    // Neither the board nor the shot's parent moves during its steps: their transforms serve
    // all three (the shot's centre as Bubble::getWorldPosition computes it).
    const GameManager::CollisionFrame frame = gm->collisionFrame();
    const engine::Node* parent = shot->getParent();
    const engine::Affine parentToWorld = parent ? parent->getNodeToWorldTransform() : engine::Affine();
    for (int step = 0; step < kMaxSteps; ++step) {
        const engine::Vec2 centre = parent ? parentToWorld.apply(shot->getPosition()) : shot->getPosition();
        gm->checkCollisionAt(frame, centre, shot->getR(), shot->getMoveRadian(), info, false, hits_);
        if (!hits_.empty()) {
            playSound(8);
            // Has to come before the hits are dealt with: they may leave the map below, and
            // onRunUpdate relies on the shot's cell afterwards.
            gm->correctGrid2D(shot, hits_);
            int result = 0;
            if (shot->getType() == Bubble::Fire) {
                result = doFireCollision(shot, hits_);
            } else {
                for (Bubble* hit : hits_) {
                    // A crystal with no animal on it pops and does not stop the shot; one other
                    // hit is enough to dock it. Touching a crystal and a plain bubble queues the
                    // crystal and returns Dock; a crystal alone lets the shot move on.
                    if (!hit->isCrystal() || isAnimalCovered(hit)) {
                        result = Bubble::Dock;
                    } else {
                        addBubbleToDelayPopVector(hit, 0.1f, true, true);
                    }
                }
            }
            if (result == Bubble::Dock || result == Bubble::Pop) {
                if (shot->getType() == Bubble::Fire) shot->removeTailing();
                return result;
            }
        } else if (info->wall != IntersectInfo::NoWall) {
            // Walls count only on a step with no hit, so contact with a bubble wins over a
            // rebound. The move below comes after the direction has been changed.
            playSound(10);
            shot->reflax(info->radian);
        }
        shot->move(dt);
    }
    return 0;
}

// Returns Pop at the first sprite, top piece or active witch cell, leaving the rest of the list
// unburnt; hits before it are already dealt with. 0 means the fire ball burns on through.
int GameModel::doFireCollision(Bubble*, const BubbleList& hits) {
    for (Bubble* hit : hits) {
        const int kind = hit->getType();
        if (kind == Bubble::Sprite || kind == Bubble::Top) return Bubble::Pop;
        if (!hit->isActive()) continue;
        if (hit->isAnimalOn()) {
            popAnimalReference(hit->getWhatOn(), 0.05f);
        } else if (hit->isWitchOn()) {
            return Bubble::Pop;
        } else if (hit->isKitten()) {
            removeBubbleFromMapToVector(hit, dropBubbles, true);
            hit->doDrop(0.05f, this);
        } else if (hit->isWheel()) {
            // Wheels do not burn.
        } else {
            addBubbleToDelayPopVector(hit, 0.1f, true, true);
        }
    }
    return 0;
}

int GameModel::doNormalCollision(Bubble*, const BubbleList& hits) {
    int result = 0;
    for (Bubble* hit : hits) {
        if (!hit->isCrystal() || isAnimalCovered(hit)) {
            result = Bubble::Dock;
        } else {
            addBubbleToDelayPopVector(hit, 0.1f, true, true);
        }
    }
    return result;
}

int GameModel::doIceCollision(Bubble*, const BubbleList& hits) {
    // Starts from Dock, and one broken crystal or bird turns it to 0 for good: hitting a crystal
    // and a stone together still lets the shot through. An empty list gives Dock.
    int result = Bubble::Dock;
    const auto pop = [this](Bubble* b) {
        b->doPop(0.0f, 0.0f);
        removeBubbleFromMapToVector(b, popBubbles, true);
    };
    for (Bubble* hit : hits) {
        if (!hit->isActive()) continue;
        switch (hit->getType()) {
            case Bubble::Sprite:
            case Bubble::Viruses:
            case Bubble::Thorn:
            case Bubble::Copy:
            case Bubble::None:
                break;
            case Bubble::Light:
            case Bubble::Bomb:
            case Bubble::Add:
                pop(hit);
                break;
            case Bubble::BlackHole:
                if (hit->useHp(1)) {
                    hit->playIdle();
                } else {
                    pop(hit);
                }
                break;
            case Bubble::Crystal:
                if (hit->isAnimalOn()) break;
                pop(hit);
                if (result == Bubble::Dock) result = 0;
                break;
            case Bubble::Bird:
                pop(hit);
                if (result == Bubble::Dock) result = 0;
                break;
            default:
                if (hit->isCloudOn()) hit->removeOn(true);
                break;
        }
    }
    return result;
}

void GameModel::shakeAround(Bubble* centre, int rings) {
    const std::map<int, BubbleList> around = findAroundBubblesMap(centre, rings);
    const engine::Vec2 origin = centre->getWorldPosition();
    for (const auto& [k, ring] : around) {
        for (Bubble* b : ring) {
            // Undoes the mark set by findAroundBubblesMap, the centre's too, hence before the ring
            // 0 test; a mark left on would hide the bubble from the next search.
            b->setDetectMark(false);
            if (k == 0) continue;
            const engine::Vec2 p = b->getWorldPosition();
            const float a = std::atan2(p.y - origin.y, p.x - origin.x);
            // The push weakens and starts later with distance: ring 1 gets 40 units after 0.05 s,
            // ring 3 gets 20 after 0.15 s. Ring 5 would get 0 and ring 6 would be pushed inwards,
            // so this formula suits at most 4 rings.
            const float push = 50.0f - 10.0f * static_cast<float>(k);
            b->doShake(engine::Vec2(std::cos(a), std::sin(a)) * push, 0.05f * static_cast<float>(k));
        }
    }
}

// Breadth-first from the centre: ring k holds the unmarked active bubbles next to ring k - 1, so a
// bubble lands once, in its nearest ring. The caller has to clear the detect marks. When the board
// runs out early, the last ring in the result is empty.
std::map<int, GameModel::BubbleList> GameModel::findAroundBubblesMap(Bubble* centre, int rings) {
    GameManager* gm = manager();
    std::map<int, BubbleList> out;
    centre->setDetectMark(true);
    out[0].push_back(centre);
    for (int k = 1; k <= rings; ++k) {
        BubbleList& ring = out[k];
        for (Bubble* inner : out[k - 1]) {
            for (int d = 0; d < 6; ++d) {
                const Grid2D cell = gm->findGrid2D(inner->getGrid2D(), static_cast<ZDirection>(d), 1);
                if (gm->isInvalidGrid2D(cell)) continue;
                Bubble* b = findBubbleFromMap(cell);
                if (!b || b->getDetectMark() || !isInActiveBubbles(b)) continue;
                b->setDetectMark(true);
                ring.push_back(b);
            }
        }
        if (ring.empty()) break;
    }
    return out;
}

void GameModel::countRotateDegrees(Bubble* shot) {
    if (!bubbleParent) return;
    const engine::Vec2 c = shot->getWorldPosition() - bubbleParent->getPosition();
    const float a = shot->getMoveRadian();
    const engine::Vec2 m(std::cos(a), std::sin(a));
    // The signed angle from c to m.
    float d = std::atan2(c.x * m.y - c.y * m.x, c.x * m.x + c.y * m.y) * kRadToDeg;
    // A shot aimed straight at the board's middle gives 180 and so no turn; the sign tells on
    // which side it passes. With c = (100, 0) and a course of 135 degrees the angle is 135 and the
    // turn is 135 - 180 = -45.
    d = d > 0.0f ? d - 180.0f : d + 180.0f;
    rotateDegrees = d;
}

// Acts only on a sprite level with no turn under way. The turn runs at an average of 100 degrees a
// second, so -45 degrees take 0.45 s.
void GameModel::rotateBubbleParent() {
    if (!manager()->isSpriteLevel() || rotating || !bubbleParent) return;
    rotating = true;
    const float d = rotateDegrees;
    bubbleParent->runAction(engine::Sequence::create({
        engine::EaseSineInOut::create(engine::RotateBy::create(std::fabs(d) / 100.0f, d)),
        engine::CallFunc::create([this] {
            rotating = false;
            rotateDegrees = 0.0f;
            // The turn can carry bubbles past the edge, so this check waits until it ends.
            popOutOfGameRectBubbles();
        }),
    }));
}

void GameModel::popOutOfGameRectBubbles() {
    GameManager* gm = manager();
    // Taken first: each pop leaves the active list.
    BubbleList out;
    for (Bubble* b : activeBubbles) {
        if (gm->isOutGameRect(b)) out.push_back(b);
    }
    for (Bubble* b : out) {
        removeBubbleFromVector(b, activeBubbles);
        addBubbleToDelayPopVector(b, 0.1f, true, true);
        removeBubbleFromMap(b);
    }
}

}  // namespace quorvane
