// The analytics bridge: the host calls it sends, and the operations that send nothing.
#include "platform/stats_manager.h"

#include <functional>
#include <string>
#include <vector>

#include "data/storage_data.h"
#include "engine/host_call.h"
#include "game/game_types.h"
#include "tests/support/storage_fixture.h"

namespace quorvane {
namespace {

using engine::HostCall;
using engine::HostValue;
using testsupport::StorageFixture;

// Checks what reaches the host's recorded call list when the analytics methods run, either
// directly or through the storage operations that use them. Storage is loaded first and the list
// emptied, so a test sees just the calls it causes. The reports are compared by class path,
// method, JNI signature and arguments, while the silent operations must leave the list empty. The
// storage tests add the rules kept there: a first payment is reported once, and a day report goes
// out on certain days.
class Analytics : public StorageFixture {
protected:
    // The list is cleared last, so that nothing sent while the storage loads is counted by a test.
    void SetUp() override {
        StorageFixture::SetUp();
        loadStorage();
        HostCall::defaultHost().clear();
    }
    StatsManager* stats() { return StatsManager::getInstance(); }
    const std::vector<engine::HostCallInfo>& sent() { return HostCall::defaultHost().calls(); }
};

// One report and the call it must produce. The signature has to agree with args in number and
// type: (II)V goes with two integers and no result, and Ljava/lang/String; stands for a text.
struct HostCase {
    const char* method;
    const char* signature;
    std::function<void(StatsManager&)> send;
    std::vector<HostValue> args;
};

TEST_F(Analytics, EachReportCallsItsHostMethodWithItsSignatureAndValues) {
    // This attr is the source of the \"mid\" that statsIap and statsVideo append as a last
    // argument; the callers below do not pass it.
    storage()->getPlayer()->attr = 3;
    GameInfo info;
    // The values differ from one another, so two fields sent in the wrong order would not compare
    // equal. They follow the 12 in the order they are set here.
    info.score = 4200;
    info.used = 17;
    info.add_five_used = 1;
    info.magic_array_used = 2;
    info.rainbow_used = 3;
    info.fire_used = 4;
    info.lightning_used = 5;
    zone::Flower flower;
    flower.id = 2;
    flower.lvl = 3;
    // The lambdas hold info and flower by reference, so both must outlive the loop below. Host
    // names can differ from the method's: statsCommonLevel goes out as jniStatsGameLevel.
    const std::vector<HostCase> cases = {
        {"jniStatsLevelState", "(II)V", [](StatsManager& s) { s.statsLevelState(9, 12); }, {9, 12}},
        {"jniStatsGameInfo",
         "(IIIIIIII)V",
         [&info](StatsManager& s) { s.statsGameInfo(12, info); },
         {12, 4200, 17, 1, 2, 3, 4, 5}},
        {"jniStatsFlower", "(II)V", [&flower](StatsManager& s) { s.statsFlower(flower); }, {2, 3}},
        {"jniStatsDay", "(Ljava/lang/String;)V", [](StatsManager& s) { s.statsDay("{\"day\":3}"); }, {"{\"day\":3}"}},
        {"jniStatsFirstPay", "(I)V", [](StatsManager& s) { s.statsFirstPay(40); }, {40}},
        {"jniStatsIap",
         "(Ljava/lang/String;ILjava/lang/String;Ljava/lang/String;)V",
         [](StatsManager& s) { s.statsIap("Gold500", 9, "purchasing"); },
         {"Gold500", 9, "purchasing", "mid"}},
        {"jniStatsDaily", "(I)V", [](StatsManager& s) { s.statsDaily(4); }, {4}},
        {"jniStatsMoreGame", "(Ljava/lang/String;)V", [](StatsManager& s) { s.statsMoreGame("tag"); }, {"tag"}},
        {"jniStatsRate", "(I)V", [](StatsManager& s) { s.statsRate(11); }, {11}},
        {"jniStatsVideo",
         "(ILjava/lang/String;Ljava/lang/String;)V",
         [](StatsManager& s) { s.statsVideo(5, "heart"); },
         {5, "heart", "mid"}},
        {"jniStatsOnline", "(I)V", [](StatsManager& s) { s.statsOnline(600); }, {600}},
        {"jniStatsGameLevel", "(I)V", [](StatsManager& s) { s.statsCommonLevel(7); }, {7}},
        {"jniStatsUserLv", "(I)V", [](StatsManager& s) { s.statsUserLv(2); }, {2}},
        {"jniStatsBox", "(II)V", [](StatsManager& s) { s.statsBox(1, 3); }, {1, 3}},
        {"jniStatsUnlockEquip",
         "(Ljava/lang/String;I)V",
         [](StatsManager& s) { s.statsUnlockEquip("FireBall", 15); },
         {"FireBall", 15}},
        {"jniStatsWish", "(Ljava/lang/String;)V", [](StatsManager& s) { s.statsWish("wish"); }, {"wish"}},
    };
    for (const HostCase& c : cases) {
        SCOPED_TRACE(c.method);
        HostCall::defaultHost().clear();
        c.send(*stats());
        // Stops the test when nothing was sent, since the checks below index the first call.
        ASSERT_EQ(sent().size(), 1u);
        EXPECT_EQ(sent()[0].classPath, "org/vantorix/cpp/StatsManager");
        EXPECT_EQ(sent()[0].method, c.method);
        EXPECT_EQ(sent()[0].signature, c.signature);
        EXPECT_EQ(sent()[0].result, engine::HostResult::Void);
        EXPECT_TRUE(sent()[0].args == c.args);
    }
}

// The list is not cleared between these calls, so the single check at the end covers the whole
// run. Both overloads of statsUseItem, by name and by number, are included.
TEST_F(Analytics, EmptyOperationsSendNothing) {
    StatsManager& s = *stats();
    s.onInit();
    s.onPause();
    s.onResume();
    s.onLog("x");
    s.statsItem("Gold", 5, 2);
    s.statsUseItem("FireBall", 1);
    s.statsTask("t", 1, 2);
    s.statsUseItem(1, 2, 3);
    s.statsBuyItem(1, 2, 3);
    s.statsBonusItem(1, 2, 3, 4);
    s.statsBonusGold(1, 2);
    s.statsPayGold(1.5, 2, 3);
    s.statsMakeItem("m", 1);
    s.statsIapInitialization("a");
    s.statsIapView("a");
    s.statsIapPurchase("a");
    s.statsIapFailed("a", "b");
    s.statsIapSuccess("a");
    s.statsShare(1, "a");
    s.statsLogin(1, "a");
    s.statsSuppyRefresh();
    s.firebaseEvent("e", {{"k", "v"}});
    s.trackPurchaseEvent("a", 1.0, "b", "c");
    s.trackEvent("level_up");
    EXPECT_EQ(s.obtainEventToken("level_up"), "");
    EXPECT_TRUE(sent().empty());
}

TEST_F(Analytics, GrantsAndSpendingSendNothing) {
    storage()->bonusItem(Gold, 50, 2);
    storage()->bonusItem("FireBall", 1, 12);
    // Gives the use of one FireBall below something to spend.
    storage()->getItem(FireBall)->amount = 3;
    storage()->useItem(FireBall, 1);
    EXPECT_TRUE(sent().empty());
}

// The level sent is one below the player's, 341 giving 340. The second setFirstPay adds no call,
// so the list stays at one entry.
TEST_F(Analytics, FirstPaymentIsReportedOnceWithTheUnlockLevel) {
    storage()->getPlayer()->level = 341;
    storage()->setFirstPay(true);
    storage()->setFirstPay(true);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].method, "jniStatsFirstPay");
    EXPECT_TRUE(sent()[0].args == std::vector<HostValue>{340});
}

// The amounts are sent with a range label beside them, as 1 with 0-1 and 12 with >10. The player's
// level goes out unchanged as unlock_level, unlike in the first payment report.
TEST_F(Analytics, DayReportSendsTheReportJsonOnReportDays) {
    zone::Player* player = storage()->getPlayer();
    player->day = 3;
    player->level = 16;
    player->pass_level = 5;
    player->pay_user = true;
    storage()->getItem(RainbowBall)->amount = 1;
    storage()->getItem(FireBall)->amount = 3;
    storage()->getItem(LightningBall)->amount = 12;
    storage()->getItem(Gold)->amount = 450;
    storage()->statsDay();
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].method, "jniStatsDay");
    // The whole JSON is compared as one text, so the order of members and items and the lack of
    // spaces count too. The true pay_user is written as 1.
    EXPECT_TRUE(sent()[0].args ==
                std::vector<HostValue>{R"({"day":3,"pass_level":5,"pay_user":1,"unlock_level":16,"items":[)"
                                       R"({"id":"RainbowBall","value":"0-1","amount":1},)"
                                       R"({"id":"FireBall","value":"<2-3","amount":3},)"
                                       R"({"id":"LightningBall","value":">10","amount":12},)"
                                       R"({"id":"Gold","value":">1000","amount":450}]})"});
    EXPECT_EQ(player->attr, 2);
    EXPECT_EQ(storage()->playerAttr(), "mid_low");
    // The report carried 5, so the count is read before statsDay resets it. A reset placed earlier
    // would send 0.
    EXPECT_EQ(player->pass_level, 0);

    // Removes the day 3 report, so an empty list shows that day 16 sends nothing.
    HostCall::defaultHost().clear();
    player->day = 16;
    storage()->statsDay();
    EXPECT_TRUE(sent().empty());
}

}  // namespace
}  // namespace quorvane
