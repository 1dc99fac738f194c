#pragma once

#include <cstdint>
#include <string>

#include "engine/node.h"

namespace quorvane {

// The picture behind a level's board: a layout whose image shows the background of the
// level's kind. It slides in with the board and moves on a replay and on success.
class GameBackground : public engine::Node {
public:
    static constexpr const char* kLayout = "prefabs/GameBg.csb";

    static GameBackground* create();
    ~GameBackground() override = default;
    bool init() override { return engine::Node::init(); }
    void onExit() override;

    // Loads the layout; its "Bg" image shows "res/gameBg/Bg_<kind>.jpg" of the current level.
    void initPrefab();
    void onInit();
    void onReplay();
    void gotoSuc();
    void onRetry() {}
    void onReset() {}
    void playSuc() {}
    void updateHot(bool) {}
    void playFireworks(float);

    engine::Node* getPrefab() const { return prefab_; }
    // The picture asked for, kept even when it is missing.
    const std::string& getPicturePath() const { return picturePath_; }

protected:
    GameBackground() = default;

private:
    std::string name_;
    engine::Node* prefab_ = nullptr;
    int fireworksSound_ = -1;
    std::string picturePath_;
};

}  // namespace quorvane
