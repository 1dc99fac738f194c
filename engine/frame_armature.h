#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"

namespace engine {
namespace frames {

// One movement (an animation) of a frame-animation armature.
struct MovementData {
    std::string name;
    int duration = 1;  // frames at 60 per second
    bool loop = false;
    int blendFrames = 0;
    float speed = 1.0f;  // multiplies the rate
};

struct ArmatureData {
    std::string name;
    std::vector<std::string> bones;
    std::vector<MovementData> movements;

    const MovementData* findMovement(const std::string& name) const;
};

// Bounds on what a file may ask for: frames of a movement, and its speed.
constexpr int kMaxMovementFrames = 1 << 20;
constexpr double kMaxMovementSpeed = 1000.0;

// Parse the JSON text of one ".ExportJson" file; false with a reason when it is not such a
// file or a value in it is out of range (the whole file is refused).
bool parseExportJson(const std::string& json, std::vector<std::shared_ptr<const ArmatureData>>& out,
                     std::string& error);

// The armatures of the ".ExportJson" files registered so far.
class ArmatureLibrary {
public:
    static ArmatureLibrary* getInstance();
    static void destroyInstance();

    // Reads the file's armatures and their movements. False when it is missing or broken.
    // Registering a file again changes nothing.
    bool addFile(const std::string& path);
    void removeFile(const std::string& path);
    std::shared_ptr<const ArmatureData> getArmatureData(const std::string& name) const;
    bool isFileLoaded(const std::string& path) const { return files_.count(path) != 0; }

private:
    ArmatureLibrary() = default;
    std::map<std::string, std::vector<std::shared_ptr<const ArmatureData>>> files_;
};

class Armature;

enum class MovementEventType { Start = 0, Complete = 1, LoopComplete = 2 };

// Plays the movements of one armature on the frame clock.
class MovementPlayer {
public:
    using MovementListener =
        std::function<void(Armature* armature, MovementEventType type, const std::string& movementId)>;

    // loop: -1 the movement's own setting, 0 once, 1 looping. blendFrames is accepted and,
    // with nothing drawn, plays no part. False when the armature has no such movement.
    bool play(const std::string& movement, int blendFrames = -1, int loop = -1);
    void stop();
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPlaying() const { return playing_ && !paused_; }
    const std::string& getCurrentMovement() const { return current_; }
    bool hasMovement(const std::string& name) const;
    void setSpeedScale(float scale) { speedScale_ = scale; }
    float getSpeedScale() const { return speedScale_; }
    // Start, each finished loop of a looping movement, and the end of one that does not loop.
    void setMovementListener(MovementListener callback) { callback_ = std::move(callback); }

private:
    friend class Armature;
    struct Fired {
        MovementEventType type;
        std::string movement;
    };
    void advance(double dt, std::vector<Fired>& fired);

    const ArmatureData* data_ = nullptr;
    const MovementData* movement_ = nullptr;
    std::string current_;
    MovementListener callback_;
    double time_ = 0;
    int loops_ = 0;
    float speedScale_ = 1.0f;
    bool loop_ = false;
    bool playing_ = false;
    bool paused_ = false;
    bool startPending_ = false;
};

// A node showing one frame-animation armature.
class Armature : public Node {
public:
    // Null when no registered file has the armature.
    static Armature* create(const std::string& name);

    MovementPlayer* getAnimation() { return &animation_; }
    const std::string& getArmatureName() const { return data_->name; }

    // Advances the movement and delivers its events; the frame clock calls it.
    void advanceTime(float dt);
    void update(float dt) override;
    void onEnter() override;

protected:
    Armature() = default;

private:
    std::shared_ptr<const ArmatureData> data_;
    MovementPlayer animation_;
};

}  // namespace frames
}  // namespace engine
