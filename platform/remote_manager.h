#pragma once

#include <cstddef>
#include <string>

// The advertising settings the host can change remotely (org/vantorix/cpp/RemoteManager):
// which ad network serves each request and the level and count triggers of interstitials and
// banners. Built-in defaults until the host's "ads_config" answer arrives; memory only.
class RemoteManager {
public:
    static constexpr const char* kHostClass = "org/vantorix/cpp/RemoteManager";
    static constexpr const char* kAdsConfig = "ads_config";
    static constexpr int kDefaultLevelTrigger = 5;
    static constexpr int kDefaultTimesTrigger = 1;
    static constexpr int kDefaultAdmobRatio = 50;
    static constexpr int kDefaultUnityRatio = 100;
    static constexpr int kDefaultFbRatio = 100;
    // Accepted ranges of a remote answer; a ratio below 0 switches its network off.
    static constexpr int kMinRatio = -1;
    static constexpr int kMaxRatio = 100;
    static constexpr int kMaxLevelTrigger = 100000;
    static constexpr int kMaxTimesTrigger = 1000;
    // The longest answer read; five small integers need a few hundred bytes.
    static constexpr size_t kMaxAnswerBytes = 64 * 1024;

    // Network codes of getAds.
    static constexpr int kAdmob = 0;
    static constexpr int kUnity = 1;
    static constexpr int kFacebook = 2;

    static RemoteManager* getInstance();
    // Deletes the instance (tests reset with it).
    static void destroyInstance();
    virtual ~RemoteManager() = default;

    // The defaults.
    void onInit();
    void onPause() {}
    void onResume() {}
    void onLog(const std::string&) {}

    // Asks the host for a remote entry (the title screen asks for "ads_config").
    void fetchRemoteConfig(const std::string& key);
    // The host's answer: the key is not looked at; each known member that is an integer within
    // its range replaces its value. A text longer than kMaxAnswerBytes, one that does not parse
    // or is not an object, or a value out of range changes that much nothing and is logged.
    void fetchCallback(const std::string& key, const std::string& json);

    // The network of one request: a roll of 0 to 99 tested against the AdMob, then Facebook,
    // then Unity threshold; 0 when none is met.
    int getAds();
    // The roll of getAds: 0 to 99 from one 31-bit draw of rand.
    static int rollPercent();

    virtual int getLevelTrigger() const { return levelTrigger_; }
    virtual void setLevelTrigger(int value) { levelTrigger_ = value; }
    virtual int getTimesTrigger() const { return timesTrigger_; }
    virtual void setTimesTrigger(int value) { timesTrigger_ = value; }
    virtual int getAdmobRatio() const { return admobRatio_; }
    virtual void setAdmobRatio(int value) { admobRatio_ = value; }
    virtual int getUnityRatio() const { return unityRatio_; }
    virtual void setUnityRatio(int value) { unityRatio_ = value; }
    virtual int getFbRatio() const { return fbRatio_; }
    virtual void setFbRatio(int value) { fbRatio_ = value; }

private:
    RemoteManager() = default;

    int levelTrigger_ = kDefaultLevelTrigger;
    int timesTrigger_ = kDefaultTimesTrigger;
    int admobRatio_ = kDefaultAdmobRatio;
    int unityRatio_ = kDefaultUnityRatio;
    int fbRatio_ = kDefaultFbRatio;
};
