/*
 * Carries calls from C++ to static methods of the host's Java classes and brings the host's
 * answers back to the main loop. A call is packed with a JNI signature built from its argument
 * types and handed to the current receiver; JniHost looks the method up and invokes it. Posted
 * tasks wait in one queue that a scheduler callback empties in order, and that callback is
 * registered only while there is something to run. Text crosses the border as UTF-16, converted
 * here to and from UTF-8.
 */
#include "engine/host_call.h"

#include <deque>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/scheduler.h"

namespace engine {

namespace {

// Not owned; null means that the default recording host receives the calls.
HostReceiver* currentHost = nullptr;

// A posted task and the first frame count at which it may run.
struct Task {
    std::function<void()> run;
    uint64_t dueFrame;
};

// The address of this one queue also serves as the scheduler target, so scheduling and
// unscheduling must both pass it.
std::deque<Task>& tasks() {
    static std::deque<Task> queue;
    return queue;
}

const char* const kDrainKey = "engine.host.mainLoop";

void drain(float);

void ensureDrain() {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // The check keeps several posts in a row from registering the callback more than once.
    if (!scheduler->isScheduled(kDrainKey, &tasks())) scheduler->schedule(drain, &tasks(), 0.0f, false, kDrainKey);
}

void drain(float) {
    const uint64_t frame = Director::getInstance()->getTotalFrames();
    auto& queue = tasks();
    // Looking at the front alone is enough because tasks are appended with the frame count of
    // their posting, so due frames go up along the queue. A task posted by a running task is due
    // one frame later and ends the loop.
    while (!queue.empty() && queue.front().dueFrame <= frame) {
        // Taken out of the queue before it runs, because the task may itself post or call reset,
        // which change the queue.
        Task task = std::move(queue.front());
        queue.pop_front();
        if (task.run) task.run();
    }
    if (queue.empty()) Director::getInstance()->getScheduler()->unschedule(kDrainKey, &tasks());
}

constexpr char32_t kReplacement = 0xFFFD;

// Encodes one code point in 1 to 4 bytes. U+20AC takes the three-byte branch and gives E2 82 AC.
// The callers replace lone surrogates beforehand, as nothing is checked here.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf16ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The low half is then
                // skipped, or it would be read again as a lone surrogate.
                appendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
                ++i;
            } else {
                appendUtf8(out, kReplacement);
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string utf8ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = bytes[i];
        size_t length = 0;
        char32_t c = 0;
        // The smallest code point that needs this length. It refuses overlong forms: E0 80 80
        // decodes to 0, below 0x800.
        char32_t least = 0;
        if (lead < 0x80) {
            length = 1;
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
            least = 0x10000;
        }
        // Length stays 0 for bytes that cannot start a sequence. The bounds test comes before the
        // loop reads any following byte.
        bool valid = length > 0 && i + length <= n;
        for (size_t k = 1; valid && k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) {
                valid = false;
            } else {
                c = (c << 6) | (bytes[i + k] & 0x3F);
            }
        }
        if (valid && (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) valid = false;
        if (!valid) {
            out += static_cast<char16_t>(kReplacement);
            // Only one byte is passed over, so a sequence cut off after E2 82 gives two
            // replacement characters.
            ++i;  // resynchronise on the next byte
            continue;
        }
        if (c >= 0x10000) {
            // The reverse of the pairing above: 0x1F600 leaves 0xF600, which splits into D83D and
            // DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += length;
    }
    return out;
}

}  // namespace

// --- HostValue ------------------------------------------------------------------------------

const char* HostValue::jniType() const {
    switch (kind_) {
        case Kind::Int:
            return "I";
        case Kind::Bool:
            return "Z";
        case Kind::String:
            return "Ljava/lang/String;";
    }
    return "";
}

bool HostValue::operator==(const HostValue& other) const {
    // The kind is compared first, so int 1 and bool true are different values.
    if (kind_ != other.kind_) return false;
    switch (kind_) {
        case Kind::Int:
            return int_ == other.int_;
        case Kind::Bool:
            return bool_ == other.bool_;
        case Kind::String:
            return text_ == other.text_;
    }
    return false;
}

// --- HostCall -------------------------------------------------------------------------------

std::string HostCall::signature(const std::vector<HostValue>& args, HostResult result) {
    std::string text = "(";
    for (const HostValue& arg : args) text += arg.jniType();
    text += ')';
    text += result == HostResult::Bool ? 'Z' : 'V';
    return text;
}

void HostCall::setHost(HostReceiver* host) { currentHost = host; }

HostReceiver* HostCall::getHost() { return currentHost ? currentHost : &defaultHost(); }

RecordingHost& HostCall::defaultHost() {
    static RecordingHost host;
    return host;
}

bool HostCall::dispatch(const std::string& classPath, const std::string& method, std::vector<HostValue> args,
                        HostResult result) {
    HostCallInfo call;
    call.classPath = classPath;
    call.method = method;
    // Must be built before the arguments are moved away on the next line.
    call.signature = signature(args, result);
    call.args = std::move(args);
    call.result = result;
    const bool answer = getHost()->onHostCall(call);
    // A void call reports false whatever the receiver returned.
    return result == HostResult::Bool && answer;
}

void HostCall::postToMainLoop(std::function<void()> task) {
    Director* director = Director::getInstance();
    // Frames are counted as they end: during a frame the count names the frame running.
    const uint64_t due = director->getTotalFrames() + (director->isInFrame() ? 1 : 0);
    tasks().push_back({std::move(task), due});
    ensureDrain();
}

size_t HostCall::pendingMainLoopTasks() { return tasks().size(); }

void HostCall::reset() {
    currentHost = nullptr;
    defaultHost().clear();
    tasks().clear();
    // Uses the director only if there is one; without it no callback can be waiting.
    if (Director* director = Director::peekInstance()) director->getScheduler()->unschedule(kDrainKey, &tasks());
}

std::string HostCall::stringFromJava(JNIEnv* env, jstring text) {
    if (!env || !text) return std::string();
    const jsize length = env->GetStringLength(text);
    if (length <= 0) return std::string();
    // Sized beforehand because GetStringRegion copies into the caller's buffer.
    std::u16string units(static_cast<size_t>(length), u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(&units[0]));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return std::string();
    }
    return utf16ToUtf8(units);
}

jstring HostCall::stringToJava(JNIEnv* env, const std::string& text) {
    if (!env) return nullptr;
    const std::u16string units = utf8ToUtf16(text);
    // NewString takes UTF-16 units; NewStringUTF would expect JNI's modified UTF-8, which encodes
    // NUL and characters above U+FFFF differently. The result is a local reference that the caller
    // has to delete.
    return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
}

// --- JniHost --------------------------------------------------------------------------------

bool JniHost::onHostCall(const HostCallInfo& call) {
    if (!env_) return false;
    jclass type = env_->FindClass(call.classPath.c_str());
    if (!type || env_->ExceptionCheck()) {
        // A pending Java exception would make most later JNI calls invalid, so it is cleared
        // before returning.
        env_->ExceptionClear();
        log("host: no class %s", call.classPath.c_str());
        return false;
    }
    jmethodID method = env_->GetStaticMethodID(type, call.method.c_str(), call.signature.c_str());
    if (!method || env_->ExceptionCheck()) {
        env_->ExceptionClear();
        env_->DeleteLocalRef(type);
        log("host: no method %s.%s%s", call.classPath.c_str(), call.method.c_str(), call.signature.c_str());
        return false;
    }
    std::vector<jvalue> values(call.args.size());
    // Local references made for the arguments, kept so that they can be deleted after the call.
    std::vector<jstring> strings;
    for (size_t i = 0; i < call.args.size(); ++i) {
        const HostValue& arg = call.args[i];
        switch (arg.kind()) {
            case HostValue::Kind::Int:
                values[i].i = arg.asInt();
                break;
            case HostValue::Kind::Bool:
                values[i].z = arg.asBool() ? JNI_TRUE : JNI_FALSE;
                break;
            case HostValue::Kind::String: {
                jstring s = HostCall::stringToJava(env_, arg.asString());
                strings.push_back(s);
                values[i].l = s;
                break;
            }
        }
    }
    const jvalue* argv = values.empty() ? nullptr : values.data();
    bool answer = false;
    if (call.result == HostResult::Bool) {
        answer = env_->CallStaticBooleanMethodA(type, method, argv) == JNI_TRUE;
    } else {
        env_->CallStaticVoidMethodA(type, method, argv);
    }
    if (env_->ExceptionCheck()) {
        env_->ExceptionClear();
        log("host: %s.%s threw", call.classPath.c_str(), call.method.c_str());
        // The value returned by a method that threw has no meaning.
        answer = false;
    }
    // Deleted by hand because local references otherwise last until control returns to Java, and a
    // long-running native loop would pile them up.
    for (jstring s : strings) {
        if (s) env_->DeleteLocalRef(s);
    }
    env_->DeleteLocalRef(type);
    return answer;
}

}  // namespace engine
