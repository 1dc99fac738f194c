#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/callback_owner.h"

namespace engine {
class RefCounted;
}

namespace quorvane {
class StoreVideo;
}

// The bridge to the host's advertising service (org/vantorix/cpp/AdsManager): rewarded videos
// with a placement and one pending result callback, interstitials at level ends and a banner
// during play, suppressed by the player's no-ads flag and the remote level and count triggers;
// and the counters behind the free-revive offer.
//
// The host's answers come through the exported native callbacks and act on the main loop at
// the next frame, never on the thread that delivered them. A rewarded video that gets no
// answer ends as failed after kVideoTimeout seconds, so the waiting pop-up never stays up; an
// "earned" that comes for it later is still delivered, once, to its callback (whose screen
// keeps it or, gone, keeps what was earned). A new request answers one still pending as failed,
// so that no screen is left waiting for an answer that would go to another.
class AdsManager {
public:
    static constexpr const char* kHostClass = "org/vantorix/cpp/AdsManager";
    static constexpr float kVideoTimeout = 60.0f;  // seconds on the frame clock

    // Placements.
    static constexpr const char* kRevive = "revive";
    static constexpr const char* kDouble = "double";
    static constexpr const char* kCrown = "crown";
    static constexpr const char* kHeart = "heart";
    static constexpr const char* kDaily = "daily";
    static constexpr const char* kRewardX2 = "rewardx2";
    static constexpr const char* kLuckyDraw = "lucky_draw";
    static constexpr const char* kSupply = "supply";
    static constexpr const char* kSpeed = "speed";
    static constexpr const char* kLevelItem = "level_item";
    static constexpr const char* kGameItem = "game_item";
    static constexpr const char* kOnline = "online";
    static constexpr const char* kBalloon = "balloon";
    static constexpr const char* kGold = "gold";
    static constexpr const char* kGoldWish = "gold_wish";
    static constexpr const char* kDiamondWish = "diamond_wish";
    static constexpr const char* kCommonX2 = "common_x2";
    static constexpr const char* kEndless = "endless";

    // Video results.
    static constexpr int kVideoFailed = 0;
    static constexpr int kVideoEarned = 1;
    static constexpr int kVideoCancelled = 2;
    static constexpr int kVideoRequested = 5;  // the analytics code of a request

    static AdsManager* getInstance();
    // Deletes the instance (tests reset with it); a pending callback is dropped uncalled.
    static void destroyInstance();
    // The save store's question whether a video is loaded, asked of the instance of the moment
    // (app/ installs it).
    static quorvane::StoreVideo* storeVideo();
    virtual ~AdsManager();

    // At start-up the banner goes down.
    void onInit() { hideBannerAds(); }
    void onPause() {}
    void onResume() {}
    void onInitRemote() {}
    void onLog(const std::string&) {}

    // Shows the waiting pop-up, replaces the pending callback (an earlier one is answered as
    // failed), reports the request and asks the host for a video on the network of the roll.
    // With an owner (the asking screen), the callback is not called once the owner has gone.
    void showRewardedVideo(const std::string& placement, std::function<void(int)> callback,
                           engine::RefCounted* owner = nullptr);
    // The host's answer. Without a pending video, only an "earned" for the video that timed
    // out last acts (once); anything else does nothing at all.
    void onVideoCallback(int result);
    void onInterstitialCallback(int) {}
    // A level end: kinds 0 (fail) and 1 (success) count; the count trigger decides.
    void showInterstitialAds(int kind, std::function<void(int)> callback);
    bool isLevelAds(int count);
    void showBannerAds();
    void hideBannerAds();
    void updateBannerAds();
    void showNativeAds() {}
    void hideNativeAds(bool flag);
    void updateNativeAds();
    // The host's answer: a rewarded video is loaded and can be shown now.
    bool isVideoReceived();
    bool isReviveFree();
    bool isGoldFree();
    bool isDoubleFree() const { return true; }
    // A level end for the free offers: 0 lost, 1 won, 2 retried.
    void recordCount(int kind);
    void resetInterstitialCallback() { interstitialCallback_ = nullptr; }
    bool isNoAds() const;

    // Whether a video waits for its answer, and its placement.
    bool isVideoPending() const { return static_cast<bool>(videoCallback_); }
    const std::string& getPlacement() const { return placement_; }
    // Whether a video that timed out may still be answered as earned.
    bool isLateVideoAwaited() const { return static_cast<bool>(lateCallback_); }
    // Whether the answer being delivered is the bridge's own "failed" at its timeout rather
    // than the host's: no video was refused, and an "earned" for it may still reach the same
    // callback later.
    bool isTimeoutAnswer() const { return timeoutAnswer_; }

    virtual int getInterstitialAmount() const { return interstitialAmount_; }
    virtual void setInterstitialAmount(int value) { interstitialAmount_ = value; }
    virtual int getReviveAmount() const { return reviveAmount_; }
    virtual void setReviveAmount(int value) { reviveAmount_ = value; }
    virtual bool getIsBanner() const { return isBanner_; }
    virtual void setIsBanner(bool value) { isBanner_ = value; }
    virtual bool getIsNative() const { return isNative_; }
    virtual void setIsNative(bool value) { isNative_ = value; }
    virtual int getGoldAmount() const { return goldAmount_; }
    virtual void setGoldAmount(int value) { goldAmount_ = value; }
    virtual int getDoubleAmount() const { return doubleAmount_; }
    virtual void setDoubleAmount(int value) { doubleAmount_ = value; }

private:
    AdsManager() = default;
    void armVideoTimeout();
    void cancelVideoTimeout();
    void onVideoTimeout(uint64_t serial);
    void onLateVideo(int result);
    void forgetLateVideo();
    // Calls a callback whose owner is watched by `owner`, unless the owner has gone; the owner
    // is let go and held through the call (a screen may close itself in it).
    static void answer(std::function<void(int)> callback, CallbackOwner& owner, int result);

    std::string placement_;
    std::function<void(int)> videoCallback_;
    CallbackOwner videoOwner_;
    // The video that timed out last, answered as failed, whose "earned" may still come.
    std::string latePlacement_;
    std::function<void(int)> lateCallback_;
    CallbackOwner lateOwner_;
    bool timeoutAnswer_ = false;  // while the timeout's "failed" is delivered
    std::function<void(int)> interstitialCallback_;
    int reviveThreshold_ = 2;
    int goldThreshold_ = 0;
    int interstitialAmount_ = 0;
    int reviveAmount_ = 0;
    bool isBanner_ = false;
    bool isNative_ = false;
    int goldAmount_ = 0;
    int doubleAmount_ = 0;
    uint64_t videoSerial_ = 0;  // names the request a timeout belongs to
};
