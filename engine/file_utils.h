#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace engine {

// Files of the app. Relative names are looked up in the search paths, which are folders
// under the asset root (or absolute folders). A name that climbs out of its folder with
// ".." is refused, as if it did not exist.
class FileUtils {
public:
    static FileUtils& getInstance();

    void setAssetRoot(const std::string& root);
    const std::string& getAssetRoot() const { return assetRoot_; }
    // Folders relative to the asset root, searched in order; "" is the root itself.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // The full path of an existing file; "" when it is missing or refused.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }
    // False when the file is missing or cannot be read.
    bool readText(const std::string& name, std::string& text) const;
    // "" when missing; use readText to tell a missing file from an empty one.
    std::string getStringFromFile(const std::string& name) const;
    bool readBytes(const std::string& name, std::vector<unsigned char>& bytes,
                   size_t maxBytes = std::numeric_limits<size_t>::max()) const;

    // The folder where the app may write, ending with '/'. It is created when missing.
    void setWritablePath(const std::string& path);
    std::string getWritablePath() const;
    // Replaces the file at once: the text goes to a temporary file that is then renamed,
    // so a crash leaves the old or the new file. False when anything fails.
    bool writeStringToFile(const std::string& text, const std::string& fullPath) const;
    bool removeFile(const std::string& fullPath) const;
    bool createDirectories(const std::string& fullPath) const;

    static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }
    // Collapses "." and ".." lexically; false when ".." would climb above the start.
    static bool normalizeRelative(const std::string& path, std::string& normalized);

    // Test seam: the next atomic write stops after this many bytes, as a crash would.
    void interruptNextWriteAfter(size_t bytes) { interruptAfter_ = bytes; }

private:
    FileUtils();
    std::string resolveInFolder(const std::string& folder, const std::string& name) const;

    std::string assetRoot_;
    std::vector<std::string> searchPaths_{""};
    std::string writablePath_;
    mutable size_t interruptAfter_ = std::numeric_limits<size_t>::max();
};

}  // namespace engine
