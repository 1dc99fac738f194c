#pragma once

#include <functional>
#include <string>

namespace quorvane {

// Where the level editor writes: one output folder (created when missing) that holds
// "levels/level_%d.json" and "data/levelsInfo.json", and, only when asked, the game's own asset
// tree as well. The editor also reads a level from the output folder first, so that a designer
// goes on where they left off.
struct EditorSettings {
    std::string outputFolder;     // absolute; empty means the writable folder's "editor/"
    bool writeAssetTree = false;  // also write into the asset root
};
EditorSettings& editorSettings();
// The output folder in use, absolute and ending with '/'.
std::string editorOutputFolder();

// What the editor tells whoever drives it: each edit, each refused placement, each level that is
// refused (not loaded, or not written), what was read, each file written and each write that
// failed.
struct EditorReport {
    enum class Kind { Edit, Refusal, LevelRefused, Loaded, Written, WriteFailed };
    Kind kind = Kind::Edit;
    std::string text;
};
using EditorReporter = std::function<void(const EditorReport&)>;
// One listener for the process; an empty one stops the reports. Refusals and failed writes are
// logged as well.
void setEditorReporter(EditorReporter reporter);
void reportEditor(EditorReport::Kind kind, const std::string& text);

}  // namespace quorvane
