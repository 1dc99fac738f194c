// The host's remote configuration answer through the remote bridge: whatever the text, every
// value stays within its range and each request still gets a known ad network.
#include <string>

#include "fuzz/fuzz_target.h"
#include "platform/remote_manager.h"

GLIMWICK_FUZZ_TARGET(remote) {
    fuzz::platform();  // its log lines are dropped
    RemoteManager* remote = RemoteManager::getInstance();
    remote->onInit();
    remote->fetchCallback(RemoteManager::kAdsConfig, std::string(reinterpret_cast<const char*>(data), size));
    auto within = [](int value, int low, int high) { return value >= low && value <= high; };
    if (!within(remote->getAdmobRatio(), RemoteManager::kMinRatio, RemoteManager::kMaxRatio) ||
        !within(remote->getUnityRatio(), RemoteManager::kMinRatio, RemoteManager::kMaxRatio) ||
        !within(remote->getFbRatio(), RemoteManager::kMinRatio, RemoteManager::kMaxRatio)) {
        fuzz::fail("remote", "a ratio out of its range");
    }
    if (!within(remote->getLevelTrigger(), 0, RemoteManager::kMaxLevelTrigger) ||
        !within(remote->getTimesTrigger(), 1, RemoteManager::kMaxTimesTrigger)) {
        fuzz::fail("remote", "a trigger out of its range");
    }
    for (int i = 0; i < 4; ++i) {
        const int network = remote->getAds();
        if (network != RemoteManager::kAdmob && network != RemoteManager::kUnity && network != RemoteManager::kFacebook) {
            fuzz::fail("remote", "an unknown ad network");
        }
    }
    RemoteManager::destroyInstance();
    return 0;
}
