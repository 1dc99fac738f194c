#pragma once

#include <rapidjson/document.h>

#include <map>
#include <string>

#include "data/flower.h"

struct GameInfo;

namespace quorvane {
class StoreReports;
}

// Fire-and-forget analytics: each reporting operation calls a static method of the host's class
// org/vantorix/cpp/StatsManager at once. Nothing is queued, stored or answered; the operations
// with empty bodies send nothing.
class StatsManager {
public:
    static constexpr const char* kHostClass = "org/vantorix/cpp/StatsManager";

    static StatsManager* getInstance();
    // Deletes the instance (tests reset with it).
    static void destroyInstance();
    // The save store's reports, each made through the instance of the moment (app/ installs it).
    static quorvane::StoreReports* storeReports();

    void onInit() {}
    void onPause() {}
    void onResume() {}
    void onLog(const std::string& /*text*/) {}

    // --- sent to the host ---
    void statsLevelState(int state, int level);
    void statsGameInfo(int level, const GameInfo& info);
    void statsFlower(const quorvane::zone::Flower& flower);
    void statsDay(const std::string& report);
    void statsFirstPay(int level);
    void statsIap(const std::string& key, int state, const std::string& message);
    void statsDaily(int day);
    void statsMoreGame(const std::string& tag);
    void statsRate(int answer);
    void statsVideo(int code, const std::string& placement);
    void statsOnline(int value);
    void statsCommonLevel(int value);
    void statsUserLv(int value);
    void statsBox(int a, int b);
    void statsUnlockEquip(const std::string& name, int value);
    void statsWish(const std::string& text);

    // --- not sent ---
    void statsItem(const std::string& /*name*/, int /*amount*/, int /*source*/) {}
    void statsUseItem(const std::string& /*name*/, int /*amount*/) {}
    void statsTask(const std::string& /*name*/, int /*a*/, int /*b*/) {}
    void statsUseItem(int /*a*/, int /*b*/, int /*c*/) {}
    void statsBuyItem(int /*a*/, int /*b*/, int /*c*/) {}
    void statsBonusItem(int /*a*/, int /*b*/, int /*c*/, int /*d*/) {}
    void statsBonusGold(int /*a*/, int /*b*/) {}
    void statsPayGold(double /*a*/, int /*b*/, int /*c*/) {}
    void statsMakeItem(const std::string& /*name*/, int /*a*/) {}
    void statsIapInitialization(const std::string& /*a*/) {}
    void statsIapView(const std::string& /*a*/) {}
    void statsIapPurchase(const std::string& /*a*/) {}
    void statsIapFailed(const std::string& /*a*/, const std::string& /*b*/) {}
    void statsIapSuccess(const std::string& /*a*/) {}
    void statsShare(int /*a*/, const std::string& /*b*/) {}
    void statsLogin(int /*a*/, const std::string& /*b*/) {}
    void statsSuppyRefresh() {}
    void firebaseEvent(const std::string& /*name*/, const std::map<std::string, std::string>& /*values*/) {}
    void trackPurchaseEvent(const std::string& /*a*/, double /*b*/, const std::string& /*c*/,
                            const std::string& /*d*/) {}

    // Formats the event's text and discards it; nothing is sent.
    void trackEvent(const std::string& name);
    // The event's token from the token document, which nothing loads: always "".
    std::string obtainEventToken(const std::string& name);

private:
    StatsManager() = default;

    // The one host call: a static void method of the host class, its signature derived from the
    // argument types.
    template <class... Args>
    void send(const char* method, const Args&... args);

    rapidjson::Document tokens_;
};
