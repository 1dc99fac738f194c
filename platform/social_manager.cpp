/*
 * Judges a store rating by the time the player spends away from the game, decides when the rating
 * dialog is due, and passes links and logins to the platform. rateGame stores the callback and the
 * start time, onResume turns the elapsed time into an answer, and onRateCallback delivers it,
 * reports it and resets the count. Ratings and logins each have one pending callback, which is
 * emptied before it is called.
 */
#include "platform/social_manager.h"

#include <jni.h>

#include <new>

#include "core/date_time.h"
#include "data/storage_data.h"
#include "engine/application.h"
#include "engine/host_call.h"
#include "engine/ref_counted.h"
#include "platform/host_inbox.h"
#include "platform/stats_manager.h"

namespace {
SocialManager* gSocial = nullptr;

void openLink(const char* url) {
    if (engine::Application* app = engine::Application::getInstance()) app->openURL(url);
}
}  // namespace

SocialManager* SocialManager::getInstance() {
    if (!gSocial) gSocial = new (std::nothrow) SocialManager();
    return gSocial;
}

void SocialManager::destroyInstance() {
    delete gSocial;
    gSocial = nullptr;
}

SocialManager::~SocialManager() {
    rateCallback_ = nullptr;
    rateOwner_.clear();
}

// --- rating ------------------------------------------------------------------------------------

void SocialManager::rateGame(bool open, std::function<void(int)> callback, engine::RefCounted* owner) {
    // The old owner goes first, so that its going cannot clear the new callback.
    rateOwner_.watch(owner);
    rateCallback_ = std::move(callback);
    if (open) {
        rateStart_ = quorvane::DateTime::SystemTime();
        openLink(kRateUrl);
        return;
    }
    // Declining takes the same path as a real answer, so the callback runs before rateGame
    // returns, and the report and the reset of the count still happen.
    onRateCallback(kDeclined);
}

void SocialManager::resetRateCallback() {
    rateCallback_ = nullptr;
    rateOwner_.clear();
}

void SocialManager::onResume() {
    // Without a pending callback this is an ordinary return to the game: nothing is reported and
    // the count stays.
    if (!rateCallback_) return;
    int answer = kRated;
    // With a start at 1000, a resume at 1005 means not rated; one at 1006 already counts as rated.
    if (quorvane::DateTime::SystemTime() - rateStart_ < kRatedAfter) {
        answer = kNotRated;
    } else if (isRewardRate()) {
        answer = kRatedWithReward;
    }
    onRateCallback(answer);
}

void SocialManager::onRateCallback(int answer) {
    // Taken out and emptied before the call, so a second answer arriving during it finds nothing
    // pending.
    std::function<void(int)> callback = std::move(rateCallback_);
    rateCallback_ = nullptr;
    // A dialog that went before its answer hears nothing.
    if (!rateOwner_.alive()) callback = nullptr;
    // Held through the call: the dialog may close itself in its callback.
    engine::RefCounted* owner = rateOwner_.get();
    if (owner) owner->retain();
    rateOwner_.clear();
    if (callback) callback(answer);
    if (owner) owner->release();
    // Reported even when the dialog has gone and no callback ran.
    StatsManager::getInstance()->statsRate(answer);
    rateStart_ = 0;
    rateAmount_ = 0;
}

// The limits are inclusive: level 30 with exactly 200 gold qualifies, 201 gold does not.
bool SocialManager::isRewardRate() const {
    quorvane::StorageData* storage = quorvane::StorageData::getInstance();
    return storage->getPlayDay() > 0 && storage->getUnlockLevel() >= 30 &&
           storage->getItemAmount(quorvane::Gold) <= 200;
}

// The count gates both cases. The storage flag and this class's isRewardRate are different tests:
// a player who has already rated is asked again if the flag is unset and the reward conditions
// hold. Otherwise only an unrated player from level 21 on is asked.
bool SocialManager::isReadyRate() const {
    if (rateAmount_ < rateThreshold_) return false;
    quorvane::StorageData* storage = quorvane::StorageData::getInstance();
    if (!storage->isRewardRate() && isRewardRate()) return true;
    return !storage->isRate() && storage->getUnlockLevel() > 20;
}

void SocialManager::addRateAmount(int n) {
    if (n == -1) {
        rateAmount_ = 0;
    } else {
        rateAmount_ += n;
    }
}

// --- links -------------------------------------------------------------------------------------

void SocialManager::openMoreGame(int) {
    StatsManager::getInstance()->statsMoreGame(kMoreGameTag);
    openLink(kMoreGameUrl);
}

void SocialManager::openIapHelp() { openLink(kIapHelpUrl); }

// --- login -------------------------------------------------------------------------------------

void SocialManager::onLogin(std::function<void(int)> callback) {
    // Stored before the host is asked, so an answer cannot come ahead of it; an earlier pending
    // callback is dropped uncalled.
    loginCallback_ = std::move(callback);
    engine::HostCall::callStaticVoid(kHostClass, "jniLogin");
}

void SocialManager::onLoginCallback(int result) {
    if (!loginCallback_) return;
    std::function<void(int)> callback = std::move(loginCallback_);
    // Emptied before the call, so the callback may start another login without losing its new
    // callback.
    loginCallback_ = nullptr;
    callback(result);
}

bool SocialManager::isLogin() { return engine::HostCall::callStaticBool(kHostClass, "jniIsLogin"); }

extern "C" JNIEXPORT void JNICALL Java_org_vantorix_cpp_SocialManager_nativeLoginCallback(JNIEnv*, jclass,
                                                                                          jint result) {
    const int code = static_cast<int>(result);
    HostInbox::post([code] {
        if (SocialManager* social = SocialManager::getInstance()) social->onLoginCallback(code);
    });
}
