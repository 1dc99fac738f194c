#pragma once

#include <string>

#include "engine/math.h"
#include "engine/node.h"

namespace engine {

// A particle emitter made from a ".plist" file. Nothing is drawn and no particle is
// simulated one by one: the system keeps the times that matter. It emits from its creation
// (or reset) for its duration (-1: endless) and is finished once emission has stopped and the
// longest particle life (life + life variance) has passed. Time runs on the frame clock
// while the node is in a running scene.
class ParticleSystem : public Node {
public:
    static constexpr float kEndless = -1.0f;

    // Where emitted particles live: free (in the world, left behind), relative (in the
    // parent, moving with it), grouped (in the emitter, moving with it).
    enum class PositionType { Free = 0, Relative = 1, Grouped = 2 };

    // Null when the file is missing or is no particle file.
    static ParticleSystem* create(const std::string& plistFile);
    // Forgets the particle files read so far (they are read once by name).
    static void clearCache();

    // Reads another file and starts afresh. False, and nothing changed, when it cannot.
    bool initWithFile(const std::string& plistFile);
    const std::string& getFile() const { return file_; }

    // Emission time in seconds, -1 endless. Set below the time already emitted, emission
    // stops at the next frame.
    void setDuration(float seconds) { duration_ = seconds; }
    float getDuration() const { return duration_; }
    float getLife() const { return life_; }
    float getLifeVariance() const { return lifeVariance_; }
    int getTotalParticles() const { return totalParticles_; }
    const std::string& getTextureFile() const { return textureFile_; }

    // Colours of a particle at its birth and its death.
    void setStartColor(const Color4F& color) { startColor_ = color; }
    const Color4F& getStartColor() const { return startColor_; }
    void setEndColor(const Color4F& color) { endColor_ = color; }
    const Color4F& getEndColor() const { return endColor_; }

    void setPositionType(PositionType type) { positionType_ = type; }
    PositionType getPositionType() const { return positionType_; }
    // Removes itself from its parent once finished.
    void setRemoveWhenFinished(bool remove) { autoRemove_ = remove; }
    bool isRemoveWhenFinished() const { return autoRemove_; }

    // Stops emitting; the particles already out live on.
    void stopEmitting();
    // Emits again from the start.
    void restart();
    bool isActive() const { return active_; }
    bool isFinished() const;
    // Seconds emitted since the start.
    float getElapsed() const { return static_cast<float>(elapsed_); }

    bool init() override;
    void onEnter() override;
    void update(float dt) override;

protected:
    ParticleSystem() = default;

private:
    std::string file_;
    std::string textureFile_;
    float duration_ = kEndless;
    float life_ = 0.0f;
    float lifeVariance_ = 0.0f;
    int totalParticles_ = 0;
    Color4F startColor_;
    Color4F endColor_;
    PositionType positionType_ = PositionType::Free;
    bool autoRemove_ = false;
    bool active_ = true;
    bool removed_ = false;
    double elapsed_ = 0;
    double sinceStop_ = 0;
};

}  // namespace engine
