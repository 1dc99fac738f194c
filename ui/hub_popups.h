#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "data/item.h"
#include "engine/math.h"
#include "scene/base_ui.h"

namespace engine {
class Node;
namespace ui {
class LoadingBar;
class Text;
}  // namespace ui
}  // namespace engine

namespace quorvane {

namespace zone {
struct DailyReward;
}

// The farm hub's pop-ups: the daily reward calendar, the lucky-draw wheel and the star panel.

// The seven-day sign-in calendar (34): the week's panels from data/dailyReward.json, the days
// taken, today and the days to come, and today's gift once a day, at its amounts or at twice
// them after a rewarded video. The gift and the day's mark reach the disk together.
class DailyRewardUI : public BaseUI {
public:
    static constexpr const char* kTable = "data/dailyReward.json";
    static constexpr const char* kPanelFile = "prefabs/DayPanel.csb";
    static constexpr const char* kItemFile = "prefabs/ItemNodeB.csb";
    static constexpr const char* kLastPanelFrame = "dailyUI(1).png";
    static constexpr int kDays = 7;
    static constexpr int kSource = 6;
    static constexpr float kItemScale = 0.65f;

    static DailyRewardUI* create(const std::string& name) { return createScreen<DailyRewardUI>(name); }
    // Where item k of a panel's n items stands in the panel.
    static engine::Vec2 itemPlace(int n, int k);

    void initWidgets() override;
    void onClear(bool keepTimeline) override;
    void onEnterTransitionCallback() override;
    void onTEnd(engine::ui::Widget* widget) override;

    // Builds the seven panels and today's gift.
    void initDay();
    void initRewardInfo(int day, engine::Node* panel, const rapidjson::Value& table, int today);
    // Marks today taken, grants the gift (doubled or not) and closes.
    void getReward(bool doubled);

    // The milestone rows and the day tabs' own touch handler; nothing opens or calls them.
    void updateReward();
    void onDayTouch(engine::ui::Widget* sender, TouchType type);
    void updateDay(int, zone::DailyReward*, bool) {}

    const std::vector<Item>& getPendingRewards() const { return pending_; }

    DailyRewardUI() = default;

private:
    std::vector<Item> pending_;
    engine::Node* videoBtn_ = nullptr;
    engine::Node* getBtn_ = nullptr;
    rapidjson::Document otherRewards_;  // the milestone rows' rewards; nothing loads them
    bool taken_ = false;
};

// The lucky-draw wheel (31): eight prizes, one chosen by weighted chance as the screen is built;
// free once a day, then for a rewarded video with a cool-down of 240 s. The spin grants the prize
// and saves the draw's countdown with it, then the item pop-up takes over.
class LuckyDrawUI : public BaseUI {
public:
    static constexpr int kSlots = 8;
    static constexpr int kSource = 6;
    static constexpr float kTurnSeconds = 3.0f;
    static constexpr float kRestSeconds = 0.3f;
    static constexpr const char* kVideoFile = "prefabs/VideoNode.csb";

    static LuckyDrawUI* create(const std::string& name) { return createScreen<LuckyDrawUI>(name); }
    // The wheel's absolute angle that stops the slot under the pointer: seven turns and its place.
    static float spinAngle(int slot) { return 2520.0f + 90.0f - 45.0f * static_cast<float>(slot); }

    void initWidgets() override;
    void onUpdateA(float dt) override;
    void onTEnd(engine::ui::Widget* widget) override;
    void onTouchKeyBack() override;
    void onExit() override;

    // The prize slot: 2 while hearts are not unlimited, else by the player's gold.
    int randomLuckDraw();
    // Turns the wheel; at its end the countdown takes `state`, the prize is granted, the screen
    // closes into the item pop-up.
    void spin(int state);

    int getSlot() const { return slot_; }
    const Item& getPrize() const { return prize_; }
    // The drawn slot holds something to win: an item kind and an amount above 0.
    bool hasPrize() const;

    LuckyDrawUI() = default;

private:
    void endSpin(int state);

    engine::Node* spinPanel_ = nullptr;
    engine::ui::Text* timer_ = nullptr;
    engine::Node* videoTip_ = nullptr;
    engine::Node* spinBtn_ = nullptr;
    int slot_ = 0;
    Item prize_;
    bool spun_ = false;
    bool ended_ = false;
    int spinState_ = 0;  // the countdown's state once the turn ends
};

// The hub's star panel (26, layout "StarUI"): a bar, a percentage, a box and a take button that
// only wobbles. Only the back key closes it; opening it marks the star tip seen, the back key
// empties the granted item list.
class StarRewardUI : public BaseUI {
public:
    static StarRewardUI* create(const std::string& name) { return createScreen<StarRewardUI>(name); }

    void onEnter() override;
    void initWidgets() override;
    void onTEnd(engine::ui::Widget* widget) override { BaseUI::onTEnd(widget); }
    void onTouchKeyBack() override;
    void updateStarReward() {}

    StarRewardUI() = default;

private:
    engine::ui::LoadingBar* starBar_ = nullptr;
    engine::ui::Text* percentText_ = nullptr;
    engine::Node* rewardBox_ = nullptr;
    engine::ui::Text* getText_ = nullptr;
};

}  // namespace quorvane
