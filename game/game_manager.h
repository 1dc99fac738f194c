#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "data/item.h"
#include "data/storage_types.h"
#include "engine/math.h"
#include "game/game_types.h"
#include "game/grid2d.h"
#include "game/property.h"

class b2World;

namespace engine {
class Action;
class Node;
}  // namespace engine

namespace quorvane {

class Bubble;
class Cat;
class GameModel;
class GameDisplay;

// The level in play: its parsed file, counters, geometry anchors and play rectangles, the
// colour lists shots are drawn from, and the game state. It outlives every level; a level is
// in play while the display and the board are registered.
class GameManager {
public:
    static GameManager* getInstance();
    static GameManager* _gInstance;

    GameManager();
    virtual ~GameManager();

    // The in-level display (ui/game_ui.h), known here by what the level asks of it.
    QUORVANE_PROPERTY(GameDisplay*, gameUI_, GameUI)
    QUORVANE_PROPERTY(GameModel*, gameModel_, GameModel)
    QUORVANE_PROPERTY(GameType, gameType_, GameType)
    QUORVANE_PROPERTY(int, currentLevel_, CurrentLevel)
    QUORVANE_PROPERTY(bool, isOldLevel_, IsOldLevel)
    QUORVANE_PROPERTY(int, tipProp_, TipProp)
    QUORVANE_PROPERTY(int, failNum_, FailNum)
    QUORVANE_PROPERTY(int, reviveAmout_, ReviveAmout)
    // In-level (7 to 9) and pre-level props offered for a video; -1 none.
    QUORVANE_PROPERTY(ItemID, gameVideoItem_, GameVideoItem)
    QUORVANE_PROPERTY(ItemID, levelVideoItem_, LevelVideoItem)
    QUORVANE_PROPERTY(Cat*, cat_, Cat)

public:
    GameInfo gameInfo;

    QUORVANE_PROPERTY(engine::Vec2, originVec2_, OriginVec2)
    QUORVANE_PROPERTY(b2World*, physicsWorld_, PhysicsWorld)
    // The screen height at which the board keeps its lowest row.
    QUORVANE_PROPERTY(engine::Vec2, lowestVec2_, LowestVec2)
    // Inside the side walls; a shot rebounds off its left and right edges.
    QUORVANE_PROPERTY(engine::Rect, gameRect_, GameRect)
    // A moving shot that leaves it is dropped.
    QUORVANE_PROPERTY(engine::Rect, runRect_, RunRect)
    QUORVANE_PROPERTY(engine::Rect, visibleRect_, VisibleRect)
    // Rows between the board's rest position and the lowest-row line, plus 4.
    QUORVANE_PROPERTY(int, differGridY_, DifferGridY)
    // Where the board's top edge rests.
    QUORVANE_PROPERTY(engine::Vec2, bubbleParentLowestVec2_, BubbleParentLowestVec2)
    // Where the board node starts.
    QUORVANE_PROPERTY(engine::Vec2, bubbleParentVec2_, BubbleParentVec2)
    QUORVANE_PROPERTY(bool, tipStar_, TipStar)
    QUORVANE_PROPERTY(int, tipLucky_, TipLucky)
    QUORVANE_PROPERTY(int, tipLuckyLimit_, TipLuckyLimit)

public:
    virtual bool init();
    // Always forgets the level's links and per-run flags; `all` also resets the level's
    // counters and kind, otherwise the helper singletons are freed.
    virtual void onClear(bool all);

    // Computes the play rectangles from the visible size.
    void onInit();

    // --- level file and loading ---------------------------------------------------------
    rapidjson::Document& getLevelDoc() { return levelDoc_; }
    // Parses a JSON file into the level document; false when it is missing or broken.
    bool loadGame(const std::string& path);
    // Loads "levels/level_%d.json" and prepares an attempt at the level. False, with the
    // manager left as it was, when the file is missing, does not parse or breaks the rules
    // a level file must keep.
    bool gotoGame(int level);
    // A new pooled bubble for one cell record of the level document, placed at its cell.
    Bubble* createBubble(const rapidjson::Value& cell);
    // Rebuilds the colour list by the level's colour rule; `keep` leaves it in order.
    void initBubbleType(bool keep);
    GameType whichType(const char* name) const;
    // Reads "csv/Level_%03d.csv" and keeps nothing: levels come from their JSON files.
    void onLoadLevelBubbleData(int level);
    // A star threshold: the share of the full score, formed in single precision and cut to
    // an integer (equal to the exact product cut for every full score up to 200000).
    static int starThreshold(int maxStar, float share);

    // --- game states --------------------------------------------------------------------
    // Stores the state and runs its entry action; with a delay the request repeats on the
    // board node after that many seconds. Outside a level it does nothing.
    void setGameState(game::State state, float delay = 0.0f);
    int getGameState() const { return gameState_; }
    bool isPlaying() const { return gameState_ == game::Ready; }
    bool isGaming() const { return gameState_ == game::Ready; }
    // The state that follows once the board has settled after a shot.
    game::State checkGameOver();
    void onInitGame();

    bool isStarLevel() const { return gameType_ == GameType::Star; }
    bool isSpriteLevel() const { return gameType_ == GameType::Sprite; }
    bool isWitchLevel() const { return gameType_ == GameType::Witch; }

    // Play begins once a level's intro has ended: the first shot loads and the start is
    // reported.
    void gotoPlay();

    void onPause() {}
    void onResume() {}
    void clearDragonBones() {}

    // --- level flow and the screens at its turning points ------------------------------------
    // One more level start for the lucky-draw hint; the tutorial of levels 1, 4, 9 and 14, or
    // play at once.
    void showTutorial();
    // The tutorial of a level ("free_bird", ...), empty for a level without one.
    static const char* tutorialName(int level);
    void gotoRevive();
    void gotoFail();
    // The won level's hand-off after the score tally: once per attempt.
    void gotoSuc();
    void recordSuc();
    // The end of the board's win animation: the final stars and the score tally.
    void gotoStatsScore();
    void gotoWinAni();
    // Leaves the level for the home place (the farm hub or the island map); `next` asks it for
    // the next level's start screen.
    void gotoMap(bool next);
    // The level start screen over the display, for a retry or a replay.
    void gotoLevel(bool hideDisplay);
    void onRetry();
    void onFailRetry();
    void onReplay();
    void giveUpGame();
    bool isContinue() const { return continue_; }
    void setContinue(bool next) { continue_ = next; }
    // The task kind of a won level's goal, by level kind; -1 for none.
    static int taskKind(GameType type);
    // Records the won level in the save store from the counters as they stand, the shots left
    // counted at 500 each when `withShotBonus` (the win animation has not added them yet). The
    // first call of an attempt records the win; later ones only raise its stars or add its
    // crown. Answers whether anything was written.
    bool recordWin(bool withShotBonus);
    // The stars a final score gives: the highest threshold reached, never fewer than `stars`.
    static int finalStars(const GameInfo& info, int score);
    bool isWinRecorded() const { return winRecorded_; }
    // The stars the save holds for this attempt's win; 0 before the win is recorded.
    int getRecordedStars() const { return winRecorded_ ? winStars_ : 0; }
    // A crown bought once the tally has gone: the won attempt of `level`, when it is still the
    // current one, takes the full score and three stars, and the save follows. False (nothing
    // changed) when another attempt has begun.
    bool grantCrown(int level);

    // --- items waiting for the item pop-up and the props a video may grant ----------------
    // Grants the amount (StorageData::bonusItem with the source) and adds it to the waiting
    // items, raising an entry of the same name.
    void addItem(ItemID id, int amount, int source);
    void addItem(const Item& item, int source);
    // One item object {"id": name, "amount": n} or an array of them; an object without a string
    // "id" is skipped, a missing "amount" counts 0.
    void addItem(const rapidjson::Value& items, int source);
    const std::vector<Item>& getItems() const { return items_; }
    void clearItems() { items_.clear(); }
    // Chooses the in-level video prop when none is chosen yet.
    void findGameEmptyItem();
    // 7, 8, 9 clear the in-level video prop; -1 clears both video props.
    void resetVideoItem(ItemID id);
    void onReset(bool) { resetLevelCounters(); }
    void resetData() { resetLevelCounters(); }

    // --- grid geometry (board node space unless stated) -----------------------------------
    engine::Vec2 convertToPosition(const Grid2D& cell, bool withBoard) const;
    engine::Vec2 convertToPosition(int x, int y, bool withBoard) const;
    engine::Vec2 convertToPosition(int x, int y, GameType mode) const;
    Grid2D convertToGrid(const engine::Vec2& position, GameType mode) const;
    Grid2D convertToGrid(const engine::Vec2& position, bool fromWorld) const;
    engine::Vec2 convertToBubbleParentPosition(const engine::Vec2& world) const;
    engine::Vec2 convertToWorldPositionByBubbleParent(const engine::Vec2& local) const;
    // From the board layer's own space (not the board node's) to world space.
    engine::Vec2 convertToWorldPosition(const engine::Vec2& local) const;
    // 11 cells on even rows, 10 on odd rows.
    int checkRowType(int row) const { return 11 ^ (row & 1); }

    Grid2D findGrid2D(const Grid2D& cell, ZDirection dir, int steps) const;
    Grid2D findGrid2DByDegrees(const Grid2D& cell, float degrees, int steps) const;
    Grid2D findGrid2DByRadian(const Grid2D& cell, float radians) const;
    ZDirection convertDirectionByDegrees(float degrees) const;
    ZDirection convertDirectionByRadian(float radians) const;
    // Into [0, 360), keeping the fraction.
    float formatDegrees360(float degrees) const;
    // Into [-180, 180).
    float formatDegrees180(float degrees) const;
    // Where `a` lies as seen from `b`; NotNeighbour unless they are neighbours.
    ZDirection checkDirection(const Grid2D& a, const Grid2D& b) const;
    // The 6n cells at distance n, from the cell n steps left, clockwise on screen.
    std::vector<Grid2D> findAroundGrid2D(const Grid2D& cell, int n, bool validOnly) const;
    // Rings 1 to n (at least ring 1), in that order.
    std::vector<Grid2D> findAllAroundGrid2D(const Grid2D& cell, int n, bool validOnly) const;

    // Off the board; never on a turning (Sprite) board.
    bool isInvalidGrid2D(const Grid2D& cell) const;
    bool isInvalidGrid2D(int x, int y) const { return isInvalidGrid2D(Grid2D(x, y)); }
    // The bounds test whatever the level.
    bool isInvalid(const Grid2D& cell) const { return cell.y < 0 || cell.x < 0 || cell.x >= checkRowType(cell.y); }
    bool isAvailableGrid2D(const Grid2D& cell, bool acceptBreakable) const;
    bool isAvailableGrid2D(int x, int y, bool acceptBreakable) const {
        return isAvailableGrid2D(Grid2D(x, y), acceptBreakable);
    }
    bool isHaveBubble(int x, int y) const;
    bool isHaveBubble(const Grid2D& cell) const { return isHaveBubble(cell.x, cell.y); }

    bool isOutRunRect(const Bubble* bubble) const;
    bool isOutGameRect(const Bubble* bubble) const;
    bool isOutVisibleRect(const Bubble* bubble) const;
    bool isInGameRect(const Bubble*) const { return true; }

    // The move (0, dy) that brings row `lowestRow` to the lowest-row line without lowering
    // the board's top below its rest height.
    engine::Vec2 adjustBubbleParent(const engine::Node* board, int lowestRow) const;

    // --- collision and snapping ---------------------------------------------------------
    // What a moving shot touches: active bubbles, else ceiling bubbles, else the walls.
    std::vector<Bubble*> checkCollisionInfo(Bubble* shot, IntersectInfo* info, bool skipBreakable) const;
    // The same into a list the caller keeps (emptied first), so a flying shot allocates nothing.
    void checkCollisionInfo(Bubble* shot, IntersectInfo* info, bool skipBreakable, std::vector<Bubble*>& hits) const;
    // The board node's transforms, for many tests while the board stands still (the aim line's
    // probe steps along its whole line within one frame).
    struct CollisionFrame {
        const engine::Node* board = nullptr;
        engine::Affine boardToWorld;
        engine::Affine worldToBoard;
        // The lowest world heights that the circles of the active bubbles and of the ceiling row
        // reach: a shot whose circle stays below touches none of them (worked out only for a
        // frame of many tests).
        float activeLow = -std::numeric_limits<float>::infinity();
        float ceilingLow = -std::numeric_limits<float>::infinity();
    };
    // With `manyTests`, also how low the active bubbles and the ceiling row reach.
    CollisionFrame collisionFrame(bool manyTests = false) const;
    // checkCollisionInfo of a shot with the given world centre, radius and direction.
    void checkCollisionAt(const CollisionFrame& frame, const engine::Vec2& centre, float radius, float moveRadian,
                          IntersectInfo* info, bool skipBreakable, std::vector<Bubble*>& hits) const;
    std::vector<Bubble*> findCollisionBubbles(const Bubble* shot, const std::vector<Bubble*>& list,
                                              bool skipBreakable) const;
    void checkCollisionWallInfo(const Bubble* shot, IntersectInfo* info) const;
    // Stores in the shot the free cell next to the touched bubbles nearest to it; false
    // (and the invalid cell stored) when no neighbouring cell is free.
    bool correctGrid2D(Bubble* shot, const std::vector<Bubble*>& hits);
    // Appends the candidate cells around one touched bubble.
    void correctGrid2D(const Bubble* shot, const Bubble* hit, std::vector<Grid2D>& candidates) const;
    // The older single-bubble form of the snapping rule.
    bool correctGrid2D(Bubble* shot, const Bubble* hit) const;

    void checkBubbleIntersectInfo(const Bubble* shot, IntersectInfo* info) const;
    Bubble* findCollisionNearestBubble(const Bubble* shot, const std::vector<Bubble*>& list) const;
    void countIntersectInfo(Bubble*, Bubble*, IntersectInfo*) const {}
    // The line form of the whole test, from `from` to `to` in world space.
    void checkIntersectInfo(const engine::Vec2& from, const engine::Vec2& to, IntersectInfo* info) const;
    engine::Vec2 findTargetPoint(const engine::Vec2& from, const engine::Vec2& to, IntersectInfo* info) const;
    engine::Vec2 findVec2ByRadian(const Grid2D& cell, float radians) const;
    void checkCollisionWallInfo(const engine::Vec2& from, const engine::Vec2& to, IntersectInfo* info) const;
    std::vector<engine::Vec2> circleIntersectLine(const engine::Vec2& centre, float radius, const engine::Vec2& p1,
                                                  const engine::Vec2& p2) const;
    engine::Vec2 circleFirstIntersectLine(const engine::Vec2& centre, float radius, const engine::Vec2& p1,
                                          const engine::Vec2& p2) const;
    float pointDistanceLine(const engine::Vec2& point, const engine::Vec2& a, const engine::Vec2& b) const;
    engine::Vec2 findNearestProjectPoint(const engine::Vec2& from, const engine::Vec2& to) const;
    Bubble* findNearestBubbleOnline(const engine::Vec2& from, const engine::Vec2& to) const;
    std::vector<Bubble*> findBubbleOnline(const engine::Vec2& from, const engine::Vec2& to) const;
    std::vector<Bubble*> findCollisionBubbles(const engine::Vec2& p) const;

    // --- what the board needs of shots, props and goals ------------------------------------
    // The real shots left.
    int haveShoot() const { return gameInfo.shoot - gameInfo.used; }
    void useShoot(int n);
    void supplyShoot(int n) { gameInfo.shoot += n; }
    void supplyVirtualShoot(int n);
    // The board shows the shots shown: the displayed total less the shots used.
    void updateShootText();
    bool isRemainShoot() const { return gameInfo.shoot > gameInfo.used; }
    bool isNoShoot() const { return gameInfo.used == 0; }
    // A board exists and it is ready to shoot.
    bool isCanUseProp() const;
    bool preuseProp(ItemID id);
    // When the board gave the armed prop up, its extra shot is taken back; answers whether it
    // gave one up.
    bool giveupProp(ItemID id);
    void useProp(ItemID id);
    // Spends the chosen pre-level prop (MagicArray or AddFive) the level is now using, unless
    // the bonus box or a guide gave it; false when that prop was not chosen.
    bool useItem(ItemID id);
    bool isVideoItem(ItemID id);
    void findLevelEmptyItem();
    // With `revive` the board brings `shots` more; otherwise the level is lost.
    void doRevive(bool revive, int shots);
    bool isCanRevive() const { return reviveAmout_ < 2; }
    // The balloon's gift: 20 to 49 gold and one in-level prop.
    void randomSupply();
    void addItem(const std::string& name, int amount, int source);
    void addItem(const std::vector<Item>& items, int source);
    bool canTipLucky() const { return tipLucky_ >= tipLuckyLimit_; }
    // `drawn`: the player spun; otherwise the next hint waits two more level starts.
    void resetTipLucky(bool drawn);
    bool isDoubleTime() const;
    void updateHotTime(bool on);
    // Shows the score and its bar without adding anything.
    void updateScore();
    void updateStar() {}
    // Raises found by 1 for the goal bubble kind of the level's kind.
    void updateTarget(int type);
    // A Bezier move from `from` to `to` bent by `angle` degrees about the start; duration -1
    // means the distance / 1000 s, distance -1 the midpoint as pivot.
    static engine::Action* createFlyBezier(const engine::Vec2& from, const engine::Vec2& to, float angle,
                                           float duration, float distance, bool autoSide);
    void addDropInWaterEffect(int points, const engine::Vec2& position);
    void changeGameTopOpacity(bool restore);
    void updateAllTarget(bool up, int n);
    void updateTarget(bool up, int n);
    void updateShowTarget(bool up, int n);
    // n > 0 counts missed shots (a prop is suggested from the second); 0 clears the count.
    void updateTipProp(int n);
    // Shows a pooled score number on the board (sound 21 one time in five) and adds the points.
    void addScoreEffect(int points, float scale, const engine::Vec2& position, const std::string& clip,
                        const std::string& font);
    // Adds to the score and awards the star thresholds it passes.
    void addScore(int points);
    void doDropFloorEft(Bubble* bubble);
    void updateTargetText();
    // The display flies the node to its goal icon, then runs the call.
    void flyTargetEffect(engine::Node* node, std::function<void()> call);

    // --- shot colours -------------------------------------------------------------------
    // The colour of the next bubble; `avoidTriple` keeps new shots from three equal in a row.
    int randomBubbleType(bool avoidTriple);
    Bubble* randomBubble();
    static void addType(int colour, std::vector<int>& list);
    // False, with the set emptied, once a third colour arrives.
    bool addRemainTypes(int colour);
    void clearLastTypeVt() { remainTypes_.clear(); }
    bool lessThanTowTypes() const { return !remainTypes_.empty() && remainTypes_.size() <= 2; }
    bool isLastType(const Bubble* bubble) const;
    int realBubbleType(int type);

    const std::vector<int>& getBubbleTypes() const { return bubbleTypes_; }
    const std::vector<int>& getLevelTypes() const { return levelTypes_; }
    const std::vector<int>& getPresetTypes() const { return presetTypes_; }
    const std::vector<int>& getRemainTypes() const { return remainTypes_; }

private:
    void resetLevelCounters();
    // The wall test of a shot at a known world centre.
    void wallInfoAt(const engine::Vec2& p, float r, float moveRadian, IntersectInfo* info) const;
    void runEntryAction(game::State state);
    engine::Node* boardNode() const;
    bool isValidOnBoard(const Grid2D& cell) const;
    bool isFreeOrBreakable(const Grid2D& cell) const;
    // The candidates around one touched bubble, with what every hit of a snap shares: the
    // shot's world centre, the back angle, the board's turn and its transform.
    struct SnapFrame;
    void appendCandidates(const SnapFrame& frame, const Bubble* hit, std::vector<Grid2D>& candidates) const;
    SnapFrame snapFrame(const Bubble* shot) const;
    // The nearest active bubble within R of the line, or null; sets the scales it shows.
    Bubble* findNearestOnLine(const engine::Vec2& from, const engine::Vec2& to, engine::Vec2* projection) const;
    // How many colours a draw chooses from, and one draw by the level's colour rule.
    int colourSourceSize() const;
    int drawColour() const;
    // The colour rule of a level file's colour cell; adds to the level colour set.
    int applyColourRule(int colour);

    rapidjson::Document levelDoc_;
    bool continue_ = false;  // the hub opens the next level's start screen on return
    int lastType1_ = -1;     // the last two colours drawn with the no-triple rule
    int lastType2_ = -1;
    int gameState_ = game::Cleared;
    std::vector<Item> items_;             // granted since the item pop-up last showed them
    std::vector<int> bubbleTypes_;        // the colour list
    std::vector<int> levelTypes_;         // colours the level file placed, in order of appearance
    std::vector<int> presetTypes_;        // colours of the first shots
    std::vector<int> remainTypes_;        // the one or two colours left on the board
    std::vector<Grid2D> snapCandidates_;  // scratch of correctGrid2D, kept to avoid allocations
    // The attempt's win: recorded in the save store (with what), and handed to the success
    // screen. Cleared with the level's counters.
    bool winRecorded_ = false;
    bool winFirstClear_ = false;
    int winStars_ = 0;
    bool winCrown_ = false;
    bool winAnimated_ = false;
    bool sucDone_ = false;
};

}  // namespace quorvane
