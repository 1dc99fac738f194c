/*
 * Shows a praise picture with its sound, particles and one clip, then goes back to its pool. The
 * level picks a row of a fixed table, which the static picture and sound lookups read too. The
 * prefab and the nodes found in it are looked up only when no prefab is held.
 */
#include "game/word_art.h"

#include <string>

#include "engine/image_view.h"
#include "engine/particle_system.h"
#include "engine/widget.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {

struct Praise {
    const char* picture;
    int sound;
};

// Indexed directly by the remainder, which is why neighbouring rows repeat.
constexpr Praise kPraise[] = {
    {"wordart_good.png", 15},      {"wordart_good.png", 15},      {"wordart_great.png", 17},
    {"wordart_great.png", 17},     {"wordart_excellent.png", 19}, {"wordart_excellent.png", 19},
    {"wordart_amazing.png", 20},   {"wordart_amazing.png", 20},
};

// Remainders 0 to 5 pick their row; 6, 7 and every negative remainder are "amazing".
const Praise& praiseOf(int level) {
    // The remainder keeps the sign of the level: 13 gives 5, "excellent", while -3 stays -3 and
    // takes row 6 instead of reading before the table.
    const int r = level % 8;
    return r >= 0 && r <= 5 ? kPraise[r] : kPraise[6];
}

// The first node of that name under root: direct children first, then each child's subtree.
engine::Node* findNode(engine::Node* root, const std::string& name, int depth = 0) {
    // The depth limit bounds the recursion on a very deep tree.
    if (!root || depth > 64) return nullptr;
    for (engine::Node* child : root->getChildren()) {
        if (child->getName() == name) return child;
    }
    for (engine::Node* child : root->getChildren()) {
        if (engine::Node* found = findNode(child, name, depth + 1)) return found;
    }
    return nullptr;
}

}  // namespace

WordArt::~WordArt() { removeFromParentAndCleanup(true); }

void WordArt::onClear(bool first) {
    RootNode::onClear(first);
    // Any clear that passes false keeps these pointers, so the prefab stays known and init does
    // not load a second one.
    if (first) {
        prefab_ = nullptr;
        word_ = nullptr;
        particle_ = nullptr;
    }
}

const char* WordArt::pictureOf(int level) { return praiseOf(level).picture; }

int WordArt::soundOf(int level) { return praiseOf(level).sound; }

void WordArt::init(int level) {
    if (!prefab_) {
        prefab_ = UITool::loadCsb(kPrefab);
        if (prefab_) {
            addChild(prefab_);
            particle_ = dynamic_cast<engine::ParticleSystem*>(findNode(prefab_, "Particle"));
            word_ = dynamic_cast<engine::ui::ImageView*>(engine::ui::findWidget(prefab_, "Word"));
        }
    }
    const Praise& praise = praiseOf(level);
    UITool::loadImageView(word_, praise.picture, true, engine::ui::PictureSource::SpriteFrame);
    SoundManager::getInstance()->playSound(praise.sound);
    if (particle_) particle_->restart();
    UITool::playAnimation(kPrefab, "idle", prefab_, [this] { returnToPool(); }, false);
}

}  // namespace quorvane
