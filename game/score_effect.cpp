/*
 * A reused node keeps its prefab, path and 0.6 scale, so a later init only rewrites the font and
 * digits before replaying the clip; the clip's end callback is what hands the node back.
 */
#include "game/score_effect.h"

#include "engine/text.h"
#include "scene/ui_tool.h"

namespace quorvane {

ScoreEffect::~ScoreEffect() { removeFromParentAndCleanup(true); }

void ScoreEffect::init(int points, const std::string& clip, const std::string& font) {
    if (!prefab_) {
        path_ = kPrefab;
        prefab_ = UITool::loadCsb(path_);
        if (prefab_) {
            prefab_->setScale(0.6f);
            addChild(prefab_);
        }
    }
    if (prefab_) {
        if (auto* num = prefab_->getChildByName<engine::ui::TextBMFont>("Num")) {
            num->setFontFile(font);
            num->setString(std::to_string(points));
        }
    }
    UITool::playAnimation(path_, clip, prefab_, [this] { returnToPool(); }, false);
}

}  // namespace quorvane
