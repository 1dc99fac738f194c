#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace engine {

// The app's key/value store (the engine's "user default"). Values are kept as text; typed
// getters answer their default when a value is missing or does not read as that type.
//
// It lives in two files of the writable folder: the whole store ("<file>", a generation of it)
// and a journal beside it ("<file>.journal") to which each flush appends only the keys that
// changed, synced to the disk. The journal names the file it applies to (its generation and a
// digest of its bytes, or no file at all). The load reads the file and replays the journal; when
// the journal outgrows the file it is folded into a new generation of the file, written
// atomically. A crash at any moment leaves the store as it was before the flush or after it,
// never in between.
//
// Only a missing file is a first start. A file that does not parse or cannot be read is reported
// once and kept aside as "<file>.broken" (its journal as "<file>.journal.broken"), and the store
// starts empty, as a store without a file, which is what its next load finds. A journal that
// does not belong to the file beside it (or cannot be read) is reported and kept aside as
// "<file>.journal.broken"; it is never applied to another file. When something cannot be moved
// aside the store refuses to write, so that it is never written over.
//
// A flush asked for while a frame runs is written when that frame ends: a first start that
// sets and flushes hundreds of keys in one frame writes once. A write that fails stays pending
// and is tried again at the end of every frame and at every flush.
class SettingsStore {
public:
    static constexpr const char* kFileName = "settings.txt";
    // The journal is folded once it is larger than the file, and not before this size.
    static constexpr size_t kJournalFloor = 64 * 1024;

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

    // Writes what changed since the last write. Outside a frame the answer is whether it reached
    // the disk. Inside a frame the write waits for the frame's end and the answer is false only
    // while an earlier write is failing; isSaved() tells when everything has reached the disk.
    bool flush();
    // Writes now, inside a frame or not; false when writing failed (the change stays pending).
    bool flushNow();
    // A write waits for the end of the frame (or is retried there after a failure).
    bool hasPendingFlush() const { return pendingFlush_; }
    // Everything set has reached the disk.
    bool isSaved() const { return changed_.empty() && !mustFold_; }
    // Called by the director when a frame ends.
    static void flushPendingAtFrameEnd();

    const std::string& getFilePath() const { return path_; }
    std::string getJournalPath() const { return path_ + ".journal"; }
    size_t size() const { return values_.size(); }
    // How many times the store was written (journal appends and folds).
    size_t writeCount() const { return writes_; }
    // How many of those rewrote the whole file.
    size_t foldCount() const { return folds_; }
    // True when the file existed but did not parse or could not be read (or its journal could not
    // be read).
    bool loadFailed() const { return loadFailed_; }
    // True when the load kept a journal aside: it could not be read, or it did not belong to the
    // file beside it.
    bool journalKeptAside() const { return journalKeptAside_; }
    // What the store holds now.
    const std::map<std::string, std::string>& entries() const { return values_; }
    // Test seam: fold once the journal passes this many bytes (kJournalFloor or the file's size
    // by default; 0 goes back to that).
    void setJournalLimit(size_t bytes) { journalLimit_ = bytes; }

    // The file a journal applies to: a generation of the file, with a digest of its bytes, or
    // no file at all (generation 0).
    struct JournalBase {
        uint64_t generation = 0;
        bool hasFile = false;
        uint64_t digest = 0;
        // The file of these bytes, which parse as that generation.
        static JournalBase ofFile(const std::string& text, uint64_t generation);
    };
    // How a journal's header stands to a file.
    enum class JournalFit {
        Belongs,      // it was written against that file (or no file): its records apply
        Unfinished,   // its first write was cut short before its header was whole: nothing in it
        OlderThanFile,  // a generation before the file's: a fold left it behind
        Foreign,      // another file's, or not a journal at all
    };
    static JournalFit fitOf(const std::string& journal, const JournalBase& base);

    // The file format, for tests and tools. A file of generation 0 has no generation on its
    // closing line.
    static std::string serialize(const std::map<std::string, std::string>& values, uint64_t generation = 0);
    static bool parse(const std::string& text, std::map<std::string, std::string>& values);
    static bool parse(const std::string& text, std::map<std::string, std::string>& values, uint64_t& generation);
    // What the files at `path` hold, as a load reads them but without touching them; false when
    // the file or its journal is broken or cannot be read, or the journal is another file's (the
    // values are then the file's alone).
    static bool readFiles(const std::string& path, std::map<std::string, std::string>& values);
    // Replays a journal over the values of the file it belongs to: applies its whole records in
    // order and stops at the first that is cut short or damaged. Answers the bytes that were
    // sound (0 for a journal that does not belong to that file, which applies to nothing).
    static size_t replayJournal(const std::string& text, const JournalBase& base,
                                std::map<std::string, std::string>& values);

private:
    explicit SettingsStore(std::string path);
    void load();
    void setAside(const std::string& file, const char* why);
    void set(const std::string& key, std::string value);
    bool append();
    bool fold();
    size_t journalLimit() const;

    std::string path_;
    std::map<std::string, std::string> values_;
    // Keys set or deleted since the last write.
    std::set<std::string> changed_;
    // The file the journal applies to.
    JournalBase base_;
    size_t fileBytes_ = 0;
    size_t journalBytes_ = 0;
    size_t journalLimit_ = 0;
    // The next write rewrites the whole file (a fold whose outcome is unknown, or a journal that
    // cannot be trusted).
    bool mustFold_ = false;
    bool pendingFlush_ = false;
    bool loadFailed_ = false;
    bool journalKeptAside_ = false;
    // A file that could not be moved aside: it is never written over.
    bool writeRefused_ = false;
    bool failing_ = false;
    size_t writes_ = 0;
    size_t folds_ = 0;
};

}  // namespace engine
