/*
 * Loads, changes and saves a key/value store that sits behind one process-wide pointer, next to
 * the path it is built from. Building the store runs the load, which parses the file and then
 * replays the journal over the same map if its header fits. Setters change only the map and note
 * the key; a flush turns the noted keys into one journal record, or rewrites the whole file when
 * the journal grows too large or an earlier rewrite failed. The noted keys are cleared only after
 * a write succeeds.
 */
#include "engine/settings_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {

namespace {

constexpr const char* kHeader = "glimwick-settings 1";
// "glimwick-journal 2 <generation> <digest of the file's bytes, or - for no file>"; journals of
// version 1 name only the generation.
constexpr const char* kJournalStart = "glimwick-journal ";

// FNV-1a over a record's lines: a record whose bytes were not all written does not match.
uint64_t checksum(const char* data, size_t size) {
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) {
        // The cast keeps bytes of 0x80 and above from being sign-extended where char is signed, so
        // the same bytes give the same sum on every platform.
        hash ^= static_cast<unsigned char>(data[i]);
        hash *= 1099511628211ull;
    }
    // The sum goes to the disk, both as the file's digest in a journal header and as the check in
    // a commit line. Changing how it is computed makes journals already written stop matching.
    return hash;
}

// Null before the first use and after a reset. As a function's own static, the pointer is made at
// the first call, whatever the order in which other files' statics start.
std::unique_ptr<SettingsStore>& slot() {
    static std::unique_ptr<SettingsStore> store;
    return store;
}

// Empty until setFilePath is given a path, in which case getInstance uses the writable folder. It
// is kept outside the store so that it outlives a reset.
std::string& configuredPath() {
    static std::string path;
    return path;
}

// A raw tab parts the fields of a line and a raw newline ends it, so neither may appear inside a
// key or value. The backslash is doubled to keep the way back unambiguous: a, tab, b becomes the
// four characters a, backslash, t, b.
void escapeInto(const std::string& in, std::string& out) {
    for (char c : in) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
}

// Reverses escapeInto for the bytes from begin up to, not including, end. An escape that
// escapeInto does not write makes it fail, and out then holds only the part read so far.
bool unescape(const std::string& in, size_t begin, size_t end, std::string& out) {
    out.clear();
    for (size_t i = begin; i < end; ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        // A backslash as the field's last byte has no partner; without this test the byte after
        // the field, a separator, would be taken for it.
        if (++i >= end) return false;
        switch (in[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                return false;
        }
    }
    return true;
}

bool parseWhole(const std::string& text, long long& value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    // The number must reach the end of the text, so "12px" fails at the p, and a value too large
    // for long long fails through errno, which strtoll sets but does not clear.
    return errno == 0 && end && *end == '\0';
}

// Reads an unsigned decimal number. The digits are checked by hand because strtoull also takes
// signs and leading spaces, and would turn "-1" into a huge count. The largest 64-bit value has 20
// digits; a larger number of 20 digits is caught by errno.
bool parseCount(const std::string& text, uint64_t& value) {
    if (text.empty() || text.size() > 20) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    errno = 0;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0;
}

// Unlike parseWhole it does not look at errno, so a text such as "1e999" reads as infinity instead
// of failing.
bool parseReal(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0';
}

}  // namespace

SettingsStore& SettingsStore::getInstance() {
    if (!slot()) {
        std::string path = configuredPath();
        if (path.empty()) path = FileUtils::getInstance().getWritablePath() + kFileName;
        // The constructor is private, which rules out make_unique. It also loads the files, so the
        // first call does disk work.
        slot().reset(new SettingsStore(path));
    }
    return *slot();
}

void SettingsStore::destroyInstance() {
    // Only a flush that was asked for and is still waiting is carried out. Values set without any
    // flush are dropped with the store.
    if (slot() && slot()->pendingFlush_) slot()->flushNow();
    slot().reset();
}

void SettingsStore::setFilePath(const std::string& path) {
    // This must come before the reset: the waiting changes belong to the old path, which the store
    // still holds in path_.
    if (slot() && slot()->pendingFlush_) slot()->flushNow();
    configuredPath() = path;
    slot().reset();
}

void SettingsStore::flushPendingAtFrameEnd() {
    // The pointer is tested directly, as getInstance would load a store just to find nothing
    // waiting. After a failure pendingFlush_ stays set, which brings the retry at the next frame's
    // end.
    if (slot() && slot()->pendingFlush_) slot()->flushNow();
}

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) { load(); }

// Moves a file to its name plus ".broken", so that later writes to the old name cannot destroy it.
// The reason completes the log line after the file's name. If the move fails, flushNow fails from
// then on until the store is loaded anew.
void SettingsStore::setAside(const std::string& file, const char* why) {
    const std::string aside = file + ".broken";
    if (std::rename(file.c_str(), aside.c_str()) == 0) {
        log("settings: %s %s; kept as %s", file.c_str(), why, aside.c_str());
        return;
    }
    // Whatever it holds may be the player's only save: it is never written over.
    writeRefused_ = true;
    log("settings: error: %s %s and cannot be kept aside; the store will not write", file.c_str(), why);
}

void SettingsStore::load() {
    FileUtils& files = FileUtils::getInstance();
    std::string text;
    const std::string journal = getJournalPath();
    // A missing file leaves base_ at its default, no file and generation 0, which is what the
    // header of a journal begun before the first fold names.
    switch (files.readFile(path_, text)) {
        case FileUtils::ReadStatus::Missing:
            break;  // a first start, or a store that lives in its journal so far
        case FileUtils::ReadStatus::Read: {
            uint64_t generation = 0;
            if (parse(text, values_, generation)) {
                // The digest is taken over the bytes as read, not over a fresh serialization, so
                // it matches only this very file.
                base_ = JournalBase::ofFile(text, generation);
                fileBytes_ = text.size();
                break;
            }
            // A parse that fails halfway has already put entries into the map; without this the
            // store would start with part of a broken file.
            values_.clear();
            loadFailed_ = true;
            setAside(path_, "does not parse; the store starts empty");
            break;
        }
        case FileUtils::ReadStatus::Failed:
            loadFailed_ = true;
            setAside(path_, "cannot be read; the store starts empty");
            break;
    }
    if (loadFailed_) {
        // The store goes on as one without a file, which is what its next load finds; the journal
        // beside the file holds changes of the file just kept aside.
        base_ = JournalBase();
        std::string ignored;
        // If the file itself could not be moved, the journal stays beside it untouched, and the
        // refusal to write protects both. A journal that exists but cannot be read is still moved.
        if (writeRefused_ || files.readFile(journal, ignored) == FileUtils::ReadStatus::Missing) return;
        if (std::rename(journal.c_str(), (journal + ".broken").c_str()) != 0) {
            writeRefused_ = true;
            log("settings: error: %s cannot be kept aside; the store will not write", journal.c_str());
            return;
        }
        journalKeptAside_ = true;
        return;
    }
    switch (files.readFile(journal, text)) {
        case FileUtils::ReadStatus::Missing:
            break;
        case FileUtils::ReadStatus::Read:
            switch (fitOf(text, base_)) {
                case JournalFit::Belongs:
                    // The sound length becomes the offset of the next append. In the cases below
                    // it stays 0, which makes append begin with a new header.
                    journalBytes_ = replayJournal(text, base_, values_);
                    if (journalBytes_ < text.size()) {
                        // A flush that a crash cut short: the next append writes over it.
                        log("settings: %s ends with %zu bytes of an unfinished write; they are dropped",
                            journal.c_str(), text.size() - journalBytes_);
                    }
                    break;
                case JournalFit::Unfinished:
                    // Its first write was cut before its header was whole: nothing was committed.
                    if (!text.empty()) {
                        log("settings: %s holds only the start of a first write; the next write replaces it",
                            journal.c_str());
                    }
                    break;
                case JournalFit::OlderThanFile:
                    journalKeptAside_ = true;
                    setAside(journal, "is of an earlier generation than the file beside it (a fold left it); it is not applied");
                    break;
                case JournalFit::Foreign:
                    journalKeptAside_ = true;
                    setAside(journal, "does not belong to the file beside it; it is not applied");
                    break;
            }
            break;
        case FileUtils::ReadStatus::Failed:
            loadFailed_ = true;
            journalKeptAside_ = true;
            setAside(journal, "cannot be read; the store goes on without its latest changes");
            break;
    }
}

SettingsStore::JournalBase SettingsStore::JournalBase::ofFile(const std::string& text, uint64_t generation) {
    JournalBase base;
    base.generation = generation;
    base.hasFile = true;
    base.digest = checksum(text.data(), text.size());
    return base;
}

// Judges a journal by its first line alone; the records are left to replayJournal. Both the load
// and readFiles choose by this answer.
SettingsStore::JournalFit SettingsStore::fitOf(const std::string& journal, const JournalBase& base) {
    const size_t startBytes = std::char_traits<char>::length(kJournalStart);
    const size_t end = journal.find('\n');
    if (end == std::string::npos) {
        // The header goes to the disk in one write with the first record: without a whole line
        // this is a first write cut short, unless it is something else altogether.
        const size_t n = std::min(journal.size(), startBytes);
        // Compares only as many bytes as there are, up to the 17 of the start text. An empty
        // journal or one holding just "glimw" is Unfinished, while "hello" is Foreign.
        return journal.compare(0, n, kJournalStart, n) == 0 ? JournalFit::Unfinished : JournalFit::Foreign;
    }
    if (end < startBytes || journal.compare(0, startBytes, kJournalStart) != 0) return JournalFit::Foreign;
    // "<version> <generation>[ <file>]", one space apart.
    std::vector<std::string> fields;
    for (size_t at = startBytes;;) {
        const size_t space = journal.find(' ', at);
        const size_t stop = space == std::string::npos || space > end ? end : space;
        fields.push_back(journal.substr(at, stop - at));
        // Stops after a fourth field: neither format has that many, so the rest of a long line
        // need not be split.
        if (stop == end || fields.size() > 3) break;
        at = stop + 1;
    }
    uint64_t generation = 0;
    if (fields.size() < 2 || !parseCount(fields[1], generation)) return JournalFit::Foreign;
    bool belongs = false;
    if (fields[0] == "1" && fields.size() == 2) {
        // The first format names the generation alone.
        belongs = generation == base.generation;
    } else if (fields[0] == "2" && fields.size() == 3) {
        if (fields[2] == "-") {
            belongs = generation == base.generation && !base.hasFile;
        } else {
            char digest[24];
            std::snprintf(digest, sizeof(digest), "%016llx", static_cast<unsigned long long>(base.digest));
            // All three must agree. The digest tells apart two files of the same generation, for
            // instance when one was copied in from elsewhere. It is compared as text, so it must
            // be printed here just as append prints it.
            belongs = generation == base.generation && base.hasFile && fields[2] == digest;
        }
    } else {
        return JournalFit::Foreign;
    }
    if (belongs) return JournalFit::Belongs;
    // With a file of generation 7, a journal naming 6 is older, while one naming 8, or 7 with
    // another digest, is foreign. Without a file nothing can be older.
    return base.hasFile && generation < base.generation ? JournalFit::OlderThanFile : JournalFit::Foreign;
}

// Follows the same decisions as load, but moves no file aside, logs nothing itself and leaves the
// running store alone. A rule changed in one of the two must be changed in the other.
bool SettingsStore::readFiles(const std::string& path, std::map<std::string, std::string>& values) {
    FileUtils& files = FileUtils::getInstance();
    std::string text;
    JournalBase base;
    values.clear();
    switch (files.readFile(path, text)) {
        case FileUtils::ReadStatus::Missing:
            break;
        case FileUtils::ReadStatus::Read: {
            uint64_t generation = 0;
            if (!parse(text, values, generation)) return false;
            base = JournalBase::ofFile(text, generation);
            break;
        }
        case FileUtils::ReadStatus::Failed:
            return false;
    }
    switch (files.readFile(path + ".journal", text)) {
        case FileUtils::ReadStatus::Missing:
            return true;
        case FileUtils::ReadStatus::Read:
            switch (fitOf(text, base)) {
                case JournalFit::Belongs:
                    replayJournal(text, base, values);
                    return true;
                case JournalFit::Unfinished:
                case JournalFit::OlderThanFile:  // its changes are in the file
                    return true;
                case JournalFit::Foreign:
                    return false;
            }
            return false;
        case FileUtils::ReadStatus::Failed:
            return false;
    }
    return false;
}

// The map is sorted by key, so equal contents of one generation give equal bytes. With two entries
// the closing line is "end 2" for generation 0 and "end 2 7" for generation 7.
std::string SettingsStore::serialize(const std::map<std::string, std::string>& values, uint64_t generation) {
    std::string out;
    out.reserve(64 + values.size() * 48);
    out += kHeader;
    out += '\n';
    for (const auto& [key, value] : values) {
        escapeInto(key, out);
        out += '\t';
        escapeInto(value, out);
        out += '\n';
    }
    // This line holds no tab, while an entry line holds exactly one; that is how parse tells them
    // apart, even for a key that starts with "end".
    out += "end ";
    out += std::to_string(values.size());
    if (generation != 0) {
        out += ' ';
        out += std::to_string(generation);
    }
    out += '\n';
    return out;
}

bool SettingsStore::parse(const std::string& text, std::map<std::string, std::string>& values) {
    uint64_t generation = 0;
    return parse(text, values, generation);
}

// Accepts only a complete file: the header line, entry lines, then a closing line whose count
// agrees. On failure the map may hold the entries read so far, so callers must not use it.
bool SettingsStore::parse(const std::string& text, std::map<std::string, std::string>& values,
                          uint64_t& generation) {
    values.clear();
    generation = 0;
    size_t at = 0;
    auto nextLine = [&](size_t& begin, size_t& end) {
        if (at >= text.size()) return false;
        begin = at;
        const size_t newline = text.find('\n', at);
        if (newline == std::string::npos) return false;  // every line ends with a newline
        end = newline;
        at = newline + 1;
        return true;
    };
    size_t begin = 0, end = 0;
    if (!nextLine(begin, end) || text.compare(begin, end - begin, kHeader) != 0) return false;
    std::string key, value;
    while (nextLine(begin, end)) {
        const size_t tab = text.find('\t', begin);
        // The search is not bound to the line, so a tab beyond its end belongs to a later line and
        // counts as none.
        if (tab == std::string::npos || tab > end) {
            // The closing line: "end <count>" or "end <count> <generation>", and nothing after it.
            const std::string line = text.substr(begin, end - begin);
            if (line.compare(0, 4, "end ") != 0) return false;
            const size_t space = line.find(' ', 4);
            uint64_t count = 0;
            if (!parseCount(line.substr(4, space == std::string::npos ? std::string::npos : space - 4), count)) {
                return false;
            }
            // serialize leaves generation 0 out, so a written zero is refused. For "end 2 7" the
            // space at index 5 splits the rest into the count "2" and the generation "7".
            if (space != std::string::npos && (!parseCount(line.substr(space + 1), generation) || generation == 0)) {
                return false;
            }
            // The count is compared with the map's size, so a key that appears twice also fails:
            // three lines with two distinct keys leave a size of 2 against a count of 3.
            return at == text.size() && count == values.size();
        }
        if (!unescape(text, begin, tab, key) || !unescape(text, tab + 1, end, value)) return false;
        values[key] = value;
    }
    return false;  // no closing line: the file was cut short
}

// The journal: a header line naming the generation of the file it applies to, then records.
// A record is its lines ("s\t<key>\t<value>" sets, "d\t<key>" deletes, escaped as in the file)
// and a commit line "c <lines> <checksum of those lines in hex>".
size_t SettingsStore::replayJournal(const std::string& text, const JournalBase& base,
                                    std::map<std::string, std::string>& values) {
    if (fitOf(text, base) != JournalFit::Belongs) return 0;
    const size_t headerEnd = text.find('\n');
    // Marks the end of the last record that was applied in full. With a header of 40 bytes, a
    // first record ending at byte 100 and a second one cut short, the answer is 100, and the next
    // append starts there.
    size_t sound = headerEnd + 1;
    size_t at = sound;
    std::string key, value;
    while (at < text.size()) {
        // Find the commit line first: nothing of a record applies unless all of it is there.
        size_t lines = 0;
        size_t scan = at;
        size_t commit = std::string::npos;
        while (scan < text.size()) {
            const size_t newline = text.find('\n', scan);
            if (newline == std::string::npos) return sound;
            // Record lines start with s or d and a tab, and newlines inside values are escaped, so
            // a line starting with c and a space can only be a commit line.
            if (text[scan] == 'c' && scan + 1 < newline && text[scan + 1] == ' ') {
                commit = scan;
                break;
            }
            ++lines;
            scan = newline + 1;
        }
        if (commit == std::string::npos) return sound;
        const size_t commitEnd = text.find('\n', commit);
        const std::string line = text.substr(commit + 2, commitEnd - commit - 2);
        const size_t space = line.find(' ');
        uint64_t count = 0;
        if (space == std::string::npos || !parseCount(line.substr(0, space), count) || count != lines) return sound;
        char expected[24];
        // The sum runs from the record's first line up to the commit line, newlines included. The
        // journal's header is not part of it, even for the first record.
        std::snprintf(expected, sizeof(expected), "%016llx",
                      static_cast<unsigned long long>(checksum(text.data() + at, commit - at)));
        if (line.compare(space + 1, std::string::npos, expected) != 0) return sound;
        // Sound: apply it.
        for (size_t begin = at; begin < commit;) {
            const size_t end = text.find('\n', begin);
            // The length test comes first because an empty or one-byte line has no second
            // character of its own to look at.
            if (end - begin < 2 || text[begin + 1] != '\t') return sound;
            if (text[begin] == 's') {
                const size_t tab = text.find('\t', begin + 2);
                if (tab == std::string::npos || tab > end) return sound;
                if (!unescape(text, begin + 2, tab, key) || !unescape(text, tab + 1, end, value)) return sound;
                values[key] = value;
            } else if (text[begin] == 'd') {
                if (!unescape(text, begin + 2, end, key)) return sound;
                values.erase(key);
            } else {
                return sound;
            }
            begin = end + 1;
        }
        at = commitEnd + 1;
        sound = at;
    }
    return sound;
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

// Answers the fallback for a missing key, for text that is not wholly a number and for a number
// outside 32 bits: "3000000000" reads well as long long but is not cut down to an int.
int SettingsStore::getIntegerForKey(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    long long value = 0;
    if (it == values_.end() || !parseWhole(it->second, value)) return fallback;
    if (value < INT32_MIN || value > INT32_MAX) return fallback;
    return static_cast<int>(value);
}

bool SettingsStore::getBoolForKey(const std::string& key, bool fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (it->second == "true") return true;
    if (it->second == "false") return false;
    return fallback;
}

float SettingsStore::getFloatForKey(const std::string& key, float fallback) const {
    return static_cast<float>(getDoubleForKey(key, fallback));
}

double SettingsStore::getDoubleForKey(const std::string& key, double fallback) const {
    auto it = values_.find(key);
    double value = 0;
    if (it == values_.end() || !parseReal(it->second, value)) return fallback;
    return value;
}

void SettingsStore::set(const std::string& key, std::string value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        // Setting the value a key already has notes nothing, so settings written again unchanged
        // cause no disk write at the next flush.
        if (it->second == value) return;
        it->second = std::move(value);
    } else {
        values_.emplace(key, std::move(value));
    }
    changed_.insert(key);
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value) { set(key, value); }

void SettingsStore::setIntegerForKey(const std::string& key, int value) { set(key, std::to_string(value)); }

void SettingsStore::setBoolForKey(const std::string& key, bool value) { set(key, value ? "true" : "false"); }

void SettingsStore::setFloatForKey(const std::string& key, float value) {
    char buffer[32];
    // Nine significant digits are enough to get the same float back: 0.1f is stored as
    // "0.100000001". A double needs the 17 digits used below.
    std::snprintf(buffer, sizeof(buffer), "%.9g", static_cast<double>(value));
    set(key, buffer);
}

void SettingsStore::setDoubleForKey(const std::string& key, double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.17g", value);
    set(key, buffer);
}

void SettingsStore::deleteValueForKey(const std::string& key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    // Noted before the erase: the key may be the very one the entry holds.
    changed_.insert(key);
    values_.erase(it);
}

// Inside a frame this only marks the flush as wanted, and many calls end in one write. With no
// director, or between frames, it writes at once.
bool SettingsStore::flush() {
    if (isSaved()) return true;
    Director* director = Director::peekInstance();
    if (director && director->isInFrame()) {
        pendingFlush_ = true;
        return !failing_;
    }
    return flushNow();
}

size_t SettingsStore::journalLimit() const {
    if (journalLimit_ != 0) return journalLimit_;
    return fileBytes_ > kJournalFloor ? fileBytes_ : kJournalFloor;
}

// Builds one record from the noted keys and writes it at the journal's sound end. It leaves
// changed_ alone; flushNow clears it once the write is known to have worked.
bool SettingsStore::append() {
    std::string record;
    record.reserve(64 + changed_.size() * 64);
    if (journalBytes_ == 0) {
        // The file these records apply to, so that they are never read against another.
        record += kJournalStart;
        record += "2 ";
        record += std::to_string(base_.generation);
        if (base_.hasFile) {
            char digest[24];
            std::snprintf(digest, sizeof(digest), " %016llx", static_cast<unsigned long long>(base_.digest));
            record += digest;
        } else {
            record += " -";
        }
        record += '\n';
    }
    const size_t linesAt = record.size();
    for (const std::string& key : changed_) {
        // The value is looked up now, not when it was set, so a key set five times gives one line
        // with its last value. A key no longer in the map becomes a delete, which does no harm on
        // replay if the file never had it.
        auto it = values_.find(key);
        if (it == values_.end()) {
            record += "d\t";
            escapeInto(key, record);
        } else {
            record += "s\t";
            escapeInto(key, record);
            record += '\t';
            escapeInto(it->second, record);
        }
        record += '\n';
    }
    char commit[64];
    // Each noted key gave exactly one line, so the set's size is the line count that replayJournal
    // checks. Three keys give "c 3 " and 16 hex digits.
    std::snprintf(commit, sizeof(commit), "c %zu %016llx\n", changed_.size(),
                  static_cast<unsigned long long>(checksum(record.data() + linesAt, record.size() - linesAt)));
    record += commit;
    // Past the limit the whole store is written instead, and the journal starts again.
    if (journalBytes_ + record.size() > journalLimit()) return fold();
    // The length moves only after success, so a retry starts at the same offset. With 65000 bytes
    // in the journal, a record of 600 and a limit of 65536, this line is not reached: 65600 is
    // past the limit and the store is folded.
    if (!FileUtils::getInstance().writeDurablyAt(getJournalPath(), journalBytes_, record)) return false;
    journalBytes_ += record.size();
    return true;
}

bool SettingsStore::fold() {
    // A new generation: the journal on disk names the old one and so applies to nothing, even if
    // a crash keeps it. Each attempt takes a number of its own, so that a journal is never read
    // against a file whose write it did not see.
    const uint64_t next = base_.generation + 1;
    const std::string text = serialize(values_, next);
    // The number is used up before the write is tried. From generation 4, a failed attempt at 5 is
    // followed by one at 6.
    base_.generation = next;
    if (!FileUtils::getInstance().writeStringToFile(text, path_)) {
        // After a failure it is unknown which file is on the disk, so base_ describes none for
        // certain and an append could name the wrong one. The flag forces folds until one
        // succeeds, and keeps isSaved false meanwhile.
        mustFold_ = true;
        return false;
    }
    base_ = JournalBase::ofFile(text, next);
    mustFold_ = false;
    fileBytes_ = text.size();
    journalBytes_ = 0;
    // The removal comes after the file is written, since until then the journal holds the only
    // saved copy of its changes. If it fails, the next load finds a journal of an older generation
    // and does not apply it.
    FileUtils::getInstance().removeFile(getJournalPath());
    ++folds_;
    return true;
}

bool SettingsStore::flushNow() {
    if (isSaved()) {
        pendingFlush_ = false;
        return true;
    }
    bool written = false;
    // A refusal counts as a failed write: the changes stay in memory and pending, and the caller
    // is told false.
    if (writeRefused_) {
        written = false;
    } else {
        const size_t slash = path_.find_last_of('/');
        if (slash != std::string::npos) FileUtils::getInstance().createDirectories(path_.substr(0, slash + 1));
        // An append that failed may have left the journal in any state past its sound end; the
        // retry writes over it from there.
        written = mustFold_ ? fold() : append();
    }
    if (!written) {
        // Logged only at the first of a row of failures, as the retry runs at every frame's end;
        // the first success after it logs once more.
        if (!failing_) log("settings: cannot write %s; the changes stay pending", path_.c_str());
        failing_ = true;
        pendingFlush_ = true;
        return false;
    }
    if (failing_) log("settings: %s written again", path_.c_str());
    failing_ = false;
    changed_.clear();
    pendingFlush_ = false;
    ++writes_;
    return true;
}

}  // namespace engine
