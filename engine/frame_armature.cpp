#include "engine/frame_armature.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cmath>

#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {
namespace frames {

namespace {

constexpr double kFramesPerSecond = 60.0;
constexpr double kEpsilon = 1e-6;

ArmatureLibrary* instance = nullptr;

using Json = rapidjson::Value;

std::string text(const Json& object, const char* key) {
    if (!object.IsObject() || !object.HasMember(key) || !object[key].IsString()) return std::string();
    return object[key].GetString();
}

const Json* array(const Json& object, const char* key) {
    if (!object.IsObject() || !object.HasMember(key) || !object[key].IsArray()) return nullptr;
    return &object[key];
}

bool parseFile(const std::string& json, std::vector<std::shared_ptr<const ArmatureData>>& out, std::string& error) {
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        error = "not a JSON object";
        return false;
    }
    const Json* armatures = array(doc, "armature_data");
    if (!armatures) {
        error = "no armature_data";
        return false;
    }
    std::map<std::string, std::shared_ptr<ArmatureData>> byName;
    std::vector<std::shared_ptr<ArmatureData>> order;
    for (const Json& raw : armatures->GetArray()) {
        auto armature = std::make_shared<ArmatureData>();
        armature->name = text(raw, "name");
        if (armature->name.empty() || byName.count(armature->name)) {
            error = "an armature without a name or with a name used twice";
            return false;
        }
        if (const Json* bones = array(raw, "bone_data")) {
            for (const Json& bone : bones->GetArray()) armature->bones.push_back(text(bone, "name"));
        }
        byName[armature->name] = armature;
        order.push_back(armature);
    }
    if (const Json* animations = array(doc, "animation_data")) {
        for (const Json& raw : animations->GetArray()) {
            auto it = byName.find(text(raw, "name"));
            if (it == byName.end()) continue;  // movements of an armature the file does not define
            const Json* movements = array(raw, "mov_data");
            if (!movements) continue;
            for (const Json& m : movements->GetArray()) {
                MovementData movement;
                movement.name = text(m, "name");
                if (movement.name.empty()) continue;
                if (m.HasMember("dr") && m["dr"].IsInt()) movement.duration = m["dr"].GetInt();
                if (m.HasMember("lp") && m["lp"].IsBool()) movement.loop = m["lp"].GetBool();
                if (m.HasMember("to") && m["to"].IsInt()) movement.blendFrames = m["to"].GetInt();
                if (m.HasMember("sc") && m["sc"].IsNumber()) movement.speed = static_cast<float>(m["sc"].GetDouble());
                if (movement.duration < 0 || !(movement.speed > 0) || !std::isfinite(movement.speed)) {
                    error = "movement " + movement.name + " has a negative length or no speed";
                    return false;
                }
                it->second->movements.push_back(movement);
            }
        }
    }
    out.assign(order.begin(), order.end());
    return true;
}

}  // namespace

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

void ArmatureLibrary::destroyInstance() {
    delete instance;
    instance = nullptr;
}

bool ArmatureLibrary::addFile(const std::string& path) {
    if (isFileLoaded(path)) return true;
    std::string json;
    if (!FileUtils::getInstance().readText(path, json)) {
        log("frame armature: no file %s", path.c_str());
        return false;
    }
    std::vector<std::shared_ptr<const ArmatureData>> armatures;
    std::string error;
    if (!parseFile(json, armatures, error)) {
        log("frame armature: %s: %s", path.c_str(), error.c_str());
        return false;
    }
    files_[path] = std::move(armatures);
    return true;
}

void ArmatureLibrary::removeFile(const std::string& path) { files_.erase(path); }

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

bool MovementPlayer::play(const std::string& movement, int, int loop) {
    const MovementData* data = data_ ? data_->findMovement(movement) : nullptr;
    if (!data) {
        log("frame armature: %s has no movement %s", data_ ? data_->name.c_str() : "?", movement.c_str());
        return false;
    }
    movement_ = data;
    current_ = movement;
    loop_ = loop < 0 ? data->loop : loop > 0;
    time_ = 0;
    loops_ = 0;
    playing_ = true;
    paused_ = false;
    startPending_ = true;
    return true;
}

void MovementPlayer::stop() {
    playing_ = false;
    startPending_ = false;
}

void MovementPlayer::advance(double dt, std::vector<Fired>& fired) {
    if (!playing_ || paused_ || !movement_) return;
    if (startPending_) {
        startPending_ = false;
        fired.push_back({MovementEventType::Start, current_});
    }
    const double length = movement_->duration / (kFramesPerSecond * movement_->speed);
    time_ += std::max(0.0, dt) * speedScale_;
    if (length <= 0.0) {
        if (!loop_) {
            playing_ = false;
            fired.push_back({MovementEventType::Complete, current_});
        }
        return;
    }
    if (loop_) {
        const int loops = static_cast<int>(std::floor((time_ + kEpsilon) / length));
        if (loops > 0) {
            time_ -= loops * length;
            fired.push_back({MovementEventType::LoopComplete, current_});
        }
        return;
    }
    if (time_ + kEpsilon >= length) {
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
        delete armature;
        return nullptr;
    }
    armature->data_ = data;
    armature->animation_.data_ = data.get();
    armature->setAnchorPoint(Vec2(0.5f, 0.5f));
    armature->autorelease();
    return armature;
}

void Armature::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void Armature::update(float dt) { advanceTime(dt); }

void Armature::advanceTime(float dt) {
    retain();
    std::vector<MovementPlayer::Fired> fired;
    animation_.advance(dt, fired);
    for (const MovementPlayer::Fired& f : fired) {
        if (!animation_.callback_) break;
        MovementPlayer::MovementListener callback = animation_.callback_;
        callback(this, f.type, f.movement);
    }
    release();
}

}  // namespace frames
}  // namespace engine
