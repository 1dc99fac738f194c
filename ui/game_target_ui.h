#pragma once

#include <string>

#include "game/game_types.h"
#include "scene/base_ui.h"

namespace engine::skeletal {
class ArmatureDisplay;
struct EventObject;
}  // namespace engine::skeletal

namespace quorvane {

// The level-goal intro: the armature "GameTarget" plays the goal of the level's kind once and
// the screen closes itself with "exit". The level then goes on as the display's entry goes on
// once its clip has ended: after the intro's own states (10, the devil, on a witch level; 8
// otherwise) come the level's tutorial or its first shot. A kind without a goal clip, or no
// armature, closes the intro as soon as it has entered.
class GameTargetUI : public BaseUI {
public:
    static constexpr const char* kArmature = "GameTarget";
    static constexpr float kTimeScale = 1.3f;

    static GameTargetUI* create(const std::string& name);
    ~GameTargetUI() override;

    void initWidgets() override;
    void onEnterUICallback() override;
    void onExitUICallback() override;

    void initAnim();
    // The goal clip's loop has ended: close.
    void animEventHandler(const engine::skeletal::EventObject& event);

    // The goal clip of a level kind; null for a kind outside Star to Witch.
    static const char* clipOf(GameType type);
    engine::skeletal::ArmatureDisplay* getGoalAnimation() const { return anim_; }

private:
    void close();

    engine::skeletal::ArmatureDisplay* anim_ = nullptr;  // retained
    bool playing_ = false;     // a goal clip runs
    bool clipEnded_ = false;   // it ended before the screen had entered
    bool handedOver_ = false;  // the level has been moved on
};

}  // namespace quorvane
