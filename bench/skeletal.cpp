// One frame of 100 skeletal armatures shaped like the cat (a chain of 21 bones, three
// slots), each bone moved by translation, rotation and scale keyframes with linear, eased
// and curved tweens; and the same while every armature fades between two animations.
// The "allocs" counter is the heap allocations per frame of all 100 (those of the event
// dispatcher included, as each loop end of each armature is dispatched to a listener).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/event_dispatcher.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_data.h"

namespace {

std::atomic<long long> allocations{0};

}  // namespace

// The replaced operators pair with each other; the compiler cannot see that they do.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace engine::skeletal;

std::string catLikeJson() {
    std::string bones = R"({"name": "root"})";
    std::string timelines;
    std::string sway;
    std::string parent = "root";
    for (int i = 1; i <= 20; ++i) {
        const std::string name = i == 20 ? "paw" : "trunk" + std::to_string(i);
        bones += R"(, {"name": ")" + name + R"(", "parent": ")" + parent + R"(", "transform": {"y": -10}})";
        parent = name;
        const std::string sep = timelines.empty() ? "" : ", ";
        timelines += sep + R"({"name": ")" + name + R"(",
            "translateFrame": [{"duration": 12, "tweenEasing": 0, "x": 0}, {"duration": 12, "tweenEasing": 0, "x": 2}, {"duration": 0}],
            "rotateFrame": [{"duration": 12, "curve": [0.3, 0, 0.7, 1], "rotate": -3}, {"duration": 12, "tweenEasing": 2, "rotate": 3}, {"duration": 0, "rotate": -3}],
            "scaleFrame": [{"duration": 12, "tweenEasing": -1}, {"duration": 12, "tweenEasing": 1, "x": 1.05, "y": 0.95}, {"duration": 0}]})";
        sway += sep + R"({"name": ")" + name + R"(", "rotateFrame": [{"duration": 6, "tweenEasing": 0, "rotate": 5}, {"duration": 6, "tweenEasing": 0, "rotate": -5}, {"duration": 0, "rotate": 5}]})";
    }
    return R"({"frameRate": 24, "armature": [{"name": "Cat", "bone": [)" + bones + R"(],
        "slot": [{"name": "body", "parent": "root"}, {"name": "bubble", "parent": "paw"}, {"name": "line", "parent": "trunk10"}],
        "skin": [{"slot": [{"name": "body", "display": [{"name": "b"}]}, {"name": "bubble", "display": [{"name": "p"}]},
                           {"name": "line", "display": [{"name": "l"}]}]}],
        "animation": [{"name": "idle", "duration": 24, "playTimes": 0, "bone": [)" +
           timelines + R"(]},
                      {"name": "nervous", "duration": 12, "playTimes": 0, "bone": [)" +
           sway + R"(]}]}]})";
}

void advanceHundred(benchmark::State& state, bool fading, bool listening) {
    SkeletonData data;
    std::string error;
    if (!parseSkeletonData(catLikeJson(), 1.0f, data, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<ArmatureDisplay*> displays;
    for (int i = 0; i < 100; ++i) {
        ArmatureDisplay* display = ArmatureDisplay::create(data.armatures[0]);
        display->retain();
        display->getEventDispatcher()->setEnabled(listening);
        if (listening) display->addEventListener(EventObject::kLoopComplete, [](const EventObject&) {});
        display->getAnimation()->play("idle");
        if (fading) {
            // A fade so long it never ends: both animations blend on every frame.
            display->getAnimation()->fadeIn("nervous", 1e3f, 0, 0, "", FadeOutMode::SameLayerAndGroup);
        }
        display->advanceTime(0.37f * static_cast<float>(i % 7));
        displays.push_back(display);
    }
    for (int i = 0; i < 120; ++i) {  // warm up: loop events, buffers at their size
        for (ArmatureDisplay* display : displays) display->advanceTime(1.0f / 60.0f);
    }
    const long long before = allocations.load();
    for (auto _ : state) {
        for (ArmatureDisplay* display : displays) display->advanceTime(1.0f / 60.0f);
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * 100);
    for (ArmatureDisplay* display : displays) display->release();
}

void AdvanceHundredCats(benchmark::State& state) { advanceHundred(state, false, true); }
void AdvanceHundredCatsWhileFading(benchmark::State& state) { advanceHundred(state, true, true); }
// With no one listening no event is dispatched: what is left is the animation alone.
void AdvanceHundredCatsUnheard(benchmark::State& state) { advanceHundred(state, false, false); }
BENCHMARK(AdvanceHundredCats)->Unit(benchmark::kMicrosecond);
BENCHMARK(AdvanceHundredCatsWhileFading)->Unit(benchmark::kMicrosecond);
BENCHMARK(AdvanceHundredCatsUnheard)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
