#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/app_manager.h"
#include "engine/file_utils.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Every test process writes into a folder of its own.
    std::string writable = std::string("/tmp/glimwick-test-") + std::to_string(::getpid()) + "/";
    engine::FileUtils::getInstance().setWritablePath(writable);
    engine::FileUtils::getInstance().setAssetRoot(GLIMWICK_ASSET_DIR);
    // What the start-up wires between the layers, for the tests that make screens, boards and
    // save stores without it.
    quorvane::AppManager::installServices();
    const int result = RUN_ALL_TESTS();
    std::system(("rm -rf '" + writable + "'").c_str());
    return result;
}
