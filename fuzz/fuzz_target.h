#pragma once

// A fuzz target is one entry function over bytes from outside. Each fuzz/<name>.cpp defines
// one with GLIMWICK_FUZZ_TARGET(name); the libFuzzer build makes it the program's entry
// (LLVMFuzzerTestOneInput), the test suite finds every target by name and replays its corpus
// and its regressions through it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace fuzz {

using Entry = int (*)(const uint8_t* data, size_t size);

struct Target {
    std::string name;
    Entry entry;
};

// Every target linked into this program, sorted by name.
std::vector<Target> targets();
bool registerTarget(const char* name, Entry entry);

// A director with a design view and a running scene, made on first use and kept; log lines
// are dropped (hostile files log a great deal).
engine::Scene* platform();
void stepFrames(int frames);
// Drains the autorelease pool, as the end of a frame does.
void endInput();

// A folder of this process's own, first in the file search paths, removed at exit.
const std::string& scratchDir();
// Writes the bytes to scratchDir()/name (sub-folders made as needed); answers the full path.
std::string writeFile(const std::string& name, const uint8_t* data, size_t size);

// The distinct strings of a JSON text (keys and values), at most `most`: names to try
// against the data a target has loaded. Empty when the text does not parse.
std::vector<std::string> stringsOf(const uint8_t* data, size_t size, size_t most);

// Stops the program the way a sanitizer finding does: a property that must hold did not.
[[noreturn]] void fail(const char* target, const char* what);

}  // namespace fuzz

#ifdef GLIMWICK_LIBFUZZER
#define GLIMWICK_FUZZ_MAIN(function) \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return function(data, size); }
#else
#define GLIMWICK_FUZZ_MAIN(function)
#endif

#define GLIMWICK_FUZZ_TARGET(name)                                                            \
    static int fuzzEntry(const uint8_t* data, size_t size);                                  \
    [[maybe_unused]] static const bool fuzzRegistered = ::fuzz::registerTarget(#name, fuzzEntry); \
    GLIMWICK_FUZZ_MAIN(fuzzEntry)                                                              \
    static int fuzzEntry(const uint8_t* data, size_t size)
