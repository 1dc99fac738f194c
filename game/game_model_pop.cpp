// Popping: a bubble waits out its delay, plays its pop, scores, performs its kind's special
// (row clears, bombs, extra shots) and lets its neighbours react (covers break, copies take
// its colour) before it goes back to its pool.
#include <algorithm>
#include <cmath>

#include "data/json_tool.h"
#include "engine/actions.h"
#include "engine/event_dispatcher.h"
#include "engine/particle_system.h"
#include "engine/skeletal_factory.h"
#include "game/bubble.h"
#include "game/emitter.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {

GameManager* manager() { return GameManager::getInstance(); }
void playSound(int number) { SoundManager::getInstance()->playSound(number); }

constexpr const char* kLightSpot = "LightSpot";
constexpr const char* kAddStarFile = "fx/fx_add_star.plist";

bool isColour(int colour) { return colour >= Bubble::Blue && colour <= Bubble::Pink; }

}  // namespace

// Entry point for pops that wait first: the bubble moves to delayPopBubbles, onDelayPopUpdate
// passes it on to popBubbles once canPop() agrees, and onPopUpdate scores it and gives it back.
// With removeCover false the cover stays on during the wait and is dealt with in
// addBubbleToPopVector. A null bubble is ignored.
void GameModel::addBubbleToDelayPopVector(Bubble* b, float delay, bool popMark, bool removeCover) {
    if (!b) return;
    if (b->isKitten()) {
        // Kittens never pop: they fall and fly off.
        removeBubbleFromMapToVector(b, dropBubbles, true);
        b->doDrop(delay, this);
        return;
    }
    // A bubble already waiting, or already given back, is left as it is: a second delay would
    // reset the first, and a pooled bubble belongs to nobody.
    if (b->isInPool() || std::find(delayPopBubbles.begin(), delayPopBubbles.end(), b) != delayPopBubbles.end()) {
        return;
    }
    if (removeCover) doRemoveOn(b);
    b->setPopMark(popMark);
    removeBubbleFromMapToVector(b, delayPopBubbles, popMark);
    b->delayPop(delay);
}

void GameModel::onDelayPopUpdate(float) {
    bool started = false;
    for (size_t i = 0; i < delayPopBubbles.size();) {
        Bubble* b = delayPopBubbles[i];
        if (b->isInPool() || !b->isRunning()) {
            delayPopBubbles.erase(delayPopBubbles.begin() + static_cast<std::ptrdiff_t>(i));
            if (!b->isInPool()) b->returnToPool();
            continue;
        }
        if (b->canPop()) {
            delayPopBubbles.erase(delayPopBubbles.begin() + static_cast<std::ptrdiff_t>(i));
            addBubbleToPopVector(b);
            started = true;
            continue;
        }
        ++i;
    }
    // Raised once per update however many pops began: three bubbles starting together add 1, not
    // 3.
    if (started) ++checkDrop;
}

void GameModel::addBubbleToPopVector(Bubble* b) {
    if (!b) return;
    popBubbles.push_back(b);
    // Add bubbles play an effect of their own and skip the shared sound, "die" effect and cover
    // removal below; their shots are paid out later, when onPopUpdate takes them off.
    if (b->getType() == Bubble::Add) {
        b->doSelfPopEffect();
        return;
    }
    b->doPopEffect(0.1f);
    playPopSound(b);
    playEffect("die", b);
    doRemoveOn(b);
}

// A bubble stays listed while its pop plays, until canRemove() lets it go. Its points and special
// come then, not at the start, so a bubble that stops running or lands in the pool midway brings
// neither.
void GameModel::onPopUpdate(float) {
    for (size_t i = 0; i < popBubbles.size();) {
        Bubble* b = popBubbles[i];
        if (b->isInPool() || !b->isRunning()) {
            popBubbles.erase(popBubbles.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (!b->canRemove()) {
            ++i;
            continue;
        }
        // Unlisted first, returned to the pool last: the score, the special and the neighbours all
        // read its kind, cell or position, which must still be its own.
        popBubbles.erase(popBubbles.begin() + static_cast<std::ptrdiff_t>(i));
        countScore(b);
        playPopSound(b);
        switch (b->getType()) {
            case Bubble::Light:
            case Bubble::Missile:
                doPopMissile(b);
                break;
            case Bubble::Bomb:
                doPopBomb(b);
                break;
            case Bubble::Add:
                doAddBubbleEffect(b->getWorldPosition(), b->getAdd());
                break;
            default:
                break;
        }
        handlePopAroundBubbles(b);
        b->returnToPool();
    }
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
            return;
        case Bubble::Firefly:
            playSound(57);
            break;
        case Bubble::Arrow:
            break;
        default:
            // Witches, animals and half covers stay with their bubble.
            return;
    }
    // Broken off: the cover acts on its own from here.
    cover->doBreak(0.5f, bubbleParent, Bubble::kAboveBoardZ);
    addBubbleToVector(cover, flyBubbles);
    // removeOn gets false here, unlike for ice or cloud: the cover has just joined flyBubbles and
    // is still in use, so it must only come loose from its bubble.
    b->removeOn(false);
}

void GameModel::playPopSound(const Bubble* b) {
    switch (b->getType()) {
        case Bubble::Ice:
            playSound(58);
            break;
        case Bubble::Light:
        case Bubble::Missile:
            playSound(41);
            break;
        case Bubble::Stone:
            playSound(45);
            break;
        case Bubble::Cloud:
            playSound(38);
            break;
        case Bubble::Bomb:
            playSound(42);
            break;
        case Bubble::Add:
            playSound(65);
            break;
        default:
            break;
    }
}

// Looks up the named entry in the bubble's own config and hands it on by its "type". A missing
// config, a missing entry, one that is not an object or an unknown type shows nothing, so a kind
// without art needs no special case here.
void GameModel::playEffect(const std::string& name, Bubble* b) {
    if (!b || b->isNone()) return;
    int z = 70000;
    switch (b->getType()) {
        case Bubble::Witch:
            z = 31000;
            break;
        case Bubble::Light:
        case Bubble::Bomb:
        case Bubble::Missile:
            z = 73000;
            break;
        default:
            break;
    }
    const rapidjson::Value& config = b->getBubbleConfig();
    if (!config.IsObject()) return;
    const auto member = config.FindMember(name.c_str());
    if (member == config.MemberEnd() || !member->value.IsObject()) return;
    const rapidjson::Value& entry = member->value;
    const std::string type = JsonTool::GetString(entry, "type", "");
    if (type == "particle") {
        addParticle(entry, b, z);
    } else if (type == "dragon") {
        addDragonAnim(name, entry, b, z);
    } else if (type == "prefab") {
        addPrefabsEft(name, entry, b, z);
    }
}

void GameModel::playPopEffect(Bubble* b) {
    playPopSound(b);
    playEffect("die", b);
}

// Hits the neighbouring cells only, while the shake reaches four rings out. Chained specials take
// their turn through the delay list, so a bomb next to a bomb goes off in a later update rather
// than by recursion here.
void GameModel::doPopBomb(Bubble* b) {
    shakeAround(b, 4);
    for (Bubble* n : findAroundBubbles(b->getGrid2D())) {
        if (!n->isActive() || n->isSprite() || n->isWitchOn()) continue;
        if (n->isAnimalOn()) {
            popAnimalReference(n->getWhatOn(), 0.05f);
        } else if (n->haveOn()) {
            addBubbleToDelayPopVector(n, 0.1f, true, true);
        } else if (n->isKitten()) {
            removeBubbleFromMapToVector(n, dropBubbles, true);
            n->doDrop(0.05f, this);
        } else if (n->isWheel()) {
            // Wheels stand.
        } else {
            addBubbleToDelayPopVector(n, 0.1f, true, true);
        }
    }
}

void GameModel::doPopMissile(Bubble* b) {
    GameManager* gm = manager();
    playPopSound(b);
    // The streaks start 0.5 s later, when the missile may be back in its pool or in use again, so
    // its position is copied now and the bubble itself is not captured.
    const engine::Vec2 from = b->getPosition();
    doCallFunc(
        [this, from] {
            addMissileFx(from, engine::Vec2(-1800.0f, 0.0f));
            addMissileFx(from, engine::Vec2(1800.0f, 0.0f));
        },
        0.5f);
    const Grid2D cell = b->getGrid2D();
    // Column range of the row: 0 to width - 1 on an ordinary board, so a row of 11 gives 0 to 10.
    // A sprite level uses twelve columns, from -6 to 5.
    int first = 0;
    int last = gm->checkRowType(cell.y) - 1;
    if (gm->isSpriteLevel()) {
        first = -6;
        last = 5;
    }
    for (int i = first; i <= last; ++i) {
        Bubble* n = findBubbleFromMap(i, cell.y);
        if (!n || n->isNone() || n->isSprite() || n->isThorn()) continue;
        // Witch cells stand, as they do for bombs: the devil and the witch lists name them.
        if (n->isWitchOn()) continue;
        // The clearing runs outwards from the missile at 0.1 s per column: from column 5, columns
        // 4 and 6 wait 0.2 s and column 2 waits 0.4 s.
        const float delay = static_cast<float>(std::abs(i - cell.x)) * 0.1f + 0.1f;
        if (n->haveOn()) {
            if (n->isAnimalOn()) {
                popAnimalReference(n->getWhatOn(), delay);
            } else if (n->isKitten()) {
                removeBubbleFromMapToVector(n, dropBubbles, true);
                n->doDrop(delay, this);
            } else {
                // The cover goes with its bubble.
                addBubbleToDelayPopVector(n, delay, true, false);
            }
        } else if (!n->isWheel()) {
            addBubbleToDelayPopVector(n, delay, true, true);
        }
    }
}

// Two counts are raised: the real one at once by all the shots, the shown one by 1 as each light
// lands. Each pass of the loop has to add its 1, with or without a light, or the two would drift
// apart.
void GameModel::doAddBubbleEffect(const engine::Vec2& world, int shots) {
    GameManager* gm = manager();
    gm->supplyShoot(shots);
    if (emitter) emitter->supplyShoot(shots);
    playSound(40);
    if (shots <= 0) return;
    const engine::Vec2 p = convertToNodeSpace(world);
    const engine::Vec2 t = emitter ? emitter->getPosition() + engine::Vec2(50.0f, -30.0f) : p;
    const engine::Vec2 towards = t - p;
    const float length = towards.length();
    const engine::Vec2 unit = length > 0.0f ? towards * (1.0f / length) : engine::Vec2(0.0f, -1.0f);
    const engine::Vec2 s = p + unit * 150.0f;
    // Spreads the lights evenly about the line to the target, 20 degrees apart: 3 shots give a fan
    // of -20 and angles -20, 0 and 20; 2 shots give -10 and 10; a single shot flies straight.
    const float fan = (0.5f - 0.5f * static_cast<float>(shots)) * 20.0f;
    auto* factory = engine::skeletal::Factory::getInstance();
    for (int i = 0; i < shots; ++i) {
        engine::skeletal::ArmatureDisplay* light = emitter ? factory->buildArmatureDisplay(kLightSpot) : nullptr;
        if (!light) {
            // Nothing to fly in: the shown count takes the shot at once rather than never.
            gm->supplyVirtualShoot(1);
            continue;
        }
        const float a = (fan + 20.0f * static_cast<float>(i)) * 0.017453292f;
        const engine::Vec2 r = s - p;
        const engine::Vec2 q = p + engine::Vec2(r.x * std::cos(a) - r.y * std::sin(a), r.x * std::sin(a) + r.y * std::cos(a));
        light->setPosition(p);
        light->getAnimation()->play("idle", 0);
        engine::ParticleSystem* stars = UITool::createPsq(kAddStarFile, false);
        if (stars) light->addChild(stars);
        light->getEventDispatcher()->setEnabled(true);
        light->addEventListener(engine::skeletal::EventObject::kComplete,
                                [this, light](const engine::skeletal::EventObject& e) {
                                    if (e.animationName == "die") removeAnim(light);
                                });
        addChild(light, 70000);
        addAnim(light);
        // Fan out in 0.3 s, hold for 0.2 s, then fly at an average of 1200 units a second: a
        // length of 600 takes 0.5 s, so that light counts after 1.0 s.
        light->runAction(engine::Sequence::create({
            engine::EaseSineOut::create(engine::MoveTo::create(0.3f, q)),
            engine::DelayTime::create(0.2f),
            engine::EaseSineInOut::create(engine::MoveTo::create(length / 1200.0f, t)),
            engine::CallFunc::create([light, stars] {
                light->getAnimation()->fadeIn("die", 0.1f, 1);
                if (stars) stars->stopEmitting();
                GameManager::getInstance()->supplyVirtualShoot(1);
            }),
        }));
    }
}

void GameModel::handlePopAroundBubbles(Bubble* b) {
    const int colour = b->realNormalType();
    for (Bubble* n : findAroundBubbles(b->getGrid2D())) {
        if (n->isIceOn() || n->isCloudOn()) {
            doRemoveOn(n);
            continue;
        }
        if (!n->isShellOpen()) continue;
        // A popped bubble of no colour leaves copies as they were. A coloured one is copied now,
        // but the match is searched for later, in onCopyUpdate.
        if (n->isCopy() && isColour(colour)) {
            n->doCopy(b);
            addBubbleToVector(n, copyBubbles);
        }
    }
}

void GameModel::onCopyUpdate(float) {
    // Waits for both pop lists to run dry, so that copies have their final colour and the
    // neighbours due to leave are gone before groups are counted.
    if (!popBubbles.empty() || !delayPopBubbles.empty()) return;
    while (!copyBubbles.empty()) {
        Bubble* c = copyBubbles.front();
        if (c->isInPool() || !c->isRunning()) {
            copyBubbles.erase(copyBubbles.begin());
            continue;
        }
        const BubbleList group = findAroundSameBubbles(c);
        if (group.size() < 3) {
            // The search marked the members it found. Too small a group has to be unmarked, covers
            // included, because findAroundSameBubbles passes over marked bubbles and compares by a
            // marked cover.
            for (Bubble* m : group) {
                m->setPopMark(false);
                if (Bubble* cover = m->getWhatOn()) cover->setPopMark(false);
            }
        } else {
            playSound(group.size() >= 6 ? 37 : 36);
            for (Bubble* m : group) {
                const float delay = m->popDelayTime() + 0.3f;
                // Ice saves its bubble: it only loses the cover and stays on the board, unmarked,
                // for a later match. A cloud does not; its bubble pops with the rest.
                if (m->isIceOn()) {
                    m->setPopMark(false);
                    doRemoveOn(m);
                } else if (m->isCloudOn()) {
                    doRemoveOn(m);
                    addBubbleToDelayPopVector(m, delay, true, true);
                } else {
                    addBubbleToDelayPopVector(m, delay, true, true);
                }
            }
        }
        for (Bubble* m : group) removeBubbleFromVector(m, copyBubbles);
        // The seed is always a member; this only guards the loop.
        removeBubbleFromVector(c, copyBubbles);
    }
}

// Settles one bubble at once, without the wait on the pop lists: a group of three or more is
// queued and the result is true, a smaller one is unmarked and the result is false. Covers are not
// removed when the pops are queued.
bool GameModel::clearCopySameBubbles(Bubble* b) {
    const BubbleList group = findAroundSameBubbles(b);
    if (group.size() < 3) {
        for (Bubble* m : group) m->setPopMark(false);
        return false;
    }
    playSound(group.size() >= 6 ? 37 : 36);
    for (Bubble* m : group) addBubbleToDelayPopVector(m, m->popDelayTime() + 0.3f, true, false);
    return true;
}

void GameModel::popLine(Bubble* b) {
    GameManager* gm = manager();
    const Grid2D cell = b->getGrid2D();
    int first = 0;
    int last = gm->checkRowType(cell.y) - 1;
    if (gm->isSpriteLevel()) {
        first = -6;
        last = 5;
    }
    for (int i = first; i <= last; ++i) {
        if (i == cell.x) continue;
        Bubble* n = findBubbleFromMap(i, cell.y);
        if (!n || !isInActiveBubbles(n) || n->isSprite()) continue;
        const float delay = static_cast<float>(std::abs(i - cell.x)) * 0.05f;
        if (n->isAnimalOn()) {
            popAnimalReference(n->getWhatOn(), delay);
            continue;
        }
        if (n->isWitchOn()) {
            if (isDevilOn(n->getWhatOn())) hitDevil(n->getWhatOn());
            continue;
        }
        if (n->isIce()) {
            BubbleList frozen;
            n->doFrozen(delay, 0.5f);
            frozenBubbles(n, frozen);
        } else {
            n->doPop(delay, 0.0f);
        }
        removeBubbleFromMapToVector(n, delayPopBubbles, true);
    }
}

// Climbs from b in a zigzag, up-left and up-right by turns, and tries the other side when the
// preferred cell holds nothing that freezes. The climb ends when both sides fail or after five
// plain bubbles in a row.
void GameModel::frozenBubbles(Bubble* b, BubbleList& list) {
    GameManager* gm = manager();
    Grid2D cell = b->getGrid2D();
    bool left = true;
    int steps = 0;
    const auto freezes = [](const Bubble* n) { return n && (n->isNormal() || n->isIce()); };
    while (steps < 5) {
        const ZDirection preferred = left ? ZDirection::UpLeft : ZDirection::UpRight;
        const ZDirection other = left ? ZDirection::UpRight : ZDirection::UpLeft;
        Grid2D next = gm->findGrid2D(cell, preferred, 1);
        Bubble* n = findBubbleFromMap(next);
        if (!freezes(n)) {
            next = gm->findGrid2D(cell, other, 1);
            n = findBubbleFromMap(next);
            if (!freezes(n)) break;
        }
        const bool ice = n->isIce();
        // Plain bubbles freeze 0.1, 0.2 and up to 0.5 s later as steps goes from 0 to 4. Ice
        // freezes at once and sets steps back to 0, so the next plain bubble waits 0.1 s again and
        // five more may follow.
        n->doFrozen(ice ? 0.0f : 0.1f * static_cast<float>(steps + 1), 0.5f);
        removeBubbleFromMapToVector(n, list, true);
        steps = ice ? 0 : steps + 1;
        cell = next;
        left = !left;
    }
}

}  // namespace quorvane
