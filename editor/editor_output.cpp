/*
 * Keeps the editor's settings and its one report listener in function-local statics, built on
 * first use, and sends reports to the log and the listener.
 */
#include "editor/editor_output.h"

#include "engine/file_utils.h"
#include "engine/log.h"

namespace quorvane {

namespace {

EditorReporter& reporter() {
    static EditorReporter listener;
    return listener;
}

}  // namespace

EditorSettings& editorSettings() {
    static EditorSettings settings;
    return settings;
}

std::string editorOutputFolder() {
    std::string folder = editorSettings().outputFolder;
    if (folder.empty()) folder = engine::FileUtils::getInstance().getWritablePath() + "editor/";
    // back() needs a non-empty string, which the fallback above provides; "/tmp/out" becomes
    // "/tmp/out/".
    if (folder.back() != '/') folder += '/';
    return folder;
}

void setEditorReporter(EditorReporter listener) { reporter() = std::move(listener); }

void reportEditor(EditorReport::Kind kind, const std::string& text) {
    if (kind == EditorReport::Kind::Refusal || kind == EditorReport::Kind::LevelRefused ||
        kind == EditorReport::Kind::WriteFailed) {
        engine::log("editor: %s", text.c_str());
    }
    // An empty std::function tests false, so without a listener no report is built.
    if (const EditorReporter& listener = reporter()) {
        EditorReport report;
        report.kind = kind;
        report.text = text;
        listener(report);
    }
}

}  // namespace quorvane
