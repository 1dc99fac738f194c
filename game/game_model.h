#pragma once

#include <functional>
#include <map>
#include <string>
#include <optional>
#include <vector>

#include "data/storage_types.h"
#include "engine/event.h"
#include "engine/scene.h"
#include "engine/widget.h"
#include "game/cell_index.h"
#include "game/grid2d.h"
#include "game/property.h"

namespace engine {
class IntervalAction;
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
    using BubbleMap = std::map<Grid2D, Bubble*>;  // column first, then row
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
    void onReset();
    void onRetry() {}
    void onReplay();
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
    void initWinAni();
    void gotoFailed();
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
    Bubble* findBubbleFromMap(int x, int y) const;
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
    // The per-frame tick. The passes of a shot's cycle belong to the shot rules; until they
    // land the tick runs the actors only.
    virtual void onUpdate(float dt);
    // A bubble's goal as it enters or leaves the grid (star and sprite levels).
    virtual void statsTarget(Bubble* bubble, bool removed);
    // Marks a bubble to pop; the pop pass carries it out.
    virtual void addBubbleToPopVector(Bubble* bubble);

    // --- dropping ------------------------------------------------------------------------
    // One drop search, when one is owed: bubbles no longer hanging from a holding cell fall.
    void findDropBubbles();
    // None of the six neighbouring cells holds a bubble.
    bool isAroundEmpty(const Bubble* bubble) const;
    // The elf's freeing effect.
    void playFlowerEft(Bubble* bubble);
    // Releases a cover over three cells and pops the bubbles it lies on.
    void popAnimalReference(Bubble* cover, float delay);
    // The drop pass: true while a kitten or cat is still falling or flying off.
    bool onDropUpdate(float dt);
    void addBubbleToDropVector(Bubble* bubble, float delay, bool remove);
    void removeAnimalBubble(Bubble* cover);

    // --- arrows and fireflies -------------------------------------------------------------
    // The pass over the covers that broke off.
    void onFlyUpdate(float dt);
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
    // A shot of the witch's colour docked beside the witch carrying the devil.
    void hitDevil(Bubble* witchCover);
    // The witch and the bubbles it claims pop after `delay`.
    void popDevilReference(Bubble* witchCover, const BubbleList& unused, float delay);
    Bubble* getFlyTo() const;
    bool isDevilOn(const Bubble* bubble) const;
    void removeDevilBubble(Bubble* witchCover);
    static engine::IntervalAction* createBezier(const engine::Vec2& from, const engine::Vec2& to, float duration,
                                                float unused, float angle);

    // --- the shot rules these call ----------------------------------------------------------
    // TODO(shot cycle): the pop rules, the group search and scoring own these; until they land
    // this branch carries the least that dropping, covers, goals and the witch need.
    void addBubbleToDelayPopVector(Bubble* bubble, float delay, bool popMark, bool removeCover);
    void doRemoveOn(Bubble* bubble);
    void playPopSound(const Bubble* bubble);
    void playEffect(const std::string& name, Bubble* bubble);
    BubbleList findAroundSameBubbles(Bubble* bubble);
    void findAroundSameBubbles(Bubble* bubble, BubbleList& out);
    Bubble* findActiveBubbleFromMap(const Grid2D& cell, ZDirection d, int n);
    virtual void countScore(Bubble* bubble);
    // A falling bubble popped on the floor: its clear effect and its score.
    void doDropFloorEft(Bubble* bubble);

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
    const std::vector<engine::skeletal::ArmatureDisplay*>& getAnims() const { return anims; }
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

protected:
    GameModel();

    // The tutorial guide's answers. No guide runs until the guide manager lands; these are
    // where the board asks it.
    // TODO(guides): GuideManager::isGuiding, clickGuide and onStep.
    virtual bool isGuiding(int /*id*/) const { return false; }
    virtual bool clickGuide(int /*id*/, int /*step*/) const { return false; }
    virtual void guideStep() {}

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
    BubbleMap allBubbles;        // the grid: one bubble per cell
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
    BubbleList dropQueue_;             // scratch of the drop search's flood
    BubbleList dropFallen_;            // scratch: the bubbles one search let fall
    std::vector<std::pair<Bubble*, int>> dropHeld_;  // scratch: covers and their cut-off bubbles
    std::vector<Grid2D> makerCells_;   // cells the makers of one turn have taken

    CellIndex cellIndex;
    // Released shots and adders on the layer, waiting to join a list; cleared with the board.
    BubbleList pending_;
};

}  // namespace quorvane
