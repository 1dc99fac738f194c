// Music and sound effects by number, the two switches, and the background.
#include "scene/sound_manager.h"

#include <string>
#include <vector>

#include "data/storage_data.h"
#include "engine/audio_engine.h"
#include "tests/support/storage_fixture.h"

namespace quorvane {
namespace {

using engine::AudioEngine;
using testsupport::StorageFixture;

// Fixture for the sound tests. It has the storage loaded and the engine's call log emptied before
// a test body starts, so an expected list of calls names just what the body itself caused.
class Sound : public StorageFixture {
protected:
    void SetUp() override {
        StorageFixture::SetUp();
        loadStorage();
        // Comes last in the set-up, because a call logged while the storage loads would otherwise
        // show up in the first list a test reads.
        AudioEngine::clearCallLog();
    }
    // Asks for the instance on each use and keeps no pointer, so a test may destroy the manager
    // and go on with a new one.
    SoundManager* sound() { return SoundManager::getInstance(); }
    // The audio calls since the last look, as "op path" or "op #id".
    std::vector<std::string> calls() {
        // Reading also empties the log, so a bare calls() in a test throws away what came before.
        // A looped track reads "play audio/music/farm.mp3 loop"; an entry without a path falls
        // back to its number, as in "stop #3".
        std::vector<std::string> out;
        for (const AudioEngine::Call& call : AudioEngine::getCallLog()) {
            out.push_back(call.op + (call.path.empty() ? " #" + std::to_string(call.id) : " " + call.path) +
                          (call.loop ? " loop" : ""));
        }
        AudioEngine::clearCallLog();
        return out;
    }
    using Calls = std::vector<std::string>;
};

TEST_F(Sound, ListsComeFromTheAudioTable) {
    EXPECT_EQ(sound()->getMusicList().size(), 2u);
    EXPECT_EQ(sound()->getSoundList().size(), 70u);
    EXPECT_EQ(sound()->getMusicList()[1], "audio/music/level.mp3");
}

// The second request for the current track must not reach the engine: the log holds one play, not
// a stop and a new play.
TEST_F(Sound, SameMusicTwicePlaysOnce) {
    sound()->playMusic(0);
    sound()->playMusic(0);
    EXPECT_EQ(calls(), (Calls{"play audio/music/farm.mp3 loop"}));
    EXPECT_TRUE(sound()->isMusicPlaying(sound()->getCurrentMusicId()));
}

TEST_F(Sound, AnotherMusicStopsTheCurrentOne) {
    sound()->playMusic(1);
    // Read before the next playMusic, which replaces the current number; the expected stop entry
    // carries the old one.
    const int level = sound()->getCurrentMusicId();
    sound()->playMusic(0);
    EXPECT_EQ(calls(), (Calls{"play audio/music/level.mp3 loop", "stop #" + std::to_string(level),
                              "play audio/music/farm.mp3 loop"}));
    EXPECT_EQ(sound()->getCurrentMusicPath(), "audio/music/farm.mp3");
}

// Asking for the current track again counts as nothing to do even while it is paused. Only the
// explicit resume sets it going.
TEST_F(Sound, PausedTrackStaysPausedWhenTheSameMusicIsAskedAgain) {
    sound()->playMusic(1);
    sound()->pausePlayingMusic();
    sound()->playMusic(1);
    EXPECT_EQ(AudioEngine::getState(sound()->getCurrentMusicId()), AudioEngine::State::Paused);
    sound()->resumePlayingMusic();
    EXPECT_EQ(AudioEngine::getState(sound()->getCurrentMusicId()), AudioEngine::State::Playing);
}

TEST_F(Sound, MusicSwitchedOffPlaysNothingAndSwitchingOnStartsTheGivenMusic) {
    storage()->setMusic(false);
    sound()->playMusic(0);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(sound()->getCurrentMusicId(), SoundManager::kNoAudio);
    // With no current track a pause has no instance to act on, so nothing may be logged.
    sound()->pausePlayingMusic();
    EXPECT_TRUE(calls().empty());

    // updateMusic flips the switch and returns its new value. Here no track is current, so
    // switching on starts the number passed in.
    EXPECT_TRUE(sound()->updateMusic(1));
    EXPECT_TRUE(storage()->isMusic());
    EXPECT_NE(stored("player").find("\"music\":true"), std::string::npos);
    EXPECT_EQ(calls(), (Calls{"play audio/music/level.mp3 loop"}));
}

TEST_F(Sound, MusicSwitchPausesAndResumesTheCurrentTrack) {
    sound()->playMusic(0);
    const int id = sound()->getCurrentMusicId();
    calls();
    // The 1 has no effect in this test: track 0 is current, so the switch pauses and later resumes
    // that same instance, and level.mp3 is never played.
    EXPECT_FALSE(sound()->updateMusic(1));
    EXPECT_NE(stored("player").find("\"music\":false"), std::string::npos);
    EXPECT_EQ(AudioEngine::getState(id), AudioEngine::State::Paused);
    EXPECT_TRUE(sound()->updateMusic(1));
    EXPECT_EQ(AudioEngine::getState(id), AudioEngine::State::Playing);
    EXPECT_EQ(calls(), (Calls{"pause #" + std::to_string(id), "resume #" + std::to_string(id)}));
}

TEST_F(Sound, SoundSwitchedOffPlaysNothing) {
    const int id = sound()->playSound(23);
    EXPECT_NE(id, SoundManager::kNoAudio);
    EXPECT_FALSE(sound()->updateSound());
    EXPECT_NE(stored("player").find("\"sound\":false"), std::string::npos);
    // Sounds already playing go on.
    EXPECT_EQ(AudioEngine::getState(id), AudioEngine::State::Playing);
    // Drops the play of sound 23, so the empty list below speaks for the refused sound 0 alone.
    calls();
    EXPECT_EQ(sound()->playSound(0), SoundManager::kNoAudio);
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(sound()->updateSound());
    EXPECT_NE(sound()->playSound(0), SoundManager::kNoAudio);
    EXPECT_EQ(calls(), (Calls{"play audio/sound/click.mp3"}));
}

// With 2 tracks and 70 sounds the valid numbers are 0 to 1 and 0 to 69; both sides of those ranges
// are tried.
TEST_F(Sound, NumbersOutsideTheListsPlayNothing) {
    sound()->playMusic(2);
    sound()->playMusic(-1);
    EXPECT_EQ(sound()->playSound(70), SoundManager::kNoAudio);
    EXPECT_EQ(sound()->playSound(-1), SoundManager::kNoAudio);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(sound()->getCurrentMusicId(), SoundManager::kNoAudio);
}

TEST_F(Sound, MissingAudioTableLeavesBothListsEmpty) {
    // The old instance goes first, so the next sound() builds its lists from the overridden table.
    // That text lacks its closing brace and does not parse, and the lists end up empty instead of
    // half filled.
    SoundManager::destroyInstance();
    overrideAssets({{"data/audio.json", "{\"music\": 3"}});
    EXPECT_TRUE(sound()->getMusicList().empty());
    EXPECT_TRUE(sound()->getSoundList().empty());
    sound()->playMusic(0);
    EXPECT_EQ(sound()->playSound(0), SoundManager::kNoAudio);
    EXPECT_TRUE(calls().empty());
}

// Going to the background pauses every playing instance whatever the switches; coming back
// resumes only what it paused.
TEST_F(Sound, BackgroundPausesEverythingPlayingAndResumesOnlyThat) {
    sound()->playMusic(1);
    const int music = sound()->getCurrentMusicId();
    const int effect = sound()->playSound(36);
    sound()->pausePlayingMusic();  // the level was won
    // Set in the storage directly, not through updateMusic, which would also act on the track.
    storage()->setMusic(false);
    const int second = sound()->playSound(8);

    sound()->onPause();
    EXPECT_EQ(AudioEngine::getState(effect), AudioEngine::State::Paused);
    EXPECT_EQ(AudioEngine::getState(second), AudioEngine::State::Paused);
    EXPECT_EQ(AudioEngine::getState(music), AudioEngine::State::Paused);
    sound()->onPause();  // a second pause keeps what the first one paused
    // Drops the plays and pauses, so the list below shows the resumes alone, in the order the two
    // effects were started.
    calls();

    sound()->onResume();
    EXPECT_EQ(AudioEngine::getState(effect), AudioEngine::State::Playing);
    EXPECT_EQ(AudioEngine::getState(second), AudioEngine::State::Playing);
    EXPECT_EQ(AudioEngine::getState(music), AudioEngine::State::Paused);
    EXPECT_EQ(calls(), (Calls{"resume #" + std::to_string(effect), "resume #" + std::to_string(second)}));
    // The first resume used up what the pause had noted, so a second one finds nothing to do.
    sound()->onResume();
    EXPECT_TRUE(calls().empty());
}

TEST_F(Sound, BackgroundWithMusicOnPausesAndResumesTheTrack) {
    sound()->playMusic(0);
    const int music = sound()->getCurrentMusicId();
    sound()->onPause();
    EXPECT_EQ(AudioEngine::getState(music), AudioEngine::State::Paused);
    sound()->onResume();
    EXPECT_EQ(AudioEngine::getState(music), AudioEngine::State::Playing);
}

TEST_F(Sound, StoppedSoundIsNotResumedAfterTheBackground) {
    const int id = sound()->playSound(7);
    sound()->onPause();
    // Stopping a sound in the background must also take it off the list of instances to resume.
    sound()->stopSound(id);
    calls();
    sound()->onResume();
    EXPECT_TRUE(calls().empty());
}

// The test never calls playSound: useItem itself plays the sound when gold is spent. Using a
// FireBall goes through the same call and stays silent.
TEST_F(Sound, SpendingGoldPlaysItsSound) {
    storage()->getItem(Gold)->amount = 100;
    EXPECT_TRUE(storage()->useItem(Gold, 30));
    EXPECT_EQ(calls(), (Calls{"play audio/sound/spend_gold.mp3"}));
    storage()->getItem(FireBall)->amount = 2;
    EXPECT_TRUE(storage()->useItem(FireBall, 1));
    EXPECT_TRUE(calls().empty());
}

}  // namespace
}  // namespace quorvane
