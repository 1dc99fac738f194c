#pragma once

#include <string>

#include "scene/base_ui.h"

namespace quorvane {

// The revive offer (13), shown when a level runs out of shots before its goal: 8 more shots
// for gold (200, then 100 more for each revive of the attempt), or 4 for a rewarded video once
// the advertising bridge allows a free revive. Closing it without a revive fails the level, and
// so does a video the host answers as not earned; a video the host leaves unanswered until the
// bridge's timeout leaves the offer standing, and its "earned", should it still come while the
// offer stands, revives.
class RelifeUI : public BaseUI {
public:
    static constexpr int kBaseCost = 200;
    static constexpr int kCostStep = 100;
    static constexpr int kGoldShots = 8;
    static constexpr int kVideoShots = 4;

    static RelifeUI* create(const std::string& name) { return createScreen<RelifeUI>(name); }

    void initWidgets() override;
    void onEnterUICallback() override;
    void onTEnd(engine::ui::Widget* widget) override;
    void onTouchKeyBack() override;
    void doRevive(bool revive, int shots);

    int getCost() const { return cost_; }

    RelifeUI() = default;

private:
    // The video button hidden and the gold button alone in the middle, as without a free revive.
    void hideVideo();

    int cost_ = kBaseCost;
    bool decided_ = false;
};

// The fail screen (9): Retry (the level's start screen) or Quit (the hub).
class FailUI : public BaseUI {
public:
    static FailUI* create(const std::string& name) { return createScreen<FailUI>(name); }

    void initWidgets() override;
    void onEnterUICallback() override;
    void onTEnd(engine::ui::Widget* widget) override;
    void onTouchKeyBack() override;
    void retryGame(bool retry);

    FailUI() = default;

private:
    bool decided_ = false;
};

// The give-up question (14) from the in-level settings: play on, or give up (the hub before
// the first shot, the fail screen after it).
class GiveUpUI : public BaseUI {
public:
    static GiveUpUI* create(const std::string& name) { return createScreen<GiveUpUI>(name); }

    void initWidgets() override;
    void onEnterUICallback() override;
    void onTEnd(engine::ui::Widget* widget) override;
    void onTouchKeyBack() override;
    void giveUp(bool confirm);

    GiveUpUI() = default;

private:
    engine::Node* loseHeart_ = nullptr;
};

}  // namespace quorvane
