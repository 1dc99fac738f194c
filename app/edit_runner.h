#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace quorvane::edit {

// `glimwick edit`: starts the game with the editor's start screen as its first screen, types the
// level number, opens the editor screen on it and runs a script of the designer's actions
// through the same taps, drags and typed text a designer's would be, at 1/60 s a frame.
enum ExitCode : int {
    kDone = 0,     // every action ran; every level asked for was written
    kRefused = 1,  // a level was refused (not loaded or not written) or a write failed
    kBadArgs = 2,  // arguments, script lines or an action that cannot be carried out
};

// One line of a script.
struct Action {
    enum class Kind { Mode, BubbleKind, Cell, Drag, Field, Guide, Save, Back } kind = Kind::Save;
    int line = 0;
    std::string name;  // mode, kind or field holder
    std::string text;  // a field's text
    int x = 0;
    int y = 0;
    float dy = 0.0f;
    bool on = false;
};

struct Options {
    int level = 0;
    std::string outDir;  // absolute once parsed
    std::string scriptPath;
    std::vector<Action> script;
    bool writeAssets = false;  // also write into the game's asset tree
};

// False with the reason in `error` when an argument cannot be used.
bool parseArgs(int argc, const char* const* argv, Options& options, std::string& error);
// One action a line: `mode NAME`, `kind NAME`, `cell X Y`, `drag DY`, `field NAME TEXT`,
// `guide on|off`, `save`, `back`; blank lines and lines starting with '#' are skipped. False
// with the file and line in `error`.
bool readScript(const std::string& path, std::vector<Action>& actions, std::string& error);
// False when the line is none of the actions; the reason in `error`.
bool parseScriptLine(const std::string& line, Action& action, std::string& error);

// The whole run, printing its lines to `out` and its errors to `err`; the exit code.
int run(const Options& options, std::FILE* out, std::FILE* err);
// argv after "edit".
int main(int argc, const char* const* argv);

}  // namespace quorvane::edit
