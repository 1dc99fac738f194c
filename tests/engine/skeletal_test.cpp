/*
 * Plays skeletal animations from JSON data and checks what callers can observe: events, bone and
 * slot poses, slot colours, playback states and refused files. Two fixtures load their data
 * through the shared Factory, build a display, enable its dispatcher and hang it in the scene, and
 * the tests then move time forward. Time moves either with whole scene frames of a sixtieth of a
 * second or by calling advanceTime on the display, and both add up on the same animation clock.
 * Events are collected as strings in heard_, so one comparison covers type, order and count. The
 * parser tests at the end need no platform and feed text straight to parseSkeletonData.
 */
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
        // A failed ASSERT here ends SetUp, and gtest then skips the test body, so the tests can
        // count on the data being loaded.
        ASSERT_NE(Factory::getInstance()->loadSkeletonData("anim/Cat_ske.json"), nullptr);
        ASSERT_NE(Factory::getInstance()->loadTextureAtlasData("anim/Cat_tex.json"), nullptr);
    }

    // A display in the scene whose completion events are written down with their time.
    ArmatureDisplay* cat() {
        // EXPECT is used in this helper because ASSERT macros return without a value and compile
        // only in functions returning void.
        ArmatureDisplay* display = Factory::getInstance()->buildArmatureDisplay("Cat");
        EXPECT_NE(display, nullptr);
        // Each new display needs this, as a dispatcher that is not enabled delivers no events to
        // the listeners below.
        display->getEventDispatcher()->setEnabled(true);
        for (const char* type : {EventObject::kLoopComplete, EventObject::kComplete, EventObject::kFrameEvent}) {
            // The listener reads frame_ when the event fires, not when it is registered, so each
            // line carries the tick that raised it. A frame event adds its own name at the end, as
            // in "30 frameEvent shoot release"; the other types leave it out.
            display->addEventListener(type, [this](const EventObject& e) {
                heard_.push_back(std::to_string(frame_) + " " + e.type + " " + e.animationName +
                                 (e.name.empty() ? "" : " " + e.name));
            });
        }
        // The scene takes a reference and moves the display along with each frame. A display left
        // out of the scene has to be moved with advanceTime.
        scene_->addChild(display);
        return display;
    }

    // The counter goes up before the frame runs, so events raised during the first frame are
    // stamped 1 and an animation of one second ends at 60. Time passed with seconds() or frames()
    // directly does not change the stamp.
    void tick(int count) {
        for (int i = 0; i < count; ++i) {
            ++frame_;
            frames(1);
        }
    }

    // Ticks since the test began. Clearing heard_ does not reset it, so later stamps go on from
    // the earlier ones.
    int frame_ = 0;
    std::vector<std::string> heard_;
};

// 24 frames at 24 a second last one second, or 60 ticks, and the event at frame 12 falls at tick
// 30. Stopping at tick 59 shows that the loop does not end early. On the last tick loopComplete
// comes before complete.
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
    // Another second adds nothing to the five lines, so a finished animation neither starts again
    // nor repeats its events.
    tick(60);
    EXPECT_EQ(heard_.size(), 5u);
}

// At twice the speed, frame 12 is reached after 0.25 s, which is tick 15, and each loop takes 30
// ticks. The order of events is the same as at normal speed.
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
    // "once" lasts 12 / 24 = 0.5 s, or 30 ticks, so 240 ticks hold 8 loop ends.
    tick(240);
    EXPECT_EQ(heard_.size(), 8u) << "a loop every half second, never complete";
    for (const std::string& line : heard_) EXPECT_NE(line.find("loopComplete"), std::string::npos);
    heard_.clear();
    display->getAnimation()->play("cry", -1);  // its own count: 3 x 6 frames = 0.75 s
    // One round of 6 frames takes 0.25 s, or 15 ticks, so three rounds end exactly on tick 45.
    // That gives three loopComplete lines and one complete line, four in all.
    tick(45);
    ASSERT_EQ(heard_.size(), 4u);
    EXPECT_EQ(heard_.back(), std::to_string(frame_) + " complete cry");
    heard_.clear();
    display->getAnimation()->play("idle");  // the data says endless
    tick(300);
    // The search is case sensitive: "loopComplete idle" has a capital C and does not match, so the
    // five loop ends heard here pass and a real "complete idle" would fail.
    for (const std::string& line : heard_) EXPECT_EQ(line.find("complete idle"), std::string::npos);
}

// Events held back by a disabled dispatcher are lost, not queued: the first run plays to its end
// unheard, and after enabling, only the second run is counted. A listener added before enabling
// stays registered.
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
    // Listening on the dispatcher directly, with the event type as the custom event's name,
    // reaches the same events as addEventListener. EventObject::from gets the skeletal data back
    // out of the generic event.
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
    // A plain custom event made by other code carries no EventObject, so from has to answer null
    // rather than misread it.
    engine::CustomEvent other("complete2");
    EXPECT_EQ(EventObject::from(&other), nullptr);
}

TEST_F(SkeletalTest, DisposingTheDisplayInItsOwnHandlerIsSafe) {
    // An effect removes and disposes of itself on "complete", the last reference included.
    ArmatureDisplay* display = Factory::getInstance()->buildArmatureDisplay("Cat");
    display->getEventDispatcher()->setEnabled(true);
    int completes = 0;
    int loops = 0;
    // loopComplete is sent ahead of complete, so this listener has counted its one loop before the
    // other one disposes of the display.
    display->addEventListener(EventObject::kLoopComplete, [&](const EventObject&) { ++loops; });
    display->addEventListener(EventObject::kComplete, [&](const EventObject& e) {
        ++completes;
        // Leaving the parent drops the scene's reference while the event is still being delivered.
        // The display must outlast the rest of its own update, and dispose is called on it right
        // after this.
        e.armature->removeFromParent();
        e.armature->dispose();
    });
    scene_->addChild(display);
    display->getAnimation()->play("once", 1);
    seconds(1);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(loops, 1);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    // One more second of frames runs with the display gone, so any update still scheduled for it
    // would show up here.
    seconds(1);
}

TEST_F(SkeletalTest, DisposingOutsideAFrameInsideTheHandlerIsSafe) {
    ArmatureDisplay* display = Factory::getInstance()->buildArmatureDisplay("Cat");
    // The display comes from the factory with a reference owned by the pool. This retain keeps it
    // alive when the pool is drained by the next frame, and the handler's release is its
    // counterpart.
    display->retain();
    frames(1);  // the pool lets go: this test holds the only reference
    display->getEventDispatcher()->setEnabled(true);
    int after = 0;
    // dispose must leave the object itself usable, since release is called through the same
    // pointer next. That release gives up the last reference held by the test while advanceTime is
    // still running.
    display->addEventListener(EventObject::kLoopComplete, [&](const EventObject& e) {
        e.armature->dispose();
        e.armature->release();
    });
    display->addEventListener(EventObject::kComplete, [&](const EventObject&) { ++after; });
    display->getAnimation()->play("once", 1);
    // One second covers the whole 0.5 s animation, so loopComplete and complete both fall due in
    // this one step and the dispose in the first handler has to hold back the second. The pointer
    // must not be used after this call.
    display->advanceTime(1.0f);  // frees the display as it returns
    EXPECT_EQ(after, 0) << "nothing follows a dispose";
}

// A disposed display still answers: getAnimation returns an object whose play gives null, while
// the armature is gone. The scene keeps the display alive, so the two seconds afterwards really do
// update it. The second dispose at the end checks that repeating it does no harm.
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
    // The arguments after the name are fade time, play count, layer, group and fade-out mode.
    // "idle" goes on layer 0 and "cry" on layer 1 in the same group, so neither displaces the
    // other.
    animation->fadeIn("idle", 0.1f, 0, 0, "", FadeOutMode::SameLayerAndGroup);
    animation->fadeIn("cry", 0.1f, 0, 1, "", FadeOutMode::SameLayerAndGroup);
    EXPECT_NE(animation->getState("idle"), nullptr) << "another layer keeps playing";
    // "once" shares layer 0 and the group with "idle", so "idle" fades out and getState stops
    // reporting it at once, without waiting for a frame. "cry" on layer 1 is untouched.
    animation->fadeIn("once", 0.1f, 0, 0, "", FadeOutMode::SameLayerAndGroup);
    EXPECT_EQ(animation->getState("idle"), nullptr);
    EXPECT_NE(animation->getState("cry"), nullptr);
    EXPECT_EQ(animation->getLastAnimationName(), "once");
    // With mode None nothing is faded out, so "once" and "shoot" share layer 0 and both have a
    // state.
    animation->fadeIn("shoot", 0.1f, 1, 0, "", FadeOutMode::None);
    EXPECT_NE(animation->getState("once"), nullptr);
    animation->play("idle");
    EXPECT_EQ(animation->getState("cry"), nullptr) << "play stops every other animation";
    EXPECT_EQ(animation->getState("shoot"), nullptr);
    // A name that the armature does not have is logged and changes nothing: the animation started
    // last is still "idle".
    EXPECT_EQ(animation->fadeIn("nosuch", 0.1f), nullptr);
    EXPECT_EQ(animation->getLastAnimationName(), "idle");
    EXPECT_TRUE(logged("nosuch"));
}

TEST_F(SkeletalTest, StopEndsAnAnimationWithoutEvents) {
    ArmatureDisplay* display = cat();
    display->getAnimation()->play("once", 1);
    // 10 of the 30 ticks are played, so neither loop end nor completion has come when the
    // animation is stopped. The following 60 ticks would have been enough for both. The last name
    // outlives the stop.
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
    // Game nodes hang on the slot's display node, so they move with the bone. The check on their
    // parent further down shows that posing and rotating the slot leaves its children in place.
    engine::Node* held = engine::Node::create();
    paw->getDisplayNode()->addChild(held);
    // Bones in the data grow downwards: trunk1 100 up, the paw 50 right and 50 further up.
    EXPECT_EQ(paw->getDisplayNode()->getPosition(), engine::Vec2(50, 150));

    auto* trunk = armature->getBone("trunk1");
    ASSERT_NE(trunk, nullptr);
    // The offset takes radians, while the node reports degrees. Seen from trunk1 at (0, 100), the
    // paw lies at (50, 50); a quarter turn clockwise takes that to (50, -50), which puts it at
    // (50, 50) in the display.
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
    // Three displays have the indices 0 to 2. An index past the list is refused and leaves the
    // current choice as it was; -1 is valid and hides the slot.
    EXPECT_TRUE(water->setDisplayIndex(2));
    EXPECT_EQ(water->getDisplayName(), "w2");
    EXPECT_FALSE(water->setDisplayIndex(3));
    EXPECT_EQ(water->getDisplayIndex(), 2);
    EXPECT_TRUE(water->setDisplayIndex(-1));
    EXPECT_FALSE(water->getDisplayNode()->isVisible());
    EXPECT_EQ(armature->getSlot("nosuch"), nullptr);
    EXPECT_EQ(armature->getBone("nosuch"), nullptr);
}

// The optional second argument limits the search to one set of data by name. "Fixture" is the name
// under which the skeleton was stored when no name was given on loading.
TEST_F(SkeletalTest, UnknownArmatureGivesNone) {
    EXPECT_EQ(Factory::getInstance()->buildArmatureDisplay("NoSuchArmature"), nullptr);
    EXPECT_EQ(Factory::getInstance()->buildArmatureDisplay("Cat", "OtherData"), nullptr);
    EXPECT_NE(Factory::getInstance()->buildArmatureDisplay("Cat", "Fixture"), nullptr);
    EXPECT_NE(Factory::getInstance()->buildArmatureDisplay("Halo"), nullptr);
}

// Skeleton and atlas data are stored apart, so removing one leaves the other until clear drops
// both. A display already built must keep what it needs from them, since an animation is started
// here after both have gone.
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
    // The stamp is 0 because seconds() runs frames without going through tick.
    EXPECT_EQ(heard_.back(), "0 complete once");
}

// Loading again under a name in use returns the pointer already stored, so data held by callers
// stays valid. Giving another name stores the same file a second time as a separate object.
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
    // The log must name the reason: a bone in that file is listed ahead of the bone it hangs from,
    // and parents have to come first.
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
    // data and error are new for each case, so a message left by one text cannot make the next one
    // pass.
    for (const auto& c : cases) {
        engine::skeletal::SkeletonData data;
        std::string error;
        EXPECT_FALSE(engine::skeletal::parseSkeletonData(c.json, 1.0f, data, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// 2147483647 is the largest 32-bit signed integer, so adding the two lengths as int would
// overflow. The event belongs to the first keyframe, which starts at frame 0 and so lies inside
// the ten frames, and it is kept.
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
    // The display is built straight from the parsed armature, without the factory or the scene, so
    // time moves only through the advanceTime calls below.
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
    // One loop lasts a millisecond, so a step of about 1.7e28 s holds some 1.7e31 loops, more than
    // a 64-bit integer can count. The events therefore cannot follow the true number of loops.
    EXPECT_EQ(loops, 2) << "one loop end per frame, however many loops the frame held";
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(display->getAnimation()->isPlaying());
    // The same with a finite count: the frame finishes it.
    display->getAnimation()->play("spin", 2000000000);
    display->advanceTime(kFrame);
    EXPECT_FALSE(display->getAnimation()->isPlaying());
    display->getAnimation()->setTimeScale(std::numeric_limits<float>::infinity());
    // With an infinite step the endless animation must still be playing afterwards.
    display->getAnimation()->play("spin");
    display->advanceTime(kFrame);
    EXPECT_TRUE(display->getAnimation()->isPlaying());
    // A broken time scale stands still.
    display->getAnimation()->setTimeScale(std::numeric_limits<float>::quiet_NaN());
    display->getAnimation()->play("spin");
    loops = 0;
    display->advanceTime(kFrame);
    EXPECT_EQ(loops, 0);
    // The time must stay exactly 0: a NaN that got into the clock would fail this comparison, as
    // NaN equals nothing.
    EXPECT_EQ(display->getAnimation()->getState("spin")->getCurrentTime(), 0.0f);
}

using engine::Vec2;
using engine::skeletal::Animation;

// The fixture armature "Rig" runs at 10 frames a second: the bone "arm" sits 100 right of
// "root" and "hand" 50 further right along the arm. The slot "held" follows the hand (two
// displays), "light" the arm (setup alpha 50 %). Its animations, 10 frames unless noted:
// "slide" moves the arm linearly by (40, -20) (data y down) over the whole animation;
// "swing" (endless) turns it 0 to 90 degrees over frames 0-5 and back over 5-10; "spin"
// turns it clockwise from 0 to -90 (three quarters round); "grow" steps the hand's scale
// to 2 at frame 0 and (3, 0.5) at frame 5; "blink" shows h1 then nothing, and fades
// "light" from full to alpha 0, red 50 %, green -100; "left" (1 frame, endless) holds the
// arm 20 left, "right" (endless, fade-in 0.2 s of its own) holds it 40 right.
class RigTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_NE(Factory::getInstance()->loadSkeletonData("anim/Rig_ske.json"), nullptr);
    }

    ArmatureDisplay* rig() {
        ArmatureDisplay* display = Factory::getInstance()->buildArmatureDisplay("Rig");
        EXPECT_NE(display, nullptr);
        display->getEventDispatcher()->setEnabled(true);
        for (const char* type : {EventObject::kLoopComplete, EventObject::kComplete}) {
            // No time is noted here, as these tests check poses at given times and use the events
            // for their order and presence.
            display->addEventListener(type, [this](const EventObject& e) { heard_.push_back(e.type + " " + e.animationName); });
        }
        scene_->addChild(display);
        return display;
    }

    // Gives a bone's position in the display's own space, with y upwards and without the display's
    // own position or scale. It reads the current pose and does not advance it.
    static Vec2 at(ArmatureDisplay* display, const char* bone) {
        return display->getArmature()->getBone(bone)->getDisplayPosition();
    }

    std::vector<std::string> heard_;
};

// Compares each component with a tolerance of 0.001. A failure is reported at the lines in this
// helper, so the text passed in is what tells the calls apart.
void expectNear(const Vec2& actual, const Vec2& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

TEST_F(RigTest, TranslationMovesTheBoneAndItsChildrenMidWayBetweenKeyframes) {
    ArmatureDisplay* display = rig();
    expectNear(at(display, "hand"), Vec2(150, 0), "setup pose");
    display->getAnimation()->play("slide");
    frames(7);  // 7/60 s: frame 1.1667 of 10
    // The animation lasts exactly one second, so the seconds passed are also the fraction played.
    // At t = 0.1167 the arm has moved about 4.67 right and 2.33 up, as the data's y of -20 points
    // upwards on screen.
    const double t = 7.0 / 60.0;
    expectNear(at(display, "arm"), Vec2(100 + 40 * t, 20 * t), "arm");
    expectNear(at(display, "hand"), Vec2(150 + 40 * t, 20 * t), "the child follows");
    Vec2 slot = display->getArmature()->getSlot("held")->getDisplayNode()->getPosition();
    expectNear(slot, Vec2(150 + 40 * t, 20 * t), "the slot node follows its bone");
    frames(60);
    expectNear(at(display, "arm"), Vec2(140, 20), "the last keyframe holds after the end");
    EXPECT_EQ(heard_, (std::vector<std::string>{"loopComplete slide", "complete slide"}));
}

TEST_F(RigTest, RotationTurnsNestedBonesAndTheLastKeyframeTurnsBackWhileLooping) {
    ArmatureDisplay* display = rig();
    auto* armature = display->getArmature();
    display->getAnimation()->play("swing");
    // Positive angles turn clockwise. Half of 90 degrees puts the hand 50 units from the arm at 45
    // degrees below the horizontal, so x gains 35.36 and y loses the same.
    display->advanceTime(0.25f);  // frame 2.5: 45 degrees
    const float r = 50 * std::sqrt(0.5f);
    expectNear(at(display, "hand"), Vec2(100 + r, -r), "hand on the turned arm");
    EXPECT_NEAR(armature->getSlot("held")->getDisplayNode()->getRotation(), 45.0f, 1e-3);
    EXPECT_NEAR(armature->getBone("hand")->getDisplayRotation(), 45.0f, 1e-3);
    // The clock is now at 0.6 s. Between frames 5 and 10 the angle goes from 90 back to the first
    // keyframe's 0, so at frame 6 it is 90 * 4 / 5 = 72.
    display->advanceTime(0.35f);  // frame 6: a fifth of the way back to 0, as another loop follows
    EXPECT_NEAR(armature->getBone("arm")->getDisplayRotation(), 72.0f, 1e-3);

    display->getAnimation()->play("swing", 1);  // once: nothing follows, so 90 holds
    display->advanceTime(0.6f);
    EXPECT_NEAR(armature->getBone("arm")->getDisplayRotation(), 90.0f, 1e-3);

    // A clockwise turn from 0 to -90 covers 270 degrees, and half of that is 135. The short way
    // round would give -45 here.
    display->getAnimation()->play("spin");  // clockwise the long way round: 135 at the middle
    display->advanceTime(0.5f);
    EXPECT_NEAR(armature->getBone("arm")->getDisplayRotation(), 135.0f, 1e-3);
}

TEST_F(RigTest, SteppedScaleHoldsUntilTheNextKeyframe) {
    ArmatureDisplay* display = rig();
    engine::Node* held = display->getArmature()->getSlot("held")->getDisplayNode();
    display->getAnimation()->play("grow");
    // 0.49 s is frame 4.9 and the next step reaches frame 5.1. The two times lie on either side of
    // the keyframe, so rounding at the boundary does not decide the result.
    display->advanceTime(0.49f);
    EXPECT_FLOAT_EQ(held->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(held->getScaleY(), 1.0f);
    display->advanceTime(0.02f);
    EXPECT_FLOAT_EQ(held->getScaleX(), 3.0f);
    EXPECT_FLOAT_EQ(held->getScaleY(), 0.5f);
}

TEST_F(RigTest, TweenEasingsAndCurvesMidWay) {
    // One bone moved from x 0 to 100 over 10 frames at 10 a second, with each easing.
    const struct {
        const char* tween;
        float seconds;
        float x;
    } cases[] = {
        {"", 0.5f, 0.0f},                            // no tween: stepped
        {R"("tweenEasing": null,)", 0.5f, 0.0f},     // the same, said outright
        {R"("tweenEasing": 0,)", 0.25f, 25.0f},      // linear
        {R"("tweenEasing": -1,)", 0.25f, 6.25f},     // ease in: p * p
        {R"("tweenEasing": 1,)", 0.25f, 43.75f},     // ease out: 1 - (1 - p)^2
        {R"("tweenEasing": 0.5,)", 0.25f, 34.375f},  // half way from linear to ease out
        {R"("tweenEasing": 2,)", 0.25f, 14.644661f},  // ease in and out: (1 - cos(pi p)) / 2
        // A Bezier curve: at its parameter 1/4, x is 29/128 and y 5/32.
        {R"("curve": [0.25, 0, 0.75, 1],)", 0.2265625f, 15.625f},
        // Two straight pieces: (0, 0) to (0.5, 0.8), then on to (1, 1).
        {R"("curve": [0.125, 0.2, 0.375, 0.6, 0.5, 0.8, 0.625, 0.85, 0.875, 0.95],)", 0.25f, 40.0f},
        {R"("curve": [0.125, 0.2, 0.375, 0.6, 0.5, 0.8, 0.625, 0.85, 0.875, 0.95],)", 0.75f, 90.0f},
    };
    for (const auto& c : cases) {
        // The tween text goes inside the first keyframe, before "x", and for that reason brings
        // its own trailing comma. An empty text leaves a keyframe with no tween at all.
        const std::string json = std::string(R"({"frameRate": 10, "armature": [{"name": "A", "bone": [{"name": "b"}],
            "animation": [{"name": "go", "duration": 10, "bone": [{"name": "b", "translateFrame": [
            {"duration": 10, )") + c.tween + R"( "x": 0}, {"duration": 0, "x": 100}]}]}]}]})";
        engine::skeletal::SkeletonData data;
        std::string error;
        ASSERT_TRUE(engine::skeletal::parseSkeletonData(json, 1.0f, data, error)) << c.tween << error;
        ArmatureDisplay* display = ArmatureDisplay::create(data.armatures[0]);
        display->getAnimation()->play("go");
        display->advanceTime(c.seconds);
        EXPECT_NEAR(at(display, "b").x, c.x, 1e-3) << c.tween;
    }
}

TEST_F(RigTest, DisplayAndColourKeyframes) {
    ArmatureDisplay* display = rig();
    auto* held = display->getArmature()->getSlot("held");
    auto* light = display->getArmature()->getSlot("light");
    // Half of 255 is 127.5, which is rounded to 128.
    EXPECT_EQ(light->getDisplayNode()->getOpacity(), 128) << "the setup colour";
    EXPECT_EQ(held->getDisplayName(), "h0");
    display->getAnimation()->play("blink");
    frames(12);  // 0.2 s
    EXPECT_EQ(held->getDisplayName(), "h1");
    // Frames and direct steps add up on one clock: 0.2 s and 0.3 s make frame 5.
    display->advanceTime(0.3f);  // 0.5 s: frame 5, half way through the colour tween
    EXPECT_EQ(held->getDisplayIndex(), -1);
    EXPECT_FALSE(held->getDisplayNode()->isVisible());
    // Colour keyframes replace the setup colour: halfway from full to 0 is 0.5, where multiplying
    // by the setup's 50 % would give 0.25.
    EXPECT_FLOAT_EQ(light->getColor().alphaMultiplier, 0.5f);
    EXPECT_FLOAT_EQ(light->getColor().redMultiplier, 0.75f);
    EXPECT_FLOAT_EQ(light->getColor().greenOffset, -50.0f);
    EXPECT_EQ(light->getDisplayNode()->getOpacity(), 128);
    // Red is 0.75 * 255 = 191.25, cut to 191; green is 255 - 50 = 205; blue has no keyframed
    // change.
    EXPECT_EQ(light->getDisplayNode()->getColor(), engine::Color3B(191, 205, 255));
    // Game code picks a display; no further keyframe of this loop takes it back.
    ASSERT_TRUE(held->setDisplayIndex(0));
    display->advanceTime(0.2f);
    EXPECT_EQ(held->getDisplayIndex(), 0);
}

TEST_F(RigTest, FadeBlendsByWeightAndIsHalfWayAtHalfItsTime) {
    ArmatureDisplay* display = rig();
    Animation* animation = display->getAnimation();
    animation->play("left");
    frames(6);
    expectNear(at(display, "arm"), Vec2(80, 0), "left alone");
    // "left" is one frame long and has already reported a loop in these 0.1 s, so the list must be
    // empty before its silence can be checked.
    heard_.clear();
    ASSERT_NE(animation->fadeIn("right"), nullptr);  // its own 0.2 s
    EXPECT_EQ(animation->getState("left"), nullptr) << "what fades out is gone for callers";
    // The fade has not moved yet; its progress grows with the next frame, not with the call.
    EXPECT_FALSE(animation->getState("right")->getFadeProgress() > 0.0f);
    frames(6);  // 0.1 s: half way
    EXPECT_NEAR(animation->getState("right")->getFadeProgress(), 0.5f, 1e-4);
    // The weights are applied to the movement away from the setup position 100: -10 from "left"
    // and +20 from "right" give 110.
    expectNear(at(display, "arm"), Vec2(100 + 0.5f * -20 + 0.5f * 40, 0), "half of each");
    frames(6);
    expectNear(at(display, "arm"), Vec2(140, 0), "right alone once the fade is over");
    // "right" is one second long and has run for only 0.2 s, so it has no loop end of its own to
    // report either.
    EXPECT_TRUE(heard_.empty()) << "left loops every 0.1 s but says nothing while it fades out";

    // A fade that is not a whole number of frames: 0.125 s, at 0.05 s two fifths in.
    animation->play("left");
    frames(1);
    animation->fadeIn("right", 0.125f);
    // Three frames are 0.05 s of 0.125 s, a weight of 0.4, so the arm stands at 100 - 12 + 16 =
    // 104. The five further frames bring the total to 0.133 s, just past the end.
    frames(3);
    expectNear(at(display, "arm"), Vec2(100 + 0.6f * -20 + 0.4f * 40, 0), "two fifths");
    frames(5);
    expectNear(at(display, "arm"), Vec2(140, 0), "over after 0.125 s");

    // The fade runs on the animation's clock.
    animation->play("left");
    animation->setTimeScale(2.0f);
    frames(1);
    animation->fadeIn("right", 0.2f);
    // Three frames at double speed count as 0.1 s of the 0.2 s fade, so both animations weigh one
    // half.
    frames(3);
    expectNear(at(display, "arm"), Vec2(110, 0), "half way after 0.05 s at twice the speed");
}

TEST_F(RigTest, AHigherLayerTakesItsWeightFirst) {
    ArmatureDisplay* display = rig();
    Animation* animation = display->getAnimation();
    animation->play("left");
    // A play count of -1 takes the count from the data, and layer 1 lies above the layer 0 used by
    // "left". With mode None "left" is not faded out; it just gets the weight that the upper layer
    // leaves.
    animation->fadeIn("right", 0.2f, -1, 1, "", engine::skeletal::FadeOutMode::None);
    // 0.05 s of a 0.2 s fade gives a weight of 0.25, so the arm stands at 100 + 10 - 15 = 95.
    frames(3);  // right has a quarter; left keeps the three quarters left
    expectNear(at(display, "arm"), Vec2(100 + 0.25f * 40 + 0.75f * -20, 0), "a quarter on top");
    frames(9);
    expectNear(at(display, "arm"), Vec2(140, 0), "the top layer at full weight leaves nothing below");
    EXPECT_NE(animation->getState("left"), nullptr) << "left still plays underneath";
}

TEST_F(RigTest, PositionsInNodeAndWorldSpace) {
    ArmatureDisplay* display = rig();
    display->setPosition(200, 300);
    display->setScale(2.0f);
    auto* armature = display->getArmature();
    auto* held = armature->getSlot("held");
    engine::Node* bubble = engine::Node::create();
    held->getDisplayNode()->addChild(bubble);
    // The hand is at (150, 0) in the display. Scaled by 2 and moved by (200, 300) it is at (500,
    // 300) in the world, and this is readable before any frame has run.
    expectNear(armature->getBone("hand")->getWorldPosition(), Vec2(500, 300), "bone, setup");
    display->getAnimation()->play("slide");
    display->advanceTime(0.5f);
    // The display's own scale and position do not show in this value. In the world it becomes (200
    // + 2 * 170, 300 + 2 * 10) = (540, 320).
    expectNear(held->getDisplayPosition(), Vec2(170, 10), "slot in the display's space");
    expectNear(held->getWorldPosition(), Vec2(540, 320), "slot in the world");
    expectNear(armature->getBone("arm")->getWorldPosition(), Vec2(440, 320), "bone in the world");
    expectNear(bubble->convertToWorldSpace(Vec2()), held->getWorldPosition(), "a node on the slot sits there");
}

TEST_F(RigTest, StoppedAnimationHoldsItsPoseAndOffsetsAddOnTop) {
    ArmatureDisplay* display = rig();
    display->getAnimation()->play("slide");
    display->advanceTime(0.5f);
    // Without a name stop ends whatever is playing. The bones keep the pose reached at half time,
    // (120, 10), instead of going back to the setup pose.
    display->getAnimation()->stop();
    display->advanceTime(0.5f);
    expectNear(at(display, "arm"), Vec2(120, 10), "held where it stopped");
    auto* arm = display->getArmature()->getBone("arm");
    arm->offset.x = 5;
    arm->markForUpdate();
    // The offset enters the pose with the next step, even though nothing is playing any more.
    display->advanceTime(0.1f);
    expectNear(at(display, "arm"), Vec2(125, 10), "offset on top of the animation");
}

TEST(SkeletalData, HostileValuesRefuseTheFile) {
    // Each text is a whole file; every one of them must be refused with a reason.
    auto armature = [](const std::string& members) {
        return R"({"armature": [{"name": "A", "bone": [{"name": "b"}], "slot": [{"name": "s", "parent": "b"}],
                   "skin": [{"slot": [{"name": "s", "display": [{"name": "d0"}, {"name": "d1"}]}]}])" +
               members + "}]}";
    };
    auto animation = [&](const std::string& members) {
        return armature(R"(, "animation": [{"name": "a", "duration": 10)" + members + "}]");
    };
    auto bone = [&](const std::string& timeline) {
        return animation(R"(, "bone": [{"name": "b", )" + timeline + "}]");
    };
    // Some values sit just past a limit: 1e39 fits a double but not a float, while 1.8e308 and
    // 1e400 exceed even a double. Slot "s" has displays 0 and 1, so 2 is the first index too high,
    // and -2 lies below the -1 that means none. In the curve going back, the first piece ends at
    // time 0.6 and the next handle is at 0.3.
    const struct {
        const char* what;
        std::string json;
    } cases[] = {
        {"root rate far beyond any frame", R"({"frameRate": 1242949672, "armature": []})"},
        {"root rate zero", R"({"frameRate": 0, "armature": []})"},
        {"armature rate negative", R"({"armature": [{"name": "A", "frameRate": -24}]})"},
        {"rate beyond a float", R"({"armature": [{"name": "A", "frameRate": 1e39}]})"},
        {"rate not a number", R"({"armature": [{"name": "A", "frameRate": "fast"}]})"},
        {"position read as infinity", R"({"armature": [{"name": "A", "bone": [{"name": "b", "transform": {"x": 1.8e308}}]}]})"},
        {"transform not an object", R"({"armature": [{"name": "A", "bone": [{"name": "b", "transform": 3}]}]})"},
        {"bone its own parent", R"({"armature": [{"name": "A", "bone": [{"name": "b", "parent": "b"}]}]})"},
        {"bones in a cycle",
         R"({"armature": [{"name": "A", "bone": [{"name": "a", "parent": "b"}, {"name": "b", "parent": "a"}]}]})"},
        {"parent past the list", R"({"armature": [{"name": "A", "bone": [{"name": "b", "parent": "nosuch"}]}]})"},
        {"bone list not a list", R"({"armature": [{"name": "A", "bone": {"name": "b"}}]})"},
        {"name not a string", R"({"armature": [{"name": 5}]})"},
        {"slot name twice",
         R"({"armature": [{"name": "A", "bone": [{"name": "b"}], "slot": [{"name": "s", "parent": "b"}, {"name": "s", "parent": "b"}]}]})"},
        {"setup display past the list",
         R"({"armature": [{"name": "A", "bone": [{"name": "b"}], "slot": [{"name": "s", "parent": "b", "displayIndex": 2}],
             "skin": [{"slot": [{"name": "s", "display": [{"name": "d0"}, {"name": "d1"}]}]}]}]})"},
        {"setup display below none", R"({"armature": [{"name": "A", "bone": [{"name": "b"}], "slot": [{"name": "s", "parent": "b", "displayIndex": -2}]}]})"},
        {"setup colour out of range",
         R"({"armature": [{"name": "A", "bone": [{"name": "b"}], "slot": [{"name": "s", "parent": "b", "color": {"aM": 150}}]}]})"},
        {"duration not whole", armature(R"(, "animation": [{"name": "a", "duration": 2.5}])")},
        {"duration beyond the bound", armature(R"(, "animation": [{"name": "a", "duration": 1e12}])")},
        {"play count negative", animation(R"(, "playTimes": -1)")},
        {"fade negative", animation(R"(, "fadeInTime": -0.5)")},
        {"fade endless", animation(R"(, "fadeInTime": 1e300)")},
        {"action frame negative", animation(R"(, "frame": [{"duration": -1}])")},
        {"keyframe negative", bone(R"("translateFrame": [{"duration": -3, "x": 1}])")},
        {"keyframe not an object", bone(R"("translateFrame": [7])")},
        {"easing beyond its range", bone(R"("translateFrame": [{"tweenEasing": 3}])")},
        {"curve of three numbers", bone(R"("translateFrame": [{"curve": [0.1, 0.2, 0.3]}])")},
        {"curve handle past the end", bone(R"("translateFrame": [{"curve": [1.5, 0, 0.5, 1]}])")},
        {"curve going back in time",
         bone(R"("translateFrame": [{"curve": [0.1, 0, 0.2, 0, 0.6, 0.5, 0.3, 0.5, 0.4, 1]}])")},
        {"rotation beyond the bound", bone(R"("rotateFrame": [{"rotate": 1e7}])")},
        {"turns beyond the bound", bone(R"("rotateFrame": [{"rotate": 1, "clockwise": 1000}])")},
        {"scale read as infinity", bone(R"("scaleFrame": [{"x": 1e400}])")},
        {"timeline of an unknown bone", animation(R"(, "bone": [{"name": "nosuch", "translateFrame": []}])")},
        {"timeline of an unknown slot", animation(R"(, "slot": [{"name": "nosuch"}])")},
        {"display keyframe past the list", animation(R"(, "slot": [{"name": "s", "displayFrame": [{"value": 2}]}])")},
        {"display keyframe not whole", animation(R"(, "slot": [{"name": "s", "displayFrame": [{"value": 0.5}]}])")},
        {"colour keyframe out of range",
         animation(R"(, "slot": [{"name": "s", "colorFrame": [{"value": {"rO": -300}}]}])")},
    };
    for (const auto& c : cases) {
        engine::skeletal::SkeletonData data;
        std::string error;
        // The checks do not stop at a failure, so one run shows each text that was accepted,
        // together with its JSON.
        EXPECT_FALSE(engine::skeletal::parseSkeletonData(c.json, 1.0f, data, error)) << c.what << "\n" << c.json;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // The frame that holds them all, unbroken, is read.
    engine::skeletal::SkeletonData data;
    std::string error;
    // This shows that the refusals above come from the broken values and not from the helper texts
    // around them. It also uses values that are unusual but allowed: a negative scale, two extra
    // turns the other way, and a two-piece curve whose times keep rising.
    EXPECT_TRUE(engine::skeletal::parseSkeletonData(
        bone(R"("translateFrame": [{"duration": 5, "curve": [0.1, 0, 0.2, 0, 0.3, 0.5, 0.4, 0.5, 0.9, 1], "x": 1}],
                "rotateFrame": [{"rotate": 30, "clockwise": -2}, {"rotate": 0}], "scaleFrame": [{"x": -1}])"),
        1.0f, data, error))
        << error;
}

TEST(SkeletalData, KeyframesPastTheEndAreNeverReached) {
    engine::skeletal::SkeletonData data;
    std::string error;
    ASSERT_TRUE(engine::skeletal::parseSkeletonData(
        R"({"armature": [{"name": "A", "bone": [{"name": "b"}], "animation": [{"name": "a", "duration": 4,
            "bone": [{"name": "b", "translateFrame": [{"duration": 1000000, "tweenEasing": 0, "x": 1},
            {"duration": 1, "x": 2}, {"x": 3}]}]}]}]})",
        1.0f, data, error))
        << error;
    const engine::skeletal::Timeline& timeline = data.armatures[0]->animations[0].boneTimelines[0].translate;
    // The animation has four frames and the first keyframe alone runs far beyond them. The second
    // and third would begin after the end, so they are dropped when the text is read.
    ASSERT_EQ(timeline.frames.size(), 1u);
    EXPECT_EQ(timeline.frames[0].duration, 4) << "cut at the animation's end";
}

}  // namespace
}  // namespace enginetest
