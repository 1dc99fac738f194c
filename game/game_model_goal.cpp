// Goals the board counts itself as bubbles enter and leave the grid: the stars under row 0 of
// a star level, revealed and flown to the goal icon, and the elf of a sprite level.
#include "data/json_tool.h"
#include "data/local_data.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "game/bubble.h"
#include "game/game_manager.h"
#include "game/game_model.h"

namespace quorvane {

namespace {

GameManager* manager() { return GameManager::getInstance(); }

}  // namespace

void GameModel::statsTarget(Bubble* bubble, bool removed) {
    GameManager* gm = manager();
    if (!bubble) return;
    if (gm->isSpriteLevel()) {
        // A wheel carrying the elf moves it inside the grid: that neither frees nor traps it.
        if (bubble->isSprite() && !gridMove_) gm->updateAllTarget(removed, 1);
        return;
    }
    if (!gm->isStarLevel() || bubble->getGrid2D().y != 0) return;
    Bubble* star = findStarBubble(Grid2D(bubble->getGrid2D().x, 0));
    if (!star) return;
    if (removed && !star->isVisible()) {
        star->setVisible(true);
        flyTarget(bubble->getWorldPosition());
        gm->updateTarget(true, 1);
    } else if (!removed && star->isVisible()) {
        star->setVisible(false);
        gm->updateTarget(false, 1);
    }
}

void GameModel::statsTarget(const Grid2D& cell, bool removed) {
    GameManager* gm = manager();
    if (!gm->isStarLevel() || cell.y != 0) return;
    Bubble* star = findStarBubble(cell);
    if (!star) return;
    if (removed && !star->isVisible()) {
        star->setVisible(true);
        flyTarget(gm->convertToPosition(cell, true));
        gm->updateTarget(true, 1);
    } else if (!removed && star->isVisible()) {
        star->setVisible(false);
        gm->updateTarget(false, 1);
    }
}

void GameModel::flyTarget(const engine::Vec2& position) {
    GameManager* gm = manager();
    if (!gm->isStarLevel()) return;
    const rapidjson::Value& entry = LocalData::getInstance()->getBubbleInfo("Star");
    if (!entry.IsObject()) return;
    const auto found = entry.FindMember("fly");
    if (found == entry.MemberEnd() || !found->value.IsObject() || found->value.MemberCount() == 0) return;
    const rapidjson::Value& fly = found->value;
    engine::skeletal::ArmatureDisplay* display =
        engine::skeletal::Factory::getInstance()->buildArmatureDisplay(JsonTool::GetString(fly, "file", ""));
    // Without its armature the star cannot fly: the found count stands, the shown one waits.
    if (!display) return;
    display->setScale(JsonTool::GetFloat(fly, "scale", 0.0f));
    display->getAnimation()->setTimeScale(JsonTool::GetFloat(fly, "timeScale", 0.0f));
    display->getAnimation()->play(JsonTool::GetString(fly, "name", ""), -1);
    display->setPosition(position);
    addAnim(display);
    gm->flyTargetEffect(display, [this, display] {
        removeAnim(display);
        GameManager::getInstance()->updateShowTarget(true, 1);
    });
}

Bubble* GameModel::findStarBubble(const Grid2D& cell) const {
    for (Bubble* star : starBubbles) {
        if (star->getGrid2D() == cell) return star;
    }
    return nullptr;
}

void GameModel::updateTopBubble() {
    for (Bubble* top : topBubbles) top->setVisible(findBubbleFromMap(top->getGrid2D()) == nullptr);
}

}  // namespace quorvane
