// Every fuzz target's seed corpus and every input that once broke a parser, replayed through
// the target's entry function: with the sanitizer build, a regression stops the test run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFuzzDir = GLIMWICK_FUZZ_DIR;

std::vector<fs::path> inputsOf(const fs::path& dir) {
    std::vector<fs::path> files;
    if (!fs::is_directory(dir)) return files;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().filename() != "README.md") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> targetNames() {
    std::vector<std::string> names;
    for (const fuzz::Target& target : fuzz::targets()) names.push_back(target.name);
    return names;
}

class Replay : public ::testing::TestWithParam<std::string> {};

TEST_P(Replay, SeedsAndRegressionsRunCleanly) {
    const std::vector<fuzz::Target> all = fuzz::targets();
    const auto target = std::find_if(all.begin(), all.end(), [](const fuzz::Target& t) { return t.name == GetParam(); });
    ASSERT_NE(target, all.end());
    const std::vector<fs::path> seeds = inputsOf(kFuzzDir / "corpus" / GetParam());
    EXPECT_FALSE(seeds.empty()) << "a target without seeds starts from nothing";
    std::vector<fs::path> inputs = seeds;
    const std::vector<fs::path> regressions = inputsOf(kFuzzDir / "regressions" / GetParam());
    inputs.insert(inputs.end(), regressions.begin(), regressions.end());
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.string());
        const std::vector<uint8_t> bytes = bytesOf(input);
        EXPECT_EQ(target->entry(bytes.data(), bytes.size()), 0);
    }
    // The empty input and a single NUL byte, which no corpus file holds for long.
    const uint8_t nul = 0;
    EXPECT_EQ(target->entry(nullptr, 0), 0);
    EXPECT_EQ(target->entry(&nul, 1), 0);
}

INSTANTIATE_TEST_SUITE_P(FuzzTargets, Replay, ::testing::ValuesIn(targetNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

// A corpus folder without a target (or the other way round) is a target that never runs.
TEST(FuzzTargets, EveryCorpusFolderHasItsTarget) {
    const std::vector<std::string> names = targetNames();
    const std::set<std::string> registered(names.begin(), names.end());
    for (const char* kind : {"corpus", "regressions"}) {
        if (!fs::is_directory(kFuzzDir / kind)) continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(kFuzzDir / kind)) {
            if (!entry.is_directory()) continue;
            EXPECT_TRUE(registered.count(entry.path().filename().string())) << entry.path();
        }
    }
    EXPECT_GE(registered.size(), 10u);
}

}  // namespace
