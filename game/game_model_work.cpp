// The board's own turn after a shot has settled: chompers swallow, wheels turn their rings,
// shells open or close, arrows turn, and every third turn each maker throws up new bubbles.
// The steps follow one another with short pauses and end by asking for state 11.
#include <algorithm>

#include "engine/actions.h"
#include "engine/particle_system.h"
#include "game/bubble.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "game/random_fraction.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {

constexpr float kAfterEating = 0.3f;
constexpr float kAfterWheels = 0.4f;
constexpr float kAfterCovers = 0.3f;
// Longer than the spark's 1.0 s of growth and the new bubble's arrival (0.5 s jump plus 0.1 s
// scaling), so the cycle ends after both.
constexpr float kAfterMaking = 1.1f;
constexpr int kWheelSound = 46;
constexpr int kMakerSound = 47;
constexpr int kCellsPerMaker = 3;
constexpr int kMakerRings = 2;
constexpr int kEffectZ = 80000;
constexpr const char* kMakeWorkFile = "fx/fx_make_work.plist";

GameManager* manager() { return GameManager::getInstance(); }

bool erase(std::vector<Bubble*>& list, const Bubble* bubble) {
    const auto it = std::find(list.begin(), list.end(), bubble);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

// Shuffles from the back: each slot i swaps with a random slot up to i, itself included. Lists of
// no or one cell are left alone.
void shuffle(std::vector<Grid2D>& cells) {
    for (int i = static_cast<int>(cells.size()) - 1; i > 0; --i) {
        const int j = randomIndex(i + 1);
        std::swap(cells[static_cast<size_t>(i)], cells[static_cast<size_t>(j)]);
    }
}

}  // namespace

void GameModel::doWork() {
    // The index moves on only when a chomper stays, because an erase shifts the next one into slot
    // i.
    for (size_t i = 0; i < eatBubbles.size();) {
        Bubble* chomper = eatBubbles[i];
        // clearError comes first, so doEat is not called on a chomper that is pooled or no longer
        // running.
        if (clearError(chomper) || chomper->doEat()) {
            eatBubbles.erase(eatBubbles.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // The flag is used up here, so the pause is taken only in a turn for which it was set.
    if (isEat) {
        isEat = false;
        doCallFunc([this] { wheelBubbleWork(); }, kAfterEating);
    } else {
        wheelBubbleWork();
    }
}

bool GameModel::clearError(const Bubble* bubble) const { return !bubble->isRunning() || bubble->isInPool(); }

// Puts a moved bubble into its new cell. gridMove_ is true just for the addBubbleToMap call, so it
// must be reset before any other change to the map.
void GameModel::enterMoved(Bubble* bubble, const Grid2D& cell) {
    // The cell's bubble is carried on by the walk, so it is not replaced (and given back) here.
    emptyGrid2dInMap(cell);
    gridMove_ = true;
    addBubbleToMap(bubble, cell, false);
    gridMove_ = false;
}

// Turns the ring of bubbles around each wheel, or around a group of touching wheels, by one cell.
// The walk starts left of the wheel and goes up-left, up-right, right and so on. Each cell
// receives what the cell before it held, until the start is filled by the last one. The shell step
// follows in every case; the result only tells whether a ring was turned.
bool GameModel::wheelBubbleWork() {
    if (wheelBubbles.empty()) {
        shellBubbleWork();
        return false;
    }
    GameManager* gm = manager();
    SoundManager::getInstance()->playSound(kWheelSound);
    bool turned = false;
    BubbleList worked;
    // A walk around a group of wheels visits each wheel's six sides at most once.
    const int wheelsOnBoard = static_cast<int>(std::count_if(allBubbles.begin(), allBubbles.end(),
                                                             [](const auto& e) { return e.second->isWheel(); }));
    // A lone wheel gets 6 * 2 + 6 = 18 steps and needs 6. The bound ends a walk that never comes
    // back to its start.
    const int maxSteps = 6 * (wheelsOnBoard + 1) + 6;
    for (Bubble* wheel : wheelBubbles) {
        // An earlier walk already went round this wheel as part of its group, and a second one
        // would turn the ring twice.
        if (wheel->getDetectMark()) continue;
        const Grid2D start = gm->findGrid2D(wheel->getGrid2D(), ZDirection::Left, 1);
        Bubble* carried = findBubbleFromMap(start);
        if (carried && carried->isWheel()) {
            // The wheel on its left turns the ring for both.
            turned = true;
            continue;
        }
        wheel->setDetectMark(true);
        worked.push_back(wheel);
        Bubble* current = wheel;
        int k = 1;
        for (int step = 0; step < maxSteps; ++step) {
            const Grid2D cell = gm->findGrid2D(current->getGrid2D(), static_cast<ZDirection>(k), 1);
            // Read before the cell is overwritten below, because x is what the next step carries
            // on.
            Bubble* x = findBubbleFromMap(cell);
            if (x && x->isWheel()) {
                if (!x->getDetectMark()) {
                    x->setDetectMark(true);
                    worked.push_back(x);
                }
                // The walk goes on around the wheel it met, one direction back. Meeting a wheel to
                // the right (k = 3) gives k = 2, the new wheel's up-right cell; its up-left cell
                // is the first wheel's up-right one, which is already filled.
                k = (k + 5) % 6;
                if (cell == start) break;
                current = x;
                continue;
            }
            if (carried) {
                // The link flag and the place in linkBubbles are given up together, so the two
                // stay in step.
                if (carried->getIsLink()) {
                    carried->setIsLink(false);
                    erase(linkBubbles, carried);
                }
                enterMoved(carried, cell);
                carried->moveToPosition(gm->convertToPosition(cell, false), 0.1f);
            } else {
                // A gap travels round the ring like a bubble: the cell after an empty one becomes
                // empty, and its own bubble is carried on.
                emptyGrid2dInMap(cell);
                statsTarget(cell, true);
            }
            if (cell == start) break;
            carried = x;
            k = (k + 1) % 6;
        }
        turned = true;
    }
    // worked holds every wheel marked above, so no mark is left over to make the next turn skip a
    // wheel.
    for (Bubble* w : worked) {
        w->doWork();
        w->setDetectMark(false);
    }
    if (turned) {
        doCallFunc([this] { shellBubbleWork(); }, kAfterWheels);
    } else {
        shellBubbleWork();
    }
    return turned;
}

void GameModel::shellBubbleWork() {
    bool changed = false;
    for (Bubble* b : activeBubbles) {
        Bubble* cover = b->getWhatOn();
        if (!cover) continue;
        if (cover->getType() == Bubble::Shell) {
            // Each turn flips the shell, so one opened now closes on the next turn unless
            // something else changes it.
            if (cover->getIsOpen()) {
                cover->doClose();
            } else {
                cover->doOpen();
            }
            changed = true;
        } else if (cover->getType() == Bubble::Arrow) {
            cover->doRotate(-1.0f);
            changed = true;
        }
    }
    // Turned rings may have cut bubbles off.
    if (!wheelBubbles.empty()) ++checkDrop;
    if (changed) {
        doCallFunc([this] { makeBubbleWork(); }, kAfterCovers);
    } else {
        makeBubbleWork();
    }
}

void GameModel::makeBubbleWork() {
    GameManager* gm = manager();
    if (!makeBubbles.empty()) SoundManager::getInstance()->playSound(kMakerSound);
    bool made = false;
    // Sparks land half a second after they are thrown, and only then do their bubbles enter the
    // map. Until then the map still shows the cells as empty, so this list is what keeps a later
    // maker off them.
    makerCells_.clear();
    for (Bubble* maker : makeBubbles) {
        if (!isInActiveBubbles(maker) || !maker->doWork()) continue;
        std::vector<Grid2D> cells = findAroundEmptyGrid2D(maker, kMakerRings);
        // Two makers never fill one cell: the cells taken this turn are out.
        cells.erase(std::remove_if(cells.begin(), cells.end(),
                                   [this](const Grid2D& c) {
                                       return std::find(makerCells_.begin(), makerCells_.end(), c) != makerCells_.end();
                                   }),
                    cells.end());
        shuffle(cells);
        // After the shuffle this keeps a random choice: three out of five free cells, or both when
        // there are only two.
        if (cells.size() > static_cast<size_t>(kCellsPerMaker)) cells.resize(kCellsPerMaker);
        for (const Grid2D& cell : cells) {
            makerCells_.push_back(cell);
            engine::ParticleSystem* spark = UITool::createPsq(kMakeWorkFile, false);
            if (!spark) continue;
            made = true;
            spark->setScale(0.2f);
            spark->setPosition(convertToNodeSpace(maker->getWorldPosition() + engine::Vec2(0.0f, 40.0f)));
            addChild(spark, kEffectZ);
            // The cell is converted through world coordinates into this node's space, because the
            // spark is a child of this node while it flies.
            const engine::Vec2 target = convertToNodeSpace(
                gm->convertToWorldPositionByBubbleParent(gm->convertToPosition(cell, false)));
            engine::Action* jump = engine::Sequence::create({
                engine::JumpTo::create(0.5f, target, 100.0f, 1),
                engine::CallFunc::create([this, spark, cell] {
                    if (!bubbleParent) return;
                    // The spark changes parent before its position is read, so the new bubble, a
                    // child of bubbleParent too, gets a position in the right space.
                    UITool::changeParent(spark, bubbleParent);
                    spark->setDuration(0.01f);
                    spark->setRemoveWhenFinished(true);
                    Bubble* b = GameManager::getInstance()->randomBubble();
                    // Without a bubble the cell simply stays empty.
                    if (!b) return;
                    addBubbleToMap(b, cell, false);
                    b->setPosition(spark->getPosition());
                    b->setScale(0.0f);
                    bubbleParent->addChild(b);
                    b->runAction(engine::ScaleTo::create(0.1f, 1.0f));
                }),
            });
            spark->runAction(engine::Spawn::create({jump, engine::ScaleTo::create(1.0f, 1.6f)}));
        }
    }
    // checkDrop is raised before the state changes, so the request for another drop check is
    // already in place when WorkDone is handled.
    auto finish = [this] {
        ++checkDrop;
        GameManager::getInstance()->setGameState(game::WorkDone);
    };
    if (made) {
        doCallFunc(finish, kAfterMaking);
    } else {
        finish();
    }
}

// Collects empty cells ring by ring, starting at the bubble's six neighbours. Only active bubbles
// carry the search outward, never empty cells, so with two rings a bubble surrounded by gaps
// yields at most six cells.
std::vector<Grid2D> GameModel::findAroundEmptyGrid2D(Bubble* bubble, int rings) {
    GameManager* gm = manager();
    std::vector<Grid2D> result;
    BubbleList ring{bubble};
    BubbleList marked{bubble};
    // Marking the start keeps its neighbours from adding it to the next ring.
    bubble->setDetectMark(true);
    for (int r = 0; r < rings; ++r) {
        BubbleList next;
        for (Bubble* b : ring) {
            for (int d = 0; d < 6; ++d) {
                const Grid2D cell = gm->findGrid2D(b->getGrid2D(), static_cast<ZDirection>(d), 1);
                if (gm->isInvalidGrid2D(cell)) continue;
                Bubble* x = findBubbleFromMap(cell);
                if (!x) {
                    // One gap can border several bubbles of a ring, so it is listed only once.
                    if (std::find(result.begin(), result.end(), cell) == result.end()) result.push_back(cell);
                } else if (!x->getDetectMark() && isInActiveBubbles(x)) {
                    x->setDetectMark(true);
                    next.push_back(x);
                    marked.push_back(x);
                }
            }
        }
        ring.swap(next);
    }
    // The wheels' walk uses the same marks, so all of them must be cleared before returning.
    for (Bubble* b : marked) b->setDetectMark(false);
    return result;
}

// Puts the bubble into the cell and hands back the one that was there, which the caller must place
// or release. A null bubble just empties the cell. The old bubble is looked up first because
// enterMoved clears the entry.
Bubble* GameModel::moveBubble(Bubble* bubble, const Grid2D& cell) {
    Bubble* was = findBubbleFromMap(cell);
    if (!bubble) {
        emptyGrid2dInMap(cell);
        return was;
    }
    enterMoved(bubble, cell);
    bubble->moveToGrid2D(cell, 0.1f);
    return was;
}

}  // namespace quorvane
