// The cat and the launcher: turning, moods, swinging back, prop balls; the launcher's queue,
// its shot counter and its colours.
#include <cmath>

#include "engine/skeletal_armature.h"
#include "engine/text.h"
#include "level_board_fixture.h"

namespace quorvane::test {
namespace {

constexpr float kDegToRad = 0.017453292f;

using Actors = LevelBoard;

TEST_F(Actors, TheCatBendsEachOfItsNineteenTrunkBonesByATwentiethOfTheAim) {
    playLevel(950);
    Cat* cat = model_->getCat();
    ASSERT_EQ(cat->getTrunkBones().size(), 19u);
    struct Case {
        float aimDegrees, bend;  // the aim, and the turn off vertical (clockwise)
    };
    const Case cases[] = {{45.0f, 45.0f}, {90.0f, 0.0f}, {135.0f, -45.0f}, {60.5f, 29.5f}};
    for (const Case& c : cases) {
        cat->doRotate(c.aimDegrees * kDegToRad);
        EXPECT_NEAR(cat->getBubble()->getRotation(), c.bend, 1e-3f) << c.aimDegrees;
        for (const engine::skeletal::Bone* bone : cat->getTrunkBones()) {
            EXPECT_NEAR(bone->offset.rotation, c.bend / 20.0f * kDegToRad, 1e-6f) << c.aimDegrees;
        }
    }
    // 45 degrees to the right: 2.25 degrees a bone.
    cat->doRotate(45.0f * kDegToRad);
    EXPECT_NEAR(cat->getTrunkBones()[18]->offset.rotation, 2.25f * kDegToRad, 1e-6f);
}

TEST_F(Actors, TheCatSwingsBackInFiveStepsOfAFifth) {
    playLevel(950);
    Cat* cat = model_->getCat();
    cat->doRotate(40.0f * kDegToRad);
    EXPECT_EQ(cat->shootBubble(aimPoint(10.0f)), nullptr);
    EXPECT_EQ(cat->getState(), Cat::Returning);
    EXPECT_NEAR(cat->getReturnStep(), (Cat::kRestAngle - 40.0f * kDegToRad) / 5.0f, 1e-6f);
    // Three steps of a fifth, then the fourth lands within a step of rest and snaps to it.
    for (int i = 1; i <= 3; ++i) {
        cat->onUpdate(kFrame);
        EXPECT_NEAR(cat->getAimAngle(), 40.0f * kDegToRad + i * cat->getReturnStep(), 1e-5f) << i;
        EXPECT_EQ(cat->getState(), Cat::Returning);
    }
    cat->onUpdate(kFrame);
    if (cat->getState() == Cat::Returning) cat->onUpdate(kFrame);
    EXPECT_EQ(cat->getState(), Cat::Idle);
    EXPECT_EQ(cat->getAimAngle(), Cat::kRestAngle);
    EXPECT_NE(cat->getBubble(), nullptr);
    // A cry at rest leaves the cat in state 3 until the next aim, and nothing turns.
    cat->playCry();
    cat->onUpdate(kFrame);
    EXPECT_EQ(cat->getState(), Cat::Returning);
    EXPECT_EQ(cat->getAimAngle(), Cat::kRestAngle);
    EXPECT_EQ(cat->getBody()->getAnimation()->getLastAnimationName(), "cry");
}

TEST_F(Actors, TheCatTurnsNervousAtTenShotsAndShowsItOnlyWhenIdle) {
    playLevel(950);
    Cat* cat = model_->getCat();
    engine::skeletal::Animation* body = cat->getBody()->getAnimation();
    cat->setState(Cat::Idle);
    cat->updateShoot(11);
    EXPECT_EQ(body->getLastAnimationName(), "idle");
    cat->updateShoot(10);
    EXPECT_TRUE(cat->isNervous());
    EXPECT_EQ(body->getLastAnimationName(), "nervous");
    cat->updateShoot(11);
    EXPECT_EQ(body->getLastAnimationName(), "idle");
    // While aiming the mood waits for the next idle.
    cat->setState(Cat::Aiming);
    cat->updateShoot(9);
    EXPECT_EQ(body->getLastAnimationName(), "idle");
    cat->playIdle(false);
    EXPECT_EQ(body->getLastAnimationName(), "nervous");
}

TEST_F(Actors, ThePropBallFlysIntoThePawsAndOnlyTheArmedPropCanBeGivenUp) {
    playLevel(950);
    Cat* cat = model_->getCat();
    Bubble* normal = cat->getBubble();
    model_->getEmitter()->recycleBubble(normal, 0.3f);
    cat->setBubble(nullptr);
    EXPECT_TRUE(cat->preuseProp(LightningBall, 0.3f));
    Bubble* ball = cat->getBubble();
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->getType(), Bubble::Light);
    EXPECT_EQ(ball->getR(), Bubble::detectR);
    EXPECT_EQ(ball->getParent(), cat->getPropNode());
    EXPECT_EQ(ball->getPosition(), engine::Vec2(9.0f, 259.0f));
    frames(9);  // 0.15 s: half way on a sine in-out ease
    EXPECT_NEAR(ball->getPositionY(), 134.0f, 1.0f);
    frames(9);
    EXPECT_EQ(ball->getPosition(), engine::Vec2(9.0f, 9.0f));
    EXPECT_FALSE(cat->giveupProp(FireBall));
    EXPECT_FALSE(cat->giveupProp(NoItem));
    EXPECT_EQ(cat->getBubble(), ball);
    EXPECT_TRUE(cat->giveupProp(LightningBall));
    EXPECT_TRUE(ball->isInPool());
    EXPECT_EQ(cat->getBubble(), nullptr);
    // The launcher got the cat's bubble back in slot one.
    EXPECT_EQ(model_->getEmitter()->getBubbleOne(), normal);
}

// --- the launcher ----------------------------------------------------------------------------

TEST_F(Actors, TheLauncherHandsOutItsBubbleAndMovesItsQueueUp) {
    playLevel(950);
    Emitter* emitter = model_->getEmitter();
    struct Case {
        int shotsLeft;
        bool preview;  // a second bubble shown (the preview prop)
        bool parked;   // a third bubble waiting out of sight
        const char* after;  // what is left: o the old preview, p the parked one, n new, - none
    };
    const Case cases[] = {
        {3, true, false, "on"},   // the preview moves up and a new preview comes
        {3, true, true, "op"},    // the parked bubble becomes the preview
        {2, true, false, "o-"},   // the last shots: nothing new
        {3, false, false, "n-"},  // one shown: a new bubble
        {1, false, false, "--"},  // the last shot: the launcher is empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        emitter->onReset();
        gm_->gameInfo.magic_array = c.preview;
        emitter->onInit();
        Bubble* two = emitter->getBubbleTwo();
        Bubble* three = nullptr;
        if (c.parked) {
            three = emitter->randomShootBubble(-1);
            emitter->getSlotNode()->addChild(three);
            emitter->setBubbleThree(three);
        }
        gm_->gameInfo.used = gm_->gameInfo.shoot - c.shotsLeft;
        Bubble* one = emitter->getBubbleOne();
        EXPECT_EQ(emitter->takeBubble(), one);
        Bubble* nowOne = emitter->getBubbleOne();
        Bubble* nowTwo = emitter->getBubbleTwo();
        auto is = [&](Bubble* b, char code) {
            switch (code) {
                case 'o':
                    return b == two && b != nullptr;
                case 'p':
                    return b == three && b != nullptr;
                case 'n':
                    return b != nullptr && b != one && b != two && b != three;
                default:
                    return b == nullptr;
            }
        };
        EXPECT_TRUE(is(nowOne, c.after[0]));
        EXPECT_TRUE(is(nowTwo, c.after[1]));
        EXPECT_EQ(emitter->getBubbleThree(), nullptr);
        one->returnToPool();
    }
}

TEST_F(Actors, WithoutAPreviewTheLastShotsLeaveTheLauncherEmptyWithoutMovingANullBubble) {
    playLevel(950);
    Emitter* emitter = model_->getEmitter();
    emitter->onReset();
    gm_->gameInfo.magic_array = true;
    emitter->onInit();
    gm_->gameInfo.used = gm_->gameInfo.shoot - 2;
    // The preview went back (a prop took its place earlier, say).
    Bubble* two = emitter->getBubbleTwo();
    emitter->setBubbleTwo(nullptr);
    two->returnToPool();
    Bubble* one = emitter->getBubbleOne();
    EXPECT_EQ(emitter->takeBubble(), one);
    EXPECT_EQ(emitter->getBubbleOne(), nullptr);
    one->returnToPool();
}

TEST_F(Actors, TheShotCounterWarnsOnceEachTimeItFallsToFive) {
    playLevel(950);
    Emitter* emitter = model_->getEmitter();
    engine::ui::TextBMFont* label = emitter->getCountLabel();
    ASSERT_NE(label, nullptr);
    sounds();
    struct Case {
        int shown;
        bool warns;
        const char* font;
    };
    const Case cases[] = {{6, false, Emitter::kFont},    {5, true, Emitter::kLowFont}, {4, false, Emitter::kLowFont},
                          {8, false, Emitter::kFont},    {5, true, Emitter::kLowFont}, {5, false, Emitter::kLowFont}};
    for (const Case& c : cases) {
        emitter->updateShoot(c.shown);
        EXPECT_EQ(sounds(), c.warns ? std::vector<int>{39} : std::vector<int>{}) << c.shown;
        EXPECT_EQ(label->getFontFile(), c.font) << c.shown;
        EXPECT_EQ(label->getString(), std::to_string(c.shown));
    }
    // The warning clip runs while the shots stay low.
    EXPECT_GT(emitter->getCsbEmitter()->getNumberOfRunningActions(), 0u);
}

TEST_F(Actors, TheLauncherPlaysItsTipEveryTenSecondsOfWaiting) {
    playLevel(950);
    Emitter* emitter = model_->getEmitter();
    engine::skeletal::Animation* anim = emitter->getDragonEmitter()->getAnimation();
    emitter->onReset();
    for (int i = 0; i < 599; ++i) emitter->onUpdate(kFrame);
    EXPECT_EQ(anim->getLastAnimationName(), "idle");
    emitter->onUpdate(kFrame);
    emitter->onUpdate(kFrame);
    EXPECT_EQ(anim->getLastAnimationName(), "tip");
    EXPECT_NEAR(emitter->getTipTimer(), 10.0f, 0.05f);
}

TEST_F(Actors, FewColoursLeftRecolourTheLaunchersOtherBubbles) {
    playLevel(950);
    Emitter* emitter = model_->getEmitter();
    gm_->clearLastTypeVt();
    gm_->addRemainTypes(Bubble::Yellow);
    emitter->getBubbleOne()->init(Bubble::Yellow, false);
    Bubble* other = emitter->randomShootBubble(Bubble::Violet);
    emitter->getSlotNode()->addChild(other);
    emitter->setBubbleTwo(other);
    emitter->doChange();
    EXPECT_EQ(emitter->getBubbleOne()->getType(), Bubble::Yellow);
    EXPECT_EQ(other->getType(), Bubble::Yellow);
}

TEST_F(Actors, LoadingAShotTakesThePreviewPropOnceAndRecoloursFirst) {
    startLevel(950);
    gm_->gameInfo.magic_array = true;
    frames(91);
    Emitter* emitter = model_->getEmitter();
    EXPECT_EQ(emitter->getShownCount(), 2);
    EXPECT_FALSE(gm_->gameInfo.magic_array);
    EXPECT_EQ(gm_->gameInfo.magic_array_used, 1);
    ASSERT_NE(emitter->getBubbleTwo(), nullptr);
    EXPECT_EQ(emitter->getBubbleTwo()->getPosition(), Emitter::kSlotTwo);
    EXPECT_FLOAT_EQ(emitter->getBubbleTwo()->getScale(), 0.8f);
    EXPECT_EQ(emitter->getBubbleOne()->getPosition(), Emitter::kSlotOne);
}

}  // namespace
}  // namespace quorvane::test
