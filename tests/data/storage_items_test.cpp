// Items and props: the item load, counting, granting, spending and the prop picks.
#include <string>

#include "data/storage_data.h"
#include "engine/settings_store.h"
#include "tests/support/storage_fixture.h"

namespace quorvane {
namespace {

using testsupport::StorageFixture;

// Gives the record text a saved item is compared with, character for character, so key order and
// spacing matter. free_amount is fixed at 0, so it fits only items that hold no free ones.
std::string itemText(int amount, int state, const char* id) {
    return "{\"amount\":" + std::to_string(amount) + ",\"state\":" + std::to_string(state) +
           ",\"free_amount\":0,\"id\":\"" + id + "\"}";
}

// The helpers put an item into a wanted state directly, past the checks of addItem, useItem and
// unlockItem, and save it so that memory and store agree before the step under test.
class Items : public StorageFixture {
protected:
    void setAmount(ItemID id, int amount) {
        storage()->getItem(id)->amount = amount;
        storage()->saveItem(id);
    }
    void setState(ItemID id, int state) {
        storage()->getItem(id)->state = state;
        storage()->saveItem(id);
    }
};

// The override leaves FireBall with 0 pieces, while the other tests start from 2, so the amount
// must come from the template and not from a constant. In the record texts 0 is the state without
// a lock and 12 is locked.
TEST_F(Items, FirstStartTakesTemplateAmountsAndLockStates) {
    overrideAssets({{"data/storage.json", templateWith("FireBall", "")}});
    loadStages(0);
    ASSERT_EQ(storage()->getItem(Gold)->amount, 500);
    EXPECT_EQ(storage()->getItem(Gold)->state, StateNoLock);
    EXPECT_EQ(storage()->getItem(Heart)->state, StateNoLock);
    EXPECT_EQ(storage()->getItem(FireBall)->amount, 0);
    EXPECT_EQ(storage()->getItem(FireBall)->state, StateLocked);
    EXPECT_EQ(storage()->getItem(MagicArray)->state, StateLocked);
    EXPECT_EQ(stored("Gold"), itemText(500, 0, "Gold"));
    EXPECT_EQ(stored("FireBall"), itemText(0, 12, "FireBall"));
}

// The preset texts leave out keys that a saved item has, so a write-back would show as a changed
// text even if every value stayed the same.
TEST_F(Items, StoredItemsAreReadAndNotWrittenBack) {
    preset("Gold", R"({"amount":1234,"state":0})");
    preset("FireBall", R"({"amount":3,"state":13,"free_amount":2,"id":"Other"})");
    // Counted after the presets and before the load, so a higher count later comes from the load
    // alone.
    const size_t writes = settings().writeCount();
    loadStages(0);
    EXPECT_EQ(storage()->getItem(Gold)->amount, 1234);
    EXPECT_EQ(storage()->getItem(FireBall)->amount, 3);
    EXPECT_EQ(storage()->getItem(FireBall)->state, StateUnlocked);
    EXPECT_EQ(storage()->getItem(FireBall)->free_amount, 2);
    // The id follows the key the record was stored under; the "Other" inside the text is ignored.
    EXPECT_EQ(storage()->getItem(FireBall)->id, "FireBall");
    // Read records keep their texts; only the missing ones were written.
    EXPECT_EQ(stored("Gold"), R"({"amount":1234,"state":0})");
    EXPECT_GT(settings().writeCount(), writes);
}

// A record that does not read, or reads as no item, is treated as missing; a state that no item
// can have is taken from the lock rules again, so a prop can still unlock.
TEST_F(Items, UnreadableOrImpossibleRecordsStartOverAndAreWrittenBack) {
    struct Case {
        const char* name;
        const char* text;
        std::string expected;
    };
    // What can be used is kept. FireBall with amount 4 and no valid state keeps its 4 and becomes
    // locked (12), and RainbowBall keeps state 13 while its -3 becomes 0. Heart has no lock, so
    // its 12 turns into 0. Texts that give no item at all fall back to the template: 500 gold, 2
    // FireBalls.
    const Case cases[] = {
        {"Gold", "{\"amount\":", itemText(500, 0, "Gold")},
        {"Gold", "7", itemText(500, 0, "Gold")},
        {"FireBall", "[1,2]", itemText(2, 12, "FireBall")},
        {"FireBall", R"({"amount":4})", itemText(4, 12, "FireBall")},
        {"FireBall", R"({"amount":4,"state":99})", itemText(4, 12, "FireBall")},
        {"RainbowBall", R"({"amount":-3,"state":13})", itemText(0, 13, "RainbowBall")},
        {"Heart", R"({"amount":5,"state":12})", itemText(5, 0, "Heart")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        // Each case needs a fresh fixture, because several cases use the same key and a loaded
        // storage would carry its items into the next one.
        TearDown();
        SetUp();
        preset(c.name, c.text);
        loadStages(0);
        EXPECT_EQ(stored(c.name), c.expected);
    }
}

TEST_F(Items, CorruptPropIsUnlockedAgainByTheLevelRules) {
    loadStorage();
    // Unlock level 12 reached: RainbowBall unlocked at 8.
    for (int n = 1; n < 12; ++n) storage()->successLevel(n, false, 1);
    preset("RainbowBall", "{oops");
    restart();
    // The unlock is found again from the level progress, not from the lost record, so the prop
    // counts as new once more and gets its template amount of 2. FireBall needs level 15 and stays
    // locked.
    EXPECT_EQ(storage()->getItem(RainbowBall)->state, StateNew);
    EXPECT_EQ(storage()->getItem(RainbowBall)->amount, 2);
    EXPECT_EQ(storage()->getItem(FireBall)->state, StateLocked);
}

// getItemID answers Gold for a name it does not know, so its result cannot tell an unknown name
// from real gold. getItem by name gives null instead, which is the lookup to use when the name may
// be wrong.
TEST_F(Items, ItemIdsByName) {
    const std::pair<const char*, ItemID> names[] = {
        {"Gold", Gold},
        {"Heart", Heart},
        {"MagicArray", MagicArray},
        {"LightningBall", LightningBall},
        {"WitchPotion", WitchPotion},
        {"gold", Gold},
        {"", Gold},
        {"Dragon", Gold},
    };
    for (const auto& [name, id] : names) EXPECT_EQ(storage()->getItemID(name), id) << name;
    loadStages(0);
    // The ul suffix selects the overload that takes a position in the item list; a position past
    // the end gives null.
    EXPECT_EQ(storage()->getItem(3ul), storage()->getItem(AddFive));
    EXPECT_EQ(storage()->getItem(15ul), nullptr);
    EXPECT_EQ(storage()->getItem(std::string("Dragon")), nullptr);
    EXPECT_EQ(storage()->getItem(NoItem), nullptr);
}

// Prices at the boundary: 149 and 150 gold against 150.
TEST_F(Items, SpendingNeedsTheWholePriceAndSavesWhatIsLeft) {
    loadStorage();
    setAmount(Gold, 149);
    EXPECT_FALSE(storage()->enoughItem(Gold, 150));
    EXPECT_FALSE(storage()->useItem(Gold, 150));
    EXPECT_EQ(storage()->getItemAmount(Gold), 149);
    EXPECT_EQ(stored("Gold"), itemText(149, 0, "Gold"));

    setAmount(Gold, 150);
    EXPECT_TRUE(storage()->enoughItem(Gold, 150));
    EXPECT_TRUE(storage()->useItem(Gold, 150));
    EXPECT_EQ(storage()->getItemAmount(Gold), 0);
    EXPECT_EQ(stored("Gold"), itemText(0, 0, "Gold"));
    EXPECT_FALSE(storage()->useItem(Gold, 1));

    setAmount(FireBall, 1);
    // A refused price takes nothing, not even the part that could be paid: 1 FireBall against a
    // price of 2 stays 1.
    EXPECT_FALSE(storage()->useItem(FireBall, 2));
    EXPECT_EQ(storage()->getItemAmount(FireBall), 1);
    setAmount(FireBall, 2);
    EXPECT_TRUE(storage()->useItem(FireBall, 2));
    EXPECT_EQ(stored("FireBall"), itemText(0, 12, "FireBall"));

    // A negative price is refused, since subtracting -5 would add 5 gold.
    EXPECT_FALSE(storage()->useItem(Gold, -5));
    EXPECT_EQ(storage()->getItemAmount(Gold), 0);
    // NoItem covers a price of 0 but nothing above it, while an unknown name is refused even at 0.
    EXPECT_TRUE(storage()->enoughItem(NoItem, 0));
    EXPECT_FALSE(storage()->enoughItem(NoItem, 1));
    EXPECT_FALSE(storage()->enoughItem(std::string("Dragon"), 0));
    EXPECT_TRUE(storage()->enoughItem(std::string("Gold"), 0));
}

// The overload by name is checked through the amount it leaves: 2 - 3 would give -1 and 2 - (-4)
// would give 6, so both calls must leave the 2 as they are.
TEST_F(Items, SpendingByNameNeverGoesBelowZero) {
    loadStorage();
    setAmount(IceBall, 2);
    storage()->useItem("IceBall", 3);
    EXPECT_EQ(storage()->getItemAmount(IceBall), 2);
    storage()->useItem("IceBall", -4);
    EXPECT_EQ(storage()->getItemAmount(IceBall), 2);
    storage()->useItem("IceBall", 2);
    EXPECT_EQ(storage()->getItemAmount(IceBall), 0);
    EXPECT_EQ(stored("IceBall"), itemText(0, 12, "IceBall"));
    storage()->useItem("Dragon", 1);
    EXPECT_FALSE(has("Dragon"));
}

TEST_F(Items, GrantsAddAndSaveAndZeroWritesNothing) {
    loadStorage();
    const size_t writes = settings().writeCount();
    storage()->addItem(Gold, 0);
    EXPECT_EQ(settings().writeCount(), writes);
    storage()->addItem(Gold, 25);
    EXPECT_EQ(stored("Gold"), itemText(525, 0, "Gold"));
    storage()->buyItem(LightningBall, 3);
    EXPECT_EQ(storage()->getItemAmount(LightningBall), 5);
    storage()->addItem(std::string("AddFive"), 2);
    EXPECT_EQ(storage()->getItemAmount(AddFive), 3);
    Item potion;
    potion.id = "StarPotion";
    potion.amount = 4;
    // The grant is the item's own amount, 4; the 6 passed beside it does not change the count. In
    // the same way the 2 in the FireBall call below adds nothing: 2 + 1 = 3.
    storage()->bonusItem(potion, 6);
    EXPECT_EQ(storage()->getItemAmount(StarPotion), 4);
    storage()->bonusItem("FireBall", 1, 2);
    EXPECT_EQ(storage()->getItemAmount(FireBall), 3);

    // Taking more than there is is refused; the int range is never passed.
    storage()->addItem(Gold, -600);
    EXPECT_EQ(storage()->getItemAmount(Gold), 525);
    storage()->addItem(Gold, -25);
    EXPECT_EQ(storage()->getItemAmount(Gold), 500);
    // 500 + 2147483647 does not fit in an int, so the sum stops at the largest value instead of
    // overflowing.
    storage()->addItem(Gold, 2147483647);
    EXPECT_EQ(storage()->getItemAmount(Gold), 2147483647);
}

TEST_F(Items, NameThatIsNoItemKindGrantsNothing) {
    loadStorage();
    const auto before = snapshot();
    storage()->bonusItem("Diamond", 100, 2);
    // getItemID would turn this name into Gold, so a grant that relied on it alone would pay out
    // 100 gold. The name has to match an item exactly.
    storage()->addItem(std::string("gold"), 100);
    Item odd;
    odd.id = "";
    odd.amount = 7;
    storage()->addItem(odd);
    storage()->bonusItem(odd, 3);
    storage()->bonusItem(NoItem, 5, 2);
    // Comparing the whole store also catches a record written under a new key, which a look at
    // Gold alone would miss.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(storage()->getItemAmount(Gold), 500);
}

// A grant of hearts below 60 is hearts; 60 or more is seconds of unlimited hearts.
TEST_F(Items, HeartGrantsBelowSixtyAreHeartsFromSixtyAreUnlimitedSeconds) {
    loadStorage();
    zone::Heart* heart = storage()->getHeart();
    // Set straight on the live record, so the timer keeps its zeros from the load; that is why the
    // expected texts below show 0.0 until unlimited hearts start.
    heart->state = StateRunning;
    heart->amount = 5;
    storage()->addItem(Heart, 3);
    EXPECT_EQ(heart->amount, 8);
    EXPECT_EQ(heart->state, StateRunning);
    // Below 10 too the heart record is saved with the grant.
    EXPECT_EQ(stored("heart"), R"({"state":1,"amount":8,"timer":{"state":-1,"start":0.0,"current":0.0,"end":0.0}})");
    // Two records differ only in case: "heart" holds the count and timer, "Heart" is the item.
    // getItemAmount reads the count, 5 + 3 = 8, while the item only adds up grants, 0 + 3 = 3.
    EXPECT_EQ(storage()->getItemAmount(Heart), 8);
    EXPECT_EQ(stored("Heart"), itemText(3, 0, "Heart"));

    // 59 is the largest grant still taken as hearts. The count stops at 10, but the item takes the
    // full grant: 3 + 59 = 62.
    storage()->addItem(Heart, 59);
    EXPECT_EQ(heart->amount, 10);
    EXPECT_EQ(heart->state, StateDone);
    EXPECT_TRUE(storage()->isHeartFull());
    EXPECT_EQ(stored("heart"), R"({"state":10,"amount":10,"timer":{"state":-1,"start":0.0,"current":0.0,"end":0.0}})");
    EXPECT_EQ(storage()->getItem(Heart)->amount, 62);

    storage()->bonusItem(Heart, 60, 12);
    EXPECT_TRUE(storage()->isHeartEndless());
    EXPECT_EQ(heart->amount, 10);
    EXPECT_EQ(heart->timer.start, kNow);
    EXPECT_EQ(heart->timer.end, kNow + 60);
    EXPECT_EQ(storage()->getItem(Heart)->amount, 62);
    // More time is added to the running end, not counted from now: 60 + 3600 = 3660 s. The start
    // stays and the Heart item does not change.
    storage()->addItem(Heart, 3600);
    EXPECT_EQ(heart->timer.start, kNow);
    EXPECT_EQ(heart->timer.end, kNow + 3660);
    EXPECT_EQ(
        stored("heart"),
        R"({"state":11,"amount":10,"timer":{"state":-1,"start":1700000000.0,"current":1700000000.0,"end":1700003660.0}})");

    // While unlimited a small grant raises only the Heart item.
    heart->amount = 4;
    storage()->addItem(Heart, 2);
    EXPECT_EQ(heart->amount, 4);
    EXPECT_EQ(storage()->getItem(Heart)->amount, 64);
    EXPECT_TRUE(storage()->enoughItem(Heart, 9));
}

TEST_F(Items, HeartQueriesAndSpendingUseTheHeartCount) {
    loadStorage();
    zone::Heart* heart = storage()->getHeart();
    const std::string loaded = stored("heart");
    heart->state = StateDone;
    heart->amount = 10;
    // Set apart from the count of 10 on purpose: a query that read the item would find 40 and
    // allow 11.
    storage()->getItem(Heart)->amount = 40;
    EXPECT_EQ(storage()->getItemAmount(Heart), 10);
    EXPECT_TRUE(storage()->enoughItem(Heart, 10));
    EXPECT_FALSE(storage()->enoughItem(Heart, 11));
    EXPECT_FALSE(storage()->useItem(Heart, 11));
    EXPECT_EQ(heart->amount, 10);

    EXPECT_TRUE(storage()->useItem(Heart, 1));
    EXPECT_EQ(heart->amount, 9);
    EXPECT_EQ(storage()->getItem(Heart)->amount, 40);
    // Leaving the full state starts the refill, or the spent heart would never come back.
    EXPECT_EQ(heart->state, StateRunning);
    EXPECT_EQ(heart->timer.end, kNow + 1200);
    // The refill is already running, so spending down to 0 must not move its end; a restart here
    // would delay the next heart.
    EXPECT_TRUE(storage()->useItem(Heart, 9));
    EXPECT_EQ(heart->amount, 0);
    EXPECT_EQ(heart->timer.end, kNow + 1200);
    EXPECT_FALSE(storage()->useItem(Heart, 1));
    // Unlike gold and props, spent hearts are not written at once; the stored text is still the
    // one from the load.
    EXPECT_EQ(stored("heart"), loaded);
}

// Game props and level props are drawn from separate groups. A pick needs the unlocked state and
// at least one piece, and the empty picks look for unlocked props with none left. At the start
// every prop is locked, so all give NoItem.
TEST_F(Items, PropPicksDrawAmongUsableOwnedProps) {
    loadStorage();
    EXPECT_EQ(storage()->findGameProp(), NoItem);
    EXPECT_EQ(storage()->findLevelProp(), NoItem);
    EXPECT_EQ(storage()->findEmptyGameProp(), NoItem);
    setState(FireBall, StateUnlocked);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(storage()->findGameProp(), FireBall);
    setState(RainbowBall, StateUnlocked);
    setState(LightningBall, StateUnlocked);
    setAmount(LightningBall, 0);
    bool rainbow = false, fire = false;
    // The pick is random, so many draws are needed to see both candidates; LightningBall, unlocked
    // but at 0, must not turn up in any of them.
    for (int i = 0; i < 200; ++i) {
        const ItemID pick = storage()->findGameProp();
        ASSERT_TRUE(pick == RainbowBall || pick == FireBall) << pick;
        rainbow = rainbow || pick == RainbowBall;
        fire = fire || pick == FireBall;
    }
    EXPECT_TRUE(rainbow && fire);
    EXPECT_EQ(storage()->findEmptyGameProp(), LightningBall);

    setState(AddFive, StateUnlocked);
    setState(IceBall, StateUnlocked);
    setAmount(AddFive, 0);
    EXPECT_EQ(storage()->findLevelProp(), IceBall);
    EXPECT_EQ(storage()->findEmptyLevelProp(), AddFive);
    // A newly unlocked prop is not usable yet.
    setState(MagicArray, StateNew);
    setAmount(MagicArray, 0);
    EXPECT_EQ(storage()->findEmptyLevelProp(), AddFive);
}

// unlockItem compares the level reached with the level needed: 14 against 15 leaves the prop
// locked, 15 against 15 unlocks it. haveUnlockBooster then returns a new prop, moves it on to
// unlocked (13) and saves it, so the next call finds the following one.
TEST_F(Items, NewlyUnlockedPropsAreAnnouncedOnceInItemOrder) {
    loadStorage();
    storage()->unlockItem(8, 8, RainbowBall);
    storage()->unlockItem(14, 15, LightningBall);
    storage()->unlockItem(15, 15, FireBall);
    EXPECT_EQ(storage()->getItem(LightningBall)->state, StateLocked);
    EXPECT_EQ(storage()->haveUnlockBooster(), RainbowBall);
    EXPECT_EQ(storage()->haveUnlockBooster(), FireBall);
    EXPECT_EQ(storage()->haveUnlockBooster(), NoItem);
    EXPECT_EQ(stored("RainbowBall"), itemText(2, 13, "RainbowBall"));
    EXPECT_EQ(stored("FireBall"), itemText(2, 13, "FireBall"));
    // An unlocked prop is not locked again.
    storage()->unlockItem(30, 8, RainbowBall);
    EXPECT_EQ(storage()->getItem(RainbowBall)->state, StateUnlocked);
}

// The limit itself is enough: 999 counts as lacking, 1000 does not.
TEST_F(Items, LackOfGoldBelowOneThousand) {
    loadStorage();
    setAmount(Gold, 999);
    EXPECT_TRUE(storage()->isLackOfGold());
    setAmount(Gold, 1000);
    EXPECT_FALSE(storage()->isLackOfGold());
}

}  // namespace
}  // namespace quorvane
