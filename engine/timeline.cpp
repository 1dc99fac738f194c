#include "engine/timeline.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/layout_data.h"
#include "engine/node.h"

namespace engine {

namespace {

constexpr double kEpsilon = 1e-6;

// The track's value at a frame: held before the first and after the last keyframe,
// straight lines between.
void sample(const layout::Track& track, float frame, float& a, float& b) {
    const auto& keys = track.keys;
    if (frame <= keys.front().frame) {
        a = keys.front().a;
        b = keys.front().b;
        return;
    }
    if (frame >= keys.back().frame) {
        a = keys.back().a;
        b = keys.back().b;
        return;
    }
    auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                                 [](float f, const layout::Keyframe& k) { return f < static_cast<float>(k.frame); });
    auto prev = next - 1;
    if (track.property == layout::Property::Visible) {
        a = prev->a;
        b = prev->b;
        return;
    }
    const float t = (frame - prev->frame) / static_cast<float>(next->frame - prev->frame);
    a = prev->a + (next->a - prev->a) * t;
    b = prev->b + (next->b - prev->b) * t;
}

void collect(Node* node, std::unordered_map<int, Node*>& byTag) {
    if (node->getTimelineTag() != 0) byTag.emplace(node->getTimelineTag(), node);  // the first one wins
    for (Node* child : node->getChildren()) collect(child, byTag);
}

}  // namespace

Timeline::Timeline(std::shared_ptr<const layout::Document> document) : document_(std::move(document)) {}

Timeline::~Timeline() { unbind(); }

bool Timeline::hasClip(const std::string& name) const { return document_->clips.count(name) != 0; }

std::vector<std::string> Timeline::getClipNames() const {
    std::vector<std::string> names;
    for (const auto& clip : document_->clips) names.push_back(clip.first);
    return names;
}

float Timeline::getFrameRate() const { return document_->frameRate; }

const std::string& Timeline::getFile() const { return document_->path; }

float Timeline::getCurrentFrame() const {
    if (clip_.empty()) return 0.0f;
    // Worked out in double and held within the clip before it becomes a float: the product
    // may lie beyond the float range, and sampling must never see a frame outside the keys.
    const double frame = start_ + time_ * document_->frameRate;
    if (!(frame < end_)) return static_cast<float>(end_);
    return static_cast<float>(std::max(frame, static_cast<double>(start_)));
}

bool Timeline::play(const std::string& name, bool loop) {
    auto it = document_->clips.find(name);
    if (it == document_->clips.end()) return false;
    clip_ = name;
    start_ = it->second.start;
    end_ = it->second.end;
    time_ = 0;
    loop_ = loop;
    playing_ = true;
    apply(static_cast<float>(start_));
    return true;
}

void Timeline::setClipEndCallback(const std::string& name, EndCallback callback) {
    if (callback) {
        callbacks_[name] = std::move(callback);
    } else {
        callbacks_.erase(name);
    }
}

void Timeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    bind(target);
    if (playing_) apply(getCurrentFrame());
}

void Timeline::stop() {
    unbind();
    Action::stop();
}

void Timeline::bind(Node* target) {
    unbind();
    if (!target || document_->animated.empty()) return;
    std::unordered_map<int, Node*> byTag;
    collect(target, byTag);
    for (const layout::AnimatedEntry& entry : document_->animated) {
        Binding binding;
        auto it = byTag.find(entry.timelineTag);
        if (it != byTag.end()) {
            binding.node = it->second;
        } else if (entry.isRoot) {
            // An instance of the file carries the tag of the file that placed it: the
            // file's root is the node the timeline runs on.
            binding.node = target;
        } else {
            continue;
        }
        // The target outlives its actions; other nodes may leave the tree while a clip runs.
        binding.retained = binding.node != target;
        if (binding.retained) binding.node->retain();
        binding.tracks = entry.tracks;
        bindings_.push_back(binding);
    }
}

void Timeline::unbind() {
    std::vector<Binding> old;
    old.swap(bindings_);
    for (Binding& binding : old) {
        if (binding.retained) binding.node->release();
    }
}

void Timeline::apply(float frame) {
    for (const Binding& binding : bindings_) {
        Node* node = binding.node;
        for (const layout::Track& track : *binding.tracks) {
            float a = 0, b = 0;
            sample(track, frame, a, b);
            switch (track.property) {
                case layout::Property::Position:
                    node->setPosition(a, b);
                    break;
                case layout::Property::Scale:
                    node->setScale(a, b);
                    break;
                case layout::Property::Rotation:
                    node->setRotation(a);
                    break;
                case layout::Property::Opacity:
                    node->setOpacity(static_cast<uint8_t>(std::lround(a)));
                    break;
                case layout::Property::Visible:
                    node->setVisible(a != 0.0f);
                    break;
            }
        }
    }
}

void Timeline::step(float dt) {
    if (!playing_) return;
    time_ += dt;
    const double length = (end_ - start_) / static_cast<double>(document_->frameRate);
    if (loop_) {
        if (length > 0) time_ = std::fmod(time_, length);
        apply(getCurrentFrame());
        return;
    }
    if (time_ + kEpsilon < length) {
        apply(getCurrentFrame());
        return;
    }
    apply(static_cast<float>(end_));
    playing_ = false;
    auto it = callbacks_.find(clip_);
    if (it == callbacks_.end()) return;
    // The callback may play another clip on this timeline or stop it.
    EndCallback callback = it->second;
    callback();
}

}  // namespace engine
