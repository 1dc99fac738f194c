/*
 * Runs rewarded videos, interstitials, banners and the counters behind free offers, calling the
 * Android host through static Java methods and taking its answers through JNI functions that post
 * to the main loop. A rewarded request stores one callback with its owner and arms a timeout; the
 * host's answer, the timeout or a newer request ends it. After a timeout the request can move to a
 * late slot, from which a late "earned" is still granted. Interstitials are counted and shown once
 * remote triggers are met.
 */
#include "platform/ads_manager.h"

#include <jni.h>

#include <new>

#include "data/local_data.h"
#include "data/storage_data.h"
#include "data/store_services.h"
#include "engine/director.h"
#include "engine/host_call.h"
#include "engine/log.h"
#include "engine/ref_counted.h"
#include "engine/scheduler.h"
#include "game/game_manager.h"
#include "platform/bridge_screens.h"
#include "platform/host_inbox.h"
#include "platform/iap_manager.h"
#include "platform/remote_manager.h"
#include "platform/stats_manager.h"

namespace {
AdsManager* gAds = nullptr;
const char* const kTimeoutKey = "ads.videoTimeout";

std::string text(const char* key) {
    quorvane::LocalData* local = quorvane::LocalData::getInstance();
    return local ? local->getText(key) : std::string();
}

// The host's answers act on the main loop, whatever thread brought them.
void onMainLoop(std::function<void(AdsManager&)> work) {
    // The manager is looked up when the work runs, which keeps getInstance's unlocked lazy
    // creation off the host's thread.
    HostInbox::post([work = std::move(work)] {
        if (AdsManager* ads = AdsManager::getInstance()) work(*ads);
    });
}
}  // namespace

AdsManager* AdsManager::getInstance() {
    // A failed allocation leaves the pointer null, and the next call tries again.
    if (!gAds) gAds = new (std::nothrow) AdsManager;
    return gAds;
}

void AdsManager::destroyInstance() {
    delete gAds;
    gAds = nullptr;
}

namespace {

class StoreAds : public quorvane::StoreVideo {
public:
    bool isVideoReceived() override {
        AdsManager* ads = AdsManager::getInstance();
        return ads && ads->isVideoReceived();
    }
};

}  // namespace

quorvane::StoreVideo* AdsManager::storeVideo() {
    // The adapter holds no manager and looks it up at each question, so it stays valid across
    // destroyInstance.
    static StoreAds video;
    return &video;
}

// The timer is scheduled with this object as its target, so it has to go before the object does.
AdsManager::~AdsManager() { cancelVideoTimeout(); }

bool AdsManager::isNoAds() const { return quorvane::StorageData::getInstance()->isNoAds(); }

// --- rewarded videos ---------------------------------------------------------------------------

void AdsManager::showRewardedVideo(const std::string& placement, std::function<void(int)> callback,
                                   engine::RefCounted* owner) {
    quorvane::BridgeScreens::showRequest(text("VideoLoading"), -1.0f);
    // The next answer is this request's: a video still pending ends as failed, and the one that
    // timed out can no longer be told apart from it.
    std::function<void(int)> replaced = std::move(videoCallback_);
    videoCallback_ = nullptr;
    CallbackOwner replacedOwner;
    // The old owner moves to a local watcher because videoOwner_ is about to watch the new one,
    // and the old callback's answer still depends on it.
    replacedOwner.watch(videoOwner_.get());
    videoOwner_.clear();
    if (replaced) {
        engine::log("ads: a new video request ends the %s video still waiting as failed", placement_.c_str());
        if (placement_ == kGold) setGoldAmount(0);
        if (placement_ == kRevive) setReviveAmount(0);
        if (placement_ == kDouble) setDoubleAmount(0);
        StatsManager::getInstance()->statsVideo(kVideoFailed, placement_);
    }
    forgetLateVideo();
    videoOwner_.watch(owner);
    videoCallback_ = std::move(callback);
    if (!videoCallback_) videoCallback_ = [](int) {};  // a request without a callback still waits
    placement_ = placement;
    StatsManager::getInstance()->statsVideo(kVideoRequested, placement);
    // Callback, placement and timer are all in place before the host is called, so even a quick
    // answer finds a complete request.
    armVideoTimeout();
    engine::HostCall::callStaticVoid(kHostClass, "jniShowRewardedVideoAds", RemoteManager::getInstance()->getAds());
    // Called last, when the new request is complete: if the old callback asks for yet another
    // video, that request finds this one pending and replaces it in the usual way.
    if (replaced) answer(std::move(replaced), replacedOwner, kVideoFailed);
}

void AdsManager::onVideoCallback(int result) {
    // With nothing pending, the answer can only concern a video that timed out earlier.
    if (!videoCallback_) {
        onLateVideo(result);
        return;
    }
    cancelVideoTimeout();
    const bool known = result == kVideoFailed || result == kVideoEarned || result == kVideoCancelled;
    switch (result) {
        case kVideoEarned:
            quorvane::BridgeScreens::showRequest(text("VideoSuccess"), 0.2f);
            break;
        case kVideoCancelled:
            quorvane::BridgeScreens::showRequest(text("VideoCancle"), 2.0f);
            break;
        case kVideoFailed:
            quorvane::BridgeScreens::showRequest(text("VideoFailed"), 2.0f);
            break;
        default:
            // No text for a code the host should not send, but the pop-up must not stay up.
            quorvane::BridgeScreens::showRequest(std::string(), 0.0f);
            break;
    }
    // A known answer uses up the offer's count even when the video failed or was cancelled; an
    // unknown code leaves the counters as they are.
    if (known) {
        if (placement_ == kGold) setGoldAmount(0);
        if (placement_ == kRevive) setReviveAmount(0);
        if (placement_ == kDouble) setDoubleAmount(0);
    }
    StatsManager::getInstance()->statsVideo(result, placement_);
    placement_.clear();
    // Cleared before the call: the callback may ask for the next video.
    std::function<void(int)> callback = std::move(videoCallback_);
    videoCallback_ = nullptr;
    answer(std::move(callback), videoOwner_, result);
}

// Ends a request by calling its callback at most once, and only if its owner is still alive. The
// pending, replaced and late requests all finish here.
void AdsManager::answer(std::function<void(int)> callback, CallbackOwner& owner, int result) {
    // A screen that went while the video played hears nothing; one still there is held
    // through the call, since it may close itself in it.
    engine::RefCounted* held = owner.get();
    const bool heard = owner.alive();
    if (held) held->retain();
    // Cleared before the callback, because this may be videoOwner_ itself: a new video requested
    // inside the callback sets it again, and clearing afterwards would wipe that.
    owner.clear();
    if (heard && callback) callback(result);
    if (held) held->release();
}

void AdsManager::onLateVideo(int result) {
    if (!lateCallback_) return;
    if (result != kVideoEarned) {
        // Its screen heard "failed" at the timeout already.
        engine::log("ads: a late answer %d to the %s video changes nothing", result, latePlacement_.c_str());
        forgetLateVideo();
        return;
    }
    engine::log("ads: the %s video that timed out was earned after all; it is granted", latePlacement_.c_str());
    // The waiting pop-up of a purchase under way is not cut short; when it closes it shows what
    // was granted meanwhile.
    if (!IapManager::getInstance()->isPurchasing()) quorvane::BridgeScreens::showRequest(text("VideoSuccess"), 0.2f);
    // The offer counters are not touched here, since the "failed" answer given at the timeout
    // already set them to 0.
    StatsManager::getInstance()->statsVideo(result, latePlacement_);
    latePlacement_.clear();
    std::function<void(int)> callback = std::move(lateCallback_);
    // The late slot is empty before the callback runs, so a repeated "earned" is stopped by the
    // first test and cannot grant twice.
    lateCallback_ = nullptr;
    answer(std::move(callback), lateOwner_, result);
}

void AdsManager::forgetLateVideo() {
    lateCallback_ = nullptr;
    latePlacement_.clear();
    lateOwner_.clear();
}

void AdsManager::armVideoTimeout() {
    engine::Director* director = engine::Director::getInstance();
    // Each request gets its own number, which its timer carries along. If the timer of request 4
    // fired after request 5 was armed, the numbers would differ and the timeout would be ignored.
    const uint64_t serial = ++videoSerial_;
    director->getScheduler()->schedule(
        [serial](float) {
            // Reads gAds directly, because getInstance would create a manager just to hear of an
            // old timeout.
            if (AdsManager* ads = gAds) ads->onVideoTimeout(serial);
        },
        this, kVideoTimeout, 0, 0.0f, false, kTimeoutKey);
}

void AdsManager::onVideoTimeout(uint64_t serial) {
    cancelVideoTimeout();
    if (videoSerial_ != serial || !videoCallback_) return;
    engine::log("ads: no answer to the %s video; it ends as failed", placement_.c_str());
    // Kept for a late "earned": the same callback, the same owner, held while it is awaited.
    std::function<void(int)> callback = videoCallback_;
    // Copied like the callback, because onVideoCallback below clears placement_ and moves
    // videoCallback_ away before the late slot is filled from them.
    const std::string placement = placement_;
    const bool ownerThere = videoOwner_.alive();
    // Held through the answer only when it is still there: one that has gone must still be seen
    // as gone by it.
    engine::RefCounted* owner = ownerThere ? videoOwner_.get() : nullptr;
    if (owner) owner->retain();
    timeoutAnswer_ = true;
    onVideoCallback(kVideoFailed);
    timeoutAnswer_ = false;
    // A screen that asked again in its callback takes the next answer.
    if (!videoCallback_ && ownerThere) {
        lateCallback_ = std::move(callback);
        latePlacement_ = placement;
        lateOwner_.watch(owner);
    }
    // Released only once lateOwner_ is watching; this may be the last reference and end the
    // screen.
    if (owner) owner->release();
}

void AdsManager::cancelVideoTimeout() {
    // peekInstance may give null, and then there is no scheduler to take the timer from.
    if (engine::Director* director = engine::Director::peekInstance()) {
        director->getScheduler()->unschedule(kTimeoutKey, this);
    }
}

// --- interstitials and banners -----------------------------------------------------------------

void AdsManager::showInterstitialAds(int kind, std::function<void(int)> callback) {
    // Replaces an earlier callback even when no ad follows; this method itself never calls it.
    interstitialCallback_ = std::move(callback);
    if (isNoAds()) return;
    // Only kinds 0 and 1 add to the count; other kinds just test it. With a times trigger of 3 and
    // the level reached, the third such call shows the ad and the count starts again from 0.
    if (kind == 0 || kind == 1) setInterstitialAmount(getInterstitialAmount() + 1);
    if (isLevelAds(getInterstitialAmount())) {
        setInterstitialAmount(0);
        engine::HostCall::callStaticVoid(kHostClass, "jniShowInterstitialAds", RemoteManager::getInstance()->getAds());
    }
}

bool AdsManager::isLevelAds(int count) {
    RemoteManager* remote = RemoteManager::getInstance();
    if (quorvane::StorageData::getInstance()->getUnlockLevel() < remote->getLevelTrigger()) return false;
    // Refused before the comparison, so -1 gives false even if the remote trigger were -1 or
    // lower.
    if (count == -1) return false;
    return count >= remote->getTimesTrigger();
}

void AdsManager::showBannerAds() {
    if (isNoAds()) return;
    // A count of 1 passes only when the remote times trigger is 1 or less, on top of the level
    // condition.
    if (!isLevelAds(1)) return;
    setIsBanner(true);
    engine::HostCall::callStaticVoid(kHostClass, "jniShowBannerAds");
}

void AdsManager::hideBannerAds() {
    setIsBanner(false);
    engine::HostCall::callStaticVoid(kHostClass, "jniHideBannerAds");
}

// Repeats the last wish towards the host when it asks for an update; showing again goes through
// the no-ads and level tests once more.
void AdsManager::updateBannerAds() {
    if (getIsBanner()) {
        showBannerAds();
    } else {
        hideBannerAds();
    }
}

void AdsManager::hideNativeAds(bool flag) {
    setIsNative(false);
    engine::HostCall::callStaticVoid(kHostClass, "jniHideNativeAds", flag);
}

void AdsManager::updateNativeAds() {
    if (getIsNative()) {
        showNativeAds();
    } else {
        hideNativeAds(false);
    }
}

// --- free offers -------------------------------------------------------------------------------

bool AdsManager::isVideoReceived() { return engine::HostCall::callStaticBool(kHostClass, "jniIsRewardedVideoReady"); }

// The counter is tested first, so the host is asked about a ready video only when the offer is
// due.
bool AdsManager::isReviveFree() { return getReviveAmount() >= reviveThreshold_ && isVideoReceived(); }

bool AdsManager::isGoldFree() { return getGoldAmount() >= goldThreshold_ && isVideoReceived(); }

// Every kind raises the double counter, but only 0 and 2 raise the revive counter; kind 1 resets
// the video item instead.
void AdsManager::recordCount(int kind) {
    quorvane::GameManager* game = quorvane::GameManager::getInstance();
    if (kind == 0 || kind == 2) {
        game->findGameEmptyItem();
        setReviveAmount(getReviveAmount() + 1);
    } else if (kind == 1) {
        game->resetVideoItem(quorvane::NoItem);
    }
    setDoubleAmount(getDoubleAmount() + 1);
}

// --- the host's answers ------------------------------------------------------------------------

extern "C" {

// Only the copied result code crosses to the main loop, since a JNIEnv is valid only on the thread
// it was given to.
JNIEXPORT void JNICALL Java_org_vantorix_cpp_AdsManager_nativeVideoCallback(JNIEnv*, jclass, jint result) {
    const int code = static_cast<int>(result);
    onMainLoop([code](AdsManager& ads) { ads.onVideoCallback(code); });
}

JNIEXPORT void JNICALL Java_org_vantorix_cpp_AdsManager_nativeInterstitialCallback(JNIEnv*, jclass, jint result) {
    const int code = static_cast<int>(result);
    onMainLoop([code](AdsManager& ads) { ads.onInterstitialCallback(code); });
}

JNIEXPORT void JNICALL Java_org_vantorix_cpp_AdsManager_nativeUpdateBanner(JNIEnv*, jclass) {
    onMainLoop([](AdsManager& ads) { ads.updateBannerAds(); });
}

JNIEXPORT void JNICALL Java_org_vantorix_cpp_AdsManager_nativeUpdateNative(JNIEnv*, jclass) {
    onMainLoop([](AdsManager& ads) { ads.updateNativeAds(); });
}

}  // extern "C"
