#pragma once

#include <map>
#include <string>

namespace engine {

// The app's key/value store (the engine's "user default"). Values are kept as text; typed
// getters answer their default when a value is missing or does not read as that type.
//
// It lives in one file of the writable folder. Writing replaces that file atomically, so a
// crash leaves the previous or the new state. A file that does not parse is reported once,
// kept aside as "<file>.broken", and the store starts empty.
//
// A flush asked for while a frame runs is written when that frame ends: a first start that
// sets and flushes hundreds of keys in one frame writes the file once.
class SettingsStore {
public:
    static constexpr const char* kFileName = "settings.txt";

    static SettingsStore& getInstance();
    // Forgets the loaded state; the next getInstance() reads the file again.
    static void destroyInstance();
    // Where the store lives; by default the writable folder's kFileName. Reloads.
    static void setFilePath(const std::string& path);

    std::string getStringForKey(const std::string& key, const std::string& fallback = std::string()) const;
    int getIntegerForKey(const std::string& key, int fallback = 0) const;
    bool getBoolForKey(const std::string& key, bool fallback = false) const;
    float getFloatForKey(const std::string& key, float fallback = 0.0f) const;
    double getDoubleForKey(const std::string& key, double fallback = 0.0) const;
    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }

    void setStringForKey(const std::string& key, const std::string& value);
    void setIntegerForKey(const std::string& key, int value);
    void setBoolForKey(const std::string& key, bool value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void deleteValueForKey(const std::string& key);

    // Writes the store if anything changed since the last flush; inside a frame, at the end
    // of the frame. False when writing failed (the change stays pending and the next flush
    // tries again; a failed end-of-frame write is logged and retried the next frame).
    bool flush();
    // Writes now, inside a frame or not.
    bool flushNow();
    bool hasPendingFlush() const { return pendingFlush_; }
    // Called by the director when a frame ends.
    static void flushPendingAtFrameEnd();

    const std::string& getFilePath() const { return path_; }
    size_t size() const { return values_.size(); }
    // How many times the file was written.
    size_t writeCount() const { return writes_; }
    // True when the file existed but did not parse.
    bool loadFailed() const { return loadFailed_; }

    // The file format, for tests and tools.
    static std::string serialize(const std::map<std::string, std::string>& values);
    static bool parse(const std::string& text, std::map<std::string, std::string>& values);

private:
    explicit SettingsStore(std::string path);
    void load();
    void set(const std::string& key, std::string value);

    std::string path_;
    std::map<std::string, std::string> values_;
    bool dirty_ = false;
    bool pendingFlush_ = false;
    bool loadFailed_ = false;
    size_t writes_ = 0;
};

}  // namespace engine
