#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "scene/ui_intent.h"

namespace quorvane::play {

// `glimwick play`: boots the game as the desktop run does, opens one level through the title's
// path (game manager, then the screen manager's change of place) and plays it headless at
// 1/60 s a frame.
enum ExitCode : int {
    kEnded = 0,        // the level came to its result
    kNoLevel = 1,      // the level file cannot be loaded
    kBadArgs = 2,      // arguments or script lines that cannot be used, or a locked level's start screen
    kOutOfFrames = 3,  // --max-frames passed first
    kNoHeart = 4       // the start screen has no heart to play with
};

// The launcher's fan: a shot is aimed strictly between these angles (degrees, 90 straight up),
// as the aim line takes it.
constexpr float kFanLow = 30.0f;
constexpr float kFanHigh = 150.0f;

// One line of a script: an angle in degrees, the launcher's swap, or a prop to arm.
struct ScriptStep {
    enum class Kind { Angle, Swap, Prop } kind = Kind::Angle;
    float degrees = 90.0f;
    int prop = -1;  // the ItemID of RainbowBall, FireBall or LightningBall
};

struct Options {
    int level = 1;
    unsigned seed = 1;
    bool automatic = false;
    std::string scriptPath;
    std::vector<ScriptStep> script;
    long maxFrames = 60L * 60L * 30L;  // half an hour of play
    std::string saveDir;               // empty: a fresh temporary folder, removed at the end
    std::string assetsDir;             // searched before the game's assets (an editor's output)
    bool fromTitle = false;            // the main job: the title is tapped into level 1
    // The level is started from its start screen over the hub (Play through the touch path)
    // and the run goes on past the result to the success or fail screen.
    bool fromStart = false;
    // A sitting's road: the title, then `levels` levels played one after another through the
    // home place (Next on the success screen, Quit on the fail screen); it ends there.
    bool road = false;
    int levels = 3;
    // Where the title's tap and each level's end lead (--home hub|map): the farm hub or the
    // island map.
    UIFlag home = FarmFlag;
    // When set, the longest wall-clock time of one frame from the level's opening on, the sum
    // of those times and the count of those frames (the benchmark's).
    double* worstFrameSeconds = nullptr;
    double* levelSeconds = nullptr;
    long* framesPlayed = nullptr;
    // When set, the board's digest after each shot (cells and kinds, score, shots, shots in flight).
    std::vector<uint32_t>* digests = nullptr;
};

// False with the reason in `error` when an argument cannot be used. A --save folder that does
// not exist is made.
bool parseArgs(int argc, const char* const* argv, Options& options, std::string& error);
// Reads the script file into options.script; false with the file and line in `error`.
bool readScript(const std::string& path, std::vector<ScriptStep>& steps, std::string& error);
bool parseScriptLine(const std::string& line, ScriptStep& step);

// The whole run, printing its lines to `out` and its errors to `err`; the exit code.
int run(const Options& options, std::FILE* out, std::FILE* err);
// argv after "play".
int main(int argc, const char* const* argv);

}  // namespace quorvane::play
