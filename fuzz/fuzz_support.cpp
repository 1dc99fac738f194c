/*
 * Holds what the fuzz targets share: the registry they enter at start-up, one engine set-up, a
 * scratch folder for input files and the strings used as names to try. The set-up and the folder
 * are made on first use and serve every later input in the process, so a target must remove the
 * nodes and singletons it adds. A broken property ends the program through fail.
 */
#include "fuzz/fuzz_target.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

#include "app/app_manager.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/gl_view.h"
#include "engine/log.h"
#include "engine/ref_counted.h"
#include "engine/scene.h"

namespace fuzz {

namespace {

std::vector<Target>& registry() {
    // Targets register from static initialisers in other files, whose order is not fixed. A local
    // static exists by the first call, whichever file comes first.
    static std::vector<Target> all;
    return all;
}

}  // namespace

std::vector<Target> targets() {
    std::vector<Target> sorted = registry();
    std::sort(sorted.begin(), sorted.end(), [](const Target& a, const Target& b) { return a.name < b.name; });
    return sorted;
}

// The result is there so that the macro can call this as the initialiser of a static bool.
bool registerTarget(const char* name, Entry entry) {
    registry().push_back({name, entry});
    return true;
}

engine::Scene* platform() {
    static engine::Scene* scene = nullptr;
    if (!scene) {
        engine::setLogSink([](const std::string&) {});
        quorvane::AppManager::installServices();  // the layers wired as the start-up wires them
        engine::Director* director = engine::Director::getInstance();
        engine::GLView* view = engine::GLView::createWithRect("fuzz", engine::Rect(0, 0, 1080, 1920), 1.0f);
        // Fixed width scales 1080 pixels to 810 units, so 1920 pixels give 1920 * 810 / 1080 =
        // 1440 units, the design height.
        view->setDesignResolutionSize(810, 1440, engine::ResolutionPolicy::FixedWidth);
        director->setOpenGLView(view);
        scene = engine::Scene::create();
        director->runWithScene(scene);
        director->step(0.0f);
    }
    return scene;
}

void stepFrames(int frames) {
    for (int i = 0; i < frames; ++i) engine::Director::getInstance()->step(1.0f / 60.0f);
}

void endInput() { engine::AutoreleasePool::instance().drain(); }

const std::string& scratchDir() {
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "glimwick-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) fail("support", "cannot make a scratch folder");
        // atexit takes a plain function, so the handler cannot capture the path. This static is
        // complete before the handler is registered and so outlives it; dir is finished later and
        // would be destroyed first.
        static const std::string made = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        engine::FileUtils::getInstance().addSearchPath(pattern, true);
        engine::FileUtils::getInstance().setWritablePath(pattern + "/");
        return pattern;
    }();
    return dir;
}

std::string writeFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::filesystem::path path = std::filesystem::path(scratchDir()) / name;
    std::filesystem::create_directories(path.parent_path());
    // Truncating matters because the same name is written for input after input: a shorter one
    // must not keep the tail of the last.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) fail("support", "cannot write an input file");
    return path.string();
}

std::vector<std::string> stringsOf(const uint8_t* data, size_t size, size_t most) {
    std::vector<std::string> found;
    rapidjson::Document doc;
    // The iterative parse and the explicit stack below keep deeply nested input from using up the
    // call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(reinterpret_cast<const char*>(data), size);
    if (doc.HasParseError()) return found;
    std::set<std::string> seen;
    std::vector<const rapidjson::Value*> open{&doc};
    while (!open.empty() && found.size() < most) {
        const rapidjson::Value* value = open.back();
        open.pop_back();
        auto take = [&](const rapidjson::Value& text) {
            // The length is passed because a JSON string may hold a null character.
            std::string s(text.GetString(), text.GetStringLength());
            if (found.size() < most && seen.insert(s).second) found.push_back(std::move(s));
        };
        if (value->IsString()) {
            take(*value);
        } else if (value->IsArray()) {
            for (const rapidjson::Value& element : value->GetArray()) open.push_back(&element);
        } else if (value->IsObject()) {
            // Keys are taken at once, values when they are popped, last one first. {"a":["b","a"]}
            // gives a, then skips the repeated a, then gives b.
            for (const auto& member : value->GetObject()) {
                take(member.name);
                open.push_back(&member.value);
            }
        }
    }
    return found;
}

void fail(const char* target, const char* what) {
    // Written straight to stderr, since platform() drops log lines.
    std::fprintf(stderr, "fuzz target %s: %s\n", target, what);
    std::abort();
}

}  // namespace fuzz
