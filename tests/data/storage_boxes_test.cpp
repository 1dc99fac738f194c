// The reward boxes: the tiers read at load, the crown box's fit to the crowns collected, claims,
// the end of the tiers and the repair of unreadable records.
#include <string>
#include <vector>

#include "data/json_tool.h"
#include "data/reward_box.h"
#include "data/storage_data.h"
#include "tests/support/storage_fixture.h"

namespace quorvane {
namespace {

using testsupport::StorageFixture;

// Drives the reward boxes through the storage object and checks both the box in memory and the
// record it leaves. A box record holds only a state and an index; amount, target, base and rewards
// are worked out at load from the level records and the tier tables. So a test presets its records
// first, then loads, then claims or updates. A claim moves the index on and writes the record at
// once, while an update of the star box stays in memory until the full save.
const char* const kStarTiers = R"({"rewards":[
    {"target_amount":10,"base_amount":10,"reward":[{"id":"Gold","amount":50,"state":0}]},
    {"target_amount":25,"base_amount":15,"reward":[{"id":"FireBall","amount":1,"state":0},{"id":"Gold","amount":80,"state":0}]}]})";

// Each tier covers the crowns from target_amount - base_amount up to target_amount: 0 to 5, 5 to
// 10, 10 to 15. Neighbours share a boundary, so 10 crowns fit two tiers and the stored index
// decides which one is kept.
const char* const kCrownTiers = R"({"rewards":[
    {"target_amount":5,"base_amount":5,"reward":[{"id":"Gold","amount":100,"state":0}]},
    {"target_amount":10,"base_amount":5,"reward":[{"id":"RainbowBall","amount":1,"state":0}]},
    {"target_amount":15,"base_amount":5,"reward":[{"id":"Heart","amount":3600,"state":0}]}]})";

std::string levelText(int state, int star) {
    return "{\"state\":" + std::to_string(state) + ",\"score\":0,\"star\":" + std::to_string(star) +
           ",\"real_star\":" + std::to_string(star) + ",\"shoot\":0}";
}

std::string playerAt(int level) {
    return R"({"day":1,"version":"1.1.0","music":true,"sound":true,"rate":false,"no_ads":false,"vip":false,)"
           R"("pay_user":false,"level":)" +
           std::to_string(level) + R"(,"pass_level":0,"stats":false,"reward_rate":false,"attr":0})";
}

std::string boxText(int state, int index) {
    return "{\"state\":" + std::to_string(state) + ",\"index\":" + std::to_string(index) + "}";
}

class Boxes : public StorageFixture {
protected:
    void SetUp() override {
        StorageFixture::SetUp();
        overrideAssets({{"data/starReward.json", kStarTiers}, {"data/crownReward.json", kCrownTiers}});
    }
    // Levels 1 to `won` won with `stars` each, their crowns collected when `crowns` says so.
    void wins(int won, int stars, bool crowns) {
        preset("player", playerAt(won + 1));
        // State 10 stands for a won level whose crown has been collected, 13 for one whose crown
        // has not, so wins(12, 1, true) yields a crown amount of 12.
        for (int n = 1; n <= won; ++n) preset("level_" + std::to_string(n), levelText(crowns ? 10 : 13, stars));
        preset("level_" + std::to_string(won + 1), levelText(13, 0));
    }
    zone::RewardBox& box(BoxId id) { return *storage()->getRewardBox(id); }
    static std::vector<std::string> rewardIds(const zone::RewardBox& b) {
        std::vector<std::string> ids;
        for (const Item& item : b.rewards) ids.push_back(item.id + ":" + std::to_string(item.amount));
        return ids;
    }
};

TEST_F(Boxes, StarBoxClaimSequence) {
    wins(4, 3, false);
    loadStorage();
    zone::RewardBox& star = box(StarBox);
    EXPECT_EQ(star.amount, 12);
    EXPECT_EQ(star.state, StateReady);
    EXPECT_TRUE(storage()->haveRewardBox(StarBox));
    EXPECT_EQ(star.target_amount, 10);
    EXPECT_EQ(rewardIds(star), (std::vector<std::string>{"Gold:50"}));
    EXPECT_EQ(stored("star_box"), boxText(7, 0));

    // The claim moves to the next tier and judges the box anew. The amount stays 12, short of 25,
    // so the state falls back to running; claimed stars are not deducted.
    storage()->receiveRewardBox(StarBox);
    EXPECT_EQ(star.index, 1);
    EXPECT_EQ(star.target_amount, 25);
    EXPECT_EQ(star.base_amount, 15);
    EXPECT_EQ(star.state, StateRunning);
    EXPECT_EQ(rewardIds(star), (std::vector<std::string>{"FireBall:1", "Gold:80"}));
    EXPECT_EQ(stored("star_box"), boxText(1, 1));

    const int pool = storage()->getFlowerRoom()->star;
    // Two counts move together: 12 + 13 = 25 fills the box, since meeting the target is enough,
    // and the same 13 stars go into the flower room's pool.
    storage()->updateRewardBox(StarBox, 13);
    EXPECT_EQ(star.amount, 25);
    EXPECT_EQ(star.state, StateReady);
    EXPECT_EQ(storage()->getFlowerRoom()->star, pool + 13);
    EXPECT_EQ(stored("flower_room"), JsonTool::formatFlowerRoom(*storage()->getFlowerRoom(), ""));
    // The box itself waits for the full save.
    EXPECT_EQ(stored("star_box"), boxText(1, 1));
    // Taking stars away leaves the pool; a full box stays full.
    storage()->updateRewardBox(StarBox, -3);
    EXPECT_EQ(star.amount, 22);
    EXPECT_EQ(storage()->getFlowerRoom()->star, pool + 13);
    EXPECT_EQ(star.state, StateReady);
    storage()->onSave();
    EXPECT_EQ(stored("star_box"), boxText(7, 1));
}

TEST_F(Boxes, ClaimAfterTheLastTierLeavesABoxThatNeverReadsFull) {
    wins(10, 3, false);
    preset("star_box", boxText(7, 1));
    loadStorage();
    zone::RewardBox& star = box(StarBox);
    ASSERT_EQ(star.amount, 30);
    ASSERT_EQ(star.state, StateReady);
    storage()->receiveRewardBox(StarBox);
    EXPECT_EQ(star.index, 2);
    EXPECT_EQ(star.state, StateRunning);
    EXPECT_TRUE(star.rewards.empty());
    // With no tier left to copy from, the last target of 25 stays in the box while the rewards are
    // cleared. The amount of 30 is over it, so amount against target alone cannot decide the
    // state.
    EXPECT_EQ(star.target_amount, 25);
    EXPECT_EQ(stored("star_box"), boxText(1, 2));
    storage()->updateRewardBox(StarBox, 50);
    EXPECT_FALSE(storage()->haveRewardBox(StarBox));
    // Another claim stays past the end.
    storage()->receiveRewardBox(StarBox);
    EXPECT_EQ(star.index, 2);
    EXPECT_EQ(star.state, StateRunning);

    // A stored full box past the last tier loads collecting.
    preset("star_box", boxText(7, 2));
    restart();
    EXPECT_EQ(box(StarBox).state, StateRunning);
    EXPECT_EQ(stored("star_box"), boxText(1, 2));
}

struct CrownCase {
    const char* name;
    int crowns, storedIndex;
    // After the load:
    int index, target, base, state;
    const char* reward;
};

TEST_F(Boxes, CrownBoxFitsItsTierToTheCrownsCollected) {
    // The stored tier is kept if the crowns lie within it, both ends included; otherwise the
    // search moves to a tier that holds them. 12 crowns at index 0 (0 to 5) go up to index 2 (10
    // to 15), and 7 at index -2 end at index 1 (5 to 10). No tier holds 20 crowns, so index 0
    // stays and reads full, as 20 is over 5. An index past the last tier is left alone, so a box
    // with its tiers used up does not start again.
    const CrownCase cases[] = {
        {"above the tier: searched upward", 12, 0, 2, 15, 5, StateRunning, "Heart:3600"},
        {"below the tier: searched downward", 3, 2, 0, 5, 5, StateRunning, "Gold:100"},
        {"within the tier: no search", 10, 1, 1, 10, 5, StateReady, "RainbowBall:1"},
        {"at the lower end of the tier", 5, 1, 1, 10, 5, StateRunning, "RainbowBall:1"},
        {"more crowns than the last tier", 20, 0, 0, 5, 5, StateReady, "Gold:100"},
        {"no crowns", 0, 1, 0, 5, 5, StateRunning, "Gold:100"},
        {"stored past the last tier", 12, 3, 3, 0, 0, StateRunning, ""},
        {"stored before the first tier", 7, -2, 1, 10, 5, StateRunning, "RainbowBall:1"},
    };
    for (const CrownCase& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest has already set the fixture up once before the body, so the teardown comes first;
        // the set-up of the last round is closed by gtest's own teardown.
        TearDown();
        SetUp();
        wins(c.crowns, 1, true);
        preset("crown_box", boxText(1, c.storedIndex));
        loadStorage();
        zone::RewardBox& crown = box(CrownBox);
        EXPECT_EQ(crown.amount, c.crowns);
        EXPECT_EQ(crown.index, c.index);
        EXPECT_EQ(crown.target_amount, c.target);
        EXPECT_EQ(crown.base_amount, c.base);
        EXPECT_EQ(crown.state, c.state);
        const std::vector<std::string> rewards =
            *c.reward ? std::vector<std::string>{c.reward} : std::vector<std::string>{};
        EXPECT_EQ(rewardIds(crown), rewards);
        EXPECT_EQ(stored("crown_box"), boxText(c.state, c.index));
    }
}

TEST_F(Boxes, CrownClaimRefitsTheNextTier) {
    wins(10, 2, true);
    preset("crown_box", boxText(1, 1));
    loadStorage();
    zone::RewardBox& crown = box(CrownBox);
    ASSERT_EQ(crown.state, StateReady);
    // 10 crowns are the top of tier 1 and the bottom of tier 2, so the box moves on by one and is
    // running with 10 of 15.
    storage()->receiveRewardBox(CrownBox);
    EXPECT_EQ(crown.index, 2);
    EXPECT_EQ(crown.state, StateRunning);
    EXPECT_EQ(rewardIds(crown), (std::vector<std::string>{"Heart:3600"}));
    // The hub collects a crown: the box grows, the pool does not.
    const int pool = storage()->getFlowerRoom()->star;
    for (int i = 0; i < 5; ++i) storage()->updateRewardBox(CrownBox, 1);
    EXPECT_EQ(crown.amount, 15);
    EXPECT_EQ(crown.state, StateReady);
    EXPECT_EQ(storage()->getFlowerRoom()->star, pool);
}

TEST_F(Boxes, CrownTiersWithAGapKeepTheTierReadFirst) {
    // The tiers cover 0 to 5 and 15 to 20, and 10 crowns fall in between. The search finds
    // nothing, so index 0 stands, full because 10 is over 5.
    overrideAssets({{"data/crownReward.json", R"({"rewards":[
        {"target_amount":5,"base_amount":5,"reward":[]},
        {"target_amount":20,"base_amount":5,"reward":[]}]})"}});
    wins(10, 1, true);
    preset("crown_box", boxText(1, 0));
    loadStorage();
    EXPECT_EQ(box(CrownBox).index, 0);
    EXPECT_EQ(box(CrownBox).target_amount, 5);
    EXPECT_EQ(box(CrownBox).state, StateReady);
}

TEST_F(Boxes, UnreadableOrMissingBoxStartsAtTheFirstTier) {
    for (const char* text : {"", "{\"state\"", "17", "[]"}) {
        SCOPED_TRACE(text);
        TearDown();
        SetUp();
        wins(2, 2, false);
        if (*text) {
            preset("star_box", text);
            preset("crown_box", text);
        }
        loadStorage();
        for (BoxId id : {StarBox, CrownBox}) {
            EXPECT_EQ(box(id).index, 0);
            EXPECT_EQ(box(id).state, StateRunning);
        }
        EXPECT_EQ(stored("star_box"), boxText(1, 0));
        EXPECT_EQ(stored("crown_box"), boxText(1, 0));
    }
}

TEST_F(Boxes, MissingTablesLeaveBothBoxesCollecting) {
    overrideAssets({{"data/starReward.json", "{}"}, {"data/crownReward.json", "not json"}});
    // 15 stars and 5 crowns would fill the first tiers of the usual tables, so running shows that
    // a box without tiers is not judged full.
    wins(5, 3, true);
    loadStorage();
    for (BoxId id : {StarBox, CrownBox}) {
        EXPECT_EQ(box(id).state, StateRunning);
        EXPECT_TRUE(box(id).rewards.empty());
    }
}

}  // namespace
}  // namespace quorvane
