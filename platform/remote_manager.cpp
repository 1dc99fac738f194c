/*
 * Keeps the ad settings in one lazily created instance and picks a network for each ad request
 * with a single random roll. A request to the host returns through the JNI entry at the end, which
 * copies the answer into strings and posts it to fetchCallback. There the kMembers table decides
 * which values are accepted, one member at a time. getAds reads the three ratios as they stand at
 * that moment, so an answer affects the next roll and nothing earlier.
 */
#include "platform/remote_manager.h"

#include <jni.h>
#include <rapidjson/document.h>

#include <cstdlib>
#include <new>

#include "engine/host_call.h"
#include "engine/log.h"
#include "platform/host_inbox.h"

namespace {
RemoteManager* gRemote = nullptr;

// Ties a JSON name to its inclusive range and its accessors, so that one loop checks every setting
// and a new one needs only a new row. The getter serves the log messages.
struct Member {
    const char* name;
    int low;
    int high;
    int (RemoteManager::*get)() const;
    void (RemoteManager::*set)(int);
};

// In the order the answer is read.
const Member kMembers[] = {
    {"admob_ratio", RemoteManager::kMinRatio, RemoteManager::kMaxRatio, &RemoteManager::getAdmobRatio,
     &RemoteManager::setAdmobRatio},
    {"unity_ratio", RemoteManager::kMinRatio, RemoteManager::kMaxRatio, &RemoteManager::getUnityRatio,
     &RemoteManager::setUnityRatio},
    {"fb_ratio", RemoteManager::kMinRatio, RemoteManager::kMaxRatio, &RemoteManager::getFbRatio,
     &RemoteManager::setFbRatio},
    {"level_trigger", 0, RemoteManager::kMaxLevelTrigger, &RemoteManager::getLevelTrigger,
     &RemoteManager::setLevelTrigger},
    {"times_trigger", 1, RemoteManager::kMaxTimesTrigger, &RemoteManager::getTimesTrigger,
     &RemoteManager::setTimesTrigger},
};
}  // namespace

// The nothrow new yields null when memory runs out, hence the test at the JNI entry.
RemoteManager* RemoteManager::getInstance() {
    if (!gRemote) gRemote = new (std::nothrow) RemoteManager();
    return gRemote;
}

void RemoteManager::destroyInstance() {
    delete gRemote;
    gRemote = nullptr;
}

void RemoteManager::onInit() {
    levelTrigger_ = kDefaultLevelTrigger;
    timesTrigger_ = kDefaultTimesTrigger;
    admobRatio_ = kDefaultAdmobRatio;
    unityRatio_ = kDefaultUnityRatio;
    fbRatio_ = kDefaultFbRatio;
}

void RemoteManager::fetchRemoteConfig(const std::string& key) {
    engine::HostCall::callStaticVoid(kHostClass, "jniFetchRemoteConfig", key);
}

void RemoteManager::fetchCallback(const std::string& /*key*/, const std::string& json) {
    if (json.size() > kMaxAnswerBytes) {
        engine::log("remote: the configuration is too long (%zu bytes, at most %zu); the values stay", json.size(),
                    kMaxAnswerBytes);
        return;
    }
    rapidjson::Document doc;
    // Iterative: however deep the text nests, the parse does not grow the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        engine::log("remote: the configuration does not parse; the values stay");
        return;
    }
    // Each member stands alone: {"admob_ratio": 150, "fb_ratio": 20} keeps the old AdMob ratio and
    // still sets Facebook's to 20.
    for (const Member& member : kMembers) {
        auto it = doc.FindMember(member.name);
        if (it == doc.MemberEnd()) continue;
        // GetInt requires this test; 50.0, "50" and numbers beyond 32 bits all fail it.
        if (!it->value.IsInt()) {
            engine::log("remote: %s is not an integer; it stays %d", member.name, (this->*member.get)());
            continue;
        }
        const int value = it->value.GetInt();
        if (value < member.low || value > member.high) {
            engine::log("remote: %s %d is out of range; it stays %d", member.name, value, (this->*member.get)());
            continue;
        }
        (this->*member.set)(value);
    }
}

int RemoteManager::rollPercent() {
    // rand gives 31 bits here; scaling in double keeps the top at 99.
    const double draw = static_cast<double>(static_cast<unsigned>(std::rand()) & 0x7FFFFFFFu);
    // A draw of 1073741824, half the range, gives 50; the largest, 2147483647, gives 99.99… and is
    // cut to 99.
    const int roll = static_cast<int>(draw * 100.0 / 2147483648.0);
    return roll < 0 ? 0 : (roll > 99 ? 99 : roll);
}

// One roll is tested against all the thresholds, so they overlap instead of adding up. With the
// defaults 50, 100 and 100, rolls 0 to 50 give AdMob and 51 to 99 Facebook; Unity gets a turn only
// once Facebook's ratio drops below 99.
int RemoteManager::getAds() {
    const int roll = rollPercent();
    if (admobRatio_ >= roll) return kAdmob;
    if (fbRatio_ >= roll) return kFacebook;
    if (unityRatio_ >= roll) return kUnity;
    return kAdmob;
}

// The host's answer comes to the main loop; the values change at the next frame.
extern "C" JNIEXPORT void JNICALL Java_org_vantorix_cpp_RemoteManager_nativeFetchCallback(JNIEnv* env, jclass,
                                                                                          jstring key, jstring value) {
    // The Java references and env are valid only during this call, so the posted function carries
    // copies.
    std::string k = engine::HostCall::stringFromJava(env, key);
    std::string v = engine::HostCall::stringFromJava(env, value);
    HostInbox::post([k = std::move(k), v = std::move(v)] {
        if (RemoteManager* remote = RemoteManager::getInstance()) remote->fetchCallback(k, v);
    });
}
