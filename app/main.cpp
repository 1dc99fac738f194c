// Desktop entry point: boots the game the way the host does and runs it headless on a fixed
// 1/60 s frame clock.
//
//   glimwick [frames] [--background FRAME]... [--foreground FRAME]...
//   glimwick play [--level N] [--seed S] [--auto | --script FILE] [--max-frames F] [--save DIR]
//   glimwick edit --level N --out DIR [--script FILE] [--write-assets]
//
// frames (600 by default) are stepped; before the given frames the application goes to the
// background or comes back. Then the host's end request ends the director and the delegate is
// destroyed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "app/app_delegate.h"
#include "app/app_manager.h"
#include "app/edit_runner.h"
#include "app/play_runner.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/gl_view.h"
#include "engine/host_call.h"
#include "engine/settings_store.h"
#include "scene/base_ui.h"
#include "scene/scene_manager.h"
#include "scene/singleton_scene.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

bool readCount(const char* text, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!end || *end != '\0' || value < 0 || value > 100000000) return false;
    out = static_cast<int>(value);
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: glimwick [frames] [--background FRAME]... [--foreground FRAME]...\n");
    return 2;
}

std::string describeStack(const quorvane::SingletonScene* scene) {
    if (!scene) return "no scene";
    if (scene->getUIStack().empty()) return "empty";
    std::string text;
    for (const quorvane::BaseUI* ui : scene->getUIStack()) {
        if (!text.empty()) text += ", ";
        text += ui->getName() + " (" + std::to_string(ui->getUIFlag()) + ")";
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // lines in order with the log on stderr
    if (argc > 1 && std::strcmp(argv[1], "play") == 0) return quorvane::play::main(argc - 2, argv + 2);
    if (argc > 1 && std::strcmp(argv[1], "edit") == 0) return quorvane::edit::main(argc - 2, argv + 2);
    int frames = 600;
    std::set<int> background;
    std::set<int> foreground;
    for (int i = 1; i < argc; ++i) {
        int value = 0;
        if (std::strcmp(argv[i], "--background") == 0 || std::strcmp(argv[i], "--foreground") == 0) {
            if (i + 1 >= argc || !readCount(argv[i + 1], value)) return usage();
            (argv[i][2] == 'b' ? background : foreground).insert(value);
            ++i;
        } else if (readCount(argv[i], value)) {
            frames = value;
        } else {
            return usage();
        }
    }

    engine::FileUtils::getInstance().setAssetRoot(GLIMWICK_ASSET_DIR);

    // Each screen as it comes and goes, with the frame it happens in.
    size_t pushes = 0;
    quorvane::SingletonScene::setStackListener([&pushes](const quorvane::SingletonScene::StackChange& change) {
        const bool pushed = change.kind == quorvane::SingletonScene::StackChange::Kind::Pushed;
        if (pushed) ++pushes;
        const engine::Director* d = engine::Director::peekInstance();
        std::printf("glimwick: frame %llu: %s %s (%d)\n", static_cast<unsigned long long>(d ? d->getTotalFrames() : 0),
                    pushed ? "shows" : "closes", change.name.c_str(), change.flag);
    });

    // The host: the init hook, then the launch.
    glimwick_app_init(nullptr);
    AppDelegate* app = glimwickAppDelegate();
    if (!app || !app->run()) {
        std::fprintf(stderr, "glimwick: launch failed\n");
        return 1;
    }

    engine::Director* director = engine::Director::getInstance();
    quorvane::SceneManager* screens = quorvane::SceneManager::getInstance();
    int pauses = 0;
    int resumes = 0;
    for (int frame = 0; frame < frames; ++frame) {
        if (background.count(frame) && !app->isInBackground()) {
            app->enterBackground();
            ++pauses;
        }
        if (foreground.count(frame) && app->isInBackground()) {
            app->enterForeground();
            ++resumes;
        }
        director->step(kFrame);
    }

    quorvane::AppManager* manager = quorvane::AppManager::getInstance();
    const engine::Size frameSize =
        director->getOpenGLView() ? director->getOpenGLView()->getFrameSize() : engine::Size();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 fit = manager->getFitRatio();
    const engine::Rect game = manager->getGameRect();
    const std::string stack = describeStack(screens->getSingletonScene());
    const uint64_t stepped = director->getTotalFrames();
    const double seconds = director->getTotalTime();

    // The host ends the application, then lets the delegate go.
    Java_org_vantorix_cpp_AppActivity_jniEnd(nullptr, nullptr);
    const bool ended = director->isEnded();
    glimwickAppRelease();
    quorvane::SingletonScene::setStackListener(nullptr);

    std::printf("glimwick: frame %.0fx%.0f, visible %.0fx%.0f, fit %.3f x %.3f, game rect (%.0f, %.0f, %.0f, %.0f)\n",
                frameSize.width, frameSize.height, visible.width, visible.height, fit.x, fit.y, game.origin.x,
                game.origin.y, game.size.width, game.size.height);
    std::printf(
        "glimwick: %llu frames (%.2f s) stepped; %d background / %d foreground; %zu screens pushed; "
        "stack at the end: %s\n",
        static_cast<unsigned long long>(stepped), seconds, pauses, resumes, pushes, stack.c_str());
    std::printf("glimwick: %zu host calls; %zu settings writes; director %s; torn down\n",
                engine::HostCall::defaultHost().calls().size(), engine::SettingsStore::getInstance().writeCount(),
                ended ? "ended by the host" : "still running");
    engine::Director::destroyInstance();
    return ended ? 0 : 1;
}
