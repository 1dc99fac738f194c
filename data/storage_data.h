#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/daily_reward.h"
#include "data/flower.h"
#include "data/flower_room.h"
#include "data/guide.h"
#include "data/heart.h"
#include "data/item.h"
#include "data/level.h"
#include "data/magic_school.h"
#include "data/online.h"
#include "data/player.h"
#include "data/reward_box.h"
#include "data/storage_types.h"
#include "data/task.h"
#include "data/timer.h"

namespace engine {
class SettingsStore;
}

namespace quorvane {

// The player's whole save state, held in memory and kept in the settings store as compact JSON:
// twelve numbered sections under the keys that data/storage.json names, and one key per item
// name, per level ("level_%d"), per guide ("guide_%d") and per flower ("flower_%d"). The language
// code is stored as plain text under "lang".
//
// The boot screen loads it in six stages, one per frame; each stage flushes once, at its end.
// Each change of a record writes its section or key at once and flushes (inside a frame the store
// writes once, when the frame ends); a few frequent changes wait for the next full save. A record
// that the store lacks, whose text does not read, or that holds a value outside its range takes
// sound values and is written back repaired, and no other key is touched; a record that cannot be
// written keeps its stored text and the fault is logged.
//
// The settings store must stay alive while this object holds it (from init to onClear).
class StorageData {
public:
    static constexpr int kLevelCount = 340;
    static constexpr int kGuideCount = 8;
    static constexpr int kLoadStages = 6;
    static constexpr const char* kTemplatePath = "data/storage.json";
    static constexpr const char* kTemplateVersion = "1.1.0";

    // ---------------------------------------------------------------------------------------
    // Frame: singleton, load stages, tick, catch-up, saving
    // ---------------------------------------------------------------------------------------

    static StorageData* getInstance();
    // The singleton if it exists; never creates it (tear-down asks this).
    static StorageData* peekInstance() { return _gInstance; }
    // Deletes the singleton without saving (the application's end does it; tests reset with it).
    static void destroyInstance();

    virtual ~StorageData();
    virtual int getCurrentLevel() const { return currentLevel; }
    // Memory only.
    virtual void setCurrentLevel(int level) { currentLevel = level; }
    virtual std::string getLanguage() const { return language; }
    // Memory only.
    virtual void setLanguage(std::string code) { language = std::move(code); }
    // Takes the settings store.
    virtual void init();
    // Empties items, levels, undone levels and section keys, restarts the load and drops the
    // settings store; the guides and the section records keep their contents.
    virtual void onClear(bool first);

    // Reads the stored language code; a stored text that is not a plain language code is ignored.
    void onInit();
    // Stores the code under "lang" and reloads the language files. A code that is not a plain
    // language code (letters, digits, '-' and '_') is refused: it names asset folders.
    void changeLanguage(const std::string& code);
    static bool isLanguageCode(const std::string& code);

    // Runs the next load stage; after the sixth it does nothing.
    void onLoad();
    bool isComplete() const { return loadStage == kLoadStages; }
    int getLoadStage() const { return loadStage; }
    // Raised at load when the stored player was missing or of an older save version (a broken
    // player record is repaired on its own and raises nothing).
    bool isUpgraded() const { return upgraded; }

    // The 0.1 s tick with the elapsed seconds; nothing until loaded.
    void onUpdate(float dt);
    // The full save: sections 3, 4, 5, 10, 9, 7, 6, 11, then the current flower, flushed once.
    // False when the save did not reach the disk (outside a frame), or an earlier write is
    // failing (inside one).
    bool onSave();
    // The full save on going to the background; a save that fails is logged and answers false.
    bool onPause();
    void onResume();
    // Catches the countdowns up to now.
    void updateStorage();

    // Writes one section (0 to 11); flushes when asked, whatever the index.
    void saveStorage(int section, bool flush);
    // The stored text of a section; empty when missing.
    std::string getStringStorage(int section) const;
    // The key of a section; empty for an index without one.
    const std::string& getStorageKey(int section) const;
    int getIntStorage(int section, int fallback) const;
    bool getBoolStorage(int section, bool fallback) const;
    // False when the store could not write (see SettingsStore::flush).
    bool onFlush();
    // Restarts a countdown: start and current at `time` (0 means now), end `duration` later.
    void resetTimer(zone::Timer& timer, int state, int64_t duration, int64_t time);

    void saveDailyReward() { saveStorage(DailyRewardSection, true); }
    void saveHeart() { saveStorage(HeartSection, true); }
    void saveOnline() { saveStorage(OnlineSection, true); }
    void saveLuckyDraw() { saveStorage(LuckyDrawSection, true); }
    void saveRewardBox(BoxId id) { saveStorage(id == CrownBox ? CrownBoxSection : StarBoxSection, true); }
    void saveStarterPack() { saveStorage(StarterPackSection, true); }
    void saveBalloon() { saveStorage(BalloonSection, true); }
    void saveFlowerRoom() { saveStorage(FlowerRoomSection, true); }

    // ---------------------------------------------------------------------------------------
    // Items and props
    // ---------------------------------------------------------------------------------------

    // Null when there is none.
    Item* getItem(const std::string& name);
    Item* getItem(ItemID id);
    Item* getItem(unsigned long index);
    // 0 (Gold) for a name that is no item kind.
    ItemID getItemID(const std::string& name) const;
    // For Heart the heart count.
    int getItemAmount(ItemID id);
    bool enoughItem(ItemID id, int n);
    bool enoughItem(const std::string& name, int n);
    // Grants n (hearts: 60 or more are seconds of unlimited hearts) and saves the item (for
    // hearts the heart record too, whatever the count). An amount never goes below 0; a name
    // that is no item kind grants nothing.
    void addItem(ItemID id, int n);
    void addItem(const Item& item);
    void addItem(const std::string& name, int n);
    void buyItem(ItemID id, int n) { addItem(id, n); }
    // A grant that is also reported to analytics with its source.
    void bonusItem(ItemID id, int n, int source);
    void bonusItem(const std::string& name, int n, int source);
    void bonusItem(const Item& item, int source);
    // True when it spent: for Heart the heart count, for the others the item's amount.
    bool useItem(ItemID id, int n);
    // Spends only what the record holds (0 spends nothing but still plays the gold sound and
    // saves); a name without a record, or a negative n, changes nothing.
    void useItem(const std::string& name, int n);
    void saveItem(ItemID id);
    void saveItem(unsigned long index);
    void saveItem(const std::string& name);

    // A random usable and owned level prop (2 to 5) or game prop (7 to 9); NoItem when none.
    ItemID findLevelProp();
    ItemID findGameProp();
    // The first usable level or game prop that the player has none of; NoItem when none.
    ItemID findEmptyLevelProp();
    ItemID findEmptyGameProp();
    // The first newly unlocked item becomes usable and is the answer; NoItem when none.
    ItemID haveUnlockBooster();
    void unlockItem(int level, int threshold, ItemID id);
    bool isLackOfGold();

    // ---------------------------------------------------------------------------------------
    // Levels, unlocks and guides
    // ---------------------------------------------------------------------------------------

    // Level n's record. For a number without a record: a blank record that belongs to no level,
    // is reset at every such call and is never written.
    Level& getLevel(int n);
    // Writes the record under "level_%d"; a record that belongs to no level is not written.
    void saveLevel(Level& level);
    void saveLevel(int n);
    void saveAllLevel();
    // Records a won level; answers its stars of the first win.
    int successLevel(int n, bool crown, int stars);
    // The unlock rules for an unlock level.
    void doUnlock(int level);
    // The unlock level, at most 340.
    int getUnlockLevel() const;
    bool isMaxLevel() const;
    bool isFirstPlay(int n) const { return n == getUnlockLevel(); }
    bool needTipStar() const { return getUnlockLevel() > 14; }
    int findTaskUndoneLevel() const { return getUnlockLevel(); }
    int toUnlockLevel();
    void getCrown(int n);

    // The guide to start at a level, or null.
    zone::Guide* findGuide(int level);
    // Guide `index` when it is armed for that level (-1: any level); null otherwise, and for an
    // index that is no guide.
    zone::Guide* needGuide(int index, int level);
    // Guide `index`; for an index that is no guide, a blank guide that is never written.
    zone::Guide& getGuide(int index);
    zone::Guide* unlockGuide(int level);
    void saveGuide(zone::Guide* guide);
    const std::vector<zone::Guide>& getGuides() const { return guides; }

    // ---------------------------------------------------------------------------------------
    // Hearts
    // ---------------------------------------------------------------------------------------

    static constexpr int kHeartMax = 10;
    static constexpr int kHeartRefillSeconds = 1200;
    // A heart grant of this size or more is seconds of unlimited hearts.
    static constexpr int kEndlessHeartGrant = 60;

    zone::Heart* getHeart() { return &heart; }
    bool isHeartFull() const { return heart.amount >= kHeartMax; }
    bool isHeartEndless() const { return heart.state == StateUnlimited; }
    // Spends n hearts to start a level (nothing while unlimited); leaving ten starts the refill.
    // Saved with the start of the level it pays for (the change of place saves everything, a
    // retry saves the hearts), so that a kill before the level starts keeps the heart.
    void useHeart(int n);
    // Seconds of unlimited hearts: added to a running period, or a new one from now.
    void addHeartEndless(int64_t seconds);
    // The heart countdown runs from now for that many seconds; the state stays. Saved.
    void resetHeartTimer(int64_t seconds);
    // The catch-up: the hearts that came back while the game was closed. Not saved.
    void updateHeart(int64_t now);

    // ---------------------------------------------------------------------------------------
    // Daily reward and online reward
    // ---------------------------------------------------------------------------------------

    static constexpr int kDailyUnlockLevel = 18;
    static constexpr int kDailyGifts = 7;

    zone::DailyReward* getDailyReward() { return &dailyReward; }
    bool haveDailyReward() const { return dailyReward.state == StateAvailable; }
    // Today's gift was taken (the screen grants it).
    void signinDaily();
    // Grants today's gift and marks it taken.
    void receiveDailyReward();
    // A new cycle: today's gift is the first, the gifts come from the table again. Not saved.
    void resetDailyReward();
    // After a taken gift, a new calendar day offers the next one (or the first after a missed
    // day or the seventh gift) and counts a play day.
    void updateDailyReward(int64_t now);
    // Days from a countdown's current time to its end.
    int pastDay(const zone::Timer& timer) const;
    bool isNewDay(const zone::Timer& timer) const;

    static constexpr int kOnlineThresholds[] = {600, 1200, 2400, 3600};

    zone::Online* getOnline() { return &online; }
    // How many thresholds today's seconds have reached (0 to 4).
    int checkOnlineTimer() const;
    // A reached reward is waiting.
    bool haveOnline() const;
    // Takes one reward when fewer than `reached` were taken; answers the number taken. Not saved.
    int getOnlineReward(int reached);
    // A new day starts a fresh count; true when it did. Not saved.
    bool updateOnline(int64_t now);
    void resetOnline(int64_t now);

    // ---------------------------------------------------------------------------------------
    // Lucky draw, balloon and starter package
    // ---------------------------------------------------------------------------------------

    static constexpr int kCoolDownSeconds = 240;  // lucky draw and balloon
    static constexpr int kStarterOfferSeconds = 43200;
    static constexpr int kStarterWaitSeconds = 86400;
    static constexpr int kBalloonUnlockLevel = 10;
    static constexpr int kStarterUnlockLevel = 22;

    zone::Timer* getLuckyDraw() { return &luckyDraw; }
    // A free draw today, or a draw for a video.
    bool haveLucky() const { return luckyDraw.state == StateFree || luckyDraw.state == StateReady; }
    // The hub's hint: from unlock level 12, a free draw, or a draw for a video once one is loaded.
    bool needTipLuckyDraw();
    // After a draw: the state and a cool-down from `time`. Saved at once, like the draw's grant.
    void resetLuckyDrawTimer(int state, int64_t time);
    // A new calendar day brings a free draw; otherwise the cool-down runs on from now.
    void updateLuckyDraw(int64_t now);
    bool moreVideo() const { return true; }

    zone::Timer* getBalloon() { return &balloon; }
    // After the balloon's supply was taken: the state and a cool-down from `time`. Saved at once,
    // like the supply's grant: a kill after it must not offer the supply again.
    void resetBalloonTimer(int state, int64_t time);
    // The balloon's test at load: a new day cools it down; its current time becomes now.
    void updateBalloon(int64_t now);

    zone::Timer* getStarterPack() { return &starterPack; }
    bool haveStarterPack() const { return starterPack.state == StateRunning || starterPack.state == StateOffer; }
    // 1 starts the offer, 15 the wait, 16 marks it ready, -1 moves a running phase to `time`
    // (0 means now); saved in every case.
    void updateStarterPack(int kind, int64_t time);
    bool needTipSpecialPack() const { return player.level > 21; }

    // ---------------------------------------------------------------------------------------
    // Flowers and flower room
    // ---------------------------------------------------------------------------------------

    static constexpr int kFlowerProduceSeconds = 3600;
    static constexpr int kFlowerFirstGoldSeconds = 60;

    zone::FlowerRoom* getFlowerRoom() { return &flowerRoom; }
    // Null when i names no flower.
    zone::Flower* getFlower(int i);
    // Writes the flower under "flower_%d" with its id.
    void saveFlower(zone::Flower* flower);
    void saveFlower(int i);
    bool enoughStar(int n) const { return flowerRoom.star >= n; }
    // Take stars from or give stars to the pool; the pool never goes below 0.
    void useStar(int n);
    void addStar(int n);
    // A flower not planted whose planting price the pool covers.
    bool canUnlockFlower(const zone::Flower* flower) const;
    bool unlockFlower(zone::Flower* flower);
    // The stars a growing flower can take now; 0 for any other flower.
    int canGrowStar(const zone::Flower* flower) const;
    // Moves up to n stars of the pool into a growing flower; answers its state (-1 for none).
    int growFlower(zone::Flower* flower, int n);
    // A flower whose level collected its stars moves to the next level, or starts producing.
    void upgradeFlower(zone::Flower* flower);
    // The gold was collected: the next production hour starts.
    void collectFlowerGold(zone::Flower* flower);
    // The room moves on to the next flower; null past the last one.
    zone::Flower* gotoNextFlower();
    void unlockFlowerRoom();
    // The catch-up of producing flowers to a time.
    void updateFlowerRoom(int64_t now);
    // A producing flower whose gold countdown runs: the one a speed-up can shorten.
    bool canSpeedFlower(const zone::Flower* flower) const;
    // Moves such a flower's gold `seconds` earlier (ready at once when that reaches the end;
    // the flower stays producing) and saves it. False, and nothing changes, for any other
    // flower or a count below 1.
    bool speedFlower(zone::Flower* flower, int seconds);
    void speedCurFlower(int /*seconds*/) {}
    bool haveFlowerTip() const { return false; }

    // ---------------------------------------------------------------------------------------
    // Reward boxes
    // ---------------------------------------------------------------------------------------

    zone::RewardBox* getRewardBox(BoxId id) { return id == CrownBox ? &crownBox : &starBox; }
    bool haveRewardBox(BoxId id) { return getRewardBox(id)->state == StateReady; }
    // Adds to the box's count (stars also go to the flower room's pool). Saved with the next
    // full save.
    void updateRewardBox(BoxId id, int n);
    // The box's rewards were claimed (the screen grants them): on to the next tier, saved.
    void receiveRewardBox(BoxId id);
    // The load of a box: its record, its tier, its state; saved.
    void initRewardBox(zone::RewardBox& box, BoxId id);
    // Reads the box's tier from its table; the crown box then fits the tier to its count.
    void updateRewardBoxOther(zone::RewardBox& box, BoxId id);

    // ---------------------------------------------------------------------------------------
    // Player record and day statistics
    // ---------------------------------------------------------------------------------------

    zone::Player* getPlayer() { return &player; }
    bool isMusic() const { return player.music; }
    bool isSound() const { return player.sound; }
    void setMusic(bool on);
    void setSound(bool on);
    bool isRate() const { return player.rate; }
    void setRate(bool rated);
    bool isRewardRate() const { return player.reward_rate; }
    void setRewardRate(bool given);
    bool isNoAds() const { return player.no_ads; }
    void setNoAds(bool noAds);
    // After a purchase: the no-ads flag; while the player has not paid, the paying-user flag takes
    // the value too, and the record is saved and the payment reported.
    void setFirstPay(bool paid);
    int getPlayDay() const { return player.day; }
    int getPlayerAttr() const { return player.attr; }
    // The class name of the player class: "low" to "top", or "none".
    std::string playerAttr() const;
    // Sets the player class once, on days 1 to 7.
    void statsPlayerAttr(zone::Player& record);
    // The day report of a new play day.
    void statsDay();
    // The amount labels of the day report.
    static const char* propBin(int amount);
    static const char* goldBin(int amount);

    // ---------------------------------------------------------------------------------------
    // Magic school, tasks and undone levels
    // ---------------------------------------------------------------------------------------

    static constexpr int kMagicSlots = 4;
    static constexpr int kTaskWaitSeconds = 600;
    static constexpr int kTaskPauseSeconds = 86400;

    zone::MagicSchool* getMagicSchool() { return &magicSchool; }
    // Loads section 0 (and the formula and task tables); the boot screen calls it once the save
    // state has loaded.
    void initMagicSchool();
    // Four fresh slots, each with a prop to brew; with `again` the first draws once more.
    void initMagicInfo(bool again);
    // A prop that no slot brews yet (SightBall when `aim`); the slot is idle again. Not saved.
    void randomMagicMake(zone::MagicInfo& slot, bool aim);
    void randomMagicMake(int slot);
    // Brewing slots of an open school move to now.
    void updateMagicSchool(int64_t now);
    // Brewing slots of an open school whose end has come are ready (7); true when one became
    // ready. Not saved.
    bool finishBrews();
    void unlockMagicSchool();
    bool isUnlockMagicSchool() const { return magicSchool.state == StateUnlocked; }
    // The school is open and a slot can start brewing or has a brew ready.
    bool haveMagic();
    // The player holds every ingredient (or it is free); false for a prop without a formula or
    // whose formula has no brewing time.
    bool canMake(const std::string& name, bool free);
    bool canMake(int id, bool free);
    // Spends the ingredients (unless free) and answers the brewing seconds; 0 when it cannot.
    int tryMake(const std::string& name, bool free);
    void saveMagicSchool() { saveStorage(MagicSchoolSection, true); }

    zone::Task* getTask() { return &task; }
    // Loads section 1; the boot screen calls it once the save state has loaded. A wait that has
    // run out meanwhile has ended the task.
    void initTask();
    // Draws a task of the type after `type` from the task table; false (nothing changes) when
    // the table has none. Saved.
    bool randomTask(int type);
    // 1 a new running task, 15 the wait from `time`, 16 ended, -1 moves a running or waiting
    // task to `time` (0 means now). Not saved.
    void updateTask(int kind, int64_t time);
    // Progress of the running task of that type; goals reached are completed. Saved.
    void recordTask(int type, int n);
    bool haveTask() const;
    bool isTaskCompleted(const zone::TaskInfo& info) const { return info.state == StateReady; }
    void doTaskWait();
    void saveTask() { saveStorage(TaskSection, true); }

    void addUndoneLevel(const std::string& key, int level);
    // The last level of the key's list; the current level when it has none.
    int findUndoneLevel(const std::string& key) const;
    void eraseUndoneLevel(const std::string& key, int level);

protected:
    StorageData();

private:
    // --- frame ---
    // Stage 0: the template's keys, then items, player and guides.
    void loadTemplateStage();
    // Stores a record's text under a key; an empty text (the record could not be written)
    // keeps the stored one and is reported.
    bool storeText(const std::string& key, const std::string& text);
    std::string storedText(const std::string& key) const;
    bool flushStore();
    // A flower's text without a flush.
    void storeFlower(zone::Flower& flower);
    std::string encodeSection(int section);
    // A stored text that the codec read and that holds an object: "5" or "[]" read as a record
    // of defaults, which is no record at all.
    static bool readRecord(const std::string& answer, const std::string& text);

    // --- items ---
    void loadItems(const rapidjson::Value& templ);
    // Adds to an amount without passing the int range or going below 0; false when refused.
    static bool addAmount(int32_t& amount, int n);

    // --- levels and guides ---
    void loadLevels();
    void loadGuides(const rapidjson::Value& templ);
    bool isLevelRecord(const Level& level) const;

    // --- hearts ---
    void loadHeart();
    void tickHeart(float dt);
    void catchUpHeart(int64_t now) { updateHeart(now); }
    // A grant below 60 hearts; false when it would leave fewer than none.
    bool grantHearts(int n);

    // --- daily reward and online reward ---
    void loadDailyReward();
    void catchUpDailyReward(int64_t now) { updateDailyReward(now); }
    void loadOnline();
    void tickOnline(float dt);
    void catchUpOnline(int64_t now) { updateOnline(now); }

    // --- lucky draw, balloon and starter package ---
    void loadLuckyDraw();
    void loadBalloon();
    void loadStarterPack();
    void tickStarterPack(float dt);
    void tickLuckyDraw(float dt);
    void tickBalloon(float dt);
    void catchUpLuckyDraw(int64_t now) { updateLuckyDraw(now); }
    // The cool-down rule of the lucky draw and the balloon.
    static void tickCoolDown(zone::Timer& timer, float dt);

    // --- flowers and flower room ---
    void loadFlowers();
    void loadFlowerRoom();
    void tickFlowerGold(float dt);
    void catchUpFlowers(int64_t now) { updateFlowerRoom(now); }
    // Stars won go to the pool (never below 0, never past the int range).
    void addToStarPool(int n);

    // --- reward boxes ---
    void loadCrownBox() { initRewardBox(crownBox, CrownBox); }
    void loadStarBox() { initRewardBox(starBox, StarBox); }
    // Full once the count reaches the tier's target; a box past its last tier never is.
    static void settleRewardBox(zone::RewardBox& box, const rapidjson::Value& tiers);
    static const rapidjson::Value& rewardTiers(BoxId id);

    // --- magic school and tasks ---
    // A brew ends when its end has come, on the tick as on the catch-up; saved when one did.
    void catchUpMagicSchool(int64_t now);
    void tickMagicSchool();
    // The formula and task tables, which no configuration stage loads.
    static void loadMagicTables();
    // Each stored slot that brews no prop, or stands in a state nothing moves on, gets a fresh one.
    void repairMagicSlots();
    // A waiting task whose wait has run out on the clock has ended (16); saved. On the tick and
    // at the load.
    void endTaskWait();

    // --- player ---
    void loadPlayer(const rapidjson::Value& templ);

    static StorageData* _gInstance;

    int32_t currentLevel = 0;
    std::string language = "en";
    engine::SettingsStore* settings = nullptr;
    int32_t loadStage = 0;
    bool upgraded = false;
    // While set, flushStore leaves the writes to the end of the load stage.
    bool holdFlush = false;
    std::map<std::string, Item, std::less<>> items;
    std::map<int, Level> levels;
    std::vector<std::string> storageKeys;
    std::vector<zone::Guide> guides;
    std::map<std::string, std::vector<int32_t>> undoneLevels;
    zone::Heart heart;
    zone::DailyReward dailyReward;
    zone::Online online;
    zone::Timer luckyDraw;
    zone::Timer balloon;
    zone::MagicSchool magicSchool;
    zone::Task task;
    zone::Player player;
    zone::Timer starterPack;
    zone::FlowerRoom flowerRoom;
    zone::RewardBox starBox;
    zone::RewardBox crownBox;

    // What getLevel and getGuide answer for a number without a record.
    Level detachedLevel;
    zone::Guide detachedGuide;
};

}  // namespace quorvane
