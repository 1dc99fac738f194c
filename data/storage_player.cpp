// The player record: loading and the upgrade decision, the switches and flags, the player class
// and the day report.
#include <algorithm>

#include "data/day_stats.h"
#include "data/json_tool.h"
#include "data/storage_data.h"
#include "engine/log.h"
#include "platform/stats_manager.h"

namespace quorvane {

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
    if (!text.empty()) {
        if (!readRecord(JsonTool::formatPlayer(player, text), text)) {
            engine::log("storage: the player record does not read; it starts from the default player");
            JsonTool::formatPlayer(player, templText);
        }
        if (templVersion != player.version) {
            player.version = templVersion;
            upgraded = templVersion == kTemplateVersion;
        }
    } else {
        upgraded = true;
        JsonTool::formatPlayer(player, templText);
    }
    // The unlock level names a level from 1 to one past the last.
    const int32_t level = std::clamp<int32_t>(player.level, 1, kLevelCount + 1);
    if (level != player.level) {
        engine::log("storage: the player's unlock level %d is out of range; it becomes %d", player.level, level);
        player.level = level;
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
    if (paid && !player.pay_user) {
        player.pay_user = true;
        saveStorage(PlayerSection, true);
        StatsManager::getInstance()->statsFirstPay(getUnlockLevel());
    } else if (noAdsChanged) {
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
    if (!report.empty()) StatsManager::getInstance()->statsDay(report);
}

}  // namespace quorvane
