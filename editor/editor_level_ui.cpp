// The level editor's screen: modes, palette, the grid's drag and the editing of cells.
#include "editor/editor_level_ui.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>

#include "core/root_object.h"
#include "editor/editor_output.h"
#include "engine/check_box.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/sprite.h"
#include "engine/text.h"
#include "engine/ui_layout.h"
#include "engine/widget.h"
#include "game/bubble_kinds.h"
#include "game/game_manager.h"
#include "game/level_check.h"
#include "scene/scene_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {

constexpr float kBackgroundX = 540.0f;
constexpr float kBackgroundY = 877.5f;
constexpr int kLayoutZ = 10000;
constexpr float kTipX = 720.0f;
constexpr float kTipY = 1200.0f;
constexpr int kOutside = 51;  // isCanPlaceAnimal's answer for a cell off the grid

// Holds the replaceable check in a function's static variable. setLevelCheck assigns through the
// reference, and while it is null levelFault falls back on findLevelFileFault.
EditorLevelUI::LevelCheck& levelCheck() {
    static EditorLevelUI::LevelCheck check = nullptr;
    return check;
}

std::string cellText(const Grid2D& g) { return "(" + std::to_string(g.x) + ", " + std::to_string(g.y) + ")"; }

std::string kindName(int kind) {
    const char* name = bubble_kinds::name(kind);
    // A kind without a name gives a null pointer, which a std::string must not be built from.
    return name ? name : "nothing";
}

// What the designer calls an animal or witch cover, or a wheel.
std::string groupName(int coverKind) {
    switch (coverKind) {
        case Bubble::Wheel:
            return "wheel";
        case Bubble::Witch:
            return "witch";
        case Bubble::Animal:
            return "animal";
        case Bubble::GrandpaCat:
            return "grandpa cat";
        case Bubble::GrandmaCat:
            return "grandma cat";
        default:
            return kindName(coverKind);
    }
}

bool isAnimalKind(int kind) {
    return kind == Bubble::Animal || kind == Bubble::GrandpaCat || kind == Bubble::GrandmaCat;
}

// The covers the palette lays on a bubble that has none.
bool isCoverKind(int kind) {
    // The range takes in each kind numbered from Cobweb to Cookie, so a kind inserted between them
    // becomes a cover here. The same range is spelled out again in editCell and has to change with
    // it.
    return kind == Bubble::Ice || kind == Bubble::Cloud || (kind >= Bubble::Cobweb && kind <= Bubble::Cookie);
}

// What the designer sees in a cell: the bubble's own kind, or its cover's when it has none.
std::string cellLook(const Bubble* b) {
    if (!b->isNone() || !b->getWhatOn()) return kindName(b->getType());
    return kindName(b->getWhatOn()->getType());
}

// The order is that of the mode numbers: onTEnd turns a button's position into a GameType, and
// changeMode turns the mode back into a position.
const char* const kModeButtons[] = {"ModeStar", "ModeBird", "ModeSprite", "ModeAnimal", "ModeWitch"};

// Places `node` where `target` stands on screen.
void moveOnto(engine::Node* node, const engine::Node* target) {
    if (!node || !target || !node->getParent()) return;
    // The two nodes may have different parents, so the place goes through world coordinates and
    // then into the space of node's own parent.
    const engine::Vec2 world = target->convertToWorldSpaceAR(engine::Vec2());
    node->setPosition(node->getParent()->convertToNodeSpace(world));
}

// The integer at the start of a text (spaces and a sign allowed), held within an int; 0 when
// the text does not start with a number.
int leadingInt(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str()) return 0;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

void EditorLevelUI::setLevelCheck(LevelCheck check) { levelCheck() = check; }

std::string EditorLevelUI::levelFault(const rapidjson::Value& level) {
    // Loading, saving and the placement tests all ask here, so a check that has been set judges
    // the three alike.
    return levelCheck() ? levelCheck()(level) : findLevelFileFault(level);
}

EditorLevelUI* EditorLevelUI::create(const std::string& layout) { return createScreen<EditorLevelUI>(layout); }

EditorLevelUI::EditorLevelUI() = default;

// The bubbles are borrowed from a pool that outlives the screen, so they have to be handed back
// when it ends.
EditorLevelUI::~EditorLevelUI() { returnEverything(); }

void EditorLevelUI::returnEverything() {
    // Members first lose their link, so that no return reads a cover already given back.
    for (auto* groups : {&animalMap, &devilMap}) {
        for (auto& [cover, list] : *groups) {
            // Entry 0 is the main cell's bubble. It keeps the cover, which goes back to the pool
            // along with it.
            for (size_t i = 1; i < list.size(); ++i) list[i]->setWhatOn(nullptr);
        }
        groups->clear();
    }
    std::vector<Bubble*> all;
    // One bubble can be reached by two ways, as the Sprite is both in bubbles and in spriteBubble.
    // The set makes sure that it is handed back once.
    std::set<Bubble*> seen;
    for (const auto& [cell, b] : bubbles) {
        if (seen.insert(b).second) all.push_back(b);
    }
    for (Bubble* b : starBubbles) {
        if (seen.insert(b).second) all.push_back(b);
    }
    if (spriteBubble && seen.insert(spriteBubble).second) all.push_back(spriteBubble);
    // The members are emptied before the first bubble goes back, so none of them points to a
    // returned bubble while the loop runs.
    bubbles.clear();
    kept.clear();
    starBubbles.clear();
    spriteBubble = nullptr;
    for (Bubble* b : all) b->returnToPool();
}

void EditorLevelUI::initWidgets() {
    BaseUI::initWidgets();
    setTouchEnabled(true);
    if (engine::Sprite* background = engine::Sprite::create(kBackground)) {
        background->setPosition(engine::Vec2(kBackgroundX, kBackgroundY));
        addChild(background);
    }
}

void EditorLevelUI::onEnterUICallback() {
    BaseUI::onEnterUICallback();
    if (root) root->setLocalZOrder(kLayoutZ);

    engine::Node* panelParent = uiPanel ? static_cast<engine::Node*>(uiPanel) : root;
    levelInfoPanel = panelParent ? panelParent->findChildByNameDepthFirst("LevelInfoPanel") : nullptr;
    // Each name is that of a holder in the panel, whose child "Text" is the field itself. A
    // missing holder or a child of another type leaves the member null, which fieldValue reads as
    // 0 and showNumber skips.
    const std::pair<const char*, engine::ui::TextField**> fields[] = {
        {"Level", &levelText},          {"ShootAmount", &shootText},           {"BubbleType", &bubbleTypeText},
        {"TargetAmount", &targetText},  {"RandomBubbleType", &randomTypeText}, {"OneStarScore", &oneStarText},
        {"TwoStarScore", &twoStarText}, {"ThreeStarScore", &threeStarText},    {"MaxStarScore", &maxStarText}};
    for (const auto& [name, field] : fields) {
        engine::Node* holder = levelInfoPanel ? levelInfoPanel->findChildByNameDepthFirst(name) : nullptr;
        *field = holder ? dynamic_cast<engine::ui::TextField*>(holder->findChildByNameDepthFirst("Text")) : nullptr;
    }
    if (levelInfoPanel) {
        guideCheck = dynamic_cast<engine::ui::CheckBox*>(levelInfoPanel->findChildByNameDepthFirst("Guide"));
        modeSelect = levelInfoPanel->findChildByNameDepthFirst("ModeSelect");
    }
    updateLevelInfoPanel(true);

    // The grid node must exist before changeMode, which positions it and hangs the Sprite in it.
    // In the same way bubblePanel is looked up before changeBubbleType searches it for the entry
    // to mark.
    gridNode = engine::Node::create();
    addChild(gridNode);
    changeMode(GameType::Star);

    bubblePanel = panelParent ? panelParent->findChildByNameDepthFirst("BubblePanel") : nullptr;
    bubbleSelect = bubblePanel ? bubblePanel->findChildByNameDepthFirst("BubbleSelect") : nullptr;
    for (int kind = 0; kind < bubble_kinds::kCount; ++kind) {
        if (engine::ui::Widget* entry = engine::ui::findWidget(bubblePanel, bubble_kinds::name(kind))) {
            // The tag carries the kind from here to onTEnd, which reads it back when the entry is
            // tapped.
            entry->setTag(kind);
        }
    }
    changeBubbleType(Bubble::Blue);
    spriteBubble = nullptr;

    const std::string& param = getFromUiIntent().param;
    // Without a parameter level 1 opens. A parameter that does not start with a number gives 0,
    // not 1.
    loadGame(param.empty() ? 1 : leadingInt(param));
}

void EditorLevelUI::onTEnd(engine::ui::Widget* widget) {
    if (!widget) return;
    const std::string& name = widget->getName();
    if (name == "BackBtn") {
        onExitUI("exit");
        return;
    }
    if (name == "SaveBtn") {
        saveGame();
        return;
    }
    if (name == "LevelPanel") {
        updateLevelInfoPanel(!levelPanelShown);
        return;
    }
    for (int m = 0; m < 5; ++m) {
        if (name == kModeButtons[m]) {
            changeMode(static_cast<GameType>(m));
            return;
        }
    }
    // These widgets end here, so their tags are not taken for a kind.
    if (name == "Guide" || name == "BubblePanel" || name == "Delete") return;
    // A palette entry: only the panel's widgets, and only tags that name a kind.
    bool inPalette = false;
    // The walk begins at the parent, so the panel itself is no entry. A tag within the range is
    // not enough, since a widget elsewhere on the screen may carry one too.
    for (const engine::Node* p = widget->getParent(); p && !inPalette; p = p->getParent()) inPalette = p == bubblePanel;
    const int tag = widget->getTag();
    if (inPalette && tag >= 0 && tag < bubble_kinds::kCount) changeBubbleType(tag);
}

bool EditorLevelUI::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void EditorLevelUI::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (!gridNode || !touch || !isTouchAvailable()) return;
    const engine::Vec2 p = gridNode->getPosition();
    // Only the height follows the finger; the sideways place set by changeMode stays.
    gridNode->setPosition(engine::Vec2(p.x, p.y + touch->getDelta().y));
}

void EditorLevelUI::onTouchEnded(engine::Touch* touch, engine::Event*) {
    if (!gridNode || !touch || !isTouchAvailable()) return;
    // The conversion goes through the grid node, so a grid that has been dragged still yields the
    // cell under the finger.
    const engine::Vec2 local = gridNode->convertToNodeSpace(touch->getLocation());
    editCell(GameManager::getInstance()->convertToGrid(local, mode));
}

engine::Vec2 EditorLevelUI::cellToWorld(const Grid2D& g) const {
    const engine::Vec2 local = GameManager::getInstance()->convertToPosition(g.x, g.y, mode);
    return gridNode ? gridNode->convertToWorldSpace(local) : local;
}

void EditorLevelUI::updateLevelInfoPanel(bool show) {
    levelPanelShown = show;
    if (levelInfoPanel) UITool::playAnimation(kPanelFile, show ? "show" : "hide", levelInfoPanel, nullptr, false);
}

// Switches the editor to another mode without dropping the level: the cells stay and are moved to
// the new geometry. Entering Sprite mode adds a Sprite if there is none, and leaving it takes that
// bubble away.
void EditorLevelUI::changeMode(GameType m) {
    GameManager* gm = GameManager::getInstance();
    mode = m;
    // Set first, because the calls further down work on the game's current mode: clearing a cell
    // or placing the Sprite should already see the new one.
    gm->setGameType(m);
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float w = visible.width;
    const float h = visible.height;
    // Half a cell is left free on both sides of the design width, centred on the screen. On a
    // screen 2000 high the rectangle starts at 820 and is 1030 high, so it ends 150 short of the
    // edge.
    editRect =
        engine::Rect((w - kDesignWidth) / 2.0f + kCellWidth / 2.0f, 820.0f, kDesignWidth - kCellWidth, h - 970.0f);
    if (m == GameType::Sprite) {
        updateStar(false);
        // A change from Sprite to Sprite keeps the bubble that is there.
        if (!spriteBubble && gridNode) {
            // The Sprite sits at (0, 0): whatever the designer put there makes way, whole.
            const Grid2D centre(0, 0);
            if (Bubble* there = findBubble(centre)) {
                // Reported before the cell is cleared, since the text is read from the bubble that
                // is about to go.
                reportEditor(EditorReport::Kind::Edit, "cell (0, 0): " + cellLook(there) + " removed for the Sprite");
                clearCell(centre);
            }
            if (Bubble* sprite = RootObject::borrowObject<Bubble>()) {
                sprite->init(Bubble::Sprite, 0, 0, Bubble::None);
                sprite->setPosition(gm->convertToPosition(0, 0, GameType::Sprite));
                gridNode->addChild(sprite);
                // The Sprite is entered as an ordinary cell as well, so it is found, moved and
                // saved like the others; spriteBubble just marks which one it is.
                addBubble(sprite, centre);
                spriteBubble = sprite;
            }
        }
        if (gridNode) gridNode->setPosition(engine::Vec2(w / 2.0f, h / 2.0f + 335.0f));
    } else {
        if (spriteBubble) {
            Bubble* sprite = spriteBubble;
            spriteBubble = nullptr;
            // The cell is emptied only if it still holds this bubble, so another one that took the
            // place is left alone.
            if (findBubble(sprite->getGrid2D()) == sprite) removeBubble(sprite->getGrid2D());
            sprite->returnToPool();
        }
        updateStar(true);
        if (gridNode) gridNode->setPosition(engine::Vec2((w - kDesignWidth) / 2.0f, 1240.0f));
    }
    // The cells stay; what is drawn follows the mode's geometry.
    for (const auto& [cell, b] : bubbles) b->setPosition(gm->convertToPosition(cell.x, cell.y, mode));
    if (gridNode) gridPosition = gridNode->getPosition();
    const int index = static_cast<int>(m);
    if (index >= 0 && index < 5 && levelInfoPanel && modeSelect) {
        moveOnto(modeSelect, levelInfoPanel->findChildByNameDepthFirst(kModeButtons[index]));
    }
    gm->setGameType(mode);
}

void EditorLevelUI::changeBubbleType(int kind) {
    // The choice counts even when the panel has no widget for the kind; just the marker stays
    // where it was.
    selectedType = kind;
    const char* name = bubble_kinds::name(kind);
    engine::ui::Widget* entry = name ? engine::ui::findWidget(bubblePanel, name) : nullptr;
    if (entry && bubbleSelect) moveOnto(bubbleSelect, entry);
}

void EditorLevelUI::showText(const std::string& text) {
    SceneManager::getInstance()->showTipText(text, engine::Vec2(kTipX, kTipY));
}

// --- the record of the cells ------------------------------------------------------------------

void EditorLevelUI::addBubble(Bubble* b, int x, int y) {
    if (!b) return;
    // A new cell gives a null slot, which also differs from b, so a leftover record is erased then
    // too. A bubble that is replaced here does not go back to its pool: the caller has to drop it
    // first.
    Bubble*& slot = bubbles[Grid2D(x, y)];
    // The file's record describes the bubble it made, and no other.
    if (slot != b) kept.erase(Grid2D(x, y));
    slot = b;
}

// Forgets the cell and its record. The bubble itself is still the caller's to return to the pool.
void EditorLevelUI::removeBubble(const Grid2D& g) {
    bubbles.erase(g);
    kept.erase(g);
}

Bubble* EditorLevelUI::findBubble(const Grid2D& g) const {
    const auto found = bubbles.find(g);
    return found == bubbles.end() ? nullptr : found->second;
}

const BubbleData* EditorLevelUI::findBubbleData(const Grid2D& g) const {
    const auto found = bubbleDataMap.find(g);
    // The pointer leads into the map and holds until this entry is erased.
    return found == bubbleDataMap.end() ? nullptr : &found->second;
}

void EditorLevelUI::addBubbleToAnimalMap(Bubble* cover, Bubble* b) {
    if (!cover || !b) return;
    // The bubbles of a group share one cover, so a tap on any of them leads through groupOf to the
    // whole animal.
    b->setWhatOn(cover);
    animalMap[cover].push_back(b);
}

void EditorLevelUI::addBubbleToDevilMap(Bubble* cover, Bubble* b) {
    if (!cover || !b) return;
    b->setWhatOn(cover);
    devilMap[cover].push_back(b);
}

namespace {

// Takes a whole animal or witch off the grid: each listed bubble leaves its cell and goes back
// to its pool once; the main cell's bubble takes the cover with it.
template <class Forget>
void removeGroup(std::map<Bubble*, std::vector<Bubble*>>& groups, Bubble* cover, Forget forget) {
    const auto found = groups.find(cover);
    if (found == groups.end()) return;
    // The list is copied and the group erased before a bubble goes back, so the map no longer
    // offers a group that is being taken apart.
    const std::vector<Bubble*> list = found->second;
    groups.erase(found);
    // The others let go of the cover first: it goes back with the main cell's bubble.
    for (Bubble* b : list) {
        // The cover lies in the main cell, so comparing cells tells the main bubble from the
        // others.
        if (b->getGrid2D() != cover->getGrid2D()) b->setWhatOn(nullptr);
    }
    for (Bubble* b : list) {
        // The order matters: forget reads the cell from the bubble, which must not have gone back
        // to its pool yet.
        forget(b);
        b->returnToPool();
    }
}

}  // namespace

void EditorLevelUI::removeAnimalBubble(Bubble* cover) {
    removeGroup(animalMap, cover, [this](Bubble* b) {
        const Grid2D cell = b->getGrid2D();
        // The cell is cleared only while it holds this very bubble; if another has moved in, that
        // one stays.
        if (findBubble(cell) == b) removeBubble(cell);
    });
}

void EditorLevelUI::removeDevilBubble(Bubble* cover) {
    removeGroup(devilMap, cover, [this](Bubble* b) {
        const Grid2D cell = b->getGrid2D();
        if (findBubble(cell) == b) removeBubble(cell);
    });
}

Bubble* EditorLevelUI::groupOf(const Bubble* b) const {
    Bubble* cover = b ? b->getWhatOn() : nullptr;
    if (!cover) return nullptr;
    // Only covers that key one of the two maps form a group. Ice or a Shell gives null here,
    // although the bubble has a cover.
    return animalMap.count(cover) || devilMap.count(cover) ? cover : nullptr;
}

// Tells an animal the file wrote as Animal from one written as GrandpaCat, although both can show
// a GrandpaCat cover: the first answers Animal, the second GrandpaCat. The record counts only
// while the cover is unedited and still hangs on the bubble in its cell. canPlaceWheel needs this,
// as it refuses Animal but lets GrandpaCat pass.
int EditorLevelUI::coverKind(const Bubble* cover) const {
    const auto found = kept.find(cover->getGrid2D());
    if (found == kept.end() || found->second.coverEdited || findBubble(cover->getGrid2D()) != cover->getParent()) {
        return cover->getType();
    }
    const int own = found->second.record.on;
    return own == Bubble::Animal && cover->getType() == Bubble::GrandpaCat ? own : cover->getType();
}

void EditorLevelUI::updateStar(bool visible) {
    for (Bubble* star : starBubbles) star->setVisible(visible);
}

// --- placing and taking away ------------------------------------------------------------------

Bubble* EditorLevelUI::placeBubble(const Grid2D& g, int type, int on, bool checkGameRect) {
    if (!gridNode) return nullptr;
    Bubble* b = RootObject::borrowObject<Bubble>();
    if (!b) return nullptr;
    b->init(type, g.x, g.y, on);
    // Takes the cell over without dropping what is in it, so the callers come with an empty cell
    // or call dropBubble first.
    addBubble(b, g);
    b->setPosition(GameManager::getInstance()->convertToPosition(g.x, g.y, mode));
    gridNode->addChild(b);
    GameManager* gm = GameManager::getInstance();
    // The test works on the bubble itself, so it comes after the bubble is positioned and hung in
    // the grid. A bubble outside is taken off again and null is returned.
    if (checkGameRect && gm->isSpriteLevel() && gm->isOutGameRect(b)) {
        removeBubble(g);
        b->returnToPool();
        return nullptr;
    }
    return b;
}

void EditorLevelUI::dropBubble(const Grid2D& g) {
    Bubble* b = findBubble(g);
    if (!b) return;
    removeBubble(g);
    // Without this, a later mode change would give the same bubble back a second time.
    if (b == spriteBubble) spriteBubble = nullptr;
    b->returnToPool();
}

void EditorLevelUI::clearCell(const Grid2D& g) {
    Bubble* b = findBubble(g);
    if (!b) return;
    // A bubble of a group may not go alone: the group's list would keep pointing to it after its
    // return to the pool.
    if (Bubble* cover = groupOf(b)) {
        if (devilMap.count(cover)) {
            removeDevilBubble(cover);
        } else {
            removeAnimalBubble(cover);
        }
        return;
    }
    dropBubble(g);
}

void EditorLevelUI::coverEdited(const Grid2D& g) {
    const auto found = kept.find(g);
    // From now on cellRecords takes the cover from the live bubble, while the type still comes
    // from the file. A cell placed by hand has no record and needs no mark.
    if (found != kept.end()) found->second.coverEdited = true;
}

// One tap does one thing. On a filled cell it works on the cover or takes something away, and only
// on an empty cell does it place the selected kind, so replacing a bubble takes two taps.
void EditorLevelUI::editCell(const Grid2D& g) {
    GameManager* gm = GameManager::getInstance();
    if (gm->isInvalidGrid2D(g)) return;
    const int k = selectedType;
    const std::string at = "cell " + cellText(g) + ": ";
    if (Bubble* b = findBubble(g)) {
        // In a Sprite level a tap cannot remove the Sprite.
        if (gm->isSpriteLevel() && b->isSprite()) return;
        if (Bubble* cover = b->getWhatOn()) {
            const int kind = cover->getType();
            Bubble* group = groupOf(b);
            if (group && kind == Bubble::Witch) {
                // The main cell is read before the removal, as the cover that knows it goes back
                // to the pool with the group.
                const Grid2D main = group->getGrid2D();
                removeDevilBubble(group);
                reportEditor(EditorReport::Kind::Edit, "witch at " + cellText(main) + " removed");
            } else if (group && isAnimalKind(kind)) {
                const Grid2D main = group->getGrid2D();
                removeAnimalBubble(group);
                reportEditor(EditorReport::Kind::Edit, groupName(kind) + " at " + cellText(main) + " removed");
            } else if (kind == Bubble::Shell && k == Bubble::Shell) {
                if (cover->getIsOpen()) {
                    cover->doClose();
                } else {
                    cover->doOpen();
                }
                coverEdited(g);
                reportEditor(EditorReport::Kind::Edit, at + (cover->getIsOpen() ? "Shell opened" : "Shell closed"));
            } else if (kind == Bubble::Arrow && k == Bubble::Arrow) {
                cover->doRotate(-1.0f);
                coverEdited(g);
                reportEditor(EditorReport::Kind::Edit, at + "Arrow turned");
            } else if (b->isNone()) {
                const std::string look = cellLook(b);
                dropBubble(g);
                reportEditor(EditorReport::Kind::Edit, at + look + " removed");
            } else {
                b->removeOn(true);
                coverEdited(g);
                reportEditor(EditorReport::Kind::Edit, at + kindName(kind) + " cover removed");
            }
            return;
        }
        // A Firefly takes no cover: with Ice selected, a tap on it falls through to the removal
        // below.
        if (b->getType() != Bubble::Firefly && isCoverKind(k)) {
            b->initOn(k);
            coverEdited(g);
            reportEditor(EditorReport::Kind::Edit, at + kindName(k) + " cover added");
            return;
        }
        const std::string look = cellLook(b);
        dropBubble(g);
        reportEditor(EditorReport::Kind::Edit, at + look + " removed");
        return;
    }

    // An empty cell.
    if (k == Bubble::Ice || (k >= Bubble::Cobweb && k <= Bubble::Cookie)) return;  // covers need a bubble
    if (k == Bubble::Sprite && gm->isSpriteLevel()) return;
    if (k == Bubble::Witch || isAnimalKind(k)) {
        const bool witch = k == Bubble::Witch;
        if (witch ? canAddDevil(g) : canAddAnimal(g)) {
            if (witch) {
                addDevil(g);
            } else {
                addAnimal(g);
            }
            reportEditor(EditorReport::Kind::Edit, groupName(k) + " at " + cellText(g) + " placed");
        } else {
            // The designer just sees "error"; the reason the test left in lastRefusal goes to the
            // report.
            showText("error");
            reportEditor(EditorReport::Kind::Refusal, groupName(k) + " at " + cellText(g) + " refused: " + lastRefusal);
        }
        return;
    }
    if (k == Bubble::Wheel && !canPlaceWheel(g)) {
        showText("error");
        reportEditor(EditorReport::Kind::Refusal, "wheel at " + cellText(g) + " refused: " + lastRefusal);
        return;
    }
    const bool cloud = k == Bubble::Cloud;
    // A Cloud becomes the cover of a bubble of kind None; any other kind becomes the bubble
    // itself, without a cover.
    if (placeBubble(g, cloud ? Bubble::None : k, cloud ? Bubble::Cloud : Bubble::None, true)) {
        reportEditor(EditorReport::Kind::Edit, at + kindName(k) + " placed");
    } else {
        reportEditor(EditorReport::Kind::Edit, at + kindName(k) + " lies outside the game rectangle: not placed");
    }
}

// --- placement tests --------------------------------------------------------------------------

int EditorLevelUI::isCanPlaceAnimal(const Grid2D& g, bool checkCover) const {
    if (GameManager::getInstance()->isInvalidGrid2D(g)) return kOutside;
    const Bubble* b = findBubble(g);
    if (!b) return -1;
    const int on = b->getOnType();
    if (checkCover && (on == Bubble::Witch || isAnimalKind(on))) return on;
    if (b->getType() == Bubble::Wheel) return Bubble::Wheel;
    return -1;
}

// Passes over animals in the cell, unlike isCanPlaceAnimal; canAddDevil uses that other test for
// the cells around.
int EditorLevelUI::isCanPlaceDevil(const Grid2D& g, bool checkCover) const {
    if (GameManager::getInstance()->isInvalidGrid2D(g)) return kOutside;
    const Bubble* b = findBubble(g);
    if (!b) return -1;
    if (checkCover && b->getOnType() == Bubble::Witch) return Bubble::Witch;
    if (b->getType() == Bubble::Wheel) return Bubble::Wheel;
    return -1;
}

// An animal covers its main cell and these two below it, the same two that linkGroups joins on
// loading. The shapes have to stay alike, or a saved animal would load with other cells.
std::vector<Grid2D> EditorLevelUI::animalCells(const Grid2D& p) const {
    const GameManager* gm = GameManager::getInstance();
    return {gm->findGrid2D(p, ZDirection::DownLeft, 1), gm->findGrid2D(p, ZDirection::DownRight, 1)};
}

std::vector<Grid2D> EditorLevelUI::witchCells(const Grid2D& p) const {
    const GameManager* gm = GameManager::getInstance();
    std::vector<Grid2D> cells;
    for (int d = 0; d < 6; ++d) cells.push_back(gm->findGrid2D(p, static_cast<ZDirection>(d), 1));
    return cells;
}

// Plain bubbles in the claimed cells are no obstacle, because addAnimal and addDevil replace them.
// The Sprite and the members of another group are: dropping one member would leave its group with
// a bubble that is back in the pool.
std::string EditorLevelUI::claimRefusal(const std::vector<Grid2D>& claimed) const {
    for (const Grid2D& c : claimed) {
        const Bubble* b = findBubble(c);
        if (!b) continue;
        if (b == spriteBubble || (GameManager::getInstance()->isSpriteLevel() && b->isSprite())) {
            return "cell " + cellText(c) + " holds the Sprite";
        }
        if (const Bubble* cover = groupOf(b)) {
            return "cell " + cellText(c) + " belongs to the " + groupName(cover->getType()) + " at " +
                   cellText(cover->getGrid2D());
        }
    }
    return std::string();
}

std::string EditorLevelUI::checkRefusal(const std::map<Grid2D, CellRecord>& placed) const {
    // Judged by the cells alone, in the least level the game plays: the check looks at the
    // numbers first, and a level begun on an empty board has none yet, which would hide every
    // fault of its cells. The panel's numbers are the save's to refuse.
    std::map<Grid2D, CellRecord> cells = cellRecords();
    rapidjson::Document before;
    // Filled before the placed cells are merged in, so this document shows the level as it stands
    // now.
    fillCellsOnly(before, cells);
    for (const auto& [cell, record] : placed) cells[cell] = record;
    rapidjson::Document after;
    fillCellsOnly(after, cells);
    const std::string fault = levelFault(after);
    // A fault the level had before the placement is the save's to refuse, not this placement's.
    if (fault.empty() || fault == levelFault(before)) return std::string();
    return "the game's check refuses it: " + fault;
}

bool EditorLevelUI::canAddAnimal(const Grid2D& p) {
    const GameManager* gm = GameManager::getInstance();
    lastRefusal.clear();
    if (isCanPlaceAnimal(p, true) != -1) {
        lastRefusal = "its cell is not free";
        return false;
    }
    for (int d = 0; d < 6; ++d) {
        const int answer = isCanPlaceAnimal(gm->findGrid2D(p, static_cast<ZDirection>(d), 1), true);
        // Directions 0 to 3 may lead off the grid, so an animal can stand at an edge. Off the grid
        // in direction 4 or 5 refuses it.
        if (answer == -1 || (answer == kOutside && d <= 3)) continue;
        lastRefusal = answer == kOutside ? "its cells below lie outside the grid"
                                         : "a " + groupName(answer) + " stands next to it";
        return false;
    }
    for (const Grid2D& below : animalCells(p)) {
        for (int d = 0; d < 6; ++d) {
            // Covers are not looked at here, so once -1 and kOutside are let through the only
            // answer left is a Wheel.
            const int answer = isCanPlaceAnimal(gm->findGrid2D(below, static_cast<ZDirection>(d), 1), false);
            if (answer != -1 && answer != kOutside) {
                lastRefusal = "a wheel stands next to its cells";
                return false;
            }
        }
    }
    const std::vector<Grid2D> below = animalCells(p);
    lastRefusal = claimRefusal(below);
    if (!lastRefusal.empty()) return false;
    std::map<Grid2D, CellRecord> placed;
    // These records describe what addAnimal builds: three Crystals, with the cover on the main one
    // alone. If the two differ, the check judges another level than the one that is made.
    placed[p] = CellRecord{Bubble::Crystal, selectedType, false, true, false, 0.0};
    for (const Grid2D& c : below) placed[c] = CellRecord{Bubble::Crystal, Bubble::None, false, true, false, 0.0};
    lastRefusal = checkRefusal(placed);
    return lastRefusal.empty();
}

bool EditorLevelUI::canAddDevil(const Grid2D& p) {
    const GameManager* gm = GameManager::getInstance();
    lastRefusal.clear();
    if (isCanPlaceDevil(p, true) != -1) {
        lastRefusal = "its cell is not free";
        return false;
    }
    for (const Grid2D& c : gm->findAllAroundGrid2D(p, 2, true)) {
        const int answer = isCanPlaceAnimal(c, true);
        // Only -1 passes, so a cell off the grid would refuse the witch just as a wheel or an
        // animal does.
        if (answer == -1) continue;
        lastRefusal = "the " + groupName(answer) + " at " + cellText(c) + " is within two cells";
        return false;
    }
    const std::vector<Grid2D> around = witchCells(p);
    lastRefusal = claimRefusal(around);
    if (!lastRefusal.empty()) return false;
    std::map<Grid2D, CellRecord> placed;
    // The same picture addDevil draws: a None bubble under the witch and six more None bubbles
    // around it, in place of whatever stands there.
    placed[p] = CellRecord{Bubble::None, Bubble::Witch, false, true, false, 0.0};
    for (const Grid2D& c : around) placed[c] = CellRecord{Bubble::None, Bubble::None, false, true, false, 0.0};
    lastRefusal = checkRefusal(placed);
    return lastRefusal.empty();
}

bool EditorLevelUI::canPlaceWheel(const Grid2D& p) const {
    const GameManager* gm = GameManager::getInstance();
    // Written although the method is const, because editCell reads the reason right after a
    // refusal.
    lastRefusal.clear();
    for (int d = 0; d < 6; ++d) {
        const Grid2D n = gm->findGrid2D(p, static_cast<ZDirection>(d), 1);
        // A wheel needs all six neighbours on the grid, so it cannot stand at an edge.
        if (gm->isInvalidGrid2D(n)) {
            lastRefusal = "its neighbour " + cellText(n) + " lies outside the grid";
            return false;
        }
        const Bubble* b = findBubble(n);
        const Bubble* cover = b ? b->getWhatOn() : nullptr;
        const int kind = cover ? coverKind(cover) : Bubble::None;
        if (kind == Bubble::Animal || kind == Bubble::Witch) {
            lastRefusal = "the " + groupName(kind) + " at " + cellText(cover->getGrid2D()) + " is next to it";
            return false;
        }
    }
    return true;
}

void EditorLevelUI::addAnimal(const Grid2D& p) {
    Bubble* main = placeBubble(p, Bubble::Crystal, selectedType, false);
    Bubble* cover = main ? main->getWhatOn() : nullptr;
    if (!cover) return;
    // The main bubble is listed before the lower ones, as returnEverything and linkGroups have it.
    addBubbleToAnimalMap(cover, main);
    for (const Grid2D& c : animalCells(p)) {
        // Dropped before the new bubble takes the cell, or the old one would leave the map without
        // going back to its pool. canAddAnimal has made sure that it belongs to no group and is
        // not the Sprite.
        dropBubble(c);
        addBubbleToAnimalMap(cover, placeBubble(c, Bubble::Crystal, Bubble::None, false));
    }
}

void EditorLevelUI::addDevil(const Grid2D& p) {
    Bubble* main = placeBubble(p, Bubble::None, Bubble::Witch, false);
    Bubble* cover = main ? main->getWhatOn() : nullptr;
    if (!cover) return;
    addBubbleToDevilMap(cover, main);
    // If the pool has no bubble for one of the six cells, placeBubble gives null,
    // addBubbleToDevilMap skips it, and the witch holds fewer cells.
    for (const Grid2D& c : witchCells(p)) {
        dropBubble(c);
        addBubbleToDevilMap(cover, placeBubble(c, Bubble::None, Bubble::None, false));
    }
}

}  // namespace quorvane
