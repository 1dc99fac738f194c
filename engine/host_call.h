#pragma once

#include <jni.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// One argument of a host call: an int, a bool or a string, nothing else.
class HostValue {
public:
    enum class Kind { Int, Bool, String };

    HostValue(int value) : kind_(Kind::Int), int_(value) {}                           // NOLINT: implicit by design
    HostValue(bool value) : kind_(Kind::Bool), bool_(value) {}                        // NOLINT
    HostValue(std::string value) : kind_(Kind::String), text_(std::move(value)) {}    // NOLINT
    HostValue(const char* value) : kind_(Kind::String), text_(value ? value : "") {}  // NOLINT
    // Any other type (long, float, an enum, ...) is refused at compile time.
    template <class T>
    HostValue(T) = delete;

    Kind kind() const { return kind_; }
    int asInt() const { return int_; }
    bool asBool() const { return bool_; }
    const std::string& asString() const { return text_; }
    // The JNI type letter(s) of the argument.
    const char* jniType() const;
    bool operator==(const HostValue& other) const;

private:
    Kind kind_;
    int int_ = 0;
    bool bool_ = false;
    std::string text_;
};

enum class HostResult { Void, Bool };

struct HostCallInfo {
    std::string classPath;  // "org/vantorix/cpp/AdsManager"
    std::string method;
    std::string signature;  // "(ILjava/lang/String;)V"
    std::vector<HostValue> args;
    HostResult result = HostResult::Void;
};

// Receives the host calls. On the device it forwards them to the Java classes; here a test
// or the desktop build registers one.
class HostReceiver {
public:
    virtual ~HostReceiver() = default;
    // The answer of a method with a bool result; ignored for void methods.
    virtual bool onHostCall(const HostCallInfo& call) = 0;
};

// The host of a desktop run: it keeps every call and answers false.
class RecordingHost : public HostReceiver {
public:
    bool onHostCall(const HostCallInfo& call) override {
        calls_.push_back(call);
        return false;
    }
    const std::vector<HostCallInfo>& calls() const { return calls_; }
    void clear() { calls_.clear(); }

private:
    std::vector<HostCallInfo> calls_;
};

// Calls static methods of the host's Java classes. The JNI signature comes from the
// argument types: int "I", bool "Z", string "Ljava/lang/String;", and the result "V" or "Z".
class HostCall {
public:
    template <class... Args>
    static void callStaticVoid(const std::string& classPath, const std::string& method, const Args&... args) {
        dispatch(classPath, method, {HostValue(args)...}, HostResult::Void);
    }
    template <class... Args>
    static bool callStaticBool(const std::string& classPath, const std::string& method, const Args&... args) {
        return dispatch(classPath, method, {HostValue(args)...}, HostResult::Bool);
    }

    static std::string signature(const std::vector<HostValue>& args, HostResult result);
    template <class... Args>
    static std::string signatureOf(HostResult result, const Args&... args) {
        return signature({HostValue(args)...}, result);
    }

    // The receiver of later calls; not owned. Null restores the default recording host.
    static void setHost(HostReceiver* host);
    static HostReceiver* getHost();
    static RecordingHost& defaultHost();

    // Runs the task on the main loop at the next frame (the frame after this one, when called
    // inside a frame), in the order posted. Main thread only: the host is to deliver its
    // answers on that thread.
    static void postToMainLoop(std::function<void()> task);
    static size_t pendingMainLoopTasks();

    // Back to the default host with no calls recorded and no task waiting (for tests).
    static void reset();

    // Java strings are UTF-16; these convert to and from UTF-8 (broken sequences become
    // U+FFFD). A null jstring reads as "".
    static std::string stringFromJava(JNIEnv* env, jstring text);
    static jstring stringToJava(JNIEnv* env, const std::string& text);

private:
    static bool dispatch(const std::string& classPath, const std::string& method, std::vector<HostValue> args,
                         HostResult result);
};

// The receiver on the device: calls the static method through the JNI environment of the
// main thread. A missing class or method, or a Java exception, answers false.
class JniHost : public HostReceiver {
public:
    explicit JniHost(JNIEnv* env) : env_(env) {}
    bool onHostCall(const HostCallInfo& call) override;

private:
    JNIEnv* env_;
};

}  // namespace engine
