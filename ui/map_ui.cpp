/*
 * Drives the island map screen: it finds the widgets, keeps a moving window of islands inside a
 * long scroll content, and turns taps into requests for other screens. Each island carries one
 * reference that passes between the shown row and the pool, until the clearing done by the
 * destructor releases both. The map state decides whether scrolling may exchange islands, while
 * the UI state is set around clips, pushes and video requests and set back to ready when a clip or
 * a video answer ends them. Screens that are due wait in the scene manager's queue, which is
 * filled first and then opened one screen at a time, again each time the map comes back into view
 * with no box to fly.
 */
#include "ui/map_ui.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/date_time.h"
#include "data/local_data.h"
#include "data/online.h"
#include "data/storage_data.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/list_view.h"
#include "engine/loading_bar.h"
#include "engine/skeletal_armature.h"
#include "engine/text.h"
#include "engine/ui_layout.h"
#include "game/game_manager.h"
#include "game/random_fraction.h"
#include "platform/ads_manager.h"
#include "platform/iap_manager.h"
#include "platform/social_manager.h"
#include "scene/guide_manager.h"
#include "scene/scene_manager.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"
#include "ui/balloon.h"
#include "ui/map_node.h"
#include "ui/package_menu.h"
#include "ui/screen_tools.h"

namespace quorvane {

namespace {

const char* const kName = "MapUI";
constexpr int kRewardSource = 2;
constexpr double kLongestCount = 1e15;  // seconds; a broken record's count is shown as this at most

using EventType = engine::ui::ScrollView::EventType;

// The first two strings stay empty here. openFlowerRoom and removeBalloon pass a name in the first
// of them and so build their intents directly.
UiIntent openIntent(UIFlag flag, PushMode mode, int z, const std::string& param = std::string()) {
    return UiIntent(std::string(), std::string(), param, z, 0, flag, mode);
}

// Keeps a level from a record or a caller within 1 to the level count, so that islandOf and the
// button lookups get a level that exists: 0 becomes 1.
int clampLevel(int level) { return std::clamp(level, 1, static_cast<int>(StorageData::kLevelCount)); }

// Levels count from 1 and islands from 0, hence the subtraction: levels 1 to 5 give island 0,
// level 6 gives (6 - 1) / 5 = 1.
int islandOf(int level) { return (clampLevel(level) - 1) / MapUI::kLevelsPerIsland; }

// The remainder of a negative number is negative in C++, so the key count is added and the
// remainder taken again. With 7 keys, index 9 gives 2, and index -1 gives -1, then 6, then 6.
int keyOf(int index) { return ((index % MapNode::kKeys) + MapNode::kKeys) % MapNode::kKeys; }

// The first item, in item order, unlocked and not yet announced; NoItem when none is.
ItemID firstNewItem(StorageData* storage) {
    for (int id = 0; id < kItemCount; ++id) {
        const Item* item = storage->getItem(static_cast<ItemID>(id));
        if (item && item->state == StateNew) return static_cast<ItemID>(id);
    }
    return NoItem;
}

}  // namespace

MapUI* MapUI::create(const std::string& name) { return createScreen<MapUI>(name); }

MapUI::MapUI() { onClear(true); }

MapUI::~MapUI() { onClear(false); }

// Gives up the one reference held for each island, shown or idle. An island is in the row or in
// the pool and not in both, so none is released twice.
void MapUI::releaseIslands() {
    for (MapNode* island : mapNodes_) island->release();
    mapNodes_.clear();
    for (auto& [key, islands] : pool_) {
        for (MapNode* island : islands) island->release();
    }
    pool_.clear();
}

void MapUI::disposeDisplays() {
    packages::disposeDisplay(starterPack_);
    packages::disposeDisplay(specialPack_);
    packages::disposeDisplay(starBox_);
    packages::disposeDisplay(crownBox_);
}

void MapUI::onClear(bool keepTimeline) {
    BaseUI::onClear(keepTimeline);
    // The retained objects must be released before the assignments below null their pointers, or
    // the references would be lost. The constructor passes true because it has nothing to release
    // yet; the destructor passes false.
    if (!keepTimeline) {
        releaseIslands();
        disposeDisplays();
        engine::releaseAndNull(balloon_);
        engine::releaseAndNull(obtainCrown_);
    }
    balloon_ = nullptr;
    downNode_ = nullptr;
    scrollView_ = nullptr;
    headIcon_ = nullptr;
    headLevel_ = 0;
    currentIsland_ = nullptr;
    nextIsland_ = nullptr;
    lotteryTip_ = nullptr;
    onlineBtn_ = nullptr;
    onlineTip_ = nullptr;
    flowerTip_ = nullptr;
    menuList_ = nullptr;
    onlineTimer_ = nullptr;
    starterPack_ = nullptr;
    specialPack_ = nullptr;
    starBox_ = nullptr;
    starBoxText_ = nullptr;
    starBoxBar_ = nullptr;
    crownBox_ = nullptr;
    crownBoxText_ = nullptr;
    crownBoxBar_ = nullptr;
    musicMark_ = nullptr;
    soundMark_ = nullptr;
    obtainCrown_ = nullptr;
    setPanelShown_ = false;
    boxUnavailable_ = false;
    mapState_ = Cleared;
}

// --- building ---------------------------------------------------------------------------------------

void MapUI::initWidgets() {
    BaseUI::initWidgets();
    // The map has no cat: the game manager must not keep one that went with a level or the hub
    // (the level start screen puts the manager's cat on its panel).
    GameManager::getInstance()->setCat(nullptr);

    scrollView_ = screens::find<engine::ui::ScrollView>(uiPanel, "MapScrollView", kName);
    if (scrollView_) {
        scrollView_->setTouchEnabled(true);
        scrollView_->setLocalZOrder(kScrollZ);
        // Dragging is the scroll view's own; a tap on it is no button press.
        scrollView_->setTouchCallback(TouchCallback());
        scrollView_->setEventCallback(
            [this](engine::ui::ScrollView* sender, EventType type) { scrollViewEvent(sender, type); });
    }
    engine::Node* lower = screens::findNode(uiPanel, "CDPanel", kName);
    downNode_ = screens::findNode(lower, "DownNode", kName);
    headIcon_ = screens::findNode(scrollView_, "HeadIconNode", kName);
    if (headIcon_) {
        headIcon_->setLocalZOrder(kHeadIconZ);
        UITool::playAnimation(kHeadIconFile, "shake", headIcon_, nullptr, true);
    }
    lotteryTip_ = screens::findNode(screens::findNode(downNode_, "LotteryBtn", kName), "TipNode", kName);
    onlineBtn_ = screens::findNode(downNode_, "OnlineBtn", kName);
    onlineTimer_ = screens::find<engine::ui::Text>(onlineBtn_, "Timer", kName);
    onlineTip_ = screens::findNode(onlineBtn_, "TipNode", kName);
    flowerTip_ = screens::findNode(screens::findNode(downNode_, "FlowerBtn", kName), "TipNode", kName);
    menuList_ = screens::find<engine::ui::ListView>(screens::findNode(uiPanel, "RUPanel", kName), "MenuListView", kName);
    for (engine::Node* tip : {lotteryTip_, onlineTip_, flowerTip_}) {
        if (!tip) continue;
        UITool::playAnimation(kTipFile, "tip", tip, nullptr, true);
        // Hidden until onUpdateB asks the records whether there is something to point at; the
        // looping clip runs meanwhile.
        tip->setVisible(false);
    }

    StorageData* storage = StorageData::getInstance();
    musicMark_ = screens::findNode(screens::findNode(downNode_, "MusicBtn", kName), "Selected", kName);
    soundMark_ = screens::findNode(screens::findNode(downNode_, "SoundBtn", kName), "Selected", kName);
    updateMusic();
    updateSound();

    // Needs scrollView_ from above, since the islands become children of its content and the
    // scroll position is set on it.
    initMapNodes();

    // At most one package offer is handled per visit, the starter pack first. While its state is
    // StateOffer the special pack is not considered, even when purchases are not allowed and
    // nothing is queued.
    const int starter = storage->getStarterPack()->state;
    if (starter == StateRunning) {
        addMenu(StarterPackFlag);
    } else if (starter == StateOffer) {
        if (IapManager::getInstance()->isAllowIap()) {
            SceneManager::getInstance()->insertUiItent(StarterPackFlag, PushAtStart, UiIntent::kDefaultZ, "");
        }
    } else if (storage->needTipSpecialPack()) {
        addMenu(SpecialPackFlag);
    }
}

void MapUI::onEnterTransitionCallback() {
    BaseUI::onEnterTransitionCallback();
    initRewardBox();
    // Two different levels are used here: the head icon stands on the current level of the saved
    // record, while the view is centred on the game manager's current level, so the icon may begin
    // outside the view.
    const int current = clampLevel(StorageData::getInstance()->getCurrentLevel());
    if (headIcon_) headIcon_->setPosition(getLevelNodePos(current));
    headLevel_ = current;
    scrollToLevel(GameManager::getInstance()->getCurrentLevel(), 0.0f);
    SceneManager* screens = SceneManager::getInstance();
    screens->showCommonUI();
    screens->enbaleGold(true);
    SoundManager::getInstance()->playMusic(kMenuMusic);
}

void MapUI::onEnterUICallback() {
    BaseUI::onEnterUICallback();
    // Entering stops scrollViewEvent from exchanging islands, so currentIsland_, taken just below,
    // is not recycled and given another index while the sequence uses it.
    mapState_ = Entering;
    setUIState(BusyState);
    // Null when the level's island is not among the shown ones or the level is out of range, so
    // users of currentIsland_ have to check it.
    currentIsland_ = getMapNode(GameManager::getInstance()->getCurrentLevel());
    UITool::doCallFunc(
        this, [this] { obtainCrown(); }, kCrownDelay);
}

// --- paging -----------------------------------------------------------------------------------------

void MapUI::initMapNodes() {
    if (scrollView_) scrollView_->setInnerContainerSize(engine::Size(kContentWidth, kContentHeight));
    GameManager* game = GameManager::getInstance();
    // Zero means that no level has been chosen in this session, so the saved one is taken over. A
    // level already set is kept, which brings the player back to where they were.
    if (game->getCurrentLevel() == 0) game->setCurrentLevel(StorageData::getInstance()->getCurrentLevel());
    const int level = game->getCurrentLevel();
    // Works although no island is shown yet, because the position is read from a lookup island.
    // That island then lies in the pool and is taken up again by addMapNode below, if its key is
    // among the four.
    scrollToLevel(level, 0.0f);
    const int b = islandOf(level);
    // One island below the level's own is included so that there is something to scroll down to;
    // near the bottom the row starts at 0. Level 12 lies on island 2 and shows islands 1 to 4;
    // level 8 lies on island 1 and shows 0 to 3.
    const int first = b < 2 ? 0 : b - 1;
    for (int i = 0; i < kShownIslands; ++i) addMapNode(first + i, false);
}

// The pool's reference passes to the caller without a retain or release, so every borrowed island
// must end in mapNodes_ or go back through recycleMapNode. A pooled island still carries its last
// index, so onInit has to follow before use.
MapNode* MapUI::borrowMapNode(int key) {
    auto found = pool_.find(key);
    if (found != pool_.end() && !found->second.empty()) {
        MapNode* island = found->second.front();
        found->second.erase(found->second.begin());
        return island;
    }
    return MapNode::create();
}

void MapUI::recycleMapNode(MapNode* island) {
    if (!island) return;
    // Off the scene its actions stop; one never attached (a lookup's) has its cloud stopped too.
    if (island->getParent()) {
        island->removeFromParentAndCleanup(true);
    } else {
        island->cleanup();
    }
    pool_[island->getKey()].push_back(island);
}

// The row must stay in rising, unbroken index order, because scrollViewEvent works out the next
// island from the two ends. Callers therefore pass the index just below the front or just above
// the back; an empty row takes any start.
void MapUI::addMapNode(int index, bool front) {
    MapNode* island = borrowMapNode(keyOf(index));
    if (!island) return;
    island->onInit(index, [this](engine::ui::Widget* sender, TouchType type) { onLevelTouch(sender, type); });
    if (scrollView_) scrollView_->addChild(island);
    if (front) {
        mapNodes_.push_front(island);
    } else {
        mapNodes_.push_back(island);
    }
}

void MapUI::removeMapNode(int dir) {
    if (mapNodes_.empty() || (dir != -1 && dir != 1)) return;
    MapNode* island = dir == -1 ? mapNodes_.front() : mapNodes_.back();
    if (dir == -1) {
        mapNodes_.pop_front();
    } else {
        mapNodes_.pop_back();
    }
    recycleMapNode(island);
}

void MapUI::scrollViewEvent(engine::ui::ScrollView*, EventType type) {
    // The post-level sequence and the box flights hold on to islands and positions, so the row
    // stands still in those states. Cleared is let through because the row already exists before
    // the enter callback sets a state.
    if (mapState_ != Idle && mapState_ != Cleared) return;
    if (type != EventType::Scrolling && type != EventType::ContainerMoved && type != EventType::ScrollingBegan) return;
    if (mapNodes_.empty() || !scrollView_) return;
    // An island comes in only where it is not wholly off the other side of the screen itself:
    // else it would go out again at the next event, and with the middle two in view the ends
    // would be exchanged back and forth at every event.
    const float visible = engine::Director::getInstance()->getVisibleSize().height;
    engine::Node* content = scrollView_->getInnerContainer();
    // Converts through the content's present position, so the result is the screen height at which
    // an island of that index would have its bottom edge, before the island exists.
    auto bottomOf = [content](int index) {
        return content->convertToWorldSpace(engine::Vec2(0.0f, MapNode::countYByIndex(index))).y;
    };
    MapNode* front = mapNodes_.front();
    MapNode* back = mapNodes_.back();
    if (front->inScreenDir() == -1) {
        const int next = back->getIndex() + 1;
        if (bottomOf(next) > visible) return;
        // The old island leaves before the new one arrives, so the content holds four at most.
        // With islands 3 to 6 shown, 3 goes out and 7 comes in; their keys, 3 and 0, differ, so
        // the island just pooled is not the one borrowed.
        mapNodes_.pop_front();
        recycleMapNode(front);
        addMapNode(next, false);
        return;
    }
    // The index test stops the row at island 0, below which there are no levels.
    if (back->inScreenDir() == 1 && front->getIndex() >= 1) {
        const int previous = front->getIndex() - 1;
        if (bottomOf(previous) + MapNode::getH(keyOf(previous)) < 0.0f) return;
        mapNodes_.pop_back();
        recycleMapNode(back);
        addMapNode(previous, true);
    }
}

// --- scrolling and positions ------------------------------------------------------------------------

void MapUI::scrollToWorldPos(const engine::Vec2& world, float time) {
    if (!scrollView_) return;
    const float visible = engine::Director::getInstance()->getVisibleSize().height;
    // The height the inner container must take for the point to stand at mid-screen: the gap
    // between the middle and the point, added to where the container is now.
    const float target = visible * 0.5f - world.y + scrollView_->getInnerContainerPosition().y;
    const float low = scrollView_->getContentSize().height - scrollView_->getInnerContainerSize().height;
    // Percent 0 shows the top of the content and 100 its bottom. With a view and a screen both
    // 1920 high, low is 1920 - 50850 = -48930; a point 10000 up the content gives target 960 -
    // 10000 = -9040, so 39890 * 100 / 48930, about 81.5. Points near either end are clamped, so
    // they stay off the middle. Content no taller than the view gives low of 0 or more and skips
    // the division.
    const float percent = low < 0.0f ? std::clamp((target - low) * 100.0f / -low, 0.0f, 100.0f) : 0.0f;
    if (time == 0.0f) {
        scrollView_->jumpToVerticalPercent(percent);
    } else {
        scrollView_->scrollToVerticalPercent(percent, time < 0.0f ? std::fabs(target) / 1000.0f : time, true);
    }
}

void MapUI::scrollToLevel(int level, float time) {
    if (!scrollView_) return;
    // A lookup island: never attached, so the content holds no fifth island even for a moment.
    const int index = islandOf(level);
    MapNode* island = borrowMapNode(keyOf(index));
    if (!island) return;
    island->onInit(index, [this](engine::ui::Widget* sender, TouchType type) { onLevelTouch(sender, type); });
    // Read before the island goes back to the pool, where the next borrower may give it another
    // index. The position is in content coordinates although the island is not attached, so it can
    // be converted through the inner container.
    const engine::Vec2 inContent = island->getLevelNodePos(clampLevel(level));
    recycleMapNode(island);
    scrollToWorldPos(scrollView_->getInnerContainer()->convertToWorldSpace(inContent), time);
}

engine::Vec2 MapUI::getLevelNodePos(int level) {
    const int index = islandOf(level);
    MapNode* island = borrowMapNode(keyOf(index));
    // Without an island the origin of the content is returned, with no drop taken off.
    if (!island) return engine::Vec2();
    island->onInit(index, [this](engine::ui::Widget* sender, TouchType type) { onLevelTouch(sender, type); });
    const engine::Vec2 pos = island->getLevelNodePos(clampLevel(level));
    recycleMapNode(island);
    return pos - engine::Vec2(0.0f, kHeadIconDrop);
}

// The argument is a place in the shown row, not an island index: 0 is the lowest island shown,
// whatever its index. It is that island's origin that comes to the middle, at once.
void MapUI::scrollToMap(int i) {
    if (i < 0 || static_cast<size_t>(i) >= mapNodes_.size()) return;
    scrollToWorldPos(mapNodes_[static_cast<size_t>(i)]->convertToWorldSpace(engine::Vec2()), 0.0f);
}

MapNode* MapUI::getMapNode(int level) const {
    // Unlike the position lookups, this does not clamp, so a level outside the range finds nothing
    // instead of the first or last island. The row keeps its reference; the caller gets none.
    if (level < 1 || level > StorageData::kLevelCount) return nullptr;
    const int index = islandOf(level);
    for (MapNode* island : mapNodes_) {
        if (island->getIndex() == index) return island;
    }
    return nullptr;
}

float MapUI::countHByIndex(int index) { return MapNode::countYByIndex(index); }

float MapUI::countHByLevel(int level) { return countHByIndex(level / kLevelsPerIsland + 1); }

float MapUI::countHByKey(int key) { return MapNode::countYByKey(key); }

size_t MapUI::pooledCount() const {
    size_t count = 0;
    for (const auto& [key, islands] : pool_) count += islands.size();
    return count;
}

// --- level buttons ----------------------------------------------------------------------------------

void MapUI::onLevelTouch(engine::ui::Widget* sender, TouchType type) {
    if (!sender) return;
    // The release feedback always comes: a press that hid the set panel leaves no button shrunk.
    if (type == TouchType::Ended || type == TouchType::Cancelled) UITool::onTouchUp(sender);
    if (!isTouchAvailable()) return;
    if (type == TouchType::Began) {
        UITool::onTouchDown(sender);
        SoundManager::getInstance()->playSound(kClickSound);
        // Closing the panel changes the UI state, so a tap made while the panel is open may do no
        // more than close it. The release opens the level only if touches are available again by
        // then.
        hideSetPanel();
    } else if (type == TouchType::Ended) {
        // The button's tag is its level number. The range is checked before the record is read, so
        // a widget with another tag opens nothing.
        const int level = sender->getTag();
        if (level < 1 || level > StorageData::kLevelCount) return;
        if (StorageData::getInstance()->getLevel(level).state != StateLocked) showLevelUI(level);
    }
}

void MapUI::showLevelUI(int level) {
    // Clears the wish to continue before the level screen opens; otherwise autoPopupUI would queue
    // a level screen again when the map returns.
    GameManager::getInstance()->setContinue(false);
    pushUI(openIntent(LevelFlag, PushAtStart, UiIntent::kDefaultZ, std::to_string(level)), OpenState);
}

// --- side menu --------------------------------------------------------------------------------------

void MapUI::addMenu(UIFlag flag) {
    packages::addMenu(
        menuList_, flag, kMenuSize, kName, starterPack_, specialPack_,
        [this](engine::ui::Widget* sender, TouchType type) { onMenuTouch(sender, type); },
        [this](const engine::skeletal::EventObject& event) { dragonListener(event); });
}

void MapUI::removeMenu(UIFlag flag) {
    if (menuList_) menuList_->removeItemByTag(flag);
    if (flag == StarterPackFlag) packages::disposeDisplay(starterPack_);
    if (flag == OnlineRewardFlag) {
        // These point to widgets that the ticks write to. Once null, onUpdateA and onUpdateB pass
        // over them.
        onlineTimer_ = nullptr;
        onlineTip_ = nullptr;
    }
}

void MapUI::dragonListener(const engine::skeletal::EventObject& event) { packages::cycleClips(event); }

void MapUI::onMenuTouch(engine::ui::Widget* sender, TouchType type) {
    if (!isTouchAvailable()) return;
    packages::onMenuTouch(sender, type, [this](UIFlag flag) { popupUI(flag, PushAtStart, kPopupZ); });
}

// --- set panel --------------------------------------------------------------------------------------

void MapUI::playSetPanel(bool show, std::function<void()> then) {
    setUIState(show ? ShowState : HideState);
    auto done = [this, show, then = std::move(then)] {
        setPanelShown_ = show;
        // Set before the follow-up runs, because that may open a screen and set OpenState. The
        // other way round, ReadyState would overwrite it while a screen is opening.
        setUIState(ReadyState);
        if (then) then();
    };
    if (!downNode_) {
        done();
        return;
    }
    UITool::playAnimation(kDownFile, show ? "show" : "hide", downNode_, std::move(done), false);
}

void MapUI::updateSetPanel() {
    if (!isTouchAvailable()) return;
    if (setPanelShown_) {
        hideSetPanel();
    } else {
        playSetPanel(true, nullptr);
    }
}

void MapUI::hideSetPanel() {
    if (!isTouchAvailable() || !setPanelShown_) return;
    playSetPanel(false, nullptr);
}

void MapUI::updateMusic() {
    if (musicMark_) musicMark_->setVisible(StorageData::getInstance()->isMusic());
}

void MapUI::updateSound() {
    if (soundMark_) soundMark_->setVisible(StorageData::getInstance()->isSound());
}

void MapUI::openFlowerRoom() {
    // Sets HideState where the other screens opened from the map set OpenState, since the map is
    // hidden for this one and not left beneath it.
    pushUI(UiIntent("hide", "show", "", UiIntent::kDefaultZ, 0, FlowerRoomFlag, PushAtEnd), HideState);
}

void MapUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    if (!widget) return;
    const std::string& name = widget->getName();
    if (UITool::isEqualString(name, "SetBtn")) {
        updateSetPanel();
    } else if (UITool::isEqualString(name, "MusicBtn")) {
        // The map's own music when none plays yet.
        SoundManager::getInstance()->updateMusic(kMenuMusic);
        updateMusic();
    } else if (UITool::isEqualString(name, "SoundBtn")) {
        SoundManager::getInstance()->updateSound();
        updateSound();
    } else if (UITool::isEqualString(name, "FlowerBtn")) {
        GuideManager* guides = GuideManager::getInstance();
        if (guides->clickGuide(kFlowerGuide, 1)) {
            // Held until the guide's step runs the opening: the map may be gone by then.
            retain();
            std::shared_ptr<MapUI> self(this, [](MapUI* ui) { ui->release(); });
            guides->onStep([self] {
                if (self->getParent()) self->openFlowerRoom();
            });
        } else {
            openFlowerRoom();
        }
    } else if (UITool::isEqualString(name, "LotteryBtn")) {
        popupUI(LuckyDrawFlag, PushAtStart, kPopupZ);
    } else if (UITool::isEqualString(name, "ShopBtn")) {
        SceneManager::getInstance()->showUI(ShopFlag, "");
    } else if (UITool::isEqualString(name, "OnlineBtn")) {
        popupUI(OnlineRewardFlag, PushAtStart, kPopupZ);
    } else if (UITool::isEqualString(name, "StarBtn")) {
        popupUI(StarRewardFlag, PushAtStart, UiIntent::kDefaultZ);
    }
}

void MapUI::onTouchKeyBack() {
    if (GuideManager::getInstance()->isGuiding(-1) || !isTouchAvailable()) return;
    pushUI(openIntent(ExitFlag, PushAtStart, kExitZ), OpenState);
}

// --- pop-ups ----------------------------------------------------------------------------------------

void MapUI::popupUI(UIFlag flag, PushMode mode, int z) { pushUI(openIntent(flag, mode, z), OpenState); }

void MapUI::popupIntentUI(const UiIntent* intent) {
    if (!intent) return;
    // Copied first because the caller may pass an entry of the queue itself, which the removal on
    // the next line would destroy. Taking it out also keeps popupQueued from opening the same
    // screen a second time.
    const UiIntent request = *intent;
    SceneManager::getInstance()->removeUiItent(request.flag);
    pushUI(request, OpenState);
}

UIFlag MapUI::popupQueued() {
    SceneManager* screens = SceneManager::getInstance();
    while (const UiIntent* queued = screens->findUiItent()) {
        // Out of the queue before it opens: a screen that closes at once brings the map back
        // here, which must find the next one.
        const UiIntent intent = *queued;
        screens->removeUiItent(intent.flag);
        // realPushUI takes its request from toIntent, so this must be set before the call. After a
        // failed push the map is brought back from OpenState before the next try. Each pass
        // removes its entry, so the loop ends when the queue is empty.
        toIntent = intent;
        setUIState(OpenState);
        if (realPushUI(this)) return intent.flag;
        engine::log("%s: the queued screen %d (%s) cannot be made; the next one opens", kName, intent.flag,
                    SceneManager::layoutName(intent.flag));
        regainAfterEmptyPush();
    }
    return NoneFlag;
}

void MapUI::autoPopupUI() {
    SceneManager* screens = SceneManager::getInstance();
    StorageData* storage = StorageData::getInstance();
    GameManager* game = GameManager::getInstance();

    // An item is marked as announced only once its card is in the queue: while another card
    // waits there, this one waits for the next visit.
    const ItemID fresh = firstNewItem(storage);
    // Everything due is queued before anything opens, as the order of opening comes from the
    // screen codes and not from the order of these calls. Whatever does not open now stays queued
    // for popupQueued on the next return to the map.
    if (fresh != NoItem) {
        const size_t before = screens->pendingCount();
        screens->insertUiItent(NewItemFlag, PushAtStart, UiIntent::kDefaultZ, std::to_string(static_cast<int>(fresh)));
        if (screens->pendingCount() > before) storage->haveUnlockBooster();
    }
    if (storage->haveDailyReward()) screens->insertUiItent(DailyRewardFlag, PushAtStart, kPopupZ, "");
    if (SocialManager::getInstance()->isReadyRate()) screens->insertUiItent(RateFlag, PushAtStart, kPopupZ, "");
    if (storage->haveOnline()) screens->insertUiItent(OnlineRewardFlag, PushAtStart, kPopupZ, "");
    if (storage->needTipLuckyDraw() && game->getTipLucky() > kLuckyTips) {
        // The counter goes back to zero when the offer is queued, so with a limit of 4 it has to
        // reach 5 again before the next offer.
        game->setTipLucky(0);
        screens->insertUiItent(LuckyDrawFlag, PushAtStart, kPopupZ, "");
    }
    if (game->isContinue()) {
        screens->insertUiItent(LevelFlag, PushAtStart, UiIntent::kDefaultZ, std::to_string(storage->getUnlockLevel()));
    }
    // When the guide is due, opening the queue is left to startFlowerGuide, which does it if the
    // guide turns out not to start. Calling popupQueued here as well could lay a screen over the
    // guide.
    if (!startFlowerGuide()) popupQueued();
    initBalloon();
}

bool MapUI::startFlowerGuide() {
    if (!StorageData::getInstance()->needGuide(kFlowerGuide, -1)) return false;
    // The guide's first step points at the flower button, which lies in the set panel.
    auto start = [this] {
        // A guide that does not start must not hold up the queued screens, so they open from here.
        // The function still answers true, because the work has been taken over.
        if (!GuideManager::getInstance()->checkGuide(-1, kFlowerGuide)) popupQueued();
    };
    if (setPanelShown_ || !downNode_) {
        start();
    } else {
        playSetPanel(true, start);
    }
    return true;
}

void MapUI::getRewardLevel(int level) {
    const rapidjson::Value& info = LocalData::getInstance()->getLevelInfo(level);
    if (info.IsObject()) {
        auto it = info.FindMember("reward");
        // The reward is added before the item screen opens, so that the screen finds it. A level
        // without a reward entry adds nothing.
        if (it != info.MemberEnd()) GameManager::getInstance()->addItem(it->value, kRewardSource);
    }
    pushUI(openIntent(GetItemFlag, PushAtStart, UiIntent::kDefaultZ), OpenState);
}

void MapUI::moveTo(int a, int b) {
    if (a == b) autoPopupUI();
}

// --- balloon ----------------------------------------------------------------------------------------

int MapUI::balloonGold(int roll, int tier) {
    // The limits make 30 gold come in 50 of 100 rolls, 40 in 30, 50 in 15 and 60 in 5, which is
    // 37.5 on average. A roll of 85 gives 50, or 100 for tier 2.
    const int gold = roll < 50 ? 30 : roll < 80 ? 40 : roll < 95 ? 50 : 60;
    return tier >= 1 && tier <= 3 ? gold * 2 : gold;
}

int MapUI::grantBalloon(bool shown) {
    StorageData* storage = StorageData::getInstance();
    // Makes the grant happen once: the reset below leaves the ready state, so a second call
    // returns 0. The function is static so that it can also run for a video that ends after the
    // map has gone.
    if (storage->getBalloon()->state != StateReady) return 0;
    // A fraction from 0 up to but not including 1 becomes a whole roll from 0 to 99: 0.857 gives
    // 85.
    const int roll = static_cast<int>(randomFraction() * 100.0);
    const int gold = balloonGold(roll, storage->getPlayerAttr());
    // The cool-down and the gold are written together (one write in a frame): a kill after the
    // video neither offers the balloon again nor loses its gold.
    storage->resetBalloonTimer(StateRunning, DateTime::SystemTime());
    if (shown) {
        GameManager::getInstance()->addItem(Gold, gold, kBalloonSource);
    } else {
        // Kept off the list of what the item pop-up shows: the next one would show it again.
        storage->bonusItem(Gold, gold, kBalloonSource);
    }
    return gold;
}

void MapUI::initBalloon() {
    // A balloon on its way out still counts as present, so no second one is made until its exit
    // clip has ended and the pointer is null.
    if (balloon_) return;
    if (StorageData::getInstance()->getBalloon()->state != StateReady) return;
    balloon_ = Balloon::create();
    if (!balloon_) return;
    balloon_->onInit([this](engine::ui::Widget* sender, TouchType type) { onBalloonTouch(sender, type); });
    engine::Node* parent = uiPanel ? static_cast<engine::Node*>(uiPanel) : this;
    parent->addChild(balloon_, balloon_->getLocalZOrder());
}

void MapUI::onBalloonTouch(engine::ui::Widget* sender, TouchType type) {
    if (!sender) return;
    if (type == TouchType::Ended || type == TouchType::Cancelled) UITool::onTouchUp(sender);
    if (!isTouchAvailable()) return;
    if (type == TouchType::Began) {
        UITool::onTouchDown(sender);
        SoundManager::getInstance()->playSound(kClickSound);
        hideSetPanel();
        return;
    }
    if (type != TouchType::Ended || !balloon_ || balloon_->getState() != Balloon::Wandering) return;
    screens::requestVideo(
        this, AdsManager::kBalloon,
        [this](int result) {
            // Comes before removeBalloon, which may push the item screen and set OpenState; that
            // later state has to stand. It also runs when the video earned nothing, so the map
            // takes touches again.
            setUIState(ReadyState);
            // The answer may come late or twice: only a balloon still wandering is paid.
            if (result == AdsManager::kVideoEarned && balloon_ && balloon_->getState() == Balloon::Wandering) {
                removeBalloon();
            }
        },
        [](int result) {
            // The map has gone: the gold earned is granted all the same.
            if (result == AdsManager::kVideoEarned) grantBalloon(false);
        });
}

void MapUI::removeBalloon() {
    // The gold is granted before the exit clip starts, so leaving the map during the clip does not
    // cost the player the reward. The result also decides whether the item screen opens: 0 means
    // there is nothing to show.
    const int gold = grantBalloon(true);
    if (balloon_ && balloon_->getState() != Balloon::Exiting) {
        balloon_->doExit(engine::CallFunc::create([this] {
            // The clip ends later, and onClear may have dropped the balloon by then. It is taken
            // off its parent while the map's own reference keeps it alive, and then that reference
            // goes.
            if (!balloon_) return;
            balloon_->removeFromParent();
            engine::releaseAndNull(balloon_);
        }));
    }
    if (gold > 0) {
        pushUI(UiIntent("exit", std::string(), std::string(), UiIntent::kDefaultZ, 0, GetItemFlag, PushAtStart),
               OpenState);
    }
}

// --- hiding and showing again -----------------------------------------------------------------------

void MapUI::onHideUI(const std::string& name) {
    BaseUI::onHideUI(name);
    SceneManager::getInstance()->hideCommonUI();
}

void MapUI::onHideUICallback() {
    // Invisible first: when the screen it hid for cannot be made, the base shows it again.
    setVisible(false);
    BaseUI::onHideUICallback();
}

void MapUI::onShowUI(const UiIntent& intent) {
    // Queued before the show, which may end at once and open the next queued screen.
    if (intent.param == "lvl") {
        SceneManager::getInstance()->insertUiItent(LevelFlag, PushAtStart, UiIntent::kDefaultZ,
                                                   std::to_string(StorageData::getInstance()->getUnlockLevel()));
    }
    BaseUI::onShowUI(intent);
}

void MapUI::onShowUI(const std::string& name) {
    BaseUI::onShowUI(name);
    SceneManager::getInstance()->showCommonUI();
}

void MapUI::onShowUICallback() {
    // Taken before the base class and resetBox run, so the tests below go by what the map was
    // doing when it was covered and not by a state changed since.
    const MapState before = mapState_;
    BaseUI::onShowUICallback();
    bool boxBack = false;
    if (before == CrownBoxFlying) {
        resetBox(CrownBox);
        boxBack = true;
    } else if (before == StarBoxFlying) {
        resetBox(StarBox);
        boxBack = true;
    }
    // One box flies at a time, the crown box first. The return leaves the star box for the next
    // time the map is shown, when this method runs again and finds it still due.
    for (BoxId box : {CrownBox, StarBox}) {
        if (isBoxDue(box)) {
            setUIState(BusyState);
            flyBox(box);
            return;
        }
    }
    // A returning box means that the post-level sequence gave way to the flight, so the full round
    // of due pop-ups is still to come. After an ordinary screen only what is left in the queue is
    // opened.
    if (boxBack) {
        autoPopupUI();
        return;
    }
    popupQueued();
}

// --- ticks ------------------------------------------------------------------------------------------

void MapUI::onUpdate(float dt) {
    BaseUI::onUpdate(dt);
    if (balloon_) balloon_->onUpdate(dt);
}

void MapUI::onUpdateA(float dt) {
    BaseUI::onUpdateA(dt);
    StorageData* storage = StorageData::getInstance();
    if (onlineBtn_) {
        const zone::Online* online = storage->getOnline();
        if (online->state == StateReady) {
            onlineBtn_->setVisible(false);
        } else {
            onlineBtn_->setVisible(true);
            const double seconds = online->timer.current;
            // The cast to a 64-bit integer is undefined for NaN, infinity and values too large for
            // it, so those are sorted out first. Non-finite and negative counts show as 0, huge
            // ones as the cap, and 75.9 is cut to 75.
            const double whole = std::isfinite(seconds) && seconds > 0.0 ? std::min(seconds, kLongestCount) : 0.0;
            if (onlineTimer_) onlineTimer_->setString(DateTime::FormatAuto(static_cast<int64_t>(whole)));
        }
    }
    // The pack's record can change while the map is open, so the list is brought into line here as
    // well as in initWidgets. Testing starterPack_ keeps the entry from being added or removed
    // again at each tick.
    const int starter = storage->getStarterPack()->state;
    if (starterPack_ && (starter == StateWaiting || starter == StateNew)) {
        removeMenu(StarterPackFlag);
    } else if (!starterPack_ && starter == StateRunning) {
        addMenu(StarterPackFlag);
    }
}

void MapUI::onUpdateB(float dt) {
    BaseUI::onUpdateB(dt);
    StorageData* storage = StorageData::getInstance();
    // The tips follow the records by being asked again at each of these ticks, so code that
    // changes a record need not tell the map.
    if (onlineTip_) onlineTip_->setVisible(storage->haveOnline());
    if (lotteryTip_) lotteryTip_->setVisible(storage->haveLucky());
    if (flowerTip_) flowerTip_->setVisible(storage->haveFlowerTip());
}

void MapUI::onExit() { BaseUI::onExit(); }

}  // namespace quorvane
