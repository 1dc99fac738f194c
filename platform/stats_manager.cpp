/*
 * Turns game events into calls of static host methods, which all go through send. The save store
 * reports through a separate adapter that forwards to the current StatsManager, so the store never
 * holds a pointer to the instance itself. Purchase and video reports also carry the player's
 * attributes, read from the save as the report is made. The event token functions at the end work
 * on local data alone and do not reach the host.
 */
#include "platform/stats_manager.h"

#include <cstdio>
#include <new>

#include "data/storage_data.h"
#include "data/store_services.h"
#include "engine/host_call.h"
#include "game/game_types.h"

namespace {
StatsManager* gStats = nullptr;
}

StatsManager* StatsManager::getInstance() {
    if (!gStats) gStats = new (std::nothrow) StatsManager();
    return gStats;
}

void StatsManager::destroyInstance() {
    delete gStats;
    gStats = nullptr;
}

namespace {

// Holds no state and looks the instance up on each call, so it keeps working after
// destroyInstance: the next report creates a new instance. Item gains and uses stop in
// StatsManager's empty bodies; the other reports go on to the host.
class StoreStats : public quorvane::StoreReports {
public:
    void statsItem(const std::string& name, int amount, int source) override {
        if (StatsManager* stats = StatsManager::getInstance()) stats->statsItem(name, amount, source);
    }
    void statsUseItem(const std::string& name, int amount) override {
        if (StatsManager* stats = StatsManager::getInstance()) stats->statsUseItem(name, amount);
    }
    void statsFlower(const quorvane::zone::Flower& flower) override {
        if (StatsManager* stats = StatsManager::getInstance()) stats->statsFlower(flower);
    }
    void statsDay(const std::string& report) override {
        if (StatsManager* stats = StatsManager::getInstance()) stats->statsDay(report);
    }
    void statsFirstPay(int level) override {
        if (StatsManager* stats = StatsManager::getInstance()) stats->statsFirstPay(level);
    }
    void statsDaily(int day) override {
        if (StatsManager* stats = StatsManager::getInstance()) stats->statsDaily(day);
    }
};

}  // namespace

quorvane::StoreReports* StatsManager::storeReports() {
    // A function-local static, so the returned pointer outlives destroyInstance and must not be
    // deleted by the caller.
    static StoreStats reports;
    return &reports;
}

// The argument types decide which Java signature is sought, so changing a parameter's type in a
// reporting method means changing the host's method too. The template is defined here, not in the
// header, and so serves only calls in this file.
template <class... Args>
void StatsManager::send(const char* method, const Args&... args) {
    engine::HostCall::callStaticVoid(kHostClass, method, args...);
}

void StatsManager::statsLevelState(int state, int level) { send("jniStatsLevelState", state, level); }

void StatsManager::statsGameInfo(int level, const GameInfo& info) {
    // The values travel by position, without names; their order must match the parameters of the
    // host's method.
    send("jniStatsGameInfo", level, info.score, info.used, info.add_five_used, info.magic_array_used, info.rainbow_used,
         info.fire_used, info.lightning_used);
}

void StatsManager::statsFlower(const quorvane::zone::Flower& flower) { send("jniStatsFlower", flower.id, flower.lvl); }

void StatsManager::statsDay(const std::string& report) { send("jniStatsDay", report); }

void StatsManager::statsFirstPay(int level) { send("jniStatsFirstPay", level); }

void StatsManager::statsIap(const std::string& key, int state, const std::string& message) {
    send("jniStatsIap", key, state, message, quorvane::StorageData::getInstance()->playerAttr());
}

void StatsManager::statsDaily(int day) { send("jniStatsDaily", day); }

void StatsManager::statsMoreGame(const std::string& tag) { send("jniStatsMoreGame", tag); }

void StatsManager::statsRate(int answer) { send("jniStatsRate", answer); }

void StatsManager::statsVideo(int code, const std::string& placement) {
    send("jniStatsVideo", code, placement, quorvane::StorageData::getInstance()->playerAttr());
}

void StatsManager::statsOnline(int value) { send("jniStatsOnline", value); }

// The host's method is named differently here, so a search for the C++ name will not find it.
void StatsManager::statsCommonLevel(int value) { send("jniStatsGameLevel", value); }

void StatsManager::statsUserLv(int value) { send("jniStatsUserLv", value); }

void StatsManager::statsBox(int a, int b) { send("jniStatsBox", a, b); }

void StatsManager::statsUnlockEquip(const std::string& name, int value) { send("jniStatsUnlockEquip", name, value); }

void StatsManager::statsWish(const std::string& text) { send("jniStatsWish", text); }

void StatsManager::trackEvent(const std::string& name) {
    const std::string token = obtainEventToken(name);
    // The prefix takes 13 characters and the terminator one, which leaves 242 for the token;
    // snprintf cuts off the rest.
    char text[256];
    std::snprintf(text, sizeof(text), "trackEvent:::%s", token.c_str());
}

std::string StatsManager::obtainEventToken(const std::string& name) {
    char text[256];
    std::snprintf(text, sizeof(text), "obtainEventToken:::%s", name.c_str());
    // A Document starts out as null, and FindMember may be called only on an object.
    if (!tokens_.IsObject()) return std::string();
    // Refers to the bytes of name without copying them, which is enough because the reference is
    // used only for this lookup.
    auto it = tokens_.FindMember(rapidjson::StringRef(name.data(), name.size()));
    if (it == tokens_.MemberEnd() || !it->value.IsString()) return std::string();
    // The explicit length keeps a token whole even if it contains a zero byte.
    return std::string(it->value.GetString(), it->value.GetStringLength());
}
