// The level's counters: score and stars, the goal counts and their text, grants and the
// granted-item list, the props offered for a video, the lucky-draw hint and the pre-level
// props a level spends.
#include <string>
#include <vector>

#include "engine/host_call.h"
#include "saved_level_fixture.h"

namespace quorvane::test {
namespace {

// Puts a plain test board and a recording display behind the game manager. The display writes each
// call it receives into calls, so a test drives one manager method and then compares the whole
// log, which also catches calls nobody asked for.
class Counters : public SavedLevel {
protected:
    void SetUp() override {
        SavedLevel::SetUp();
        board_ = TestBoard::create();
        scene_->addChild(board_);
        board_->makeBubbleParent();
        display = RecordingDisplay::create(&calls);
        scene_->addChild(display);
        gm_->setGameModel(board_);
        gm_->setGameUI(display);
        // The result is dropped on purpose: reading the sounds empties their list, so a test
        // starts without those played during set-up.
        sounds();
    }

    // Sets the full score and its three star marks by hand, with no level file. For 1000 the
    // shares 0.3, 0.6 and 0.9 give 300, 600 and 900.
    void thresholds(int maxStar) {
        gm_->gameInfo.max_star = maxStar;
        gm_->gameInfo.one_star = GameManager::starThreshold(maxStar, 0.3f);
        gm_->gameInfo.two_star = GameManager::starThreshold(maxStar, 0.6f);
        gm_->gameInfo.three_star = GameManager::starThreshold(maxStar, 0.9f);
    }
    // The swap leaves calls empty, so each expectation covers only what the display heard since
    // the last take().
    CallLog take() {
        CallLog out;
        out.swap(calls);
        return out;
    }

    CallLog calls;
    RecordingDisplay* display = nullptr;
};

TEST_F(Counters, StarsComeAtTheirThresholdsInOrderWithTheirEffects) {
    thresholds(1000);
    // 650 passes both 300 and 600 in one call. Both stars must be announced, lowest first, before
    // the score and the bar. The bar is a percentage of the full score: 650 of 1000 is 65.
    gm_->addScore(650);
    EXPECT_EQ(gm_->gameInfo.stars, 2);
    EXPECT_EQ(take(), (CallLog{"star 1", "star 2", "score 650", "bar 65"}));
    gm_->addScore(300);
    EXPECT_EQ(gm_->gameInfo.stars, 3);
    EXPECT_EQ(take(), (CallLog{"star 3", "score 950", "bar 95"}));
    // No upper limit on the bar here; stars never fly twice.
    gm_->addScore(1550);
    EXPECT_EQ(take(), (CallLog{"score 2500", "bar 250"}));
    // Adds no points: the display gets the same score and bar again, and no star line.
    gm_->updateScore();
    EXPECT_EQ(take(), (CallLog{"score 2500", "bar 250"}));
}

// A threshold reached exactly gives its star; a point short gives none.
TEST_F(Counters, EachStarComesAtExactlyItsThreshold) {
    thresholds(1000);  // 300, 600 and 900
    // The running totals are 299, 300, 599, 600, 899 and 900, so each threshold is tried one point
    // short and then exactly. A null effect means that the step must announce no star.
    const struct {
        int add;
        int stars;
        const char* effect;
    } steps[] = {{299, 0, nullptr}, {1, 1, "star 1"}, {299, 1, nullptr}, {1, 2, "star 2"},
                 {299, 2, nullptr}, {1, 3, "star 3"}};
    // Kept beside the manager's own score only to name the total at which a step failed.
    int score = 0;
    for (const auto& step : steps) {
        score += step.add;
        gm_->addScore(step.add);
        EXPECT_EQ(gm_->gameInfo.stars, step.stars) << score;
        const CallLog log = take();
        EXPECT_EQ(std::count(log.begin(), log.end(), step.effect ? step.effect : ""), step.effect ? 1 : 0) << score;
        // Counts every entry that begins with "star", so a step that announced a second star next
        // to the expected one would fail too.
        EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("star", 0) == 0; }),
                  step.effect ? 1 : 0)
            << score;
    }
}

TEST_F(Counters, ALevelWithoutAFullScoreShowsItsScoreButNoBar) {
    thresholds(0);
    gm_->addScore(10);
    // Every threshold is 0: the first points give all three stars; nothing divides by 0.
    EXPECT_EQ(take(), (CallLog{"star 1", "star 2", "star 3", "score 10"}));
    // With no display to tell, the points must still be counted: 10 + 5 is 15.
    gm_->setGameUI(nullptr);
    gm_->addScore(5);
    EXPECT_EQ(gm_->gameInfo.score, 15);
}

// The display stays attached and only the board is taken away. Without a board the call must do
// nothing at all: no points, no sound and no display call.
TEST_F(Counters, AScoreNumberNeedsABoard) {
    thresholds(1000);
    gm_->setGameModel(nullptr);
    // A fixed seed makes anything drawn from std::rand fall the same way on each run, and the
    // repeats cover several draws.
    std::srand(3);
    for (int i = 0; i < 20; ++i) gm_->addScoreEffect(50, 1.0f, engine::Vec2(100.0f, 100.0f), "show", "font/huang.fnt");
    EXPECT_EQ(gm_->gameInfo.score, 0);
    EXPECT_TRUE(sounds().empty());
    EXPECT_TRUE(take().empty());
}

// There are two counts, shown and found, and three ways to move them. Each case starts from 5 and
// 5 with a target of 9, and gives the counts, the sound and the text expected afterwards.
TEST_F(Counters, TheGoalUpdatersMoveTheirCountsTheSoundAndTheText) {
    struct Case {
        const char* name;
        GameType mode;
        enum Op { All, Found, Shown } op;
        bool up;
        int n;
        int shown, found;  // from 5 and 5
        int sound61;
        const char* text;  // null: the text is not refreshed
    };
    // The text is count/target, where the count is found in a star level and shown in the other
    // kinds used here. Sound 61 goes with a rise of the shown count only. Raising found alone
    // leaves the text as it was, while lowering it refreshes the text. Lowering shown lowers found
    // as well: 5 and 5 less 2 give 3 and 3.
    const Case cases[] = {
        {"all up", GameType::Witch, Case::All, true, 2, 7, 7, 1, "7/9"},
        {"all down", GameType::Witch, Case::All, false, 1, 4, 4, 0, "4/9"},
        {"found up", GameType::Star, Case::Found, true, 1, 5, 6, 0, nullptr},
        {"found down", GameType::Star, Case::Found, false, 1, 4, 4, 0, "4/9"},
        {"shown up, star level shows found", GameType::Star, Case::Shown, true, 1, 6, 5, 1, "5/9"},
        {"shown up, witch level shows shown", GameType::Witch, Case::Shown, true, 1, 6, 5, 1, "6/9"},
        {"shown down", GameType::Bird, Case::Shown, false, 2, 3, 3, 0, "3/9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gm_->setGameType(c.mode);
        gm_->gameInfo.target = 9;
        gm_->gameInfo.shown = 5;
        gm_->gameInfo.found = 5;
        // Drops the sounds of the case before, so that the count of 61 below belongs to this case
        // alone.
        sounds();
        switch (c.op) {
            case Case::All:
                gm_->updateAllTarget(c.up, c.n);
                break;
            case Case::Found:
                gm_->updateTarget(c.up, c.n);
                break;
            case Case::Shown:
                gm_->updateShowTarget(c.up, c.n);
                break;
        }
        EXPECT_EQ(gm_->gameInfo.shown, c.shown);
        EXPECT_EQ(gm_->gameInfo.found, c.found);
        const std::vector<int> played = sounds();
        EXPECT_EQ(std::count(played.begin(), played.end(), 61), c.sound61);
        // A null text asks for an entirely empty log, not merely for one without a target line.
        EXPECT_EQ(take(), c.text ? CallLog{std::string("target ") + c.text} : CallLog{});
    }
}

TEST_F(Counters, TheGoalBubbleOfEachLevelKindCountsOnlyThere) {
    struct Case {
        GameType mode;
        int type;
        int found;
    };
    // A bubble counts only when its kind is the goal of the current level kind. The star level is
    // the exception among the matching pairs: its own bubble adds nothing through this call. The
    // last two pairs do not match and leave the count at 0.
    const Case cases[] = {{GameType::Bird, Bubble::Bird, 1},     {GameType::Sprite, Bubble::Sprite, 1},
                          {GameType::Animal, Bubble::Animal, 1}, {GameType::Witch, Bubble::Witch, 1},
                          {GameType::Star, Bubble::Star, 0},     {GameType::Bird, Bubble::Sprite, 0},
                          {GameType::Witch, Bubble::Animal, 0}};
    for (const Case& c : cases) {
        gm_->setGameType(c.mode);
        // Set back for each case, since the cases share one manager and the count would otherwise
        // carry over.
        gm_->gameInfo.found = 0;
        gm_->updateTarget(c.type);
        EXPECT_EQ(gm_->gameInfo.found, c.found) << static_cast<int>(c.mode) << " " << c.type;
    }
}

// An argument of 1 adds a miss and 0 clears the count. The second miss in a row calls the hint and
// puts the count back to 0, so the next hint again needs two misses.
TEST_F(Counters, ThePropHintComesOnTheSecondMissAndStartsAgain) {
    gm_->updateTipProp(1);
    EXPECT_TRUE(take().empty());
    gm_->updateTipProp(1);
    EXPECT_EQ(take(), (CallLog{"tipPropAI"}));
    EXPECT_EQ(gm_->getTipProp(), 0);
    gm_->updateTipProp(1);
    // The 0 between the two misses breaks the row: the count goes 1, 0, 1, which is one short of a
    // hint.
    gm_->updateTipProp(0);
    gm_->updateTipProp(1);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(gm_->getTipProp(), 1);
}

TEST_F(Counters, GrantsMergeByNameAndSkipWhatIsNoItem) {
    // The store may hold some of each item already, so the checks below compare against the
    // amounts read here and not against fixed totals.
    const int gold = storage()->getItemAmount(Gold);
    const int fire = storage()->getItemAmount(FireBall);
    gm_->addItem(Gold, 30, 2);
    gm_->addItem(Gold, 30, 2);
    gm_->addItem(std::string("FireBall"), 2, 6);
    gm_->addItem(std::string("Diamond"), 5, 6);
    // Neither the unknown name above nor this number, which is cast to ItemID without a check, may
    // add an entry to the list or an amount to the store.
    gm_->addItem(static_cast<ItemID>(15), 5, 6);
    // Of the seven entries below only the first counts, giving 50 gold. The others lack an amount
    // or a name, have a number for a name, name no known item, are no object, or have a negative
    // amount.
    rapidjson::Document doc;
    // A grant list read from a file gives, never takes: an amount below zero gives nothing.
    doc.Parse(R"([{"id": "Gold", "amount": 50}, {"id": "FireBall"}, {"amount": 7}, {"id": 3, "amount": 9},
                  {"id": "Nothing", "amount": 11}, 12, {"id": "Gold", "amount": -80}])");
    ASSERT_FALSE(doc.HasParseError());
    gm_->addItem(doc, 3);
    rapidjson::Document one;
    one.Parse(R"({"id": "LightningBall", "amount": 1})");
    // The same call takes a single object as well as an array of them.
    gm_->addItem(one, 3);
    // The vector holds its own copy of the first entry, gold with 110, so merging it into the list
    // it came from doubles that entry to 220. The default-built Item adds no entry.
    gm_->addItem(std::vector<Item>{Item(), gm_->getItems().front()}, 2);

    ASSERT_EQ(gm_->getItems().size(), 3u);
    EXPECT_EQ(gm_->getItems()[0].id, "Gold");
    EXPECT_EQ(gm_->getItems()[0].amount, 220);  // 30 + 30 + 50, then the list's own 110 again
    EXPECT_EQ(gm_->getItems()[1].id, "FireBall");
    EXPECT_EQ(gm_->getItems()[1].amount, 2);
    EXPECT_EQ(gm_->getItems()[2].id, "LightningBall");
    // Nothing unknown reached the store as gold.
    EXPECT_EQ(storage()->getItemAmount(Gold), gold + 220);
    EXPECT_EQ(storage()->getItemAmount(FireBall), fire + 2);
    gm_->clearItems();
    EXPECT_TRUE(gm_->getItems().empty());
}

TEST_F(Counters, TheBalloonGivesGoldAndOneInLevelProp) {
    std::srand(7);
    for (int i = 0; i < 30; ++i) {
        // Needed in each round because grants merge by name: without it the gold of earlier rounds
        // would add up and leave the range of 20 to 49.
        gm_->clearItems();
        gm_->randomSupply();
        // The order is fixed: gold first, then a single in-level prop out of three.
        ASSERT_EQ(gm_->getItems().size(), 2u);
        EXPECT_EQ(gm_->getItems()[0].id, "Gold");
        EXPECT_GE(gm_->getItems()[0].amount, 20);
        EXPECT_LE(gm_->getItems()[0].amount, 49);
        const std::string& prop = gm_->getItems()[1].id;
        EXPECT_TRUE(prop == "RainbowBall" || prop == "FireBall" || prop == "LightningBall") << prop;
        EXPECT_EQ(gm_->getItems()[1].amount, 1);
    }
}

TEST_F(Counters, TheVideoPropsAreChosenOnceAndClearedByKind) {
    // The game and level fields are the two offers before the reset, reset is the item handed to
    // resetVideoItem, and the After fields are what must remain.
    struct Case {
        ItemID game, level, reset;
        ItemID gameAfter, levelAfter;
    };
    // The in-level offer goes by kind, not by item: a reset with RainbowBall or LightningBall
    // clears an offered FireBall. NoItem clears both offers. IceBall, MagicArray and Gold leave
    // both as they are.
    const Case cases[] = {
        {FireBall, AddFive, RainbowBall, NoItem, AddFive},  {FireBall, AddFive, LightningBall, NoItem, AddFive},
        {FireBall, AddFive, NoItem, NoItem, NoItem},        {FireBall, AddFive, IceBall, FireBall, AddFive},
        {FireBall, AddFive, MagicArray, FireBall, AddFive}, {FireBall, AddFive, Gold, FireBall, AddFive},
    };
    for (const Case& c : cases) {
        // Both offers are set again for each case, since the one before may have cleared them.
        gm_->setGameVideoItem(c.game);
        gm_->setLevelVideoItem(c.level);
        gm_->resetVideoItem(c.reset);
        EXPECT_EQ(gm_->getGameVideoItem(), c.gameAfter) << c.reset;
        EXPECT_EQ(gm_->getLevelVideoItem(), c.levelAfter) << c.reset;
    }
    // An offer already chosen stays, even once the player holds that prop again.
    gm_->setGameVideoItem(RainbowBall);
    storage()->addItem(RainbowBall, 3);
    // The search for a prop to offer must keep the offer that is already there; it chooses only
    // when there is none.
    gm_->findGameEmptyItem();
    EXPECT_EQ(gm_->getGameVideoItem(), RainbowBall);
    gm_->setLevelVideoItem(MagicArray);
    gm_->findLevelEmptyItem();
    EXPECT_EQ(gm_->getLevelVideoItem(), MagicArray);
    // A video button only for the offered in-level prop, and only with a video loaded.
    EXPECT_FALSE(gm_->isVideoItem(RainbowBall));  // the recording host has no video
    EXPECT_FALSE(gm_->isVideoItem(FireBall));
    EXPECT_FALSE(gm_->isVideoItem(MagicArray));
}

TEST_F(Counters, TheLuckyHintWaitsTwoMoreStartsAfterEachRefusal) {
    // The limit at the start and after each of the three calls below. A refusal adds 2, so it goes
    // 0, 2, 4, and a draw that was taken sets it back to 0.
    const int limits[] = {0, 2, 4, 0};
    const bool drawn[] = {false, false, true};
    EXPECT_EQ(gm_->getTipLuckyLimit(), limits[0]);
    EXPECT_TRUE(gm_->canTipLucky());
    for (int i = 0; i < 3; ++i) {
        gm_->resetTipLucky(drawn[i]);
        EXPECT_EQ(gm_->getTipLucky(), 0);
        EXPECT_EQ(gm_->getTipLuckyLimit(), limits[i + 1]) << i;
    }
    gm_->resetTipLucky(false);
    gm_->resetTipLucky(false);  // limit 4
    // Each showTutorial() counts as one start, and the hint is allowed once the starts reach the
    // limit. With a limit of 4 the first three starts are refused and the fourth is allowed.
    for (int start = 1; start <= 4; ++start) {
        gm_->setCurrentLevel(5);
        gm_->showTutorial();
        EXPECT_EQ(gm_->canTipLucky(), start >= 4) << start;
    }
}

TEST_F(Counters, AChosenPreLevelPropIsSpentOnceUnlessItWasGiven) {
    storage()->addItem(AddFive, 2);
    storage()->addItem(MagicArray, 2);
    const int five = storage()->getItemAmount(AddFive);
    const int magic = storage()->getItemAmount(MagicArray);
    // A prop in stock is not enough. Until its flag in gameInfo marks it as chosen, useItem
    // refuses it, and it refuses an in-level prop such as FireBall as well.
    EXPECT_FALSE(gm_->useItem(AddFive));  // not chosen
    EXPECT_FALSE(gm_->useItem(FireBall));
    gm_->gameInfo.add_five = true;
    EXPECT_TRUE(gm_->useItem(AddFive));
    EXPECT_EQ(storage()->getItemAmount(AddFive), five - 1);
    gm_->gameInfo.magic_array = true;
    // The free flag changes only the payment: the prop still counts as used, but the stock stays
    // the same.
    gm_->gameInfo.magic_array_free = true;  // from the bonus box
    EXPECT_TRUE(gm_->useItem(MagicArray));
    EXPECT_EQ(storage()->getItemAmount(MagicArray), magic);
}

TEST_F(Counters, AFiredPropIsCountedAndSpentAndItsSlotGivenBack) {
    storage()->addItem(FireBall, 2);
    const int fire = storage()->getItemAmount(FireBall);
    gm_->useProp(FireBall);
    EXPECT_EQ(gm_->gameInfo.fire_used, 1);
    EXPECT_EQ(storage()->getItemAmount(FireBall), fire - 1);
    // The display first gives the slot back and then redraws the prop. The 8 is the number of
    // FireBall in the log.
    EXPECT_EQ(take(), (CallLog{"giveupProp 8", "updateProp 8"}));
    // Not a prop ball: nothing counted, nothing spent.
    const int gold = storage()->getItemAmount(Gold);
    gm_->useProp(Gold);
    gm_->useProp(AddFive);
    EXPECT_EQ(storage()->getItemAmount(Gold), gold);
    EXPECT_TRUE(take().empty());
}

TEST_F(Counters, PropsArmOnlyWhenReadyAndTheDisplayFollowsTheBoard) {
    EXPECT_FALSE(gm_->isCanUseProp());
    // Two things are needed to use a prop: the Ready state and a board. The last lines of the test
    // take the board away while the state is still Ready, and the answer turns to false.
    gm_->setGameState(game::Ready);
    EXPECT_TRUE(gm_->isCanUseProp());
    // The test board has no cat: it arms nothing, gives nothing up, and the display hears of
    // neither.
    EXPECT_FALSE(gm_->preuseProp(FireBall));
    EXPECT_FALSE(gm_->giveupProp(FireBall));
    EXPECT_EQ(gm_->getGameState(), game::Ready);
    EXPECT_TRUE(take().empty());
    // The flag asks for an opaque top, so false dims it and true restores it.
    gm_->changeGameTopOpacity(false);
    gm_->changeGameTopOpacity(true);
    EXPECT_EQ(take(), (CallLog{"top dim", "top opaque"}));
    gm_->setGameModel(nullptr);
    EXPECT_FALSE(gm_->isCanUseProp());
}

}  // namespace
}  // namespace quorvane::test
