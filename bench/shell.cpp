// The application shell: a whole boot from the init hook to the title screen, and the top bar's
// counter refresh that runs every 0.1 s for the life of the game (with the heap allocations
// it makes, which should be none in steady state).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "app/app_delegate.h"
#include "bench/run_folder.h"
#include "data/storage_data.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "scene/common_ui.h"
#include "scene/scene_manager.h"
#include "scene/singleton_scene.h"

namespace {
std::atomic<long> allocations{0};
}

// Counts every allocation of the process; the compiler cannot see that the replaced new
// below is what these frees pair with.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class Shell {
public:
    Shell() {
        engine::FileUtils::getInstance().setAssetRoot(GLIMWICK_ASSET_DIR);
        engine::FileUtils::getInstance().setWritablePath(folder_.path());
        path_ = folder_.path() + "shell-bench.txt";
        engine::setLogSink([](const std::string&) {});  // the missing skeletal files of other parts
    }
    ~Shell() { engine::setLogSink(nullptr); }

    // The host's start; false when the title never became ready.
    bool bootToTitle() {
        engine::SettingsStore::setFilePath(path_);
        glimwick_app_init(nullptr);
        if (!glimwickAppDelegate() || !glimwickAppDelegate()->run()) return false;
        engine::Director* director = engine::Director::getInstance();
        for (int i = 0; i < 600; ++i) {
            director->step(kFrame);
            quorvane::BaseUI* top = quorvane::SceneManager::getInstance()->getTopUI();
            if (top && top->getUIFlag() == quorvane::MainFlag && top->isTouchAvailable()) return true;
        }
        return false;
    }
    void end() {
        Java_org_vantorix_cpp_AppActivity_jniEnd(nullptr, nullptr);
        glimwickAppRelease();
        engine::Director::destroyInstance();
        engine::SettingsStore::setFilePath("");
        std::remove(path_.c_str());
    }

private:
    bench::RunFolder folder_{"shell"};  // this run's own, removed with the object
    std::string path_;
};

void BootToTitle(benchmark::State& state) {
    Shell shell;
    for (auto _ : state) {
        if (!shell.bootToTitle()) state.SkipWithError("the title never became ready");
        state.PauseTiming();
        shell.end();
        state.ResumeTiming();
    }
}
BENCHMARK(BootToTitle)->Unit(benchmark::kMillisecond);

void TopBarRefresh(benchmark::State& state) {
    Shell shell;
    if (!shell.bootToTitle()) {
        state.SkipWithError("the title never became ready");
        return;
    }
    quorvane::CommonUI* bar = quorvane::SceneManager::getInstance()->getSingletonScene()->getCommonUI();
    quorvane::zone::Heart* heart = quorvane::StorageData::getInstance()->getHeart();
    heart->state = quorvane::StateRunning;
    heart->amount = 4;
    heart->timer.current = 1000;
    heart->timer.end = 1725;
    bar->onUpdateA(0.1f);  // the texts reach their size once
    const long before = allocations.load();
    for (auto _ : state) {
        bar->onUpdateA(0.1f);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_refresh"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    shell.end();
}
BENCHMARK(TopBarRefresh);

}  // namespace

BENCHMARK_MAIN();
