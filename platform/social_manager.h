#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/callback_owner.h"

namespace engine {
class RefCounted;
}

namespace Social {
enum class State { Success, Failed, Cancelled };
}

// The store-rating flow and the game's outside links; the login of the host's social service
// (org/vantorix/cpp/SocialManager) is carried but nothing uses it.
//
// Rating: rateGame(true, ...) opens the store page; when the app comes back to the foreground
// the time spent away says whether the player rated (under 6 s: not rated). Rating answers:
// 0 not rated, 1 rated, 11 rated while the reward conditions hold, 2 declined in the dialog.
class SocialManager {
public:
    static constexpr const char* kHostClass = "org/vantorix/cpp/SocialManager";
    static constexpr const char* kRateUrl = "market://details?id=org.vantorix.glimwick";
    static constexpr const char* kMoreGameUrl = "market://details?id=org.vantorix.glimwick.farm";
    static constexpr const char* kIapHelpUrl = "https://support.google.com/googleplay/answer/1050566";
    static constexpr const char* kMoreGameTag = "glimwick_farm";
    static constexpr int64_t kRatedAfter = 6;  // seconds away from the game that count as rated
    static constexpr int kRateThreshold = 10;

    static constexpr int kNotRated = 0;
    static constexpr int kRated = 1;
    static constexpr int kDeclined = 2;
    static constexpr int kRatedWithReward = 11;

    static SocialManager* getInstance();
    // Deletes the instance (tests reset with it).
    static void destroyInstance();

    void onInit() {}
    void onPause() {}
    // Ends a pending rating with the time spent away.
    void onResume();
    void onLog(const std::string&) {}

    // open: the store page now, the answer at the next resume. Otherwise the rating is declined
    // (2) at once. The callback replaces a pending one. With an owner (the dialog), the callback
    // is forgotten once the owner is destroyed, so a late answer never reaches a gone dialog.
    void rateGame(bool open, std::function<void(int)> callback, engine::RefCounted* owner = nullptr);
    // Forgets the pending rate callback without calling it.
    void resetRateCallback();
    void onRateCallback(int answer);
    bool isRewardRate() const;
    // The rating dialog is due.
    bool isReadyRate() const;
    // -1 resets the count; anything else adds.
    void addRateAmount(int n);
    int getRateAmount() const { return rateAmount_; }
    bool isRatePending() const { return static_cast<bool>(rateCallback_); }

    void openMoreGame(int);
    void openIapHelp();

    void onLogin(std::function<void(int)> callback);
    void onLoginCallback(int result);
    bool isLogin();
    void onShare(std::function<void(int)> callback) { shareCallback_ = std::move(callback); }
    void onShareCallback(Social::State, const std::string&) {}
    void havePermissions(const std::vector<std::string>&) {}
    bool havePermission(const std::string&) { return false; }

private:
    SocialManager() = default;
    ~SocialManager();

    int rateAmount_ = 0;
    int rateThreshold_ = kRateThreshold;
    int64_t rateStart_ = 0;
    std::function<void(int)> loginCallback_;
    std::function<void(int)> rateCallback_;
    std::function<void(int)> shareCallback_;
    CallbackOwner rateOwner_;
};
