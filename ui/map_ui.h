#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "data/storage_types.h"
#include "engine/scroll_view.h"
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

class Balloon;
class MapNode;
namespace zone {
struct RewardBox;
}

// The island map (5): a vertical chain of islands of five level buttons each, 340 levels on a
// 1080 x 50850 scroll content, with a head icon on the player's current level. Four islands
// stand in the content at a time, paged one per scroll event as the player scrolls; islands of
// the same key (index mod 7) share a layout and are pooled.
//
// Around the map: a side menu of package offers, a set panel (music and sound switches, the
// flower room, the lucky draw, the online rewards), the shop, the star and crown boxes, a
// balloon that pays gold for a video, and the pop-ups that are due. After a level the map plays
// its post-level sequence (map_ui_rewards.cpp): the level's crown lands on its button, its new
// stars pop and feed the star box, the head icon walks to a newly unlocked level and a full
// box flies off to the reward box screen. The records each picture shows are changed and saved
// when the sequence starts it; the pictures follow.
//
// It is the farm hub's twin: the player's home place when the screen manager's home is set to
// the map (SceneManager::setHomeFlag), else no screen opens it.
class MapUI : public BaseUI {
public:
    enum MapState : int {
        Cleared = -1,        // after onClear; paging allowed
        Entering = 0,        // the post-level sequence runs
        Idle = 1,            // paging allowed
        StarBoxFlying = 2,   // the star box flies to its screen, which then stays open
        CrownBoxFlying = 3,  // the same for the crown box
    };

    static constexpr float kContentWidth = 1080.0f;
    static constexpr float kContentHeight = 50850.0f;
    static constexpr int kLevelsPerIsland = 5;
    static constexpr int kShownIslands = 4;
    static constexpr int kScrollZ = -2;
    static constexpr int kHeadIconZ = 3000;
    static constexpr float kHeadIconDrop = 50.0f;  // the head icon stands this far below its button
    static constexpr int kPopupZ = 1002;
    static constexpr int kExitZ = 1004;
    static constexpr int kMenuSize = 140;
    static constexpr int kFlowerGuide = 7;
    static constexpr int kLuckyTips = 4;  // the lucky draw is offered once the counter passes this
    static constexpr int kMenuMusic = 0;
    static constexpr float kCrownDelay = 0.5f;  // after the enter clip
    static constexpr int kCrownSound = 62;
    static constexpr int kRibbons = 10;
    static constexpr int kBalloonSource = 6;  // the gold's source for the statistics
    static constexpr const char* kTipFile = "prefabs/TipNode.csb";
    static constexpr const char* kDownFile = "prefabs/MapUIDown.csb";
    static constexpr const char* kHeadIconFile = "prefabs/HeadIcon.csb";
    static constexpr const char* kCrownFile = "prefabs/ObtainCrown.csb";

    static MapUI* create(const std::string& name);
    MapUI();
    ~MapUI() override;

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
    void onExit() override;
    virtual MapState getMapState() const { return mapState_; }
    virtual void setMapState(MapState state) { mapState_ = state; }

    // --- paging ------------------------------------------------------------------------------
    // The content's size, the current level in view and the four islands around it.
    void initMapNodes();
    // An idle island of the key from the pool, or a new one; the caller holds one reference.
    MapNode* borrowMapNode(int key);
    // Off the content and into the pool of its key.
    void recycleMapNode(MapNode* island);
    // The island of an index into the content, at the front (lowest index) or the back.
    void addMapNode(int index, bool front);
    // -1 drops the front island into the pool, 1 the back one; nothing calls it.
    void removeMapNode(int dir);
    // In map states -1 and 1, one island at most is exchanged per scroll, container-moved or
    // scrolling-began event: a front island wholly below the screen for the one after the
    // back, else a back island wholly above for the one before the front (never below 0);
    // only when the island coming in is not itself wholly off the screen's other side.
    void scrollViewEvent(engine::ui::ScrollView* sender, engine::ui::ScrollView::EventType type);

    // --- scrolling and positions ---------------------------------------------------------------
    // Brings the world point to the screen's middle height, within the content's range; time 0
    // jumps, a negative time takes |distance| / 1000 seconds.
    void scrollToWorldPos(const engine::Vec2& world, float time);
    void scrollToLevel(int level, float time);
    // Where the head icon stands for a level: 50 below its button, in the content.
    engine::Vec2 getLevelNodePos(int level);
    void scrollToMap(int i);
    // The shown island of the level, or null.
    MapNode* getMapNode(int level) const;
    static float countHByIndex(int index);
    static float countHByLevel(int level);
    static float countHByKey(int key);

    // --- level buttons ---------------------------------------------------------------------------
    void onLevelTouch(engine::ui::Widget* sender, TouchType type);
    // The level start screen over the map, which stays beneath as its opener.
    void showLevelUI(int level);

    // --- side menu -------------------------------------------------------------------------------
    void addMenu(UIFlag flag);
    void removeMenu(UIFlag flag);
    void onMenuTouch(engine::ui::Widget* sender, TouchType type);
    void dragonListener(const engine::skeletal::EventObject& event);

    // --- set panel -------------------------------------------------------------------------------
    void updateSetPanel();
    void hideSetPanel();
    void updateMusic();
    void updateSound();

    // --- pop-ups ---------------------------------------------------------------------------------
    void popupUI(UIFlag flag, PushMode mode, int z);
    void popupIntentUI(const UiIntent* intent);
    // Queues what is due, opens the highest queued screen (unless the flower tutorial starts
    // now) and lets the balloon in when it is ready.
    void autoPopupUI();
    // Opens the queued screen with the highest code; one that cannot be made is logged and
    // dropped and the next is tried. The code that opened, or NoneFlag once the queue is empty.
    UIFlag popupQueued();
    void getRewardLevel(int level);
    void moveTo(int a, int b);

    // --- balloon ---------------------------------------------------------------------------------
    void initBalloon();
    void onBalloonTouch(engine::ui::Widget* sender, TouchType type);
    void removeBalloon();
    // The gold of a roll of 0 to 99 for a player tier (tiers 1 to 3 get twice as much).
    static int balloonGold(int roll, int tier);
    // The balloon's gold is granted and its cool-down starts, saved together; the gold granted,
    // or 0 (and nothing changed) when the balloon is not ready. `shown`: the gold goes on the
    // list of what the item pop-up shows, which the caller opens.
    static int grantBalloon(bool shown);

    // --- crowns, star pops and reward boxes (map_ui_rewards.cpp) ---------------------------------
    void initRewardBox();
    void updateRewardBox(BoxId box);
    void obtainCrown();
    void obtainStar();
    void moveToNext();
    void moveEnd();
    void flyBox(BoxId box);
    void showRewardBoxUI();
    void resetBox(BoxId box);
    bool checkRewardBox(BoxId box);
    void openBoxEnd(float);
    void showOtherUI() {}
    void checkLevel() {}
    // The crown of a level is collected: its record and the crown box change and are saved
    // together. False when its crown was not waiting.
    static bool recordCrown(int level);

    // --- what tests and the road read ------------------------------------------------------------
    engine::ui::ScrollView* getScrollView() const { return scrollView_; }
    const std::deque<MapNode*>& getMapNodes() const { return mapNodes_; }
    size_t pooledCount() const;
    engine::Node* getHeadIcon() const { return headIcon_; }
    // The level the head icon stands on (0 before it is placed).
    int getHeadIconLevel() const { return headLevel_; }
    engine::Node* getDownNode() const { return downNode_; }
    bool isSetPanelShown() const { return setPanelShown_; }
    engine::ui::ListView* getMenuList() const { return menuList_; }
    engine::Node* getLotteryTip() const { return lotteryTip_; }
    engine::Node* getOnlineTip() const { return onlineTip_; }
    engine::Node* getFlowerTip() const { return flowerTip_; }
    engine::Node* getOnlineButton() const { return onlineBtn_; }
    engine::ui::Text* getOnlineTimer() const { return onlineTimer_; }
    engine::Node* getMusicMark() const { return musicMark_; }
    engine::Node* getSoundMark() const { return soundMark_; }
    MapNode* getCurrentIsland() const { return currentIsland_; }
    MapNode* getNextIsland() const { return nextIsland_; }
    Balloon* getBalloon() const { return balloon_; }
    engine::skeletal::ArmatureDisplay* getStarterPack() const { return starterPack_; }
    engine::skeletal::ArmatureDisplay* getSpecialPack() const { return specialPack_; }
    engine::skeletal::ArmatureDisplay* getStarBox() const { return starBox_; }
    engine::skeletal::ArmatureDisplay* getCrownBox() const { return crownBox_; }
    engine::ui::Text* getStarBoxText() const { return starBoxText_; }
    engine::ui::Text* getCrownBoxText() const { return crownBoxText_; }
    engine::ui::LoadingBar* getStarBoxBar() const { return starBoxBar_; }
    engine::ui::LoadingBar* getCrownBoxBar() const { return crownBoxBar_; }
    // The award's crown while it shows, or null.
    engine::Node* getObtainedCrown() const { return obtainCrown_; }

private:
    void releaseIslands();
    void disposeDisplays();
    // The flower tutorial starts with the set panel open on its button; true when it is due.
    bool startFlowerGuide();
    void playSetPanel(bool show, std::function<void()> then);
    void openFlowerRoom();
    // The crown's picture ends: on its island's button when that is shown, else it fades away.
    void landCrown(int level);
    // The stars waiting on levels other than the played one are counted and shown.
    void countWaitingStars(int played);
    // The box can fly to its screen: it is full and its screen could be made this visit.
    bool isBoxDue(BoxId box) const;
    engine::skeletal::ArmatureDisplay* boxDisplay(BoxId box) const;

    std::deque<MapNode*> mapNodes_;                 // front: lowest index; each retained
    std::map<int, std::vector<MapNode*>> pool_;     // idle islands by key; each retained
    engine::ui::ScrollView* scrollView_ = nullptr;
    bool setPanelShown_ = false;
    engine::Node* downNode_ = nullptr;
    engine::Node* headIcon_ = nullptr;
    int headLevel_ = 0;
    MapNode* currentIsland_ = nullptr;
    MapNode* nextIsland_ = nullptr;
    engine::Node* lotteryTip_ = nullptr;
    engine::Node* onlineBtn_ = nullptr;
    engine::Node* onlineTip_ = nullptr;
    engine::Node* flowerTip_ = nullptr;
    engine::ui::ListView* menuList_ = nullptr;
    engine::ui::Text* onlineTimer_ = nullptr;
    engine::skeletal::ArmatureDisplay* starterPack_ = nullptr;  // retained
    engine::skeletal::ArmatureDisplay* specialPack_ = nullptr;  // retained
    engine::skeletal::ArmatureDisplay* starBox_ = nullptr;      // retained
    engine::ui::Text* starBoxText_ = nullptr;
    engine::ui::LoadingBar* starBoxBar_ = nullptr;
    engine::skeletal::ArmatureDisplay* crownBox_ = nullptr;  // retained
    engine::ui::Text* crownBoxText_ = nullptr;
    engine::ui::LoadingBar* crownBoxBar_ = nullptr;
    engine::Node* musicMark_ = nullptr;
    engine::Node* soundMark_ = nullptr;
    Balloon* balloon_ = nullptr;  // retained
    engine::Node* obtainCrown_ = nullptr;
    MapState mapState_ = Cleared;
    bool boxUnavailable_ = false;  // the reward box screen could not be made this visit
};

}  // namespace quorvane
