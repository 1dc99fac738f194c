#include "platform/ads_manager.h"

#include <new>

#include "engine/host_call.h"

namespace {
AdsManager* instance = nullptr;
}

AdsManager* AdsManager::getInstance() {
    if (!instance) instance = new (std::nothrow) AdsManager;
    return instance;
}

void AdsManager::hideBannerAds() {
    setIsBanner(false);
    engine::HostCall::callStaticVoid(kHostClass, "jniHideBannerAds");
}

bool AdsManager::isVideoReceived() { return engine::HostCall::callStaticBool(kHostClass, "jniIsRewardedVideoReady"); }
