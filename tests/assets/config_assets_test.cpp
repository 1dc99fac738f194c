// The configuration assets: every file parses and holds what the code looks up in it.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <set>
#include <string>
#include <vector>

#include "data/item.h"
#include "data/json_tool.h"
#include "data/local_data.h"
#include "data/player.h"
#include "data/storage_data.h"
#include "data/storage_types.h"
#include "engine/file_utils.h"

namespace quorvane {
namespace {

// The text test takes the first language's key set as its reference, and its failure message calls
// that set "en", so "en" has to stay in front.
const char* const kLanguages[] = {"en", "de"};
// Each of these groups must be present in each table of each resource file. An empty list passes,
// a missing one fails.
const char* const kGroups[] = {"main", "common", "map", "game"};
// The position of a name is the "mode" number that levelFileProblem expects, so "Star" is 0 and
// "Witch" is 4. Reordering the names changes which level files pass, and the loop there counts to
// a fixed 5.
const char* const kLevelTypes[] = {"Star", "Bird", "Sprite", "Animal", "Witch"};

// Text keys that the code asks the language files for.
const char* const kTextKeys[] = {
    "Full",        "VideoLoading", "VideoSuccess",  "VideoCancle",   "VideoFailed",  "Paying",
    "Target_Star", "Target_Bird",  "Target_Sprite", "Target_Animal", "Target_Witch",
};

// The first six entries are the colours whose score the bubble test reads by index 0 to 5, so they
// must stay in front. The list has 51 names, the same number as the literal the test compares with
// the file's member count.
const char* const kBubbleKinds[] = {
    "Blue",       "Green",      "Red",        "Yellow", "Violet",  "Pink",    "Gray",      "Orange",
    "Ice",        "Rainbow",    "Fire",       "Magic",  "Witch",   "Sprite",  "Light",     "Animal",
    "BlackHole",  "Stone",      "Cloud",      "Make",   "Bomb",    "Bird",    "Bat",       "Add",
    "Viruses",    "Wheel",      "Discolor",   "Thorn",  "Wood1",   "Copy",    "Star",      "Empty",
    "Crystal",    "Top",        "Wood2",      "Wood3",  "Missile", "Chomper", "KittenRed", "KittenYellow",
    "KittenBlue", "GrandpaCat", "GrandmaCat", "Cobweb", "Firefly", "Shell",   "Arrow",     "HalfBlue",
    "HalfRed",    "HalfYellow", "Cookie",
};

// The music and sound numbers that the code plays.
const int kMusicNumbers[] = {0, 1};
// Each number is an index into the "sound" array. The highest is 69, so that array needs at least
// 70 entries.
const int kSoundNumbers[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 15, 17, 19, 20, 21, 22, 23, 25,
                             26, 27, 28, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 44, 45, 46, 47, 48,
                             49, 51, 53, 54, 55, 56, 57, 58, 59, 61, 62, 63, 64, 65, 67, 68, 69};

// Failures are recorded without stopping the test, and the caller gets an object in any case. A
// missing file therefore comes back as an empty object, and the lookups that follow report what is
// absent.
rapidjson::Document load(const std::string& path) {
    rapidjson::Document doc;
    EXPECT_TRUE(JsonTool::loadJson(path, doc)) << path << " is missing or does not parse";
    EXPECT_TRUE(doc.IsObject()) << path;
    // RapidJSON allows member access on objects only, and some tests call MemberBegin or
    // MemberCount on the result directly, without the guard that member() has.
    if (!doc.IsObject()) doc.SetObject();
    return doc;
}

// Looks a name up without ever failing: a parent that is not an object and a name that is absent
// both give the shared null value. Calls can therefore be nested, as in member(member(doc,
// "texture"), "main"). A found value is a reference into its document, so the document must
// outlive it.
const rapidjson::Value& member(const rapidjson::Value& object, const char* name) {
    // Static, because the function returns a reference to it that must stay valid after the call.
    static const rapidjson::Value null;
    if (!object.IsObject()) return null;
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? null : it->value;
}

// Only the result of the lookup counts here; the id it fills in is dropped. The string test comes
// first because GetString may be called on strings only.
bool isItemName(const rapidjson::Value& value) {
    ItemID id = NoItem;
    return value.IsString() && findItemID(value.GetString(), id);
}

// An item object {"id": an item name, "amount": a positive count}.
void expectItem(const rapidjson::Value& item, const std::string& where) {
    EXPECT_TRUE(item.IsObject()) << where;
    EXPECT_TRUE(isItemName(member(item, "id"))) << where;
    // The default of 0 is itself out of range, so a missing amount fails just as a zero one does.
    EXPECT_GT(JsonTool::GetInt(item, "amount", 0), 0) << where;
}

// A failed ASSERT leaves only this helper, not the test that called it, so a caller that goes on
// to use the value as an array has to check again. An empty array passes.
void expectStringArray(const rapidjson::Value& value, const std::string& where) {
    ASSERT_TRUE(value.IsArray()) << where;
    for (const rapidjson::Value& entry : value.GetArray()) {
        EXPECT_TRUE(entry.IsString() && entry.GetStringLength() > 0) << where;
    }
}

// The player part goes through formatPlayer instead of being checked member by member, so the test
// covers both the template's text and the parser's reading of it.
TEST(ConfigAssets, SaveTemplateHoldsTheSectionKeysItemsPlayerAndGuides) {
    const rapidjson::Document doc = load("data/storage.json");
    const rapidjson::Value& keys = member(doc, "key");
    ASSERT_TRUE(keys.IsArray());
    // The count has to match kSectionCount exactly, so adding a section means changing the
    // constant and the template together.
    ASSERT_EQ(keys.Size(), static_cast<rapidjson::SizeType>(kSectionCount));
    std::set<std::string> distinct;
    for (const rapidjson::Value& key : keys.GetArray()) {
        ASSERT_TRUE(key.IsString());
        const std::string text = key.GetString();
        EXPECT_FALSE(text.empty());
        // A section key must not meet the other keys of the store.
        ItemID id = NoItem;
        EXPECT_FALSE(findItemID(text, id)) << text;
        EXPECT_NE(text, "lang");
        // The loop variable is a std::string, not a const char*, so that size() can be called on
        // the prefix below.
        for (const std::string prefix : {"level_", "guide_", "flower_"}) {
            // True only for a prefix followed by nothing but digits. "level_12" is numbered and
            // fails the test, while "level_" has no digits and "level_1a" has a letter after them,
            // so both pass. Calling rfind with position 0 matches at the start of the text only.
            const bool numbered = text.rfind(prefix, 0) == 0 && text.size() > prefix.size() &&
                                  text.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
            EXPECT_FALSE(numbered) << text;
        }
        distinct.insert(text);
    }
    // The set drops repeats, so two equal section keys would leave it smaller than kSectionCount.
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kSectionCount));

    for (const char* name : kItemNames) {
        const rapidjson::Value& amount = member(doc, name);
        // A missing item gives the null value, which is no integer, so every item needs a count of
        // its own in the template. Zero is allowed.
        EXPECT_TRUE(amount.IsInt() && amount.GetInt() >= 0) << name;
    }

    const rapidjson::Value& playerTemplate = member(doc, "player");
    ASSERT_TRUE(playerTemplate.IsObject());
    zone::Player player;
    // formatPlayer takes text, so the object is written back to a string first.
    EXPECT_EQ(JsonTool::formatPlayer(player, JsonTool::valueToString(playerTemplate)), JsonTool::kSuccess);
    // The template and the constant have to change together: raising one alone fails here.
    EXPECT_EQ(player.version, StorageData::kTemplateVersion);
    EXPECT_EQ(player.level, 1);
    EXPECT_TRUE(player.music);
    EXPECT_TRUE(player.sound);
}

TEST(ConfigAssets, GuidesFitTheirNumbersAndEachArmsAtItsOwnLevel) {
    const rapidjson::Document doc = load("data/storage.json");
    const rapidjson::Value& guides = member(doc, "guide");
    ASSERT_TRUE(guides.IsArray());
    ASSERT_EQ(guides.Size(), static_cast<rapidjson::SizeType>(StorageData::kGuideCount));
    std::set<std::string> keys;
    std::vector<int> levels;
    for (rapidjson::SizeType i = 0; i < guides.Size(); ++i) {
        const rapidjson::Value& guide = guides[i];
        // The defaults of 0 and the empty key all lie outside the ranges checked below, so a
        // member that is missing fails like a wrong one.
        const int level = JsonTool::GetInt(guide, "level", 0);
        const int steps = JsonTool::GetInt(guide, "steps", 0);
        const std::string key = JsonTool::GetString(guide, "key", "");
        EXPECT_GE(level, 1) << i;
        EXPECT_LE(level, StorageData::kLevelCount) << i;
        EXPECT_GE(steps, 2) << i;
        EXPECT_FALSE(key.empty()) << i;
        keys.insert(key);
        // Levels are kept in list order, so the index into this vector is the guide's number in
        // the checks below.
        levels.push_back(level);
    }
    // Guides that share a key would collapse in the set and make it smaller than the list.
    EXPECT_EQ(keys.size(), guides.Size());
    // The prop guides 3 to 5 teach the props 7 to 9 at the levels that unlock them.
    EXPECT_EQ(levels[3], 8);
    EXPECT_EQ(levels[4], 15);
    EXPECT_EQ(levels[5], 20);
    // Guide 1 answers its step 2, guide 2 its steps 1 to 3, the prop guides their steps 1 and 2
    // and then the success screen's advance, which must still find them running; guide 7 counts
    // as finished from step 4 at load.
    EXPECT_GE(JsonTool::GetInt(guides[1], "steps", 0), 3);
    EXPECT_GE(JsonTool::GetInt(guides[2], "steps", 0), 4);
    for (rapidjson::SizeType i = 3; i <= 5; ++i) EXPECT_GE(JsonTool::GetInt(guides[i], "steps", 0), 4);
    EXPECT_GE(JsonTool::GetInt(guides[6], "steps", 0), 3);
    EXPECT_GE(JsonTool::GetInt(guides[7], "steps", 0), 5);

    // Unlock levels rise one win at a time and each rise arms at most one guide, the first
    // locked one in list order: every guide must be armed exactly when its level is reached.
    std::vector<int> armedAt(levels.size(), 0);
    // Plays the unlocks through one at a time. If two neighbouring guides both had level 8, unlock
    // 8 would arm the first and stop, and unlock 9 would arm the second, so the second would hold
    // 9 against its own 8 and fail.
    for (int unlock = 1; unlock <= StorageData::kLevelCount; ++unlock) {
        for (size_t i = 0; i < levels.size(); ++i) {
            // Zero marks a guide that is still locked; unlocks count from 1, so it never clashes
            // with a real level.
            if (armedAt[i] == 0 && levels[i] <= unlock) {
                armedAt[i] = unlock;
                // Stopping here is what limits each unlock to one guide. Without it, guides with
                // equal levels would all be armed together and the clash would go unnoticed.
                break;
            }
        }
    }
    // A guide that was never armed still holds 0 and fails too, because levels start at 1.
    for (size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(armedAt[i], levels[i]) << "guide " << i;
}

TEST(ConfigAssets, LanguageTextsHoldEveryKeyTheCodeAsksFor) {
    std::set<std::string> english;
    for (const char* lang : kLanguages) {
        const rapidjson::Document doc = load(std::string("data/") + lang + "/ui.json");
        std::set<std::string> keys;
        for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
            EXPECT_TRUE(it->value.IsString() && it->value.GetStringLength() > 0) << lang << " " << it->name.GetString();
            keys.insert(it->name.GetString());
        }
        // Only missing keys fail here. Keys beyond this list are allowed, as long as the languages
        // agree on them.
        for (const char* key : kTextKeys) EXPECT_TRUE(keys.count(key)) << lang << " lacks " << key;
        // The first language with any keys sets the reference. The sets must then be equal, so a
        // key that is extra in one language fails as well as one that is lacking.
        if (english.empty()) {
            english = keys;
        } else {
            EXPECT_EQ(keys, english) << lang << " and en name different keys";
        }
    }
}

TEST(ConfigAssets, ResourceTablesListEveryGroup) {
    // The shared table and the table of each language must have the same shape, so all of them go
    // through one loop.
    std::vector<std::string> files = {"data/ui_texture.json"};
    for (const char* lang : kLanguages) files.push_back(std::string("data/") + lang + "/ui_texture_ml.json");
    for (const std::string& file : files) {
        const rapidjson::Document doc = load(file);
        for (const char* table : {"texture", "plist", "dragonBones", "dragonBonesName"}) {
            const rapidjson::Value& groups = member(doc, table);
            ASSERT_TRUE(groups.IsObject()) << file << " " << table;
            for (const char* group : kGroups)
                expectStringArray(member(groups, group), file + " " + table + "." + group);
        }
        // Each skeleton is registered under one name, which unloads it again.
        for (const char* group : kGroups) {
            // This compares the two counts, not which name belongs to which skeleton.
            EXPECT_EQ(member(member(doc, "dragonBones"), group).Size(),
                      member(member(doc, "dragonBonesName"), group).Size())
                << file << " " << group;
        }
    }
    // "main" has no texture step.
    EXPECT_EQ(member(member(load("data/ui_texture.json"), "texture"), "main").Size(), 0u);
}

TEST(ConfigAssets, ItemDescriptionsNameEveryItemInEveryLanguage) {
    for (const char* lang : kLanguages) {
        const rapidjson::Document doc = load(std::string("data/") + lang + "/itemsInfo.json");
        for (const char* name : kItemNames) {
            const rapidjson::Value& info = member(doc, name);
            ASSERT_TRUE(info.IsObject()) << lang << " " << name;
            EXPECT_FALSE(JsonTool::GetString(info, "name", "").empty()) << lang << " " << name;
            EXPECT_FALSE(JsonTool::GetString(info, "info", "").empty()) << lang << " " << name;
            // Zero is a valid price at this point; the magic props are held to a stricter rule
            // further down.
            EXPECT_TRUE(member(info, "price").IsInt() && member(info, "price").GetInt() >= 0) << lang << " " << name;
        }
    }
    const rapidjson::Document en = load("data/en/itemsInfo.json");
    const rapidjson::Document de = load("data/de/itemsInfo.json");
    for (const char* name : kItemNames) {
        // The two defaults differ on purpose: a price missing from both files gives -1 against -2
        // and fails, where one shared default would compare equal.
        EXPECT_EQ(JsonTool::GetInt(member(en, name), "price", -1), JsonTool::GetInt(member(de, name), "price", -2))
            << name;
    }
    // The ids from MagicArray to LightningBall index kItemNames directly, both ends included.
    // These items need a price above zero.
    for (int id = MagicArray; id <= LightningBall; ++id) {
        EXPECT_GT(JsonTool::GetInt(member(en, kItemNames[id]), "price", 0), 0) << kItemNames[id];
    }
}

TEST(ConfigAssets, LuckyDrawHasEightRewardSlots) {
    const rapidjson::Document doc = load("data/luckyDraw.json");
    // The name has a capital R here, unlike the "rewards" of the star and crown files, and the
    // lookup is case-sensitive.
    const rapidjson::Value& rewards = member(doc, "Rewards");
    ASSERT_TRUE(rewards.IsArray());
    ASSERT_EQ(rewards.Size(), 8u);
    for (rapidjson::SizeType i = 0; i < rewards.Size(); ++i) expectItem(rewards[i], "slot " + std::to_string(i));
}

TEST(ConfigAssets, LevelIndexGivesEveryLevelAKindAndAReward) {
    const rapidjson::Document doc = load("data/levelsInfo.json");
    // Together with the lookup of each numbered level below, the exact count leaves no room for
    // any other member in the file.
    EXPECT_EQ(doc.MemberCount(), static_cast<rapidjson::SizeType>(StorageData::kLevelCount));
    std::set<std::string> kinds(std::begin(kLevelTypes), std::end(kLevelTypes));
    std::set<std::string> used;
    for (int n = 1; n <= StorageData::kLevelCount; ++n) {
        const std::string name = "level_" + std::to_string(n);
        const rapidjson::Value& level = member(doc, name.c_str());
        ASSERT_TRUE(level.IsObject()) << name;
        const std::string type = JsonTool::GetString(level, "type", "");
        EXPECT_TRUE(kinds.count(type)) << name << " " << type;
        used.insert(type);
        const rapidjson::Value& reward = member(level, "reward");
        // A reward is either one item object or a list of them. A list must not be empty, or the
        // level would pass with no reward.
        if (reward.IsArray()) {
            EXPECT_GT(reward.Size(), 0u) << name;
            for (const rapidjson::Value& item : reward.GetArray()) expectItem(item, name);
        } else {
            expectItem(reward, name);
        }
    }
    // A type outside the list has already failed above; this line also fails when one of the five
    // kinds has no level at all.
    EXPECT_EQ(used, kinds);
}

TEST(ConfigAssets, StarRewardTiersRiseWithoutGaps) {
    const rapidjson::Document doc = load("data/starReward.json");
    const rapidjson::Value& tiers = member(doc, "rewards");
    ASSERT_TRUE(tiers.IsArray());
    ASSERT_GT(tiers.Size(), 1u);
    // Starting from 0 makes the first tier's base amount equal to its target.
    int previous = 0;
    for (rapidjson::SizeType i = 0; i < tiers.Size(); ++i) {
        const int target = JsonTool::GetInt(tiers[i], "target_amount", 0);
        const int base = JsonTool::GetInt(tiers[i], "base_amount", 0);
        EXPECT_GT(target, previous) << i;
        // The base amount is the width of the tier, not its starting point. With targets 10 and 25
        // the bases must be 10 and 15, since 25 - 15 gives the 10 where the tier before it ended.
        EXPECT_EQ(target - base, previous) << i;
        std::vector<Item> items;
        // The reward is read through formatItems, so the test judges the items that come out of
        // the parser, not the shape of the JSON.
        JsonTool::formatItems(member(tiers[i], "reward"), items);
        EXPECT_FALSE(items.empty()) << i;
        for (const Item& item : items) {
            ItemID id = NoItem;
            EXPECT_TRUE(findItemID(item.id, id)) << i << " " << item.id;
            EXPECT_GT(item.amount, 0) << i;
        }
        previous = target;
    }
    // Three stars a level at most.
    EXPECT_LE(previous, 3 * StorageData::kLevelCount);
}

// The crown box counts collected crowns, one a level at most.
TEST(ConfigAssets, CrownRewardTiersRiseWithoutGaps) {
    const rapidjson::Document doc = load("data/crownReward.json");
    const rapidjson::Value& tiers = member(doc, "rewards");
    ASSERT_TRUE(tiers.IsArray());
    ASSERT_GT(tiers.Size(), 1u);
    int previous = 0;
    for (rapidjson::SizeType i = 0; i < tiers.Size(); ++i) {
        const int target = JsonTool::GetInt(tiers[i], "target_amount", 0);
        const int base = JsonTool::GetInt(tiers[i], "base_amount", 0);
        EXPECT_GT(target, previous) << i;
        // The same rule as for the star tiers: the target less the base has to land on the
        // previous target, which rules out gaps and overlaps.
        EXPECT_EQ(target - base, previous) << i;
        const rapidjson::Value& rewards = member(tiers[i], "reward");
        // Here the reward has to be an array, even for a single item.
        ASSERT_TRUE(rewards.IsArray()) << i;
        EXPECT_GT(rewards.Size(), 0u) << i;
        for (const rapidjson::Value& item : rewards.GetArray()) expectItem(item, "crown tier " + std::to_string(i));
        previous = target;
    }
    // The targets rise, so the last one is the highest, and it must be within reach of a player
    // who has a crown from every level.
    EXPECT_LE(previous, StorageData::kLevelCount);
}

// The daily screen shows each day's list; the save store keeps its first gift.
TEST(ConfigAssets, DailyRewardGivesSevenDaysOfGifts) {
    const rapidjson::Document doc = load("data/dailyReward.json");
    // Seven members and seven names found below mean that the file holds the days and nothing
    // else.
    EXPECT_EQ(doc.MemberCount(), 7u);
    for (int day = 1; day <= 7; ++day) {
        const std::string name = "Day_" + std::to_string(day);
        const rapidjson::Value& gifts = member(doc, name.c_str());
        ASSERT_TRUE(gifts.IsArray()) << name;
        ASSERT_GT(gifts.Size(), 0u) << name;
        // At most three gifts fit a day's panel.
        EXPECT_LE(gifts.Size(), 3u) << name;
        for (const rapidjson::Value& gift : gifts.GetArray()) {
            expectItem(gift, name);
            // "state" is optional: member() gives null when it is absent, and anything present
            // must be an integer.
            EXPECT_TRUE(member(gift, "state").IsNull() || member(gift, "state").IsInt()) << name;
        }
    }
}

TEST(ConfigAssets, MagicSchoolBrewsEveryPropFromTwoPotions) {
    const rapidjson::Document doc = load("data/magicSchool.json");
    // Both ends of the id range count, hence the + 1. With each prop looked up below, no formula
    // for another item can be present.
    EXPECT_EQ(doc.MemberCount(), static_cast<rapidjson::SizeType>(LightningBall - MagicArray + 1));
    for (int id = MagicArray; id <= LightningBall; ++id) {
        const char* name = kItemNames[id];
        const rapidjson::Value& formula = member(doc, name);
        ASSERT_TRUE(formula.IsObject()) << name;
        EXPECT_GT(JsonTool::GetInt(formula, "time", 0), 0) << name;
        const rapidjson::Value& potions = member(formula, "potions");
        ASSERT_TRUE(potions.IsArray()) << name;
        // Two is the lower bound; a formula with more potions passes as well.
        EXPECT_GE(potions.Size(), 2u) << name;
        for (const rapidjson::Value& potion : potions.GetArray()) {
            const int potionId = JsonTool::GetInt(potion, "id", -1);
            EXPECT_GE(potionId, StarPotion) << name;
            EXPECT_LE(potionId, WitchPotion) << name;
            // The range checks above do not stop the test, so the index needs its own guard: a
            // missing id reads as -1, which would point in front of kItemNames.
            if (potionId >= StarPotion && potionId <= WitchPotion) {
                // A potion states both its id and its name, and the two have to agree.
                EXPECT_EQ(JsonTool::GetString(potion, "name", ""), kItemNames[potionId]) << name;
            }
            EXPECT_GT(JsonTool::GetInt(potion, "amount", 0), 0) << name;
        }
    }
}

TEST(ConfigAssets, TaskTableGivesEveryTypeTasksWithRisingGoalsAndARewardEach) {
    const rapidjson::Document doc = load("data/taskInfo.json");
    // The task names follow the first kItemCount entries of kNames, so type 0 reads
    // kNames[kItemCount]. A name added at the end of that table needs tasks in this file too.
    for (int type = 0; type < LocalData::kNameCount - kItemCount; ++type) {
        const char* name = LocalData::kNames[kItemCount + type];
        const rapidjson::Value& tasks = member(doc, name);
        ASSERT_TRUE(tasks.IsArray()) << name;
        ASSERT_GT(tasks.Size(), 0u) << name;
        for (const rapidjson::Value& task : tasks.GetArray()) {
            EXPECT_GT(JsonTool::GetInt(task, "time", 0), 0) << name;
            const rapidjson::Value& targets = member(task, "info");
            const rapidjson::Value& rewards = member(task, "rewards");
            ASSERT_TRUE(targets.IsArray() && rewards.IsArray()) << name;
            EXPECT_GT(targets.Size(), 0u) << name;
            // Goals and rewards are two parallel lists, so equal lengths are what gives each goal
            // its reward.
            EXPECT_EQ(targets.Size(), rewards.Size()) << name;
            // Reset for each task, so the goals only have to rise within one task. The first must
            // be at least 1, and a row such as 5, 10, 10 fails at its third goal.
            int previous = 0;
            for (const rapidjson::Value& target : targets.GetArray()) {
                ASSERT_TRUE(target.IsInt()) << name;
                EXPECT_GT(target.GetInt(), previous) << name;
                previous = target.GetInt();
            }
            for (const rapidjson::Value& reward : rewards.GetArray()) expectItem(reward, name);
        }
    }
}

TEST(ConfigAssets, FlowerRoomHasNinePotsWithAPriceForEveryLevel) {
    const rapidjson::Document doc = load("data/flowerRoom.json");
    const rapidjson::Value& flowers = member(doc, "flowers");
    ASSERT_TRUE(flowers.IsArray());
    EXPECT_EQ(flowers.Size(), 9u);
    for (rapidjson::SizeType i = 0; i < flowers.Size(); ++i) {
        const int maxLevel = JsonTool::GetInt(flowers[i], "max_lvl", 0);
        EXPECT_GE(maxLevel, 2) << i;
        EXPECT_GT(JsonTool::GetInt(flowers[i], "produce", 0), 0) << i;
        const rapidjson::Value& grow = member(flowers[i], "grow_star");
        ASSERT_TRUE(grow.IsArray()) << i;
        // The price list may be longer than the top level but not shorter; the surplus is left out
        // of the total below.
        EXPECT_GE(grow.Size(), static_cast<rapidjson::SizeType>(maxLevel)) << i;
        for (const rapidjson::Value& stars : grow.GetArray()) EXPECT_TRUE(stars.IsInt() && stars.GetInt() > 0) << i;
    }
    // Every flower can reach its top level with the stars of the levels (three a level at most),
    // and a later flower yields more gold.
    int total = 0;
    int produce = 0;
    for (const rapidjson::Value& flower : flowers.GetArray()) {
        const int maxLevel = JsonTool::GetInt(flower, "max_lvl", 0);
        const rapidjson::Value& grow = member(flower, "grow_star");
        // Adds up only the prices as far as the top level: with max_lvl 3 and prices 5, 10, 20, 40
        // the flower adds 35. The second bound keeps the index inside a list that is too short,
        // since the check above does not stop the test.
        for (int k = 0; k < maxLevel && k < static_cast<int>(grow.Size()); ++k) total += grow[k].GetInt();
        // Strictly more than the flower before it, so two flowers with equal yields fail.
        EXPECT_GT(JsonTool::GetInt(flower, "produce", 0), produce);
        produce = JsonTool::GetInt(flower, "produce", 0);
    }
    // The total runs over all the flowers together, so the stars must pay for every pot, not just
    // for the dearest one.
    EXPECT_LE(total, 3 * StorageData::kLevelCount);
}

TEST(ConfigAssets, BubbleInfoDescribesEveryKind) {
    const rapidjson::Document doc = load("data/bubbleInfo.json");
    // With each kind looked up below, the exact count rules out entries that kBubbleKinds does not
    // name. A new kind has to be added to the file, the list and this number.
    EXPECT_EQ(doc.MemberCount(), 51u);
    for (const char* kind : kBubbleKinds) {
        const rapidjson::Value& entry = member(doc, kind);
        ASSERT_TRUE(entry.IsObject()) << kind;
        const std::string type = JsonTool::GetString(entry, "type", "");
        EXPECT_TRUE(type == "frame" || type == "dragon" || type == "image" || type == "spine") << kind << " " << type;
        const rapidjson::Value& file = member(entry, "file");
        // A kind names either one file or a list of them, and neither form may be empty.
        if (file.IsArray()) {
            EXPECT_GT(file.Size(), 0u) << kind;
            expectStringArray(file, kind);
        } else {
            EXPECT_TRUE(file.IsString() && file.GetStringLength() > 0) << kind;
        }
        // The default of 1 passes, so "hp" may be left out; "score" works the same way with 0.
        EXPECT_GE(JsonTool::GetInt(entry, "hp", 1), 1) << kind;
        EXPECT_GE(JsonTool::GetInt(entry, "score", 0), 0) << kind;
        // Absent or an integer: a number written as text or with a fraction fails here.
        EXPECT_TRUE(member(entry, "hp").IsNull() || member(entry, "hp").IsInt()) << kind;
        EXPECT_TRUE(member(entry, "score").IsNull() || member(entry, "score").IsInt()) << kind;
    }
    // The matching colours score, so a popped group is worth points.
    for (int colour = 0; colour < 6; ++colour)
        EXPECT_GE(JsonTool::GetInt(member(doc, kBubbleKinds[colour]), "score", 0), 10);
}

TEST(ConfigAssets, AudioListsCoverEveryNumberPlayed) {
    const rapidjson::Document doc = load("data/audio.json");
    const rapidjson::Value& music = member(doc, "music");
    const rapidjson::Value& sound = member(doc, "sound");
    expectStringArray(music, "music");
    expectStringArray(sound, "sound");
    // Checked again because a failed assertion in expectStringArray only leaves that helper, and
    // Size() below needs an array.
    ASSERT_TRUE(music.IsArray() && sound.IsArray());
    EXPECT_GE(sound.Size(), 70u);
    // Only the index range is checked: a number is covered when the list is longer than it. The
    // cast avoids comparing signed with unsigned.
    for (int number : kMusicNumbers) EXPECT_LT(static_cast<rapidjson::SizeType>(number), music.Size()) << number;
    for (int number : kSoundNumbers) EXPECT_LT(static_cast<rapidjson::SizeType>(number), sound.Size()) << number;
}

// The checks are inside load(), so the returned document is not needed.
TEST(ConfigAssets, GetInfoIsAnObject) { load("data/getInfo.json"); }

// What a shipped level file must hold beyond what the loader reads as defaults: a full score
// (the star thresholds are its shares, and the score tally counts up in hundredths of it) and
// the mode of its kind in the level index. Empty when the file is sound.
std::string levelFileProblem(const rapidjson::Value& level, const std::string& type) {
    // The checks run in order and only the first problem is returned. This one comes first because
    // member() gives null for anything that is not an object, which would otherwise be reported as
    // a missing score.
    if (!level.IsObject()) return "not an object";
    const rapidjson::Value& maxStar = member(level, "max_star");
    // Below 100, a hundredth of the score would be less than one point.
    if (!maxStar.IsInt() || maxStar.GetInt() < 100) return "no \"max_star\" of at least 100";
    const rapidjson::Value& mode = member(level, "mode");
    // Stays -1 for a type that is not in kLevelTypes, so none of the modes 0 to 4 can match it.
    int index = -1;
    for (int i = 0; i < 5; ++i) {
        if (type == kLevelTypes[i]) index = i;
    }
    if (!mode.IsInt() || mode.GetInt() != index) return "\"mode\" is not the index's " + type;
    if (!member(level, "shoot").IsInt() || member(level, "shoot").GetInt() < 1) return "no shots";
    return std::string();
}

TEST(ConfigAssets, TheLevelFileCheckRejectsWhatTheGameCannotScore) {
    // "sound" tells whether levelFileProblem must find nothing wrong with the text.
    struct Case {
        const char* text;
        const char* type;
        bool sound;
    };
    // Each rejected row breaks a single rule, so a check that stops working shows up in its own
    // row. The score of 99 sits just below the bound, and the row with mode 4 shows that the
    // expected mode follows the type.
    const Case cases[] = {
        {R"({"shoot": 20, "mode": 0, "max_star": 3000})", "Star", true},
        {R"({"shoot": 20, "mode": 0})", "Star", false},
        {R"({"shoot": 20, "mode": 0, "max_star": 0})", "Star", false},
        {R"({"shoot": 20, "mode": 0, "max_star": 99})", "Star", false},
        {R"({"shoot": 20, "mode": 0, "max_star": "3000"})", "Star", false},
        {R"({"shoot": 20, "mode": 1, "max_star": 3000})", "Star", false},
        {R"({"shoot": 20, "mode": 4, "max_star": 3000})", "Witch", true},
        {R"({"mode": 4, "max_star": 3000})", "Witch", false},
        {R"([1, 2])", "Star", false},
    };
    for (const Case& c : cases) {
        rapidjson::Document doc;
        doc.Parse(c.text);
        // Compares only whether a problem was found, not which one.
        EXPECT_EQ(levelFileProblem(doc, c.type).empty(), c.sound) << c.text;
    }
}

TEST(ConfigAssets, EveryShippedLevelFileHasAFullScoreAndItsKindsMode) {
    const rapidjson::Document index = load("data/levelsInfo.json");
    for (int n = 1; n <= StorageData::kLevelCount; ++n) {
        const std::string path = "levels/level_" + std::to_string(n) + ".json";
        // A level without a file is skipped, so this test judges the files that are present and
        // does not demand one for every level.
        if (!engine::FileUtils::getInstance().isFileExist(path)) continue;
        rapidjson::Document level;
        ASSERT_TRUE(JsonTool::loadJson(path, level)) << path;
        const std::string type = JsonTool::GetString(member(index, ("level_" + std::to_string(n)).c_str()), "type", "");
        // Comparing with the empty string makes a failure print the reason itself, and the loop
        // then goes on to the next file.
        EXPECT_EQ(levelFileProblem(level, type), "") << path;
    }
}

}  // namespace
}  // namespace quorvane
