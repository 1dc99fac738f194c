// The board layer: life cycle, input, the shot's release, the launcher swap, props, revive
// and the ends of a level.
#include "game/game_model.h"

#include <algorithm>
#include <new>

#include "core/app_service.h"
#include "core/root_object.h"
#include "engine/actions.h"
#include "engine/skeletal_armature.h"
#include "game/box2d_layer.h"
#include "game/bubble.h"
#include "game/cat.h"
#include "game/devil.h"
#include "game/emitter.h"
#include "game/game_manager.h"
#include "game/help_elf.h"
#include "scene/guide_manager.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {

GameManager* manager() { return GameManager::getInstance(); }

// Disposed first: the removal may be its last reference.
void disposeDisplay(engine::skeletal::ArmatureDisplay* display) {
    display->dispose();
    display->removeFromParentAndCleanup(true);
}

}  // namespace

GameModel* GameModel::create() {
    auto* model = new (std::nothrow) GameModel();
    // The model is autoreleased, so the caller must add it to a node or retain it to keep it. If
    // init fails it is deleted here and the caller gets null.
    if (model && model->init()) {
        model->autorelease();
        return model;
    }
    delete model;
    return nullptr;
}

// Construction shares onClear, so a new field that needs a starting value belongs there.
GameModel::GameModel() { onClear(true); }

GameModel::~GameModel() = default;

bool GameModel::init() {
    setTouchEnabled(true);
    setSwallowsTouches(true);
    setName("GameModel");
    return engine::Layer::init();
}

// This only forgets pointers; it returns no bubble and releases no display. On a board in use
// doClear has to come first, or those objects are lost. The argument has no effect.
void GameModel::onClear(bool) {
    touch.reset();
    cat = nullptr;
    emitter = nullptr;
    helpElf = nullptr;
    devil = nullptr;
    bubbleParent = nullptr;
    box2dLayer = nullptr;
    spriteBubble = nullptr;
    comboTime = 0.0f;
    doubleCount = 0;
    speeding = false;
    rotateDegrees = 0.0f;
    checkDrop = 0;
    isChanging = false;
    rotating = false;
    adjustParent = false;
    shooting = false;
    isEat = false;
    lowestY = -1;
    combo = 0;
    topLine = nullptr;
}

void GameModel::onEnter() { engine::Layer::onEnter(); }

void GameModel::onEnterTransitionDidFinish() { engine::Layer::onEnterTransitionDidFinish(); }

void GameModel::onExit() {
    engine::Layer::onExit();
    // Leaving the scene empties the board, so entering it again finds no bubbles from before.
    doClear();
}

// --- life cycle -----------------------------------------------------------------------------

void GameModel::doClear() {
    if (topLine) {
        disposeDisplay(topLine);
        // Cleared at once, so that a second doClear does not dispose the same display again.
        topLine = nullptr;
    }
    if (devil) devil->doClear();
    clearBubbles();
    // A pooled node still on the board goes back with it (score numbers and banners go with
    // clearBubbles): a bubble that no list holds any more would be lost to its pool.
    for (engine::Node* holder : {static_cast<engine::Node*>(this), bubbleParent}) {
        if (!holder) continue;
        // The children are copied, because returning one to its pool can detach it and change the
        // list being walked.
        const std::vector<engine::Node*> children = holder->getChildren();
        for (engine::Node* child : children) {
            if (auto* pooled = dynamic_cast<RootObject*>(child)) {
                // A return may already have sent this node back along with another, and a node
                // must not enter its pool twice.
                if (!pooled->isInPool()) pooled->returnToPool();
            }
        }
    }
}

void GameModel::returnAll(BubbleList& list) {
    // Emptied first: a bubble's reset may reach back into the board.
    BubbleList bubbles;
    // Whatever a reset adds to the list during the loop stays in the list and is not returned by
    // this pass.
    bubbles.swap(list);
    for (Bubble* b : bubbles) b->returnToPool();
}

void GameModel::clearBubbles() {
    std::vector<engine::skeletal::ArmatureDisplay*> displays;
    // Taken out of the member first, so a removeAnim that arrives during disposal finds nothing
    // and cannot release a display a second time.
    displays.swap(anims);
    for (engine::skeletal::ArmatureDisplay* display : displays) {
        disposeDisplay(display);
        // Gives up the reference that addAnim took. It comes last, since the display may be gone
        // afterwards.
        display->release();
    }
    // These lists and maps are emptied without returning their bubbles. The grid and the lists
    // further down do that, and returning a bubble from both places would pool it twice.
    eatBubbles.clear();
    activeBubbles.clear();
    wheelBubbles.clear();
    linkBubbles.clear();
    makeBubbles.clear();
    witchBubbles.clear();
    for (auto& entry : animalMap) entry.second.clear();
    animalMap.clear();
    for (auto& entry : devilMap) entry.second.clear();
    devilMap.clear();
    // The grid's bubbles go back last child first, so that each leaves the board node at once:
    // the tear-down is linear in the cells. The map keeps its array for the next level.
    BubbleList grid;
    grid.reserve(allBubbles.size());
    if (bubbleParent) {
        const std::vector<engine::Node*>& children = bubbleParent->getChildren();
        // Bubbles are only collected in this loop and returned later, so the child list, held by
        // reference, does not change under the iterator.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            auto* b = dynamic_cast<Bubble*>(*it);
            // A child counts only if the map holds this very bubble under its own cell; other
            // children are left to the steps below.
            if (b && allBubbles.at(b->getGrid2D()) == b) grid.push_back(b);
        }
    }
    if (grid.size() != allBubbles.size()) {
        // Some are held elsewhere: all of them, in the map's order.
        grid.clear();
        for (const auto& entry : allBubbles) grid.push_back(entry.second);
    }
    // The map is emptied before any bubble goes back, so a reset that looks at the board finds no
    // neighbours that are already in the pool.
    allBubbles.clear();
    returnAll(grid);
    returnAll(starBubbles);
    returnAll(topBubbles);
    returnAll(dockBubbles);
    returnAll(popBubbles);
    returnAll(dropBubbles);
    returnAll(delayPopBubbles);
    returnAll(flyBubbles);
    returnAll(runBubbles);
    returnAll(copyBubbles);
    // Emptying this list also cancels the delayed halves of shootBubble and reviveGame, which do
    // nothing when their bubble is no longer in it.
    returnAll(pending_);
    returnEffects();
    activeChanged();
}

// Resets the state of one attempt only. Unlike onClear it keeps the pointers to the cat, launcher,
// devil and layers, which live on into the next attempt.
void GameModel::resetData() {
    spriteBubble = nullptr;
    touch.reset();
    isEat = false;
    comboTime = 0.0f;
    doubleCount = 0;
    speeding = false;
    rotateDegrees = 0.0f;
    checkDrop = 0;
    lowestY = -1;
    combo = 0;
    isChanging = false;
    rotating = false;
    adjustParent = false;
    shooting = false;
}

void GameModel::onReset() {
    if (topLine) topLine->setVisible(false);
    resetData();
    if (box2dLayer) box2dLayer->resetGame();
    clearBubbles();
    if (devil) {
        // A flight still under way must not end a turn of the next attempt.
        devil->stopAllActions();
        // Parked far outside the screen until it is placed again.
        devil->setPosition(engine::Vec2(-1000.0f, -1000.0f));
    }
    if (emitter) emitter->onReset();
    if (cat) cat->onReset();
    if (helpElf) helpElf->reset(true);
    if (emitter) emitter->onReset();
    if (devil) devil->onReset();
}

void GameModel::onReplay() { runAction(engine::MoveBy::create(0.5f, engine::Vec2(0.0f, 300.0f))); }

// --- input ------------------------------------------------------------------------------------

void GameModel::touchAimed(const engine::Vec2& location) {
    if (cat) cat->rotateLine(location);
}

bool GameModel::onTouchBegan(engine::Touch* t, engine::Event*) {
    if (cat && manager()->isGaming()) {
        manager()->changeGameTopOpacity(false);
        // A copy of the touch is stored, because onTouchEnded shoots at the last stored location
        // rather than at its own argument. An empty value means that no aim is under way.
        touch = *t;
        touchAimed(t->getLocation());
        return true;
    }
    touch.reset();
    return false;
}

void GameModel::onTouchMoved(engine::Touch* t, engine::Event*) {
    // While a guide runs, moves are ignored, so the shot goes to the point where the touch began.
    if (isGuiding(-1) || !cat) return;
    if (!manager()->isGaming()) return;
    touch = *t;
    touchAimed(t->getLocation());
}

void GameModel::onTouchEnded(engine::Touch*, engine::Event*) {
    // A touch that began outside play left nothing stored, so releasing it fires nothing even if
    // play has started meanwhile.
    if (cat && touch && manager()->isGaming()) {
        Bubble* shot = cat->shootBubble(touch->getLocation());
        manager()->changeGameTopOpacity(true);
        if (shot) {
            // Pairs of guide id and step that a fired shot completes. The loop stops at the first
            // match, so one shot moves the guide on by at most one step.
            static const int kShotSteps[][2] = {{2, 1}, {2, 3}, {1, 2}, {3, 2}, {4, 2}, {5, 2}};
            for (const auto& step : kShotSteps) {
                if (clickGuide(step[0], step[1])) {
                    guideStep();
                    break;
                }
            }
            shootBubble(shot, false);
        }
    }
    touch.reset();
}

// --- the tutorial guide --------------------------------------------------------------------

bool GameModel::isGuiding(int id) const {
    const GuideManager* guides = GuideManager::getInstance();
    return guides && guides->isGuiding(id);
}

bool GameModel::clickGuide(int id, int step) const {
    const GuideManager* guides = GuideManager::getInstance();
    return guides && guides->clickGuide(id, step);
}

void GameModel::guideStep() {
    // The board's guided actions continue nothing when a hiding step closes the overlay.
    if (GuideManager* guides = GuideManager::getInstance()) guides->onStep([] {});
}

bool GameModel::isCanTouch() const { return manager()->isGaming() && !isChanging && !rotating; }

void GameModel::onEmitterTouch(engine::ui::Widget* widget, engine::ui::Widget::TouchEventType type) {
    if (!manager()->isGaming() || isChanging || rotating || !widget) return;
    using Type = engine::ui::Widget::TouchEventType;
    // Began and Cancelled only change how the button looks; the swap waits for a touch that ends
    // on it.
    if (type == Type::Began) UITool::onTouchDown(widget);
    if (type == Type::Cancelled) UITool::onTouchUp(widget);
    if (type != Type::Ended) return;
    UITool::onTouchUp(widget);
    const std::string& name = widget->getName();
    if (name != "Emitter" && name != "Emitter2") return;
    // The swap runs inside the argument, and its result picks the sound: 27 when the bubbles trade
    // places, 0 when it was refused.
    SoundManager::getInstance()->playSound(swapBubble(0.3f) ? 27 : 0);
    // The guide counts the tap itself, whether or not the swap went through.
    if (clickGuide(1, -1)) guideStep();
}

// --- shots and the launcher ---------------------------------------------------------------

void GameModel::shootBubble(Bubble* b, bool) {
    if (!b) return;
    b->setScale(0.9f, 1.1f);
    b->setLocalZOrder(50000);
    // The state leaves play at once, which blocks further touches and swaps during the 0.18
    // seconds before the flight starts.
    manager()->setGameState(game::Shooting);
    UITool::changeParent(b, this);
    b->addTailing();
    // Until it joins the shots in flight the board keeps it, so a board cleared in between
    // still gives it back.
    pending_.push_back(b);
    doCallFunc(
        [this, b] {
            const auto held = std::find(pending_.begin(), pending_.end(), b);
            // The board was cleared during the delay and the bubble has gone back to its pool, so
            // it must not be touched.
            if (held == pending_.end()) return;
            pending_.erase(held);
            SoundManager::getInstance()->playSound(23);
            manager()->setGameState(game::Flying);
            // The shot is paid for only when the flight starts; a board cleared before that costs
            // none.
            manager()->useShoot(1);
            shooting = true;
            addBubbleToVector(b, runBubbles);
        },
        0.18f);
}

void GameModel::takeShotBubble() {
    // The launcher lets go of the bubble it hands out: only a cat can take it.
    if (!emitter || !cat) return;
    Bubble* next = emitter->takeBubble();
    // With nothing to hand out the game state stays as it is.
    if (!next) return;
    // Ready is set by the cat's callback, not here, so swapBubble refuses until the bubble has
    // been taken.
    cat->takeBubble(next, [] { GameManager::getInstance()->setGameState(game::Ready); });
}

void GameModel::initShootBubble() {
    GameInfo& info = manager()->gameInfo;
    if (info.add_five) {
        // useItem has to run while the flag is still set, since it refuses an AddFive that is not
        // chosen for the level. Clearing the flag afterwards makes the next call skip this branch
        // and load a shot.
        manager()->useItem(AddFive);
        info.add_five = false;
        ++info.add_five_used;
        reviveGame(5);
        // No bubble is taken yet: reviveGame itself sets LoadShot once its own delays are over.
        return;
    }
    if (manager()->lessThanTowTypes() && emitter) emitter->doChange();
    takeShotBubble();
    if (isGuiding(2) && clickGuide(2, 2)) guideStep();
}

bool GameModel::swapBubble(float seconds) {
    if (manager()->getGameState() != game::Ready || !emitter || !emitter->getBubbleOne()) return false;
    if (cat && cat->isUsingProp()) {
        // While a prop is armed, the tap puts it back instead of swapping. The result is still
        // false, since no bubbles traded places.
        manager()->giveupProp(cat->getUseProp());
        return false;
    }
    // The two bubbles trade places: without one in the cat's paws there is nothing to trade.
    if (!cat || !cat->getBubble()) return false;
    manager()->setGameState(game::Swapping);
    // Both pointers are read before either side swaps, because the first swap may change what the
    // other getter would return.
    Bubble* fromLauncher = emitter->getBubbleOne();
    Bubble* fromCat = cat->getBubble();
    cat->swapBubble(fromLauncher, seconds);
    emitter->swapBubble(fromCat, seconds);
    // The state stays Swapping for as long as the movement lasts, so a second tap cannot start
    // another swap halfway.
    doCallFunc([] { GameManager::getInstance()->setGameState(game::Ready); }, seconds);
    return true;
}

void GameModel::hideEmitter() {
    if (!emitter) return;
    emitter->stopAllActions();
    // The callback captures the launcher itself, so it does not depend on the member, which
    // onClear sets to null.
    Emitter* launcher = emitter;
    UITool::playAnimation(
        Emitter::kLayout, "exit", launcher, [launcher] { launcher->setVisible(false); }, false);
}

void GameModel::updateShoot(int shown) {
    if (emitter) emitter->updateShoot(shown);
    if (cat) cat->updateShoot(shown);
}

// --- props, revive and ends -----------------------------------------------------------------

bool GameModel::preuseProp(ItemID id) {
    if (cat && cat->isUsingProp()) {
        // Asking for a prop while one is armed gives it up rather than arming another.
        manager()->giveupProp(id);
        return false;
    }
    // The cat's bubble goes back to the launcher; with none in its paws (still jumping in)
    // it could not.
    if (!cat || !emitter || !cat->getBubble()) return false;
    manager()->setGameState(game::PropArmed);
    // shootBubble takes one shot for each bubble released, so one is added up front to both counts
    // and the prop shot costs the player nothing.
    manager()->supplyShoot(1);
    manager()->supplyVirtualShoot(1);
    // The launcher gets the bubble back before the cat forgets it; in the other order the pointer
    // would already be null.
    emitter->recycleBubble(cat->getBubble(), 0.3f);
    cat->setBubble(nullptr);
    cat->preuseProp(id, 0.3f);
    doCallFunc([] { GameManager::getInstance()->setGameState(game::Ready); }, 0.3f);
    return true;
}

bool GameModel::giveupProp(ItemID id) {
    const bool gaveUp = cat && cat->giveupProp(id);
    // Only a prop that was really given up leads to a new load. The cat's own bubble went back to
    // the launcher in preuseProp, so it needs one again.
    if (gaveUp) manager()->setGameState(game::LoadShot, 0.2f);
    return gaveUp;
}

void GameModel::reviveGame(int shots) {
    Bubble* adder = RootObject::borrowObject<Bubble>();
    // Without a bubble to borrow, no shots are added and the state does not change.
    if (!adder) return;
    adder->init(Bubble::Add, false);
    adder->setPosition(AppService::getInstance()->fitXY(405.0f, 720.0f));
    addChild(adder, 80000);
    adder->initAdd(shots);
    if (cat) cat->playIdle(false);
    // Held here during the delay, as in shootBubble, so that a board cleared meanwhile can still
    // return it.
    pending_.push_back(adder);
    doCallFunc(
        [this, adder] {
            const auto held = std::find(pending_.begin(), pending_.end(), adder);
            if (held == pending_.end()) return;
            pending_.erase(held);
            addBubbleToPopVector(adder);
            // Loading waits one second from the moment the bubble joins the popping ones, about
            // 1.2 seconds after the call.
            doCallFunc([] { GameManager::getInstance()->setGameState(game::LoadShot); }, 1.0f);
        },
        0.2f);
}

void GameModel::initWinAni() {
    SoundManager::getInstance()->playSound(26);
    if (cat) cat->playHappy();
}

void GameModel::gotoFailed() {
    if (cat) cat->playCry();
}

void GameModel::autoShootBubble() {
    // The level is won only once the physics layer is empty. Until then a call changes nothing, so
    // it has to be made again later.
    if (box2dLayer && box2dLayer->isEmpty()) manager()->setGameState(game::Won);
}

void GameModel::initCat() {
    // What is created here is the help elf, once per board. onReset keeps and resets it, so later
    // calls return at once.
    if (helpElf) return;
    helpElf = HelpElf::create();
    if (!helpElf) return;
    helpElf->initHelpElf();
    addChild(helpElf, 45000);
}

void GameModel::doCallFunc(std::function<void()> call, float delay) {
    UITool::doCallFunc(this, std::move(call), delay);
}

// --- effects --------------------------------------------------------------------------------

void GameModel::addAnim(engine::skeletal::ArmatureDisplay* display) {
    // A display already in the list is not retained again: each entry stands for exactly one
    // reference, which removeAnim or clearBubbles gives back.
    if (!display || std::find(anims.begin(), anims.end(), display) != anims.end()) return;
    display->retain();
    anims.push_back(display);
}

void GameModel::removeAnim(engine::skeletal::ArmatureDisplay* display) {
    const auto it = std::find(anims.begin(), anims.end(), display);
    // A display that is not in the list may have been disposed by clearBubbles already, so it is
    // left alone.
    if (it == anims.end()) return;
    // Taken off the list before disposal, so a nested call for the same display stops at the test
    // above.
    anims.erase(it);
    disposeDisplay(display);
    display->release();
}

}  // namespace quorvane
