// The player record: the load and its upgrade decision, the flags, the player class and the
// day report.
#include <string>

#include "data/storage_data.h"
#include "tests/support/storage_fixture.h"

namespace quorvane {
namespace {

using testsupport::StorageFixture;

class Player : public StorageFixture {};

TEST_F(Player, MissingPlayerComesFromTheTemplateAndRaisesTheUpgrade) {
    // The argument is the index of the last stage to run, so 0 runs the first stage alone and no
    // later one can correct the player.
    loadStages(0);
    EXPECT_TRUE(storage()->isUpgraded());
    EXPECT_EQ(storage()->getPlayer()->version, "1.1.0");
    EXPECT_EQ(storage()->getPlayer()->level, 1);
    EXPECT_TRUE(storage()->isMusic());
    EXPECT_TRUE(storage()->isSound());
    EXPECT_TRUE(has("player"));
}

// The upgrade keeps the members that were stored. Members that an older record lacks become false
// or 0 and are not taken from the template, so sound ends up off here although a new player starts
// with it on.
TEST_F(Player, OlderVersionIsBroughtUpToDateOnceAndRaisesTheUpgradeOnce) {
    preset("player", R"({"day":4,"version":"1.0.0","music":false,"level":12,"pass_level":2,"attr":3})");
    loadStages(0);
    EXPECT_TRUE(storage()->isUpgraded());
    EXPECT_EQ(storage()->getPlayer()->version, "1.1.0");
    EXPECT_EQ(storage()->getPlayer()->day, 4);
    EXPECT_EQ(storage()->getPlayer()->level, 12);
    EXPECT_FALSE(storage()->isMusic());
    EXPECT_EQ(stored("player"),
              R"({"day":4,"version":"1.1.0","music":false,"sound":false,"rate":false,"no_ads":false,"vip":false,)"
              R"("pay_user":false,"level":12,"pass_level":2,"stats":false,"reward_rate":false,"attr":3})");
    // The second start reads the record that the first one wrote. Had the new version not been
    // saved with it, each start would upgrade again.
    restart(false);
    loadStages(0);
    EXPECT_FALSE(storage()->isUpgraded());
}

// The decision rests on the stored version, not on a comparison with the template: 1.1.0 is
// current, so nothing is upgraded, although the player then takes over 2.0.0 from the template.
// The stored level 7 is kept.
TEST_F(Player, TemplateVersionOtherThanTheCurrentOneIsTakenWithoutAnUpgrade) {
    overrideAssets({{"data/storage.json",
                     templateWith("player", R"({"day":1,"version":"2.0.0","music":true,"sound":true,"level":1})")}});
    preset("player", R"({"day":2,"version":"1.1.0","level":7})");
    loadStages(0);
    EXPECT_FALSE(storage()->isUpgraded());
    EXPECT_EQ(storage()->getPlayer()->version, "2.0.0");
    EXPECT_EQ(storage()->getPlayer()->level, 7);
}

TEST_F(Player, TemplateWithoutAVersionGivesAnEmptyOne) {
    overrideAssets({{"data/storage.json", templateWith("player", R"({"day":1,"music":true,"level":1})")}});
    loadStages(0);
    EXPECT_TRUE(storage()->isUpgraded());
    EXPECT_EQ(storage()->getPlayer()->version, "");
}

// A record that is there but cannot be read is not the same as a missing one: both start from the
// template, but only the missing one raises the upgrade. Text that parses to something other than
// an object counts as unreadable too.
TEST_F(Player, UnreadablePlayerStartsFromTheTemplate) {
    for (const char* text : {"{\"day\":", "true", "[{}]"}) {
        SCOPED_TRACE(text);
        TearDown();
        SetUp();
        preset("player", text);
        loadStages(0);
        EXPECT_FALSE(storage()->isUpgraded());
        EXPECT_EQ(storage()->getPlayer()->level, 1);
        EXPECT_TRUE(storage()->isMusic());
        EXPECT_EQ(storage()->getPlayer()->version, "1.1.0");
    }
}

// The valid range is 1 to 341, one more than the 340 levels, because after the last win the unlock
// level stands one past the end. Only the first stage runs, so the level records play no part in
// the result.
TEST_F(Player, UnlockLevelOutsideItsRangeIsBroughtInside) {
    for (const auto& [text, level] : {std::pair<const char*, int>{R"({"version":"1.1.0","level":0})", 1},
                                      {R"({"version":"1.1.0","level":-4})", 1},
                                      {R"({"version":"1.1.0","level":900})", 341},
                                      {R"({"version":"1.1.0","level":341})", 341}}) {
        SCOPED_TRACE(text);
        TearDown();
        SetUp();
        preset("player", text);
        loadStages(0);
        EXPECT_EQ(storage()->getPlayer()->level, level);
    }
}

TEST_F(Player, SwitchesAndFlagsAreSavedAtOnce) {
    loadStorage();
    storage()->setMusic(false);
    EXPECT_FALSE(storage()->isMusic());
    // Looks into the saved text as well as asking the getter, since a setter that changed only the
    // memory would pass the first check. No full save is called in between.
    EXPECT_NE(stored("player").find("\"music\":false"), std::string::npos);
    storage()->setSound(false);
    EXPECT_NE(stored("player").find("\"sound\":false"), std::string::npos);
    storage()->setRate(true);
    EXPECT_TRUE(storage()->isRate());
    EXPECT_NE(stored("player").find("\"rate\":true"), std::string::npos);
    storage()->setRewardRate(true);
    EXPECT_TRUE(storage()->isRewardRate());
    EXPECT_NE(stored("player").find("\"reward_rate\":true"), std::string::npos);
    storage()->setNoAds(true);
    EXPECT_TRUE(storage()->isNoAds());
    EXPECT_NE(stored("player").find("\"no_ads\":true"), std::string::npos);
}

TEST_F(Player, FirstPaymentSetsBothFlagsOnceLaterOnesOnlyTheNoAdsFlag) {
    loadStorage();
    storage()->setFirstPay(true);
    EXPECT_TRUE(storage()->getPlayer()->pay_user);
    EXPECT_TRUE(storage()->isNoAds());
    const std::string saved = stored("player");
    EXPECT_NE(saved.find("\"pay_user\":true"), std::string::npos);
    EXPECT_NE(saved.find("\"no_ads\":true"), std::string::npos);
    storage()->setFirstPay(true);
    // With the player already marked as paying and the ads already off, a repeated payment leaves
    // the saved record exactly as it was.
    EXPECT_EQ(stored("player"), saved);
}

struct AttrCase {
    int day;
    int level;
    int attr;
    const char* name;
};

// The limits shift with the day, so one level can mean different classes: 31 on day 3 is already
// mid, while 35 on day 7 is still low. Each limit belongs to the lower class, as 15 and 16 on day
// 3 show. Days 0 and 8 lie outside the span and give no class.
TEST_F(Player, PlayerClassFromTheUnlockLevelPerDay) {
    const AttrCase cases[] = {
        {3, 15, 1, "low"}, {3, 16, 2, "mid_low"},  {3, 30, 2, "mid_low"}, {3, 31, 3, "mid"},
        {1, 20, 3, "mid"}, {1, 21, 4, "mid_high"}, {2, 80, 5, "high"},    {2, 81, 6, "top"},
        {7, 35, 1, "low"}, {8, 1, 0, "none"},      {0, 1, 0, "none"},
    };
    loadStages(0);
    for (const AttrCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.day) + "/" + std::to_string(c.level));
        zone::Player* player = storage()->getPlayer();
        // A class once set is kept, so without this reset the result of the first row would stand
        // for all the others.
        player->attr = 0;
        player->day = c.day;
        player->level = c.level;
        storage()->statsPlayerAttr(*player);
        EXPECT_EQ(player->attr, c.attr);
        EXPECT_EQ(storage()->playerAttr(), c.name);
    }
    // Once set it never changes.
    zone::Player* player = storage()->getPlayer();
    player->attr = 2;
    player->day = 1;
    player->level = 100;
    storage()->statsPlayerAttr(*player);
    EXPECT_EQ(player->attr, 2);
}

TEST_F(Player, AmountLabelsOfTheDayReport) {
    const std::pair<int, const char*> props[] = {{0, "0-1"}, {1, "0-1"}, {2, "<2-3"}, {3, "<2-3"}, {4, "4-5"},
                                                 {7, "6-7"}, {8, "8-9"}, {9, "8-9"},  {10, ">10"}, {55, ">10"}};
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two const char pointers would compare
    // only their addresses.
    for (const auto& [amount, label] : props) EXPECT_STREQ(StorageData::propBin(amount), label) << amount;
    const std::pair<int, const char*> gold[] = {{0, "0-100"},     {99, "0-100"},    {100, "100-200"}, {199, "100-200"},
                                                {200, "200-400"}, {399, "200-400"}, {400, ">1000"},   {450, ">1000"}};
    for (const auto& [amount, label] : gold) EXPECT_STREQ(StorageData::goldBin(amount), label) << amount;
}

TEST_F(Player, DayReportRunsOnReportDaysClearsThePassCountAndClassesEarlyDays) {
    loadStorage();
    zone::Player* player = storage()->getPlayer();
    const std::pair<int, bool> days[] = {{1, true},   {8, true},    {15, true}, {16, false}, {29, false},
                                         {30, true},  {45, true},   {60, true}, {90, true},  {120, true},
                                         {180, true}, {181, false}, {0, false}};
    for (const auto& [day, reported] : days) {
        SCOPED_TRACE(day);
        player->day = day;
        // Put back for each day, because a report clears the pass count and sets the class; what
        // one day left behind would hide what the next one does.
        player->pass_level = 4;
        player->attr = 0;
        player->level = 16;
        storage()->statsDay();
        EXPECT_EQ(player->pass_level, reported ? 0 : 4);
        // Among these days only day 1 is both a report day and within the first seven. Day 8 is
        // reported and has its pass count cleared, but it is too late for a class.
        EXPECT_EQ(player->attr != 0, reported && day <= 7);
    }
}

}  // namespace
}  // namespace quorvane
