// The player record: loading and the upgrade decision, the switches and flags, the player class
// and the day report.
#include <algorithm>
#include <vector>

#include "data/day_stats.h"
#include "data/json_tool.h"
#include "data/storage_data.h"
#include "data/store_services.h"
#include "engine/log.h"
#include "engine/settings_store.h"

namespace quorvane {

namespace {

// A version of dotted numbers ("1.1.0"); false for any other text.
bool versionNumbers(const std::string& text, std::vector<long>& parts) {
    parts.clear();
    if (text.empty() || text.size() > 32) return false;
    long part = -1;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            part = (part < 0 ? 0 : part * 10) + (c - '0');
        } else if (c == '.' && part >= 0) {
            parts.push_back(part);
            part = -1;
        } else {
            return false;
        }
    }
    if (part < 0) return false;
    parts.push_back(part);
    return true;
}

// The stored version is a version and comes before the template's.
bool isOlderVersion(const std::string& stored, const std::string& templ) {
    std::vector<long> a, b;
    if (!versionNumbers(stored, a) || !versionNumbers(templ, b)) return false;
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

// The members of a stored player that hold the right type replace the default player's; the
// others keep the default's. The version is left to the caller.
void keepSoundMembers(const rapidjson::Value& stored, const zone::Player& read, zone::Player& player) {
    auto boolean = [&stored](const char* name) {
        auto it = stored.FindMember(name);
        return it != stored.MemberEnd() && it->value.IsBool();
    };
    auto integer = [&stored](const char* name) {
        auto it = stored.FindMember(name);
        return it != stored.MemberEnd() && it->value.IsInt();
    };
    if (integer("day")) player.day = read.day;
    if (boolean("music")) player.music = read.music;
    if (boolean("sound")) player.sound = read.sound;
    if (boolean("rate")) player.rate = read.rate;
    if (boolean("no_ads")) player.no_ads = read.no_ads;
    if (boolean("vip")) player.vip = read.vip;
    if (boolean("pay_user")) player.pay_user = read.pay_user;
    if (integer("level")) player.level = read.level;
    if (integer("pass_level")) player.pass_level = read.pass_level;
    if (boolean("stats")) player.stats = read.stats;
    if (boolean("reward_rate")) player.reward_rate = read.reward_rate;
    if (integer("attr")) player.attr = read.attr;
}

}  // namespace

void StorageData::loadPlayer(const rapidjson::Value& templ) {
    static const rapidjson::Value kNone;
    const rapidjson::Value* found = &kNone;
    if (templ.IsObject()) {
        auto it = templ.FindMember("player");
        if (it != templ.MemberEnd()) found = &it->value;
    }
    if (!found->IsObject()) engine::log("storage: %s has no default player", kTemplatePath);
    const std::string templText = JsonTool::valueToString(*found);
    const std::string templVersion = JsonTool::GetString(*found, "version", "");

    const std::string text = getStringStorage(PlayerSection);
    const std::string& key = getStorageKey(PlayerSection);
    // A stored empty text is a broken record; only a record that is not there at all is a first
    // start (or a save from before the player record).
    const bool missing = text.empty() && (key.empty() || !settings || !settings->hasKey(key));
    if (missing) {
        upgraded = true;
        JsonTool::formatPlayer(player, templText);
    } else {
        zone::Player read;
        const bool readable = readRecord(JsonTool::formatPlayer(read, text), text);
        rapidjson::Document stored;
        if (readable) stored.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
        const bool object = readable && !stored.HasParseError() && stored.IsObject();
        bool hasVersion = false;
        if (object) {
            auto version = stored.FindMember("version");
            hasVersion = version != stored.MemberEnd() && version->value.IsString();
        }
        if (hasVersion) {
            player = std::move(read);
            if (player.version != templVersion) {
                // Only a save of an older version runs the upgrade steps, which start the flowers
                // over; a newer one or a text that is no version is brought to this one as it is.
                upgraded = templVersion == kTemplateVersion && isOlderVersion(player.version, templVersion);
                if (!upgraded) {
                    engine::log("storage: the player record's version \"%s\" is not older than \"%s\"; it takes it",
                                player.version.c_str(), templVersion.c_str());
                }
                player.version = templVersion;
            }
        } else {
            // A broken record is repaired on its own: the default player, with whatever members
            // of the stored one still hold their type.
            engine::log("storage: the player record does not read or has no version; it is repaired from the default "
                        "player");
            JsonTool::formatPlayer(player, templText);
            if (object) keepSoundMembers(stored, read, player);
            player.version = templVersion;
        }
    }
    // The unlock level names a level from 1 to one past the last.
    const int32_t level = std::clamp<int32_t>(player.level, 1, kLevelCount + 1);
    if (level != player.level) {
        engine::log("storage: the player's unlock level %d is out of range; it becomes %d", player.level, level);
        player.level = level;
    }
    if (player.day < 0) {
        engine::log("storage: the player's day count %d is below 0; it becomes 0", player.day);
        player.day = 0;
    }
    saveStorage(PlayerSection, true);
}

void StorageData::setMusic(bool on) {
    player.music = on;
    saveStorage(PlayerSection, true);
}

void StorageData::setSound(bool on) {
    player.sound = on;
    saveStorage(PlayerSection, true);
}

void StorageData::setRate(bool rated) {
    player.rate = rated;
    saveStorage(PlayerSection, true);
}

void StorageData::setRewardRate(bool given) {
    player.reward_rate = given;
    saveStorage(PlayerSection, true);
}

void StorageData::setNoAds(bool noAds) {
    player.no_ads = noAds;
    saveStorage(PlayerSection, true);
}

void StorageData::setFirstPay(bool paid) {
    const bool noAdsChanged = player.no_ads != paid;
    player.no_ads = paid;
    if (!player.pay_user) {
        player.pay_user = paid;
        saveStorage(PlayerSection, true);
        StoreServices::reports()->statsFirstPay(getUnlockLevel());
    } else if (noAdsChanged) {
        // A changed flag is kept as well.
        saveStorage(PlayerSection, true);
    }
}

std::string StorageData::playerAttr() const {
    switch (player.attr) {
        case 1:
            return "low";
        case 2:
            return "mid_low";
        case 3:
            return "mid";
        case 4:
            return "mid_high";
        case 5:
            return "high";
        case 6:
            return "top";
        default:
            return "none";
    }
}

void StorageData::statsPlayerAttr(zone::Player& record) {
    if (record.attr != 0 || record.day < 1 || record.day > 7) return;
    const int64_t level = record.level;
    const int64_t day = record.day;
    int32_t attr = 6;
    if (level <= 5 * day) {
        attr = 1;
    } else if (level <= 10 * day) {
        attr = 2;
    } else if (level <= 20 * day) {
        attr = 3;
    } else if (level <= 30 * day) {
        attr = 4;
    } else if (level <= 40 * day) {
        attr = 5;
    }
    record.attr = attr;
}

const char* StorageData::propBin(int amount) {
    if (amount <= 1) return "0-1";
    if (amount <= 3) return "<2-3";
    if (amount <= 5) return "4-5";
    if (amount <= 7) return "6-7";
    if (amount <= 9) return "8-9";
    return ">10";
}

const char* StorageData::goldBin(int amount) {
    if (amount <= 99) return "0-100";
    if (amount <= 199) return "100-200";
    if (amount <= 399) return "200-400";
    return ">1000";
}

void StorageData::statsDay() {
    const int day = player.day;
    const bool reportDay =
        (day >= 1 && day <= 15) || day == 30 || day == 45 || day == 60 || day == 90 || day == 120 || day == 180;
    if (!reportDay) return;
    if (day <= 15) statsPlayerAttr(player);

    zone::DayStats stats;
    stats.pass_level = player.pass_level;
    stats.unlock_level = player.level;
    stats.day = player.day;
    stats.pay_user = player.pay_user;
    player.pass_level = 0;
    for (ItemID id : {RainbowBall, FireBall, LightningBall, Gold}) {
        Item copy;
        copy.id = kItemNames[id];
        if (const Item* item = getItem(id)) copy = *item;
        stats.bins.push_back(id == Gold ? goldBin(copy.amount) : propBin(copy.amount));
        stats.items.push_back(std::move(copy));
    }
    const std::string report = JsonTool::formatDayStats(stats);
    if (!report.empty()) StoreServices::reports()->statsDay(report);
}

}  // namespace quorvane
