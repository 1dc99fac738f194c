#include "engine/settings_store.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/node.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        path = FileUtils::getInstance().getWritablePath() + "settings-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        std::remove(path.c_str());
        std::remove((path + ".broken").c_str());
        SettingsStore::setFilePath(path);
    }
    void TearDown() override {
        SettingsStore::setFilePath("");
        std::remove(path.c_str());
        std::remove((path + ".tmp").c_str());
        std::remove((path + ".broken").c_str());
    }
    void reopen() { SettingsStore::setFilePath(path); }
    void writeRaw(const std::string& text) { ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(text, path)); }
    std::string path;
};

TEST_F(Settings, ValuesOfEveryTypeSurviveAReopen) {
    SettingsStore& store = SettingsStore::getInstance();
    store.setStringForKey("text", "a\tb\nc\\d {\"json\": [1, 2]}");
    store.setIntegerForKey("int", -123456);
    store.setBoolForKey("bool", true);
    store.setFloatForKey("float", 0.1f);
    store.setDoubleForKey("double", 1.0 / 3.0);
    store.setStringForKey("key with spaces=and\tsigns", "v");
    ASSERT_TRUE(store.flush());
    reopen();
    SettingsStore& again = SettingsStore::getInstance();
    EXPECT_EQ(again.getStringForKey("text"), "a\tb\nc\\d {\"json\": [1, 2]}");
    EXPECT_EQ(again.getIntegerForKey("int"), -123456);
    EXPECT_TRUE(again.getBoolForKey("bool"));
    EXPECT_EQ(again.getFloatForKey("float"), 0.1f);
    EXPECT_EQ(again.getDoubleForKey("double"), 1.0 / 3.0);
    EXPECT_EQ(again.getStringForKey("key with spaces=and\tsigns"), "v");
    EXPECT_FALSE(again.loadFailed());
}

TEST_F(Settings, MissingOrMistypedValuesGiveTheDefault) {
    SettingsStore& store = SettingsStore::getInstance();
    store.setStringForKey("word", "hello");
    EXPECT_EQ(store.getIntegerForKey("word", 5), 5);
    EXPECT_EQ(store.getBoolForKey("word", true), true);
    EXPECT_EQ(store.getDoubleForKey("word", 2.5), 2.5);
    EXPECT_EQ(store.getStringForKey("absent", "dflt"), "dflt");
    EXPECT_EQ(store.getIntegerForKey("absent", -1), -1);
    store.setStringForKey("partly", "12abc");
    EXPECT_EQ(store.getIntegerForKey("partly", 0), 0);
}

TEST_F(Settings, ATruncatedFileIsReportedOnceAndLeavesAUsableEmptyStore) {
    const std::string whole = SettingsStore::serialize({{"a", "1"}, {"b", "2"}});
    std::vector<std::string> logged;
    LogSink previous = setLogSink([&](const std::string& line) { logged.push_back(line); });
    for (size_t cut : {whole.size() - 1, whole.size() / 2, size_t(3)}) {
        writeRaw(whole.substr(0, cut));
        logged.clear();
        reopen();
        SettingsStore& store = SettingsStore::getInstance();
        EXPECT_TRUE(store.loadFailed()) << cut;
        EXPECT_EQ(store.size(), 0u) << cut;
        EXPECT_EQ(logged.size(), 1u) << cut;
        EXPECT_TRUE(FileUtils::getInstance().isFileExist(path + ".broken")) << "the broken file is kept aside";
        store.setIntegerForKey("fresh", 1);
        EXPECT_TRUE(store.flush());
    }
    setLogSink(previous);
    reopen();
    EXPECT_EQ(SettingsStore::getInstance().getIntegerForKey("fresh"), 1);
}

TEST_F(Settings, HostileTextsDoNotParse) {
    const char* texts[] = {"",
                           "garbage",
                           "glimwick-settings 1\nend 1\n",
                           "glimwick-settings 1\nk\tv\nend 1\nextra\n",
                           "glimwick-settings 1\nk\tbad\\escape\nend 1\n",
                           "glimwick-settings 2\nend 0\n",
                           "glimwick-settings 1\nk\tv\nend -1\n"};
    for (const char* text : texts) {
        std::map<std::string, std::string> values;
        EXPECT_FALSE(SettingsStore::parse(text, values)) << text;
    }
    std::map<std::string, std::string> values;
    EXPECT_TRUE(SettingsStore::parse("glimwick-settings 1\nend 0\n", values));
}

TEST_F(Settings, AnInterruptedFlushLeavesThePreviousFile) {
    SettingsStore& store = SettingsStore::getInstance();
    store.setStringForKey("level", "1");
    ASSERT_TRUE(store.flush());
    store.setStringForKey("level", "2");
    FileUtils::getInstance().interruptNextWriteAfter(10);
    EXPECT_FALSE(store.flush());
    reopen();  // as after a crash: the half-written temporary file is not the store
    EXPECT_EQ(SettingsStore::getInstance().getStringForKey("level"), "1");
    EXPECT_FALSE(SettingsStore::getInstance().loadFailed());
}

TEST_F(Settings, AFailedFlushKeepsTheChangeForTheNextFlush) {
    SettingsStore& store = SettingsStore::getInstance();
    store.setStringForKey("k", "v");
    FileUtils::getInstance().interruptNextWriteAfter(0);
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.flush());
    reopen();
    EXPECT_EQ(SettingsStore::getInstance().getStringForKey("k"), "v");
}

TEST_F(Settings, FlushWritesOnlyWhenSomethingChanged) {
    SettingsStore& store = SettingsStore::getInstance();
    store.setIntegerForKey("n", 1);
    EXPECT_TRUE(store.flush());
    EXPECT_TRUE(store.flush());
    store.setIntegerForKey("n", 1);  // same value
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(store.writeCount(), 1u);
    store.deleteValueForKey("n");
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(store.writeCount(), 2u);
    EXPECT_FALSE(store.hasKey("n"));
}

}  // namespace

namespace {

class SettingsInFrames : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        path = FileUtils::getInstance().getWritablePath() + "settings-frames.txt";
        std::remove(path.c_str());
        SettingsStore::setFilePath(path);
    }
    void TearDown() override {
        SettingsStore::setFilePath("");
        std::remove(path.c_str());
        EngineFixture::TearDown();
    }
    std::string path;
};

TEST_F(SettingsInFrames, FlushesInsideAFrameAreWrittenOnceWhenTheFrameEnds) {
    engine::Node* node = engine::Node::create();
    scene->addChild(node);
    bool fileExistedDuringFrame = true;
    node->scheduleOnce(
        [&](float) {
            SettingsStore& store = SettingsStore::getInstance();
            for (int i = 0; i < 300; ++i) {
                store.setIntegerForKey("key_" + std::to_string(i), i);
                EXPECT_TRUE(store.flush());
            }
            fileExistedDuringFrame = FileUtils::getInstance().isFileExist(path);
        },
        0.0f, "write");
    stepFrames(1);
    EXPECT_FALSE(fileExistedDuringFrame);
    EXPECT_EQ(SettingsStore::getInstance().writeCount(), 1u);
    EXPECT_FALSE(SettingsStore::getInstance().hasPendingFlush());
    SettingsStore::setFilePath(path);
    EXPECT_EQ(SettingsStore::getInstance().getIntegerForKey("key_299"), 299);
}

}  // namespace
