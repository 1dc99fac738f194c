/*
 * Poses a 2D skeleton from keyframed animations and plays those animations on a display node. On a
 * frame, advanceTime has Animation::advance move the clocks and fades of the states and gather the
 * events that fell due. If anything changed, updatePose blends the states by layer, chains the
 * bone matrices from parent to child and writes the result to the slot nodes. Only then are the
 * gathered events dispatched, so handlers see the new pose. The armature shares ownership of the
 * data; bones, slots, states and gathered events hold plain pointers into it.
 */
#include "engine/skeletal_armature.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/event.h"
#include "engine/event_dispatcher.h"
#include "engine/log.h"

namespace engine {
namespace skeletal {

namespace {

// Seconds of tolerance at loop, fade and event boundaries. Summed frame steps carry rounding, so a
// clock at 0.9999995 s still counts as having reached 1 s.
constexpr double kEpsilon = 1e-6;
// Frame events of one animation within one frame: enough for any real frame, bounded for a
// tiny animation under a huge step.
constexpr int kMaxLoopsPerAdvance = 64;
// The longest step one frame may take (seconds of animation time). A larger step, an
// infinite or a negative one (from a huge or broken time scale) is held to this, so every
// loop count below stays far inside a long long.
constexpr double kMaxStep = 1e9;

// Turns a multiplier and an offset into the byte that white would become: 0.5 and 0 give 127.5,
// rounded to 128.
uint8_t channel(float multiplier, float offset) {
    const float v = std::round(255.0f * multiplier + offset);
    // The clamp has to come before the cast, since converting a float outside the byte's range is
    // undefined. A NaN ends up as 0 here.
    return static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, v)));
}

// Scales first, then rotates (radians), then moves. (a, b) is the image of the x axis and (c, d)
// that of the y axis, which is what getDisplayRotation and the node scale in updatePose read back.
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
    // The name is the only check before the cast, so whatever is dispatched under these three
    // names must carry an EventObject as its user data.
    if (name != kLoopComplete && name != kComplete && name != kFrameEvent) return nullptr;
    return static_cast<const EventObject*>(event->getUserData());
}

// --- Bone and Slot --------------------------------------------------------------------------

void Bone::markForUpdate() {
    if (armature_) armature_->markForUpdate();
}

// The data's y axis points down and the node's points up, hence the sign change.
Vec2 Bone::getDisplayPosition() const { return {global_.tx, -global_.ty}; }

// The angle of the bone's transformed x axis. With y down a positive angle is already clockwise,
// so it needs no sign change: a = 0, b = 1 gives 90.
float Bone::getDisplayRotation() const { return radiansToDegrees(std::atan2(global_.b, global_.a)); }

Vec2 Bone::getWorldPosition() const {
    const Vec2 local = getDisplayPosition();
    return armature_ && armature_->display_ ? armature_->display_->convertToWorldSpace(local) : local;
}

bool Slot::setDisplayIndex(int index) {
    // The cast is reached only for an index of 0 or more, because -1 as a size_t would be a huge
    // number. A refused index leaves the slot as it was.
    if (index < -1 || (index >= 0 && static_cast<size_t>(index) >= data_->displays.size())) return false;
    displayIndex_ = index;
    node_->setVisible(index >= 0);
    return true;
}

std::string Slot::getDisplayName() const {
    if (displayIndex_ < 0 || static_cast<size_t>(displayIndex_) >= data_->displays.size()) return std::string();
    return data_->displays[static_cast<size_t>(displayIndex_)].name;
}

// Read from the node itself, so a position set on the node directly shows here until updatePose
// puts it back on the bone.
Vec2 Slot::getDisplayPosition() const { return node_->getPosition(); }

Vec2 Slot::getWorldPosition() const {
    const Vec2 local = node_->getPosition();
    return armature_ && armature_->display_ ? armature_->display_->convertToWorldSpace(local) : local;
}

// --- Armature -------------------------------------------------------------------------------

void Armature::build(const std::shared_ptr<const ArmatureData>& data, Node* display, Animation* animation) {
    // Bones and slots below keep pointers to elements of this data, so the shared pointer must be
    // held for as long as they exist.
    data_ = data;
    display_ = display;
    animation_ = animation;
    for (const BoneData& boneData : data->bones) {
        auto bone = std::make_unique<Bone>();
        bone->data_ = &boneData;
        bone->armature_ = this;
        // The data lists parents first; anything else has no parent here.
        if (boneData.parent >= 0 && static_cast<size_t>(boneData.parent) < bones_.size()) {
            bone->parent_ = bones_[static_cast<size_t>(boneData.parent)].get();
        }
        bones_.push_back(std::move(bone));
    }
    int z = 0;
    // slots_ leaves out slots without a valid bone, so its indices can differ from the data's.
    // This table keeps the data's numbering, with null for a slot left out, because timelines name
    // slots by that number.
    slotByData_.assign(data->slots.size(), nullptr);
    for (const SlotData& slotData : data->slots) {
        if (slotData.bone < 0 || static_cast<size_t>(slotData.bone) >= bones_.size()) continue;
        auto slot = std::make_unique<Slot>();
        slot->data_ = &slotData;
        slot->bone_ = bones_[static_cast<size_t>(slotData.bone)].get();
        slot->armature_ = this;
        slot->node_ = Node::create();
        display->addChild(slot->node_, z++);
        const int index = slotData.displayIndex;
        // The same range as in setDisplayIndex, but a bad index hides the slot instead of being
        // refused.
        const bool valid = index >= -1 && (index < 0 || static_cast<size_t>(index) < slotData.displays.size());
        slot->displayIndex_ = valid ? index : -1;
        slot->node_->setVisible(slot->displayIndex_ >= 0);
        slot->color_ = slotData.color;
        // The node gets the setup colour here without a comparison, because updatePose writes a
        // colour only when it differs from color_.
        slot->node_->setColor(Color3B(channel(slot->color_.redMultiplier, slot->color_.redOffset),
                                      channel(slot->color_.greenMultiplier, slot->color_.greenOffset),
                                      channel(slot->color_.blueMultiplier, slot->color_.blueOffset)));
        slot->node_->setOpacity(channel(slot->color_.alphaMultiplier, slot->color_.alphaOffset));
        // slotData is a reference to the vector's own element, so the pointer difference is its
        // index in the data.
        slotByData_[static_cast<size_t>(&slotData - data->slots.data())] = slot.get();
        slots_.push_back(std::move(slot));
    }
    bonePoses_.resize(bones_.size());
    // Sized by the data's slots, not by slots_, since timelines and updatePose index it by data
    // slot.
    slotPoses_.resize(data->slots.size());
    // Places the slot nodes at once, so positions can be read before the first frame.
    updatePose();
}

Bone* Armature::getBone(const std::string& name) const {
    // With duplicate names the first bone in data order is found.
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

// Layers blend from the highest down: within a layer the weights add up; a lower layer gets
// only what the layers above left of 1. What no animation takes stays at the setup pose.
bool Armature::Blend::take(float weight, int atLayer, float& out) {
    // The first taker on a bone or slot gets its full weight. Say layer 1 takes 0.25: a layer 0
    // state of weight 1 then finds 0.75 left and gets 0.75. Calls must come in descending layer
    // order, since only a change of layer is noticed, not its direction.
    if (!used) {
        used = true;
        layer = atLayer;
        layerWeight = weight;
        leftWeight = 1.0f;
        out = weight;
        return true;
    }
    if (leftWeight <= 0.0f) return false;
    if (layer != atLayer) {
        // On entering a lower layer, the weight handed out in the layer above is settled. If it
        // used up what was left, this bone or slot is closed for the rest of the pass.
        if (layerWeight >= leftWeight) {
            leftWeight = 0.0f;
            return false;
        }
        layer = atLayer;
        leftWeight -= layerWeight;
        layerWeight = 0.0f;
    }
    // leftWeight stays fixed within a layer, so states on one layer do not reduce each other; two
    // of weight 1 add up to 2.
    out = weight * leftWeight;
    layerWeight += out;
    return true;
}

void Armature::blendAnimations() {
    // The poses hold differences from the setup pose, so zero means setup. The fresh Blend matters
    // as much: leftover weights from the last pass would shut animations out.
    for (BonePose& pose : bonePoses_) pose = BonePose{0, 0, 0, 0, 0, Blend{}};
    for (SlotPose& pose : slotPoses_) pose = SlotPose{{0, 0, 0, 0, 0, 0, 0, 0}, Blend{}};
    if (!animation_) return;
    const auto& states = animation_->states_;
    if (states.empty()) return;

    // Display keyframes switch the display when the playhead reaches them; the animation
    // started last wins. One fading out no longer switches anything.
    for (const auto& owned : states) {
        AnimationState& state = *owned;
        if (state.fadingOut_) continue;
        const double f = state.framePosition();
        const auto& timelines = state.data_->slotTimelines;
        for (size_t i = 0; i < timelines.size(); ++i) {
            const SlotTimeline& timeline = timelines[i];
            if (timeline.display.empty()) continue;
            const int key = static_cast<int>(timeline.display.frameAt(f));
            // A key already applied is not applied again, so an index set through setDisplayIndex
            // holds until the playhead reaches another keyframe. New states start with key -1, so
            // their current keyframe is applied on the first pass.
            if (state.displayKeys_[i] == key) continue;
            state.displayKeys_[i] = key;
            // A negative slot number becomes a huge size_t and fails the same bound check.
            Slot* slot =
                static_cast<size_t>(timeline.slot) < slotByData_.size() ? slotByData_[static_cast<size_t>(timeline.slot)] : nullptr;
            if (slot) slot->setDisplayIndex(static_cast<int>(timeline.display.values[static_cast<size_t>(key)]));
        }
    }

    // Visits the distinct layers from the highest down without sorting: states on layers 0, 2 and
    // 0 give a pass for 2, then one for 0, then none. The first flag lets a state on layer INT_MAX
    // itself be found.
    int layer = INT_MAX;
    bool first = true;
    for (;;) {
        // The next layer down.
        bool found = false;
        int next = INT_MIN;
        for (const auto& state : states) {
            if ((first || state->layer_ < layer) && (!found || state->layer_ > next)) {
                next = state->layer_;
                found = true;
            }
        }
        if (!found) break;
        first = false;
        layer = next;
        for (const auto& owned : states) {
            const AnimationState& state = *owned;
            // A state at weight 0, such as one whose fade-in has just begun, adds nothing.
            if (state.layer_ != layer || !(state.fade_ > 0.0f)) continue;
            const double f = state.framePosition();
            const bool wrap = state.loopsOn();
            float v[8];
            for (const BoneTimeline& timeline : state.data_->boneTimelines) {
                if (static_cast<size_t>(timeline.bone) >= bonePoses_.size()) continue;
                BonePose& pose = bonePoses_[static_cast<size_t>(timeline.bone)];
                float w = 0;
                // Weight is taken once for the whole bone, not per channel. A full-weight upper
                // layer that only rotates a bone therefore also keeps lower layers from moving or
                // scaling it.
                if (!pose.blend.take(state.fade_, layer, w)) continue;
                if (!timeline.translate.empty()) {
                    timeline.translate.sample(f, wrap, v);
                    pose.x += v[0] * w;
                    pose.y += v[1] * w;
                }
                if (!timeline.rotate.empty()) {
                    timeline.rotate.sample(f, wrap, v);
                    pose.rotation += v[0] * w;
                }
                if (!timeline.scale.empty()) {
                    timeline.scale.sample(f, wrap, v);
                    // Scale is blended as its distance from 1, so a weight below 1 leads towards
                    // no change instead of towards size 0: a key of 1.5 at weight 0.5 adds 0.25, a
                    // factor of 1.25.
                    pose.scaleX += (v[0] - 1.0f) * w;
                    pose.scaleY += (v[1] - 1.0f) * w;
                }
            }
            for (const SlotTimeline& timeline : state.data_->slotTimelines) {
                if (timeline.color.empty() || static_cast<size_t>(timeline.slot) >= slotPoses_.size()) continue;
                SlotPose& pose = slotPoses_[static_cast<size_t>(timeline.slot)];
                float w = 0;
                if (!pose.blend.take(state.fade_, layer, w)) continue;
                timeline.color.sample(f, wrap, v);
                const ColorTransform& setup = data_->slots[static_cast<size_t>(timeline.slot)].color;
                // This order, alpha, red, green, blue multipliers and then the offsets, must match
                // the indices updatePose uses.
                const float base[8] = {setup.alphaMultiplier, setup.redMultiplier, setup.greenMultiplier,
                                       setup.blueMultiplier,  setup.alphaOffset,   setup.redOffset,
                                       setup.greenOffset,     setup.blueOffset};
                // Colour keys are absolute, so their difference from the setup colour is blended:
                // setup alpha 1 with a key of 0.5 at weight 0.5 adds -0.25, which updatePose turns
                // into 0.75.
                for (int k = 0; k < 8; ++k) pose.color[k] += (v[k] - base[k]) * w;
            }
        }
    }
}

void Armature::updatePose() {
    poseDirty_ = false;
    if (!data_) return;
    blendAnimations();
    // Parents come before their children.
    for (size_t i = 0; i < bones_.size(); ++i) {
        Bone* bone = bones_[i].get();
        const BonePose& pose = bonePoses_[i];
        // A copy, so the shared setup data stays untouched and each pose starts from it afresh.
        Transform local = bone->data_->transform;
        local.x += pose.x + bone->offset.x;
        local.y += pose.y + bone->offset.y;
        local.rotation += pose.rotation + bone->offset.rotation;
        // The scales multiply: setup 2, a blended 0.5 above 1 and an offset of 1.5 give 2 * 1.5 *
        // 1.5 = 4.5.
        local.scaleX *= (1.0f + pose.scaleX) * bone->offset.scaleX;
        local.scaleY *= (1.0f + pose.scaleY) * bone->offset.scaleY;
        const Affine m = localMatrix(local);
        // The parent's matrix goes on the left, so the child's transform is applied in the
        // parent's space. It must already be this pass's matrix, which the order of bones_
        // ensures.
        bone->global_ = bone->parent_ ? bone->parent_->global_ * m : m;
    }
    for (const auto& slot : slots_) {
        const Affine& g = slot->bone_->global_;
        Node* node = slot->node_;
        node->setPosition(slot->bone_->getDisplayPosition());
        node->setRotation(slot->bone_->getDisplayRotation());
        // The lengths of the two transformed axes, so scale inherited from parent bones is
        // included.
        node->setScale(std::sqrt(g.a * g.a + g.b * g.b), std::sqrt(g.c * g.c + g.d * g.d));

        const ColorTransform& setup = slot->data_->color;
        const float* d = slotPoses_[static_cast<size_t>(slot->data_ - data_->slots.data())].color;
        // Weights within a layer can add up to more than 1 and push a colour out of range, so the
        // sums are held to it here.
        auto unit = [](float v) { return std::min(1.0f, std::max(0.0f, v)); };
        auto offset = [](float v) { return std::min(255.0f, std::max(-255.0f, v)); };
        const ColorTransform color{unit(setup.alphaMultiplier + d[0]), unit(setup.redMultiplier + d[1]),
                                   unit(setup.greenMultiplier + d[2]), unit(setup.blueMultiplier + d[3]),
                                   offset(setup.alphaOffset + d[4]),   offset(setup.redOffset + d[5]),
                                   offset(setup.greenOffset + d[6]),   offset(setup.blueOffset + d[7])};
        // The nodes are written only when the blended colour changes, so a colour set on a display
        // node directly stays until then.
        if (color != slot->color_) {
            slot->color_ = color;
            const Color3B rgb(channel(color.redMultiplier, color.redOffset),
                              channel(color.greenMultiplier, color.greenOffset),
                              channel(color.blueMultiplier, color.blueOffset));
            const uint8_t alpha = channel(color.alphaMultiplier, color.alphaOffset);
            if (node->getColor() != rgb) node->setColor(rgb);
            if (node->getOpacity() != alpha) node->setOpacity(alpha);
        }
    }
}

// --- AnimationState -------------------------------------------------------------------------

int AnimationState::getCurrentPlayTimes() const {
    return static_cast<int>(std::min<long long>(loopsDone_, INT_MAX));
}

// Turns the clock into a frame of the current loop. At 24 frames a second with loops of 1 s, 2.5 s
// on an endless animation gives 0.5 s, frame 12.
double AnimationState::framePosition() const {
    if (duration_ <= 0.0) return 0.0;
    double local = 0;
    if (completed_ || (playTimes_ > 0 && time_ >= duration_ * playTimes_)) {
        // A finished animation rests on its last frame. The remainder below would give 0 at
        // exactly the total time and snap it back to the first frame.
        local = duration_;
    } else {
        local = time_ - std::floor(time_ / duration_) * duration_;
        // Rounding in the division can leave the remainder slightly outside the loop.
        local = std::min(duration_, std::max(0.0, local));
    }
    return std::min(static_cast<double>(data_->duration), local * frameRate_);
}

bool AnimationState::loopsOn() const {
    if (playTimes_ == 0) return true;
    if (completed_ || duration_ <= 0.0) return false;
    const double loop = std::floor(time_ / duration_);
    // With 3 plays of 1 s, 1.5 s is in loop 1 and another follows; 2.2 s is in loop 2, the last.
    return loop + 1 < playTimes_;
}

// --- Animation ------------------------------------------------------------------------------

AnimationState* Animation::play(const std::string& name, int playTimes) {
    // With no fade and mode All, fadeIn destroys the earlier states at once, so pointers to them
    // must not be kept across a successful call.
    return fadeIn(name, 0.0f, playTimes, 0, std::string(), FadeOutMode::All);
}

AnimationState* Animation::fadeIn(const std::string& name, float fadeSeconds, int playTimes, int layer,
                                  const std::string& group, FadeOutMode mode) {
    const AnimationData* data = data_ ? data_->findAnimation(name) : nullptr;
    if (!data) {
        log("skeletal: armature %s has no animation %s", data_ ? data_->name.c_str() : "?", name.c_str());
        return nullptr;
    }
    // Negative (or not a number): the animation's own fade time.
    double fade = fadeSeconds >= 0.0f ? fadeSeconds : data->fadeInTime;
    fade = std::min(fade, kMaxFadeSeconds);

    // Picks the states that have to make way for the new one. Single means earlier runs of this
    // same animation.
    auto named = [&](const AnimationState& s) {
        switch (mode) {
            case FadeOutMode::None:
                return false;
            case FadeOutMode::SameLayer:
                return s.layer_ == layer;
            case FadeOutMode::SameGroup:
                return s.group_ == group;
            case FadeOutMode::SameLayerAndGroup:
                return s.layer_ == layer && s.group_ == group;
            case FadeOutMode::All:
                return true;
            case FadeOutMode::Single:
                return s.data_->name == name;
        }
        // A mode value outside the enum acts like All.
        return true;
    };
    if (fade > 0.0) {
        for (const auto& s : states_) {
            // One already fading out keeps its own course, so a second fade-in does not restart or
            // lengthen it.
            if (s->fadingOut_ || !named(*s)) continue;
            s->fadingOut_ = true;
            // Starting from the present weight avoids a jump: a state that had faded in to 0.4
            // fades out from 0.4, not from 1.
            s->fadeFrom_ = s->fade_;
            s->fadeTotal_ = fade;
            s->fadeTime_ = 0;
        }
    } else {
        states_.erase(std::remove_if(states_.begin(), states_.end(),
                                     [&](const std::unique_ptr<AnimationState>& s) { return named(*s); }),
                      states_.end());
    }

    auto state = std::make_unique<AnimationState>();
    state->data_ = data;
    state->frameRate_ = data_->frameRate;
    // From frames to seconds: 48 frames at 24 a second make 2 s.
    state->duration_ = data->duration / static_cast<double>(data_->frameRate);
    state->playTimes_ = playTimes < 0 ? data->playTimes : playTimes;
    state->layer_ = layer;
    state->group_ = group;
    state->fadeTotal_ = fade;
    state->fade_ = fade > 0.0 ? 0.0f : 1.0f;
    state->displayKeys_.assign(data->slotTimelines.size(), -1);
    // The state stays at this address when the vector grows, because the vector holds only
    // pointers. The caller does not own it, and it goes once its state is removed.
    AnimationState* raw = state.get();
    states_.push_back(std::move(state));
    lastName_ = name;
    // Makes the next advance report a change even for a step of 0, so the new state reaches the
    // pose.
    changed_ = true;
    return raw;
}

void Animation::stop(const std::string& name) {
    for (const auto& state : states_) {
        if (state->fadingOut_) continue;
        // The state stays in the list and keeps its weight, so its bones hold their pose. Nothing
        // sets playing_ again; play or fadeIn starts a new state.
        if (name.empty() || state->data_->name == name) state->playing_ = false;
    }
    changed_ = true;
}

bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return !s->fadingOut_ && s->isPlaying(); });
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
    // Searched from the back, so of several runs of one animation the latest is found, finished or
    // not.
    for (auto it = states_.rbegin(); it != states_.rend(); ++it) {
        if (!(*it)->fadingOut_ && (*it)->data_->name == name) return it->get();
    }
    return nullptr;
}

void Animation::clear() {
    states_.clear();
    // Without data, later play and fadeIn calls log and return null.
    data_ = nullptr;
    changed_ = true;
}

// Moves the states on by dt and appends their events to fired, frame events first, then
// loopComplete, then complete for each state. No handler runs in here, so the list of states
// cannot change under the loop.
bool Animation::advance(double dt, std::vector<Fired>& fired) {
    // Time never runs backwards: a negative step counts as 0.
    dt = dt > 0.0 ? std::min(dt, kMaxStep) : 0.0;  // also NaN
    bool moved = changed_;
    changed_ = false;
    bool faded = false;
    for (const auto& owned : states_) {
        AnimationState& s = *owned;
        // Fades run on the animation clock, also while the animation is stopped.
        if (s.fadingOut_) {
            s.fadeTime_ += dt;
            // Falls in a straight line from the starting weight: from 0.8 over 0.5 s, it is 0.4
            // after 0.25 s. Landing on exactly 0 marks the state for removal below.
            s.fade_ = s.fadeTime_ + kEpsilon >= s.fadeTotal_
                          ? 0.0f
                          : static_cast<float>(s.fadeFrom_ * (1.0 - s.fadeTime_ / s.fadeTotal_));
            faded = faded || s.fade_ <= 0.0f;
            moved = true;
        } else if (s.fade_ < 1.0f) {
            s.fadeTime_ += dt;
            s.fade_ = s.fadeTime_ + kEpsilon >= s.fadeTotal_ ? 1.0f : static_cast<float>(s.fadeTime_ / s.fadeTotal_);
            moved = true;
        }
        if (!s.isPlaying()) continue;
        moved = true;
        // One fading out moves on but says nothing more.
        const bool speaks = !s.fadingOut_;
        // Refers to the armature data, not to the state, so the events gathered here outlast a
        // state that a handler removes.
        const std::string& name = s.data_->name;
        const bool endless = s.playTimes_ == 0;
        const double length = s.duration_;
        const double t0 = s.time_;
        if (length <= 0.0) {
            // A zero-length animation: every loop ends at once.
            if (!endless) {
                // The plays are counted together, with a single loopComplete for them. An endless
                // animation of zero length has no loop end to report.
                s.loopsDone_ = s.playTimes_;
                s.completed_ = true;
                if (speaks) {
                    fired.push_back({EventObject::kLoopComplete, &name, nullptr});
                    fired.push_back({EventObject::kComplete, &name, nullptr});
                }
            }
            continue;
        }
        const double total = endless ? 0.0 : length * s.playTimes_;
        double t1 = t0 + dt;
        // Lands exactly on the total, the same product framePosition compares with, so the end is
        // recognised there and below: with a total of 2 s, 1.9999995 becomes 2.
        if (!endless && t1 + kEpsilon >= total) t1 = total;

        // Frame events whose moment lies in (t0, t1]; one at frame 0 also fires at the start.
        // Loop numbers stay below 1e9 / (1 / kMaxFrameRate) + 1024 loops, well inside a long long.
        if (speaks && !s.data_->events.empty()) {
            // Checks each loop the step touches. With 1 s loops, a step from 0.9 to 2.1 and an
            // event at 0.5 s, loops 0 to 2 give 0.5, 1.5 and 2.5, and only 1.5 is due. Events in
            // loops past the cap are dropped, though the loops still count below.
            const long long firstLoop = static_cast<long long>(std::floor(t0 / length));
            const long long lastLoop = std::min<long long>(static_cast<long long>(std::floor((t1 + kEpsilon) / length)),
                                                           firstLoop + kMaxLoopsPerAdvance);
            for (long long loop = firstLoop; loop <= lastLoop; ++loop) {
                // At the exact end the loop number is already one past the last play; without this
                // an event at frame 0 would fire for a loop that is not played.
                if (!endless && s.loopBase_ + loop >= s.playTimes_) break;
                for (const FrameEventData& e : s.data_->events) {
                    const double at = static_cast<double>(loop) * length + e.frame / s.frameRate_;
                    // An event at the end of this step fires now and not again, because the next
                    // step begins at that time and requires a later one.
                    const bool due = (at > t0 + kEpsilon || (!s.started_ && at <= kEpsilon)) && at <= t1 + kEpsilon;
                    if (due) fired.push_back({EventObject::kFrameEvent, &name, &e.name});
                }
            }
        }
        // Set after the events, since the frame 0 test above needs to know whether this is the
        // first step.
        s.started_ = true;
        s.time_ = t1;

        long long loops = s.loopBase_ + static_cast<long long>(std::floor((t1 + kEpsilon) / length));
        if (!endless) loops = std::min<long long>(loops, s.playTimes_);
        // A long step that passes several loops reports one loopComplete: 3.2 s over 1 s loops
        // raises the count by 3 and adds a single event.
        if (loops > s.loopsDone_) {
            s.loopsDone_ = loops;
            if (speaks) fired.push_back({EventObject::kLoopComplete, &name, nullptr});
        }
        if (!endless && t1 >= total) {
            s.completed_ = true;
            if (speaks) fired.push_back({EventObject::kComplete, &name, nullptr});
        }
        // Keep the clock small on endless animations.
        if (endless && s.time_ > length * 1024) {
            // Whole loops move from the clock to loopBase_, so the playhead and the count are
            // unchanged: with 1 s loops, 1025.5 s becomes 0.5 s and 1025 loops.
            const double whole = std::floor(s.time_ / length);
            s.time_ = std::max(0.0, s.time_ - whole * length);
            s.loopBase_ += static_cast<long long>(whole);
        }
    }
    if (faded) {
        // Removed only after the loop, as erasing inside it would invalidate the iteration.
        // Pointers to these states end here.
        states_.erase(std::remove_if(states_.begin(), states_.end(),
                                     [](const std::unique_ptr<AnimationState>& s) {
                                         return s->fadingOut_ && s->fade_ <= 0.0f;
                                     }),
                      states_.end());
    }
    return moved;
}

// --- ArmatureDisplay ------------------------------------------------------------------------

ArmatureDisplay::ArmatureDisplay() : dispatcher_(new EventDispatcher) { dispatcher_->setEnabled(false); }

// Defined here because the header only declares EventDispatcher, and destroying the unique_ptr
// needs the full type.
ArmatureDisplay::~ArmatureDisplay() = default;

ArmatureDisplay* ArmatureDisplay::create(const std::shared_ptr<const ArmatureData>& data) {
    if (!data) return nullptr;
    auto* display = new ArmatureDisplay;
    if (!display->init()) {
        // Not autoreleased yet, so it is deleted directly.
        delete display;
        return nullptr;
    }
    display->armatureName_ = data->name;
    // A plain pointer; the armature's shared pointer, taken in build on the next line, keeps the
    // data alive for it.
    display->animation_.data_ = data.get();
    display->armature_.build(data, display, &display->animation_);
    display->autorelease();
    return display;
}

void ArmatureDisplay::addEventListener(const std::string& type, EventHandler handler) {
    // An empty handler would throw when called, so it is not registered.
    if (!handler || disposed_) return;
    dispatcher_->addCustomEventListener(type, [handler](CustomEvent* event) {
        // The object lives only for the duration of the dispatch, so a handler must copy what it
        // wants to keep.
        if (const EventObject* object = EventObject::from(event)) handler(*object);
    });
}

void ArmatureDisplay::removeEventListeners(const std::string& type) { dispatcher_->removeCustomEventListeners(type); }

void ArmatureDisplay::dispose() {
    if (disposed_) return;
    // Set before the rest, and checked by advanceTime between events, so disposing inside a
    // handler also drops the events still waiting. The armature data stays, so bones and slots
    // already handed out remain usable while the display lives.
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
    // The buffer is taken for this call, so a handler that advances the display again
    // works on a buffer of its own.
    std::vector<Animation::Fired> fired;
    fired.swap(fired_);
    fired.clear();
    // The scale is applied in double, and advance holds the product within its limits.
    const bool moved = animation_.advance(static_cast<double>(dt) * animation_.getTimeScale(), fired);
    // The pose comes before the events, so a handler reads positions that belong to the moment of
    // its event.
    if (moved || armature_.poseDirty_) armature_.updatePose();
    for (const Animation::Fired& f : fired) {
        // Checked before each event, since the previous handler may have disposed of the display
        // or disabled the dispatcher. Events skipped here are lost, not kept for later.
        if (disposed_ || !dispatcher_->isEnabled()) break;
        EventObject object{f.type, *f.animation, f.name ? *f.name : std::string(), this};
        CustomEvent event(f.type, &object);
        dispatcher_->dispatchEvent(&event);
    }
    fired.clear();
    // A nested call may have left its own buffer in fired_; the one with the larger capacity is
    // kept.
    if (fired_.capacity() < fired.capacity()) fired_.swap(fired);
    // This may destroy the display, so it must stay last, with no member touched after it.
    release();
}

}  // namespace skeletal
}  // namespace engine
