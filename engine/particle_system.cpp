/*
 * Turns a particle property list into a few times, a count and two colours, then runs a two-stage
 * clock over them. Loading goes through a cache by name to a reader that checks ranges, and
 * initWithFile copies the result into the node and restarts it. After onEnter has scheduled
 * updates, each frame's time goes to elapsed_ while emitting and to sinceStop_ afterwards, and
 * isFinished weighs the latter against the longest life.
 */
#include "engine/particle_system.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "engine/log.h"
#include "engine/plist.h"

namespace engine {

namespace {

constexpr double kEpsilon = 1e-6;

struct ParticleFile {
    float duration = 0.0f;
    float life = 0.0f;
    float lifeVariance = 0.0f;
    int total = 0;
    std::string texture;
    Color4F start;
    Color4F end;
};

// "startColorRed" ... "finishColorAlpha": components from 0 to 1, white where absent.
Color4F readColor(const PlistValue& root, const std::string& prefix) {
    auto part = [&](const char* name) {
        const double v = root[prefix + name].asNumber(1.0);
        return static_cast<float>(std::isfinite(v) ? std::min(1.0, std::max(0.0, v)) : 1.0);
    };
    return {part("Red"), part("Green"), part("Blue"), part("Alpha")};
}

bool finite(double v) { return std::isfinite(v); }

bool readParticleFile(const std::string& path, ParticleFile& out) {
    PlistValue root;
    std::string error;
    if (!PlistReader::readFile(path, root, &error)) {
        log("particles: cannot read %s: %s", path.c_str(), error.c_str());
        return false;
    }
    if (!root.isDict() || !root.has("maxParticles") || !root.has("duration") || !root.has("particleLifespan")) {
        log("particles: %s is no particle file", path.c_str());
        return false;
    }
    // The fallbacks are picked to fail the check below: an unreadable count becomes -1 and an
    // unreadable duration or life becomes NaN, so the file is refused. A missing variance just
    // counts as 0.
    const double total = root["maxParticles"].asNumber(-1);
    const double duration = root["duration"].asNumber(NAN);
    const double life = root["particleLifespan"].asNumber(NAN);
    const double variance = root["particleLifespanVariance"].asNumber(0);
    if (!finite(total) || total < 0 || total > 100000 || !finite(duration) || !finite(life) || life < 0 ||
        !finite(variance) || variance < 0) {
        log("particles: %s has values out of range", path.c_str());
        return false;
    }
    out.total = static_cast<int>(total);
    // Any negative duration means endless.
    out.duration = duration < 0 ? ParticleSystem::kEndless : static_cast<float>(duration);
    out.life = static_cast<float>(life);
    out.lifeVariance = static_cast<float>(variance);
    out.texture = root["textureFileName"].asString();
    out.start = readColor(root, "startColor");
    out.end = readColor(root, "finishColor");
    return true;
}

// Files read once, by name, as layouts are: the board makes the same few effects at every pop.
// Only files that read as particle files are kept.
std::unordered_map<std::string, ParticleFile>& fileCache() {
    static std::unordered_map<std::string, ParticleFile> files;
    return files;
}

bool loadParticleFile(const std::string& path, ParticleFile& out) {
    const auto cached = fileCache().find(path);
    if (cached != fileCache().end()) {
        out = cached->second;
        return true;
    }
    // A failed read leaves no entry, so the same name is read again on the next request.
    if (!readParticleFile(path, out)) return false;
    fileCache().emplace(path, out);
    return true;
}

}  // namespace

// Systems already made hold their own copies of the values, so only later loads are affected.
void ParticleSystem::clearCache() { fileCache().clear(); }

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* system = new ParticleSystem;
    if (!system->init() || !system->initWithFile(plistFile)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

bool ParticleSystem::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Also after a removal with cleanup, which drops the schedule.
    scheduleUpdate();
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    ParticleFile data;
    if (!loadParticleFile(plistFile, data)) return false;
    file_ = plistFile;
    textureFile_ = data.texture;
    duration_ = data.duration;
    life_ = data.life;
    lifeVariance_ = data.lifeVariance;
    totalParticles_ = data.total;
    startColor_ = data.start;
    endColor_ = data.end;
    restart();
    return true;
}

void ParticleSystem::stopEmitting() {
    // A repeated call must not set sinceStop_ back to 0, which would postpone the finish.
    if (!active_) return;
    active_ = false;
    sinceStop_ = 0;
}

void ParticleSystem::restart() {
    active_ = true;
    removed_ = false;
    elapsed_ = 0;
    sinceStop_ = 0;
}

bool ParticleSystem::isFinished() const {
    // With life 0.5 and variance 0.25, this turns true 0.75 seconds after emission stopped. The
    // epsilon absorbs rounding in the summed frame times, which could otherwise cost an extra
    // frame.
    return !active_ && sinceStop_ + kEpsilon >= static_cast<double>(life_) + lifeVariance_;
}

void ParticleSystem::update(float dt) {
    if (active_) {
        elapsed_ += dt;
        // The stopping frame adds nothing to sinceStop_; counting starts with the next one. With
        // duration 1 and frames of 0.25, emission ends on the fourth update. A negative duration
        // never ends here.
        if (duration_ >= 0.0f && elapsed_ + kEpsilon >= duration_) stopEmitting();
    } else {
        sinceStop_ += dt;
    }
    if (autoRemove_ && !removed_ && isFinished() && getParent()) {
        // Set before the removal, which may drop the last reference; no member is touched after
        // it.
        removed_ = true;
        removeFromParent();
    }
}

}  // namespace engine
