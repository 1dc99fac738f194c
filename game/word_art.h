#pragma once

#include "core/root_node.h"

namespace engine {
class ParticleSystem;
namespace ui {
class ImageView;
}
}  // namespace engine

namespace quorvane {

// The praise banner of a combo ("good", "great", "excellent", "amazing"): a pooled node that
// loads its prefab once, shows the picture of its level, plays "idle" and goes back to its
// pool when the clip ends.
class WordArt : public RootNode {
public:
    static constexpr const char* kPrefab = "prefabs/WordArt.csb";

    WordArt() { onClear(true); }
    ~WordArt() override;

    QUORVANE_POOLED_CLASS(WordArt)
    void onClear(bool first) override;

    // The banner of a combo count; attach the node before (see ScoreEffect::init).
    void init(int level);

    // The picture and sound of a praise level (the count modulo 8).
    static const char* pictureOf(int level);
    static int soundOf(int level);

    engine::Node* getPrefab() const { return prefab_; }
    engine::ui::ImageView* getWord() const { return word_; }
    engine::ParticleSystem* getParticle() const { return particle_; }

private:
    engine::Node* prefab_ = nullptr;  // a child for the object's whole life
    engine::ui::ImageView* word_ = nullptr;
    engine::ParticleSystem* particle_ = nullptr;
};

}  // namespace quorvane
