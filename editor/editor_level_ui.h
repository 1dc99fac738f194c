#pragma once

#include <rapidjson/document.h>

#include <map>
#include <string>
#include <vector>

#include "engine/math.h"
#include "game/bubble.h"
#include "game/game_types.h"
#include "game/grid2d.h"
#include "scene/base_ui.h"

namespace engine {
class Node;
namespace ui {
class CheckBox;
class TextField;
}  // namespace ui
}  // namespace engine

namespace quorvane {

// The level editor's screen (code 40): the grid of one level in one of the five level modes, a
// palette of the 51 bubble kinds and the level info panel (number, shots, goal, colours, star
// scores, tutorial flag). A touch on the grid edits the cell under it; a drag moves the grid up
// and down. Animals (three cells) and witches (seven) are placed and removed whole. While it is
// open the game manager's game type is the editor's mode.
//
// Every bubble the editor borrows is either recorded for exactly one cell in `bubbles`, one of
// the star row's, or a cover owned by a recorded bubble; a bubble belongs to at most one animal
// or witch. So each goes back to its pool exactly once, whatever the designer does.
//
// Loading keeps each cell's own record from the file (its kind, cover, shell state and arrow
// angle, as written) and writes it back for every cell whose bubble the designer did not change:
// the game's builder, which draws the board, substitutes kinds and draws random colours.
class EditorLevelUI : public BaseUI {
public:
    static constexpr int kMaxLevel = 9999;  // a level number is 1 to this
    static constexpr const char* kPanelFile = "prefabs/EidtorLevelPanel.csb";
    static constexpr const char* kBackground = "res/gameBg/Bg_Animal.jpg";
    // What a level file may hold for the editor to load it.
    static constexpr size_t kMaxFileBytes = 4u << 20;
    static constexpr int kMaxCells = 4096;
    static constexpr int kCellBound = 1000;  // |column| and |row|

    // The whole-file check every level must pass before it is written (the game's own).
    using LevelCheck = std::string (*)(const rapidjson::Value& level);
    // Tests put a check of their own in place; null restores the game's.
    static void setLevelCheck(LevelCheck check);
    // The check in use: why the level cannot be played, or empty.
    static std::string levelFault(const rapidjson::Value& level);

    // A cell as the editor writes it.
    struct CellRecord {
        int type = Bubble::None;
        int on = Bubble::None;
        bool hasOpen = false;  // a Shell cover
        bool open = true;
        bool hasAngle = false;  // an Arrow cover
        double angle = 0.0;
    };

    static EditorLevelUI* create(const std::string& layout);
    EditorLevelUI();
    ~EditorLevelUI() override;

    void initWidgets() override;
    void onEnterUICallback() override;
    void onTEnd(engine::ui::Widget* widget) override;
    void onTouchKeyBack() override {}
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    void updateLevelInfoPanel(bool show);
    void changeMode(GameType m);
    void changeBubbleType(int kind);
    void showText(const std::string& text);

    // The record of the cells; what becomes of a bubble replaced or forgotten is the caller's
    // care. A cell whose bubble changes loses the file's record of it.
    void addBubble(Bubble* b, int x, int y);
    void addBubble(Bubble* b, const Grid2D& g) { addBubble(b, g.x, g.y); }
    void addBubble(Bubble* b) { addBubble(b, b->getGrid2D()); }
    void removeBubble(const Grid2D& g);
    Bubble* findBubble(const Grid2D& g) const;
    void addBubbleToAnimalMap(Bubble* cover, Bubble* b);
    void addBubbleToDevilMap(Bubble* cover, Bubble* b);
    void removeAnimalBubble(Bubble* cover);
    void removeDevilBubble(Bubble* cover);

    // -1 (free) or what blocks the cell: 51 outside the grid, a cover kind, 25 for a wheel.
    int isCanPlaceAnimal(const Grid2D& g, bool checkCover) const;
    int isCanPlaceDevil(const Grid2D& g, bool checkCover) const;
    bool canAddAnimal(const Grid2D& p);
    bool canAddDevil(const Grid2D& p);
    bool canPlaceWheel(const Grid2D& p) const;
    void addAnimal(const Grid2D& p);
    void addDevil(const Grid2D& p);
    void updateStar(bool visible);

    void addBubbleData(const BubbleData& d, const Grid2D& g) { bubbleDataMap[g] = d; }
    const BubbleData* findBubbleData(const Grid2D& g) const;
    void removeBubbleData(const Grid2D& g) { bubbleDataMap.erase(g); }
    Grid2D convertToGrid2D(const engine::Vec2&) const { return Grid2D::INVALID; }
    void updateBubbleInfo(const Grid2D&, int) {}
    Bubble* createBubble(const Grid2D&) { return nullptr; }

    // --- load and save ------------------------------------------------------------------
    // Fills the editor with the level: from the output folder when it holds the level, else
    // from the game's assets. Called once, at entry.
    void loadGame(int level);
    // Writes the level of `levelText` and its index entry. False when the level was refused
    // or a write failed (each is reported).
    bool saveGame();
    // The level's kind into the index of each destination; false when one was not written.
    bool saveLevelsInfo(int level);

    // The level document as it would be written now.
    void buildLevel(rapidjson::Document& doc) const;
    std::map<Grid2D, CellRecord> cellRecords() const;

    // --- what tests and tools read ------------------------------------------------------
    GameType getMode() const { return mode; }
    int getSelectedType() const { return selectedType; }
    bool isLevelPanelShown() const { return levelPanelShown; }
    engine::Node* getGridNode() const { return gridNode; }
    const engine::Rect& getEditRect() const { return editRect; }
    const std::map<Grid2D, Bubble*>& getBubbles() const { return bubbles; }
    const std::map<Bubble*, std::vector<Bubble*>>& getAnimalMap() const { return animalMap; }
    const std::map<Bubble*, std::vector<Bubble*>>& getDevilMap() const { return devilMap; }
    const std::vector<Bubble*>& getStarBubbles() const { return starBubbles; }
    Bubble* getSpriteBubble() const { return spriteBubble; }
    // The world point of a cell's centre as the grid stands now.
    engine::Vec2 cellToWorld(const Grid2D& g) const;
    engine::ui::TextField* getLevelText() const { return levelText; }

protected:
    // --- editing ------------------------------------------------------------------------
    void editCell(const Grid2D& g);
    // A bubble of the kind with the cover at the cell: recorded, placed and drawn. In a
    // sprite level one outside the game rectangle is taken away again (null).
    Bubble* placeBubble(const Grid2D& g, int type, int on, bool checkGameRect);
    // Forgets the cell and gives its bubble back (the cover with it).
    void dropBubble(const Grid2D& g);
    // Takes away whatever holds the cell: its whole animal or witch, the Sprite, or the bubble.
    void clearCell(const Grid2D& g);
    // The animal or witch cover the bubble belongs to, or null.
    Bubble* groupOf(const Bubble* b) const;
    // A cover's kind as the level has it: the game builds a loaded animal as a grandpa cat.
    int coverKind(const Bubble* cover) const;
    // Why these cells may not be claimed by a new animal or witch: "" when they may.
    std::string claimRefusal(const std::vector<Grid2D>& claimed) const;
    // Why the game's check refuses the level with these cells added (and not without them).
    std::string checkRefusal(const std::map<Grid2D, CellRecord>& placed) const;
    std::vector<Grid2D> animalCells(const Grid2D& p) const;
    std::vector<Grid2D> witchCells(const Grid2D& p) const;
    // The cover edits of a cell whose bubble came from the file: written from the bubble now.
    void coverEdited(const Grid2D& g);
    void returnEverything();
    // The level document of these cells with the numbers of the panel.
    void fillLevel(rapidjson::Document& doc, const std::map<Grid2D, CellRecord>& cells) const;
    // These cells in the editor's mode, with one shot, a goal of one and a full score of one.
    void fillCellsOnly(rapidjson::Document& doc, const std::map<Grid2D, CellRecord>& cells) const;
    static void addCells(rapidjson::Document& doc, const std::map<Grid2D, CellRecord>& cells);

    // --- load and save ------------------------------------------------------------------
    void linkGroups(const std::vector<Bubble*>& animals, const std::vector<Bubble*>& witches);
    // The file's text, or false (reported) when it is missing, too large or unreadable.
    bool readLevelFile(int level, std::string& path, std::string& text);
    bool writeOutput(const std::string& folder, const std::string& relative, const std::string& text,
                     const std::string& what);
    bool updateIndex(const std::string& folder, const std::string& source, int level);

    engine::Node* gridNode = nullptr;
    bool levelPanelShown = false;
    engine::Node* levelInfoPanel = nullptr;
    engine::Node* bubblePanel = nullptr;
    GameType mode = GameType::Star;
    engine::ui::TextField* levelText = nullptr;
    engine::ui::TextField* shootText = nullptr;
    engine::ui::TextField* bubbleTypeText = nullptr;
    engine::ui::TextField* targetText = nullptr;
    engine::ui::TextField* randomTypeText = nullptr;
    engine::ui::TextField* oneStarText = nullptr;
    engine::ui::TextField* twoStarText = nullptr;
    engine::ui::TextField* threeStarText = nullptr;
    engine::ui::TextField* maxStarText = nullptr;
    engine::ui::CheckBox* guideCheck = nullptr;
    engine::Node* modeSelect = nullptr;
    engine::Node* bubbleSelect = nullptr;
    engine::Rect editRect;
    engine::Vec2 gridPosition;
    std::map<Grid2D, Bubble*> bubbles;
    std::map<Bubble*, std::vector<Bubble*>> animalMap;
    std::map<Bubble*, std::vector<Bubble*>> devilMap;
    std::map<Grid2D, BubbleData> bubbleDataMap;
    std::vector<Bubble*> starBubbles;
    Bubble* spriteBubble = nullptr;
    int selectedType = -1;

    // The file's own records of the cells whose bubbles are the ones it made.
    struct KeptCell {
        CellRecord record;
        bool coverEdited = false;  // the cover part is written from the bubble
    };
    std::map<Grid2D, KeptCell> kept;
    // Why the last placement test failed.
    mutable std::string lastRefusal;
    // "preset_bubble" as the file held it (the editor does not edit it; it is written back).
    rapidjson::Document preset;
};

}  // namespace quorvane
