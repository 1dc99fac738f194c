/*
 * Tests calls from C++ to static Java methods and the answers that come back. HostCall derives a
 * JNI signature from the argument types and passes the call to the current host: the recording
 * default, an AnsweringHost, or a JniHost working through a JNIEnv. FakeJava supplies that JNIEnv
 * with its own function table, so no Java virtual machine is needed. Late answers are posted to
 * the main loop and reach an exported native callback when a test advances a frame.
 */
#include "engine/host_call.h"

#include <gtest/gtest.h>
#include <jni.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform_fixture.h"

// The exported callback a bridge would have, and what it did.
std::vector<std::string>& hostTestAnswers() {
    // The callback is a free function with no access to a fixture, so its log is shared.
    // HostCallTest clears it before each test.
    static std::vector<std::string> list;
    return list;
}

// Java finds a native method by this exact name, built from package, class and method, and extern
// "C" keeps C++ from altering it. Here the test host calls it directly.
extern "C" JNIEXPORT void JNICALL Java_org_vantorix_cpp_TestBridge_nativeVideoCallback(JNIEnv* env, jclass,
                                                                                       jstring placement, jint result) {
    hostTestAnswers().push_back(engine::HostCall::stringFromJava(env, placement) + " " + std::to_string(result));
}

namespace enginetest {
namespace {

using engine::HostCall;
using engine::HostCallInfo;
using engine::HostResult;
using engine::HostValue;

// --- a small stand-in for the Java side, built on the real JNI function table -------------

struct FakeString : _jstring {
    // Held as UTF-16 code units, as Java strings are. The base type lets a pointer to this pass as
    // a jstring and be cast back.
    std::u16string text;
};

// A JNIEnv forwards its calls through the table it points to. Entries that the constructor does
// not fill stay null, so code under test that starts using another JNI function needs an entry for
// it here.
struct FakeJava {
    JNINativeInterface_ table{};
    JNIEnv env{};
    // Owns the strings until the FakeJava goes away, so a jstring stays readable even after its
    // local reference is deleted.
    std::vector<std::unique_ptr<FakeString>> strings;
    // Keyed by the slash-separated class path. The address of the object serves as the jclass.
    std::map<std::string, std::unique_ptr<_jclass>> classes;
    std::map<std::string, std::string> methods;  // "class.method" -> signature
    std::vector<std::string> invoked;            // what the "Java" methods received
    bool pendingException = false;
    bool answer = true;
    // Goes up for each class found and string made, and down for each deleted reference, so zero
    // means that they balance.
    int liveLocals = 0;
    // The method found last. record() relies on it because the call entries ignore the method id,
    // so a lookup must come right before its call; with cached ids the calls would be logged under
    // the wrong name.
    std::string lastMethod;

    FakeJava() {
        // The table takes plain function pointers, so these lambdas cannot capture; each finds its
        // FakeJava through the env it is given.
        table.GetStringLength = [](JNIEnv* e, jstring s) { return static_cast<jsize>(self(e)->text(s).size()); };
        table.GetStringRegion = [](JNIEnv* e, jstring s, jsize start, jsize length, jchar* out) {
            const std::u16string& text = self(e)->text(s);
            for (jsize i = 0; i < length; ++i) out[i] = static_cast<jchar>(text[static_cast<size_t>(start + i)]);
        };
        table.NewString = [](JNIEnv* e, const jchar* chars, jsize length) -> jstring {
            return self(e)->make(std::u16string(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(length)));
        };
        table.ExceptionCheck = [](JNIEnv* e) -> jboolean { return self(e)->pendingException ? JNI_TRUE : JNI_FALSE; };
        table.ExceptionClear = [](JNIEnv* e) { self(e)->pendingException = false; };
        table.FindClass = [](JNIEnv* e, const char* name) -> jclass {
            auto it = self(e)->classes.find(name);
            if (it == self(e)->classes.end()) {
                // As in JNI, a failed lookup returns null and leaves an exception pending until
                // someone clears it.
                self(e)->pendingException = true;  // NoClassDefFoundError
                return nullptr;
            }
            ++self(e)->liveLocals;
            return it->second.get();
        };
        table.GetStaticMethodID = [](JNIEnv* e, jclass type, const char* name, const char* sig) -> jmethodID {
            FakeJava* java = self(e);
            // JNI passes the class as a reference and not as a name, so the name is found by
            // comparing addresses. The signature must match exactly, return type included.
            for (const auto& c : java->classes) {
                if (c.second.get() != type) continue;
                auto it = java->methods.find(c.first + "." + name);
                if (it != java->methods.end() && it->second == sig) {
                    java->lastMethod = c.first + "." + name;
                    // Only a non-null token, the same for every method; it is not used to look
                    // anything up.
                    return reinterpret_cast<jmethodID>(&java->lastMethod);
                }
            }
            java->pendingException = true;  // NoSuchMethodError
            return nullptr;
        };
        table.CallStaticVoidMethodA = [](JNIEnv* e, jclass, jmethodID, const jvalue* args) { self(e)->record(args); };
        table.CallStaticBooleanMethodA = [](JNIEnv* e, jclass, jmethodID, const jvalue* args) -> jboolean {
            self(e)->record(args);
            return self(e)->answer ? JNI_TRUE : JNI_FALSE;
        };
        // Only counts. The string or class itself stays owned by this object.
        table.DeleteLocalRef = [](JNIEnv* e, jobject) { --self(e)->liveLocals; };
        env.functions = &table;
        registry()[&env] = this;
    }
    // The registry is static and outlives this object, and a later env could sit at the same
    // address, so the entry must go.
    ~FakeJava() { registry().erase(&env); }

    static std::map<JNIEnv*, FakeJava*>& registry() {
        static std::map<JNIEnv*, FakeJava*> all;
        return all;
    }
    static FakeJava* self(JNIEnv* e) { return registry()[e]; }

    // Counts as a live local like any string made through NewString, even when a test calls it
    // directly.
    jstring make(const std::u16string& text) {
        auto s = std::make_unique<FakeString>();
        s->text = text;
        strings.push_back(std::move(s));
        ++liveLocals;
        return strings.back().get();
    }
    // The cast holds only for strings that came from make().
    const std::u16string& text(jstring s) { return static_cast<FakeString*>(s)->text; }

    void addMethod(const std::string& type, const std::string& method, const std::string& signature) {
        if (!classes.count(type)) classes[type] = std::make_unique<_jclass>();
        methods[type + "." + method] = signature;
    }

    // Reads the arguments the way the Java method's signature says.
    void record(const jvalue* args) {
        const std::string& sig = methods[lastMethod];
        std::string line = lastMethod;
        size_t i = 0;
        for (size_t k = 1; k < sig.size() && sig[k] != ')'; ++k, ++i) {
            if (sig[k] == 'I') line += " " + std::to_string(args[i].i);
            if (sig[k] == 'Z') line += args[i].z ? " true" : " false";
            if (sig[k] == 'L') {
                line += " '" + HostCall::stringFromJava(&env, static_cast<jstring>(args[i].l)) + "'";
                // Jumps to the end of the class name. Otherwise each of its letters would count as
                // an argument and i would run past the array.
                k = sig.find(';', k);
            }
        }
        invoked.push_back(line);
    }
};

// A host that checks what it is asked and answers a frame later through the callback.
class AnsweringHost : public engine::HostReceiver {
public:
    explicit AnsweringHost(FakeJava& java) : java_(java) {}

    bool onHostCall(const HostCallInfo& call) override {
        calls.push_back(call.classPath + "." + call.method + call.signature);
        if (call.classPath == "org/vantorix/cpp/AdsManager" && call.method == "jniShowRewardedVideoAds" &&
            call.signature == "(I)V") {
            FakeJava* java = &java_;
            // Copied out now, because the task runs on a later frame, after this call and its
            // arguments are gone.
            const int network = call.args.at(0).asInt();
            // Captures the FakeJava pointer and the number but not the host, so it is the FakeJava
            // that must still exist when the task runs.
            HostCall::postToMainLoop([java, network] {
                Java_org_vantorix_cpp_TestBridge_nativeVideoCallback(&java->env, nullptr, java->make(u"revive"),
                                                                     network == 0 ? 1 : 0);
            });
        }
        // Only the readiness query is answered with true.
        return call.method == "jniIsRewardedVideoReady";
    }

    std::vector<std::string> calls;

private:
    FakeJava& java_;
};

class HostCallTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        hostTestAnswers().clear();
    }
    FakeJava java_;
};

TEST(HostCallSignature, DerivedFromTheArgumentTypes) {
    EXPECT_EQ(HostCall::signatureOf(HostResult::Void, 3), "(I)V");
    // A bool converts to int and a string literal's pointer converts to bool, so each argument
    // type has to be told apart before such a conversion can pick the wrong letter.
    EXPECT_EQ(HostCall::signatureOf(HostResult::Void, true), "(Z)V");
    EXPECT_EQ(HostCall::signatureOf(HostResult::Void, std::string("sku"), 9, "purchasing"),
              "(Ljava/lang/String;ILjava/lang/String;)V");
    EXPECT_EQ(HostCall::signatureOf(HostResult::Bool), "()Z");
    EXPECT_EQ(HostCall::signatureOf(HostResult::Void), "()V");
    EXPECT_EQ(HostCall::signatureOf(HostResult::Void, 5, "revive", "tier1"),
              "(ILjava/lang/String;Ljava/lang/String;)V");
}

TEST_F(HostCallTest, DefaultHostRecordsTheCallAndAnswersFalse) {
    HostCall::callStaticVoid("org/vantorix/cpp/StatsManager", "jniStatsLevel", 9, 12);
    EXPECT_FALSE(HostCall::callStaticBool("org/vantorix/cpp/AppActivity", "jniCheckAllowIap"));
    const auto& calls = HostCall::defaultHost().calls();
    // Stops the test here on a wrong count, since the indexing below would run past a shorter
    // list.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].classPath, "org/vantorix/cpp/StatsManager");
    EXPECT_EQ(calls[0].method, "jniStatsLevel");
    EXPECT_EQ(calls[0].signature, "(II)V");
    EXPECT_EQ(calls[0].args, (std::vector<HostValue>{9, 12}));
    EXPECT_EQ(calls[1].signature, "()Z");
    EXPECT_EQ(calls[1].result, HostResult::Bool);
}

TEST_F(HostCallTest, TestHostAnswersLaterThroughTheNativeCallbackOnTheMainLoop) {
    AnsweringHost host(java_);
    HostCall::setHost(&host);
    EXPECT_TRUE(HostCall::callStaticBool("org/vantorix/cpp/AdsManager", "jniIsRewardedVideoReady"));
    // Network 0 makes the host post a result of 1, which arrives as "revive 1".
    HostCall::callStaticVoid("org/vantorix/cpp/AdsManager", "jniShowRewardedVideoAds", 0);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"org/vantorix/cpp/AdsManager.jniIsRewardedVideoReady()Z",
                                                    "org/vantorix/cpp/AdsManager.jniShowRewardedVideoAds(I)V"}));
    EXPECT_TRUE(hostTestAnswers().empty()) << "the answer comes on a later frame";
    EXPECT_EQ(HostCall::pendingMainLoopTasks(), 1u);
    frames(1);
    EXPECT_EQ(hostTestAnswers(), (std::vector<std::string>{"revive 1"}));
    EXPECT_EQ(HostCall::pendingMainLoopTasks(), 0u);
    EXPECT_TRUE(HostCall::defaultHost().calls().empty()) << "a registered host takes every call";
    // Null puts the recording default host back, as the next call shows.
    HostCall::setHost(nullptr);
    HostCall::callStaticVoid("org/vantorix/cpp/AdsManager", "jniHideBannerAds");
    EXPECT_EQ(HostCall::defaultHost().calls().size(), 1u);
}

TEST_F(HostCallTest, TasksPostedInsideAFrameRunOnTheNextOneInOrder) {
    std::vector<std::string> ran;
    HostCall::postToMainLoop([&] {
        ran.push_back("first");
        // Posted while the loop is running its tasks, so it waits a frame. Otherwise a task that
        // posts itself again could keep one frame from ever ending.
        HostCall::postToMainLoop([&] { ran.push_back("third"); });
    });
    HostCall::postToMainLoop([&] { ran.push_back("second"); });
    frames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    frames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third"}));
    // Idle frames show that a finished task does not run again.
    frames(3);
    EXPECT_EQ(ran.size(), 3u);
}

TEST_F(HostCallTest, JavaStringsConvertBetweenUtf16AndUtf8) {
    // The last character lies outside the 16-bit range, so it is two code units in Java but must
    // become a single four-byte UTF-8 sequence.
    EXPECT_EQ(HostCall::stringFromJava(&java_.env, java_.make(u"caf\u00e9 \U0001F600")), "caf\u00e9 \U0001F600");
    // 0xD800 opens a surrogate pair, but x cannot close it. Only the half pair is replaced, and
    // the x is kept.
    EXPECT_EQ(HostCall::stringFromJava(&java_.env, java_.make(std::u16string(1, char16_t(0xD800)) + u"x")), "\uFFFDx")
        << "a lone surrogate is replaced";
    EXPECT_EQ(HostCall::stringFromJava(&java_.env, java_.make(u"")), "");
    EXPECT_EQ(HostCall::stringFromJava(&java_.env, nullptr), "");

    // Each byte that is not part of valid UTF-8 becomes its own replacement character. C0 80 is an
    // overlong zero, ED A0 80 encodes a surrogate, and E2 82 lacks its third byte. The literal
    // with \xff is split because a hex escape would otherwise swallow the b as another digit.
    const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"ads_config", u"ads_config"},
        {"\u00e9\U0001F600", u"\u00e9\U0001F600"},
        {"a\xff"
         "b",
         u"a\uFFFDb"},
        {"\xC0\x80", u"\uFFFD\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"\xE2\x82", u"\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        jstring s = HostCall::stringToJava(&java_.env, c.utf8);
        EXPECT_EQ(java_.text(s), c.utf16) << c.utf8;
    }
}

TEST_F(HostCallTest, JniHostCallsTheStaticMethodWithItsSignature) {
    java_.addMethod("org/vantorix/cpp/StatsManager", "jniStatsVideo", "(ILjava/lang/String;Ljava/lang/String;)V");
    java_.addMethod("org/vantorix/cpp/AppActivity", "jniCheckAllowIap", "()Z");
    java_.addMethod("org/vantorix/cpp/AdsManager", "jniHideNativeAds", "(Z)V");
    engine::JniHost host(&java_.env);
    HostCall::setHost(&host);

    // The accented letter checks that text goes through the string conversion both on the way out
    // and when record() reads it.
    HostCall::callStaticVoid("org/vantorix/cpp/StatsManager", "jniStatsVideo", 5, "revive", "t\u00e9");
    EXPECT_TRUE(HostCall::callStaticBool("org/vantorix/cpp/AppActivity", "jniCheckAllowIap"));
    java_.answer = false;
    EXPECT_FALSE(HostCall::callStaticBool("org/vantorix/cpp/AppActivity", "jniCheckAllowIap"));
    HostCall::callStaticVoid("org/vantorix/cpp/AdsManager", "jniHideNativeAds", false);
    EXPECT_EQ(java_.invoked, (std::vector<std::string>{
                                 "org/vantorix/cpp/StatsManager.jniStatsVideo 5 'revive' 't\u00e9'",
                                 "org/vantorix/cpp/AppActivity.jniCheckAllowIap",
                                 "org/vantorix/cpp/AppActivity.jniCheckAllowIap",
                                 "org/vantorix/cpp/AdsManager.jniHideNativeAds false",
                             }));
    EXPECT_EQ(java_.liveLocals, 0) << "every local reference is given back";

    // A class or method the host lacks, or a wrong signature: false, and no exception left.
    EXPECT_FALSE(HostCall::callStaticBool("org/vantorix/cpp/Nowhere", "jniCheckAllowIap"));
    // JNI allows very few calls while an exception is pending, so one left behind would upset the
    // next use of the env.
    EXPECT_FALSE(java_.pendingException);
    // The method is registered as "(Z)V", but a bool call asks for "(Z)Z", so the lookup fails on
    // the return type alone.
    EXPECT_FALSE(HostCall::callStaticBool("org/vantorix/cpp/AdsManager", "jniHideNativeAds", true));
    EXPECT_FALSE(java_.pendingException);
    // Still the four calls from before: the failed lookups never got as far as a call.
    EXPECT_EQ(java_.invoked.size(), 4u);
    // In the wrong-signature case the class had already been found, so its reference must be
    // released on the failure path too.
    EXPECT_EQ(java_.liveLocals, 0);
}

TEST_F(HostCallTest, AJavaExceptionAnswersFalseAndIsCleared) {
    java_.addMethod("org/vantorix/cpp/AppActivity", "jniCheckAllowIap", "()Z");
    // Returns true with an exception pending, so the false expected below can only come from
    // checking the exception before using the result.
    java_.table.CallStaticBooleanMethodA = [](JNIEnv* e, jclass, jmethodID, const jvalue*) -> jboolean {
        FakeJava::self(e)->pendingException = true;
        return JNI_TRUE;
    };
    engine::JniHost host(&java_.env);
    HostCall::setHost(&host);
    EXPECT_FALSE(HostCall::callStaticBool("org/vantorix/cpp/AppActivity", "jniCheckAllowIap"));
    EXPECT_FALSE(java_.pendingException);
}

}  // namespace
}  // namespace enginetest
