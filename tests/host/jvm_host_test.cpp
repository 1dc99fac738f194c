// The service bridges against a real JVM: the host's classes are small Java stand-ins (see
// tests/host/java), every host call resolves by class, name and signature through the JNI host,
// and the stand-ins answer through the exported native callbacks as the phone's host does.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/clock.h"
#include "engine/host_call.h"
#include "platform/ads_manager.h"
#include "platform/bridge_screens.h"
#include "platform/iap_manager.h"
#include "platform/remote_manager.h"
#include "platform/social_manager.h"
#include "platform/stats_manager.h"
#include "game/game_types.h"
#include "tests/support/app_fixture.h"

namespace quorvane::test {
namespace {

// The JVM of this process: one per process, started on first use, never destroyed.
struct Jvm {
    JavaVM* vm = nullptr;
    // A JNIEnv is valid only on the thread it was made for, here the one that first calls jvm();
    // the tests use it from that same thread.
    JNIEnv* env = nullptr;
    bool noJdk = false;  // the build found no JDK: the only reason to skip
    std::string error;   // why there is none, or why its classes do not bind
};

// One row of the binding table. The type and method spell the exported C symbol, while the method
// and signature must match a native declaration in the Java class exactly.
struct Native {
    const char* type;  // simple class name under org/vantorix/cpp
    const char* method;
    const char* signature;
};

// Every native method the host's classes declare, bound to the game's exported callback of the
// same JNI name.
const Native kNatives[] = {
    {"AdsManager", "nativeVideoCallback", "(I)V"},
    {"AdsManager", "nativeInterstitialCallback", "(I)V"},
    {"AdsManager", "nativeUpdateBanner", "()V"},
    {"AdsManager", "nativeUpdateNative", "()V"},
    {"IapManager", "nativePurchaseCallback", "(Ljava/lang/String;ILjava/lang/String;)V"},
    {"IapManager", "nativeMissPurchaseCallback", "(Ljava/lang/String;)V"},
    {"RemoteManager", "nativeFetchCallback", "(Ljava/lang/String;Ljava/lang/String;)V"},
    {"SocialManager", "nativeLoginCallback", "(I)V"},
    {"AppActivity", "jniEnd", "()V"},
};

// Binds the rows in order and stops at the first that fails, returning a sentence that names it;
// an empty string means every row is bound. Registering explicitly means the Java classes need not
// load a library to find these functions.
std::string bindNatives(JNIEnv* env) {
    for (const Native& n : kNatives) {
        const std::string type = std::string("org/vantorix/cpp/") + n.type;
        // The plain JNI name, for example Java_org_vantorix_cpp_AdsManager_nativeVideoCallback.
        // JNI escapes an underscore inside a name as _1; no name in the table has one, so joining
        // the parts is enough.
        const std::string symbol = std::string("Java_org_vantorix_cpp_") + n.type + "_" + n.method;
        // Searches the symbols already loaded in this process, so the callbacks must be visible in
        // its dynamic symbol table and not merely linked in.
        void* function = ::dlsym(RTLD_DEFAULT, symbol.c_str());
        if (!function) return "the game exports no " + symbol;
        jclass cls = env->FindClass(type.c_str());
        if (!cls) {
            // A failed lookup leaves a Java exception pending, and few JNI calls are legal until
            // it is cleared. The environment outlives this failure, so it is handed back without
            // one.
            env->ExceptionClear();
            return "no Java class " + type;
        }
        JNINativeMethod method{const_cast<char*>(n.method), const_cast<char*>(n.signature), function};
        const jint bound = env->RegisterNatives(cls, &method, 1);
        env->DeleteLocalRef(cls);
        // RegisterNatives fails when the class has no native method of this name and signature,
        // which is how a changed parameter list on either side shows up.
        if (bound != JNI_OK) {
            env->ExceptionClear();
            return "no native " + type + "." + n.method + n.signature + " in Java";
        }
    }
    return std::string();
}

// The static is initialised once, so a failed start is kept as well: later tests read the same
// error and do not try again. The outcomes are told apart by the fields: noJdk set, env null with
// an error, env set with a binding error, or env set and error empty.
Jvm& jvm() {
    static Jvm instance = [] {
        Jvm j;
        const std::string classes = GLIMWICK_JAVA_CLASSES;
        if (classes.empty()) {
            j.noJdk = true;
            j.error = "no JDK with javac was found when this was built, so there are no Java stand-ins to run";
            return j;
        }
        // The option below keeps a bare pointer into this string, so it has to live until
        // JNI_CreateJavaVM returns.
        std::string classPath = "-Djava.class.path=" + classes;
        // -Xrs keeps the JVM from taking over signals such as SIGINT and SIGTERM. The others hold
        // it to a 64 MB heap, the single-threaded collector and the first compiler tier, which
        // suits a short-lived process.
        JavaVMOption options[] = {
            {const_cast<char*>(classPath.c_str()), nullptr},
            {const_cast<char*>("-Xrs"), nullptr},
            {const_cast<char*>("-Xmx64m"), nullptr},
            {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
            {const_cast<char*>("-XX:TieredStopAtLevel=1"), nullptr},
        };
        JavaVMInitArgs args;
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(sizeof(options) / sizeof(options[0]));
        args.options = options;
        // An option the JVM does not know makes its creation fail instead of being dropped
        // silently.
        args.ignoreUnrecognized = JNI_FALSE;
        if (JNI_CreateJavaVM(&j.vm, reinterpret_cast<void**>(&j.env), &args) != JNI_OK) {
            j.error = "JNI_CreateJavaVM failed";
            j.env = nullptr;
            return j;
        }
        j.error = bindNatives(j.env);
        return j;
    }();
    return instance;
}

// The JNI host the game uses on the phone, with a check in front: a call whose Java method
// does not exist is kept by class, name and signature, so the test names it.
class CheckedJniHost : public engine::HostReceiver {
public:
    // Both the check and the real host work on the same environment, so an exception left by one
    // would disturb the other.
    explicit CheckedJniHost(JNIEnv* env) : env_(env), host_(env) {}

    // Looks the call up first, then forwards it whatever the outcome, so the game gets the answer
    // of the real JNI host. The lookup covers static methods only, the kind the bridges call.
    bool onHostCall(const engine::HostCallInfo& call) override {
        // For example org/vantorix/cpp/AdsManager.jniHideBannerAds()V. Because the signature is
        // part of the key, an overload with other parameters counts as a different method.
        const std::string name = call.classPath + "." + call.method + call.signature;
        jclass cls = env_->FindClass(call.classPath.c_str());
        if (!cls) {
            env_->ExceptionClear();
            missing.push_back(name + " (no class)");
        } else {
            if (!env_->GetStaticMethodID(cls, call.method.c_str(), call.signature.c_str())) {
                env_->ExceptionClear();
                missing.push_back(name);
            } else {
                resolved.insert(name);
            }
            // Local references made from native code are not released by a returning Java frame
            // here, so they would pile up over the run if they were not deleted.
            env_->DeleteLocalRef(cls);
        }
        return host_.onHostCall(call);
    }

    // A list in call order that keeps repeats, whereas resolved is a set and holds a method once
    // however often it is called. A test that provokes a miss must empty this list before
    // TearDown.
    std::vector<std::string> missing;
    std::set<std::string> resolved;

private:
    JNIEnv* env_;
    engine::JniHost host_;
};

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\n  " + line;
    return text;
}

class RealJvm : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The skip leaves SetUp before env and host are set. TearDown still runs, which is why it
        // tests both for null.
        if (jvm().noJdk) GTEST_SKIP() << "No JVM for this test: " << jvm().error;
        // With a JDK, a JVM that does not start or a native that does not bind is a failure of
        // the host's interface, never a reason to skip.
        ASSERT_NE(jvm().env, nullptr) << jvm().error;
        // Checked after env, since a live JVM whose natives failed to bind has an environment and
        // an error at once.
        ASSERT_TRUE(jvm().error.empty()) << jvm().error;
        env = jvm().env;
        host = std::make_unique<CheckedJniHost>(env);
        // Installed before boot() so that the calls of start-up are checked and logged too. The
        // fixture keeps ownership of the host.
        engine::HostCall::setHost(host.get());
        BridgeScreens::setListener([this](const BridgeScreens::Shown& s) { shown.push_back(s); });
        boot();  // start-up already talks to the host: the banner goes down
        loadSaveState();
        stepFrames(1);
        // Reading the log also empties it, so each test body starts with a log of its own calls
        // only.
        startLog = javaLog();
    }

    void TearDown() override {
        // Checked here so that every test fails on an unresolved call, whatever it set out to
        // prove.
        if (host) {
            EXPECT_TRUE(host->missing.empty()) << "host methods that Java lacks:" << joined(host->missing);
        }
        if (env) {
            EXPECT_FALSE(env->ExceptionCheck());
            // The environment is shared by all tests of the process; a pending exception would
            // otherwise carry over into the next one.
            env->ExceptionClear();
        }
        AppFixture::TearDown();
    }

    // What the stand-ins were asked since the last call.
    std::string javaLog() {
        jclass log = env->FindClass("org/vantorix/cpp/HostLog");
        if (!log) {
            env->ExceptionClear();
            return "<no HostLog>";
        }
        jmethodID take = env->GetStaticMethodID(log, "take", "()Ljava/lang/String;");
        auto text = static_cast<jstring>(env->CallStaticObjectMethod(log, take));
        std::string out = engine::HostCall::stringFromJava(env, text);
        if (text) env->DeleteLocalRef(text);
        env->DeleteLocalRef(log);
        return out;
    }
    // Stands for an event that begins on the Java side. The assertions are fatal only to this
    // helper: the calling test goes on after a failure here.
    void callJava(const char* type, const char* method, const char* signature, const std::string& argument) {
        jclass cls = env->FindClass((std::string("org/vantorix/cpp/") + type).c_str());
        ASSERT_NE(cls, nullptr) << type;
        jmethodID id = env->GetStaticMethodID(cls, method, signature);
        ASSERT_NE(id, nullptr) << method << signature;
        jstring text = engine::HostCall::stringToJava(env, argument);
        // The JVM reads as many variadic arguments as the signature names, so with "()V" the text
        // is passed but not read.
        env->CallStaticVoidMethod(cls, id, text);
        ASSERT_FALSE(env->ExceptionCheck());
        env->DeleteLocalRef(text);
        env->DeleteLocalRef(cls);
    }
    StorageData* storage() { return StorageData::getInstance(); }

    // Stays null until the JVM has started and its natives are bound.
    JNIEnv* env = nullptr;
    std::unique_ptr<CheckedJniHost> host;
    std::string startLog;  // what start-up asked of the host
    std::vector<BridgeScreens::Shown> shown;
};

TEST_F(RealJvm, EveryHostMethodOfTheBridgesResolvesInJava) {
    storage()->getPlayer()->level = 12;  // interstitials and banners may show
    AdsManager* ads = AdsManager::getInstance();
    ads->showRewardedVideo("heart", nullptr);
    ads->showInterstitialAds(1, nullptr);
    ads->showBannerAds();
    ads->hideBannerAds();
    ads->hideNativeAds(true);
    EXPECT_TRUE(ads->isVideoReceived());
    IapManager::getInstance()->onPay("Gold200", nullptr);
    IapManager::getInstance()->checkAllowIap();
    EXPECT_TRUE(IapManager::getInstance()->isAllowIap());
    RemoteManager::getInstance()->fetchRemoteConfig("ads_config");
    SocialManager::getInstance()->onLogin(nullptr);
    EXPECT_TRUE(SocialManager::getInstance()->isLogin());
    StatsManager& stats = *StatsManager::getInstance();
    GameInfo info;
    zone::Flower flower;
    stats.statsLevelState(1, 12);
    stats.statsGameInfo(12, info);
    stats.statsFlower(flower);
    // The bridges differ in what they add: this text travels alone, while statsIap and statsVideo
    // below each reach Java with one more string than they are given here.
    stats.statsDay("{}");
    stats.statsFirstPay(12);
    stats.statsIap("Gold200", 9, "purchasing");
    stats.statsDaily(2);
    stats.statsMoreGame("tag");
    stats.statsRate(1);
    stats.statsVideo(5, "heart");
    stats.statsOnline(1);
    // Reaches Java under a different name, jniStatsGameLevel.
    stats.statsCommonLevel(1);
    stats.statsUserLv(1);
    stats.statsBox(1, 2);
    stats.statsUnlockEquip("FireBall", 1);
    stats.statsWish("wish");
    step(0.5f);  // the answers act on the main loop and report in turn

    const std::string ads_ = "org/vantorix/cpp/AdsManager.";
    const std::string stats_ = "org/vantorix/cpp/StatsManager.";
    // Compared for equality, so a host method that is newly called fails the test just as one that
    // is no longer called does. Calls made during start-up are in the set as well.
    const std::set<std::string> expected = {
        ads_ + "jniShowRewardedVideoAds(I)V",
        ads_ + "jniShowInterstitialAds(I)V",
        ads_ + "jniShowBannerAds()V",
        ads_ + "jniHideBannerAds()V",
        ads_ + "jniHideNativeAds(Z)V",
        ads_ + "jniIsRewardedVideoReady()Z",
        "org/vantorix/cpp/IapManager.jniOnPay(Ljava/lang/String;)V",
        "org/vantorix/cpp/AppActivity.jniCheckAllowIap()Z",
        "org/vantorix/cpp/RemoteManager.jniFetchRemoteConfig(Ljava/lang/String;)V",
        "org/vantorix/cpp/SocialManager.jniLogin()V",
        "org/vantorix/cpp/SocialManager.jniIsLogin()Z",
        stats_ + "jniStatsLevelState(II)V",
        stats_ + "jniStatsGameInfo(IIIIIIII)V",
        stats_ + "jniStatsFlower(II)V",
        stats_ + "jniStatsDay(Ljava/lang/String;)V",
        stats_ + "jniStatsFirstPay(I)V",
        stats_ + "jniStatsIap(Ljava/lang/String;ILjava/lang/String;Ljava/lang/String;)V",
        stats_ + "jniStatsDaily(I)V",
        stats_ + "jniStatsMoreGame(Ljava/lang/String;)V",
        stats_ + "jniStatsRate(I)V",
        stats_ + "jniStatsVideo(ILjava/lang/String;Ljava/lang/String;)V",
        stats_ + "jniStatsOnline(I)V",
        stats_ + "jniStatsGameLevel(I)V",
        stats_ + "jniStatsUserLv(I)V",
        stats_ + "jniStatsBox(II)V",
        stats_ + "jniStatsUnlockEquip(Ljava/lang/String;I)V",
        stats_ + "jniStatsWish(Ljava/lang/String;)V",
    };
    EXPECT_EQ(host->resolved, expected);
    const std::string log = javaLog();
    EXPECT_NE(log.find("AdsManager.jniShowRewardedVideoAds("), std::string::npos) << log;
    // The store's identifier is derived from the item name: Gold200 becomes
    // org.vantorix.glimwick.gold200, with a prefix and in lower case.
    EXPECT_NE(log.find("IapManager.jniOnPay(org.vantorix.glimwick.gold200)"), std::string::npos) << log;
    EXPECT_NE(log.find("StatsManager.jniStatsGameInfo(12,"), std::string::npos) << log;
}

// An exact match, so any further host call logged during start-up fails here.
TEST_F(RealJvm, StartUpTakesTheBannerDown) { EXPECT_EQ(startLog, "AdsManager.jniHideBannerAds()\n"); }

TEST_F(RealJvm, ACallJavaLacksIsNamedWithItsSignature) {
    // Java has this method with an int parameter. Passing a string makes the signature
    // (Ljava/lang/String;)V, so the class is found but the method is not.
    engine::HostCall::callStaticVoid(AdsManager::kHostClass, "jniShowRewardedVideoAds", "revive");
    // The class itself is absent, and the caller gets false.
    EXPECT_FALSE(engine::HostCall::callStaticBool("org/vantorix/cpp/NoSuchManager", "jniReady"));
    ASSERT_EQ(host->missing.size(), 2u);
    EXPECT_EQ(host->missing[0], "org/vantorix/cpp/AdsManager.jniShowRewardedVideoAds(Ljava/lang/String;)V");
    EXPECT_EQ(host->missing[1], "org/vantorix/cpp/NoSuchManager.jniReady()Z (no class)");
    EXPECT_FALSE(env->ExceptionCheck()) << "the JNI host clears what the lookups threw";
    // Both misses were intended; left in the list they would fail TearDown.
    host->missing.clear();
}

TEST_F(RealJvm, ARewardedVideoIsGranted) {
    std::vector<int> heard;
    storage()->getPlayer()->attr = 3;
    AdsManager::getInstance()->setReviveAmount(2);
    AdsManager::getInstance()->showRewardedVideo("revive", [&heard](int r) { heard.push_back(r); });
    // The stand-in answered inside the call; the answer waits for the main loop.
    EXPECT_TRUE(heard.empty());
    const std::string request = javaLog();
    // Position 0 means the log begins with these two lines: the event with code 5 is reported
    // before the video is requested.
    EXPECT_EQ(request.find("StatsManager.jniStatsVideo(5,revive,mid)\nAdsManager.jniShowRewardedVideoAds("), 0u)
        << request;
    stepFrames(1);
    EXPECT_EQ(heard, std::vector<int>{1});
    // The grant takes the revive amount from 2 to 0, and the report that follows carries 1, the
    // same result the callback heard.
    EXPECT_EQ(AdsManager::getInstance()->getReviveAmount(), 0);
    EXPECT_EQ(javaLog(), "StatsManager.jniStatsVideo(1,revive,mid)\n");
}

TEST_F(RealJvm, APurchaseIsGrantedAndSaved) {
    std::vector<int> heard;
    // Read before buying, so the checks below hold for any starting amount.
    const int gold = storage()->getItemAmount(Gold);
    IapManager::getInstance()->onPay("Gold500", [&heard](int r) { heard.push_back(r); });
    EXPECT_NE(javaLog().find("IapManager.jniOnPay(org.vantorix.glimwick.gold500)"), std::string::npos);
    stepFrames(1);
    EXPECT_EQ(storage()->getItemAmount(Gold), gold + 500);
    // The new amount must also be in the stored settings, not just in memory.
    EXPECT_NE(settings().getStringForKey("Gold").find(std::to_string(gold + 500)), std::string::npos);
    EXPECT_TRUE(storage()->isNoAds());
    const std::string log = javaLog();
    EXPECT_NE(log.find("StatsManager.jniStatsFirstPay("), std::string::npos) << log;
    // The store's message arrives as the host wrote it, non-ASCII and all.
    const std::string message = "Danke f\xc3\xbcr deinen Kauf \xe2\x9d\xa4 \xf0\x9f\x98\xba";
    EXPECT_NE(log.find("StatsManager.jniStatsIap(Gold500,1," + message), std::string::npos) << log;
    step(0.2f);
    EXPECT_EQ(heard, std::vector<int>{1});
    bool messageShown = false;
    for (const auto& s : shown) messageShown |= s.kind == BridgeScreens::Kind::Request && s.text == message;
    EXPECT_TRUE(messageShown);

    // A purchase of an earlier run that was never delivered.
    callJava("IapManager", "restore", "(Ljava/lang/String;)V", "org.vantorix.glimwick.gold1000");
    stepFrames(1);
    EXPECT_EQ(storage()->getItemAmount(Gold), gold + 1500);
}

TEST_F(RealJvm, ARemoteConfigurationArrives) {
    RemoteManager* remote = RemoteManager::getInstance();
    remote->fetchRemoteConfig("ads_config");
    // Still the value from before the fetch; it becomes 3 only once a frame has run.
    EXPECT_EQ(remote->getTimesTrigger(), 1) << "acts on the main loop";
    stepFrames(1);
    EXPECT_EQ(remote->getTimesTrigger(), 3);
    EXPECT_EQ(remote->getLevelTrigger(), 8);
    EXPECT_EQ(remote->getFbRatio(), 70);
    EXPECT_EQ(remote->getAdmobRatio(), 50);
}

TEST_F(RealJvm, ARatingAnswerAndALoginArrive) {
    storage()->getPlayer()->level = 40;
    storage()->getPlayer()->day = 2;
    storage()->getItem(Gold)->amount = 100;
    std::vector<int> rated;
    SocialManager::getInstance()->rateGame(true, [&rated](int r) { rated.push_back(r); });
    toBackground();
    // The clock moves between leaving and returning, so the game finds itself 45 later than when
    // it left. The rating callback then hears 11 without the test stepping a frame.
    engine::WallClock::setFixed(kNow + 45);
    toForeground();
    EXPECT_EQ(rated, std::vector<int>{11});
    EXPECT_NE(javaLog().find("StatsManager.jniStatsRate(11)"), std::string::npos);

    std::vector<int> logins;
    SocialManager::getInstance()->onLogin([&logins](int r) { logins.push_back(r); });
    // Unlike the rating, the login answer needs a frame: the callback has heard nothing until
    // stepFrames runs.
    EXPECT_TRUE(logins.empty());
    stepFrames(1);
    EXPECT_EQ(logins, std::vector<int>{1});
}

TEST_F(RealJvm, TheHostsOwnRefreshesReachTheBanner) {
    storage()->getPlayer()->level = 12;
    AdsManager::getInstance()->setIsBanner(true);
    // Discards what the set-up lines logged, so that the calls found below come from the refresh.
    javaLog();
    callJava("AdsManager", "refresh", "()V", "");
    stepFrames(1);
    const std::string log = javaLog();
    // The refresh goes from Java into the game and back: one frame later the game has asked Java
    // to show the banner and sent false to jniHideNativeAds.
    EXPECT_NE(log.find("AdsManager.jniShowBannerAds()"), std::string::npos) << log;
    EXPECT_NE(log.find("AdsManager.jniHideNativeAds(false)"), std::string::npos) << log;
}

}  // namespace
}  // namespace quorvane::test
