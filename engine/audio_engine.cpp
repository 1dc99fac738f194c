/*
 * Simulates sound playback as bookkeeping: a map of live instances, a queue of those that do not
 * loop, and a call log, all in one shared static state. play hands out the ids that the other
 * calls look up. An instance that does not loop must leave the map and the queue together, or the
 * limit would count dead sounds.
 */
#include "engine/audio_engine.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

namespace engine {

namespace {

struct Instance {
    std::string path;
    bool loop = false;
    float volume = 1.0f;
    AudioEngine::State state = AudioEngine::State::Playing;
};

struct Audio {
    std::map<int, Instance> instances;
    std::deque<int> oneShots;  // live instances that do not loop, oldest first
    std::vector<AudioEngine::Call> log;
    int nextId = 0;
};

Audio& audio() {
    static Audio state;
    return state;
}

void record(const std::string& op, int id, const std::string& path = std::string(), bool loop = false,
            float volume = 0.0f) {
    auto& log = audio().log;
    // A full log drops its older half in one go, 2048 of 4096 entries, so the costly erase at the
    // front does not happen on every call.
    if (log.size() >= AudioEngine::kMaxLogEntries)
        log.erase(log.begin(), log.begin() + AudioEngine::kMaxLogEntries / 2);
    log.push_back({op, id, path, loop, volume});
}

// An unknown id is harmless, since both erasures then remove nothing.
void forget(int id) {
    Audio& a = audio();
    a.instances.erase(id);
    a.oneShots.erase(std::remove(a.oneShots.begin(), a.oneShots.end(), id), a.oneShots.end());
}

}  // namespace

int AudioEngine::play(const std::string& path, bool loop, float volume) {
    // NaN compares false with everything, so clamp would let it through.
    if (std::isnan(volume)) volume = 0.0f;
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (path.empty()) {
        record("play", kInvalidId, path, loop, volume);
        return kInvalidId;
    }
    Audio& a = audio();
    // Makes room before adding, so at most 32 stay live. Looping sounds do not count, and the
    // retired one gets no "stop" entry in the log.
    if (!loop && a.oneShots.size() >= kMaxOneShots) {
        const int oldest = a.oneShots.front();
        forget(oldest);
    }
    const int id = a.nextId++;
    a.instances[id] = Instance{path, loop, volume, State::Playing};
    if (!loop) a.oneShots.push_back(id);
    record("play", id, path, loop, volume);
    return id;
}

void AudioEngine::stop(int id) {
    record("stop", id);
    forget(id);
}

void AudioEngine::pause(int id) {
    // Logged before the lookup, so calls with unknown ids show up too.
    record("pause", id);
    auto it = audio().instances.find(id);
    if (it != audio().instances.end()) it->second.state = State::Paused;
}

void AudioEngine::resume(int id) {
    record("resume", id);
    auto it = audio().instances.find(id);
    if (it != audio().instances.end()) it->second.state = State::Playing;
}

void AudioEngine::pauseAll() {
    record("pauseAll", kInvalidId);
    for (auto& entry : audio().instances) entry.second.state = State::Paused;
}

void AudioEngine::resumeAll() {
    record("resumeAll", kInvalidId);
    for (auto& entry : audio().instances) entry.second.state = State::Playing;
}

void AudioEngine::stopAll() {
    record("stopAll", kInvalidId);
    audio().instances.clear();
    audio().oneShots.clear();
}

AudioEngine::State AudioEngine::getState(int id) {
    auto it = audio().instances.find(id);
    return it == audio().instances.end() ? State::Error : it->second.state;
}

std::string AudioEngine::getPath(int id) {
    auto it = audio().instances.find(id);
    return it == audio().instances.end() ? std::string() : it->second.path;
}

bool AudioEngine::isLoop(int id) {
    auto it = audio().instances.find(id);
    return it != audio().instances.end() && it->second.loop;
}

void AudioEngine::end() {
    record("end", kInvalidId);
    audio().instances.clear();
    audio().oneShots.clear();
    // Ids start over, so one kept from before may name a new sound. The log is left as it is.
    audio().nextId = 0;
}

const std::vector<AudioEngine::Call>& AudioEngine::getCallLog() { return audio().log; }

void AudioEngine::clearCallLog() { audio().log.clear(); }

size_t AudioEngine::getInstanceCount() { return audio().instances.size(); }

}  // namespace engine
