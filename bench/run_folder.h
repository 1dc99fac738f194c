#pragma once

// A folder of one benchmark run's own, made fresh and removed with everything in it at the end:
// two runs at once never write, or remove, each other's files.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace bench {

class RunFolder {
public:
    // Under `base`, or the system's temporary folder when `base` is empty or not a folder.
    explicit RunFolder(const std::string& name, std::filesystem::path base = {}) {
        std::error_code error;
        if (base.empty() || !std::filesystem::is_directory(base, error)) {
            base = std::filesystem::temp_directory_path(error);
        }
        if (error || base.empty()) base = "/tmp";
        std::string pattern = (base / ("glimwick-bench-" + name + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) path_ = pattern + "/";
    }
    // A folder on a memory file system when the machine has one, where a sync costs nothing.
    static RunFolder inMemory(const std::string& name) { return RunFolder(name, "/dev/shm"); }

    RunFolder(RunFolder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    RunFolder& operator=(RunFolder&&) = delete;
    ~RunFolder() {
        if (path_.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    // Ends with '/'; empty when the folder could not be made.
    const std::string& path() const { return path_; }
    bool ok() const { return !path_.empty(); }

private:
    std::string path_;
};

}  // namespace bench
