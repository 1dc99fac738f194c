#pragma once

// The bridge to the host's advertising service (org/vantorix/cpp/AdsManager). What the game
// needs of it so far: its start-up, the banner switch and whether a rewarded video is loaded.
class AdsManager {
public:
    static constexpr const char* kHostClass = "org/vantorix/cpp/AdsManager";

    static AdsManager* getInstance();

    // At start-up the banner goes down; pausing and resuming have nothing to do.
    void onInit() { hideBannerAds(); }
    void onPause() {}
    void onResume() {}

    // Clears the banner flag and asks the host to take the banner down.
    void hideBannerAds();
    // The host's answer: a rewarded video is loaded and can be shown now.
    bool isVideoReceived();

    bool getIsBanner() const { return isBanner_; }
    void setIsBanner(bool banner) { isBanner_ = banner; }

private:
    AdsManager() = default;
    bool isBanner_ = false;
};
