#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/formula.h"
#include "data/storage_types.h"
#include "engine/ref_counted.h"

namespace quorvane {

// An item description of the item lock table.
struct ItemData {
    ItemData() = default;
    ItemData(const ItemData&) = default;
    ItemData& operator=(const ItemData&) = default;
    virtual ~ItemData() = default;

    virtual void reset() {
        name.clear();
        desc.clear();
        image.clear();
        note.clear();
        price = 0;
    }

    int32_t id = 0;
    std::string name;
    std::string desc;
    std::string image;  // nothing fills it
    std::string note;   // nothing fills it
    int32_t price = 0;
};

// The read-only configuration of the game, loaded from the assets in five stages (one per call
// of onLoad, so that the boot screen spreads the work over five frames). Lookups answer
// references into the documents, or one shared null value for a member that is not there; a
// reference stays valid until its document is loaded again. Language files are found through the
// save store's language code.
class LocalData : public engine::RefCounted {
public:
    static constexpr int kStageCount = 5;
    static constexpr const char* kBubbleInfoPath = "data/bubbleInfo.json";
    // The item names (0 to 14) followed by the task type names (15 to 24).
    static constexpr int kNameCount = 25;
    static const char* const kNames[kNameCount];

    static LocalData* getInstance();
    // Releases the singleton (the application's end does it; tests reset with it).
    static void destroyInstance();

    // The bubble table's checks belong to the bubble kinds (bubble_kinds::checkTable and
    // checkArmatures), above this layer: app/ installs them. A check answers false with a
    // message naming the first faulty kind; without one installed every table passes.
    using BubbleTableCheck = bool (*)(const rapidjson::Value& table, std::string& error);
    static void setBubbleChecks(BubbleTableCheck table, BubbleTableCheck armatures);
    // The armature check on a table, once the skeletal data is loaded.
    static bool checkBubbleArmatures(const rapidjson::Value& table, std::string& error);

    ~LocalData() override;
    virtual bool init() { return true; }
    // Empties the item and formula tables and restarts the stages; the documents stay.
    virtual void onClear(bool first);

    // Runs the next stage; once all five ran it does nothing.
    void onLoad();
    bool isComplete() const { return stage == kStageCount; }
    int getStage() const { return stage; }

    // Reloads the texts and item descriptions for the language the save store holds now (the
    // argument is not read: the save store stores the new code first). A file that is missing or
    // does not parse keeps the current document.
    void changeLanguage(const std::string& code);

    // The text of a key in the current language; the key itself when it has no text.
    std::string getText(const std::string& key) const;

    // A resource group's list from "texture", "plist", "dragonBones" or "dragonBonesName" of the
    // plain or the localised resource table.
    const rapidjson::Value& getTexture(const char* group, bool localised) const;
    const rapidjson::Value& getPlist(const char* group, bool localised) const;
    const rapidjson::Value& getDragonBones(const char* group, bool localised) const;
    const rapidjson::Value& getDragonBonesName(const char* group, bool localised) const;

    const rapidjson::Value& getItemInfo(ItemID id) const;
    const rapidjson::Value& getItemInfo(const std::string& name) const;
    // The entry "level_%d" of the level index.
    const rapidjson::Value& getLevelInfo(int n) const;
    const rapidjson::Value& getLevelInfo(const std::string& name) const;
    rapidjson::Document& getLevelsInfoDoc() { return levelsInfo; }
    const rapidjson::Document& getFlowersInfoDoc() const { return flowerRoom; }
    // The reward-box tiers and the seven daily gifts, loaded with the other reward tables.
    const rapidjson::Document& getStarRewardDoc() const { return starReward; }
    const rapidjson::Document& getCrownRewardDoc() const { return crownReward; }
    const rapidjson::Document& getDailyRewardDoc() const { return dailyReward; }
    // The entry of a bubble kind by its name. The table is checked when it loads (the installed
    // table check); a table that fails is refused, and the reason is kept.
    const rapidjson::Value& getBubbleInfo(const std::string& name) const;
    const rapidjson::Value& getBubbleInfo(const char* name) const;
    const std::string& getBubbleInfoError() const { return bubbleInfoError; }
    // The whole bubble table (an empty object until it has loaded and passed its check).
    const rapidjson::Value& getBubbleTable() const { return bubbleInfo; }
    const rapidjson::Value& getLuckyDrawInfo(const std::string& name) const;
    const rapidjson::Value& getGetInfo(const std::string& name) const;
    // Element i of "rewards" of the star reward table.
    const rapidjson::Value& getStarInfo(int i) const;
    // The task list of a task type 0 to 9; null for any other number.
    const rapidjson::Value& getTaskInfo(int type) const;

    // Null when absent.
    const ItemData* getItemData(const std::string& name) const;
    const std::map<std::string, zone::Formula>& getFormulaMap() const { return formulas; }
    const zone::Formula* getFormula(const std::string& name) const;

    // The whole text of a file; empty when it is missing.
    std::string readFileData(const std::string& path) const;
    // Fills the item table from json/items.json; a name already there keeps its first entry.
    void loadItemLockData();
    // Fills the formulas from data/magicSchool.json and loads data/taskInfo.json.
    void initMagicSchool();
    bool isMagicSchoolLoaded() const { return magicLoaded; }

    // The one null value that lookups answer.
    static const rapidjson::Value& nullValue();

protected:
    LocalData();

private:
    // Loads an asset into the document only when it parses; reports a file that does not.
    static bool load(const std::string& path, rapidjson::Document& doc);
    static std::string localised(const char* pattern);
    void loadBubbleInfo();
    static const rapidjson::Value& member(const rapidjson::Value& value, const char* name);
    const rapidjson::Value& group(const char* table, const char* group, bool localised) const;
    // Where each "level_%d" member sits in the level index, so that looking up every level at
    // load is not quadratic. A position is checked against the member's name before use (the
    // editor may change the document).
    void indexLevels();

    static LocalData* _gInstance;

    std::map<std::string, ItemData> itemData;
    std::map<std::string, zone::Formula> formulas;
    int32_t stage = 0;
    rapidjson::Document uiTexts;
    rapidjson::Document uiTextures;
    rapidjson::Document uiTexturesLocalised;
    rapidjson::Document itemsInfo;
    rapidjson::Document levelsInfo;
    rapidjson::Document bubbleInfo;
    std::string bubbleInfoError;
    rapidjson::Document getInfo;
    rapidjson::Document luckyDraw;
    rapidjson::Document starReward;
    rapidjson::Document taskInfo;
    rapidjson::Document flowerRoom;
    rapidjson::Document crownReward;
    rapidjson::Document dailyReward;
    bool magicLoaded = false;
    std::vector<rapidjson::SizeType> levelSlots;
};

}  // namespace quorvane
