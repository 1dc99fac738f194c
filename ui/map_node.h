#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/widget.h"

namespace engine::ui {
class ImageView;
class Text;
}  // namespace engine::ui

namespace quorvane {

// One island of the island map: the layout of its key (index mod 7) with five level buttons,
// placed in the map's scroll content by its index (island i carries levels 5i + 1 to 5i + 5).
// Each button shows its level's record (locked, open, crown earned or collected, its stars); a
// cloud drifts across the island without end, one pass after the other. The map pools islands
// by key: a node keeps its layout, key and buttons for its whole life and takes a new index,
// place and looks at each onInit.
//
// The post-level effects are pictures only: the map changes and saves the records they show
// at once (recordStars and the map's crown award), so a teardown or a kill during them loses
// nothing.
class MapNode : public engine::Node {
public:
    using LevelCallback = engine::ui::Widget::TouchCallback;

    static constexpr int kKeys = 7;
    static constexpr int kSlots = 5;
    static constexpr float kCycleHeight = 5150.0f;  // the seven islands of one cycle
    static constexpr float kCentreX = 540.0f;       // the middle of the 1080-wide content
    static constexpr int kCloudTag = 7100;
    static constexpr float kStarStep = 0.2f;  // between two star pops
    static constexpr const char* kLevelNodeFile = "prefabs/LevelNode.csb";

    // A new island with nothing loaded. Autoreleased and retained once more: the caller holds
    // one reference. Null when the initialisation fails.
    static MapNode* create();
    ~MapNode() override;

    virtual int getKey() const { return key_; }
    virtual void setKey(int key) { key_ = key; }
    virtual int getIndex() const { return index_; }
    virtual void setIndex(int index) { index_ = index; }

    // The island for `index`: its layout the first time, its place and depth, its buttons'
    // looks (with `callback` as their touch callback) and a cloud pass.
    void onInit(int index, const LevelCallback& callback);
    // The button of the slot: level index x 5 + slot + 1, hidden past the last level. `first`
    // collects the button into the list (the first onInit only); an empty callback leaves the
    // button's touch callback as it was.
    void updateLevelNode(int slot, const LevelCallback& callback, bool first);
    // The level's button shows its record again and plays "unlock"; null without the button.
    engine::Node* unlockLevelNode(int level);

    struct StarRecord {
        int shown = 0;   // the stars the level showed before
        int earned = 0;  // the stars it has earned
    };
    // The stars earned since the level last showed its stars are shown from now on: the level
    // record and the star box (with the flower room's star pool) change and are saved together.
    static StarRecord recordStars(int level);
    // recordStars, then the new stars pop on the level's button one by one, kStarStep apart,
    // each with its sound. The seconds the pops take (0 when none is new).
    float playStarEft(int level);
    // A lit star grows and fades over the star, which shows lit from now on.
    void unlockStar(engine::ui::ImageView* star);
    // The award's crown lands on the level's button (0.5 s), which then shows the crown the
    // records already hold, and fades away (0.2 s). False, with the crown left where it is,
    // without the button.
    bool addCrown(engine::Node* crown, int level);
    // One cloud pass across the island; its end starts the next. A pass still under way on the
    // cloud is stopped first, so that one island never runs two.
    void randomCloud();

    // Where the level's button stands: in the world, and in the map's scroll content.
    engine::Vec2 getLevelWorldPos(int level) const;
    engine::Vec2 getLevelNodePos(int level) const;
    // The button of the level's slot, or null when the island has not got it.
    engine::Node* getLevelNode(int level) const;
    // 1 when the island lies wholly above the screen, -1 wholly below, 0 otherwise.
    int inScreenDir() const;
    bool isInScreen() const { return inScreenDir() == 0; }
    // The "coming soon" sign and the end cloud above a point.
    void initEndClouds(const engine::Vec2& pos);
    void resetLevelNodes() {}

    // The island heights by key (0 outside 0 to 6) and where an island of an index stands.
    static float getH(int key);
    static float countYByKey(int key);
    static float countYByIndex(int index);
    static engine::Vec2 countPosition(int index);
    static int countZorder(int index) { return 1000 - index; }
    static engine::Vec2 getLevelNodeVec2() { return engine::Vec2(); }

    engine::Node* getIsland() const { return island_; }
    engine::ui::ImageView* getCloud() const { return cloud_; }
    const std::vector<engine::Node*>& getLevelNodes() const { return levelNodes_; }
    const std::string& getPath() const { return path_; }

protected:
    MapNode() = default;

private:
    // What a button's looks are made of, found once.
    struct Slot {
        engine::Node* button = nullptr;
        engine::ui::ImageView* level = nullptr;
        engine::ui::ImageView* icon = nullptr;
        engine::Node* crown = nullptr;
        engine::ui::Text* number = nullptr;
        std::array<engine::ui::ImageView*, 3> stars{};
    };
    const Slot* slotOf(int level) const;

    engine::Node* island_ = nullptr;            // a child from the first onInit
    engine::ui::ImageView* cloud_ = nullptr;    // a child from the first cloud pass
    std::string path_;
    std::vector<engine::Node*> levelNodes_;  // the buttons "LevelNode_0" to "LevelNode_4"
    std::vector<Slot> slots_;                // their parts, in the same order
    int key_ = -1;
    int index_ = -1;
};

}  // namespace quorvane
