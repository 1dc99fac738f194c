// Saves that survive: failed writes reported, one write per load stage, every stored value held
// to its range, and a table of hostile texts over every key a first start writes.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/date_time.h"
#include "data/json_tool.h"
#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/audio_engine.h"
#include "engine/clock.h"
#include "engine/file_utils.h"
#include "engine/host_call.h"
#include "engine/settings_store.h"
#include "tests/support/storage_fixture.h"

namespace quorvane {
namespace {

using testsupport::StorageFixture;

class Repair : public StorageFixture {
protected:
    // Looks for a part of a line, so a check does not depend on what the log puts around the
    // message.
    bool logged(const std::string& part) {
        for (const std::string& line : takeLog()) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
};

TEST_F(Repair, ATemplateWhoseRootIsNotAnObjectIsRejectedByName) {
    for (const char* root : {"[1,2,3]", "\"text\"", "42", "null"}) {
        SCOPED_TRACE(root);
        TearDown();
        SetUp();
        overrideAssets({{"data/storage.json", root}});
        loadStorage();
        // A template of the wrong shape must not stop the start: the load goes through all its
        // stages and merely has no section texts to offer.
        ASSERT_TRUE(storage()->isComplete());
        EXPECT_TRUE(logged("error: data/storage.json is not a JSON object"));
        EXPECT_EQ(storage()->getStorageKey(HeartSection), "");
    }
}

TEST_F(Repair, ASaveOnGoingToTheBackgroundThatFailsIsLoggedAndReportedAndRetried) {
    loadStorage();
    // Clears away what the load has logged, so that the search below sees only the lines of the
    // failed save.
    takeLog();
    storage()->getHeart()->amount = 3;
    // Makes the next write to disk fail, which is the write that onPause() is about to attempt.
    engine::FileUtils::getInstance().interruptNextWriteAfter(0);
    // The failure has to show in three places: the return value, the log, and the settings store,
    // which must go on counting its data as unsaved. Without the last one nothing would try the
    // write again.
    EXPECT_FALSE(storage()->onPause());
    EXPECT_TRUE(logged("did not reach the disk"));
    EXPECT_FALSE(settings().isSaved());
    // The next frame's end writes it.
    inFrame([] {});
    EXPECT_TRUE(settings().isSaved());
    EXPECT_EQ(snapshot().at("heart"), stored("heart"));
    // With the disk working again, the same call reports success.
    EXPECT_TRUE(storage()->onPause());
}

TEST_F(Repair, EachLoadStageWritesOnceEvenOutsideAFrame) {
    loadConfig();
    // Drives the stages by hand instead of through loadStorage(), so that the writes of each one
    // can be counted separately.
    for (int stage = 0; stage < StorageData::kLoadStages; ++stage) {
        const size_t writes = settings().writeCount();
        storage()->onLoad();
        // An upper bound, because a stage that changes nothing need not write. Many records set in
        // one stage, such as those of the levels, have to share a single write.
        EXPECT_LE(settings().writeCount(), writes + 1) << "stage " << stage;
        // No frame ends during this loop, so a stage may not leave its data waiting for the end of
        // a frame.
        EXPECT_TRUE(settings().isSaved()) << "stage " << stage;
    }
    EXPECT_TRUE(storage()->isComplete());
    // The last level's record, which shows that the whole row of levels was written.
    EXPECT_TRUE(has("level_340"));
}

// A planted flower: what an upgrade would wipe.
const char* const kPlantedFlower =
    R"({"state":1,"lvl":1,"star":2,"timer":{"state":-1,"start":0.0,"current":0.0,"end":0.0}})";

// Only a version that reads as older than 1.1.0 sets off the upgrade. In a record without a usable
// version the members that can be read are kept and the rest come from the template: with the
// number 110 as version, day 9 and level 30 stay and music is on. A newer version and a text that
// is no version do not upgrade either, but are replaced by 1.1.0. A day of -5 becomes 0.
TEST_F(Repair, ABrokenPlayerRecordIsRepairedOnItsOwnAndOnlyAnOlderVersionUpgrades) {
    struct Case {
        const char* name;
        const char* text;
        bool upgraded;
        int day;
        int level;
        bool music;
    };
    const Case cases[] = {
        {"empty object", "{}", false, 1, 1, true},
        {"empty text", "", false, 1, 1, true},
        {"does not parse", "{\"day\":", false, 1, 1, true},
        {"no version, members kept", R"({"day":9,"level":30,"music":false})", false, 9, 30, false},
        {"version of another type", R"({"day":9,"version":110,"level":30})", false, 9, 30, true},
        {"members of other types", R"({"day":"9","version":[],"level":{},"music":1})", false, 1, 1, true},
        {"older version", R"({"day":4,"version":"1.0.9","level":12,"music":true})", true, 4, 12, true},
        {"newer version", R"({"day":4,"version":"1.10.0","level":12,"music":true})", false, 4, 12, true},
        {"a text that is no version", R"({"day":4,"version":"beta","level":12,"music":true})", false, 4, 12, true},
        {"negative day", R"({"day":-5,"version":"1.1.0","level":12,"music":true})", false, 0, 12, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        preset("player", c.text);
        // An upgrade would wipe this flower, so its text afterwards tells whether one ran,
        // independently of the flag.
        preset("flower_0", kPlantedFlower);
        preset("flower_room", R"({"state":13,"index":0,"star":7})");
        // Runs the first two stages, as far as the flowers; stopping there keeps the later rules
        // from changing what was planted.
        loadStages(1);
        EXPECT_EQ(storage()->isUpgraded(), c.upgraded);
        const zone::Player& player = *storage()->getPlayer();
        EXPECT_EQ(player.version, "1.1.0");
        EXPECT_EQ(player.day, c.day);
        EXPECT_EQ(player.level, c.level);
        EXPECT_EQ(player.music, c.music);
        zone::Player copy = player;
        // The repaired record must also be on file, or the same repair would be needed at the next
        // start.
        EXPECT_EQ(stored("player"), JsonTool::formatPlayer(copy, ""));
        if (!c.upgraded) {
            EXPECT_EQ(stored("flower_0"), kPlantedFlower) << "the flowers are kept";
            EXPECT_EQ(storage()->getFlowerRoom()->star, 7);
        } else {
            // The planted flower was running; after an upgrade it has gone back to locked.
            EXPECT_EQ(storage()->getFlower(0)->state, StateLocked);
        }
    }
}

// Values that read but lie outside their range: each is brought into it and written back.
TEST_F(Repair, AnUnlockLevelBeyondTheLockedLevelRecordsFallsBackToTheLevelsReached) {
    loadStorage();
    // Winning levels 1 to 4 opens level 5, so the level records vouch for an unlock level of 5 and
    // no more.
    for (int n = 1; n <= 4; ++n) storage()->successLevel(n, false, 2);
    const auto clean = snapshot();
    // Claims level 300 while the level records end at 5. The records win, and they have to do so
    // before the unlock rules run, or the balloon and the items would open for a level that was
    // never reached.
    preset("player", R"({"day":1,"version":"1.1.0","music":true,"sound":true,"level":300})");
    restart();
    EXPECT_EQ(storage()->getPlayer()->level, 5);
    EXPECT_EQ(storage()->getBalloon()->state, StateLocked) << "no unlock rule of level 300 ran";
    EXPECT_EQ(storage()->getItem(RainbowBall)->state, StateLocked);
    EXPECT_NE(stored("player").find("\"level\":5"), std::string::npos);
    auto after = snapshot();
    // The player's record is expected to differ, so it is taken out of the comparison by putting
    // the earlier text in its place. Whatever else the load touched then shows up as a difference.
    after["player"] = clean.at("player");
    EXPECT_EQ(after, clean) << "no other key changed";
    // Without level records the unlock level is all there is, and it holds.
    TearDown();
    SetUp();
    // The same claim on a store without level records: nothing contradicts it, so 300 stays.
    preset("player", R"({"day":1,"version":"1.1.0","music":true,"sound":true,"level":300})");
    loadStorage();
    EXPECT_EQ(storage()->getPlayer()->level, 300);
}

TEST_F(Repair, ALevelOpenFarPastTheUnlockLevelIsLockedAgain) {
    loadStorage();
    for (int n = 1; n <= 4; ++n) storage()->successLevel(n, false, 2);
    const auto clean = snapshot();
    // Opens a level 96 past the unlock level 5. Trusting it would raise the player to 101, so the
    // level is locked and its score and stars are set to zero.
    preset("level_101", R"({"state":13,"score":0,"star":3,"real_star":3,"shoot":0})");
    restart();
    EXPECT_EQ(storage()->getPlayer()->level, 5) << "not raised to 101";
    EXPECT_EQ(storage()->getLevel(101).state, StateLocked);
    // Four wins with two stars each give 8; the three stars of level 101 would have made it 11.
    EXPECT_EQ(storage()->getRewardBox(StarBox)->amount, 8) << "its stars count for nothing";
    auto after = snapshot();
    EXPECT_EQ(after.at("level_101"), R"({"state":12,"score":0,"star":0,"real_star":0,"shoot":0})");
    after["level_101"] = clean.at("level_101");
    EXPECT_EQ(after, clean) << "no other key changed";
    // The level right after the unlock level may be open (the player record fell behind): it
    // raises the unlock level, as before.
    preset("level_6", R"({"state":13,"score":0,"star":0,"real_star":0,"shoot":0})");
    // Level 6 lies just one past the unlock level. A save can fall behind by one step, so here the
    // level record is believed and the player is raised to it.
    restart();
    EXPECT_EQ(storage()->getPlayer()->level, 6);
}

// Each row damages one key, checks the loaded value and, where a text is given, what was written
// back. Values are brought to the nearest limit where there is one: star 7 becomes 3, score -5
// becomes 0. A score of 2147483647 is in range and stays. A state that fits no rule is worked out
// again from the rest of the record, so a flower with state 99 and level 1 is running.
TEST_F(Repair, StoredValuesOutsideTheirRangeAreRepairedAtLoad) {
    struct Case {
        const char* key;
        const char* text;
        std::function<void(StorageData&)> check;
        const char* repaired;  // the text written back; null: not compared
    };
    const std::string player12 = R"({"day":3,"version":"1.1.0","music":true,"sound":true,"level":12})";
    const Case cases[] = {
        {"level_3", R"({"state":13,"score":-5,"star":7,"real_star":-1,"shoot":0})",
         [](StorageData& s) { EXPECT_EQ(s.getLevel(3).star, 3); },
         R"({"state":13,"score":0,"star":3,"real_star":0,"shoot":0})"},
        {"level_4", R"({"state":10,"score":2147483647,"star":2147483647,"real_star":2147483647,"shoot":0})",
         [](StorageData& s) { EXPECT_LE(s.getRewardBox(StarBox)->amount, 3 * StorageData::kLevelCount); },
         R"({"state":10,"score":2147483647,"star":3,"real_star":3,"shoot":0})"},
        {"flower_0", "{}", [](StorageData& s) { EXPECT_EQ(s.getFlower(0)->state, StateLocked); },
         R"({"state":12,"lvl":0,"star":0,"timer":{"state":-1,"start":0.0,"current":0.0,"end":0.0}})"},
        {"flower_0", R"({"state":99,"lvl":1,"star":-4,"timer":{"state":-1,"start":0.0,"current":0.0,"end":0.0}})",
         [](StorageData& s) { EXPECT_EQ(s.getFlower(0)->state, StateRunning); },
         R"({"state":1,"lvl":1,"star":0,"timer":{"state":-1,"start":0.0,"current":0.0,"end":0.0}})"},
        {"flower_0", R"({"state":1,"lvl":2147483647,"star":0,"timer":{"state":-1,"start":0.0,"current":0.0,"end":0.0}})",
         [](StorageData& s) {
             // A level beyond the table stops at the flower's highest one. A flower there has to
             // be able to pay as well, so the state and its timer are checked together.
             EXPECT_EQ(s.getFlower(0)->lvl, s.getFlower(0)->max_lvl);
             EXPECT_EQ(s.getFlower(0)->state, StateAvailable);
             EXPECT_EQ(s.getFlower(0)->timer.state, StateReady) << "it pays";
         },
         nullptr},
        {"flower_0", R"({"state":14,"lvl":-3,"star":0,"timer":{"state":1,"start":0.0,"current":0.0,"end":0.0}})",
         [](StorageData& s) { EXPECT_EQ(s.getFlower(0)->state, StateLocked); },
         R"({"state":12,"lvl":0,"star":0,"timer":{"state":-1,"start":0.0,"current":0.0,"end":0.0}})"},
        // Locked again: the unlock rule arms it at its level.
        {"guide_6", "{}", [](StorageData& s) { EXPECT_EQ(s.getGuide(6).state, StateLocked); },
         R"({"state":12,"step":0})"},
        {"guide_0", R"({"state":-1,"step":0})", [](StorageData& s) { EXPECT_EQ(s.getGuide(0).state, StateUnlocked); },
         R"({"state":13,"step":0})"},
        {"guide_4", R"({"state":2147483647,"step":2})", [](StorageData& s) { EXPECT_EQ(s.getGuide(4).state, StateLocked); },
         R"({"state":12,"step":0})"},
        {"heart", R"({"state":10,"amount":2147483647,"timer":{"state":-1,"start":0.0,"current":0.0,"end":0.0}})",
         [](StorageData& s) {
             // Ten is a full set. The refill starts on spending from a full set, so this also
             // shows that the repaired amount works with the rules that follow it.
             EXPECT_EQ(s.getHeart()->amount, 10);
             s.useHeart(1);
             EXPECT_EQ(s.getHeart()->state, StateRunning) << "one spent starts the refill";
         },
         nullptr},
        {"Gold", "{}", [](StorageData& s) { EXPECT_EQ(s.getItem(Gold)->amount, 500); },
         R"({"amount":500,"state":0,"free_amount":0,"id":"Gold"})"},
        {"FireBall", R"({"state":8})", [](StorageData& s) { EXPECT_EQ(s.getItem(FireBall)->amount, 2); },
         R"({"amount":2,"state":8,"free_amount":0,"id":"FireBall"})"},
    };
    for (const Case& c : cases) {
        // The key alone would not name the row, since flower_0 is used in several of them.
        SCOPED_TRACE(std::string(c.key) + " " + c.text);
        TearDown();
        SetUp();
        preset("player", player12);
        preset(c.key, c.text);
        loadStorage();
        // Runs before the texts are compared, so a row whose check changes the record, as the
        // heart row does by spending one, cannot give a text to compare.
        c.check(*storage());
        if (c.repaired) {
            EXPECT_EQ(snapshot().at(c.key), c.repaired);
        }
    }
}

// The device clock at the ends of the 64-bit range: the load, the tick, the catch-up and the
// countdown restarts hold their sums (the sanitizer build checks that nothing overflows).
TEST_F(Repair, ClocksAtTheEndsOfThe64BitRangeSaturate) {
    // INT64_MAX - 100 looks harmless but a cool-down of 240 s passes the limit by 140. At
    // INT64_MIN it is the distance back to a saved time that no longer fits.
    for (int64_t now : {INT64_MAX, INT64_MIN, INT64_MAX - 100, int64_t(0)}) {
        SCOPED_TRACE(now);
        TearDown();
        SetUp();
        loadStorage();
        for (int n = 1; n <= 12; ++n) storage()->successLevel(n, false, 3);
        storage()->receiveDailyReward();
        storage()->useHeart(2);
        // Set only after the game was played, so the saved times come from the ordinary clock and
        // the restart has to bridge the widest possible gap between them and now.
        engine::WallClock::setFixed(now);
        restart();
        ASSERT_TRUE(storage()->isComplete());
        storage()->resetBalloonTimer(StateRunning, now);
        storage()->resetLuckyDrawTimer(StateRunning, now);
        // Added twice, because the second 3600 s are put on top of a countdown that is already
        // running.
        storage()->addItem(Heart, 3600);
        storage()->addItem(Heart, 3600);
        storage()->updateStarterPack(StateRunning, now);
        // The length is as large as the type allows, so any positive start time added to it would
        // overflow unless the sum is held at the limit.
        storage()->resetTimer(*storage()->getStarterPack(), StateRunning, INT64_MAX, now);
        storage()->onUpdate(0.1f);
        storage()->onResume();
        EXPECT_TRUE(storage()->onSave());
    }
}

// Saved times are doubles, whole to the second only up to 2^53: with the clock at the ends of the
// 64-bit range every countdown started from now still lasts exactly its length (at the low end a
// flower's 3600 s would read 4096 s, at the high end none).
TEST_F(Repair, ACountdownStartedAtAClockAtTheEndsOfTheRangeLastsItsLength) {
    // Near 2^62 neighbouring doubles lie 1024 apart, so an end 240 s after the start would round
    // back onto the start and the countdown would be over at once. The time therefore has to be
    // brought into the range of exact whole seconds before the length is added to it.
    for (int64_t clock : {INT64_MIN, INT64_MIN + 1, INT64_MAX, INT64_MAX - 100, int64_t(1) << 62}) {
        SCOPED_TRACE(clock);
        TearDown();
        SetUp();
        loadStorage();
        // Set after the load, so that the load works with ordinary times and only the countdowns
        // started below meet the extreme clock.
        engine::WallClock::setFixed(clock);
        StorageData* s = storage();
        zone::Flower* flower = s->getFlower(0);
        ASSERT_NE(flower, nullptr);
        // Puts the flower straight into the state that can be collected from; collecting then
        // starts its next production span, which is the countdown measured here.
        flower->state = StateAvailable;
        s->collectFlowerGold(flower);
        s->useHeart(1);  // from ten: the refill starts
        // The time is read through DateTime here, as a caller in the game would; the raw value is
        // the subject of the next test.
        s->resetBalloonTimer(StateRunning, DateTime::SystemTime());
        s->resetLuckyDrawTimer(StateRunning, DateTime::SystemTime());
        s->updateStarterPack(StateRunning, 0);
        const struct {
            const char* name;
            // A reference, so the rows read the timers in the store itself.
            const zone::Timer& timer;
            double length;
        } countdowns[] = {
            {"flower", flower->timer, StorageData::kFlowerProduceSeconds},
            {"heart", s->getHeart()->timer, StorageData::kHeartRefillSeconds},
            {"balloon", *s->getBalloon(), StorageData::kCoolDownSeconds},
            {"lucky draw", *s->getLuckyDraw(), StorageData::kCoolDownSeconds},
            {"starter package", *s->getStarterPack(), StorageData::kStarterOfferSeconds},
        };
        // Exact comparison is right for these doubles: within 2^53 whole seconds and their
        // differences carry no rounding. A tolerance would hide the very error this test is about.
        for (const auto& c : countdowns) EXPECT_EQ(c.timer.end - c.timer.current, c.length) << c.name;
        // The heart's timer was counting the refill; the added 3600 s take it over, so their
        // length is checked on its own after the table.
        s->addItem(Heart, 3600);
        EXPECT_EQ(s->getHeart()->timer.end - s->getHeart()->timer.current, 3600.0);
    }
}

// The store holds a time it is handed to the clock's own range too, whoever read it: a caller's
// raw time at the ends of the 64-bit range still gives a countdown of its length.
TEST_F(Repair, ACountdownRestartedAtARawTimeAtTheEndsOfTheRangeLastsItsLength) {
    for (int64_t time : {INT64_MIN + 1, INT64_MAX, INT64_MAX - 100, int64_t(1) << 62}) {
        SCOPED_TRACE(time);
        TearDown();
        SetUp();
        loadStorage();
        StorageData* s = storage();
        // Hands over the value as it stands, without DateTime in between, so the store itself has
        // to bring it into range.
        s->resetBalloonTimer(StateRunning, time);
        s->resetLuckyDrawTimer(StateRunning, time);
        EXPECT_EQ(s->getBalloon()->end - s->getBalloon()->current, double(StorageData::kCoolDownSeconds));
        EXPECT_EQ(s->getLuckyDraw()->end - s->getLuckyDraw()->current, double(StorageData::kCoolDownSeconds));
        // Moved on to a raw time, a running countdown keeps at most its length.
        s->updateBalloon(time);
        // Only an upper limit, since moving the current time may shorten what is left but must not
        // lengthen it.
        EXPECT_LE(s->getBalloon()->end - s->getBalloon()->current, double(StorageData::kCoolDownSeconds));
    }
}

TEST_F(Repair, SpendingNoGoldPlaysTheGoldSoundAndSaves) {
    loadStorage();
    // Clears the sounds recorded so far, so that a play found below belongs to the spending.
    engine::AudioEngine::clearCallLog();
    // With the key removed, finding it again proves that the item was saved, although its amount
    // did not change.
    settings().deleteValueForKey("Gold");
    storage()->useItem("Gold", 0);
    EXPECT_EQ(storage()->getItem(Gold)->amount, 500);
    EXPECT_TRUE(has("Gold")) << "saved";
    bool played = false;
    for (const engine::AudioEngine::Call& call : engine::AudioEngine::getCallLog()) played = played || call.op == "play";
    EXPECT_TRUE(played);
    // Subtracting -5 would add five gold, so a negative amount has to be refused instead of being
    // worked out.
    storage()->useItem("Gold", -5);
    EXPECT_EQ(storage()->getItem(Gold)->amount, 500) << "a negative spend changes nothing";
}

TEST_F(Repair, FirstPayWithFalseSetsTheFlagSavesAndReports) {
    loadStorage();
    storage()->setNoAds(true);
    // Drops the calls recorded during the load, so the count below holds only those of this
    // payment.
    engine::HostCall::defaultHost().clear();
    // The argument sets the no-ads flag and does not say whether a payment took place. Passing
    // false turns the flag off, leaves the player unmarked as paying, and is still reported once.
    storage()->setFirstPay(false);
    EXPECT_FALSE(storage()->isNoAds());
    EXPECT_FALSE(storage()->getPlayer()->pay_user);
    EXPECT_NE(stored("player").find("\"no_ads\":false"), std::string::npos);
    int reports = 0;
    for (const engine::HostCallInfo& call : engine::HostCall::defaultHost().calls()) {
        // The comparison is a bool and adds 1 for a match and 0 otherwise.
        reports += call.method == "jniStatsFirstPay";
    }
    EXPECT_EQ(reports, 1);
    // Once paid, only the flag follows.
    storage()->setFirstPay(true);
    // A paying player stays one: the second call with false takes back only the no-ads flag.
    storage()->setFirstPay(false);
    EXPECT_TRUE(storage()->getPlayer()->pay_user);
    EXPECT_FALSE(storage()->isNoAds());
}

// --- hostile texts over every key --------------------------------------------------------------

// Everything that a loaded store holds stays within its range.
void expectSound(StorageData& s, const std::string& context) {
    SCOPED_TRACE(context);
    for (int n = 1; n <= StorageData::kLevelCount; ++n) {
        const Level& level = s.getLevel(n);
        // An ASSERT leaves this helper at the first bad level, which keeps one broken table from
        // printing hundreds of failures.
        ASSERT_TRUE(level.star >= 0 && level.star <= 3) << n;
        ASSERT_TRUE(level.real_star >= 0 && level.real_star <= 3) << n;
        ASSERT_GE(level.score, 0) << n;
        ASSERT_TRUE(level.state == StateLocked || level.state == StateUnlocked || level.state == StateDone ||
                    level.state == StateReplayCrown || level.state == StateFirstCrown)
            << n;
    }
    for (const zone::Flower& flower : s.getFlowerRoom()->flowers) {
        // The upper limit is each flower's own max_lvl, so it follows the loaded flower table.
        EXPECT_TRUE(flower.lvl >= 0 && flower.lvl <= flower.max_lvl) << flower.id;
        EXPECT_GE(flower.star, 0) << flower.id;
        EXPECT_TRUE(flower.state == StateLocked || flower.state == StateRunning || flower.state == StateReady ||
                    flower.state == StateAvailable)
            << flower.id;
    }
    EXPECT_GE(s.getFlowerRoom()->star, 0);
    for (const zone::Guide& guide : s.getGuides()) {
        EXPECT_TRUE(guide.state == StateLocked || guide.state == StateUnlocked || guide.state == StateRunning ||
                    guide.state == StateDone)
            << guide.id;
    }
    const zone::Heart& heart = *s.getHeart();
    EXPECT_GE(heart.amount, 0);
    // The limit of a full set is not applied while hearts are unlimited; the amount must still not
    // be negative.
    if (heart.state != StateUnlimited) {
        EXPECT_LE(heart.amount, StorageData::kHeartMax);
    }
    EXPECT_TRUE(heart.state == StateRunning || heart.state == StateDone || heart.state == StateUnlimited);
    EXPECT_GE(s.getPlayer()->day, 0);
    // One past the last level is valid: it is the unlock level of a player who has won them all.
    EXPECT_TRUE(s.getPlayer()->level >= 1 && s.getPlayer()->level <= StorageData::kLevelCount + 1);
    for (int i = 0; i < kItemCount; ++i) {
        const Item* item = s.getItem(static_cast<ItemID>(i));
        ASSERT_NE(item, nullptr);
        EXPECT_GE(item->amount, 0) << item->id;
    }
}

// The parameter: which save (0 a first start, 1 a played save) and which shard of its keys.
class HostileTexts : public StorageFixture, public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
public:
    // The keys are dealt to this many shards, which run side by side.
    static constexpr int kShards = 4;

protected:
    // Thousands of starts: on a memory file system when there is one, where a sync costs nothing.
    void SetUp() override {
        StorageFixture::SetUp();
        struct stat info {};
        // Without such a directory the path set by the base fixture stays in use, and the test is
        // merely slower.
        if (::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode)) {
            // The process id keeps shards that run side by side from writing to the same file.
            path = "/dev/shm/glimwick-hostile-" + std::to_string(::getpid()) + ".txt";
            engine::SettingsStore::setFilePath(path);
        }
    }

    // A new process on the given files: the settings store reads them again and the save store
    // loads its six stages (the configuration tables stay loaded).
    void boot(const std::map<std::string, std::string>& values) {
        // The order matters: the old store goes first, then the settings store is taken off the
        // file, and only then is the file replaced. Otherwise data still held from the previous
        // round could reach the new file.
        StorageData::destroyInstance();
        engine::SettingsStore::setFilePath("");
        // The journal goes together with the file, so that nothing of the previous round is found
        // next to the new text.
        for (const char* suffix : {"", ".journal"}) std::remove((path + suffix).c_str());
        ASSERT_TRUE(engine::FileUtils::getInstance().writeStringToFile(engine::SettingsStore::serialize(values), path));
        engine::SettingsStore::setFilePath(path);
        storage()->onInit();
        // The argument is the index of the last stage, so this runs all of them.
        loadStages(StorageData::kLoadStages - 1);
    }
};

// The save a player has after a few days: levels won, a flower planted, hearts spent, a gift
// taken, the balloon and the starter package unlocked.
std::map<std::string, std::string> savedGame(bool played, const std::function<void()>& load,
                                             const std::function<std::map<std::string, std::string>()>& snap) {
    load();
    // A first start is just what the load itself has written.
    if (!played) return snap();
    StorageData* s = StorageData::getInstance();
    // The stars run 2, 3, 1 and start again, so the level records differ from one another and a
    // mix-up between them would show.
    for (int n = 1; n <= 24; ++n) s->successLevel(n, n % 3 == 0, 1 + n % 3);
    s->getCrown(3);
    s->receiveDailyReward();
    s->useHeart(3);
    s->unlockFlower(s->getFlower(0));
    // Starts the cool-down 30 s before 1700000000, so at that moment it is under way, with 210 of
    // its 240 s left.
    s->resetBalloonTimer(StateRunning, 1700000000 - 30);
    s->onSave();
    return snap();
}

TEST_P(HostileTexts, EveryKeyIsRepairedAloneAndNoOtherKeyChanges) {
    const auto [played, shard] = GetParam();
    const std::map<std::string, std::string> saved =
        savedGame(played != 0, [this] { loadStorage(); }, [this] { return snapshot(); });
    ASSERT_GT(saved.size(), 370u);
    // What the next start makes of the untouched save.
    boot(saved);
    const std::map<std::string, std::string> clean = snapshot();

    // 20000 open brackets: a parser that calls itself for each level could run out of stack here,
    // so the depth has to be limited.
    const std::string deep(20000, '[');
    std::string longList = "{\"state\":1,\"index\":0,\"rewards\":[";
    // Each entry is valid by itself; it is their number that is tested, together with an empty
    // entry at the end and numbers where records are expected.
    for (int i = 0; i < 5000; ++i) longList += "{\"id\":\"Gold\",\"amount\":1},";
    longList += "{}],\"infos\":[1,2,3]}";
    const std::vector<std::string> hostile = {
        "",
        "{",
        std::string("\x7f\x01\xff\xfe{}", 6),
        "[]",
        "-7",
        "null",
        "\"text\"",
        "{}",
        R"({"state":"13","amount":true,"star":[],"lvl":{},"level":"5","day":null,"timer":5,"index":"1","step":"x"})",
        R"({"state":2147483647,"amount":2147483647,"star":2147483647,"real_star":2147483647,"score":2147483647,)"
        R"("lvl":2147483647,"level":2147483647,"day":2147483647,"index":2147483647,"step":2147483647,"day":2147483647})",
        R"({"state":-2147483648,"amount":-2147483648,"star":-2147483648,"real_star":-2147483648,"score":-2147483648,)"
        R"("lvl":-2147483648,"level":-2147483648,"day":-2147483648,"index":-2147483648,"step":-2147483648})",
        R"({"state":1,"amount":1e300,"star":-1e300,"lvl":9e18,"level":1e20,"day":-1e20,)"
        R"("start":-1.7e308,"current":1.7e308,"end":-1.7e308,)"
        R"("timer":{"state":1,"start":1.7e308,"current":-1.7e308,"end":1.7e308}})",
        // A state that fits most records, with the other values out of range.
        R"({"state":12,"star":9,"real_star":-4,"score":-1,"amount":-5,"lvl":99,"day":-3,"step":-1,"index":-1,)"
        R"("level":99999})",
        R"({"state":1,"amount":99,"lvl":1,"star":-7,"timer":{"state":1,"start":0.0,"current":0.0,"end":0.0}})",
        deep,
        "{\"a\":" + deep,
        longList,
    };
    int dealt = 0;
    for (const auto& [key, text] : clean) {
        // The map is sorted, so each process deals the keys in the same order: the 1st, 5th and
        // 9th go to shard 0, the 2nd, 6th and 10th to shard 1. Together the shards cover each key
        // once.
        if (dealt++ % kShards != shard) continue;
        for (size_t h = 0; h < hostile.size(); ++h) {
            const std::string context = key + " / hostile text " + std::to_string(h);
            // Starts from a fresh copy of the save each time, so exactly one key is damaged and an
            // effect on another key can be traced to it.
            std::map<std::string, std::string> values = saved;
            values[key] = hostile[h];
            boot(values);
            ASSERT_TRUE(storage()->isComplete()) << context;
            expectSound(*storage(), context);
            std::map<std::string, std::string> after = snapshot();
            auto repaired = after.find(key);
            // The check applies to keys that hold records. It leaves out lang, and also the empty
            // text and a key that is no longer there after the load.
            if (!hostile[h].empty() && repaired != after.end() && key != "lang") {
                // What is written back reads as a record.
                EXPECT_EQ(repaired->second.compare(0, 1, "{"), 0) << context << ": " << repaired->second;
            }
            // The damaged key may end up different from the clean start; taking it out on both
            // sides leaves the keys that must not have changed.
            after.erase(key);
            std::map<std::string, std::string> others = clean;
            others.erase(key);
            if (after != others) {
                // Walks through the keys only after a difference was found, to name the ones that
                // changed or went missing.
                for (const auto& [k, v] : others) {
                    auto it = after.find(k);
                    EXPECT_TRUE(it != after.end() && it->second == v)
                        << context << ": " << k << " became " << (it == after.end() ? "missing" : it->second)
                        << " from " << v;
                }
                // Also catches a key that exists only after the load, which the loop above does
                // not name. It ends the test here, so the first failing pair of key and text is
                // the one reported.
                FAIL() << context;
            }
        }
    }
}

// Range leaves out its end, so the saves are 0 and 1 and the shards 0 to 3: eight instances, each
// of which builds its own save.
INSTANTIATE_TEST_SUITE_P(FirstStartAndPlayedSaves, HostileTexts,
                         ::testing::Combine(::testing::Range(0, 2), ::testing::Range(0, HostileTexts::kShards)));

}  // namespace
}  // namespace quorvane
