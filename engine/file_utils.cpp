/*
 * Finds asset files, reads files whole or in part, and writes them so that a crash leaves a usable
 * state. Relative names go through fullPathForFilename, which tries each search folder with
 * resolveInFolder and takes the first regular file. readText and readBytes use that lookup, while
 * readFile and the writers take the path exactly as given. Both writers also consume the one-shot
 * limit interruptAfter_, which cuts a single write short.
 */
#include "engine/file_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

// stat follows symbolic links, so a link to a file counts as a file; folders and devices do not.
bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// An empty folder stays empty instead of becoming "/", so the search path "" adds nothing to the
// asset root.
std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils files;
    return files;
}

FileUtils::FileUtils() {
    // An unset and an empty variable both fall back to "save", taken from the current folder when
    // the singleton is first used.
    const char* writable = std::getenv("GLIMWICK_WRITABLE_PATH");
    setWritablePath(writable && *writable ? writable : "save");
}

void FileUtils::setAssetRoot(const std::string& root) { assetRoot_ = withSlash(root); }

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_ = paths;
    // With no folder at all, every relative lookup would fail; "" keeps the asset root itself
    // searchable.
    if (searchPaths_.empty()) searchPaths_.push_back("");
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), path);
    } else {
        searchPaths_.push_back(path);
    }
}

// Works on the text alone, without touching the disk: "a/./b//../c" becomes "a/c", while
// "a/../../b" is refused because the second ".." finds no part left to drop. On refusal
// `normalized` keeps its old value.
bool FileUtils::normalizeRelative(const std::string& path, std::string& normalized) {
    std::vector<std::string> parts;
    std::stringstream stream(path);
    std::string part;
    while (std::getline(stream, part, '/')) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    normalized.clear();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) normalized += '/';
        normalized += parts[i];
    }
    return true;
}

std::string FileUtils::resolveInFolder(const std::string& folder, const std::string& name) const {
    std::string relative;
    // A name such as "a/.." collapses to nothing and would mean the folder itself, so it counts as
    // not found.
    if (!normalizeRelative(name, relative) || relative.empty()) return std::string();
    // With the root "assets/", folder "ui" and name "./a.png" give "assets/ui/a.png"; an absolute
    // folder leaves the root out.
    const std::string base = isAbsolutePath(folder) ? withSlash(folder) : assetRoot_ + withSlash(folder);
    const std::string full = base + relative;
    return isRegularFile(full) ? full : std::string();
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return std::string();
    if (isAbsolutePath(name)) return isRegularFile(name) ? name : std::string();
    for (const std::string& folder : searchPaths_) {
        const std::string found = resolveInFolder(folder, name);
        if (!found.empty()) return found;
    }
    return std::string();
}

bool FileUtils::readText(const std::string& name, std::string& text) const {
    const std::string full = fullPathForFilename(name);
    if (full.empty()) return false;
    std::ifstream in(full, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    // An empty file sets the fail flag on `buffer`, not on `in`, so it still returns true with
    // empty text.
    return !in.bad();
}

FileUtils::ReadStatus FileUtils::readFile(const std::string& fullPath, std::string& text) const {
    text.clear();
    const int fd = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC);
    // errno must be read before any other call can change it. ENOENT also covers a missing parent
    // folder.
    if (fd < 0) return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    struct stat info {};
    // Opening a folder for reading can succeed, so the type is checked here, on the open
    // descriptor rather than on the name.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return ReadStatus::Failed;
    }
    // The size is only a first guess. A 10-byte file fills 10 bytes, the buffer grows to 4106, the
    // next read returns 0 and the text is trimmed back to 10.
    text.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    for (;;) {
        // Growing here also avoids asking for zero bytes, whose result of 0 would look like the
        // end of the file.
        if (got == text.size()) text.resize(got + 4096);  // the file may have grown
        const ssize_t n = ::read(fd, &text[got], text.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            text.clear();
            return ReadStatus::Failed;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    return ReadStatus::Read;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::string text;
    return readText(name, text) ? text : std::string();
}

bool FileUtils::readBytes(const std::string& name, std::vector<unsigned char>& bytes, size_t maxBytes) const {
    bytes.clear();
    const std::string full = fullPathForFilename(name);
    if (full.empty()) return false;
    std::ifstream in(full, std::ios::binary);
    if (!in) return false;
    char chunk[4096];
    // With maxBytes 10000 the reads ask for 4096, 4096 and 1808 bytes. A short read ends the loop
    // through the stream state, after its gcount bytes were added.
    while (bytes.size() < maxBytes && in) {
        const size_t want = std::min(sizeof(chunk), maxBytes - bytes.size());
        in.read(chunk, static_cast<std::streamsize>(want));
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    }
    return !in.bad();
}

void FileUtils::setWritablePath(const std::string& path) {
    // Kept absolute, so that it is never looked up among the asset folders.
    std::string absolute = path;
    if (!isAbsolutePath(absolute)) {
        char cwd[4096];
        // Joined once, here, so a later change of the current folder does not move the writable
        // path.
        if (::getcwd(cwd, sizeof(cwd))) absolute = withSlash(cwd) + absolute;
    }
    writablePath_ = withSlash(absolute);
}

std::string FileUtils::getWritablePath() const {
    createDirectories(writablePath_);
    return writablePath_;
}

// Creates one level at a time: "/a/b" tries "/a/" and then "/a/b/". Levels made before a failure
// stay.
bool FileUtils::createDirectories(const std::string& fullPath) const {
    if (fullPath.empty()) return false;
    std::string current;
    std::stringstream stream(fullPath);
    std::string part;
    if (isAbsolutePath(fullPath)) current = "/";
    while (std::getline(stream, part, '/')) {
        if (part.empty()) continue;
        current += part + "/";
        struct stat info {};
        if (::stat(current.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) return false;
            continue;
        }
        if (::mkdir(current.c_str(), 0755) != 0) return false;
    }
    return true;
}

namespace {

// pwrite may take fewer bytes than asked: if 6 of 10 bytes at offset 100 go through, the next
// round writes 4 at 106.
bool writeAll(int fd, const char* data, size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

}  // namespace

bool FileUtils::syncFolderOf(const std::string& fullPath) {
    const size_t slash = fullPath.find_last_of('/');
    // "a/b.txt" gives "a/", "/b.txt" gives "/", and a bare name gives the current folder.
    const std::string folder = slash == std::string::npos ? std::string(".") : fullPath.substr(0, slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) const {
    if (fullPath.empty()) return false;
    // The temporary file sits in the same folder because rename cannot cross file systems. O_TRUNC
    // clears what an earlier interrupted write left in it.
    const std::string temporary = fullPath + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const size_t limit = interruptAfter_;
    // Reset before the limit is used, so only this write is cut; a failed open above leaves the
    // limit set for the next one.
    interruptAfter_ = std::numeric_limits<size_t>::max();
    if (limit < text.size()) {
        // The simulated crash: part of the text is on disk and the rename never happens.
        writeAll(fd, text.data(), limit, 0);
        ::close(fd);
        return false;
    }
    // Synced before the rename: otherwise a power cut can leave the new name on an empty file.
    const bool written = writeAll(fd, text.data(), text.size(), 0) && ::fsync(fd) == 0;
    // Closing can still report a write error, so its result decides too whether the rename may
    // happen.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), fullPath.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    // The new text is already in place here; false then means only that the rename may not survive
    // a power cut.
    return syncFolderOf(fullPath);
}

bool FileUtils::writeDurablyAt(const std::string& fullPath, size_t offset, const std::string& bytes) const {
    if (fullPath.empty()) return false;
    // Opened first without O_CREAT, to learn whether the file is new. O_EXCL below makes the
    // creation fail if someone else created it in between.
    const int fd = ::open(fullPath.c_str(), O_WRONLY | O_CLOEXEC);
    bool created = false;
    int file = fd;
    if (file < 0) {
        if (errno != ENOENT) return false;
        file = ::open(fullPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (file < 0) return false;
        created = true;
    }
    struct stat info {};
    bool ok = ::fstat(file, &info) == 0 && S_ISREG(info.st_mode);
    // Whatever an interrupted write left past the offset goes first.
    if (ok && static_cast<size_t>(info.st_size) > offset) ok = ::ftruncate(file, static_cast<off_t>(offset)) == 0;
    const size_t limit = interruptAfter_;
    interruptAfter_ = std::numeric_limits<size_t>::max();
    if (ok && limit < bytes.size()) {
        writeAll(file, bytes.data(), limit, static_cast<off_t>(offset));
        ::close(file);
        return false;
    }
    ok = ok && writeAll(file, bytes.data(), bytes.size(), static_cast<off_t>(offset)) && ::fdatasync(file) == 0;
    // close stands first in the expression so that the descriptor is released even when an earlier
    // step failed.
    ok = ::close(file) == 0 && ok;
    // fdatasync covers the contents, but a new file's name lives in its folder, which needs its
    // own sync.
    if (ok && created) ok = syncFolderOf(fullPath);
    return ok;
}

bool FileUtils::removeFile(const std::string& fullPath) const { return ::unlink(fullPath.c_str()) == 0; }

}  // namespace engine
