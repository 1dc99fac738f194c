// The configuration tables: the five stages, lookups, and the language switch.
#include "data/local_data.h"

#include <string>

#include "data/json_tool.h"
#include "data/storage_data.h"
#include "tests/support/storage_fixture.h"

namespace quorvane {
namespace {

using testsupport::StorageFixture;

// Adds short access to the tables on top of the storage fixture. Tests that replace asset files do
// so before the load, so that the load meets the replaced content.
class Config : public StorageFixture {
protected:
    LocalData* local() { return LocalData::getInstance(); }
};

// Each onLoad call does one stage, so a caller has to repeat it until isComplete turns true. The
// checks between calls fix part of the order: interface texts are there after the first call, when
// textures are not, and levels are still absent after the third.
TEST_F(Config, FiveStagesOnePerCallThenNothingMore) {
    for (int call = 0; call < LocalData::kStageCount; ++call) {
        EXPECT_FALSE(local()->isComplete()) << call;
        local()->onLoad();
        if (call == 0) {
            EXPECT_EQ(local()->getText("VideoLoading"), "Loading video...");
            EXPECT_TRUE(local()->getTexture("common", false).IsNull());
        }
        if (call == 2) {
            EXPECT_TRUE(local()->getLevelInfo(1).IsNull());
        }
    }
    EXPECT_TRUE(local()->isComplete());
    EXPECT_TRUE(local()->getBubbleInfo("Blue").IsObject());
    // A further call keeps the tables complete.
    local()->onLoad();
    // Calls past the last stage must not push the counter beyond kStageCount, or a comparison with
    // that count would stop holding.
    local()->onLoad();
    EXPECT_TRUE(local()->isComplete());
    EXPECT_EQ(local()->getStage(), LocalData::kStageCount);
}

// A missing text shows up as its own key instead of as nothing. A member of the wrong kind, such
// as the number 5, counts as missing.
TEST_F(Config, TextsAnswerTheirKeyWhenMissingOrNotAText) {
    overrideAssets({{"data/en/ui.json", R"({"Hello":"Hi there","Number":5,"Empty":""})"}});
    loadConfig();
    EXPECT_EQ(local()->getText("Hello"), "Hi there");
    EXPECT_EQ(local()->getText("Empty"), "");
    EXPECT_EQ(local()->getText("Number"), "Number");
    EXPECT_EQ(local()->getText("Nowhere"), "Nowhere");
    EXPECT_EQ(local()->getText(""), "");
}

// Missing language files do not stop the stages from completing. Tables kept per language, such as
// the item descriptions, answer null, while the level table has no language and loads as usual.
TEST_F(Config, WithoutALanguageFileEveryKeyComesBackUnchanged) {
    storage()->setLanguage("xx");
    loadConfig();
    EXPECT_TRUE(local()->isComplete());
    EXPECT_EQ(local()->getText("Full"), "Full");
    EXPECT_EQ(local()->getText("VideoLoading"), "VideoLoading");
    EXPECT_TRUE(local()->getItemInfo(Gold).IsNull());
    // The files without a language still load.
    EXPECT_TRUE(local()->getLevelInfo(1).IsObject());
}

TEST_F(Config, LanguageChangeReloadsTextsAndItemDescriptions) {
    loadConfig();
    storage()->onInit();
    ASSERT_EQ(local()->getText("Full"), "Full");
    EXPECT_EQ(JsonTool::GetString(local()->getItemInfo(FireBall), "name", ""), "Fire Ball");
    // The change alone must refresh both tables, as no further load is run. The fatal check above
    // makes sure the English text was in place first, so the German one can only come from this
    // call.
    storage()->changeLanguage("de");
    EXPECT_EQ(local()->getText("Full"), "Voll");
    EXPECT_EQ(JsonTool::GetString(local()->getItemInfo(FireBall), "name", ""), "Feuerkugel");
}

TEST_F(Config, LanguageWhoseFilesAreMissingOrBrokenKeepsTheCurrentTexts) {
    // Both files are cut off in the middle, so they exist but do not parse.
    overrideAssets({{"data/fr/ui.json", R"({"Full":"Plein",)"}, {"data/fr/itemsInfo.json", "[1,"}});
    loadConfig();
    storage()->onInit();
    storage()->changeLanguage("fr");
    // The chosen language and the loaded texts can differ: storage reports "fr" while the tables
    // still hold English. Code that needs to know which texts are shown cannot rely on getLanguage
    // alone.
    EXPECT_EQ(storage()->getLanguage(), "fr");
    EXPECT_EQ(local()->getText("Full"), "Full");
    EXPECT_EQ(JsonTool::GetString(local()->getItemInfo(FireBall), "name", ""), "Fire Ball");
    storage()->changeLanguage("it");
    EXPECT_EQ(local()->getText("Full"), "Full");
    EXPECT_EQ(JsonTool::GetString(local()->getItemInfo(Gold), "info", ""), "Buy props and hearts with gold.");
}

// Addresses are compared, not contents, so both lookups must return a reference to the very same
// member and not a copy. Numbers 0, 341 and -1 lie just outside the levels and answer null.
TEST_F(Config, LevelInfoByNumberAndByNameIsTheSameMember) {
    loadConfig();
    EXPECT_EQ(&local()->getLevelInfo(7), &local()->getLevelInfo("level_7"));
    EXPECT_TRUE(local()->getLevelInfo(7).IsObject());
    EXPECT_EQ(&local()->getLevelInfo(340), &local()->getLevelInfo("level_340"));
    EXPECT_TRUE(local()->getLevelInfo(0).IsNull());
    EXPECT_TRUE(local()->getLevelInfo(341).IsNull());
    EXPECT_TRUE(local()->getLevelInfo(-1).IsNull());
    // A miss refers to the one shared null value, so callers can hold the reference and test it
    // with IsNull.
    EXPECT_EQ(&local()->getLevelInfo(0), &LocalData::nullValue());
}

TEST_F(Config, LevelInfoStaysCorrectWhenTheIndexIsEdited) {
    // The levels are listed out of order and one name has no number, so a lookup that took the
    // position for the level number would return the wrong entry.
    overrideAssets({{"data/levelsInfo.json", R"({"level_2":{"type":"Bird"},"level_1":{"type":"Star"},"level_x":{}})"}});
    loadConfig();
    EXPECT_EQ(JsonTool::GetString(local()->getLevelInfo(1), "type", ""), "Star");
    EXPECT_EQ(JsonTool::GetString(local()->getLevelInfo(2), "type", ""), "Bird");
    rapidjson::Document& doc = local()->getLevelsInfoDoc();
    // RapidJSON fills the gap with the last member, so level_x now sits where level_2 was. A
    // remembered position would hand out level_x for level 2; the right answer is null.
    doc.RemoveMember("level_2");
    EXPECT_TRUE(local()->getLevelInfo(2).IsNull());
    EXPECT_EQ(JsonTool::GetString(local()->getLevelInfo(1), "type", ""), "Star");
    // A level added after loading must be found too, so lookups have to follow the document as it
    // is now.
    doc.AddMember("level_3", rapidjson::Value(rapidjson::kObjectType), doc.GetAllocator());
    EXPECT_TRUE(local()->getLevelInfo(3).IsObject());
}

TEST_F(Config, ResourceGroupsComeFromThePlainOrTheLocalisedTable) {
    // The localised table gets a plist group but no texture group. The flag picks exactly one
    // table, so the localised texture is null although the plain table has one under the same
    // name.
    overrideAssets({{"data/en/ui_texture_ml.json", R"({"plist":{"map":["ml/en/farm_ml.plist"]}})"}});
    loadConfig();
    const rapidjson::Value& plain = local()->getTexture("map", false);
    // Fatal, because indexing a value that is not an array trips RapidJSON's own assertion on the
    // next line.
    ASSERT_TRUE(plain.IsArray());
    EXPECT_STREQ(plain[0].GetString(), "ui/farm.png");
    EXPECT_TRUE(local()->getTexture("map", true).IsNull());
    EXPECT_TRUE(local()->getPlist("map", true).IsArray());
    EXPECT_TRUE(local()->getPlist("nowhere", false).IsNull());
    EXPECT_TRUE(local()->getDragonBones("game", false).IsArray());
    EXPECT_TRUE(local()->getDragonBonesName("game", false).IsArray());
    EXPECT_TRUE(local()->getDragonBonesName(nullptr, false).IsNull());
}

// The id and the name of an item lead to the same entry. Ids without an entry and names that are
// no item, such as the task name break_bubble, answer null.
TEST_F(Config, ItemLookupsByIdAndByName) {
    loadConfig();
    EXPECT_EQ(&local()->getItemInfo(FireBall), &local()->getItemInfo("FireBall"));
    EXPECT_EQ(JsonTool::GetInt(local()->getItemInfo(static_cast<ItemID>(8)), "price", -1), 150);
    EXPECT_TRUE(local()->getItemInfo(NoItem).IsNull());
    EXPECT_TRUE(local()->getItemInfo(static_cast<ItemID>(15)).IsNull());
    EXPECT_TRUE(local()->getItemInfo("break_bubble").IsNull());
}

TEST_F(Config, SmallTablesAnswerTheirMembersOrNull) {
    loadConfig();
    EXPECT_TRUE(local()->getLuckyDrawInfo("Rewards").IsArray());
    EXPECT_TRUE(local()->getLuckyDrawInfo("Other").IsNull());
    EXPECT_TRUE(local()->getStarInfo(0).IsObject());
    EXPECT_TRUE(local()->getStarInfo(-1).IsNull());
    // RapidJSON asserts on an index past the end of an array, so the range has to be checked
    // before the access for -1 and 1000 to come back as null.
    EXPECT_TRUE(local()->getStarInfo(1000).IsNull());
    EXPECT_TRUE(local()->getGetInfo("Gold").IsObject());
    EXPECT_TRUE(local()->getFlowersInfoDoc().HasMember("flowers"));
    EXPECT_TRUE(local()->getBubbleInfo("Nothing").IsNull());
}

TEST_F(Config, TaskInfoChecksItsTypeAndIsEmptyOnTheLivePath) {
    loadConfig();
    // The normal load leaves the task table empty, so types on both sides of the range answer null
    // alike. Only initMagicSchool below fills it, together with the formulas.
    for (int type = -2; type <= 12; ++type) EXPECT_TRUE(local()->getTaskInfo(type).IsNull()) << type;
    overrideAssets({{"data/taskInfo.json", R"({"break_bubble":[{"time":60}],"make_prop":[],"Gold":{}})"},
                    {"data/magicSchool.json",
                     R"({"FireBall":{"time":90,"potions":[{"name":"StarPotion","id":10,"amount":2}]}})"}});
    // Runs after the overrides are in place, since it is the call that reads both files.
    // Afterwards types 0 and 9 find arrays, while 10 and -15 are refused.
    local()->initMagicSchool();
    EXPECT_TRUE(local()->getTaskInfo(0).IsArray());
    EXPECT_TRUE(local()->getTaskInfo(9).IsArray());
    EXPECT_TRUE(local()->getTaskInfo(10).IsNull());
    EXPECT_TRUE(local()->getTaskInfo(-15).IsNull());
    const zone::Formula* fire = local()->getFormula("FireBall");
    // An unknown formula is a null pointer, unlike the table lookups, which return a null value.
    // The fatal checks here and on the size protect the reads that follow.
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->time, 90);
    ASSERT_EQ(fire->potions.size(), 1u);
    EXPECT_EQ(fire->potions[0].amount, 2);
    EXPECT_EQ(local()->getFormula("IceBall"), nullptr);
}

TEST_F(Config, ItemLockTableKeepsTheFirstEntryOfAName) {
    // RapidJSON hands over both FireBall members, so the loader itself has to keep the first: id 8
    // stays and id 9 is ignored. Gold has only an id, and its absent price reads as 0.
    overrideAssets({{"json/items.json", R"({"FireBall":{"id":8,"name":"Fire","desc":"Burns","price":150},)"
                                        R"("FireBall":{"id":9,"name":"Again"},"Gold":{"id":0}})"}});
    local()->loadItemLockData();
    const ItemData* fire = local()->getItemData("FireBall");
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->id, 8);
    EXPECT_EQ(fire->name, "Fire");
    EXPECT_EQ(fire->price, 150);
    ASSERT_NE(local()->getItemData("Gold"), nullptr);
    EXPECT_EQ(local()->getItemData("Gold")->price, 0);
    EXPECT_EQ(local()->getItemData("Heart"), nullptr);
    EXPECT_EQ(local()->readFileData("json/none.json"), "");
    // Clearing drops the item entries and sets the stage back to 0, so loading would start from
    // the beginning. The pointer taken above is not used after this call.
    local()->onClear(false);
    EXPECT_EQ(local()->getItemData("FireBall"), nullptr);
    EXPECT_EQ(local()->getStage(), 0);
}

}  // namespace
}  // namespace quorvane
