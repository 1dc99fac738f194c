#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/action.h"

namespace engine {

namespace layout {
struct Document;
struct Track;
}  // namespace layout

// The clips of one layout file as an action. Play a clip, then run the timeline on a node
// that was built from that file (or holds an instance of it): the timeline animates the
// nodes of that tree which the file's keyframes name. A clip runs from its start frame to
// its end frame at the file's frame rate on the frame clock; when a clip that does not loop
// reaches its end, its end callback runs and the timeline is done. A looping clip never ends.
// Stopping the action (node->stopAction) ends a clip without its callback.
class Timeline : public Action {
public:
    using EndCallback = std::function<void()>;

    ~Timeline() override;

    bool hasClip(const std::string& name) const;
    std::vector<std::string> getClipNames() const;
    // False, and nothing changes, when there is no clip of that name.
    bool play(const std::string& name, bool loop);
    // One callback per clip; an empty function removes it.
    void setClipEndCallback(const std::string& name, EndCallback callback);
    void clearClipEndCallbacks() { callbacks_.clear(); }

    bool isPlaying() const { return playing_; }
    bool isLooping() const { return loop_; }
    const std::string& getCurrentClip() const { return clip_; }
    // The frame shown now, fractional between keyframes.
    float getCurrentFrame() const;
    float getFrameRate() const;
    const std::string& getFile() const;

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return !playing_; }

private:
    friend class LayoutLoader;
    explicit Timeline(std::shared_ptr<const layout::Document> document);

    void bind(Node* target);
    void unbind();
    void apply(float frame);

    struct Binding {
        Node* node = nullptr;
        bool retained = false;
        const std::vector<layout::Track>* tracks = nullptr;
    };

    std::shared_ptr<const layout::Document> document_;
    std::vector<Binding> bindings_;
    std::map<std::string, EndCallback> callbacks_;
    std::string clip_;
    int start_ = 0;
    int end_ = 0;
    double time_ = 0;
    bool loop_ = false;
    bool playing_ = false;
};

}  // namespace engine
