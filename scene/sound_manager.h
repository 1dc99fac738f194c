#pragma once

#include <string>
#include <vector>

#include "engine/ref_counted.h"

namespace quorvane {

class StoreSound;

// Music and sound effects by number: a number is a position in the "music" or "sound" list of
// data/audio.json. Honours the player's music and sound switches (read from the save store at
// every call), keeps the one current music track, and pauses and resumes audio around the
// background.
class SoundManager : public engine::RefCounted {
public:
    static constexpr const char* kAudioPath = "data/audio.json";
    static constexpr int kNoAudio = -1;

    static SoundManager* getInstance();
    // Releases the singleton (tests reset with it).
    static void destroyInstance();
    // The save store's sound, played through the instance of the moment (app/ installs it).
    static StoreSound* storeSound();

    ~SoundManager() override;
    // Loads the two lists.
    virtual bool init();

    // Starts a music track by number, looping, unless the same path is current already (then it
    // neither restarts nor resumes). Nothing while music is off or for a number outside the list.
    void playMusic(int number);
    // Flips the music switch (saved) and answers it: off pauses the current track, on resumes it
    // or, when no track was ever started, starts the given one.
    bool updateMusic(int number);
    void pausePlayingMusic();
    void resumePlayingMusic();
    // Plays a sound once; the audio id, or -1 when sound is off or the number is outside the list.
    int playSound(int number);
    // Flips the sound switch (saved) and answers it; playing sounds go on.
    bool updateSound();
    void stopSound(int audioId);

    // Pauses every playing instance, whatever the switches; onResume resumes exactly those.
    void onPause();
    void onResume();

    // Plain operations on a path or an audio id.
    int playMusic(const std::string& path);
    void stopMusic(int audioId);
    void pauseMusic(int audioId);
    void resumeMusic(int audioId);
    bool isMusicPlaying(int audioId);
    int playSound(const std::string& path);
    void pauseSound(int /*audioId*/) {}
    void pauseAllSound() {}
    void resumeAllSound() {}
    void resumeSound(int /*audioId*/) {}

    int getCurrentMusicId() const { return currentMusicId_; }
    const std::string& getCurrentMusicPath() const { return currentMusicPath_; }
    const std::vector<std::string>& getMusicList() const { return musicList_; }
    const std::vector<std::string>& getSoundList() const { return soundList_; }

protected:
    SoundManager() = default;

private:
    // Keeps the id of an instance this manager started, so that the background can pause it.
    int track(int audioId);

    static SoundManager* _gInstance;

    int currentMusicId_ = kNoAudio;
    std::string currentMusicPath_;
    std::vector<std::string> musicList_;
    std::vector<std::string> soundList_;
    std::vector<int> playing_;             // instances started here, pruned of ended ones
    std::vector<int> pausedByBackground_;  // what onPause paused, for onResume
};

}  // namespace quorvane
