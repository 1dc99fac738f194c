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
    // How reading a file of the writable folder went: only Missing means that no file is there;
    // Failed is a file (or something else) that exists but could not be read.
    enum class ReadStatus { Read, Missing, Failed };
    ReadStatus readFile(const std::string& fullPath, std::string& text) const;
    // "" when missing; use readText to tell a missing file from an empty one.
    std::string getStringFromFile(const std::string& name) const;
    bool readBytes(const std::string& name, std::vector<unsigned char>& bytes,
                   size_t maxBytes = std::numeric_limits<size_t>::max()) const;

    // The folder where the app may write, ending with '/'. It is created when missing.
    void setWritablePath(const std::string& path);
    std::string getWritablePath() const;
    // The same without creating it.
    const std::string& peekWritablePath() const { return writablePath_; }
    // Replaces the file at once and durably: the text goes to a temporary file that is synced
    // and renamed, then the folder is synced, so a crash or a power cut leaves the old or the
    // new file. False when anything fails.
    bool writeStringToFile(const std::string& text, const std::string& fullPath) const;
    // Writes the bytes at `offset` of the file (created when missing), cutting off whatever
    // lay past it, and syncs the file (and the folder when the file is new). A crash leaves the
    // first `offset` bytes as they were. False when anything fails.
    bool writeDurablyAt(const std::string& fullPath, size_t offset, const std::string& bytes) const;
    // Syncs a folder, so that the names renamed or created in it survive a power cut.
    static bool syncFolderOf(const std::string& fullPath);
    bool removeFile(const std::string& fullPath) const;
    bool createDirectories(const std::string& fullPath) const;

    static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }
    // Collapses "." and ".." lexically; false when ".." would climb above the start.
    static bool normalizeRelative(const std::string& path, std::string& normalized);

    // Test seam: the next atomic or durable write stops after this many bytes, as a crash would.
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
