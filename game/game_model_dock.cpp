// Docked shots resolved in the frame they dock: the neighbours' precedence (a hungry chomper,
// a thorn, a virus, the specials), the colour group searched wave by wave, the rainbow and
// lightning shots, and the shot's outcome for the combo.
#include <algorithm>

#include "game/bubble.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "scene/sound_manager.h"

namespace quorvane {

namespace {

GameManager* manager() { return GameManager::getInstance(); }
void playSound(int number) { SoundManager::getInstance()->playSound(number); }

// The specials that pop when a shot docks beside them.
bool popsOnTouch(int kind) {
    // Wood2 and Wood3 are absent because the callers turn them into the next lower wood instead. A
    // Wood3 thus takes three touches: to Wood2, to Wood1, then it pops.
    return kind == Bubble::Light || kind == Bubble::Bomb || kind == Bubble::Add || kind == Bubble::Wood1 ||
           kind == Bubble::Missile;
}

}  // namespace

// Settles every active shot in the dock list and reports one outcome for the whole pass. A shot
// leaves the list once settled; one that is not yet active, or has just been infected, stays for a
// later call. If several match, the last one is passed to the combo.
void GameModel::onDockUpdate(float) {
    if (dockBubbles.empty()) return;
    Bubble* matched = nullptr;
    bool resolved = false;
    for (size_t i = 0; i < dockBubbles.size();) {
        Bubble* shot = dockBubbles[i];
        // A shot struck and given back while it waited out its infection would hold the
        // board up for ever.
        if (shot->isInPool() || !shot->isRunning()) {
            dockBubbles.erase(dockBubbles.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Not ready yet: it keeps its place and does not count as resolved.
        if (!shot->isActive()) {
            ++i;
            continue;
        }
        bool infected = false;
        switch (shot->getType()) {
            case Bubble::Rainbow:
                // The rainbow queues its own pop whatever it touches; the result decides only
                // whether the shot counts as a match.
                if (handleRainbowDockAroundBubbles(shot)) matched = shot;
                break;
            case Bubble::Light:
                clearLightAround(shot);
                addBubbleToDelayPopVector(shot, 0.1f, true, true);
                matched = shot;
                break;
            case Bubble::Viruses:
                // The default minimum for viruses is five, so a smaller cluster stays on the board
                // and the shot leaves the list unmatched.
                if (clearSameBubbles(shot, false, false)) {
                    addBubbleToDelayPopVector(shot, 0.1f, true, true);
                    matched = shot;
                }
                break;
            default:
                switch (handleDockAroundBubbles(shot)) {
                    case Bubble::Pop:
                        // The result is ignored because a popped special is already a match. With
                        // fewer than three of its colour the shot itself simply stays docked.
                        clearSameBubbles(shot, false, false);
                        matched = shot;
                        break;
                    case Bubble::Eaten:
                        // The chomper holds the shot now; its cell must be free for the next
                        // search.
                        removeBubbleFromMap(shot);
                        break;
                    case Bubble::Infect:
                        shot->doInfect();
                        // Keeps the shot in the list, so that it is looked at again under its type
                        // of that moment once it is active.
                        infected = true;
                        resolved = true;
                        break;
                    case Bubble::Break:
                        addBubbleToDelayPopVector(shot, 0.1f, true, true);
                        break;
                    default:
                        if (clearSameBubbles(shot, false, false)) matched = shot;
                        break;
                }
                break;
        }
        if (infected) {
            ++i;
            continue;
        }
        rotateBubbleParent();
        dockBubbles.erase(dockBubbles.begin() + static_cast<std::ptrdiff_t>(i));
        resolved = true;
    }
    if (!resolved) return;
    // A match needs at least two bubbles waiting to pop. A Light shot that touched nothing queues
    // only itself, so with an otherwise empty list the combo receives null.
    updateCombo(matched && delayPopBubbles.size() >= 2 ? matched : nullptr);
}

// Decides what the neighbours do to a shot. The separate passes give precedence by kind, not by
// direction: with a thorn in the first direction and a hungry chomper in the last, the shot is
// eaten. The first three outcomes return at once, so the specials stay untouched then.
int GameModel::handleDockAroundBubbles(Bubble* shot) {
    const BubbleList around = findAroundBubbles(shot->getGrid2D());
    for (Bubble* n : around) {
        if (n->isChomper() && n->canEat()) {
            n->eatBubble(shot);
            playSound(59);
            setIsEat(true);
            addBubbleToVector(n, eatBubbles);
            return Bubble::Eaten;
        }
    }
    for (Bubble* n : around) {
        if (n->isThorn()) return Bubble::Break;
    }
    for (Bubble* n : around) {
        if (n->isViruses()) return Bubble::Infect;
    }
    int result = Bubble::Dock;
    Bubble* witch = nullptr;
    for (Bubble* n : around) {
        // A neighbour that is not active, or whose shell is closed, takes no part.
        if (!n->isActive() || !n->isShellOpen()) continue;
        const int kind = n->getType();
        if (popsOnTouch(kind)) {
            addBubbleToDelayPopVector(n, 0.1f, true, true);
            result = Bubble::Pop;
        } else if (kind == Bubble::Crystal && !n->isAnimalOn()) {
            addBubbleToDelayPopVector(n, 0.1f, true, true);
            result = Bubble::Pop;
        } else if (kind == Bubble::Wood2) {
            // Weakening wood leaves the result as it is, so the shot still needs a group of three
            // to pop.
            playEffect("hit", n);
            n->changeTo(Bubble::Wood1);
        } else if (kind == Bubble::Wood3) {
            playEffect("hit", n);
            n->changeTo(Bubble::Wood2);
        } else if (n->isWitchOn()) {
            if (n->isSameWithWitch(shot)) {
                if (isDevilOn(n->getWhatOn())) {
                    hitDevil(n->getWhatOn());
                    witch = nullptr;
                    result = Bubble::Pop;
                }
            } else {
                // Only remembered here and recoloured after the loop. When several witches differ
                // from the shot, the last one found takes its colour.
                witch = n;
            }
        } else if (n->isCloudOn()) {
            doRemoveOn(n);
        }
    }
    // The witch takes the shot's colour, so that the next shot of that colour matches her.
    if (witch && witch->getWhatOn()) witch->getWhatOn()->changeColor(shot->getType());
    return result;
}

// Walks a copy of the neighbour list, so queueing pops inside the loop does not disturb it.
int GameModel::clearLightAround(Bubble* light) {
    for (Bubble* n : findAroundBubbles(light->getGrid2D())) {
        const int kind = n->getType();
        if (kind > Bubble::Missile) {
            if (n->isCloudOn()) doRemoveOn(n);
        } else if (popsOnTouch(kind)) {
            addBubbleToDelayPopVector(n, 0.1f, true, true);
        } else if (kind == Bubble::Wood2) {
            playEffect("hit", n);
            n->changeTo(Bubble::Wood1);
        } else if (kind == Bubble::Wood3) {
            playEffect("hit", n);
            n->changeTo(Bubble::Wood2);
        } else if (n->isCloudOn()) {
            doRemoveOn(n);
        }
    }
    return Bubble::Pop;
}

// Treats each neighbour by itself: specials pop, wood weakens, and every coloured bubble or kitten
// takes its whole group along, however small. Returns false when nothing popped, though the
// rainbow still goes.
bool GameModel::handleRainbowDockAroundBubbles(Bubble* rainbow) {
    bool popped = false;
    for (Bubble* n : findAroundBubbles(rainbow->getGrid2D())) {
        if (!n->isActive() || !n->isShellOpen()) continue;
        const int kind = n->getType();
        if (popsOnTouch(kind)) {
            addBubbleToDelayPopVector(n, 0.1f, true, true);
            popped = true;
            continue;
        }
        if (kind == Bubble::Wood2) {
            playEffect("hit", n);
            n->changeTo(Bubble::Wood1);
            continue;
        }
        if (kind == Bubble::Wood3) {
            playEffect("hit", n);
            n->changeTo(Bubble::Wood2);
            continue;
        }
        // There is no continue after this: once the cloud is lifted, the bubble beneath can be
        // cleared by the test that follows.
        if (n->isWitchOn() && isDevilOn(n->getWhatOn())) {
            hitDevil(n->getWhatOn());
        } else if (n->isCloudOn()) {
            doRemoveOn(n);
        }
        if (n->isNormal() || n->isKitten()) {
            clearSameBubbles(n, true, true);
            popped = true;
        }
    }
    addBubbleToDelayPopVector(rainbow, 0.1f, true, true);
    return popped;
}

// Finds the group and either queues it or leaves it on the board. A forced call has no minimum,
// viruses need 5 and other bubbles 3: a pair gives 2 < 3, so it stays and false is returned.
bool GameModel::clearSameBubbles(Bubble* bubble, bool forced, bool rainbow) {
    const BubbleList group = findAroundSameBubbles(bubble);
    const size_t minimum = forced ? 0 : (bubble->isViruses() ? 5 : 3);
    if (group.size() < minimum) {
        for (Bubble* m : group) {
            // The search skips marked bubbles, so marks left on a group that stays would hide it
            // from every later shot.
            m->setPopMark(false);
            if (Bubble* cover = m->getWhatOn()) cover->setPopMark(false);
        }
        return false;
    }
    // The group is in wave order, so its last member belongs to the outermost wave and its delay
    // stands for the whole spread.
    const float last = group.empty() ? 0.0f : group.back()->popDelayTime();
    for (Bubble* m : group) {
        if (rainbow) {
            if (!m->isKitten()) m->delayChange(Bubble::Rainbow, m->popDelayTime());
            // Everyone shares one delay: the change runs outwards wave by wave, then the group
            // pops together. With a last delay of 0.2 s all pop at 0.9 s.
            addBubbleToDelayPopVector(m, last + 0.7f, true, true);
            continue;
        }
        // Ice takes the hit in place of its bubble, which stays and must be unmarked to be found
        // again.
        if (m->isIceOn()) {
            m->setPopMark(false);
            doRemoveOn(m);
        } else if (m->isCloudOn()) {
            doRemoveOn(m);
            // A cloud gives no such protection: it is lifted and its bubble still pops.
            addBubbleToDelayPopVector(m, m->popDelayTime(), true, true);
        } else {
            addBubbleToDelayPopVector(m, m->popDelayTime(), true, true);
        }
    }
    // Iced members count here too, although they stay.
    playSound(group.size() >= 6 ? 37 : 36);
    return true;
}

// Breadth-first search from the seed. In a row of three the seed is wave 1, its neighbour 2 and
// the last 3; the wave number feeds each pop delay. The result holds at least the seed, and every
// member is still marked, so the caller must pop it or clear the mark.
GameModel::BubbleList GameModel::findAroundSameBubbles(Bubble* seed) {
    BubbleList result;
    BubbleList wave{seed};
    seed->setPopMark(true);
    BubbleList next;
    for (int w = 1; !wave.empty(); ++w) {
        next.clear();
        for (Bubble* m : wave) {
            m->maskPopInfo(true, w);
            result.push_back(m);
        }
        for (Bubble* m : wave) findAroundSameBubbles(m, next);
        wave.swap(next);
    }
    return result;
}

// Adds one bubble's matching neighbours to out. Where its cover carries the pop mark, the cover is
// compared instead, so the group goes on by the cover's colour.
void GameModel::findAroundSameBubbles(Bubble* bubble, BubbleList& out) {
    Bubble* cover = bubble->getWhatOn();
    const Bubble* against = cover && cover->getPopMark() ? cover : bubble;
    for (int d = 0; d < 6; ++d) {
        Bubble* n = findActiveBubbleFromMap(bubble->getGrid2D(), static_cast<ZDirection>(d), 1);
        if (!n || n->getPopMark()) continue;
        if (!n->isSameType(against)) continue;
        // Marked when found, not when visited, so a bubble touching two members of a wave is
        // listed once.
        n->setPopMark(true);
        out.push_back(n);
    }
}

// Takes a single step: the list is replaced by its unmarked matching neighbours. An empty list
// afterwards means that the group has ended.
void GameModel::findAroundSameBubbles(BubbleList& list) {
    BubbleList next;
    for (Bubble* m : list) findAroundSameBubbles(m, next);
    list.swap(next);
}

Bubble* GameModel::findActiveBubbleFromMap(const Grid2D& cell, ZDirection d, int distance) {
    const Grid2D at = manager()->findGrid2D(cell, d, distance);
    Bubble* b = allBubbles.at(at);
    if (!b) return nullptr;
    // The map's key is the authority: a bubble whose own cell disagrees is corrected, since the
    // search goes on from that cell.
    if (b->getGrid2D() != at) b->updateGrid2D(at);
    return b->isActive() ? b : nullptr;
}

// Returns the occupied neighbours in direction order, at most six, limited to cells on the board
// and bubbles in the active list. It is a fresh list, so callers may change the board while
// walking it.
GameModel::BubbleList GameModel::findAroundBubbles(const Grid2D& cell) const {
    GameManager* gm = manager();
    BubbleList out;
    for (int d = 0; d < 6; ++d) {
        const Grid2D at = gm->findGrid2D(cell, static_cast<ZDirection>(d), 1);
        if (gm->isInvalidGrid2D(at)) continue;
        Bubble* b = findBubbleFromMap(at);
        if (b && isInActiveBubbles(b)) out.push_back(b);
    }
    return out;
}

GameModel::BubbleList GameModel::findAroundBubbles(const Bubble* bubble) const {
    return findAroundBubbles(bubble->getGrid2D());
}

GameModel::BubbleList GameModel::findNormalActiveBubbles() const {
    BubbleList out;
    for (Bubble* b : activeBubbles) {
        // A bubble under a cloud is left out even when its type qualifies.
        if (b->getType() < 7 && !b->isCloudOn()) out.push_back(b);
    }
    return out;
}

}  // namespace quorvane
