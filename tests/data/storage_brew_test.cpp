// A brew ends when its end has come on the clock: the 0.1 s tick, the catch-up on resuming and the
// load turn a brewing slot of an open school ready, and write it.
#include <string>

#include "data/json_tool.h"
#include "data/magic_school.h"
#include "data/storage_data.h"
#include "engine/clock.h"
#include "tests/support/storage_fixture.h"

namespace quorvane {
namespace {

using testsupport::StorageFixture;

class Brews : public StorageFixture {
protected:
    void SetUp() override {
        StorageFixture::SetUp();
        loadStorage();
        storage()->initMagicSchool();
        storage()->unlockMagicSchool();
    }
    zone::MagicInfo& slot(int i) { return storage()->getMagicSchool()->infos[static_cast<size_t>(i)]; }
    // Slot i brews from now for `seconds`; in memory only.
    void brew(int i, int seconds) {
        slot(i).state = StateRunning;
        slot(i).timer.start = slot(i).timer.current = static_cast<double>(kNow);
        slot(i).timer.end = static_cast<double>(kNow + seconds);
    }
    std::string storedSchool() { return stored(storage()->getStorageKey(MagicSchoolSection)); }
    std::string written() { return JsonTool::formatMagicSchool(*storage()->getMagicSchool(), ""); }
};

TEST_F(Brews, TheTickEndsABrewOnceItsEndHasComeAndWritesIt) {
    brew(0, 600);
    brew(1, 900);
    const std::string before = storedSchool();
    engine::WallClock::advance(599);
    inFrame([this] { storage()->onUpdate(0.1f); });
    EXPECT_EQ(slot(0).state, StateRunning);
    EXPECT_EQ(slot(0).timer.current, static_cast<double>(kNow + 599));
    EXPECT_EQ(storedSchool(), before) << "a countdown alone is not written";
    engine::WallClock::advance(1);
    inFrame([this] { storage()->onUpdate(0.1f); });
    EXPECT_EQ(slot(0).state, StateReady);
    EXPECT_EQ(slot(1).state, StateRunning);
    EXPECT_EQ(storedSchool(), written());
    EXPECT_TRUE(storage()->haveMagic());
}

TEST_F(Brews, ABrewThatEndedWhileTheGameWasAwayIsReadyOnResumingAndAtTheNextLoad) {
    brew(2, 600);
    storage()->saveMagicSchool();
    engine::WallClock::advance(3600);
    storage()->onResume();
    EXPECT_EQ(slot(2).state, StateReady);
    EXPECT_EQ(storedSchool(), written());

    // The same brew saved as running, found by the next start an hour later.
    brew(2, 600);
    storage()->saveMagicSchool();
    restart();
    engine::WallClock::advance(3600);
    storage()->initMagicSchool();
    EXPECT_EQ(slot(2).state, StateReady);
    EXPECT_EQ(storedSchool(), written());
}

TEST_F(Brews, ALockedSchoolBrewsNothingToTheEnd) {
    brew(0, 10);
    zone::MagicSchool* school = storage()->getMagicSchool();
    school->state = StateLocked;
    engine::WallClock::advance(100);
    inFrame([this] { storage()->onUpdate(0.1f); });
    storage()->onResume();
    EXPECT_EQ(slot(0).state, StateRunning);
}

}  // namespace
}  // namespace quorvane
