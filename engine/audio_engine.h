#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

// Plays sounds by file path and answers an id per playing instance. This machine has no
// audio device: no file is opened, and every call is written to a call log that tests read.
// A sound that does not loop has no known length, so it counts as playing until it is
// stopped; once kMaxOneShots of them are live, the oldest is retired as if it had finished.
class AudioEngine {
public:
    static constexpr int kInvalidId = -1;
    static constexpr size_t kMaxOneShots = 32;
    // The log keeps the most recent calls.
    static constexpr size_t kMaxLogEntries = 4096;

    enum class State { Error = -1, Initializing = 0, Playing = 1, Paused = 2 };

    struct Call {
        std::string op;  // "play", "stop", "pause", "resume", "pauseAll", "resumeAll", "stopAll", "end"
        int id = kInvalidId;
        std::string path;
        bool loop = false;
        float volume = 0.0f;
    };

    // kInvalidId for an empty path. The volume is kept within 0 to 1.
    static int play(const std::string& path, bool loop = false, float volume = 1.0f);
    static void stop(int id);
    static void pause(int id);
    static void resume(int id);
    static void pauseAll();
    static void resumeAll();
    static void stopAll();
    // Error for an id that is not playing or paused.
    static State getState(int id);
    static std::string getPath(int id);
    static bool isLoop(int id);
    // Stops everything and forgets the instances; later plays start again from id 0.
    static void end();

    static const std::vector<Call>& getCallLog();
    static void clearCallLog();
    static size_t getInstanceCount();
};

}  // namespace engine
