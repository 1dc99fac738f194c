/*
 * Loads the game's JSON tables stage by stage and answers lookups from them without copying.
 * onLoad drives load, which parses into a temporary document and swaps it in only on success, so a
 * failed file leaves the table it would have replaced. Nearly all lookups go through member, whose
 * shared null value lets them be chained without checks in between. Item lock data and formulas
 * stand apart: they are converted into maps by their own loaders, outside the stages, and are
 * looked up by pointer.
 */
#include "data/local_data.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/app_service.h"
#include "data/json_tool.h"
#include "engine/file_utils.h"
#include "engine/log.h"

namespace quorvane {

// The order is part of the lookup: getItemInfo uses an ItemID directly as the index, and
// getTaskInfo adds kItemCount to a task type. Moving a name would make a number answer another
// entry's data.
const char* const LocalData::kNames[kNameCount] = {
    "Gold",         "Heart",        "MagicArray",    "AddFive",    "IceBall",    "GuardElf",     "SightBall",
    "RainbowBall",  "FireBall",     "LightningBall", "StarPotion", "BirdPotion", "SpritePotion", "AnimalPotion",
    "WitchPotion",  "break_bubble", "collect_star",  "pass_level", "free_bird",  "help_animal",  "save_elf",
    "defeat_devil", "unlock_level", "use_prop",      "make_prop",
};

LocalData* LocalData::_gInstance = nullptr;

// Creates the object on first use. Answers null when the allocation fails, since the nothrow form
// of new does not throw.
LocalData* LocalData::getInstance() {
    if (!_gInstance) {
        _gInstance = new (std::nothrow) LocalData();
        if (_gInstance) _gInstance->init();
    }
    return _gInstance;
}

void LocalData::destroyInstance() { engine::releaseAndNull(_gInstance); }

// During construction the virtual call runs this class's onClear, never an override in a derived
// class.
LocalData::LocalData() { onClear(true); }

LocalData::~LocalData() {
    itemData.clear();
    formulas.clear();
}

void LocalData::onClear(bool /*first*/) {
    itemData.clear();
    formulas.clear();
    stage = 0;
}

const rapidjson::Value& LocalData::nullValue() {
    static const rapidjson::Value null;
    return null;
}

// Answers false both for a missing file and for one that does not parse, but logs here only when
// the file exists, so an absent asset adds no message.
bool LocalData::load(const std::string& path, rapidjson::Document& doc) {
    rapidjson::Document fresh;
    if (!JsonTool::loadJson(path, fresh)) {
        if (engine::FileUtils::getInstance().isFileExist(path)) {
            engine::log("config: %s does not parse; keeping what was loaded before", path.c_str());
        }
        return false;
    }
    // The swap hands the former content to the local document, which frees it on return. This is
    // the moment when references into the old table become invalid.
    doc.Swap(fresh);
    return true;
}

namespace {

struct BubbleChecks {
    LocalData::BubbleTableCheck table = nullptr;
    LocalData::BubbleTableCheck armatures = nullptr;
};

// The checks live outside the singleton, so they can be installed before it exists and they
// outlast destroyInstance.
BubbleChecks& bubbleChecks() {
    static BubbleChecks checks;
    return checks;
}

}  // namespace

// The table check is consulted only while the bubble table loads, so it must be installed before
// stage 4 runs. Installing it later does not examine a table already accepted.
void LocalData::setBubbleChecks(BubbleTableCheck table, BubbleTableCheck armatures) {
    bubbleChecks().table = table;
    bubbleChecks().armatures = armatures;
}

bool LocalData::checkBubbleArmatures(const rapidjson::Value& table, std::string& error) {
    return !bubbleChecks().armatures || bubbleChecks().armatures(table, error);
}

std::string LocalData::localised(const char* pattern) { return AppService::getInstance()->getGlobalization(pattern); }

void LocalData::onLoad() {
    switch (stage) {
        case 0:
            load(localised("data/%s/ui.json"), uiTexts);
            break;
        case 1:
            load("data/ui_texture.json", uiTextures);
            load(localised("data/%s/ui_texture_ml.json"), uiTexturesLocalised);
            break;
        case 2:
            load(localised("data/%s/itemsInfo.json"), itemsInfo);
            load("data/luckyDraw.json", luckyDraw);
            load("data/starReward.json", starReward);
            load("data/flowerRoom.json", flowerRoom);
            load("data/crownReward.json", crownReward);
            load("data/dailyReward.json", dailyReward);
            break;
        case 3:
            load("data/levelsInfo.json", levelsInfo);
            // Must follow the load directly: the slots are positions inside this very document.
            indexLevels();
            break;
        case 4:
            loadBubbleInfo();
            load("data/getInfo.json", getInfo);
            break;
        default:
            // Loaded: a further call must not move the stage past the end, or isComplete would
            // turn false again and the boot screen would wait for ever.
            return;
    }
    // The stage advances even when a file failed to load, so isComplete means that every stage was
    // tried, not that every table is present.
    ++stage;
}

// Parses into a local document so that the check sees the candidate before it replaces anything. A
// refused table leaves the former one in use and records the reason; a missing or malformed file
// changes neither the table nor the recorded reason.
void LocalData::loadBubbleInfo() {
    rapidjson::Document fresh;
    if (!load(kBubbleInfoPath, fresh)) return;
    std::string error;
    // A table the bubbles cannot be built from is refused here, naming the kind, rather than
    // leaving a board that never settles.
    if (bubbleChecks().table && !bubbleChecks().table(fresh, error)) {
        bubbleInfoError = error;
        engine::log("config: %s refused: %s", kBubbleInfoPath, error.c_str());
        return;
    }
    bubbleInfoError.clear();
    bubbleInfo.Swap(fresh);
}

// References from getItemInfo must not be held across this call, because the item document may be
// replaced. getText answers copies, which stay good.
void LocalData::changeLanguage(const std::string& /*code*/) {
    load(localised("data/%s/ui.json"), uiTexts);
    load(localised("data/%s/itemsInfo.json"), itemsInfo);
}

// A value that is not an object, a null name and an absent member all give the shared null value.
// That value is not an object either, so a nested call such as the one in group falls through to
// null.
const rapidjson::Value& LocalData::member(const rapidjson::Value& value, const char* name) {
    if (!value.IsObject() || !name) return nullValue();
    auto it = value.FindMember(name);
    return it == value.MemberEnd() ? nullValue() : it->value;
}

std::string LocalData::getText(const std::string& key) const {
    if (uiTexts.IsObject()) {
        auto it = uiTexts.FindMember(rapidjson::StringRef(key.data(), key.size()));
        // A text that is not a string shows its key, like a missing one.
        if (it != uiTexts.MemberEnd() && it->value.IsString()) {
            return std::string(it->value.GetString(), it->value.GetStringLength());
        }
    }
    return key;
}

const rapidjson::Value& LocalData::group(const char* table, const char* name, bool isLocalised) const {
    return member(member(isLocalised ? uiTexturesLocalised : uiTextures, table), name);
}

const rapidjson::Value& LocalData::getTexture(const char* name, bool isLocalised) const {
    return group("texture", name, isLocalised);
}

const rapidjson::Value& LocalData::getPlist(const char* name, bool isLocalised) const {
    return group("plist", name, isLocalised);
}

const rapidjson::Value& LocalData::getDragonBones(const char* name, bool isLocalised) const {
    return group("dragonBones", name, isLocalised);
}

const rapidjson::Value& LocalData::getDragonBonesName(const char* name, bool isLocalised) const {
    return group("dragonBonesName", name, isLocalised);
}

const rapidjson::Value& LocalData::getItemInfo(ItemID id) const {
    if (!isItemID(id)) return nullValue();
    return member(itemsInfo, kNames[id]);
}

const rapidjson::Value& LocalData::getItemInfo(const std::string& name) const {
    return member(itemsInfo, name.c_str());
}

// Records the position of each "level_N" member under N: if "level_12" is the fourth member, slot
// 12 holds 3. Numbers without a member hold kNoSlot.
void LocalData::indexLevels() {
    levelSlots.clear();
    if (!levelsInfo.IsObject()) return;
    constexpr rapidjson::SizeType kNoSlot = ~rapidjson::SizeType(0);
    rapidjson::SizeType position = 0;
    for (auto it = levelsInfo.MemberBegin(); it != levelsInfo.MemberEnd(); ++it, ++position) {
        const char* name = it->name.GetString();
        // Seven characters is the shortest usable name: the six of "level_" and one digit.
        if (it->name.GetStringLength() < 7 || std::strncmp(name, "level_", 6) != 0) continue;
        char* end = nullptr;
        const long n = std::strtol(name + 6, &end, 10);
        // Trailing text such as "level_12x" is skipped, and the upper bound keeps one odd name
        // from growing the vector without limit.
        if (*end != '\0' || n < 0 || n > 100000) continue;
        if (levelSlots.size() <= static_cast<size_t>(n)) levelSlots.resize(static_cast<size_t>(n) + 1, kNoSlot);
        // The first of several members with the same number keeps the slot, in line with
        // FindMember, which also answers the first match.
        if (levelSlots[static_cast<size_t>(n)] == kNoSlot) levelSlots[static_cast<size_t>(n)] = position;
    }
}

// Tries the slot first and falls back to a search by name. The fallback covers negative numbers,
// numbers beyond the index and slots that no longer match.
const rapidjson::Value& LocalData::getLevelInfo(int n) const {
    char name[24];
    const int length = std::snprintf(name, sizeof(name), "level_%d", n);
    // kNoSlot is the largest SizeType, so the comparison with MemberCount rejects empty slots as
    // well as positions past the end.
    if (levelsInfo.IsObject() && n >= 0 && static_cast<size_t>(n) < levelSlots.size() &&
        levelSlots[static_cast<size_t>(n)] < levelsInfo.MemberCount()) {
        const auto it = levelsInfo.MemberBegin() + levelSlots[static_cast<size_t>(n)];
        // The full name is compared because a slot can belong to another spelling: "level_007"
        // also lands in slot 7, but does not equal "level_7".
        if (it->name.GetStringLength() == static_cast<rapidjson::SizeType>(length) &&
            std::memcmp(it->name.GetString(), name, static_cast<size_t>(length)) == 0) {
            return it->value;
        }
    }
    return member(levelsInfo, name);
}

const rapidjson::Value& LocalData::getLevelInfo(const std::string& name) const {
    return member(levelsInfo, name.c_str());
}

const rapidjson::Value& LocalData::getBubbleInfo(const std::string& name) const {
    return member(bubbleInfo, name.c_str());
}

const rapidjson::Value& LocalData::getBubbleInfo(const char* name) const { return member(bubbleInfo, name); }

const rapidjson::Value& LocalData::getLuckyDrawInfo(const std::string& name) const {
    return member(luckyDraw, name.c_str());
}

const rapidjson::Value& LocalData::getGetInfo(const std::string& name) const { return member(getInfo, name.c_str()); }

const rapidjson::Value& LocalData::getStarInfo(int i) const {
    const rapidjson::Value& rewards = member(starReward, "rewards");
    if (!rewards.IsArray() || i < 0 || static_cast<rapidjson::SizeType>(i) >= rewards.Size()) return nullValue();
    return rewards[static_cast<rapidjson::SizeType>(i)];
}

// Type 0 reads the first name after the items, "break_bubble". The table is loaded by
// initMagicSchool rather than by a stage, so until then the answer is the null value.
const rapidjson::Value& LocalData::getTaskInfo(int type) const {
    if (type < 0 || type >= kNameCount - kItemCount) return nullValue();
    return member(taskInfo, kNames[kItemCount + type]);
}

// Map entries do not move when others are added, so the pointer stays good until onClear or
// destruction.
const ItemData* LocalData::getItemData(const std::string& name) const {
    auto it = itemData.find(name);
    return it == itemData.end() ? nullptr : &it->second;
}

const zone::Formula* LocalData::getFormula(const std::string& name) const {
    auto it = formulas.find(name);
    return it == formulas.end() ? nullptr : &it->second;
}

std::string LocalData::readFileData(const std::string& path) const {
    std::string text;
    if (!engine::FileUtils::getInstance().readText(path, text)) return std::string();
    return text;
}

void LocalData::loadItemLockData() {
    const std::string text = readFileData("json/items.json");
    rapidjson::Document doc;
    JsonTool::parse(doc, text.data(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) return;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        const std::string key(it->name.GetString(), it->name.GetStringLength());
        // Entries already present win, so a repeated call adds only new names and leaves existing
        // data as it was.
        if (itemData.count(key)) continue;
        ItemData data;
        data.id = JsonTool::GetInt(it->value, "id", 0);
        data.name = JsonTool::GetString(it->value, "name", "");
        data.desc = JsonTool::GetString(it->value, "desc", "");
        data.price = JsonTool::GetInt(it->value, "price", 0);
        itemData.emplace(key, std::move(data));
    }
}

// Unlike the item table, a later formula of the same name replaces the earlier one, also when this
// runs again.
void LocalData::initMagicSchool() {
    rapidjson::Document doc;
    if (load("data/magicSchool.json", doc) && doc.IsObject()) {
        for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
            zone::Formula formula;
            formula.name.assign(it->name.GetString(), it->name.GetStringLength());
            formula.time = JsonTool::GetInt(it->value, "time", 0);
            // An entry without a "potions" array still becomes a formula, with an empty potion
            // list.
            const rapidjson::Value& potions = member(it->value, "potions");
            if (potions.IsArray()) {
                for (const rapidjson::Value& entry : potions.GetArray()) {
                    zone::Potion potion;
                    potion.name = JsonTool::GetString(entry, "name", "");
                    potion.id = JsonTool::GetInt(entry, "id", 0);
                    potion.amount = JsonTool::GetInt(entry, "amount", 0);
                    formula.potions.push_back(std::move(potion));
                }
            }
            // The key is taken from formula.name before the assignment moves the contents out, so
            // using both in one statement is sound.
            formulas[formula.name] = std::move(formula);
        }
    }
    load("data/taskInfo.json", taskInfo);
    // Set whether or not the two files loaded; it tells that loading was attempted.
    magicLoaded = true;
}

}  // namespace quorvane
