#pragma once

#include <functional>
#include <map>
#include <string>
#include <optional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "data/storage_types.h"
#include "engine/event.h"
#include "engine/scene.h"
#include "engine/widget.h"
#include "game/cell_index.h"
#include "game/cell_map.h"
#include "game/game_types.h"
#include "game/grid2d.h"
#include "game/property.h"

namespace engine {
class IntervalAction;
class ParticleSystem;
}
namespace engine::skeletal {
class ArmatureDisplay;
}

namespace quorvane {

class Bubble;
class Box2dLayer;
class Cat;
class Devil;
class Emitter;
class HelpElf;

// The devil's visiting order: lower rows first, then left to right within a row.
bool cmp(const Bubble* a, const Bubble* b);

// The board of a level: a layer of the in-level display that holds the grid bubbles under
// one movable node (`bubbleParent`), the lists the per-frame passes work on, the cell map,
// the actors (cat, launcher, devil) and the falling-bubble layer. The game manager drives it
// through the game states; the board turns touches into aiming and shooting.
//
// Ownership: the board gives back to their pools the bubbles of `allBubbles`, `starBubbles`,
// `topBubbles`, `dockBubbles`, `popBubbles`, `delayPopBubbles`, `dropBubbles`, `flyBubbles`,
// `runBubbles` and `copyBubbles`; the other lists and maps only name bubbles of the grid.
// `activeBubbles` and the cell map change only through the board's own operations, which keep
// the collision index in step (see CellIndex).
class GameModel : public engine::Layer {
public:
    using BubbleMap = CellMap;  // column first, then row
    using BubbleList = std::vector<Bubble*>;
    using CoverMap = std::map<Bubble*, BubbleList>;

    static GameModel* create();
    ~GameModel() override;
    bool init() override;

    QUORVANE_PROPERTY(Cat*, cat, Cat)
    QUORVANE_PROPERTY(Emitter*, emitter, Emitter)
    QUORVANE_PROPERTY(HelpElf*, helpElf, HelpElf)
    QUORVANE_PROPERTY(Devil*, devil, Devil)
    QUORVANE_PROPERTY(bool, isChanging, IsChanging)
    QUORVANE_PROPERTY(int, checkDrop, CheckDrop)
    QUORVANE_PROPERTY(bool, adjustParent, AdjustParent)
    QUORVANE_PROPERTY(bool, shooting, Shooting)
    QUORVANE_PROPERTY(bool, isEat, IsEat)

public:
    // Forgets the actors, nodes and play values; touches no bubble.
    virtual void onClear(bool first);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // --- life cycle ---------------------------------------------------------------------
    // The level's end: the ceiling line, the board's effects, the devil and every bubble.
    void doClear();
    // Empties everything that holds bubbles, each pooled bubble given back once.
    void clearBubbles();
    void resetData();
    // A restart or the score tally: play values, physics, bubbles and actors reset.
    virtual void onReset();
    virtual void onRetry() {}
    virtual void onReplay();
    void clearBaseData() {}
    void updateHot(bool) {}

    // --- the game states' entry points --------------------------------------------------
    virtual void onInit();                           // 0: fill the board and slide it in
    virtual void initBox2dLayer();                   // 2: the falling-bubble layer
    virtual void initCat();                          // 3: the help elf
    virtual void initShootBubble();                  // 4: load the next shot
    virtual void doAdjustBubbleParent(float speed);  // 5, 20: move to the lowest row
    virtual void initEmitter();                      // 6: the launcher
    virtual void useLevelProp() {}                   // 8: nothing to do
    virtual void initDevil();                        // 10: place the devil
    // 11 on witch levels: true when the devil flies on to a witch.
    virtual bool flyDevil();
    virtual void doWork();                           // 29: the work cycle after a shot
    virtual void gotoWinAni();                       // 44: the win sequence
    virtual void dropAllBubbles();                   // 45: drop the whole board
    // Whether running out of shots is a real failure; always so.
    virtual bool realFailed() { return true; }

    // --- the end of a level ---------------------------------------------------------------
    // The board's part of recording a win: the goal stars go, the board slides down.
    virtual void gotoSuc();
    // What the win animation waits before the score tally, in seconds (set by gotoWinAni).
    float getWinWait() const { return winWait_; }
    void statsScore();
    void replayGame();
    // n steps from the cell in a direction (column, row steps of the fixed table); any other
    // direction answers the cell.
    Grid2D getGrid2D(const Grid2D& cell, ZDirection d, int n) const;
    void startComboTimer(float seconds) { comboTime = seconds; }
    bool useProp(ItemID) { return false; }
    void doCompleteTarget() {}
    void updateShootText(const std::string&) {}

    // --- input --------------------------------------------------------------------------
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    bool isCanTouch() const;
    // The launcher's tap handler: a tap on "Emitter" or "Emitter2" swaps.
    void onEmitterTouch(engine::ui::Widget* widget, engine::ui::Widget::TouchEventType type);

    // --- shots and the launcher ---------------------------------------------------------
    void shootBubble(Bubble* bubble, bool);
    bool swapBubble(float seconds);
    bool canChangeShoot() const { return true; }
    void hideEmitter();
    void updateShoot(int shown);

    // --- props, revive and ends ---------------------------------------------------------
    bool preuseProp(ItemID id);
    bool giveupProp(ItemID id);
    void reviveGame(int shots);
    virtual void initWinAni();
    virtual void gotoFailed();
    void autoShootBubble();

    // --- building the board -------------------------------------------------------------
    void initBubbles();
    void initOtherBubbles();
    void initLead();
    void initStarBubble();
    void initTopBubble();
    void addBubbleToAnimalMap(Bubble* cover, Bubble* bubble);
    void addBubbleToDevilMap(Bubble* cover, Bubble* bubble);
    void changeWitchColor(Bubble* cover);
    void doCallFunc(std::function<void()> call, float delay);

    // --- cell map and lists -------------------------------------------------------------
    void addBubbleToMap(Bubble* bubble, const Grid2D& cell, bool init);
    Bubble* findBubbleFromMap(int x, int y) const { return allBubbles.at(x, y); }
    Bubble* findBubbleFromMap(const Grid2D& cell) const { return findBubbleFromMap(cell.x, cell.y); }
    // The bubble n steps from the cell in direction d; a direction outside 0 to 5 looks up the
    // cell itself.
    Bubble* findBubbleFromMap(const Grid2D& cell, ZDirection d, int n) const;
    // Erases the entry and leaves `it` on the next one.
    void removeBubbleFromMap(BubbleMap::iterator& it);
    // Erases b's own entry (only when it holds b) and takes b out of the active list.
    void removeBubbleFromMap(Bubble* bubble);
    void removeBubbleFromMap(const Grid2D& cell);
    void removeBubbleFromMapToVector(Bubble* bubble, BubbleList& list, bool remove);
    void emptyGrid2dInMap(const Grid2D& cell);
    // Appends b unless it is idle in its pool or already listed.
    bool addBubbleToVector(Bubble* bubble, BubbleList& list);
    void removeBubbleFromVector(Bubble* bubble, BubbleList& list);
    void addLinkBubble(Bubble* bubble);
    void markLinkBubble(Bubble* bubble);
    void removeBubbleAllReference(Bubble* bubble);
    void addRunBubbleToMap(Bubble* bubble, const Grid2D& cell);
    bool isInActiveBubbles(const Bubble* bubble) const;
    void addBubbleToBox2D(Bubble* bubble, const engine::Vec2& position);
    // The active list rebuilt from the cell map, with the wheel and maker lists and the
    // colours left on the board.
    void updateActiveBubbles();

    // --- board movement -----------------------------------------------------------------
    void speedMoveBubble();
    void changeLowestY(int y) { lowestY = y; }
    void updateLowestY(int y) {
        if (y != lowestY) lowestY = y;
    }

    // --- effects --------------------------------------------------------------------------
    void addAnim(engine::skeletal::ArmatureDisplay* display);
    void removeAnim(engine::skeletal::ArmatureDisplay* display);

    // --- what the shot's cycle fills in -----------------------------------------------
    // The per-frame tick: the cat, the passes of a shot's cycle in their fixed order, the
    // physics step and the game-state hand-offs.
    virtual void onUpdate(float dt);
    // A bubble's goal as it enters or leaves the grid (star and sprite levels).
    virtual void statsTarget(Bubble* bubble, bool removed);
    // Starts a bubble's pop animation, sound and effect; the pop pass finishes it.
    virtual void addBubbleToPopVector(Bubble* bubble);

    // --- dropping ------------------------------------------------------------------------
    // None of the six neighbouring cells holds a bubble.
    bool isAroundEmpty(const Bubble* bubble) const;
    // The elf's freeing effect.
    void playFlowerEft(Bubble* bubble);
    void addBubbleToDropVector(Bubble* bubble, float delay, bool remove);
    void removeAnimalBubble(Bubble* cover);

    // --- arrows and fireflies -------------------------------------------------------------
    // A ready arrow shoots along its direction.
    void doArrowWork(Bubble* arrow);
    // A ready firefly flies at a random bubble and pops its colour group; its target or null.
    Bubble* doFireflyWork(Bubble* firefly);
    void addBubbleToFlyVector(Bubble* bubble, engine::Node* node);

    // --- the work cycle -----------------------------------------------------------------
    bool wheelBubbleWork();
    void shellBubbleWork();
    void makeBubbleWork();
    // The free cells next to the bubble and next to its active neighbours, out to `rings`.
    std::vector<Grid2D> findAroundEmptyGrid2D(Bubble* bubble, int rings);
    void doChomperWork() {}
    // The bubble is no longer running or is back in its pool.
    bool clearError(const Bubble* bubble) const;
    Bubble* moveBubble(Bubble* bubble, const Grid2D& cell);

    // --- goals ----------------------------------------------------------------------------
    // The goal of a cell that the wheel work empties.
    void statsTarget(const Grid2D& cell, bool removed);
    // A revealed star flies to the goal icon.
    void flyTarget(const engine::Vec2& position);
    Bubble* findStarBubble(const Grid2D& cell) const;
    void updateTopBubble();

    // --- witch and devil ------------------------------------------------------------------
    // The witch and the bubbles it claims pop after `delay`.
    void popDevilReference(Bubble* witchCover, const BubbleList& unused, float delay);
    Bubble* getFlyTo() const;
    void removeDevilBubble(Bubble* witchCover);
    static engine::IntervalAction* createBezier(const engine::Vec2& from, const engine::Vec2& to, float duration,
                                                float unused, float angle);

    // --- what the game manager and the tests read ------------------------------------
    const BubbleList& getActiveBubbles() const { return activeBubbles; }
    const BubbleList& getTopBubbles() const { return topBubbles; }
    const BubbleList& getStarBubbles() const { return starBubbles; }
    const BubbleList& getRunBubbles() const { return runBubbles; }
    const BubbleList& getLinkBubbles() const { return linkBubbles; }
    const BubbleList& getPopBubbles() const { return popBubbles; }
    const BubbleList& getWitchBubbles() const { return witchBubbles; }
    const CoverMap& getAnimalMap() const { return animalMap; }
    const CoverMap& getDevilMap() const { return devilMap; }
    const BubbleMap& getAllBubbles() const { return allBubbles; }
    const BubbleList& getDropBubbles() const { return dropBubbles; }
    const BubbleList& getFlyBubbles() const { return flyBubbles; }
    const BubbleList& getDelayPopBubbles() const { return delayPopBubbles; }
    const BubbleList& getDockBubbles() const { return dockBubbles; }
    const BubbleList& getWheelBubbles() const { return wheelBubbles; }
    const BubbleList& getMakeBubbles() const { return makeBubbles; }
    const BubbleList& getEatBubbles() const { return eatBubbles; }
    // The node that holds the grid bubbles; null until the board is built.
    engine::Node* getBubbleParent() const { return bubbleParent; }
    Box2dLayer* getBox2dLayer() const { return box2dLayer; }
    engine::skeletal::ArmatureDisplay* getTopLine() const { return topLine; }
    Bubble* getSpriteBubble() const { return spriteBubble; }
    int getLowestY() const { return lowestY; }
    bool hasTouch() const { return touch.has_value(); }

    // The active bubbles whose circle touches the shot's, in the active list's order: the
    // same answer as a scan of the whole list, looking only at the cells near the shot.
    void findActiveCollisions(const Bubble* shot, bool skipBreakable, BubbleList& hits);
    // The same with the shot's world centre and the board node's transform already known.
    void findActiveCollisions(const engine::Vec2& centre, float radius, const engine::Affine& boardToWorld,
                              bool skipBreakable, BubbleList& hits);
    // The same with the inverse transform known too.
    void findActiveCollisions(const engine::Vec2& centre, float radius, const engine::Affine& boardToWorld,
                              const engine::Affine& worldToBoard, bool skipBreakable, BubbleList& hits);

    // --- the shot's cycle: flight ----------------------------------------------------------
    // Each shot in flight takes up to three collision-checked steps; contacts dock or pop it.
    void onRunUpdate(float dt);
    // 0 still flying, Bubble::Pop a stopped fire ball, Bubble::Dock the shot docks.
    int runBubbleLogic(Bubble* shot, IntersectInfo* info, float dt);
    int doFireCollision(Bubble* shot, const BubbleList& hits);
    int doNormalCollision(Bubble* shot, const BubbleList& hits);
    int doIceCollision(Bubble* shot, const BubbleList& hits);
    void shakeAround(Bubble* centre, int rings);
    // Ring k of the active bubbles around the centre (ring 0 the centre); detect marks are
    // left set for the caller to clear.
    std::map<int, BubbleList> findAroundBubblesMap(Bubble* centre, int rings);
    void rotateBubbleParent();
    void countRotateDegrees(Bubble* shot);
    void popOutOfGameRectBubbles();
    float getRotateDegrees() const { return rotateDegrees; }
    bool isRotating() const { return rotating; }

    // --- docking and matching ---------------------------------------------------------------
    void onDockUpdate(float dt);
    // Bubble::Pop, Eaten, Dock, Infect or DelayPop-kind outcome codes (6, 15, 17, 18, 20).
    int handleDockAroundBubbles(Bubble* shot);
    bool handleRainbowDockAroundBubbles(Bubble* rainbow);
    int clearLightAround(Bubble* light);
    bool clearSameBubbles(Bubble* bubble, bool forced, bool rainbow);
    // The colour group of a seed, wave by wave, every member pop-marked with its wave.
    BubbleList findAroundSameBubbles(Bubble* seed);
    void findAroundSameBubbles(Bubble* bubble, BubbleList& out);
    void findAroundSameBubbles(BubbleList& list);
    Bubble* findActiveBubbleFromMap(const Grid2D& cell, ZDirection d, int distance);
    // The active bubbles of the six neighbouring cells, in direction order.
    BubbleList findAroundBubbles(const Grid2D& cell) const;
    BubbleList findAroundBubbles(const Bubble* bubble) const;
    BubbleList findNormalActiveBubbles() const;

    // --- popping and specials ------------------------------------------------------------
    // Schedules a pop after `delay` seconds; the entry of every pop rule.
    void addBubbleToDelayPopVector(Bubble* bubble, float delay, bool popMark, bool removeCover);
    void onDelayPopUpdate(float dt);
    void onPopUpdate(float dt);
    void doRemoveOn(Bubble* bubble);
    void playPopSound(const Bubble* bubble);
    void playEffect(const std::string& name, Bubble* bubble);
    void playPopEffect(Bubble* bubble);
    void doPopBomb(Bubble* bubble);
    void doPopMissile(Bubble* bubble);
    void doAddBubbleEffect(const engine::Vec2& world, int shots);
    void handlePopAroundBubbles(Bubble* bubble);
    void onCopyUpdate(float dt);
    bool clearCopySameBubbles(Bubble* bubble);
    void popLine(Bubble* bubble);
    void frozenBubbles(Bubble* bubble, BubbleList& list);
    void popBubble(Bubble*) {}
    void returnBubble(Bubble*) {}

    // --- scoring and combo ----------------------------------------------------------------
    void countScore(Bubble* bubble);
    // The combo step: a hit shows its praise at `matched`; null is a miss.
    void updateCombo(Bubble* matched);
    bool isDoubleTime() const { return doubleCount > 4; }
    int getCombo() const { return combo; }
    int getDoubleCount() const { return doubleCount; }
    float getComboTime() const { return comboTime; }

    // --- settling --------------------------------------------------------------------------
    void changeToPlay();
    bool isNeedCheckDrop() const { return checkDrop > 0; }
    void markCheckDrop(int n) { checkDrop += n; }
    bool isAllVectorEmpty() const;
    void onWinUpdate(float) {}

    // --- board effects ----------------------------------------------------------------------
    void addParticle(const rapidjson::Value& entry, Bubble* bubble, int z);
    void addDragonAnim(const std::string& name, const rapidjson::Value& entry, Bubble* bubble, int z);
    void addPrefabsEft(const std::string& name, const rapidjson::Value& entry, Bubble* bubble, int z = 70000);
    void addMissileFx(const engine::Vec2& start, const engine::Vec2& offset);
    void playClearEffect(Bubble* bubble);
    void doDropFloorEft(Bubble* bubble);
    void playLightEffect(Bubble* bubble);
    engine::Vec2 getMidOfLine(const Grid2D& cell) const;
    void flyAnimal(Bubble* bubble);
    void updateShootPsq(float radian, Bubble* bubble, bool rotate);
    bool changeBubbleType(Bubble* bubble, int kind);
    void addScoreEffect(int points, float scale, const engine::Vec2& position, const std::string& clip,
                        const std::string& font);
    void addDropInWaterEffect(int, const engine::Vec2&) {}
    const std::vector<engine::skeletal::ArmatureDisplay*>& getAnims() const { return anims; }
    // Gives back the score numbers and praise banners still showing (the board's clear).
    void returnEffects();

    // --- what the dropping, physics, cover and witch rules provide ----------------------
    // One owed drop search.
    virtual void findDropBubbles();
    // True while a kitten or cat is still falling or flying off.
    virtual bool onDropUpdate(float dt);
    // Freed arrow and firefly covers.
    virtual void onFlyUpdate(float dt);
    // Releases an animal cover and pops the bubbles it lies on.
    virtual void popAnimalReference(Bubble* cover, float delay);
    // Whether the devil sits on this witch cover.
    virtual bool isDevilOn(const Bubble* witchCover) const;
    virtual void hitDevil(Bubble* witchCover);

protected:
    GameModel();

    // What the board asks the tutorial guide manager: whether a guide (or its overlay) runs,
    // whether the guided action is the running guide's current step, and the advance after the
    // board has performed it. Virtual so that a test board can answer for a guide of its own.
    virtual bool isGuiding(int id) const;
    virtual bool clickGuide(int id, int step) const;
    virtual void guideStep();

    // The launcher's current bubble goes to the cat; the cat's callback readies the shot.
    void takeShotBubble();
    void touchAimed(const engine::Vec2& location);
    void activeChanged() { cellIndex.markStale(); }
    // The bubble takes the cell and becomes active, its draw order from its cover's kind.
    static void activate(Bubble* bubble, const Grid2D& cell);
    // Gives back every bubble of the list once and empties it.
    static void returnAll(BubbleList& list);

    std::vector<engine::skeletal::ArmatureDisplay*> anims;  // retained while listed
    BubbleList wheelBubbles;
    BubbleList makeBubbles;
    BubbleList topBubbles;       // the ceiling row (Top bubbles of row -1)
    BubbleList starBubbles;      // star levels: the Star bubbles of row 0
    BubbleList popBubbles;       // playing their pop
    BubbleList delayPopBubbles;  // waiting out a pop delay
    BubbleList dockBubbles;      // shots that have just docked
    BubbleList linkBubbles;      // holding bubbles: the drop search floods from these
    BubbleList dropBubbles;      // falling, and kittens or cats flying off
    BubbleList activeBubbles;    // within the launcher's reach
    BubbleList eatBubbles;       // chompers holding a bubble
    BubbleList flyBubbles;       // covers flying off
    BubbleList runBubbles;       // shots in flight
    BubbleList copyBubbles;      // copy bubbles that took a colour
    CoverMap animalMap;          // animal cover -> the three bubbles it lies on
    CoverMap devilMap;           // witch cover -> its own bubble and its six neighbours
    BubbleList witchBubbles;     // witch covers, in the devil's visiting order
    BubbleMap allBubbles;        // the grid: one bubble per cell, over the cells a level may use
    engine::Node* bubbleParent = nullptr;
    int lowestY = -1;  // the largest row that holds a bubble; -1 when none
    int combo = 0;
    float comboTime = 0.0f;
    Box2dLayer* box2dLayer = nullptr;
    bool rotating = false;
    Bubble* spriteBubble = nullptr;
    float rotateDegrees = 0.0f;
    bool speeding = false;
    int doubleCount = 0;
    engine::skeletal::ArmatureDisplay* topLine = nullptr;
    // The touch being tracked from its start or move to its end (a copy: the dispatcher owns
    // the engine's touch).
    std::optional<engine::Touch> touch;

    // A bubble left the grid for good: the witch, animal and devil records, the docked shots and
    // the elf forget it (a pooled bubble is borrowed again at once, so none may keep it).
    void forgetClaims(Bubble* bubble);
    // Moves a bubble inside the grid, as the wheels do: no goal changes hands.
    void enterMoved(Bubble* bubble, const Grid2D& cell);
    void startWheelStep();

    bool gridMove_ = false;            // a bubble is being moved inside the grid
    BubbleList dropFallen_;            // scratch: the bubbles one search let fall
    std::vector<std::pair<Bubble*, int>> dropHeld_;  // scratch: covers and their cut-off bubbles
    std::vector<Grid2D> makerCells_;   // cells the makers of one turn have taken

    CellIndex cellIndex;
    // Released shots and adders on the layer, waiting to join a list; cleared with the board.
    BubbleList pending_;
    // Scratch of the shot's passes, kept so that a frame allocates nothing once warm.
    BubbleList hits_;
    BubbleList around_;
    IntersectInfo info_;
    // The particle that would follow a shot; nothing makes one, so it stays empty.
    engine::ParticleSystem* shotParticle_ = nullptr;
    // The drop search's queue and its covers held up, kept for the same reason.
    BubbleList dropQueue_;
    float winWait_ = 0.0f;
};

}  // namespace quorvane
