// The save store's frame: the singleton, the load stages, the tick, the catch-up and saving.
#include "data/storage_data.h"

#include <new>

#include "core/date_time.h"
#include "core/timer.h"
#include "data/json_tool.h"
#include "data/local_data.h"
#include "data/storage_countdown.h"
#include "engine/log.h"
#include "engine/settings_store.h"

namespace quorvane {

StorageData* StorageData::_gInstance = nullptr;

// Creates the store on first use. The answer is null when memory runs out, and the next call tries
// again.
StorageData* StorageData::getInstance() {
    if (!_gInstance) {
        _gInstance = new (std::nothrow) StorageData();
        // Has to follow the constructor, whose onClear sets settings to null; init is what
        // connects the store.
        if (_gInstance) _gInstance->init();
    }
    return _gInstance;
}

void StorageData::destroyInstance() {
    delete _gInstance;
    // Lets peekInstance answer null and the next getInstance build a new store that loads from
    // stage 0.
    _gInstance = nullptr;
}

// During construction and destruction a virtual call reaches this class's own onClear, so an
// override in a derived class does not run from here.
StorageData::StorageData() { onClear(true); }

StorageData::~StorageData() { onClear(false); }

void StorageData::init() { settings = &engine::SettingsStore::getInstance(); }

void StorageData::onClear(bool /*first*/) {
    items.clear();
    levels.clear();
    undoneLevels.clear();
    storageKeys.clear();
    upgraded = false;
    language = "en";
    // Back at stage 0, isComplete is false, so ticks, catch-ups and the save on pause do nothing
    // until the six stages have run again.
    loadStage = 0;
    currentLevel = 0;
    settings = nullptr;
    RootObject::clearPool(Timer::getTypeIndex());
}

// Accepts 1 to 16 ASCII letters, digits, hyphens or underscores. For example "en-US" passes, while
// "en/US" and "en.US" fail, so a code cannot hold a path separator.
bool StorageData::isLanguageCode(const std::string& code) {
    if (code.empty() || code.size() > 16) return false;
    for (char c : code) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!plain) return false;
    }
    return true;
}

void StorageData::onInit() {
    const std::string stored = storedText("lang");
    // Nothing stored, or no settings store yet: the language in memory stays.
    if (stored.empty()) return;
    if (!isLanguageCode(stored)) {
        engine::log("storage: the stored language code is not a language code; keeping \"%s\"", language.c_str());
        return;
    }
    language = stored;
}

void StorageData::changeLanguage(const std::string& code) {
    if (!isLanguageCode(code)) {
        engine::log("storage: \"%s\" is not a language code; the language stays \"%s\"", code.c_str(),
                    language.c_str());
        return;
    }
    language = code;
    // Without a settings store the language still changes for this run, but it is not kept.
    if (settings) settings->setStringForKey("lang", code);
    LocalData::getInstance()->changeLanguage(code);
    flushStore();
}

// --- load stages -----------------------------------------------------------------------------

void StorageData::onLoad() {
    if (isComplete()) {
        // Loaded: moving past the last stage would make isComplete false and stop the tick
        // and every full save.
        return;
    }
    // Every record a stage writes reaches the disk in one write at its end.
    holdFlush = true;
    // Stage 0 must come first: it reads the section keys, and without them getStringStorage
    // answers an empty text for each section.
    switch (loadStage) {
        case 0:
            loadTemplateStage();
            break;
        case 1:
            loadFlowers();
            loadFlowerRoom();
            break;
        case 2:
            loadDailyReward();
            loadHeart();
            loadStarterPack();
            break;
        case 3:
            loadOnline();
            loadLuckyDraw();
            loadBalloon();
            break;
        // Loads nothing but still uses up one call, as the stage count includes it.
        case 4:
            break;
        case 5:
            loadLevels();
            loadCrownBox();
            loadStarBox();
            // The catch-up comes after the loaders of all stages, since it works on records from
            // several of them.
            updateStorage();
            break;
        default:
            break;
    }
    // Must be cleared before the flush below, which would otherwise answer true without writing.
    holdFlush = false;
    ++loadStage;
    flushStore();
}

void StorageData::loadTemplateStage() {
    rapidjson::Document templ;
    if (!JsonTool::loadJson(kTemplatePath, templ)) {
        engine::log("storage: %s is missing or does not parse; every record takes empty defaults", kTemplatePath);
        // FindMember needs an object, so a failed parse leaves an empty one. The stage then goes
        // on with no section keys.
        templ.SetObject();
    } else if (!templ.IsObject()) {
        engine::log("storage: error: %s is not a JSON object; it is rejected and every record takes empty defaults",
                    kTemplatePath);
        templ.SetObject();
    }
    // The position in the array is the section number, so leftovers from an earlier load would
    // shift each key that follows.
    storageKeys.clear();
    // The root is an object from here on.
    auto keys = templ.FindMember("key");
    if (keys != templ.MemberEnd() && keys->value.IsArray()) {
        for (const rapidjson::Value& key : keys->value.GetArray()) {
            // A key that is not a text keeps its place, so the sections after it keep theirs.
            storageKeys.push_back(key.IsString() ? std::string(key.GetString(), key.GetStringLength()) : std::string());
        }
    }
    // Reports missing keys once at load, including those past the end of a short array. Later
    // reads of such a section answer empty and saves are skipped.
    for (int i = 0; i < kSectionCount; ++i) {
        if (getStorageKey(i).empty()) {
            engine::log("storage: %s names no key for section %d; that section is neither read nor written",
                        kTemplatePath, i);
        }
    }
    loadItems(templ);
    loadPlayer(templ);
    loadGuides(templ);
}

// --- tick and catch-up -----------------------------------------------------------------------

void StorageData::onUpdate(float dt) {
    // Between stages some records still hold their defaults, and ticking them would move values
    // that the load is about to replace.
    if (!isComplete()) return;
    if (flowerRoom.state == StateRunning || flowerRoom.state == StateUnlocked || flowerRoom.state == StateWaiting) {
        tickFlowerGold(dt);
    }
    tickHeart(dt);
    tickOnline(dt);
    tickStarterPack(dt);
    tickLuckyDraw(dt);
    tickBalloon(dt);
    // These last two take no elapsed seconds, unlike the ticks above.
    tickMagicSchool();
    endTaskWait();
}

void StorageData::updateStorage() {
    // One reading of the clock serves all the catch-ups, so midnight cannot fall between two of
    // them.
    const int64_t now = DateTime::SystemTime();
    catchUpDailyReward(now);
    if (magicSchool.state == StateUnlocked) catchUpMagicSchool(now);
    catchUpOnline(now);
    catchUpHeart(now);
    catchUpLuckyDraw(now);
    catchUpFlowers(now);
}

bool StorageData::onPause() {
    // Before the load has finished, a save would write defaults over stored records that have not
    // been read yet. Skipping it counts as success.
    if (!isComplete()) return true;
    if (onSave()) return true;
    engine::log("storage: error: the save on going to the background did not reach the disk; it stays pending");
    return false;
}

void StorageData::onResume() {
    if (isComplete()) updateStorage();
}

// --- saving ----------------------------------------------------------------------------------

bool StorageData::onSave() {
    // The player, daily reward, task and magic school sections are not listed. They depend on
    // their own saves, such as saveDailyReward, so a change to them must not count on this one.
    static constexpr int kFullSave[] = {HeartSection,       OnlineSection,   LuckyDrawSection, BalloonSection,
                                        StarterPackSection, CrownBoxSection, StarBoxSection,   FlowerRoomSection};
    // One flush for the whole save: outside a frame (going to the background) every flush that
    // has something to write rewrites the settings file, and a single atomic write also leaves
    // either the whole old or the whole new save after a crash.
    for (int section : kFullSave) saveStorage(section, false);
    // Flowers have keys of their own outside the sections. Only the room's current flower is
    // written, and none when the index names no flower.
    if (zone::Flower* flower = getFlower(flowerRoom.index)) storeFlower(*flower);
    return flushStore();
}

std::string StorageData::encodeSection(int section) {
    // The loaders call the same JsonTool functions with a stored text in this place and get a
    // result to check; here the answer is the text to store.
    static const std::string kWrite;
    switch (section) {
        case MagicSchoolSection:
            return JsonTool::formatMagicSchool(magicSchool, kWrite);
        case TaskSection:
            return JsonTool::formatTask(task, kWrite);
        case DailyRewardSection:
            return JsonTool::formatDailyReward(dailyReward, kWrite);
        case HeartSection:
            return JsonTool::formatHeart(heart, kWrite);
        case OnlineSection:
            return JsonTool::formatOnline(online, kWrite);
        case LuckyDrawSection:
            return JsonTool::formatTimer(luckyDraw, kWrite);
        case StarBoxSection:
            return JsonTool::formatStarReward(starBox, kWrite);
        case CrownBoxSection:
            return JsonTool::formatStarReward(crownBox, kWrite);
        case PlayerSection:
            return JsonTool::formatPlayer(player, kWrite);
        case StarterPackSection:
            return JsonTool::formatTimer(starterPack, kWrite);
        case BalloonSection:
            return JsonTool::formatTimer(balloon, kWrite);
        case FlowerRoomSection:
            return JsonTool::formatFlowerRoom(flowerRoom, kWrite);
        default:
            // An empty text is refused by storeText, so an unknown section cannot replace anything
            // stored.
            return std::string();
    }
}

void StorageData::saveStorage(int section, bool flush) {
    if (section >= 0 && section < kSectionCount) {
        const std::string& key = getStorageKey(section);
        // Without this test, sections that lack a key would all be written under the same empty
        // key, each over the last.
        if (key.empty()) {
            engine::log("storage: section %d has no key; not saved", section);
        } else {
            storeText(key, encodeSection(section));
        }
    }
    if (flush) flushStore();
}

// True means that the settings store has been given the text, not that it is on disk; that takes a
// flush.
bool StorageData::storeText(const std::string& key, const std::string& text) {
    if (!settings) {
        engine::log("storage: no settings store; %s not saved", key.c_str());
        return false;
    }
    if (text.empty()) {
        engine::log("storage: %s cannot be written (a time that is not finite); its stored text stays", key.c_str());
        return false;
    }
    settings->setStringForKey(key, text);
    return true;
}

// Looks past JSON white space to the first real character, so " {" passes and " [" does not. A
// text of nothing but white space is refused.
bool StorageData::readRecord(const std::string& answer, const std::string& text) {
    if (answer != JsonTool::kSuccess) return false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        return c == '{';
    }
    return false;
}

// Without a settings store it answers the same empty text as for a missing key, so loaders take
// their path for a new record.
std::string StorageData::storedText(const std::string& key) const {
    return settings ? settings->getStringForKey(key, std::string()) : std::string();
}

bool StorageData::flushStore() {
    if (!settings) return false;
    // True here means postponed: onLoad flushes at the end of the stage. The test for a missing
    // store comes first, so that case answers false even while writes are held.
    if (holdFlush) return true;
    return settings->flush();
}

bool StorageData::onFlush() { return flushStore(); }

// The reference points into storageKeys, so it must not be kept across onClear or
// loadTemplateStage, which empty that list.
const std::string& StorageData::getStorageKey(int section) const {
    static const std::string kNone;
    if (section < 0 || static_cast<size_t>(section) >= storageKeys.size()) return kNone;
    return storageKeys[static_cast<size_t>(section)];
}

std::string StorageData::getStringStorage(int section) const {
    const std::string& key = getStorageKey(section);
    return key.empty() ? std::string() : storedText(key);
}

// The fallback covers three cases: a section without a key, no settings store, and a key with no
// stored value, which is left to the store.
int StorageData::getIntStorage(int section, int fallback) const {
    const std::string& key = getStorageKey(section);
    if (key.empty() || !settings) return fallback;
    return settings->getIntegerForKey(key, fallback);
}

bool StorageData::getBoolStorage(int section, bool fallback) const {
    const std::string& key = getStorageKey(section);
    if (key.empty() || !settings) return fallback;
    return settings->getBoolForKey(key, fallback);
}

// Changes only the timer it is given; saving is up to the caller. With a duration of 86400 and a
// time of 0, start and current become now and end lies one day later.
void StorageData::resetTimer(zone::Timer& timer, int state, int64_t duration, int64_t time) {
    time = time == 0 ? DateTime::SystemTime() : countdown::clockTime(time);
    timer.start = static_cast<double>(time);
    timer.current = static_cast<double>(time);
    timer.end = static_cast<double>(countdown::addSeconds(time, duration));
    timer.state = state;
}

}  // namespace quorvane
