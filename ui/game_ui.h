#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/storage_types.h"
#include "engine/math.h"
#include "game/game_display.h"

namespace engine {
class Node;
namespace skeletal {
class ArmatureDisplay;
}
namespace ui {
class Button;
class ImageView;
class LoadingBar;
class Text;
class Widget;
}  // namespace ui
}  // namespace engine

namespace quorvane {

class GameBackground;
class GameModel;

// The in-level display: it builds the background and the board, registers them with the game
// manager and ticks the board every frame. Over the board it shows the level's top bar (rolling
// score, score bar with star marks, goal icon and count, settings panel), the three in-level
// prop slots and the balloon supply. The game manager calls back into it at the level's turning
// points; its buttons hand every decision about the level to the game manager.
class GameUI : public GameDisplay {
public:
    static constexpr int kLayoutZ = 80001;
    static constexpr int kEffectZ = 80002;
    static constexpr int kPopupZ = 1000;
    static constexpr int kLevelMusic = 1;
    static constexpr float kStarOriginX = -85.0f;
    static constexpr float kStarOriginY = 7.4f;
    static constexpr const char* kSetNodeFile = "prefabs/GameSetNode.csb";
    static constexpr const char* kPropNodeFile = "prefabs/PropNode.csb";
    static constexpr const char* kVideoNodeFile = "prefabs/VideoNode.csb";
    static constexpr const char* kBalloonNodeFile = "prefabs/BalloonNode.csb";
    static constexpr const char* kLightNodeFile = "prefabs/LightNode.csb";

    // Without a layout (the board's tests use it so): no widgets, no background, no board.
    static GameUI* create();
    // The screen factory's form: loads "ui/<name>.csb"; null when that fails.
    static GameUI* create(const std::string& name);
    ~GameUI() override;
    using BaseUI::init;
    bool init() override;

    // --- BaseUI --------------------------------------------------------------------------
    void initWidgets() override;
    void onClear(bool fresh) override;
    void onEnterTransitionCallback() override;
    void onEnterUICallback() override;
    using BaseUI::onShowUI;
    void onShowUI(const std::string& name, std::function<void()> callback) override;
    void onShowUI(const UiIntent& intent) override;
    void onUpdate(float dt) override;
    void onShowUICallback() override;
    void onTEnd(engine::ui::Widget* widget) override;
    void onTouchKeyBack() override;

    GameBackground* getGameBg() const override { return background_; }
    virtual void setGameBg(GameBackground* background) { background_ = background; }
    GameModel* getGameModel() const { return board_; }

    // --- what the game manager calls ----------------------------------------------------
    void onInit() override;          // state 0: reset for a new run
    void doEnter() override;         // state 1: the "init" clip, then touchable and play
    void showTarget() override;      // state 7: the level-goal intro
    void completeTarget() override;  // the goal is met
    void showTutorial(const std::string& clip) override;
    // v other than -1: a new roll target; then one roll step.
    void updateScore(int value) override;
    // p other than -1: the bar climbs toward its whole part; then one bar step.
    void updateScoreBar(float percent) override;
    void flyStarEffect(int star) override;
    void updateTarget(const std::string& text) override;
    // Flies a goal item (added at z 80002) to the goal point, then runs the call.
    void flyTargetEffect(engine::Node* node, std::function<void()> call) override;
    void changeGameTopOpacity(bool restore) override;
    void onRetry() override;
    void onReplay() override;
    void gotoSuc() override;
    void onReset(bool hide) override;
    void setGoalPoint(const engine::Vec2& point) { goalPoint_ = point; }
    const engine::Vec2& getGoalPoint() const { return goalPoint_; }

    // --- the display's own ---------------------------------------------------------------
    void updateMusic();
    void updateSound();
    void resetData();
    void updateSet(bool open);
    bool isSettingsOpen() const { return settingsOpen_; }
    int getShownScore() const { return shownScore_; }
    int getTargetScore() const { return targetScore_; }
    int getBarTarget() const { return barTarget_; }
    const std::vector<engine::ui::Button*>& getStarMarks() const { return starMarks_; }
    size_t starEffectCount() const { return starEffects_.size(); }

    // --- prop slots ----------------------------------------------------------------------
    engine::ui::Widget* updateProp(int id, bool unused) override;
    void updateAllProps(bool attach);
    void onTouchProp(engine::ui::Widget* sender, TouchType type);
    void preuseProp(ItemID id) override;
    void giveupProp(ItemID id) override;
    void useProp(ItemID id) override;
    void tipPropAI() override;
    void hideFinger();
    void autoSelectedProp() {}
    engine::Node* findPropSlot(ItemID id) const;
    engine::Node* getVideoBadge() const { return videoBadge_; }
    engine::skeletal::ArmatureDisplay* getFinger() const { return finger_; }

    // --- balloon supply ------------------------------------------------------------------
    void initBalloon();
    void updateBalloon();
    void showSupply();
    engine::Node* getBalloon() const { return balloon_; }

protected:
    GameUI() = default;

    void initStarsPos();
    void rollStep();
    void barStep();
    void clearStarEffects();

    GameBackground* background_ = nullptr;
    GameModel* board_ = nullptr;
    engine::Node* gameTop_ = nullptr;
    engine::Node* setNode_ = nullptr;
    engine::Node* cdPanel_ = nullptr;
    engine::ui::Text* scoreNum_ = nullptr;
    engine::ui::LoadingBar* scoreBar_ = nullptr;
    engine::Node* completed_ = nullptr;
    engine::ui::ImageView* targetIcon_ = nullptr;
    engine::ui::Text* targetNum_ = nullptr;
    engine::ui::Button* musicBtn_ = nullptr;
    engine::ui::Button* soundBtn_ = nullptr;
    std::vector<engine::ui::Button*> starMarks_;
    engine::Vec2 starOrigin_{kStarOriginX, kStarOriginY};
    float barWidth_ = 0.0f;
    int shownScore_ = 0;
    int targetScore_ = 0;
    int rollStep_ = 0;
    int barTarget_ = 0;
    engine::Vec2 goalPoint_;
    bool settingsOpen_ = false;
    std::vector<engine::skeletal::ArmatureDisplay*> starEffects_;  // retained until the next reset
    engine::skeletal::ArmatureDisplay* finger_ = nullptr;          // retained; made once
    engine::Node* videoBadge_ = nullptr;                           // a child of a slot, not owned
    engine::Node* balloon_ = nullptr;
    engine::ui::Text* balloonTimer_ = nullptr;
    engine::Node* balloonLight_ = nullptr;
};

}  // namespace quorvane
