/*
 * Checks the bookkeeping of the audio engine: ids, states, limits and the log of calls. No sound
 * is listened to; the tests judge by the state of an id and by what the log holds. The engine is
 * used through static functions, so its state outlasts a single test and the fixture clears it
 * before and after each one.
 */
#include "engine/audio_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace enginetest {
namespace {

using engine::AudioEngine;
using State = AudioEngine::State;

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        // Ending also makes ids start from 0 again, which the first test relies on. The log is
        // cleared last so that nothing recorded by ending stays in it.
        AudioEngine::end();
        AudioEngine::clearCallLog();
    }
    static std::vector<std::string> ops() {
        std::vector<std::string> out;
        for (const AudioEngine::Call& call : AudioEngine::getCallLog()) out.push_back(call.op);
        return out;
    }
};

TEST_F(AudioTest, PlayAnswersAnIdPerInstanceAndLogsTheCall) {
    const int music = AudioEngine::play("music/farm.mp3", true, 1.0f);
    const int click = AudioEngine::play("sound/click.mp3", false, 2.0f);
    EXPECT_EQ(music, 0);
    EXPECT_EQ(click, 1);
    EXPECT_EQ(AudioEngine::getState(music), State::Playing);
    EXPECT_TRUE(AudioEngine::isLoop(music));
    EXPECT_EQ(AudioEngine::getPath(click), "sound/click.mp3");
    const auto& log = AudioEngine::getCallLog();
    // The entries are read by index below, so a wrong size has to stop the test here.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].op, "play");
    EXPECT_EQ(log[0].path, "music/farm.mp3");
    EXPECT_TRUE(log[0].loop);
    EXPECT_FLOAT_EQ(log[1].volume, 1.0f) << "volume is kept within 0 to 1";
    // An empty path starts nothing and is answered with the invalid id.
    EXPECT_EQ(AudioEngine::play(""), AudioEngine::kInvalidId);
}

TEST_F(AudioTest, PauseResumeAndStopActOnOneOrAll) {
    const int a = AudioEngine::play("a.mp3", true);
    const int b = AudioEngine::play("b.mp3");
    AudioEngine::pause(a);
    EXPECT_EQ(AudioEngine::getState(a), State::Paused);
    EXPECT_EQ(AudioEngine::getState(b), State::Playing);
    AudioEngine::resume(a);
    EXPECT_EQ(AudioEngine::getState(a), State::Playing);
    AudioEngine::pauseAll();
    EXPECT_EQ(AudioEngine::getState(a), State::Paused);
    EXPECT_EQ(AudioEngine::getState(b), State::Paused);
    AudioEngine::resumeAll();
    EXPECT_EQ(AudioEngine::getState(b), State::Playing);
    AudioEngine::stop(b);
    // Error is also the state reported for an id that no longer exists.
    EXPECT_EQ(AudioEngine::getState(b), State::Error);
    AudioEngine::pause(b);  // a stopped id stays gone
    EXPECT_EQ(AudioEngine::getState(b), State::Error);
    // The calls on all instances leave one entry each, not one per instance. The pause of the
    // stopped id is logged although it had no effect.
    EXPECT_EQ(ops(),
              (std::vector<std::string>{"play", "play", "pause", "resume", "pauseAll", "resumeAll", "stop", "pause"}));
    AudioEngine::end();
    EXPECT_EQ(AudioEngine::getState(a), State::Error);
    EXPECT_EQ(AudioEngine::getInstanceCount(), 0u);
}

TEST_F(AudioTest, OldestOneShotRetiresWhenTooManyPlay) {
    const int music = AudioEngine::play("music.mp3", true);
    std::vector<int> shots;
    // One shot more than the limit, so exactly the first has to give way.
    for (size_t i = 0; i < AudioEngine::kMaxOneShots + 1; ++i) shots.push_back(AudioEngine::play("pop.mp3"));
    EXPECT_EQ(AudioEngine::getState(shots.front()), State::Error);
    EXPECT_EQ(AudioEngine::getState(shots[1]), State::Playing);
    EXPECT_EQ(AudioEngine::getState(music), State::Playing) << "a looping track is never retired";
    // The one-shots fill their limit and the looping track comes on top of it.
    EXPECT_EQ(AudioEngine::getInstanceCount(), AudioEngine::kMaxOneShots + 1);
}

TEST_F(AudioTest, LogKeepsTheLatestCalls) {
    // Overfills the log by ten entries. The oldest must be dropped, so that the call made last is
    // still found at the end.
    for (size_t i = 0; i < AudioEngine::kMaxLogEntries + 10; ++i) AudioEngine::pauseAll();
    AudioEngine::play("last.mp3");
    EXPECT_LE(AudioEngine::getCallLog().size(), AudioEngine::kMaxLogEntries);
    EXPECT_EQ(AudioEngine::getCallLog().back().path, "last.mp3");
}

}  // namespace
}  // namespace enginetest
