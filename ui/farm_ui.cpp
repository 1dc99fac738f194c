/*
 * Runs the hub as a chain in which each step starts the next. The enter callback leads to the
 * crowns, the crowns to autoPopupUI, which queues what is due, and popupQueued opens one queued
 * screen at a time. When a screen closes, onShowUICallback looks at the map state it left behind
 * and resumes flower work, a box flight, waiting crowns or the queue. The UI state is busy while
 * something animates and is set to ready before pop-ups open. Widget pointers are filled by
 * initWidgets and the enter transition and dropped by onClear, so code in between checks them for
 * null.
 */
#include "ui/farm_ui.h"

#include <memory>

#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/event_dispatcher.h"
#include "engine/list_view.h"
#include "engine/skeletal_armature.h"
#include "engine/text.h"
#include "engine/ui_layout.h"
#include "game/cat.h"
#include "game/game_manager.h"
#include "platform/iap_manager.h"
#include "platform/social_manager.h"
#include "scene/guide_manager.h"
#include "scene/scene_manager.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"
#include "ui/package_menu.h"
#include "ui/screen_tools.h"

namespace quorvane {

namespace {

const char* const kName = "FarmUI";
const char* const kTipFile = "prefabs/TipNode.csb";
const char* const kComeSoon = "Come Soon!!!";
constexpr int kMenuMusic = 0;
constexpr int kFingerZ = 1000;
constexpr float kFingerSpeed = 0.25f;
constexpr int kRewardSource = 2;

// The first item, in item order, unlocked and not yet announced; NoItem when none is.
ItemID firstNewItem(StorageData* storage) {
    // Ids without an item give null and are skipped, so gaps in the item table do not end the
    // search.
    for (int id = 0; id < kItemCount; ++id) {
        const Item* item = storage->getItem(static_cast<ItemID>(id));
        if (item && item->state == StateNew) return static_cast<ItemID>(id);
    }
    return NoItem;
}

// The two empty strings stand where the flower room's intent passes "hide" and "show": screens
// opened this way leave the hub visible beneath them.
UiIntent openIntent(UIFlag flag, PushMode mode, int z, const std::string& param = std::string()) {
    return UiIntent(std::string(), std::string(), param, z, 0, flag, mode);
}

}  // namespace

FarmUI* FarmUI::create(const std::string& name) { return createScreen<FarmUI>(name); }

// A virtual call made in a destructor reaches this class's own onClear, so the teardown is the
// same as for an explicit onClear(false).
FarmUI::~FarmUI() { onClear(false); }

void FarmUI::disposeDisplays() {
    packages::disposeDisplay(finger_);
    packages::disposeDisplay(starterPack_);
    packages::disposeDisplay(specialPack_);
    packages::disposeDisplay(starBox_);
    packages::disposeDisplay(crownBox_);
}

void FarmUI::onClear(bool keepTimeline) {
    BaseUI::onClear(keepTimeline);
    if (!keepTimeline) {
        // Must come before the assignments further down: these members are the handles through
        // which the retained displays are given back, and once null they release nothing.
        disposeDisplays();
        // The game manager must not keep a cat that goes with the hub.
        if (cat_ && GameManager::_gInstance && GameManager::_gInstance->getCat() == cat_) {
            GameManager::_gInstance->setCat(nullptr);
        }
        // Released after the comparison above, which still needs the pointer. The hub holds its
        // own reference because the cat may sit on another screen's panel.
        engine::releaseAndNull(cat_);
    }
    downNode_ = nullptr;
    lotteryTip_ = nullptr;
    dailyTip_ = nullptr;
    menuList_ = nullptr;
    levelText_ = nullptr;
    starterPack_ = nullptr;
    specialPack_ = nullptr;
    starBox_ = nullptr;
    starBoxText_ = nullptr;
    starBoxBar_ = nullptr;
    crownBox_ = nullptr;
    crownBoxText_ = nullptr;
    crownBoxBar_ = nullptr;
    obtainCrown_ = nullptr;
    finger_ = nullptr;
    cat_ = nullptr;
    starsToGrow_ = 0;
    starsInFlight_ = 0;
    currentFlower_ = nullptr;
    planting_ = false;
    crownLevel_ = 0;
    boxUnavailable_ = false;
    mapState_ = Cleared;
    lands_.clear();
    flowerNodes_.clear();
}

// --- building -----------------------------------------------------------------------------------

void FarmUI::initWidgets() {
    BaseUI::initWidgets();
    engine::Node* lower = screens::findNode(uiPanel, "CDPanel", kName);
    downNode_ = screens::findNode(lower, "DownNode", kName);
    engine::Node* start = screens::findNode(downNode_, "StartBtn", kName);
    if (start) UITool::playJellyEffect(start, 2.0f, 0.05f);

    StorageData* storage = StorageData::getInstance();
    GameManager* game = GameManager::getInstance();
    // A current level of 0 counts as not set and is taken from the save. A level already set
    // stays, because nextCrownLevel looks at it first to show the crown of the level just played.
    if (game->getCurrentLevel() == 0) game->setCurrentLevel(storage->getCurrentLevel());
    const int unlock = storage->getUnlockLevel();
    // The tag carries the level to the button's handler: with level 12 unlocked the tag is 12, and
    // a tap makes onTEnd call showLevelUI(12).
    if (start) start->setTag(unlock);
    levelText_ = screens::find<engine::ui::Text>(start, "Level", kName);
    if (levelText_) levelText_->setString(std::to_string(unlock));

    engine::Node* upper = screens::findNode(uiPanel, "RUPanel", kName);
    menuList_ = screens::find<engine::ui::ListView>(upper, "MenuListView", kName);
    lotteryTip_ = screens::findNode(screens::findNode(downNode_, "LotteryBtn", kName), "TipNode", kName);
    dailyTip_ = screens::findNode(screens::findNode(downNode_, "DailyBtn", kName), "TipNode", kName);
    const bool purchases = IapManager::getInstance()->isAllowIap();
    // The shop and the "more" button exclude each other: exactly one is set visible, depending on
    // whether purchases are allowed.
    if (engine::Node* shop = screens::findNode(downNode_, "ShopBtn", kName)) shop->setVisible(purchases);
    if (engine::Node* more = screens::findNode(downNode_, "MoreBtn", kName)) more->setVisible(!purchases);
    for (engine::Node* tip : {lotteryTip_, dailyTip_}) {
        if (!tip) continue;
        UITool::playAnimation(kTipFile, "tip", tip, nullptr, true);
        // Hidden until onUpdateB asks the save whether a reward or a draw is waiting.
        tip->setVisible(false);
    }
    initFinger();

    // One package at most is handled here. The special pack is considered only when the starter
    // pack is neither running nor on offer, even if that offer is held back because purchases are
    // off.
    const int starter = storage->getStarterPack()->state;
    if (starter == StateRunning) {
        addMenu(StarterPackFlag);
    } else if (starter == StateOffer) {
        // Only queued: it opens when popupQueued runs after the crowns and any flower work.
        if (purchases) SceneManager::getInstance()->insertUiItent(StarterPackFlag, PushAtStart, UiIntent::kDefaultZ, "");
    } else if (storage->needTipSpecialPack()) {
        addMenu(SpecialPackFlag);
    }
}

void FarmUI::onEnterTransitionCallback() {
    BaseUI::onEnterTransitionCallback();
    initFlowers();
    // The crown box has to be built before the delayed obtainCrown, since collectCrown aims the
    // crown at it and moveEnd may send it flying.
    initRewardBox();
    SceneManager* screens = SceneManager::getInstance();
    screens->showCommonUI();
    screens->enbaleGold(true);
    SoundManager::getInstance()->playMusic(kMenuMusic);
}

void FarmUI::onEnterUICallback() {
    BaseUI::onEnterUICallback();
    mapState_ = Entering;
    // Stays busy through the delay and the crowns, so that the back key and the package menu do
    // not open a screen in the middle; moveEnd or autoPopupUI makes the hub ready again.
    setUIState(BusyState);
    UITool::doCallFunc(
        this, [this] { obtainCrown(); }, kCrownDelay);
}

void FarmUI::initFinger() {
    finger_ = screens::buildArmature("Finger", kName);
    if (!finger_) return;
    // The extra reference keeps the finger alive apart from its parent, and also when there is no
    // centerPanel to hold it. disposeDisplays gives it back.
    finger_->retain();
    finger_->getAnimation()->play("idle", -1);
    // At a quarter of the normal speed, a one-second clip takes four seconds.
    finger_->getAnimation()->setTimeScale(kFingerSpeed);
    finger_->setVisible(false);
    if (centerPanel) centerPanel->addChild(finger_, kFingerZ);
}

// --- pop-ups ------------------------------------------------------------------------------------

void FarmUI::autoPopupUI() {
    // Returns before the ready state is set and before anything is queued; the flower work calls
    // back here when it ends.
    if (checkOperaFlower()) return;
    setUIState(ReadyState);
    mapState_ = Idle;
    SceneManager* screens = SceneManager::getInstance();
    StorageData* storage = StorageData::getInstance();
    GameManager* game = GameManager::getInstance();

    // An item is marked as announced only once its card is in the queue: while another card
    // waits there, this one waits for the next visit.
    const ItemID fresh = firstNewItem(storage);
    if (fresh != NoItem) {
        // The queue's length tells whether the card was accepted: 2 before and 3 after marks the
        // item as announced, while 2 and 2 leaves it new.
        const size_t before = screens->pendingCount();
        screens->insertUiItent(NewItemFlag, PushAtStart, UiIntent::kDefaultZ, std::to_string(static_cast<int>(fresh)));
        if (screens->pendingCount() > before) storage->haveUnlockBooster();
    }
    // From here on screens are only queued. The order of these inserts does not decide what opens
    // first, as the queue is read by highest code.
    if (storage->haveDailyReward()) screens->insertUiItent(DailyRewardFlag, PushAtStart, kPopupZ, "");
    if (SocialManager::getInstance()->isReadyRate()) screens->insertUiItent(RateFlag, PushAtStart, kPopupZ, "");
    if (storage->needTipLuckyDraw() && game->canTipLucky()) {
        screens->insertUiItent(LuckyDrawFlag, PushAtStart, kPopupZ, "");
    }
    if (game->isContinue() && !storage->isMaxLevel()) {
        screens->insertUiItent(LevelFlag, PushAtStart, UiIntent::kDefaultZ, std::to_string(storage->getUnlockLevel()));
    }
    // The flower tutorial, once armed, comes before the queue, which waits for the hub's return.
    GuideManager* guides = GuideManager::getInstance();
    // If the tutorial is already running, the first test fails and the queue opens as usual; only
    // a tutorial that starts right now holds it back.
    if (!guides->isGuiding(kFlowerGuide) && guides->checkGuide(-1, kFlowerGuide)) return;
    popupQueued();
}

UIFlag FarmUI::popupQueued(UIFlag lowest) {
    SceneManager* screens = SceneManager::getInstance();
    // The highest code comes first, so the first one below `lowest` ends the search and leaves the
    // rest queued. showRewardBoxUI relies on this to keep lower offers waiting.
    for (const UiIntent* queued = screens->findUiItent(); queued && queued->flag >= lowest;
         queued = screens->findUiItent()) {
        // Out of the queue before it opens: a screen that closes at once brings the hub back
        // here, which must find the next one.
        const UiIntent intent = *queued;
        // The removal may end the life of the entry `queued` points to, so only the copy is used
        // from here on. Each pass takes one entry out, which also ends the loop when no screen can
        // be made.
        screens->removeUiItent(intent.flag);
        toIntent = intent;
        setUIState(OpenState);
        if (realPushUI(this)) return intent.flag;
        engine::log("%s: the queued screen %d (%s) cannot be made; the next one opens", kName, intent.flag,
                    SceneManager::layoutName(intent.flag));
        // Undoes the open state set for the failed push before the next entry is tried.
        regainAfterEmptyPush();
    }
    return NoneFlag;
}

void FarmUI::popupUI(UIFlag flag, PushMode mode, int z) { pushUI(openIntent(flag, mode, z), OpenState); }

void FarmUI::showLevelUI(int level) {
    if (StorageData::getInstance()->isMaxLevel()) {
        SceneManager::getInstance()->showRequestUI(kComeSoon, 1.0f);
        return;
    }
    // Without this, autoPopupUI would find the continue flag still set on its next run and queue a
    // start screen again.
    GameManager::getInstance()->setContinue(false);
    pushUI(openIntent(LevelFlag, PushAtStart, UiIntent::kDefaultZ, std::to_string(level)), OpenState);
}

void FarmUI::popupIntentUI(const UiIntent* intent) {
    if (!intent) return;
    // Copied first because the pointer may lead into the queue, from which the next line removes
    // the entry.
    const UiIntent request = *intent;
    SceneManager::getInstance()->removeUiItent(request.flag);
    pushUI(request, OpenState);
}

void FarmUI::moveTo(int a, int b) {
    if (a == b) autoPopupUI();
}

void FarmUI::getRewardLevel(int level) {
    const rapidjson::Value& info = LocalData::getInstance()->getLevelInfo(level);
    // rapidjson's FindMember requires an object, so a level without a record must not reach it.
    if (info.IsObject()) {
        auto it = info.FindMember("reward");
        if (it != info.MemberEnd()) GameManager::getInstance()->addItem(it->value, kRewardSource);
    }
    pushUI(openIntent(GetItemFlag, PushAtStart, UiIntent::kDefaultZ), OpenState);
}

// --- buttons and keys ---------------------------------------------------------------------------

void FarmUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    if (!widget) return;
    const std::string& name = widget->getName();
    if (UITool::isEqualString(name, "SetBtn")) {
        popupUI(SetFlag, PushAtStart, kPopupZ);
    } else if (UITool::isEqualString(name, "MoreBtn")) {
        popupUI(MoreFlag, PushAtStart, kPopupZ);
    } else if (UITool::isEqualString(name, "StartBtn")) {
        showLevelUI(widget->getTag());
    } else if (UITool::isEqualString(name, "FlowerBtn")) {
        GuideManager* guides = GuideManager::getInstance();
        // When the tutorial takes this tap, the room opens from the guide's step instead of at
        // once.
        if (guides->clickGuide(kFlowerGuide, 1)) {
            // Held until the guide's step runs the opening: the hub may be gone by then.
            retain();
            // The deleter pairs the retain above with one release, made when the last copy of the
            // pointer goes. The callback holds a copy, so the hub lives until the guide drops it.
            std::shared_ptr<FarmUI> self(this, [](FarmUI* ui) { ui->release(); });
            guides->onStep([self] {
                // Being alive is not enough: a hub without a parent has left the scene and must
                // not push a screen.
                if (self->getParent()) {
                    self->pushUI(UiIntent("hide", "show", "", UiIntent::kDefaultZ, 0, FlowerRoomFlag, PushAtEnd),
                                 HideState);
                }
            });
        } else {
            pushUI(UiIntent("hide", "show", "", UiIntent::kDefaultZ, 0, FlowerRoomFlag, PushAtEnd), HideState);
        }
    } else if (UITool::isEqualString(name, "LotteryBtn")) {
        popupUI(LuckyDrawFlag, PushAtStart, kPopupZ);
    } else if (UITool::isEqualString(name, "ShopBtn")) {
        SceneManager::getInstance()->showUI(ShopFlag, "");
    } else if (UITool::isEqualString(name, "DailyBtn")) {
        popupUI(DailyRewardFlag, PushAtStart, kPopupZ);
    } else if (UITool::isEqualString(name, "StarBtn")) {
        popupUI(StarRewardFlag, PushAtStart, UiIntent::kDefaultZ);
    }
}

void FarmUI::onTouchKeyBack() {
    // isTouchAvailable keeps the key from opening the exit screen while the hub does not take
    // touches.
    if (GuideManager::getInstance()->isGuiding(-1) || !isTouchAvailable()) return;
    pushUI(openIntent(ExitFlag, PushAtStart, kExitZ), OpenState);
}

void FarmUI::onBalloonTouch(engine::ui::Widget* sender, TouchType type) {
    if (!sender) return;
    if (type == TouchType::Began) {
        SoundManager::getInstance()->playSound(kClickSound);
        UITool::onTouchDown(sender);
    } else if (type == TouchType::Ended || type == TouchType::Cancelled) {
        // Cancelled is handled like Ended, or a finger sliding off would leave the widget in its
        // pressed look.
        UITool::onTouchUp(sender);
    }
}

// --- hiding and showing again -------------------------------------------------------------------

void FarmUI::onHideUI(const std::string& name) {
    BaseUI::onHideUI(name);
    SceneManager::getInstance()->hideCommonUI();
}

void FarmUI::onHideUICallback() {
    // Invisible first: when the screen it hid for cannot be made, the base shows it again.
    setVisible(false);
    BaseUI::onHideUICallback();
}

void FarmUI::onShowUI(const UiIntent& intent) {
    if (intent.param == "lvl") {
        // Queued before the base shows the hub, so that the entry is there when onShowUICallback
        // reaches the queue.
        SceneManager::getInstance()->insertUiItent(LevelFlag, PushAtStart, UiIntent::kDefaultZ,
                                                   std::to_string(StorageData::getInstance()->getUnlockLevel()));
    }
    BaseUI::onShowUI(intent);
}

void FarmUI::onShowUI(const std::string& name) {
    BaseUI::onShowUI(name);
    SceneManager::getInstance()->showCommonUI();
}

void FarmUI::onShowUICallback() {
    // Read before the base call and before resetBox, which sets the state to Idle; the tests below
    // still need to know whether the box was away.
    const MapState before = mapState_;
    BaseUI::onShowUICallback();
    if (planting_ || before == Growing || before == Settling || before == Upgrading) {
        // A screen the top bar opened over the flower work: the work goes on, busy, and runs
        // the pop-ups when it ends.
        setUIState(BusyState);
        return;
    }
    // The box drops back with its new count before the next test, which may find it full again and
    // send it off once more.
    if (before == CrownBoxFlying) resetBox(CrownBox);
    if (isBoxDue()) {
        setUIState(BusyState);
        flyBox(CrownBox);
        return;
    }
    if (before == CrownBoxFlying) {
        // Crowns still waiting (the box filled on the way) come before the pop-ups.
        if (nextCrownLevel() != 0) {
            obtainCrown();
        } else {
            // The full round, not just the queue: the box flew before the hub's own pop-ups had
            // been queued.
            autoPopupUI();
        }
        return;
    }
    if (plantUnshownFlower()) return;
    // An ordinary return opens only what is still waiting. Nothing new is queued, so a pop-up just
    // closed is not offered again here.
    popupQueued();
}

// --- ticks --------------------------------------------------------------------------------------

void FarmUI::onUpdate(float dt) { BaseUI::onUpdate(dt); }

void FarmUI::onUpdateA(float dt) {
    BaseUI::onUpdateA(dt);
    const int starter = StorageData::getInstance()->getStarterPack()->state;
    // The display doubles as the sign that the menu entry exists, which keeps the entry from being
    // added or removed twice as the pack's state changes during the visit.
    if (starterPack_ && (starter == StateWaiting || starter == StateNew)) {
        removeMenu(StarterPackFlag);
    } else if (!starterPack_ && starter == StateRunning) {
        addMenu(StarterPackFlag);
    }
    onUpdateFlower();
}

void FarmUI::onUpdateB(float dt) {
    BaseUI::onUpdateB(dt);
    StorageData* storage = StorageData::getInstance();
    if (dailyTip_) dailyTip_->setVisible(storage->haveDailyReward());
    if (lotteryTip_) lotteryTip_->setVisible(storage->haveLucky());
    updateHarvestFinger(dt);
}

void FarmUI::onExit() { BaseUI::onExit(); }

// --- the package menu ---------------------------------------------------------------------------

void FarmUI::addMenu(UIFlag flag) {
    // The pack members are handed over to receive the display built for the entry. Both callbacks
    // capture the bare hub pointer, so they are valid only while the hub lives.
    packages::addMenu(
        menuList_, flag, kMenuSize, kName, starterPack_, specialPack_,
        [this](engine::ui::Widget* sender, TouchType type) { onMenuTouch(sender, type); },
        [this](const engine::skeletal::EventObject& event) { dragonListener(event); });
}

void FarmUI::removeMenu(UIFlag flag) {
    if (menuList_) menuList_->removeItemByTag(flag);
    // The hub's own reference keeps the display alive after its list item is gone, so it has to be
    // given up separately.
    if (flag == StarterPackFlag) packages::disposeDisplay(starterPack_);
}

void FarmUI::dragonListener(const engine::skeletal::EventObject& event) { packages::cycleClips(event); }

void FarmUI::onMenuTouch(engine::ui::Widget* sender, TouchType type) {
    // Checked for every touch type, so an entry neither reacts nor opens its offer while the hub
    // is busy.
    if (!isTouchAvailable()) return;
    packages::onMenuTouch(sender, type, [this](UIFlag flag) { popupUI(flag, PushAtStart, kPopupZ); });
}

}  // namespace quorvane
