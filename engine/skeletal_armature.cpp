#include "engine/skeletal_armature.h"

#include <algorithm>
#include <cmath>

#include "engine/event.h"
#include "engine/event_dispatcher.h"
#include "engine/log.h"

namespace engine {
namespace skeletal {

namespace {

constexpr double kEpsilon = 1e-6;
// Frame events of one animation within one frame: enough for any real frame, bounded for a
// tiny animation under a huge step.
constexpr int kMaxLoopsPerAdvance = 64;

Affine localMatrix(const Transform& t) {
    const float c = std::cos(t.rotation);
    const float s = std::sin(t.rotation);
    Affine m;
    m.a = c * t.scaleX;
    m.b = s * t.scaleX;
    m.c = -s * t.scaleY;
    m.d = c * t.scaleY;
    m.tx = t.x;
    m.ty = t.y;
    return m;
}

}  // namespace

// --- EventObject ----------------------------------------------------------------------------

const EventObject* EventObject::from(const CustomEvent* event) {
    if (!event) return nullptr;
    const std::string& name = event->getEventName();
    if (name != kLoopComplete && name != kComplete && name != kFrameEvent) return nullptr;
    return static_cast<const EventObject*>(event->getUserData());
}

// --- Bone and Slot --------------------------------------------------------------------------

void Bone::markForUpdate() {
    if (armature_) armature_->markForUpdate();
}

Vec2 Bone::getDisplayPosition() const { return {global_.tx, -global_.ty}; }

float Bone::getDisplayRotation() const { return radiansToDegrees(std::atan2(global_.b, global_.a)); }

bool Slot::setDisplayIndex(int index) {
    if (index < -1 || (index >= 0 && static_cast<size_t>(index) >= data_->displays.size())) return false;
    displayIndex_ = index;
    node_->setVisible(index >= 0);
    return true;
}

std::string Slot::getDisplayName() const {
    if (displayIndex_ < 0 || static_cast<size_t>(displayIndex_) >= data_->displays.size()) return std::string();
    return data_->displays[static_cast<size_t>(displayIndex_)].name;
}

// --- Armature -------------------------------------------------------------------------------

void Armature::build(const std::shared_ptr<const ArmatureData>& data, Node* display) {
    data_ = data;
    for (const BoneData& boneData : data->bones) {
        auto bone = std::make_unique<Bone>();
        bone->data_ = &boneData;
        bone->armature_ = this;
        if (boneData.parent >= 0) bone->parent_ = bones_[static_cast<size_t>(boneData.parent)].get();
        bones_.push_back(std::move(bone));
    }
    int z = 0;
    for (const SlotData& slotData : data->slots) {
        auto slot = std::make_unique<Slot>();
        slot->data_ = &slotData;
        slot->bone_ = bones_[static_cast<size_t>(slotData.bone)].get();
        slot->node_ = Node::create();
        display->addChild(slot->node_, z++);
        const int index = slotData.displayIndex;
        const bool valid = index >= -1 && (index < 0 || static_cast<size_t>(index) < slotData.displays.size());
        slot->displayIndex_ = valid ? index : (slotData.displays.empty() ? -1 : 0);
        slot->node_->setVisible(slot->displayIndex_ >= 0);
        slots_.push_back(std::move(slot));
    }
    updatePose();
}

Bone* Armature::getBone(const std::string& name) const {
    for (const auto& bone : bones_) {
        if (bone->getName() == name) return bone.get();
    }
    return nullptr;
}

Slot* Armature::getSlot(const std::string& name) const {
    for (const auto& slot : slots_) {
        if (slot->getName() == name) return slot.get();
    }
    return nullptr;
}

void Armature::updatePose() {
    poseDirty_ = false;
    // Parents come before their children.
    for (const auto& bone : bones_) {
        Transform local = bone->data_->transform;
        local.x += bone->offset.x;
        local.y += bone->offset.y;
        local.rotation += bone->offset.rotation;
        local.scaleX *= bone->offset.scaleX;
        local.scaleY *= bone->offset.scaleY;
        const Affine m = localMatrix(local);
        bone->global_ = bone->parent_ ? bone->parent_->global_ * m : m;
    }
    for (const auto& slot : slots_) {
        const Affine& g = slot->bone_->global_;
        Node* node = slot->node_;
        node->setPosition(slot->bone_->getDisplayPosition());
        node->setRotation(slot->bone_->getDisplayRotation());
        node->setScale(std::sqrt(g.a * g.a + g.b * g.b), std::sqrt(g.c * g.c + g.d * g.d));
    }
}

// --- Animation ------------------------------------------------------------------------------

AnimationState* Animation::play(const std::string& name, int playTimes) {
    return fadeIn(name, 0.0f, playTimes, 0, std::string(), FadeOutMode::All);
}

AnimationState* Animation::fadeIn(const std::string& name, float, int playTimes, int layer, const std::string& group,
                                  FadeOutMode mode) {
    const AnimationData* data = data_ ? data_->findAnimation(name) : nullptr;
    if (!data) {
        log("skeletal: armature %s has no animation %s", data_ ? data_->name.c_str() : "?", name.c_str());
        return nullptr;
    }
    states_.erase(std::remove_if(states_.begin(), states_.end(),
                                 [&](const std::unique_ptr<AnimationState>& s) {
                                     switch (mode) {
                                         case FadeOutMode::None:
                                             return false;
                                         case FadeOutMode::SameLayer:
                                             return s->layer_ == layer;
                                         case FadeOutMode::SameGroup:
                                             return s->group_ == group;
                                         case FadeOutMode::SameLayerAndGroup:
                                             return s->layer_ == layer && s->group_ == group;
                                         case FadeOutMode::All:
                                             return true;
                                         case FadeOutMode::Single:
                                             return s->data_->name == name;
                                     }
                                     return true;
                                 }),
                  states_.end());
    auto state = std::make_unique<AnimationState>();
    state->data_ = data;
    state->frameRate_ = data_->frameRate;
    state->duration_ = data->duration / static_cast<double>(data_->frameRate);
    state->playTimes_ = playTimes < 0 ? data->playTimes : playTimes;
    state->layer_ = layer;
    state->group_ = group;
    AnimationState* raw = state.get();
    states_.push_back(std::move(state));
    lastName_ = name;
    return raw;
}

void Animation::stop(const std::string& name) {
    for (const auto& state : states_) {
        if (name.empty() || state->data_->name == name) state->playing_ = false;
    }
}

bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->isPlaying(); });
}

bool Animation::hasAnimation(const std::string& name) const { return data_ && data_->findAnimation(name); }

std::vector<std::string> Animation::getAnimationNames() const {
    std::vector<std::string> names;
    if (data_) {
        for (const AnimationData& animation : data_->animations) names.push_back(animation.name);
    }
    return names;
}

AnimationState* Animation::getState(const std::string& name) const {
    for (auto it = states_.rbegin(); it != states_.rend(); ++it) {
        if ((*it)->data_->name == name) return it->get();
    }
    return nullptr;
}

void Animation::clear() {
    states_.clear();
    data_ = nullptr;
}

void Animation::advance(double dt, std::vector<Fired>& fired) {
    for (const auto& owned : states_) {
        AnimationState& s = *owned;
        if (!s.isPlaying()) continue;
        const std::string& name = s.data_->name;
        const bool endless = s.playTimes_ == 0;
        const double length = s.duration_;
        const double t0 = s.time_;
        if (length <= 0.0) {
            // A zero-length animation: every loop ends at once.
            if (!endless) {
                s.loopsDone_ = s.playTimes_;
                s.completed_ = true;
                fired.push_back({EventObject::kLoopComplete, name, {}});
                fired.push_back({EventObject::kComplete, name, {}});
            }
            continue;
        }
        const double total = endless ? 0.0 : length * s.playTimes_;
        double t1 = t0 + std::max(0.0, dt);
        if (!endless && t1 + kEpsilon >= total) t1 = total;

        // Frame events whose moment lies in (t0, t1]; one at frame 0 also fires at the start.
        if (!s.data_->events.empty()) {
            const long long firstLoop = static_cast<long long>(std::floor(t0 / length));
            const long long lastLoop = std::min<long long>(static_cast<long long>(std::floor((t1 + kEpsilon) / length)),
                                                           firstLoop + kMaxLoopsPerAdvance);
            for (long long loop = firstLoop; loop <= lastLoop; ++loop) {
                for (const FrameEventData& e : s.data_->events) {
                    if (!endless && loop >= s.playTimes_) continue;
                    const double at = static_cast<double>(loop) * length + e.frame / s.frameRate_;
                    const bool due = (at > t0 + kEpsilon || (!s.started_ && at <= kEpsilon)) && at <= t1 + kEpsilon;
                    if (due) fired.push_back({EventObject::kFrameEvent, name, e.name});
                }
            }
        }
        s.started_ = true;
        s.time_ = t1;

        int loops = static_cast<int>(std::min<double>(std::floor((t1 + kEpsilon) / length), 1e9));
        if (!endless) loops = std::min(loops, s.playTimes_);
        if (loops > s.loopsDone_) {
            s.loopsDone_ = loops;
            fired.push_back({EventObject::kLoopComplete, name, {}});
        }
        if (!endless && t1 >= total) {
            s.completed_ = true;
            fired.push_back({EventObject::kComplete, name, {}});
        }
        // Keep the clock small on endless animations.
        if (endless && s.time_ > length * 1024) {
            const double whole = std::floor(s.time_ / length);
            s.time_ -= whole * length;
            s.loopsDone_ -= static_cast<int>(whole);
        }
    }
}

// --- ArmatureDisplay ------------------------------------------------------------------------

ArmatureDisplay::ArmatureDisplay() : dispatcher_(new EventDispatcher) { dispatcher_->setEnabled(false); }

ArmatureDisplay::~ArmatureDisplay() = default;

ArmatureDisplay* ArmatureDisplay::create(const std::shared_ptr<const ArmatureData>& data) {
    if (!data) return nullptr;
    auto* display = new ArmatureDisplay;
    if (!display->init()) {
        delete display;
        return nullptr;
    }
    display->armatureName_ = data->name;
    display->armature_.build(data, display);
    display->animation_.data_ = data.get();
    display->autorelease();
    return display;
}

void ArmatureDisplay::addEventListener(const std::string& type, EventHandler handler) {
    if (!handler || disposed_) return;
    dispatcher_->addCustomEventListener(type, [handler](CustomEvent* event) {
        if (const EventObject* object = EventObject::from(event)) handler(*object);
    });
}

void ArmatureDisplay::removeEventListeners(const std::string& type) { dispatcher_->removeCustomEventListeners(type); }

void ArmatureDisplay::dispose() {
    if (disposed_) return;
    disposed_ = true;
    animation_.clear();
    dispatcher_->removeAllEventListeners();
    dispatcher_->setEnabled(false);
    unscheduleUpdate();
}

void ArmatureDisplay::onEnter() {
    Node::onEnter();
    // Also after a removal with cleanup, which drops the schedule.
    if (!disposed_) scheduleUpdate();
}

void ArmatureDisplay::update(float dt) { advanceTime(dt); }

void ArmatureDisplay::advanceTime(float dt) {
    if (disposed_) return;
    // A handler may release the last reference to this display.
    retain();
    std::vector<Animation::Fired> fired;
    animation_.advance(static_cast<double>(dt) * animation_.getTimeScale(), fired);
    if (armature_.poseDirty_) armature_.updatePose();
    for (const Animation::Fired& f : fired) {
        if (disposed_ || !dispatcher_->isEnabled()) break;
        EventObject object{f.type, f.animation, f.name, this};
        CustomEvent event(f.type, &object);
        dispatcher_->dispatchEvent(&event);
    }
    release();
}

}  // namespace skeletal
}  // namespace engine
