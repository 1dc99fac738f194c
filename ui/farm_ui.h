#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/storage_types.h"
#include "scene/base_ui.h"

namespace engine {
class Node;
namespace skeletal {
class ArmatureDisplay;
struct EventObject;
}  // namespace skeletal
namespace ui {
class ListView;
class LoadingBar;
class Text;
class Widget;
}  // namespace ui
}  // namespace engine

namespace quorvane {

class Cat;
class FlowerNode;
namespace zone {
struct Flower;
struct RewardBox;
}  // namespace zone

// The farm hub (6), where the player comes back between levels. After its entry it collects
// the crowns of the levels won into the crown box (which flies off to the reward box screen
// when full), then opens the screens that are due one at a time, highest code first: the
// package offers, the daily reward, the lucky draw, the rating prompt, a new item's card and
// the start screen of the next level. Its buttons start the highest unlocked level and open
// the meta-game's screens; a menu column holds the package offers.
//
// Its lands show the flower room's flowers: the current one is planted and grown with the
// stars won, upgraded level by level, and at its top level produces gold while the next one
// becomes current (farm_ui_flowers.cpp). The flower tutorial starts here, in place of the
// pop-ups it holds back.
class FarmUI : public BaseUI {
public:
    enum MapState : int {
        Cleared = -1,
        Entering = 0,       // the enter clip has ended, the crowns are on their way
        Idle = 1,           // nothing animates; pop-ups may open
        StarBoxFlying = 2,  // never reached: the hub has no star box
        CrownBoxFlying = 3, // the crown box flies, then the reward box screen is open
        PlantWaiting = 4,   // the current flower waits for the player to plant it
        Growing = 5,        // the current flower takes stars from the pool, one per 0.1 s
        Upgrading = 6,
        Settling = 7,       // the last star has been sent
    };

    static constexpr int kPopupZ = 1002;
    static constexpr int kExitZ = 1004;
    static constexpr float kCrownDelay = 0.5f;  // after the enter clip
    static constexpr int kCrownSound = 62;
    static constexpr int kRibbons = 10;
    static constexpr int kMenuSize = 140;
    static constexpr int kCatTag = 45000;
    static constexpr int kFlowerGuide = 7;

    static FarmUI* create(const std::string& name);
    ~FarmUI() override;

    void initWidgets() override;
    void onClear(bool keepTimeline) override;
    void onEnterTransitionCallback() override;
    void onEnterUICallback() override;
    using BaseUI::onHideUI;
    void onHideUI(const std::string& name) override;
    void onHideUICallback() override;
    using BaseUI::onShowUI;
    void onShowUI(const std::string& name) override;
    void onShowUI(const UiIntent& intent) override;
    void onUpdate(float dt) override;
    void onUpdateA(float dt) override;
    void onUpdateB(float dt) override;
    void onShowUICallback() override;
    void onTEnd(engine::ui::Widget* widget) override;
    void onTouchKeyBack() override;
    virtual MapState getMapState() const { return mapState_; }
    virtual void setMapState(MapState state) { mapState_ = state; }
    void onExit() override;

    // --- pop-ups and buttons -------------------------------------------------------------
    // Queues what is due and opens the highest queued screen; held back by flower work.
    void autoPopupUI();
    // Opens the code over the hub, which stays beneath and hears its result.
    void popupUI(UIFlag flag, PushMode mode, int z);
    void showLevelUI(int level);
    // Opens the queued screen with the highest code; one that cannot be made is logged and
    // dropped and the next is tried, down to `lowest`. The code that opened, or NoneFlag once
    // nothing from `lowest` up is queued.
    UIFlag popupQueued(UIFlag lowest = NoneFlag);

    // --- the package menu ----------------------------------------------------------------
    void addMenu(UIFlag flag);
    void removeMenu(UIFlag flag);
    void onMenuTouch(engine::ui::Widget* sender, TouchType type);
    void dragonListener(const engine::skeletal::EventObject& event);

    // --- crowns and the crown box ----------------------------------------------------------
    void initRewardBox();
    void updateRewardBox(BoxId id);
    // The crown of the next level whose crown is earned and not collected, or moveEnd.
    void obtainCrown();
    void collectCrown();
    void moveEnd();
    void flyBox(BoxId id);
    void showRewardBoxUI();
    void resetBox(BoxId id);
    // The box text as updateRewardBox writes it.
    static std::string boxText(const zone::RewardBox& box);
    // The level to collect a crown of next: the game manager's current level when its crown
    // waits, else the first such level; 0 when none waits.
    static int nextCrownLevel();

    // --- the lands, the flowers and the cat ------------------------------------------------
    static constexpr int kPlantSound = 67;
    static constexpr float kSettle = 0.5f;       // after the last star has arrived
    static constexpr float kUpgradeTime = 2.0f;  // from the upgrade to the next step
    static constexpr float kAfterPlant = 1.0f;   // from the new flower to the pop-ups
    static constexpr float kNextFlowerWait = 0.5f;

    void initFinger();
    // The cat, one land per flower of the room with the node of each planted flower, and the
    // current flower's plant button.
    void initFlowers();
    // Plays the land prefab's clip on the land; `done` (may be empty) when it ends.
    void updateLand(engine::Node* land, const std::string& clip, std::function<void()> done);
    // A locked current flower's land offers its plant button and cost; the finger points at it
    // when the pool covers the cost.
    void updatePlantNode();
    void onPlantTouch(engine::ui::Widget* sender, TouchType type);
    // The planting of a flower the save store has just planted: its land's clip, its node
    // jumping in, then the pop-ups (which start its growth).
    void unlockFlower(zone::Flower* flower);
    // True when flower work holds the pop-ups back: stars to grow, a flower to plant, or a
    // current flower saved ready to upgrade or producing that the hub moves on.
    bool checkOperaFlower();
    // One star into the current flower per 0.1 s while it grows.
    void onUpdateFlower();
    // Settling, then `duration` + 0.5 s later the upgrade of a flower whose level is full, or
    // the pop-ups. The hub calls it as the last star in flight arrives.
    void doGrowFinish(float duration);
    void doUpgradeEnd();
    void doPlantNext();
    // The finger to the world point: it moves there, stays, or fades in there.
    void moveFinger(const engine::Vec2& world);
    // Null for a locked flower or one that cannot be shown.
    FlowerNode* createFlower(zone::Flower* flower);
    void showFinger(engine::Node* node, const engine::Vec2& offset);
    void hideFinger();
    // The land of the flower with that id, or null.
    engine::Node* getLand(int id) const;
    // The node of the planted flower with that id, or null.
    FlowerNode* getFlowerNode(int id) const;

    // --- operations nothing calls ----------------------------------------------------------
    void initBalloon() {}
    void removeBalloon() {}
    void checkLevel() {}
    void showOtherUI() {}
    void onBalloonTouch(engine::ui::Widget* sender, TouchType type);
    void moveTo(int a, int b);
    void popupIntentUI(const UiIntent* intent);
    void getRewardLevel(int level);
    void moveToNext() { moveEnd(); }
    void obtainStar() { updateRewardBox(CrownBox); }
    bool checkRewardBox(BoxId id);
    void openBoxEnd(float);

    engine::Node* getDownNode() const { return downNode_; }
    engine::Node* getLotteryTip() const { return lotteryTip_; }
    engine::Node* getDailyTip() const { return dailyTip_; }
    engine::ui::ListView* getMenuList() const { return menuList_; }
    engine::ui::Text* getLevelText() const { return levelText_; }
    engine::skeletal::ArmatureDisplay* getStarterPack() const { return starterPack_; }
    engine::skeletal::ArmatureDisplay* getSpecialPack() const { return specialPack_; }
    engine::skeletal::ArmatureDisplay* getCrownBox() const { return crownBox_; }
    engine::ui::Text* getCrownBoxText() const { return crownBoxText_; }
    engine::ui::LoadingBar* getCrownBoxBar() const { return crownBoxBar_; }
    engine::Node* getObtainedCrown() const { return obtainCrown_; }
    engine::skeletal::ArmatureDisplay* getFinger() const { return finger_; }
    Cat* getCat() const { return cat_; }
    zone::Flower* getCurrentFlower() const { return currentFlower_; }
    int getStarsToGrow() const { return starsToGrow_; }
    const std::vector<engine::Node*>& getLands() const { return lands_; }
    const std::vector<FlowerNode*>& getFlowerNodes() const { return flowerNodes_; }

    FarmUI() = default;

private:
    void disposeDisplays();
    // The crown of crownLevel_ is counted: the level record and the box are saved together.
    void recordCrown();
    // The crown box is full and its screen can be opened.
    bool isBoxDue() const;
    // The current flower's upgrade, with its node's change of display.
    void upgradeCurrent();
    // A current flower planted while the hub was hidden (in the flower room) is planted on its
    // land as the hub's own planting does; true when that has started.
    bool plantUnshownFlower();
    // The flowers' timers, and the finger on the first gold ready when nothing is to plant.
    void updateHarvestFinger(float dt);
    // A star sent by onUpdateFlower has arrived.
    void onStarArrived();

    engine::Node* downNode_ = nullptr;
    engine::Node* lotteryTip_ = nullptr;
    engine::Node* dailyTip_ = nullptr;
    engine::ui::ListView* menuList_ = nullptr;
    engine::ui::Text* levelText_ = nullptr;
    engine::skeletal::ArmatureDisplay* starterPack_ = nullptr;  // retained
    engine::skeletal::ArmatureDisplay* specialPack_ = nullptr;  // retained
    engine::skeletal::ArmatureDisplay* starBox_ = nullptr;      // never built: the hub has no star box
    engine::ui::Text* starBoxText_ = nullptr;
    engine::ui::LoadingBar* starBoxBar_ = nullptr;
    engine::skeletal::ArmatureDisplay* crownBox_ = nullptr;  // retained
    engine::ui::Text* crownBoxText_ = nullptr;
    engine::ui::LoadingBar* crownBoxBar_ = nullptr;
    engine::Node* obtainCrown_ = nullptr;
    engine::skeletal::ArmatureDisplay* finger_ = nullptr;  // retained
    std::vector<engine::Node*> lands_;
    std::vector<FlowerNode*> flowerNodes_;
    Cat* cat_ = nullptr;  // retained: the level start screen borrows it onto its panel
    int starsToGrow_ = 0;
    int starsInFlight_ = 0;
    zone::Flower* currentFlower_ = nullptr;
    MapState mapState_ = Cleared;
    bool planting_ = false;       // from a planting until its pop-ups run
    int crownLevel_ = 0;          // the level whose crown is on its way
    bool boxUnavailable_ = false;  // the reward box screen could not be made this visit
};

}  // namespace quorvane
