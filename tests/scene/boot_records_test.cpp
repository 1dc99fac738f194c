// The boot loads the magic school and the task, which no stage of the save state loads, with
// their tables, in the frame that finds the save state complete.
#include <gtest/gtest.h>

#include <string>

#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/settings_store.h"
#include "scene/logo_ui.h"
#include "tests/scene/shell_fixture.h"

namespace quorvane::test {
namespace {

using Flag = LogoUI::LoadFlag;

class BootRecords : public ShellFixture {
protected:
    LogoUI* logo() const { return find<LogoUI>(); }
};

TEST_F(BootRecords, AFirstStartFindsALockedSchoolOfFourSlotsAndALockedTask) {
    boot();
    ASSERT_TRUE(stepUntil([this] { return logo() && StorageData::getInstance()->isComplete(); }));
    // The save state is complete: its own stages have not touched the school or the task.
    StorageData* storage = StorageData::getInstance();
    ASSERT_EQ(logo()->getLoadFlag(), Flag::LoadStorage);
    EXPECT_EQ(storage->getMagicSchool()->state, StateUnset);
    EXPECT_EQ(LocalData::getInstance()->getFormula("FireBall"), nullptr);
    stepFrames(1);
    EXPECT_EQ(logo()->getLoadFlag(), Flag::CommonTextures);
    EXPECT_EQ(storage->getMagicSchool()->state, StateLocked);
    EXPECT_EQ(storage->getMagicSchool()->infos.size(), 4u);
    for (const zone::MagicInfo& slot : storage->getMagicSchool()->infos) {
        EXPECT_NE(LocalData::getInstance()->getFormula(slot.name), nullptr) << slot.name;
    }
    EXPECT_TRUE(settings().hasKey(storage->getStorageKey(MagicSchoolSection)));
    EXPECT_EQ(storage->getTask()->state, StateLocked);
    EXPECT_TRUE(LocalData::getInstance()->getTaskInfo(0).IsArray());
    ASSERT_TRUE(stepUntilReady(MainFlag));
}

TEST_F(BootRecords, StoredRecordsAreReadAndABrewThatEndedMeanwhileIsReady) {
    engine::SettingsStore& store = settings();
    store.setStringForKey(
        "magic_school",
        R"({"state":13,"infos":[)"
        R"({"name":"FireBall","state":1,"timer":{"state":-1,"start":1699990000.0,"current":1699990000.0,"end":1699995400.0}},)"
        R"({"name":"IceBall","state":-1,"timer":{"state":-1,"start":0.0,"current":0.0,"end":0.0}},)"
        R"({"name":"LightningBall","state":1,"timer":{"state":-1,"start":1699999000.0,"current":1699999000.0,"end":1700006000.0}},)"
        R"({"name":"SightBall","state":8,"timer":{"state":-1,"start":0.0,"current":0.0,"end":0.0}}]})");
    store.setStringForKey("task",
                          R"({"state":1,"id":0,"amount":120,"name":"","timer":{"state":-1,"start":1699990000.0,)"
                          R"("current":1699990000.0,"end":1700076400.0},"infos":[{"target":100,"state":7,)"
                          R"("item":{"id":"Gold","amount":100,"state":0}},{"target":300,"state":1,)"
                          R"("item":{"id":"RainbowBall","amount":1,"state":0}}]})");
    ASSERT_TRUE(store.flush());  // times as the store writes them: doubles
    bootToTitle();
    StorageData* storage = StorageData::getInstance();
    const zone::MagicSchool* school = storage->getMagicSchool();
    ASSERT_EQ(school->infos.size(), 4u);
    EXPECT_EQ(school->state, StateUnlocked);
    EXPECT_EQ(school->infos[0].state, StateReady);    // its end passed before the start
    EXPECT_EQ(school->infos[2].state, StateRunning);  // 6000 s of its 7000 still to go
    EXPECT_EQ(school->infos[2].timer.current, static_cast<double>(kNow));
    EXPECT_EQ(school->infos[3].state, StateNew);
    const zone::Task* task = storage->getTask();
    EXPECT_EQ(task->state, StateRunning);
    EXPECT_EQ(task->amount, 120);
    ASSERT_EQ(task->infos.size(), 2u);
    EXPECT_TRUE(storage->haveTask());
    EXPECT_EQ(task->timer.current, static_cast<double>(kNow));
}

}  // namespace
}  // namespace quorvane::test
