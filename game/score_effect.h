#pragma once

#include <string>

#include "core/root_node.h"

namespace quorvane {

// The number that rises from a scored bubble: a pooled node that loads its prefab once, plays
// one clip and goes back to its pool when the clip ends.
class ScoreEffect : public RootNode {
public:
    static constexpr const char* kPrefab = "prefabs/ScoreEffect.csb";

    ScoreEffect() = default;
    ~ScoreEffect() override;

    QUORVANE_POOLED_CLASS(ScoreEffect)
    void onClear(bool first) override { RootNode::onClear(first); }

    // Shows the points in the font and plays the clip; attach the node before, so that a clip
    // that ends at once takes it off the board again.
    void init(int points, const std::string& clip, const std::string& font);
    engine::Node* getPrefab() const { return prefab_; }

private:
    engine::Node* prefab_ = nullptr;  // a child for the object's whole life
    std::string path_;
};

}  // namespace quorvane
