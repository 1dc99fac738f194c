// The goal flight the board asks of the display.
#include "game/game_display.h"
#include "game/game_manager.h"

namespace quorvane {

void GameManager::flyTargetEffect(engine::Node* node, std::function<void()> call) {
    if (gameUI_) gameUI_->flyTargetEffect(node, std::move(call));
}

}  // namespace quorvane
