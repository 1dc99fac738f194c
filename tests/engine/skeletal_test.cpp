#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/event_dispatcher.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "platform_fixture.h"

namespace enginetest {
namespace {

using engine::skeletal::ArmatureDisplay;
using engine::skeletal::EventObject;
using engine::skeletal::Factory;
using engine::skeletal::FadeOutMode;

// The fixture armature "Cat" runs at 24 frames a second: "idle" 24 frames endless, "shoot"
// 24 frames twice with the frame event "release" at frame 12, "once" 12 frames once, "cry"
// 6 frames three times.
class SkeletalTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_NE(Factory::getInstance()->loadSkeletonData("anim/Cat_ske.json"), nullptr);
        ASSERT_NE(Factory::getInstance()->loadTextureAtlasData("anim/Cat_tex.json"), nullptr);
    }

    // A display in the scene whose completion events are written down with their time.
    ArmatureDisplay* cat() {
        ArmatureDisplay* display = Factory::getInstance()->buildArmatureDisplay("Cat");
        EXPECT_NE(display, nullptr);
        display->getEventDispatcher()->setEnabled(true);
        for (const char* type : {EventObject::kLoopComplete, EventObject::kComplete, EventObject::kFrameEvent}) {
            display->addEventListener(type, [this](const EventObject& e) {
                heard_.push_back(std::to_string(frame_) + " " + e.type + " " + e.animationName +
                                 (e.name.empty() ? "" : " " + e.name));
            });
        }
        scene_->addChild(display);
        return display;
    }

    void tick(int count) {
        for (int i = 0; i < count; ++i) {
            ++frame_;
            frames(1);
        }
    }

    int frame_ = 0;
    std::vector<std::string> heard_;
};

TEST_F(SkeletalTest, PlayedTwiceLoopCompletesAfterOneSecondAndCompletesAfterTwo) {
    ArmatureDisplay* display = cat();
    ASSERT_NE(display->getAnimation()->play("shoot", 2), nullptr);
    EXPECT_TRUE(display->getAnimation()->isPlaying());
    tick(59);
    EXPECT_EQ(heard_, (std::vector<std::string>{"30 frameEvent shoot release"}));
    tick(1);
    EXPECT_EQ(heard_.back(), "60 loopComplete shoot");
    tick(60);
    EXPECT_EQ(heard_, (std::vector<std::string>{"30 frameEvent shoot release", "60 loopComplete shoot",
                                                "90 frameEvent shoot release", "120 loopComplete shoot",
                                                "120 complete shoot"}));
    EXPECT_FALSE(display->getAnimation()->isPlaying());
    EXPECT_EQ(display->getAnimation()->getLastAnimationName(), "shoot");
    tick(60);
    EXPECT_EQ(heard_.size(), 5u);
}

TEST_F(SkeletalTest, TimeScaleTwoHalvesTheTimes) {
    ArmatureDisplay* display = cat();
    display->getAnimation()->setTimeScale(2.0f);
    display->getAnimation()->play("shoot", 2);
    tick(60);
    EXPECT_EQ(heard_,
              (std::vector<std::string>{"15 frameEvent shoot release", "30 loopComplete shoot",
                                        "45 frameEvent shoot release", "60 loopComplete shoot", "60 complete shoot"}));
}

TEST_F(SkeletalTest, PlayCountZeroIsEndlessAndMinusOneIsTheAnimationsOwn) {
    ArmatureDisplay* display = cat();
    display->getAnimation()->play("once", 0);
    tick(240);
    EXPECT_EQ(heard_.size(), 8u) << "a loop every half second, never complete";
    for (const std::string& line : heard_) EXPECT_NE(line.find("loopComplete"), std::string::npos);
    heard_.clear();
    display->getAnimation()->play("cry", -1);  // its own count: 3 x 6 frames = 0.75 s
    tick(45);
    ASSERT_EQ(heard_.size(), 4u);
    EXPECT_EQ(heard_.back(), std::to_string(frame_) + " complete cry");
    heard_.clear();
    display->getAnimation()->play("idle");  // the data says endless
    tick(300);
    for (const std::string& line : heard_) EXPECT_EQ(line.find("complete idle"), std::string::npos);
}

TEST_F(SkeletalTest, NoEventsUntilTheDispatcherIsEnabled) {
    ArmatureDisplay* display = Factory::getInstance()->buildArmatureDisplay("Cat");
    int heard = 0;
    display->addEventListener(EventObject::kComplete, [&](const EventObject&) { ++heard; });
    scene_->addChild(display);
    display->getAnimation()->play("once", 1);
    seconds(1);
    EXPECT_EQ(heard, 0);
    EXPECT_FALSE(display->getAnimation()->isPlaying());
    display->getEventDispatcher()->setEnabled(true);
    display->getAnimation()->play("once", 1);
    seconds(1);
    EXPECT_EQ(heard, 1);
}

TEST_F(SkeletalTest, EventsArriveAsCustomEventsWithTheirObject) {
    ArmatureDisplay* display = Factory::getInstance()->buildArmatureDisplay("Cat");
    display->getEventDispatcher()->setEnabled(true);
    std::vector<std::string> names;
    display->getEventDispatcher()->addCustomEventListener(EventObject::kComplete, [&](engine::CustomEvent* event) {
        const EventObject* object = EventObject::from(event);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->armature, display);
        names.push_back(object->animationName);
    });
    scene_->addChild(display);
    display->getAnimation()->play("once", 1);
    seconds(1);
    EXPECT_EQ(names, (std::vector<std::string>{"once"}));
    engine::CustomEvent other("complete2");
    EXPECT_EQ(EventObject::from(&other), nullptr);
}

TEST_F(SkeletalTest, DisposingTheDisplayInItsOwnHandlerIsSafe) {
    // An effect removes and disposes of itself on "complete", the last reference included.
    ArmatureDisplay* display = Factory::getInstance()->buildArmatureDisplay("Cat");
    display->getEventDispatcher()->setEnabled(true);
    int completes = 0;
    int loops = 0;
    display->addEventListener(EventObject::kLoopComplete, [&](const EventObject&) { ++loops; });
    display->addEventListener(EventObject::kComplete, [&](const EventObject& e) {
        ++completes;
        e.armature->removeFromParent();
        e.armature->dispose();
    });
    scene_->addChild(display);
    display->getAnimation()->play("once", 1);
    seconds(1);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(loops, 1);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    seconds(1);
}

TEST_F(SkeletalTest, DisposingOutsideAFrameInsideTheHandlerIsSafe) {
    ArmatureDisplay* display = Factory::getInstance()->buildArmatureDisplay("Cat");
    display->retain();
    frames(1);  // the pool lets go: this test holds the only reference
    display->getEventDispatcher()->setEnabled(true);
    int after = 0;
    display->addEventListener(EventObject::kLoopComplete, [&](const EventObject& e) {
        e.armature->dispose();
        e.armature->release();
    });
    display->addEventListener(EventObject::kComplete, [&](const EventObject&) { ++after; });
    display->getAnimation()->play("once", 1);
    display->advanceTime(1.0f);  // frees the display as it returns
    EXPECT_EQ(after, 0) << "nothing follows a dispose";
}

TEST_F(SkeletalTest, DisposeStopsEverything) {
    ArmatureDisplay* display = cat();
    display->getAnimation()->play("idle", 0);
    display->dispose();
    EXPECT_TRUE(display->isDisposed());
    EXPECT_EQ(display->getArmature(), nullptr);
    EXPECT_FALSE(display->getAnimation()->isPlaying());
    EXPECT_EQ(display->getAnimation()->play("idle"), nullptr);
    seconds(2);
    EXPECT_TRUE(heard_.empty());
    display->dispose();
}

TEST_F(SkeletalTest, FadeInStopsOnlyWhatItsModeNames) {
    ArmatureDisplay* display = cat();
    auto* animation = display->getAnimation();
    animation->fadeIn("idle", 0.1f, 0, 0, "", FadeOutMode::SameLayerAndGroup);
    animation->fadeIn("cry", 0.1f, 0, 1, "", FadeOutMode::SameLayerAndGroup);
    EXPECT_NE(animation->getState("idle"), nullptr) << "another layer keeps playing";
    animation->fadeIn("once", 0.1f, 0, 0, "", FadeOutMode::SameLayerAndGroup);
    EXPECT_EQ(animation->getState("idle"), nullptr);
    EXPECT_NE(animation->getState("cry"), nullptr);
    EXPECT_EQ(animation->getLastAnimationName(), "once");
    animation->fadeIn("shoot", 0.1f, 1, 0, "", FadeOutMode::None);
    EXPECT_NE(animation->getState("once"), nullptr);
    animation->play("idle");
    EXPECT_EQ(animation->getState("cry"), nullptr) << "play stops every other animation";
    EXPECT_EQ(animation->getState("shoot"), nullptr);
    EXPECT_EQ(animation->fadeIn("nosuch", 0.1f), nullptr);
    EXPECT_EQ(animation->getLastAnimationName(), "idle");
    EXPECT_TRUE(logged("nosuch"));
}

TEST_F(SkeletalTest, StopEndsAnAnimationWithoutEvents) {
    ArmatureDisplay* display = cat();
    display->getAnimation()->play("once", 1);
    tick(10);
    display->getAnimation()->stop("once");
    EXPECT_FALSE(display->getAnimation()->isPlaying());
    tick(60);
    EXPECT_TRUE(heard_.empty());
    EXPECT_EQ(display->getAnimation()->getLastAnimationName(), "once");
}

TEST_F(SkeletalTest, SlotsCarryChildrenAndFollowTheirBones) {
    ArmatureDisplay* display = cat();
    auto* armature = display->getArmature();
    ASSERT_NE(armature, nullptr);
    auto* paw = armature->getSlot("bubble");
    ASSERT_NE(paw, nullptr);
    engine::Node* held = engine::Node::create();
    paw->getDisplayNode()->addChild(held);
    // Bones in the data grow downwards: trunk1 100 up, the paw 50 right and 50 further up.
    EXPECT_EQ(paw->getDisplayNode()->getPosition(), engine::Vec2(50, 150));

    auto* trunk = armature->getBone("trunk1");
    ASSERT_NE(trunk, nullptr);
    trunk->offset.rotation = engine::kPi / 2;  // a quarter turn clockwise
    trunk->markForUpdate();
    EXPECT_EQ(paw->getDisplayNode()->getPosition(), engine::Vec2(50, 150)) << "the pose follows at the next frame";
    frames(1);
    EXPECT_NEAR(paw->getDisplayNode()->getPositionX(), 50.0f, 1e-3);
    EXPECT_NEAR(paw->getDisplayNode()->getPositionY(), 50.0f, 1e-3);
    EXPECT_NEAR(paw->getDisplayNode()->getRotation(), 90.0f, 1e-3);
    EXPECT_EQ(held->getParent(), paw->getDisplayNode());

    auto* water = armature->getSlot("water");
    EXPECT_EQ(water->getDisplayCount(), 3u);
    EXPECT_TRUE(water->setDisplayIndex(2));
    EXPECT_EQ(water->getDisplayName(), "w2");
    EXPECT_FALSE(water->setDisplayIndex(3));
    EXPECT_EQ(water->getDisplayIndex(), 2);
    EXPECT_TRUE(water->setDisplayIndex(-1));
    EXPECT_FALSE(water->getDisplayNode()->isVisible());
    EXPECT_EQ(armature->getSlot("nosuch"), nullptr);
    EXPECT_EQ(armature->getBone("nosuch"), nullptr);
}

TEST_F(SkeletalTest, UnknownArmatureGivesNone) {
    EXPECT_EQ(Factory::getInstance()->buildArmatureDisplay("NoSuchArmature"), nullptr);
    EXPECT_EQ(Factory::getInstance()->buildArmatureDisplay("Cat", "OtherData"), nullptr);
    EXPECT_NE(Factory::getInstance()->buildArmatureDisplay("Cat", "Fixture"), nullptr);
    EXPECT_NE(Factory::getInstance()->buildArmatureDisplay("Halo"), nullptr);
}

TEST_F(SkeletalTest, RemovedOrClearedDataLeavesLiveDisplaysWorking) {
    ArmatureDisplay* display = cat();
    Factory::getInstance()->removeSkeletonData("Fixture");
    EXPECT_EQ(Factory::getInstance()->buildArmatureDisplay("Cat"), nullptr);
    EXPECT_EQ(Factory::getInstance()->getSkeletonData("Fixture"), nullptr);
    EXPECT_NE(Factory::getInstance()->getTextureAtlasData("Fixture"), nullptr);
    Factory::getInstance()->clear();
    EXPECT_EQ(Factory::getInstance()->getTextureAtlasData("Fixture"), nullptr);
    display->getAnimation()->play("once", 1);
    seconds(1);
    EXPECT_EQ(heard_.back(), "0 complete once");
}

TEST_F(SkeletalTest, LoadingANameTwiceKeepsTheFirst) {
    const auto* first = Factory::getInstance()->getSkeletonData("Fixture");
    EXPECT_EQ(Factory::getInstance()->loadSkeletonData("anim/Cat_ske.json"), first);
    const auto* renamed = Factory::getInstance()->loadSkeletonData("anim/Cat_ske.json", "Second");
    ASSERT_NE(renamed, nullptr);
    EXPECT_NE(renamed, first);
    EXPECT_NE(Factory::getInstance()->buildArmatureDisplay("Cat", "Second"), nullptr);
    const auto* atlas = Factory::getInstance()->getTextureAtlasData("Fixture");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->imagePath, "Cat_tex.png");
    EXPECT_EQ(atlas->subTextures.size(), 2u);
}

TEST_F(SkeletalTest, BrokenOrMissingDataIsRefused) {
    EXPECT_EQ(Factory::getInstance()->loadSkeletonData("anim/Missing_ske.json"), nullptr);
    EXPECT_EQ(Factory::getInstance()->loadSkeletonData("anim/Broken_ske.json"), nullptr);
    EXPECT_TRUE(logged("before its parent"));
    EXPECT_EQ(Factory::getInstance()->loadTextureAtlasData("anim/Missing_tex.json"), nullptr);
    EXPECT_EQ(Factory::getInstance()->loadTextureAtlasData("anim/Cat_ske.json"), nullptr) << "no SubTexture list";

    const struct {
        const char* what;
        const char* json;
    } cases[] = {
        {"not json", "{"},
        {"no armature list", R"({"name": "x"})"},
        {"armature without name", R"({"armature": [{}]})"},
        {"slot without bone", R"({"armature": [{"name": "A", "slot": [{"name": "s"}]}]})"},
        {"negative duration", R"({"armature": [{"name": "A", "animation": [{"name": "a", "duration": -3}]}]})"},
        {"animation twice", R"({"armature": [{"name": "A", "animation": [{"name": "a"}, {"name": "a"}]}]})"},
        {"armature twice", R"({"armature": [{"name": "A"}, {"name": "A"}]})"},
    };
    for (const auto& c : cases) {
        engine::skeletal::SkeletonData data;
        std::string error;
        EXPECT_FALSE(engine::skeletal::parseSkeletonData(c.json, 1.0f, data, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST_F(SkeletalTest, HugeFrameEventLengthsDoNotOverflow) {
    engine::skeletal::SkeletonData data;
    std::string error;
    ASSERT_TRUE(engine::skeletal::parseSkeletonData(
        R"({"armature": [{"name": "A", "animation": [{"name": "a", "duration": 10,
            "frame": [{"duration": 2147483647, "events": [{"name": "x"}]}, {"duration": 2147483647}]}]}]})",
        1.0f, data, error))
        << error;
    EXPECT_EQ(data.armatures[0]->animations[0].events.size(), 1u);
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

TEST_F(SkeletalTest, HugeTimeStepsKeepLoopCountsDefined) {
    // A one-frame endless animation at the highest rate the data may give, with a frame
    // event, under a time scale that turns one frame into 1e28 seconds.
    engine::skeletal::SkeletonData data;
    std::string error;
    ASSERT_TRUE(engine::skeletal::parseSkeletonData(
        R"({"frameRate": 1000, "armature": [{"name": "A", "animation": [{"name": "spin", "duration": 1,
            "playTimes": 0, "frame": [{"duration": 1, "events": [{"name": "tick"}]}]}]}]})",
        1.0f, data, error))
        << error;
    ArmatureDisplay* display = ArmatureDisplay::create(data.armatures[0]);
    ASSERT_NE(display, nullptr);
    display->getEventDispatcher()->setEnabled(true);
    int loops = 0;
    int ticks = 0;
    display->addEventListener(EventObject::kLoopComplete, [&](const EventObject&) { ++loops; });
    display->addEventListener(EventObject::kFrameEvent, [&](const EventObject&) { ++ticks; });
    display->getAnimation()->setTimeScale(1e30f);
    display->getAnimation()->play("spin");
    display->advanceTime(kFrame);
    display->advanceTime(kFrame);
    EXPECT_EQ(loops, 2) << "one loop end per frame, however many loops the frame held";
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(display->getAnimation()->isPlaying());
    // The same with a finite count: the frame finishes it.
    display->getAnimation()->play("spin", 2000000000);
    display->advanceTime(kFrame);
    EXPECT_FALSE(display->getAnimation()->isPlaying());
    display->getAnimation()->setTimeScale(std::numeric_limits<float>::infinity());
    display->getAnimation()->play("spin");
    display->advanceTime(kFrame);
    EXPECT_TRUE(display->getAnimation()->isPlaying());
}

}  // namespace
}  // namespace enginetest
