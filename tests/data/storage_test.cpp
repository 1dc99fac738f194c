// The save store's frame: first start, load stages, full save, sections, language, repairs.
#include <cmath>
#include <limits>
#include <string>

#include "data/json_tool.h"
#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/settings_store.h"
#include "tests/support/storage_fixture.h"

namespace quorvane {
namespace {

using testsupport::StorageFixture;

// The position is the section number, so the order must match the key list in data/storage.json:
// entry 1 is task, entry 8 is player, entry 11 is flower_room.
const char* const kSectionKeys[kSectionCount] = {"magic_school", "task",         "daily_reward", "heart",
                                                 "online",       "lucky_draw",   "star_box",     "crown_box",
                                                 "player",       "starter_pack", "balloon",      "flower_room"};

class Storage : public StorageFixture {};

TEST_F(Storage, FirstStartWritesEveryItemLevelGuideAndPlayerKeyWithDefaults) {
    loadStorage();
    ASSERT_TRUE(storage()->isComplete());
    EXPECT_TRUE(storage()->isUpgraded());

    EXPECT_EQ(stored("Gold"), R"({"amount":500,"state":0,"free_amount":0,"id":"Gold"})");
    EXPECT_EQ(stored("Heart"), R"({"amount":0,"state":0,"free_amount":0,"id":"Heart"})");
    EXPECT_EQ(stored("FireBall"), R"({"amount":2,"state":12,"free_amount":0,"id":"FireBall"})");
    EXPECT_EQ(stored("WitchPotion"), R"({"amount":0,"state":12,"free_amount":0,"id":"WitchPotion"})");
    for (int i = 0; i < kItemCount; ++i) EXPECT_TRUE(has(kItemNames[i])) << kItemNames[i];

    EXPECT_EQ(stored("level_1"), R"({"state":13,"score":0,"star":0,"real_star":0,"shoot":0})");
    // Level keys count from 1, and level_1 alone starts in state 13 while the rest start in 12.
    // The assertion stops at the first wrong level instead of reporting up to 339 failures.
    for (int n = 2; n <= StorageData::kLevelCount; ++n) {
        ASSERT_EQ(stored("level_" + std::to_string(n)), R"({"state":12,"score":0,"star":0,"real_star":0,"shoot":0})")
            << n;
    }
    EXPECT_FALSE(has("level_0"));
    EXPECT_FALSE(has("level_341"));
    EXPECT_EQ(storage()->getCurrentLevel(), 1);
    EXPECT_EQ(storage()->getLevel(1).type, "Star");

    // The level stage armed the first guide whose level is reached; the others stay locked.
    EXPECT_EQ(stored("guide_0"), R"({"state":13,"step":0})");
    for (int i = 1; i < StorageData::kGuideCount; ++i) {
        EXPECT_EQ(stored("guide_" + std::to_string(i)), R"({"state":12,"step":0})") << i;
    }
    EXPECT_EQ(stored("player"),
              R"({"day":1,"version":"1.1.0","music":true,"sound":true,"rate":false,"no_ads":false,"vip":false,)"
              R"("pay_user":false,"level":1,"pass_level":0,"stats":false,"reward_rate":false,"attr":0})");
    EXPECT_FALSE(has("lang"));
}

TEST_F(Storage, SecondStartReadsBackByteIdenticalTexts) {
    loadStorage();
    const auto first = snapshot();
    // Two empty snapshots would also be equal, so the size is checked first. The 340 levels, 8
    // guides and the player make 349 keys; other keys, such as the items, have to supply the rest.
    ASSERT_GT(first.size(), 360u);
    restart();
    EXPECT_FALSE(storage()->isUpgraded());
    EXPECT_EQ(snapshot(), first);
}

TEST_F(Storage, SixStagesOnePerCallCompleteOnlyAfterTheSixth) {
    loadConfig();
    for (int call = 0; call < StorageData::kLoadStages; ++call) {
        // Checked before each call, so call 5 still sees an unfinished load after five stages have
        // run. The stage number equals the calls made so far.
        EXPECT_FALSE(storage()->isComplete()) << call;
        EXPECT_EQ(storage()->getLoadStage(), call);
        inFrame([this] { storage()->onLoad(); });
        if (call == 0) {
            // Stage 0 brings the items, the player and the guides; the levels come with stage 5.
            EXPECT_NE(storage()->getItem(Gold), nullptr);
            EXPECT_EQ(storage()->getPlayer()->level, 1);
            EXPECT_EQ(storage()->getGuides().size(), 8u);
            EXPECT_FALSE(has("level_1"));
        }
        if (call == 4) {
            EXPECT_FALSE(has("level_1"));
        }
    }
    EXPECT_TRUE(storage()->isComplete());
    EXPECT_TRUE(has("level_340"));

    // Once loaded a further call runs nothing and keeps the store loaded (and saving).
    const auto before = snapshot();
    // A rewrite of identical text would leave the snapshot unchanged, so the write counter is
    // compared too.
    const size_t writes = settings().writeCount();
    inFrame([this] { storage()->onLoad(); });
    inFrame([this] { storage()->onLoad(); });
    EXPECT_TRUE(storage()->isComplete());
    EXPECT_EQ(storage()->getLoadStage(), StorageData::kLoadStages);
    EXPECT_EQ(settings().writeCount(), writes);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Storage, FullSaveWritesItsSectionsAndTheCurrentFlowerButNeverSectionsZeroOneTwoOrEight) {
    loadStorage();
    // The load already wrote a player record, so a missing-key check can't work for it. Comparing
    // with the earlier text shows that the pass_level of 9 stays in memory.
    const std::string playerBefore = stored("player");
    storage()->getHeart()->amount = 4;
    storage()->getHeart()->state = StateRunning;
    storage()->getOnline()->index = 2;
    storage()->getLuckyDraw()->state = StateFree;
    storage()->getBalloon()->state = StateReady;
    storage()->getStarterPack()->state = StateOffer;
    storage()->getRewardBox(CrownBox)->index = 3;
    storage()->getRewardBox(StarBox)->index = 1;
    storage()->getFlowerRoom()->state = StateUnlocked;
    // The index picks the single flower that a full save writes. The list needs two entries for
    // index 1 to be in range, and flower 0 is there to show that a flower other than the current
    // one is left out.
    storage()->getFlowerRoom()->index = 1;
    storage()->getFlowerRoom()->flowers.resize(2);
    storage()->getFlowerRoom()->flowers[0].id = 0;
    storage()->getFlowerRoom()->flowers[1].id = 1;
    storage()->getFlowerRoom()->flowers[1].state = StateRunning;
    storage()->getFlowerRoom()->flowers[1].lvl = 1;
    // Changed in memory, but their own changes save these four.
    storage()->getMagicSchool()->state = StateUnlocked;
    storage()->getTask()->state = StateRunning;
    storage()->getDailyReward()->state = StateAvailable;
    storage()->getPlayer()->pass_level = 9;

    storage()->onSave();

    EXPECT_EQ(stored("heart"), R"({"state":1,"amount":4,"timer":{"state":-1,"start":0.0,"current":0.0,"end":0.0}})");
    EXPECT_EQ(stored("online"), R"({"state":-1,"index":2,"timer":{"state":-1,"start":0.0,"current":0.0,"end":0.0}})");
    EXPECT_EQ(stored("lucky_draw"), R"({"state":17,"start":0.0,"current":0.0,"end":0.0})");
    EXPECT_EQ(stored("balloon"), R"({"state":7,"start":0.0,"current":0.0,"end":0.0})");
    EXPECT_EQ(stored("starter_pack"), R"({"state":16,"start":0.0,"current":0.0,"end":0.0})");
    EXPECT_EQ(stored("crown_box"), R"({"state":-1,"index":3})");
    EXPECT_EQ(stored("star_box"), R"({"state":-1,"index":1})");
    EXPECT_EQ(stored("flower_room"), R"({"state":13,"index":1,"star":0})");
    EXPECT_EQ(stored("flower_1"),
              R"({"state":1,"lvl":1,"star":0,"timer":{"state":-1,"start":0.0,"current":0.0,"end":0.0}})");
    EXPECT_FALSE(has("flower_0"));
    EXPECT_FALSE(has("magic_school"));
    EXPECT_FALSE(has("task"));
    EXPECT_FALSE(has("daily_reward"));
    EXPECT_EQ(stored("player"), playerBefore);
}

TEST_F(Storage, FullSaveWithTheFlowerIndexPastTheListWritesNoFlower) {
    loadStorage();
    // An index past the list skips the flower but isn't clamped: the room's own record still
    // stores 9.
    storage()->getFlowerRoom()->index = 9;
    storage()->onSave();
    for (int i = 0; i < 12; ++i) EXPECT_FALSE(has("flower_" + std::to_string(i)));
    EXPECT_EQ(stored("flower_room"), R"({"state":-1,"index":9,"star":0})");
}

TEST_F(Storage, PauseSavesAndResumeCatchesUpOnlyOnceLoaded) {
    loadStages(4);
    storage()->getHeart()->amount = 3;
    storage()->onPause();
    EXPECT_FALSE(has("heart"));
    storage()->onResume();

    inFrame([this] { storage()->onLoad(); });
    ASSERT_TRUE(storage()->isComplete());
    // The amount of 3 set before the last stage has survived it, and the same pause call that
    // wrote nothing earlier now stores it.
    storage()->onPause();
    EXPECT_EQ(stored("heart"), R"({"state":-1,"amount":3,"timer":{"state":-1,"start":0.0,"current":0.0,"end":0.0}})");
}

TEST_F(Storage, EachSectionIsStoredUnderItsTemplateKey) {
    loadStorage();
    for (int i = 0; i < kSectionCount; ++i) {
        EXPECT_EQ(storage()->getStorageKey(i), kSectionKeys[i]);
        storage()->saveStorage(i, true);
        EXPECT_TRUE(has(kSectionKeys[i])) << i;
        EXPECT_EQ(storage()->getStringStorage(i), stored(kSectionKeys[i]));
    }
    // Valid sections run from 0 to 11, so -1 and 12 are the nearest numbers outside on each side.
    // Their keys come back empty and saving them writes nothing.
    EXPECT_EQ(storage()->getStorageKey(-1), "");
    EXPECT_EQ(storage()->getStorageKey(12), "");
    EXPECT_EQ(storage()->getStringStorage(12), "");
    const auto before = snapshot();
    storage()->saveStorage(12, true);
    storage()->saveStorage(-1, false);
    EXPECT_EQ(snapshot(), before);

    // The text is planted behind the loaded store and the getter still sees it: it reads the
    // settings at call time, not a value kept from the load. Section 12 has no key, so it gives
    // back the fallback of 7.
    preset("task", "41");
    EXPECT_EQ(storage()->getIntStorage(TaskSection, 7), 41);
    EXPECT_EQ(storage()->getIntStorage(12, 7), 7);
    preset("task", "true");
    EXPECT_TRUE(storage()->getBoolStorage(TaskSection, false));
    EXPECT_FALSE(storage()->getBoolStorage(12, false));
}

TEST_F(Storage, SectionWithoutATemplateKeyIsNeitherWrittenNorReadAndIsReported) {
    // The key list holds ten names and then the number 7. Section 10 therefore has an entry that
    // isn't a string and section 11 has none; both must count as having no key, while section 9
    // keeps its name.
    overrideAssets({{"data/storage.json",
                     templateWith("key", R"(["magic_school","task","daily_reward","heart","online","lucky_draw",)"
                                         R"("star_box","crown_box","player","starter_pack",7])")}});
    // Shaped like a flower room record and planted before the load. It has to come out unchanged
    // at the end, which shows that saving the two keyless sections does not write there.
    preset("", R"({"state":13,"index":0,"star":5})");
    loadStorage();
    bool reportedTen = false, reportedEleven = false;
    for (const std::string& line : takeLog()) {
        reportedTen = reportedTen || line.find("section 10") != std::string::npos;
        reportedEleven = reportedEleven || line.find("section 11") != std::string::npos;
    }
    EXPECT_TRUE(reportedTen);
    EXPECT_TRUE(reportedEleven);
    EXPECT_EQ(storage()->getStorageKey(9), "starter_pack");
    EXPECT_EQ(storage()->getStorageKey(10), "");
    EXPECT_EQ(storage()->getStringStorage(11), "");

    storage()->saveBalloon();
    storage()->saveFlowerRoom();
    EXPECT_FALSE(has("balloon"));
    EXPECT_FALSE(has("flower_room"));
    EXPECT_EQ(stored(""), R"({"state":13,"index":0,"star":5})");
    bool reportedSave = false;
    for (const std::string& line : takeLog())
        reportedSave = reportedSave || line.find("not saved") != std::string::npos;
    EXPECT_TRUE(reportedSave);
}

TEST_F(Storage, RecordThatCannotBeWrittenKeepsItsStoredTextAndIsReported) {
    loadStorage();
    storage()->getHeart()->amount = 6;
    storage()->saveHeart();
    const std::string good = stored("heart");
    takeLog();
    // JSON has no form for NaN or infinity, so a record holding one can't be written. The amount
    // goes from 6 to 2 at the same time, so a partial write would show up as changed text.
    storage()->getHeart()->timer.end = std::numeric_limits<double>::quiet_NaN();
    storage()->getHeart()->amount = 2;
    storage()->saveHeart();
    EXPECT_EQ(stored("heart"), good);
    ASSERT_FALSE(takeLog().empty());

    storage()->getFlowerRoom()->flowers.resize(1);
    storage()->getFlowerRoom()->flowers[0].timer.current = std::numeric_limits<double>::infinity();
    storage()->saveFlower(0);
    EXPECT_FALSE(has("flower_0"));
}

TEST_F(Storage, MissingTemplateLeavesEverySectionMissingAndIsReported) {
    overrideAssets({{"data/storage.json", "{ not json"}});
    loadStorage();
    EXPECT_TRUE(storage()->isComplete());
    for (const char* key : kSectionKeys) EXPECT_FALSE(has(key)) << key;
    // Gold starts at 500 with a readable template. Without one there is no default to take, and
    // the lookup gives 0 rather than failing.
    EXPECT_EQ(storage()->getItemAmount(Gold), 0);
    EXPECT_FALSE(takeLog().empty());
}

TEST_F(Storage, LanguageIsStoredAndReadBackAtTheNextStart) {
    restart(false);
    EXPECT_EQ(storage()->getLanguage(), "en");
    storage()->changeLanguage("de");
    EXPECT_EQ(storage()->getLanguage(), "de");
    EXPECT_EQ(stored("lang"), "de");
    restart(false);
    EXPECT_EQ(storage()->getLanguage(), "de");

    // The setter changes memory only.
    storage()->setLanguage("en");
    restart(false);
    EXPECT_EQ(storage()->getLanguage(), "de");
}

TEST_F(Storage, LanguageCodeThatIsNotPlainIsRefusedAndIgnoredWhenStored) {
    storage()->onInit();
    storage()->changeLanguage("../../etc");
    EXPECT_EQ(storage()->getLanguage(), "en");
    EXPECT_FALSE(has("lang"));
    storage()->changeLanguage("");
    EXPECT_EQ(storage()->getLanguage(), "en");

    // Planting the text directly goes around changeLanguage, so this shows that the check also
    // applies to a code read from the settings. The language then stays at en.
    preset("lang", "de/../../x");
    restart(false);
    EXPECT_EQ(storage()->getLanguage(), "en");
    EXPECT_TRUE(StorageData::isLanguageCode("pt-BR"));
    EXPECT_TRUE(StorageData::isLanguageCode("zh_Hans"));
    EXPECT_FALSE(StorageData::isLanguageCode("de%s"));
    EXPECT_FALSE(StorageData::isLanguageCode("de en"));
}

TEST_F(Storage, TickAndCatchUpDoNothingBeforeTheLoadCompletes) {
    loadStages(4);
    const auto before = snapshot();
    storage()->onUpdate(0.1f);
    storage()->onResume();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Storage, ResetTimerStartsAtTheGivenTimeOrNow) {
    zone::Timer timer;
    // A start of 0 means now, while the 1000 passed further down is used as given. The end is
    // start plus length, so 1000 and 60 give 1060.
    storage()->resetTimer(timer, StateRunning, 240, 0);
    EXPECT_EQ(timer.state, StateRunning);
    EXPECT_EQ(timer.start, kNow);
    EXPECT_EQ(timer.current, kNow);
    EXPECT_EQ(timer.end, kNow + 240);
    storage()->resetTimer(timer, StateReady, 60, 1000);
    EXPECT_EQ(timer.start, 1000);
    EXPECT_EQ(timer.end, 1060);
    EXPECT_EQ(timer.state, StateReady);
}

// Each record kind with a text that does not read: it is rebuilt and written back, and no other
// key changes.
TEST_F(Storage, CorruptTextOfEachRecordKindIsRepairedWithoutTouchingTheOthers) {
    struct Case {
        const char* key;
        const char* corrupt;
        // A null text means the repaired record must equal the one from the clean first start. The
        // others are spelled out because a repair need not match it: guide_3 comes back in state
        // 10, not the 12 of a first start.
        const char* repaired;
    };
    const Case cases[] = {
        {"FireBall", R"({"amount":3,)", R"({"amount":2,"state":12,"free_amount":0,"id":"FireBall"})"},
        {"Gold", "[]", R"({"amount":500,"state":0,"free_amount":0,"id":"Gold"})"},
        {"level_4", "{\"state\"", R"({"state":12,"score":0,"star":0,"real_star":0,"shoot":0})"},
        {"guide_3", "nonsense", R"({"state":10,"step":0})"},
        {"player", "{\"day\":", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // One test body covers all the cases, so the fixture is rebuilt by hand for each. The
        // calls stay balanced: the first TearDown undoes the framework's own SetUp, and the
        // framework's final TearDown matches the last SetUp.
        TearDown();
        SetUp();
        loadStorage();
        const auto clean = snapshot();
        preset(c.key, c.corrupt);
        restart();
        auto after = snapshot();
        const std::string expected = c.repaired ? c.repaired : clean.at(c.key);
        EXPECT_EQ(after.at(c.key), expected);
        // With the repaired key set back to its clean text, one map comparison covers all the
        // other keys, including any added or lost by the restart.
        after[c.key] = clean.at(c.key);
        EXPECT_EQ(after, clean);
    }
}

}  // namespace
}  // namespace quorvane
