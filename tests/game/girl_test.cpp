// The witch girl: the order of her idle variations, which clip each moment plays and how, the
// clips that are not restarted, her way on and off the screen and the disposal of her body.
#include "game/girl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "tests/support/engine_fixture.h"

namespace quorvane::test {
namespace {

// SetUp loads the witch's skeleton data once per test, makeGirl builds girls from it, and the
// callback they share gathers their events in one list, so a test that compares events clears that
// list first.
class GirlTest : public testsupport::EngineFixture {
protected:
    // The base fixture has to be up before the factory is used. A fatal failure here makes gtest
    // skip the test body, so no test runs on a girl that has lost her data by accident.
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_NE(engine::skeletal::Factory::getInstance()->loadSkeletonData("dragon/witch/witch_ske.json"), nullptr);
    }
    // A girl with her body, in the scene; the events her body sends are counted by type.
    Girl* makeGirl() {
        Girl* girl = Girl::create();
        // The callback captures the fixture and writes to its list, so it must not outlive the
        // test.
        girl->initDragonBones([this](engine::CustomEvent* event) {
            const engine::skeletal::EventObject* object = engine::skeletal::EventObject::from(event);
            // An entry reads type, colon, clip, as in "complete:shoot". An event that carries no
            // skeletal object is left out.
            if (object) events.push_back(object->type + ":" + object->animationName);
        });
        scene->addChild(girl);
        return girl;
    }
    // Dereferences the body, so it is usable just for a girl who has one.
    static engine::skeletal::Animation* animation(Girl* girl) { return girl->getBody()->getAnimation(); }
    static std::string lastClip(Girl* girl) { return animation(girl)->getLastAnimationName(); }

    std::vector<std::string> events;
};

TEST_F(GirlTest, IdleCallsCycleAACAABAndStartOver) {
    Girl* girl = makeGirl();
    // The body already idles with the first variation.
    ASSERT_NE(girl->getBody(), nullptr);
    EXPECT_EQ(lastClip(girl), "idleA");
    EXPECT_EQ(girl->getIdleCount(), 1);
    EXPECT_EQ(girl->getState(), Girl::Idle);
    EXPECT_EQ(girl->getPosition(), engine::Vec2(-375.0f, 150.0f));
    EXPECT_EQ(girl->getBody()->getParent(), girl);

    // initDragonBones has used up the count 0, so these calls start at 1. The counts 0, 1, 3 and 4
    // give idleA, 2 gives idleC and 5 gives idleB, after which the count wraps to 0.
    const char* expected[] = {"idleA", "idleC", "idleA", "idleA", "idleB", "idleA", "idleA", "idleC"};
    const int counts[] = {2, 3, 4, 5, 0, 1, 2, 3};
    for (int i = 0; i < 8; ++i) {
        // The trace numbers the calls from 2, since the idle begun while building the body was the
        // first.
        SCOPED_TRACE(i + 2);
        girl->playIdle(false);
        EXPECT_EQ(lastClip(girl), expected[i]);
        EXPECT_EQ(girl->getIdleCount(), counts[i]);
        EXPECT_EQ(girl->getState(), Girl::Idle);
    }
}

TEST_F(GirlTest, SevenIdleCallsOnAFreshGirlGiveTheWholeCycle) {
    Girl* girl = Girl::create();
    scene->addChild(girl);
    // Attaching the body by hand bypasses initDragonBones, which would already play one idle. The
    // count is therefore still 0 at the first call, and the seventh call shows the wrap back to
    // idleA.
    girl->setBody(engine::skeletal::Factory::getInstance()->buildArmatureDisplay(Girl::kArmature));
    girl->addChild(girl->getBody());
    std::vector<std::string> clips;
    for (int i = 0; i < 7; ++i) {
        girl->playIdle(false);
        clips.push_back(lastClip(girl));
    }
    EXPECT_EQ(clips, (std::vector<std::string>{"idleA", "idleA", "idleC", "idleA", "idleA", "idleB", "idleA"}));
}

TEST_F(GirlTest, EachMomentPlaysItsClipFadedInAtItsSpeed) {
    struct Case {
        const char* name;
        void (Girl::*play)();
        Girl::State state;
        const char* clip;
        int plays;  // the engine's count: 0 endless
        float fade;
        float timeScale;
    };
    const Case cases[] = {
        {"shoot", &Girl::playShoot, Girl::Shooting, "shoot", 1, 0.1f, 1.5f},
        {"fail", &Girl::playFail, Girl::Failure, "fail", 1, 0.1f, 1.5f},
        {"success", &Girl::playSuc, Girl::Success, "sucB", 0, 0.1f, 1.8f},
        {"start", &Girl::playStart, Girl::Start, "startA", 0, 0.05f, 1.5f},
        {"welcome", &Girl::playWelcome, Girl::Welcome, "startB", 1, 0.1f, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new girl for each case starts from idleA, so neither the last clip nor the state of
        // one case can influence the next.
        Girl* girl = makeGirl();
        stepFrames(3);
        (girl->*c.play)();
        EXPECT_EQ(girl->getState(), c.state);
        EXPECT_EQ(lastClip(girl), c.clip);
        engine::skeletal::AnimationState* state = animation(girl)->getState(c.clip);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->getPlayTimes(), c.plays);
        EXPECT_FLOAT_EQ(state->getFadeTotalTime(), c.fade);
        // The speed is set on the whole animation, not on the single clip, so it is read from
        // there.
        EXPECT_FLOAT_EQ(animation(girl)->getTimeScale(), c.timeScale);
        // The idle clip fades out: it is no longer a playing state.
        EXPECT_EQ(animation(girl)->getState("idleA"), nullptr);
    }
    Girl* girl = makeGirl();
    engine::skeletal::AnimationState* idle = animation(girl)->getState("idleA");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->getPlayTimes(), 0);
    EXPECT_FLOAT_EQ(idle->getFadeTotalTime(), 0.05f);
    EXPECT_FLOAT_EQ(animation(girl)->getTimeScale(), 1.5f);
}

TEST_F(GirlTest, TheClipStartedLastIsNotStartedAgainButTheStateStillChanges) {
    Girl* girl = makeGirl();
    girl->playWelcome();
    stepFrames(7);
    // No frame is stepped between this reading and the last check. A restart would put the time
    // back to 0, which is why it has to be above 0 here.
    const float played = animation(girl)->getState("startB")->getCurrentTime();
    ASSERT_GT(played, 0.0f);
    // Changes the state alone: startB is still the clip started last when the second playWelcome
    // arrives.
    girl->setState(Girl::Idle);
    girl->playWelcome();
    EXPECT_EQ(girl->getState(), Girl::Welcome);
    EXPECT_FLOAT_EQ(animation(girl)->getState("startB")->getCurrentTime(), played) << "not restarted";
}

TEST_F(GirlTest, TheFirstIdleVariationTwiceInARowRunsOn) {
    Girl* girl = makeGirl();  // idleA from the count 0
    stepFrames(5);
    const float idled = animation(girl)->getState("idleA")->getCurrentTime();
    ASSERT_GT(idled, 0.0f);
    girl->playIdle(false);  // the count 1: idleA again
    EXPECT_EQ(lastClip(girl), "idleA");
    EXPECT_FLOAT_EQ(animation(girl)->getState("idleA")->getCurrentTime(), idled);
    EXPECT_EQ(girl->getIdleCount(), 2);
    girl->playIdle(false);  // the count 2: idleC fades in from the start
    EXPECT_EQ(lastClip(girl), "idleC");
    EXPECT_FLOAT_EQ(animation(girl)->getState("idleC")->getCurrentTime(), 0.0f);
}

TEST_F(GirlTest, WhileShootingOnlyAForcedIdlePlays) {
    Girl* girl = makeGirl();
    girl->playShoot();
    // The count is 1 after building, and the refused call must leave it there. Otherwise the
    // forced idle would skip a variation of the cycle.
    const int count = girl->getIdleCount();
    girl->playIdle(false);
    EXPECT_EQ(girl->getState(), Girl::Shooting);
    EXPECT_EQ(lastClip(girl), "shoot");
    EXPECT_EQ(girl->getIdleCount(), count);
    girl->playIdle(true);
    EXPECT_EQ(girl->getState(), Girl::Idle);
    EXPECT_EQ(lastClip(girl), "idleA");  // the count was 1
    EXPECT_EQ(girl->getIdleCount(), count + 1);
}

TEST_F(GirlTest, TheStartIsIgnoredWhileShootingOrStarting) {
    Girl* girl = makeGirl();
    girl->playShoot();
    girl->playStart();
    EXPECT_EQ(girl->getState(), Girl::Shooting);
    EXPECT_EQ(lastClip(girl), "shoot");

    // Shooting blocks playStart, so a forced idle has to end it before the start can be tried.
    girl->playIdle(true);
    girl->playStart();
    ASSERT_EQ(girl->getState(), Girl::Start);
    // Without this clip startA would be the last one either way, and the rule against restarting
    // the same clip would hide whether the state Start itself blocks the call.
    girl->playFadeIn("startB", 0.1f, 1, 1.5f);  // a clip between, without changing the state
    girl->playStart();
    EXPECT_EQ(lastClip(girl), "startB") << "ignored while starting";
    EXPECT_EQ(girl->getState(), Girl::Start);
}

TEST_F(GirlTest, TheCallbackHearsEveryLoopAndTheEndOfAClipThatEnds) {
    Girl* girl = makeGirl();
    // Drops whatever the building of the body has sent, so that the list holds the shot's events
    // alone.
    events.clear();
    girl->playShoot();  // 12 frames at 24 per second, played 1.5 times as fast: 1/3 s
    step(0.3f);
    EXPECT_TRUE(events.empty());
    // 0.4 s in all is past the end at 0.33 s. The end of the single loop is reported before the
    // end of the clip.
    step(0.1f);
    EXPECT_EQ(events, (std::vector<std::string>{"loopComplete:shoot", "complete:shoot"}));
    events.clear();
    girl->playIdle(true);  // idleA loops: 36 frames at 24 per second, 1.5 times as fast: 1 s
    // Loops end at 1 s and 2 s, both within 2.05 s. An endless clip sends no "complete".
    step(2.05f);
    EXPECT_EQ(events, (std::vector<std::string>{"loopComplete:idleA", "loopComplete:idleA"}));
}

TEST_F(GirlTest, SheComesOnAndGoesOffFromBelowEasedInAndOut) {
    Girl* girl = makeGirl();
    const float x = director->getVisibleSize().width * 0.5f - 262.0f;
    int arrived = 0;
    girl->onAppear(engine::CallFunc::create([&] { ++arrived; }));
    step(0.25f);
    // A quarter of the time: (1 - cos(pi / 4)) / 2 of the way.
    const float share = (1.0f - std::cos(3.14159265f / 4.0f)) / 2.0f;
    EXPECT_NEAR(girl->getPosition().x, -375.0f + (x + 375.0f) * share, 0.05f);
    // The share is (1 - 0.7071) / 2 = 0.146, so y has gone from 150 to about 141.2, where an even
    // pace would give 135.
    EXPECT_NEAR(girl->getPosition().y, 150.0f + (90.0f - 150.0f) * share, 0.05f);
    // 0.75 s have passed of a way that takes 1 s, so the callback must still be waiting.
    step(0.5f);
    EXPECT_EQ(arrived, 0);
    step(0.25f);
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(girl->getPosition(), engine::Vec2(x, 90.0f));

    int gone = 0;
    girl->onDisappear(engine::CallFunc::create([&] { ++gone; }));
    step(0.1f);  // half the time: half the way
    // Easing in and out is symmetric, so half the time is exactly half the way: 90 - 420 = -330.
    EXPECT_NEAR(girl->getPosition().y, 90.0f + (-750.0f - 90.0f) * 0.5f, 0.05f);
    step(0.1f);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(girl->getPosition(), engine::Vec2(x, -750.0f));
}

TEST_F(GirlTest, ClearingDisposesOfTheBodyAndForgetsTheMoment) {
    Girl* girl = makeGirl();
    girl->retain();
    engine::skeletal::ArmatureDisplay* body = girl->getBody();
    // The test's own reference keeps the body alive after onClear, because the checks that follow
    // still read it. It is given back once they are done.
    body->retain();
    girl->playSuc();
    girl->onClear(false);
    EXPECT_TRUE(body->isDisposed());
    EXPECT_EQ(body->getParent(), nullptr);
    EXPECT_EQ(girl->getBody(), nullptr);
    EXPECT_EQ(girl->getState(), Girl::None);
    EXPECT_EQ(girl->getIdleCount(), 0);
    body->release();

    // Her end disposes of a body she still has.
    Girl* other = makeGirl();
    engine::skeletal::ArmatureDisplay* kept = other->getBody();
    // Held for the same reason: the body must outlive the girl for its disposal to be seen.
    kept->retain();
    other->removeFromParent();
    stepFrames(1);  // the last reference goes at the frame's end
    EXPECT_TRUE(kept->isDisposed());
    kept->release();
    girl->release();
}

TEST_F(GirlTest, ABodyBuiltAgainReplacesTheFirstOne) {
    Girl* girl = makeGirl();
    engine::skeletal::ArmatureDisplay* first = girl->getBody();
    first->retain();
    girl->initDragonBones([this](engine::CustomEvent*) { events.push_back("second"); });
    EXPECT_NE(girl->getBody(), first);
    EXPECT_TRUE(first->isDisposed()) << "the first body would go on playing beside the second, out of reach";
    EXPECT_EQ(first->getParent(), nullptr);
    // One child means that the old body was detached and not merely replaced in the girl's field.
    ASSERT_EQ(girl->getChildren().size(), 1u);
    EXPECT_EQ(girl->getChildren().front(), static_cast<engine::Node*>(girl->getBody()));
    EXPECT_EQ(lastClip(girl), "idleA") << "the new body idles on";
    // The count belongs to the girl, not to the body. The first build took it from 0 to 1 and the
    // second, again with idleA, to 2.
    EXPECT_EQ(girl->getIdleCount(), 2);
    first->release();
}

TEST_F(GirlTest, WithoutHerArmatureNothingIsBuiltAndTheMomentsStillCount) {
    // This throws away the data loaded in SetUp, so the armature can't be built.
    engine::skeletal::Factory::destroyInstance();
    Girl* girl = Girl::create();
    scene->addChild(girl);
    girl->initDragonBones(nullptr);
    EXPECT_EQ(girl->getBody(), nullptr);
    EXPECT_TRUE(girl->getChildren().empty());
    // With no body there is no clip to play, yet the state must change, and the call must cope
    // with the null body.
    girl->playShoot();
    EXPECT_EQ(girl->getState(), Girl::Shooting);
    girl->playIdle(true);
    EXPECT_EQ(girl->getState(), Girl::Idle);
}

}  // namespace
}  // namespace quorvane::test
