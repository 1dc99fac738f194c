#pragma once

#include <string>
#include <vector>

#include "scene/base_ui.h"

namespace engine {
class Node;
namespace ui {
class ImageView;
class LoadingBar;
class Widget;
}  // namespace ui
}  // namespace engine

namespace quorvane {

class Bubble;

// The score tally (10): counts the won level's score up toward its full score, lighting the
// three star markers at their thresholds and the crown at the full score, with bubbles jumping
// across; below the full score a rewarded video may buy the crown. Closing it records the win
// (game state 38).
class StatsScoreUI : public BaseUI {
public:
    static constexpr int kCountingState = 1;
    static constexpr int kDoneState = 10;
    static constexpr int kCrownSound = 62;
    static constexpr int kJumpSound = 23;
    static constexpr float kBarWidth = 554.0f;
    static constexpr float kBubbleInterval = 0.1f;
    static constexpr float kCloseDelay = 1.0f;

    static StatsScoreUI* create(const std::string& name) { return createScreen<StatsScoreUI>(name); }

    void onExit() override;
    void initWidgets() override;
    void onEnterUICallback() override;
    void onExitUICallback() override;
    void onUpdate(float dt) override;
    void onTEnd(engine::ui::Widget* widget) override;
    void onTouchKeyBack() override {}
    virtual int getStatsState() const { return statsState_; }
    virtual void setStatsState(int state) { statsState_ = state; }

    void updateScore(float dt);
    void brightStar(int index);
    void brightCrown();
    void jumpBubble();
    void onStatsEnd();
    void onEnd();
    void getCrown(bool earned);

    int getCounted() const { return counted_; }
    int getTarget() const { return target_; }
    int getStep() const { return step_; }
    int getNextStar() const { return nextStar_; }
    size_t jumpingCount() const { return bubbles_.size(); }
    engine::ui::LoadingBar* getScoreBar() const { return scoreBar_; }
    engine::ui::ImageView* getCrownImage() const { return crownImage_; }

    StatsScoreUI() = default;

private:
    // Bar, crown and stars after the counter moved.
    void showCount();
    float share() const;
    int threshold(int index) const;

    int nextStar_ = 0;
    std::vector<engine::Node*> stars_;
    std::vector<Bubble*> bubbles_;
    engine::ui::LoadingBar* scoreBar_ = nullptr;
    engine::ui::ImageView* crownImage_ = nullptr;
    engine::Node* crown_ = nullptr;
    engine::Node* scoreBg_ = nullptr;
    engine::ui::Widget* videoBtn_ = nullptr;
    engine::ui::Widget* exitBtn_ = nullptr;
    int maxScore_ = 0;
    int target_ = 0;
    int counted_ = 0;
    int step_ = 1;
    float bubbleTimer_ = 0.0f;
    int statsState_ = -1;
    bool crownLit_ = false;
    bool closing_ = false;
    bool wonRequested_ = false;
};

}  // namespace quorvane
