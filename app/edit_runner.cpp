/*
 * Plays a script of level edits in the running game, working the editor's screens through queued
 * taps, drags and typing. parseArgs and readScript turn the command line and the script into
 * Options, so a malformed script is refused before the game starts. run then gives the game a
 * temporary save folder, lets a Runner carry out the actions frame by frame and tears the game
 * down again. The editor answers through onReport, whose counters and flags feed the closing
 * summary and the exit code. Input is queued first and followed by a step of the director, so the
 * two belong together.
 */
#include "app/edit_runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app_delegate.h"
#include "app/app_manager.h"
#include "editor/editor_level_ui.h"
#include "editor/editor_output.h"
#include "engine/check_box.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/settings_store.h"
#include "engine/text.h"
#include "engine/widget.h"
#include "game/bubble_kinds.h"
#include "scene/base_ui.h"
#include "scene/scene_manager.h"
#include "scene/singleton_scene.h"

namespace quorvane::edit {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWaitFrames = 600;  // ten seconds for a screen to come or to take touches again
const char* const kModes[] = {"Star", "Bird", "Sprite", "Animal", "Witch"};
const char* const kFields[] = {"Level",        "ShootAmount",  "BubbleType",     "TargetAmount", "RandomBubbleType",
                               "OneStarScore", "TwoStarScore", "ThreeStarScore", "MaxStarScore"};

// The carriage return is in the set so that script lines with Windows line ends parse like others;
// getline has already removed the newline. Text made of blanks alone gives an empty string.
std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Takes a whole decimal number with nothing after it: "12x" fails because the end pointer does not
// reach the terminator, and an overflow fails through errno. On failure `out` keeps its value. The
// bounds must fit an int, since the result is cast to one.
bool readInt(const std::string& text, long low, long high, int& out) {
    // strtol reads an empty string as 0 with the end pointer at the terminator, so without this
    // test it would pass as a number.
    if (text.empty()) return false;
    // strtol sets errno on overflow but does not clear it on success, so an old error would be
    // taken for a new one.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || !end || *end != '\0' || value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}

// Joins without normalising: "../out" asked for in /work gives "/work/../out". If the working
// folder cannot be read, the path comes back as it was, still relative.
std::string absolute(const std::string& path) {
    if (engine::FileUtils::isAbsolutePath(path)) return path;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof(cwd))) return path;
    return std::string(cwd) + "/" + path;
}

bool isKindName(const std::string& name) {
    for (int kind = 0; kind < bubble_kinds::kCount; ++kind) {
        if (name == bubble_kinds::name(kind)) return true;
    }
    return false;
}

class Runner {
public:
    Runner(const Options& options, std::FILE* out, std::FILE* err) : options_(options), out_(out), err_(err) {}
    int run();

private:
    // The format attribute counts the hidden `this` as argument 1, so the format string is
    // argument 2 and its values start at 3.
    void line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void step() { director_->step(kFrame); }
    // Frames until the top screen is of the code and takes touches.
    bool waitFor(UIFlag flag);
    BaseUI* top() const { return SceneManager::getInstance()->getTopUI(); }
    // Null when the top screen is of another class or there is none; perform takes that as a
    // closed editor.
    EditorLevelUI* editor() const { return dynamic_cast<EditorLevelUI*>(top()); }
    bool tapWidget(const std::string& name);
    // Runs one action; false (with the reason printed) when it cannot be carried out.
    bool perform(const Action& action);
    bool typeInto(const std::string& holder, const std::string& text);
    void onReport(const EditorReport& report);

    // Held by reference, so the Options must outlive the Runner.
    const Options& options_;
    std::FILE* out_;
    std::FILE* err_;
    // Null until Runner::run has launched the game; step and the actions need it set.
    engine::Director* director_ = nullptr;
    // Counts reports of every kind. A cell action compares it before and after its tap to learn
    // whether the editor reacted.
    int reports_ = 0;
    int edits_ = 0;
    int writes_ = 0;
    int refusals_ = 0;
    // Once set, this flag and the next turn the result to kRefused even when the script runs to
    // its end. A plain refusal is only counted.
    bool levelRefused_ = false;
    bool writeFailed_ = false;
};

void Runner::line(const char* format, ...) {
    std::fputs("glimwick: ", out_);
    va_list args;
    va_start(args, format);
    std::vfprintf(out_, format, args);
    va_end(args);
    std::fputc('\n', out_);
}

void Runner::onReport(const EditorReport& report) {
    ++reports_;
    switch (report.kind) {
        case EditorReport::Kind::Edit:
            ++edits_;
            break;
        case EditorReport::Kind::Refusal:
            ++refusals_;
            break;
        case EditorReport::Kind::LevelRefused:
            ++refusals_;
            levelRefused_ = true;
            break;
        case EditorReport::Kind::Written:
            ++writes_;
            break;
        case EditorReport::Kind::WriteFailed:
            writeFailed_ = true;
            break;
        case EditorReport::Kind::Loaded:
            break;
    }
    // Goes through "%s" so that a percent sign in the report is not read as a format.
    line("%s", report.text.c_str());
}

// Tests before it steps, so a screen that is ready costs no frame. Being on top is not enough: a
// screen may be there and not yet take touches, and input queued then could be lost. The ten
// seconds are game time, 600 steps of 1/60 s, and not time on the clock.
bool Runner::waitFor(UIFlag flag) {
    for (int i = 0; i < kWaitFrames; ++i) {
        BaseUI* screen = top();
        if (screen && screen->getUIFlag() == flag && screen->isTouchAvailable()) return true;
        step();
    }
    return false;
}

// True means that the widget was found and the tap had its frame, not that the widget reacted.
// Where the outcome matters, as for the guide box, the caller checks it afterwards.
bool Runner::tapWidget(const std::string& name) {
    BaseUI* screen = top();
    if (!screen || !engine::ui::queueTapOnWidget(screen, name)) {
        std::fprintf(err_, "glimwick edit: no widget %s on the screen\n", name.c_str());
        return false;
    }
    step();
    return true;
}

// The text node has the same name, "Text", under each holder, so the search for it starts at the
// holder and not at the screen. A missing screen, holder or field gives false, and so does a text
// the field did not keep whole.
bool Runner::typeInto(const std::string& holder, const std::string& text) {
    BaseUI* screen = top();
    engine::Node* box = screen ? screen->findChildByNameDepthFirst(holder) : nullptr;
    auto* field = box ? dynamic_cast<engine::ui::TextField*>(box->findChildByNameDepthFirst("Text")) : nullptr;
    if (!field || !engine::ui::queueTypingIntoField(box, "Text", text, true)) return false;
    step();
    // A field that cuts the text to its length holds another number than the one typed.
    return field->getString() == text;
}

bool Runner::perform(const Action& action) {
    // Looked up afresh for each action because the screen can change between them: after a back,
    // the next script line stops here.
    EditorLevelUI* screen = editor();
    if (!screen) {
        std::fprintf(err_, "glimwick edit: script line %d: the editor is closed\n", action.line);
        return false;
    }
    switch (action.kind) {
        case Action::Kind::Mode:
            line("line %d: mode %s", action.line, action.name.c_str());
            // Mode buttons carry a prefix, so "mode Star" taps "ModeStar"; the bubble kinds below
            // are tapped under their bare names.
            return tapWidget("Mode" + action.name);
        case Action::Kind::BubbleKind:
            line("line %d: kind %s", action.line, action.name.c_str());
            return tapWidget(action.name);
        case Action::Kind::Cell: {
            const engine::Vec2 at = screen->cellToWorld(Grid2D(action.x, action.y));
            // Where a cell lies on the screen depends on where earlier drags left the grid, so
            // this can be checked only now and not while the script is parsed.
            if (!screen->getEditRect().containsPoint(at)) {
                std::fprintf(err_,
                             "glimwick edit: script line %d: cell (%d, %d) lies outside the editing area; drag the "
                             "grid first\n",
                             action.line, action.x, action.y);
                return false;
            }
            const int before = reports_;
            director_->queueTap(at);
            step();
            // A tap without any report changed nothing. That is printed but does not fail the
            // script.
            if (reports_ == before) line("line %d: cell (%d, %d): nothing to do", action.line, action.x, action.y);
            return true;
        }
        case Action::Kind::Drag: {
            if (screen->getMode() == GameType::Sprite) {
                std::fprintf(err_,
                             "glimwick edit: script line %d: in sprite mode every point is a cell, and a drag "
                             "edits the cell it ends on\n",
                             action.line);
                return false;
            }
            // From just left of column 0, so that where the drag ends no cell is edited.
            const engine::Rect& area = screen->getEditRect();
            const engine::Vec2 grid = screen->getGridNode()->getPosition();
            const engine::Vec2 from(grid.x - kCellWidth / 2.0f, area.midY());
            // The touch must begin on the screen. With the grid node less than half a cell from
            // the left edge, the start would have a negative x.
            if (from.x < 0.0f) {
                std::fprintf(err_, "glimwick edit: script line %d: no room left of the grid to drag it\n", action.line);
                return false;
            }
            line("line %d: drag %.1f", action.line, action.dy);
            director_->queueTouchBegan(0, from);
            step();
            // Splits the drag into moves of less than 10 points: 25 gives 2 + 1 = 3 moves of about
            // 8.3, and 30 gives 4 of 7.5. The added 1 leaves one move even for a distance of 0, so
            // the division below never meets a zero.
            const int steps = static_cast<int>(std::fabs(action.dy) / 10.0f) + 1;
            for (int i = 1; i <= steps; ++i) {
                // Each position is worked out from the start of the drag, so rounding does not
                // build up over many moves.
                director_->queueTouchMoved(
                    0, engine::Vec2(from.x, from.y + action.dy * static_cast<float>(i) / static_cast<float>(steps)));
                step();
            }
            director_->queueTouchEnded(0, engine::Vec2(from.x, from.y + action.dy));
            step();
            return true;
        }
        case Action::Kind::Field:
            line("line %d: field %s \"%s\"", action.line, action.name.c_str(), action.text.c_str());
            if (!typeInto(action.name, action.text)) {
                std::fprintf(err_,
                             "glimwick edit: script line %d: the field %s did not take \"%s\" whole (is the "
                             "level panel shown? is the text longer than the field takes?)\n",
                             action.line, action.name.c_str(), action.text.c_str());
                return false;
            }
            return true;
        case Action::Kind::Guide: {
            line("line %d: guide %s", action.line, action.on ? "on" : "off");
            auto* box = dynamic_cast<engine::ui::CheckBox*>(screen->findChildByNameDepthFirst("Guide"));
            // A tap toggles the box, so it is sent only when the state differs; "guide on" given
            // twice leaves it on. The state is read again below because tapWidget does not tell
            // whether the box changed.
            if (box && box->isSelected() != action.on) tapWidget("Guide");
            if (!box || box->isSelected() != action.on) {
                std::fprintf(err_,
                             "glimwick edit: script line %d: the guide box took no tap (is the level panel "
                             "shown?)\n",
                             action.line);
                return false;
            }
            return true;
        }
        case Action::Kind::Save:
            line("line %d: save", action.line);
            return tapWidget("SaveBtn");
        case Action::Kind::Back:
            line("line %d: back", action.line);
            if (!tapWidget("BackBtn")) return false;
            // Waits here because the loop in run skips its own wait after a back, which would look
            // for the editor screen.
            if (waitFor(EditorStartFlag)) return true;
            std::fprintf(err_, "glimwick edit: script line %d: the start screen did not come back\n", action.line);
            return false;
    }
    return false;
}

int Runner::run() {
    // Set before the launch so that reports made while the screens load are counted too. The
    // callback holds `this`, so it must be cleared before the Runner goes.
    setEditorReporter([this](const EditorReport& report) { onReport(report); });
    // onCreate reads the first screen during launch, so a later call would come too late.
    AppManager::setFirstScreen(EditorStartFlag);
    glimwick_app_init(nullptr);
    AppDelegate* app = glimwickAppDelegate();
    if (!app || !app->run()) {
        std::fprintf(err_, "glimwick edit: the game did not start\n");
        return kRefused;
    }
    director_ = engine::Director::getInstance();
    if (!waitFor(EditorStartFlag)) {
        std::fprintf(err_, "glimwick edit: the editor's start screen did not come\n");
        return kRefused;
    }
    line("level editor: level %d, output %s", options_.level, editorOutputFolder().c_str());
    // The order of the chain matters: the level is typed, then the button is tapped, then the
    // screen awaited, and a failure skips the rest. Typing also fails if the field cuts the number
    // short.
    if (!typeInto("Level", std::to_string(options_.level)) || !tapWidget("EditorBtn") || !waitFor(EditorLevelFlag)) {
        std::fprintf(err_, "glimwick edit: the editor screen did not open on level %d\n", options_.level);
        return kRefused;
    }
    for (const Action& action : options_.script) {
        // The first action that cannot be carried out ends the script. Files written by earlier
        // save lines stay in the output folder.
        if (!perform(action)) return kBadArgs;
        // The editor takes touches again before the next action (Back leaves the start screen).
        if (action.kind != Action::Kind::Back && !waitFor(EditorLevelFlag)) {
            std::fprintf(err_, "glimwick edit: after script line %d the editor does not take touches\n", action.line);
            return kBadArgs;
        }
    }
    line("edit ended: %d edits, %d refused, %d files written%s", edits_, refusals_, writes_,
         writeFailed_ ? ", a write failed" : "");
    return levelRefused_ || writeFailed_ ? kRefused : kDone;
}

}  // namespace

// Splits off the verb and breaks the rest into `list`, whose size lets most verbs refuse missing
// or extra words. Names are matched exactly, case included. The action's line number is left to
// readScript. When false comes back the action may be half filled, for instance with the column of
// a cell whose row was bad, and must be dropped.
bool parseScriptLine(const std::string& raw, Action& action, std::string& error) {
    const std::string text = trim(raw);
    std::istringstream words(text);
    std::string verb;
    words >> verb;
    std::string rest;
    std::getline(words, rest);
    const std::string args = trim(rest);
    std::istringstream parts(args);
    std::vector<std::string> list;
    for (std::string word; parts >> word;) list.push_back(word);
    if (verb == "mode") {
        for (const char* mode : kModes) {
            if (list.size() == 1 && list[0] == mode) {
                action.kind = Action::Kind::Mode;
                action.name = mode;
                return true;
            }
        }
        error = "mode takes Star, Bird, Sprite, Animal or Witch";
        return false;
    }
    if (verb == "kind") {
        if (list.size() == 1 && isKindName(list[0])) {
            action.kind = Action::Kind::BubbleKind;
            action.name = list[0];
            return true;
        }
        error = "kind takes a bubble kind's name (Blue, Green, ... Cookie)";
        return false;
    }
    if (verb == "cell") {
        if (list.size() == 2 && readInt(list[0], -EditorLevelUI::kCellBound, EditorLevelUI::kCellBound, action.x) &&
            readInt(list[1], -EditorLevelUI::kCellBound, EditorLevelUI::kCellBound, action.y)) {
            action.kind = Action::Kind::Cell;
            return true;
        }
        error = "cell takes a column and a row (whole numbers)";
        return false;
    }
    if (verb == "drag") {
        char* end = nullptr;
        errno = 0;
        const float dy = list.size() == 1 ? std::strtof(list[0].c_str(), &end) : 0.0f;
        // With the wrong number of words strtof is not called and `end` stays null. errno catches
        // a number too large for a float, and isfinite catches "inf" and "nan", which strtof
        // accepts.
        if (list.size() == 1 && errno == 0 && end && *end == '\0' && std::isfinite(dy) && std::fabs(dy) <= 5000.0f) {
            action.kind = Action::Kind::Drag;
            action.dy = dy;
            return true;
        }
        error = "drag takes a vertical distance in points (up to 5000 either way)";
        return false;
    }
    if (verb == "field") {
        // Read from `args` and not from `list`, so that spaces inside the text survive: "field
        // BubbleType 1  2" keeps both of them. An empty text is accepted.
        std::istringstream named(args);
        std::string holder;
        named >> holder;
        std::string value;
        std::getline(named, value);
        for (const char* field : kFields) {
            if (holder == field) {
                action.kind = Action::Kind::Field;
                action.name = holder;
                action.text = trim(value);
                return true;
            }
        }
        error =
            "field takes a field's name (Level, ShootAmount, BubbleType, TargetAmount, RandomBubbleType, "
            "OneStarScore, TwoStarScore, ThreeStarScore, MaxStarScore) and its text";
        return false;
    }
    if (verb == "guide") {
        if (list.size() == 1 && (list[0] == "on" || list[0] == "off")) {
            action.kind = Action::Kind::Guide;
            action.on = list[0] == "on";
            return true;
        }
        error = "guide takes on or off";
        return false;
    }
    // With a word after them, save and back fall through to the general message below.
    if ((verb == "save" || verb == "back") && list.empty()) {
        action.kind = verb == "save" ? Action::Kind::Save : Action::Kind::Back;
        return true;
    }
    error = "not an action (mode, kind, cell, drag, field, guide, save, back)";
    return false;
}

// Stops at the first bad line and names it in the error. `actions` then holds the lines before it,
// so a caller must not play it after a false.
bool readScript(const std::string& path, std::vector<Action>& actions, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "script " + path + " cannot be read";
        return false;
    }
    actions.clear();
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        // Blank and comment lines count too, so the numbers in messages match the script as a text
        // editor shows it.
        ++number;
        const std::string stripped = trim(text);
        // A '#' opens a comment only at the start of a line. Further on it belongs to the
        // arguments: "field Level 5 # x" would type "5 # x".
        if (stripped.empty() || stripped[0] == '#') continue;
        Action action;
        std::string why;
        if (!parseScriptLine(stripped, action, why)) {
            error = "script " + path + " line " + std::to_string(number) + ": \"" + stripped + "\": " + why;
            return false;
        }
        action.line = number;
        actions.push_back(action);
    }
    return true;
}

// The loop starts at argv[0], so the caller passes the arguments alone, without a program name.
// When an option is repeated, the last one wins.
bool parseArgs(int argc, const char* const* argv, Options& options, std::string& error) {
    bool levelGiven = false;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--write-assets") {
            options.writeAssets = true;
        } else if (arg == "--level" || arg == "--out" || arg == "--script") {
            if (!value) {
                error = arg + " needs a value";
                return false;
            }
            // Steps over the value, which is taken whatever it looks like: in "--out --level" the
            // folder is named "--level".
            ++i;
            if (arg == "--level") {
                if (!readInt(value, 1, EditorLevelUI::kMaxLevel, options.level)) {
                    error = "--level takes a level number from 1 to " + std::to_string(EditorLevelUI::kMaxLevel);
                    return false;
                }
                levelGiven = true;
            } else if (arg == "--out") {
                if (!*value) {
                    error = "--out needs a folder";
                    return false;
                }
                options.outDir = absolute(value);
            } else {
                options.scriptPath = value;
            }
        } else {
            error = "unknown argument " + arg;
            return false;
        }
    }
    if (!levelGiven) {
        error = "--level is needed";
        return false;
    }
    if (options.outDir.empty()) {
        error = "--out is needed";
        return false;
    }
    // back() needs a non-empty string, which the check above has made sure of.
    if (options.outDir.back() != '/') options.outDir += '/';
    // The output folder is made when it is missing; it must end up a folder the editor can write.
    struct stat info {};
    // The folder is created first and examined after. stat follows a symbolic link, so a link to a
    // folder is accepted, while a plain file in its place is not.
    if (!engine::FileUtils::getInstance().createDirectories(options.outDir) ||
        ::stat(options.outDir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        ::access(options.outDir.c_str(), W_OK) != 0) {
        error = "--out " + options.outDir + " is not a folder the editor can write";
        return false;
    }
    // Read last, wherever --script stood, so errors in the level or the folder are told first. The
    // output folder may have been made by then even if the script is refused.
    if (!options.scriptPath.empty() && !readScript(options.scriptPath, options.script, error)) return false;
    return true;
}

int run(const Options& options, std::FILE* out, std::FILE* err) {
    // The editor keeps no save: the game's settings go to a folder of the run's own.
    char pattern[] = "/tmp/glimwick-edit-XXXXXX";
    // mkdtemp writes the name it chose over the X's, so the pattern is a local array, and `made`
    // points into it. A failure returns before any process-wide setting has changed, so there is
    // nothing to put back.
    const char* made = mkdtemp(pattern);
    if (!made) {
        std::fprintf(err, "glimwick edit: no temporary folder\n");
        return kRefused;
    }
    const std::string saveDir = made;
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string writable = files.getWritablePath();
    files.setAssetRoot(GLIMWICK_ASSET_DIR);
    files.setWritablePath(saveDir);
    engine::SettingsStore::setFilePath(saveDir + "/" + engine::SettingsStore::kFileName);
    // A copy, taken before the next line overwrites the shared settings, so that they can be put
    // back after the run.
    const EditorSettings before = editorSettings();
    editorSettings() = EditorSettings{options.outDir, options.writeAssets};

    Runner runner(options, out, err);
    const int code = runner.run();

    // The teardown runs whatever the code, even after a failed start. The director is ended first,
    // then the delegate's destructor takes the game's singletons down, and the director is
    // destroyed only afterwards because AppManager::end still looks for it.
    Java_org_vantorix_cpp_AppActivity_jniEnd(nullptr, nullptr);
    glimwickAppRelease();
    engine::Director::destroyInstance();
    // Cleared while the runner still exists, since the callback holds its address, but only after
    // the release, so that reports made during the teardown still reach it.
    setEditorReporter(nullptr);
    editorSettings() = before;
    AppManager::setFirstScreen(LogoFlag);
    files.setWritablePath(writable);
    engine::SettingsStore::setFilePath("");
    std::error_code ignored;
    // The folder goes after the teardown, because the scene saves as it closes. The error_code
    // form does not throw on a failed removal, so a folder left behind does not change the result.
    std::filesystem::remove_all(saveDir, ignored);
    return code;
}

int main(int argc, const char* const* argv) {
    Options options;
    std::string error;
    // A bad command line ends here with the usage line, before the game or its settings are
    // touched.
    if (!parseArgs(argc, argv, options, error)) {
        std::fprintf(stderr, "glimwick edit: %s\n", error.c_str());
        std::fprintf(stderr, "usage: glimwick edit --level N --out DIR [--script FILE] [--write-assets]\n");
        return kBadArgs;
    }
    return run(options, stdout, stderr);
}

}  // namespace quorvane::edit
