#include "engine/settings_store.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {

namespace {

constexpr const char* kHeader = "glimwick-settings 1";

std::unique_ptr<SettingsStore>& slot() {
    static std::unique_ptr<SettingsStore> store;
    return store;
}

std::string& configuredPath() {
    static std::string path;
    return path;
}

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

bool unescape(const std::string& in, size_t begin, size_t end, std::string& out) {
    out.clear();
    for (size_t i = begin; i < end; ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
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
    return errno == 0 && end && *end == '\0';
}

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
        slot().reset(new SettingsStore(path));
    }
    return *slot();
}

void SettingsStore::destroyInstance() {
    if (slot() && slot()->pendingFlush_) slot()->flushNow();
    slot().reset();
}

void SettingsStore::setFilePath(const std::string& path) {
    if (slot() && slot()->pendingFlush_) slot()->flushNow();
    configuredPath() = path;
    slot().reset();
}

void SettingsStore::flushPendingAtFrameEnd() {
    if (slot() && slot()->pendingFlush_) slot()->flushNow();
}

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) { load(); }

void SettingsStore::load() {
    std::string text;
    if (!FileUtils::getInstance().readText(path_, text)) return;  // first start: no file yet
    if (parse(text, values_)) return;
    values_.clear();
    loadFailed_ = true;
    const std::string aside = path_ + ".broken";
    std::rename(path_.c_str(), aside.c_str());
    log("settings: %s does not parse; starting empty (kept as %s)", path_.c_str(), aside.c_str());
}

std::string SettingsStore::serialize(const std::map<std::string, std::string>& values) {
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
    out += "end ";
    out += std::to_string(values.size());
    out += '\n';
    return out;
}

bool SettingsStore::parse(const std::string& text, std::map<std::string, std::string>& values) {
    values.clear();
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
        if (tab == std::string::npos || tab > end) {
            // The closing line: "end <count>", and nothing after it.
            long long count = -1;
            const std::string line = text.substr(begin, end - begin);
            if (line.compare(0, 4, "end ") != 0 || !parseWhole(line.substr(4), count)) return false;
            return at == text.size() && count == static_cast<long long>(values.size());
        }
        if (!unescape(text, begin, tab, key) || !unescape(text, tab + 1, end, value)) return false;
        values[key] = value;
    }
    return false;  // no closing line: the file was cut short
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

int SettingsStore::getIntegerForKey(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    long long value = 0;
    if (it == values_.end() || !parseWhole(it->second, value)) return fallback;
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
    if (it != values_.end() && it->second == value) return;
    values_[key] = std::move(value);
    dirty_ = true;
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value) { set(key, value); }

void SettingsStore::setIntegerForKey(const std::string& key, int value) { set(key, std::to_string(value)); }

void SettingsStore::setBoolForKey(const std::string& key, bool value) { set(key, value ? "true" : "false"); }

void SettingsStore::setFloatForKey(const std::string& key, float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.9g", static_cast<double>(value));
    set(key, buffer);
}

void SettingsStore::setDoubleForKey(const std::string& key, double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.17g", value);
    set(key, buffer);
}

void SettingsStore::deleteValueForKey(const std::string& key) {
    if (values_.erase(key)) dirty_ = true;
}

bool SettingsStore::flush() {
    if (!dirty_) return true;
    Director* director = Director::peekInstance();
    if (director && director->isInFrame()) {
        pendingFlush_ = true;
        return true;
    }
    return flushNow();
}

bool SettingsStore::flushNow() {
    pendingFlush_ = false;
    if (!dirty_) return true;
    const size_t slash = path_.find_last_of('/');
    if (slash != std::string::npos) FileUtils::getInstance().createDirectories(path_.substr(0, slash + 1));
    if (!FileUtils::getInstance().writeStringToFile(serialize(values_), path_)) {
        log("settings: cannot write %s", path_.c_str());
        return false;
    }
    dirty_ = false;
    ++writes_;
    return true;
}

}  // namespace engine
