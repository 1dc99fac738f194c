/*
 * Loads armature descriptions from JSON and plays their named movements as timers that report
 * start, loop and completion. parseExportJson builds the data, ArmatureLibrary keeps it by file
 * path, and Armature::create looks it up by name and points its MovementPlayer at it. On each
 * update the armature lets the player advance and collect events, and only then calls the
 * listener. Nothing advances until play has found a movement.
 */
#include "engine/frame_armature.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cmath>

#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {
namespace frames {

namespace {

// Durations are stored in frames and turned into seconds with this rate: 30 frames at speed 1 last
// 0.5 s.
constexpr double kFramesPerSecond = 60.0;
// Slack in seconds: summed frame steps can end a hair below the length, and the movement must
// still finish on that frame.
constexpr double kEpsilon = 1e-6;

ArmatureLibrary* instance = nullptr;

using Json = rapidjson::Value;

// Far above any real effect; a hostile file must not make us allocate without end.
constexpr size_t kMaxItems = 10000;
constexpr int kMaxFrames = kMaxMovementFrames;
// Speeds beyond this make a loop shorter than any frame resolves: the file is refused.
constexpr double kMaxSpeed = kMaxMovementSpeed;
// The longest step one frame may take (seconds); a larger, infinite or broken step from a
// huge speed scale is held to it, so the loop count stays exact in a double.
constexpr double kMaxStep = 1e9;

// A missing key and a parent that is not an object both give null. A key holding JSON null gives a
// real pointer, so the callers' type checks refuse it.
const Json* member(const Json& object, const char* key) {
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// Absent: empty. Present: must be a string.
bool text(const Json& object, const char* key, std::string& out) {
    out.clear();
    const Json* v = member(object, key);
    if (!v) return true;
    if (!v->IsString()) return false;
    out.assign(v->GetString(), v->GetStringLength());
    return true;
}

// Absent: null. Present: must be a list of at most kMaxItems.
bool list(const Json& object, const char* key, const Json*& out) {
    out = member(object, key);
    return !out || (out->IsArray() && out->Size() <= kMaxItems);
}

// A whole number in [lo, hi] when present.
bool whole(const Json& object, const char* key, int lo, int hi, int& out) {
    const Json* v = member(object, key);
    if (!v) return true;
    if (!v->IsNumber()) return false;
    const double d = v->GetDouble();
    // The range is checked before the cast, since casting a double that does not fit an int is
    // undefined. 30.0 passes as 30, 30.5 is refused, and `out` keeps its default when the key is
    // absent.
    if (!std::isfinite(d) || d != std::floor(d) || d < lo || d > hi) return false;
    out = static_cast<int>(d);
    return true;
}

bool parseMovement(const Json& m, MovementData& movement, std::string& error) {
    if (!m.IsObject() || !text(m, "name", movement.name) || movement.name.empty()) {
        error = "a movement without a name";
        return false;
    }
    const std::string where = "movement " + movement.name;
    if (!whole(m, "dr", 0, kMaxFrames, movement.duration)) {
        error = where + ": dr is not a length in frames";
        return false;
    }
    if (!whole(m, "to", 0, kMaxFrames, movement.blendFrames)) {
        error = where + ": to is not a count of frames";
        return false;
    }
    if (const Json* lp = member(m, "lp")) {
        if (!lp->IsBool()) {
            error = where + ": lp is not true or false";
            return false;
        }
        movement.loop = lp->GetBool();
    }
    if (const Json* sc = member(m, "sc")) {
        // A value that is not a number becomes 0 and is refused by the same test as a speed of 0.
        const double speed = sc->IsNumber() ? sc->GetDouble() : 0.0;
        if (!(speed > 0) || !std::isfinite(speed) || speed > kMaxSpeed) {
            error = where + ": sc is not a speed above 0 and at most 1000";
            return false;
        }
        movement.speed = static_cast<float>(speed);
    }
    return true;
}

}  // namespace

// Works in two passes: armatures first, then the movements, attached to them by name. `out` is
// replaced only at the very end, so a refused file leaves it as it was.
bool parseExportJson(const std::string& json, std::vector<std::shared_ptr<const ArmatureData>>& out,
                     std::string& error) {
    rapidjson::Document doc;
    // Iterative parsing keeps deeply nested input from using up the call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        error = "not a JSON object";
        return false;
    }
    const Json* armatures = nullptr;
    // list() accepts an absent key, so the null test is what makes this list required.
    if (!list(doc, "armature_data", armatures) || !armatures) {
        error = "no armature_data list";
        return false;
    }
    // Both containers share the same objects: `byName` finds the armature to add movements to,
    // `order` keeps the sequence of the file.
    std::map<std::string, std::shared_ptr<ArmatureData>> byName;
    std::vector<std::shared_ptr<ArmatureData>> order;
    for (const Json& raw : armatures->GetArray()) {
        auto armature = std::make_shared<ArmatureData>();
        if (!raw.IsObject() || !text(raw, "name", armature->name) || armature->name.empty() ||
            byName.count(armature->name)) {
            error = "an armature without a name or with a name used twice";
            return false;
        }
        const Json* bones = nullptr;
        if (!list(raw, "bone_data", bones)) {
            error = "armature " + armature->name + ": bone_data is not a list";
            return false;
        }
        if (bones) {
            for (const Json& bone : bones->GetArray()) {
                std::string name;
                if (!text(bone, "name", name)) {
                    error = "armature " + armature->name + ": a bone name is not a string";
                    return false;
                }
                // A bone without a name is kept as an empty string, so the positions of the bones
                // after it still match the file.
                armature->bones.push_back(name);
            }
        }
        byName[armature->name] = armature;
        order.push_back(armature);
    }
    const Json* animations = nullptr;
    if (!list(doc, "animation_data", animations)) {
        error = "animation_data is not a list";
        return false;
    }
    if (animations) {
        for (const Json& raw : animations->GetArray()) {
            std::string name;
            if (!text(raw, "name", name)) {
                error = "an animation name is not a string";
                return false;
            }
            auto it = byName.find(name);
            if (it == byName.end()) continue;  // movements of an armature the file does not define
            const Json* movements = nullptr;
            if (!list(raw, "mov_data", movements)) {
                error = "animation " + name + ": mov_data is not a list";
                return false;
            }
            if (!movements) continue;
            for (const Json& m : movements->GetArray()) {
                MovementData movement;
                if (!parseMovement(m, movement, error)) return false;
                // list() limits one mov_data, but several animation entries may name the same
                // armature. Two of 6000 movements each pass there and are stopped here at the
                // 10001st.
                if (it->second->movements.size() >= kMaxItems) {
                    error = "animation " + name + ": too many movements";
                    return false;
                }
                it->second->movements.push_back(movement);
            }
        }
    }
    // The pointers become pointers to const here. Players keep addresses of elements in
    // `movements`, so that vector must not change once it is handed out.
    out.assign(order.begin(), order.end());
    return true;
}


// The first of several movements with the same name wins. The pointer is valid only as long as
// this ArmatureData lives.
const MovementData* ArmatureData::findMovement(const std::string& name) const {
    for (const MovementData& movement : movements) {
        if (movement.name == name) return &movement;
    }
    return nullptr;
}

ArmatureLibrary* ArmatureLibrary::getInstance() {
    if (!instance) instance = new ArmatureLibrary;
    return instance;
}

// The next getInstance call starts again with an empty library.
void ArmatureLibrary::destroyInstance() {
    delete instance;
    instance = nullptr;
}

bool ArmatureLibrary::addFile(const std::string& path) {
    // A loaded path is not read again; to pick up changed contents, call removeFile first.
    if (isFileLoaded(path)) return true;
    std::string json;
    if (!FileUtils::getInstance().readText(path, json)) {
        log("frame armature: no file %s", path.c_str());
        return false;
    }
    std::vector<std::shared_ptr<const ArmatureData>> armatures;
    std::string error;
    if (!parseExportJson(json, armatures, error)) {
        log("frame armature: %s: %s", path.c_str(), error.c_str());
        return false;
    }
    // Stored only after the whole file parsed, so a refused file adds nothing and can be tried
    // again.
    files_[path] = std::move(armatures);
    return true;
}

void ArmatureLibrary::removeFile(const std::string& path) { files_.erase(path); }

// When two files define the same name, the one that comes first in files_ wins. The shared pointer
// keeps the data alive for its holder after removeFile.
std::shared_ptr<const ArmatureData> ArmatureLibrary::getArmatureData(const std::string& name) const {
    for (const auto& file : files_) {
        for (const auto& armature : file.second) {
            if (armature->name == name) return armature;
        }
    }
    return nullptr;
}

// --- MovementPlayer ----------------------------------------------------------------------

bool MovementPlayer::hasMovement(const std::string& name) const { return data_ && data_->findMovement(name); }

// Starts the movement from its beginning, even if it is already playing. An unknown name returns
// false and leaves the current movement running.
bool MovementPlayer::play(const std::string& movement, int, int loop) {
    const MovementData* data = data_ ? data_->findMovement(movement) : nullptr;
    if (!data) {
        log("frame armature: %s has no movement %s", data_ ? data_->name.c_str() : "?", movement.c_str());
        return false;
    }
    movement_ = data;
    current_ = movement;
    // A negative loop takes the flag from the file, 0 plays once, and a positive value repeats
    // without end, whatever its size.
    loop_ = loop < 0 ? data->loop : loop > 0;
    time_ = 0;
    loops_ = 0;
    playing_ = true;
    paused_ = false;
    // Start is reported by the next advance, not here, so a listener set right after play still
    // hears it.
    startPending_ = true;
    return true;
}

void MovementPlayer::stop() {
    playing_ = false;
    // Without this, a later play would be unaffected, but a movement stopped before its first
    // advance must report no Start. Stopping adds no Complete either.
    startPending_ = false;
}

// Only collects events and calls nobody, so a listener that calls play or stop cannot disturb a
// step half done.
void MovementPlayer::advance(double dt, std::vector<Fired>& fired) {
    if (!playing_ || paused_ || !movement_) return;
    if (startPending_) {
        startPending_ = false;
        fired.push_back({MovementEventType::Start, current_});
    }
    // The movement's speed shortens its length: 30 frames at speed 2 give 30 / (60 * 2) = 0.25 s.
    // speedScale_ stretches the elapsed time instead.
    const double length = movement_->duration / (kFramesPerSecond * movement_->speed);
    // A negative dt counts as 0. Zero times an infinite scale is NaN, which fails the test below
    // and adds no time.
    const double step = std::max(0.0, dt) * speedScale_;
    time_ += step > 0.0 ? std::min(step, kMaxStep) : 0.0;  // also NaN
    // Leaving here also avoids dividing by zero below. A looping movement of no length keeps
    // playing but reports no LoopComplete.
    if (length <= 0.0) {
        if (!loop_) {
            playing_ = false;
            fired.push_back({MovementEventType::Complete, current_});
        }
        return;
    }
    if (loop_) {
        // However many loops the frame held, one LoopComplete; the count stays a double.
        const double loops = std::floor((time_ + kEpsilon) / length);
        if (loops > 0) {
            // With length 0.5 and time 1.3, two loops are taken off and 0.3 remains. The slack can
            // count a loop slightly early, which would leave a tiny negative time; the clamp makes
            // it 0.
            time_ = std::min(length, std::max(0.0, time_ - loops * length));
            fired.push_back({MovementEventType::LoopComplete, current_});
        }
        return;
    }
    if (time_ + kEpsilon >= length) {
        // Time past the end is dropped, so a finished movement rests exactly on its length.
        time_ = length;
        playing_ = false;
        fired.push_back({MovementEventType::Complete, current_});
    }
}

// --- Armature -------------------------------------------------------------------------------

Armature* Armature::create(const std::string& name) {
    std::shared_ptr<const ArmatureData> data = ArmatureLibrary::getInstance()->getArmatureData(name);
    if (!data) {
        log("frame armature: no armature %s", name.c_str());
        return nullptr;
    }
    auto* armature = new Armature;
    if (!armature->init()) {
        // Deleted directly, because autorelease has not been called on it yet.
        delete armature;
        return nullptr;
    }
    armature->data_ = data;
    // The player holds only a raw pointer, so it relies on the armature's data_, set just above
    // from the same shared data.
    armature->animation_.data_ = data.get();
    armature->setAnchorPoint(Vec2(0.5f, 0.5f));
    armature->autorelease();
    return armature;
}

void Armature::onEnter() {
    Node::onEnter();
    // Time moves only through the updates requested here, so a movement started before the node
    // enters waits for them.
    scheduleUpdate();
}

void Armature::update(float dt) { advanceTime(dt); }

void Armature::advanceTime(float dt) {
    // A listener may drop the last other reference to this armature. The extra one keeps it alive
    // through the loop, and no member may be used after release().
    retain();
    std::vector<MovementPlayer::Fired> fired;
    animation_.advance(dt, fired);
    for (const MovementPlayer::Fired& f : fired) {
        // Tested before every event, because the previous call may have removed the listener.
        if (!animation_.callback_) break;
        // Called through a copy: a listener that replaces itself would otherwise destroy the
        // function while it runs.
        MovementPlayer::MovementListener callback = animation_.callback_;
        callback(this, f.type, f.movement);
    }
    release();
}

}  // namespace frames
}  // namespace engine
