#pragma once

#include <string>
#include <vector>

#include "data/item.h"
#include "data/storage_types.h"
#include "engine/math.h"
#include "scene/base_ui.h"

namespace engine {
class Node;
namespace skeletal {
class ArmatureDisplay;
struct EventObject;
}  // namespace skeletal
}  // namespace engine

namespace quorvane {

// The reward box screen (43): a stage, the star or crown box falling onto it and opening, its
// rewards jumping out one by one into a grid, then Confirm or a rewarded video that doubles
// them. Either way the box is claimed once and moves to its next tier; the back key does
// nothing.
class RewardBoxUI : public BaseUI {
public:
    static constexpr float kRewardInterval = 0.15f;
    static constexpr int kRewardSource = 2;
    static constexpr int kEnterSound = 64;
    static constexpr int kRewardSound = 23;

    static RewardBoxUI* create(const std::string& name) { return createScreen<RewardBoxUI>(name); }
    ~RewardBoxUI() override;

    // Where reward n of count lands.
    static engine::Vec2 gridPlace(int count, int n);
    // Claims the box and grants its rewards (doubled or not), each once.
    static void claim(BoxId id, const std::vector<Item>& rewards, bool doubled);

    void onExit() override;
    void initWidgets() override;
    void onEnterUICallback() override;
    void onTEnd(engine::ui::Widget* widget) override;
    void onTouchKeyBack() override {}

    void initStage();
    void stageAnimListener(const engine::skeletal::EventObject& event);
    void initBox();
    void boxAnimListener(const engine::skeletal::EventObject& event);
    void initReward();
    void showReward(float dt);
    void showBtn();
    void hideBtn();
    void getReward(bool doubled);
    void updateItemNode();
    engine::Node* createItemNode(const Item& item);

    BoxId getBoxId() const { return boxId_; }
    const std::vector<Item>& getRewards() const { return rewards_; }
    int getShownCount() const { return shown_; }

    RewardBoxUI() = default;

private:
    void disposeArmatures();
    // The box plays "open"; without that clip the rewards come at once.
    void openBox();

    engine::skeletal::ArmatureDisplay* stage_ = nullptr;  // retained
    engine::skeletal::ArmatureDisplay* box_ = nullptr;    // retained
    engine::Node* confirmBtn_ = nullptr;
    engine::Node* videoBtn_ = nullptr;
    engine::Node* stageNode_ = nullptr;
    engine::Node* boxNode_ = nullptr;
    engine::Vec2 origin_;
    engine::Vec2 start_{540.0f, 400.0f};
    std::vector<Item> rewards_;
    int shown_ = 0;
    BoxId boxId_ = StarBox;
    bool claimed_ = false;
    bool rewardsLaidOut_ = false;
};

}  // namespace quorvane
