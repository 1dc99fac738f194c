/*
 * Checks how a language code is put into asset path patterns, either given directly or taken from
 * the saved language, with the singletons destroyed so that no language carries over between
 * tests.
 */
#include <gtest/gtest.h>

#include "app/app_manager.h"
#include "data/storage_data.h"

namespace quorvane {
namespace {

TEST(Globalization, PatternTakesTheSavedLanguageCode) {
    StorageData::destroyInstance();
    StorageData::getInstance()->setLanguage("de");
    EXPECT_EQ(AppManager::getInstance()->getGlobalization("data/%s/ui.json"), "data/de/ui.json");
    EXPECT_EQ(AppManager::getInstance()->getGlobalization("data/levelsInfo.json"), "data/levelsInfo.json");
    StorageData::destroyInstance();
    AppManager::destroyInstance();
}

TEST(Globalization, OnlyThePlaceholderIsReplaced) {
    EXPECT_EQ(AppManager::formatGlobalization("data/%s/ui.json", "en"), "data/en/ui.json");
    EXPECT_EQ(AppManager::formatGlobalization("%s-%s", "en"), "en-en");
    // A doubled percent sign becomes one, while %d and the lone sign at the end stay.
    EXPECT_EQ(AppManager::formatGlobalization("100%% %d %", "en"), "100% %d %");
    EXPECT_EQ(AppManager::formatGlobalization("", "en"), "");
}

}  // namespace
}  // namespace quorvane
