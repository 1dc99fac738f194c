/*
 * Checks armature playback by the events it raises, then the refusal of bad values when an export
 * file is parsed. The fixture loads one effect file into the shared ArmatureLibrary, and effect()
 * creates an armature from it, puts it in the scene and logs its events as text in heard_. Tests
 * start a movement, advance time with frames() or seconds() and compare the log, so the order and
 * number of events are checked together. The parser test needs no scene and feeds JSON text
 * straight to parseExportJson.
 */
#include "engine/frame_armature.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform_fixture.h"

namespace enginetest {
namespace {

using engine::frames::Armature;
using engine::frames::ArmatureLibrary;
using engine::frames::MovementEventType;

// The fixture effect: "ruchang" 30 frames once, "wave" 60 frames looping at speed 2.
class FrameArmatureTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Added before each test because the library is shared and one of the tests removes the
        // file again.
        ASSERT_TRUE(ArmatureLibrary::getInstance()->addFile("anim/Effect.ExportJson"));
    }

    // Adds the armature to the scene and routes its events to heard_. The listener captures the
    // fixture, and a test may replace it with its own.
    Armature* effect() {
        Armature* armature = Armature::create("XJL_FX_Effect");
        EXPECT_NE(armature, nullptr);
        armature->getAnimation()->setMovementListener(
            [this](Armature*, MovementEventType type, const std::string& movement) {
                // Indexed by the numeric value of the enum, so this order must match
                // MovementEventType, and a new event type needs an entry here.
                const char* names[] = {"start", "complete", "loopComplete"};
                heard_.push_back(std::string(names[static_cast<int>(type)]) + " " + movement);
            });
        scene_->addChild(armature);
        return armature;
    }

    std::vector<std::string> heard_;
};

TEST_F(FrameArmatureTest, MovementPlaysWithItsOwnLengthAndLoopSetting) {
    Armature* armature = effect();
    ASSERT_TRUE(armature->getAnimation()->play("ruchang"));
    EXPECT_EQ(armature->getAnimation()->getCurrentMovement(), "ruchang");
    // One frame short of the 30-frame length, so only the start may have been heard. The next
    // frame completes it.
    frames(29);
    EXPECT_EQ(heard_, (std::vector<std::string>{"start ruchang"}));
    frames(1);
    EXPECT_EQ(heard_, (std::vector<std::string>{"start ruchang", "complete ruchang"}));
    EXPECT_FALSE(armature->getAnimation()->isPlaying());

    heard_.clear();
    armature->getAnimation()->play("wave");  // 60 frames at twice the speed: a loop every half second
    // Two seconds at half a second per loop give four loop ends after the start.
    seconds(2);
    EXPECT_EQ(heard_, (std::vector<std::string>{"start wave", "loopComplete wave", "loopComplete wave",
                                                "loopComplete wave", "loopComplete wave"}));
    EXPECT_TRUE(armature->getAnimation()->isPlaying());
}

TEST_F(FrameArmatureTest, LoopArgumentOverridesTheMovement) {
    Armature* armature = effect();
    // The last argument decides the looping: 1 repeats a movement stored as playing once, and 0
    // below plays a looping one once. At 30 frames, half a second, 1.5 seconds hold three loop
    // ends, which with the start make 4 entries.
    armature->getAnimation()->play("ruchang", -1, 1);
    seconds(1.5f);
    EXPECT_EQ(heard_.size(), 4u);
    EXPECT_EQ(heard_.back(), "loopComplete ruchang");
    heard_.clear();
    armature->getAnimation()->play("wave", -1, 0);
    // At double speed the single pass ends after half a second; the rest of the second must add no
    // event.
    seconds(1);
    EXPECT_EQ(heard_, (std::vector<std::string>{"start wave", "complete wave"}));
}

TEST_F(FrameArmatureTest, UnknownNamesAndBrokenFilesAreReported) {
    EXPECT_EQ(Armature::create("NoSuchEffect"), nullptr);
    Armature* armature = effect();
    EXPECT_FALSE(armature->getAnimation()->play("nosuch"));
    EXPECT_FALSE(armature->getAnimation()->isPlaying());
    EXPECT_FALSE(ArmatureLibrary::getInstance()->addFile("anim/Missing.ExportJson"));
    EXPECT_FALSE(ArmatureLibrary::getInstance()->addFile("anim/Cat_ske.json"));
    // Takes the armature out of the library, so create finds nothing from here on.
    ArmatureLibrary::getInstance()->removeFile("anim/Effect.ExportJson");
    EXPECT_EQ(Armature::create("XJL_FX_Effect"), nullptr);
    armature->getAnimation()->play("ruchang");  // the live armature keeps its data
    seconds(1);
    EXPECT_EQ(heard_.back(), "complete ruchang");
}

TEST_F(FrameArmatureTest, CallbackMayRemoveTheArmature) {
    Armature* armature = effect();
    // Replaces the logging listener from effect(). The armature leaves its parent from inside its
    // own event, so the code that raised the event must cope with the scene letting go of it
    // before the call returns.
    armature->getAnimation()->setMovementListener([](Armature* self, MovementEventType type, const std::string&) {
        if (type == MovementEventType::Complete) self->removeFromParent();
    });
    armature->getAnimation()->play("ruchang");
    seconds(1);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

TEST_F(FrameArmatureTest, HugeSpeedScaleKeepsLoopCountsDefined) {
    Armature* armature = effect();
    // At this scale a single frame spans far more loops than an integer can count, and converting
    // such a float to an integer is undefined in C++. The events are therefore held to one loop
    // end per frame.
    armature->getAnimation()->setSpeedScale(1e30f);
    ASSERT_TRUE(armature->getAnimation()->play("wave"));
    frames(3);
    EXPECT_EQ(heard_, (std::vector<std::string>{"start wave", "loopComplete wave", "loopComplete wave",
                                                "loopComplete wave"}))
        << "one loop end per frame";
    EXPECT_TRUE(armature->getAnimation()->isPlaying());
    heard_.clear();
    // Comparisons with NaN are false, so a plain range check could let it through. The movement
    // must neither advance nor stop.
    armature->getAnimation()->setSpeedScale(std::numeric_limits<float>::quiet_NaN());
    frames(3);
    EXPECT_TRUE(heard_.empty()) << "a broken speed scale stands still";
}

TEST(FrameArmatureData, HostileValuesRefuseTheFile) {
    // Splices extra members in after the name of the only movement, so each argument has to begin
    // with a comma.
    auto movement = [](const std::string& members) {
        return R"({"armature_data": [{"name": "E"}], "animation_data": [{"name": "E", "mov_data": [{"name": "m")" +
               members + "}]}]}";
    };
    // Rows made with movement() spoil one value, and the last four are whole documents because
    // they break the structure around it. 1.8e308 lies just above the largest double, about
    // 1.798e308, so it is written as a number but cannot be held as a finite one.
    const struct {
        const char* what;
        std::string json;
    } cases[] = {
        {"speed far beyond any frame", movement(R"(, "dr": 30, "lp": true, "sc": 1e30)")},
        {"speed read as infinity", movement(R"(, "sc": 1.8e308)")},
        {"speed zero", movement(R"(, "sc": 0)")},
        {"speed negative", movement(R"(, "sc": -1)")},
        {"speed not a number", movement(R"(, "sc": "fast")")},
        {"length negative", movement(R"(, "dr": -1)")},
        {"length beyond the bound", movement(R"(, "dr": 1e12)")},
        {"length not whole", movement(R"(, "dr": 2.5)")},
        {"blend negative", movement(R"(, "to": -3)")},
        {"loop not true or false", movement(R"(, "lp": "yes")")},
        {"movement without a name", R"({"armature_data": [{"name": "E"}], "animation_data": [{"name": "E", "mov_data": [{}]}]})"},
        {"armature list not a list", R"({"armature_data": {"name": "E"}})"},
        {"movements not a list", R"({"armature_data": [{"name": "E"}], "animation_data": [{"name": "E", "mov_data": {}}]})"},
        {"bone name not a string", R"({"armature_data": [{"name": "E", "bone_data": [{"name": 3}]}]})"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a message left by an earlier one cannot satisfy the check on
        // error.
        std::vector<std::shared_ptr<const engine::frames::ArmatureData>> out;
        std::string error;
        EXPECT_FALSE(engine::frames::parseExportJson(c.json, out, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::vector<std::shared_ptr<const engine::frames::ArmatureData>> out;
    std::string error;
    // The counterpart to the refusals: with values in range the same template parses, so the cases
    // above fail for their values and not for their shape. A speed of 1000 is still accepted.
    ASSERT_TRUE(engine::frames::parseExportJson(movement(R"(, "dr": 30, "lp": true, "to": 6, "sc": 1000)"), out, error))
        << error;
    EXPECT_FLOAT_EQ(out[0]->movements[0].speed, 1000.0f);
}

}  // namespace
}  // namespace enginetest
