/*
 * Plays music and sound effects by list number or by path, and records the instances it starts.
 * Numbers are resolved through two path lists read from a JSON file; the numbered calls check the
 * player's switches in StorageData first, while the calls on a path or an id skip them. Each
 * started instance goes through track(), and onPause walks that record, leaving the ids it paused
 * for onResume. Only a track started by number becomes the current one.
 */
#include "scene/sound_manager.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <new>

#include "data/json_tool.h"
#include "data/storage_data.h"
#include "data/store_services.h"
#include "engine/audio_engine.h"
#include "engine/log.h"

namespace quorvane {

namespace {

using engine::AudioEngine;

// Non-string entries are skipped and leave no hole, so a number counts the strings only: ["a", 5,
// "b"] makes "b" number 1.
void appendStrings(const rapidjson::Document& doc, const char* name, std::vector<std::string>& list) {
    if (!doc.IsObject()) return;
    auto it = doc.FindMember(name);
    if (it == doc.MemberEnd() || !it->value.IsArray()) return;
    for (const rapidjson::Value& path : it->value.GetArray()) {
        if (path.IsString()) list.emplace_back(path.GetString(), path.GetStringLength());
    }
}

// The pointer aims into the list itself, so it holds only while the list is unchanged. With 3
// entries, 0 to 2 resolve, while 3 and -1 are logged and give null.
const std::string* entry(const std::vector<std::string>& list, int number, const char* what) {
    if (number < 0 || static_cast<size_t>(number) >= list.size()) {
        engine::log("sound: %s %d is not in %s; nothing plays", what, number, SoundManager::kAudioPath);
        return nullptr;
    }
    return &list[static_cast<size_t>(number)];
}

}  // namespace

SoundManager* SoundManager::_gInstance = nullptr;

SoundManager* SoundManager::getInstance() {
    if (!_gInstance) {
        _gInstance = new (std::nothrow) SoundManager();
        if (_gInstance) _gInstance->init();
    }
    return _gInstance;
}

void SoundManager::destroyInstance() { engine::releaseAndNull(_gInstance); }

namespace {

// Looks the manager up at each call and keeps no pointer, so the object handed out by storeSound
// outlives destroyInstance; the next sound then builds a new manager.
class StoreAudio : public StoreSound {
public:
    void playSound(int number) override {
        if (SoundManager* sound = SoundManager::getInstance()) sound->playSound(number);
    }
};

}  // namespace

StoreSound* SoundManager::storeSound() {
    static StoreAudio sound;
    return &sound;
}

SoundManager::~SoundManager() { AudioEngine::end(); }

bool SoundManager::init() {
    rapidjson::Document doc;
    // A failed load still answers true: the lists stay empty, so numbered calls play nothing,
    // while playing by path does not depend on them.
    if (!JsonTool::loadJson(kAudioPath, doc)) {
        engine::log("sound: %s is missing or does not parse; nothing will play", kAudioPath);
        return true;
    }
    appendStrings(doc, "music", musicList_);
    appendStrings(doc, "sound", soundList_);
    return true;
}

// kNoAudio is passed through unrecorded, so onPause never asks the engine about it. The id comes
// back unchanged, which lets callers wrap the play call.
int SoundManager::track(int audioId) {
    if (audioId == kNoAudio) return audioId;
    // Instances that ended (or were retired by the audio engine) are forgotten now and then.
    if (playing_.size() >= 2 * AudioEngine::kMaxOneShots) {
        playing_.erase(std::remove_if(playing_.begin(), playing_.end(),
                                      [](int id) { return AudioEngine::getState(id) == AudioEngine::State::Error; }),
                       playing_.end());
    }
    playing_.push_back(audioId);
    return audioId;
}

// --- music -----------------------------------------------------------------------------------

void SoundManager::playMusic(int number) {
    if (!StorageData::getInstance()->isMusic()) return;
    const std::string* path = entry(musicList_, number, "music");
    if (!path) return;
    // The id is tested along with the path because a failed start leaves the path set beside
    // kNoAudio; a later call for that track then tries again.
    if (currentMusicId_ != kNoAudio && currentMusicPath_ == *path) return;
    if (currentMusicId_ != kNoAudio) AudioEngine::stop(currentMusicId_);
    currentMusicId_ = track(AudioEngine::play(*path, true, 1.0f));
    currentMusicPath_ = *path;
}

bool SoundManager::updateMusic(int number) {
    StorageData* storage = StorageData::getInstance();
    const bool on = !storage->isMusic();
    // Stored before the branches below, because playMusic reads the switch again and would return
    // at once if it were still off.
    storage->setMusic(on);
    if (!on) {
        if (currentMusicId_ != kNoAudio) AudioEngine::pause(currentMusicId_);
    } else if (currentMusicId_ != kNoAudio) {
        AudioEngine::resume(currentMusicId_);
    } else {
        playMusic(number);
    }
    return on;
}

void SoundManager::pausePlayingMusic() {
    if (StorageData::getInstance()->isMusic() && currentMusicId_ != kNoAudio) AudioEngine::pause(currentMusicId_);
}

void SoundManager::resumePlayingMusic() {
    // updateMusic pauses the track when music goes off, so the switch test keeps this call from
    // starting it again.
    if (StorageData::getInstance()->isMusic() && currentMusicId_ != kNoAudio) AudioEngine::resume(currentMusicId_);
}

int SoundManager::playMusic(const std::string& path) { return track(AudioEngine::play(path, true, 1.0f)); }

void SoundManager::stopMusic(int audioId) { AudioEngine::stop(audioId); }

void SoundManager::pauseMusic(int audioId) { AudioEngine::pause(audioId); }

void SoundManager::resumeMusic(int audioId) { AudioEngine::resume(audioId); }

bool SoundManager::isMusicPlaying(int audioId) { return AudioEngine::getState(audioId) == AudioEngine::State::Playing; }

// --- sounds ----------------------------------------------------------------------------------

int SoundManager::playSound(int number) {
    if (!StorageData::getInstance()->isSound()) return kNoAudio;
    const std::string* path = entry(soundList_, number, "sound");
    if (!path) return kNoAudio;
    return track(AudioEngine::play(*path, false, 1.0f));
}

bool SoundManager::updateSound() {
    StorageData* storage = StorageData::getInstance();
    const bool on = !storage->isSound();
    storage->setSound(on);
    return on;
}

void SoundManager::stopSound(int audioId) { AudioEngine::stop(audioId); }

int SoundManager::playSound(const std::string& path) { return track(AudioEngine::play(path, false, 1.0f)); }

// --- background ------------------------------------------------------------------------------

void SoundManager::onPause() {
    // Whatever the switches: a sound effect started with music off must not play on in the
    // background. A second pause keeps what the first one paused.
    for (int id : playing_) {
        if (AudioEngine::getState(id) != AudioEngine::State::Playing) continue;
        AudioEngine::pause(id);
        pausedByBackground_.push_back(id);
    }
}

void SoundManager::onResume() {
    // Only what the background paused: a track paused by the game (a level won) stays paused.
    for (int id : pausedByBackground_) {
        // An id may have been stopped or resumed since onPause, so its state is checked again.
        if (AudioEngine::getState(id) == AudioEngine::State::Paused) AudioEngine::resume(id);
    }
    pausedByBackground_.clear();
}

}  // namespace quorvane
