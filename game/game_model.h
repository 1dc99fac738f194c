#pragma once

#include <map>
#include <vector>

#include "engine/scene.h"
#include "game/grid2d.h"

namespace quorvane {

class Bubble;

// The board of a level: a layer of the in-level display that holds the grid bubbles under
// one movable node (`bubbleParent`), the lists the per-frame passes work on and the cell map.
// The game manager drives it through the game states.
class GameModel : public engine::Layer {
public:
    using BubbleMap = std::map<Grid2D, Bubble*>;  // column first, then row

    static GameModel* create();
    bool init() override;

    // --- the game states' entry points ----------------------------------------------------
    // The board's rules fill these in; until they land they only mark where each state
    // hands over to the board.
    virtual void onInit();                           // 0: fill the board and slide it in
    virtual void initBox2dLayer();                   // 2: the falling-bubble layer
    virtual void initCat();                          // 3: the help elf
    virtual void initShootBubble();                  // 4: load the next shot
    virtual void doAdjustBubbleParent(float speed);  // 5, 20: move to the lowest row
    virtual void initEmitter();                      // 6: the launcher
    virtual void useLevelProp();                     // 8: nothing to do
    virtual void initDevil();                        // 10: place the devil
    virtual void flyDevil();                         // 11 on witch levels
    virtual void doWork();                           // 29: the work cycle after a shot
    virtual void gotoWinAni();                       // 44: the win sequence
    virtual void dropAllBubbles();                   // 45: drop the whole board
    // Whether running out of shots is a real failure; always so.
    virtual bool realFailed() { return true; }

    // --- what the game manager reads ------------------------------------------------------
    const std::vector<Bubble*>& getActiveBubbles() const { return activeBubbles; }
    const std::vector<Bubble*>& getTopBubbles() const { return topBubbles; }
    const std::vector<Bubble*>& getStarBubbles() const { return starBubbles; }
    const BubbleMap& getAllBubbles() const { return allBubbles; }
    // The node that holds the grid bubbles; null until the board is built.
    engine::Node* getBubbleParent() const { return bubbleParent; }
    Bubble* findBubbleFromMap(int x, int y) const;
    Bubble* findBubbleFromMap(const Grid2D& cell) const { return findBubbleFromMap(cell.x, cell.y); }

protected:
    GameModel() = default;

    std::vector<Bubble*> topBubbles;     // the ceiling row (Top bubbles of row -1)
    std::vector<Bubble*> starBubbles;    // star levels: the Star bubbles of row 0
    std::vector<Bubble*> activeBubbles;  // bubbles within the launcher's reach
    BubbleMap allBubbles;                // the grid: one bubble per cell
    engine::Node* bubbleParent = nullptr;
    int lowestY = -1;  // the largest row that holds a bubble
};

}  // namespace quorvane
