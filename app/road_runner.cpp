#include "app/road_runner.h"

#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <utility>

#include "app/touch_player.h"
#include "data/daily_reward.h"
#include "data/flower_room.h"
#include "data/item.h"
#include "data/storage_data.h"
#include "data/storage_types.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/text.h"
#include "game/game_manager.h"
#include "scene/base_ui.h"
#include "scene/guide_manager.h"
#include "scene/scene_manager.h"
#include "scene/singleton_scene.h"
#include "ui/farm_ui.h"
#include "ui/hub_popups.h"
#include "ui/screen_tools.h"

namespace quorvane::play {

namespace {

constexpr int kCloseFrames = 90;  // a pop-up tapped on its way out is gone by then
// A spin turns the wheel and rests on the prize before the wheel closes into the item pop-up.
constexpr int kSpinFrames =
    static_cast<int>((LuckyDrawUI::kTurnSeconds + LuckyDrawUI::kRestSeconds) * 60.0f) + kCloseFrames;
// The hub draws its tips once a second: they are read once that has run since it came.
constexpr uint64_t kTipFrames = 65;

// The way out of each pop-up the hub opens: what a player taps to take what it offers, or else
// to close it, or the back key, or nothing for one that closes by itself.
enum class Out { Tap, BackKey, Itself };
struct WayOut {
    UIFlag flag;
    Out out;
    const char* take;    // the button that takes the offer, while it shows
    const char* unless;  // while this shows too, the take asks for a video: closed instead
    const char* close;   // the button that closes it untaken
    int frames;          // how long it may take to go once tapped
};
constexpr WayOut kWaysOut[] = {
    {NewItemFlag, Out::Tap, "ConfirmBtn", nullptr, nullptr, kCloseFrames},
    {RewardBoxFlag, Out::Tap, "ConfirmBtn", nullptr, nullptr, kCloseFrames},
    {RateFlag, Out::Tap, nullptr, nullptr, "ExitBtn", kCloseFrames},
    {DailyRewardFlag, Out::Tap, "GetBtn", nullptr, "ExitBtn", kCloseFrames},
    {LuckyDrawFlag, Out::Tap, "SpinBtn", "VideoTip", "ExitBtn", kSpinFrames},
    {ShopFlag, Out::Tap, nullptr, nullptr, "ExitBtn", kCloseFrames},
    {StarterPackFlag, Out::Tap, nullptr, nullptr, "ExitBtn", kCloseFrames},
    {SpecialPackFlag, Out::Tap, nullptr, nullptr, "ExitBtn", kCloseFrames},
    {StarRewardFlag, Out::BackKey, nullptr, nullptr, nullptr, kCloseFrames},
    {GetItemFlag, Out::Itself, nullptr, nullptr, nullptr, 0},
    {RequestFlag, Out::Itself, nullptr, nullptr, nullptr, 0},
};
constexpr WayOut kUnknownWay = {NoneFlag, Out::BackKey, nullptr, nullptr, nullptr, kCloseFrames};

// The hub's tips, each the marker inside the button that opens its pop-up.
struct Tip {
    const char* button;
    UIFlag popup;
};
constexpr Tip kTipsShown[] = {
    {"DailyBtn", DailyRewardFlag},
    {"LotteryBtn", LuckyDrawFlag},
};
static_assert(std::size(kTipsShown) == HubPlayer::kTips);

bool tipShown(const FarmUI* farm, const Tip& tip) {
    const engine::Node* node = tip.popup == DailyRewardFlag ? farm->getDailyTip() : farm->getLotteryTip();
    return node && node->isVisible();
}

// Why a tip is not shown, as the records have it.
std::string hiddenBecause(UIFlag popup) {
    StorageData* storage = StorageData::getInstance();
    if (popup == DailyRewardFlag) {
        const int state = storage->getDailyReward()->state;
        if (state == StateLocked) {
            return "the daily reward is locked until level " + std::to_string(StorageData::kDailyUnlockLevel);
        }
        return state == StateTaken ? "today's daily reward is taken" : "no daily reward to take";
    }
    return storage->getLuckyDraw()->state == StateRunning ? "the lucky draw cools down" : "no lucky draw now";
}

bool shows(engine::Node* root, const char* name) {
    engine::Node* node = name && root ? root->findChildByNameDepthFirst(name) : nullptr;
    return node && node->isVisible();
}

bool crownWaits(int level) {
    const int state = StorageData::getInstance()->getLevel(level).state;
    return state == StateFirstCrown || state == StateReplayCrown;
}

}  // namespace

HubPlayer::HubPlayer(TouchPlayer& player, Hooks hooks) : player_(player), hooks_(std::move(hooks)) {}

void HubPlayer::say(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    hooks_.say(text);
}

FarmUI* HubPlayer::hub() {
    SceneManager* screens = SceneManager::getInstance();
    const SingletonScene* scene = screens ? screens->getSingletonScene() : nullptr;
    if (!scene) return nullptr;
    for (BaseUI* ui : scene->getUIStack()) {
        if (auto* farm = dynamic_cast<FarmUI*>(ui)) return farm;
    }
    return nullptr;
}

int HubPlayer::startLevel(const BaseUI* screen) {
    if (!screen || screen->getUIFlag() != LevelFlag) return 0;
    return screens::parseInt(screen->getFromUiIntent().param, 0);
}

std::string HubPlayer::boxText() {
    FarmUI* farm = hub();
    return farm && farm->getCrownBoxText() ? farm->getCrownBoxText()->getString() : "?";
}

bool HubPlayer::waitFor(const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        if (hooks_.outOfFrames()) return false;
        hooks_.step();
    }
    return done();
}

bool HubPlayer::reachHub() {
    SceneManager* screens = SceneManager::getInstance();
    StorageData* storage = StorageData::getInstance();
    const bool reached = waitFor(
        [&] {
            if (screens->isChangingUI()) return false;
            if (hub()) return true;
            BaseUI* top = screens->getTopUI();
            if (top && top->getUIFlag() == MainFlag && top->isTouchAvailable()) {
                if (storage->getUnlockLevel() > 1) {
                    player_.tapWidget(top, "StartBtn");
                } else {
                    // The title would take a new player straight into level 1.
                    screens->changeUI(LoadFlag, MainFlag, FarmFlag);
                }
            }
            return false;
        },
        kWaitFrames);
    crowns_.clear();
    if (!reached) return false;
    for (int level = 1; level <= StorageData::kLevelCount; ++level) {
        if (crownWaits(level)) crowns_.push_back(level);
    }
    return true;
}

void HubPlayer::watchCrowns() {
    for (auto it = crowns_.begin(); it != crowns_.end();) {
        if (crownWaits(*it)) {
            ++it;
            continue;
        }
        say("hub: crown of level %d collected, crown box %s", *it, boxText().c_str());
        it = crowns_.erase(it);
    }
}

void HubPlayer::beforeShown(int flag) {
    watchCrowns();
    noteGrants();
    if (flag != FarmFlag) return;
    for (bool& answered : answered_) answered = false;
    toldHidden_ = false;
    visitFrame_ = engine::Director::getInstance()->getTotalFrames();
}

void HubPlayer::noteGrants() {
    if (!taking_) return;
    const std::vector<Item>& items = GameManager::getInstance()->getItems();
    // Emptied meanwhile (an item pop-up took them): all it holds now is new.
    if (items.size() < itemsSeen_) itemsSeen_ = 0;
    for (size_t i = itemsSeen_; i < items.size(); ++i) {
        grants_.push_back(items[i].id + " " + std::to_string(items[i].amount));
    }
    itemsSeen_ = items.size();
}

bool HubPlayer::takeWayOut(BaseUI* popup) {
    const WayOut* way = &kUnknownWay;
    for (const WayOut& candidate : kWaysOut) {
        if (candidate.flag == popup->getUIFlag()) way = &candidate;
    }
    if (way->out == Out::Itself) return false;
    const std::string name = popup->getName();
    const int flag = popup->getUIFlag();
    for (int t = 0; t < kTips; ++t) {
        if (kTipsShown[t].popup == flag) answered_[t] = true;  // its tip is answered by it
    }
    const bool video = shows(popup, way->unless);
    const bool take = way->take && shows(popup, way->take) && !video;
    std::string how = "taken";
    if (way->out == Out::Tap) {
        const char* button = take ? way->take : way->close;
        // A button still growing in may not take the tap yet: it is tried again.
        if (!button) return false;
        GameManager* game = GameManager::getInstance();
        taking_ = take;
        itemsSeen_ = game->getItems().size();
        grants_.clear();
        if (!player_.tapWidget(popup, button)) {
            taking_ = false;
            return false;
        }
        if (!take) {
            how = std::string("closed with ") + button;
            if (video) {
                how += std::string(": ") + way->take + " asks for a video";
            } else if (way->take) {
                how += std::string(": no ") + way->take;
            }
        }
    } else {
        engine::Director* director = engine::Director::getInstance();
        director->queueKey(engine::KeyCode::Back, true);
        director->queueKey(engine::KeyCode::Back, false);
        hooks_.step();
        how = "closed with the back key";
    }
    popup->retain();
    const bool gone = waitFor([popup] { return popup->getParent() == nullptr; }, way->frames);
    popup->release();
    noteGrants();
    taking_ = false;
    if (!grants_.empty()) {
        how += ":";
        for (size_t i = 0; i < grants_.size(); ++i) how += (i ? ", " : " ") + grants_[i];
    }
    if (gone) say("hub: pop-up %s (%d) %s", name.c_str(), flag, how.c_str());
    return gone;
}

int HubPlayer::shownTip(FarmUI* farm) {
    int first = -1;
    for (int t = 0; t < kTips; ++t) {
        const Tip& tip = kTipsShown[t];
        const bool shown = tipShown(farm, tip);
        if (shown && !answered_[t] && first < 0) first = t;
        if (!shown && !answered_[t] && !toldHidden_) {
            say("hub: tip on %s hidden: %s", tip.button, hiddenBecause(tip.popup).c_str());
        }
    }
    toldHidden_ = true;
    return first;
}

bool HubPlayer::tipsWait(FarmUI* farm, BaseUI* top) {
    if (!tips_) return false;
    if (engine::Director::getInstance()->getTotalFrames() < visitFrame_ + kTipFrames) return true;
    if (GuideManager::getInstance()->isGuiding(-1)) {
        // The guide's overlay takes every touch: the tips are left for this visit.
        bool left = false;
        for (int t = 0; t < kTips; ++t) {
            if (!answered_[t] && tipShown(farm, kTipsShown[t])) left = true;
            answered_[t] = true;
        }
        if (left) say("hub: a guide holds the screen: the hub's tips are left");
        return false;
    }
    const int tip = shownTip(farm);
    if (tip < 0) return false;
    if (top != farm) {
        // The tips lie under the start screen the queue opened: a player closes it first.
        if (leaveStartScreen(top)) return true;
        for (bool& answered : answered_) answered = true;
        say("hub: the start screen of level %d stays over the hub's tips", startLevel(top));
        return false;
    }
    const char* button = kTipsShown[tip].button;
    answered_[tip] = true;
    say("hub: tip on %s shown: tapped", button);
    if (!player_.tapWidget(farm, button)) say("hub: %s takes no tap", button);
    return true;
}

bool HubPlayer::isIdle() {
    SceneManager* screens = SceneManager::getInstance();
    FarmUI* farm = hub();
    return farm && screens->getTopUI() == farm && !screens->isChangingUI() && farm->isTouchAvailable() &&
           farm->getMapState() == FarmUI::Idle && screens->pendingCount() == 0;
}

HubPlayer::Rest HubPlayer::settle() {
    SceneManager* screens = SceneManager::getInstance();
    Rest rest = Rest::Stuck;
    waitFor(
        [&] {
            watchCrowns();
            FarmUI* farm = hub();
            BaseUI* top = screens->getTopUI();
            if (!farm || !top || screens->isChangingUI()) return false;
            if (top == farm) {
                if (!isIdle() || tipsWait(farm, top)) return false;
                rest = Rest::Idle;
                return true;
            }
            if (!top->isTouchAvailable()) return false;
            if (top->getUIFlag() == LevelFlag) {
                if (tipsWait(farm, top)) return false;
                rest = Rest::StartScreen;
                return true;
            }
            takeWayOut(top);
            return false;
        },
        kWaitFrames);
    if (rest == Rest::Idle) {
        StorageData* storage = StorageData::getInstance();
        say("hub idle: highest level %d, star pool %d, crown box %s", storage->getUnlockLevel(),
            storage->getFlowerRoom()->star, boxText().c_str());
    }
    return rest;
}

bool HubPlayer::leaveStartScreen(BaseUI* screen) {
    const int level = startLevel(screen);
    if (!level) return false;
    // Exit is refused while the screen's own guide holds it: the screen then stays.
    screen->retain();
    const bool gone = player_.tapWidget(screen, "ExitBtn") &&
                      waitFor([screen] { return screen->getParent() == nullptr; }, kCloseFrames);
    screen->release();
    if (gone) say("hub: the start screen of level %d closed with Exit", level);
    return gone;
}

HubPlayer::Rest HubPlayer::closeStartScreen() {
    BaseUI* top = SceneManager::getInstance()->getTopUI();
    if (!startLevel(top)) return Rest::Stuck;
    if (!leaveStartScreen(top)) return Rest::StartScreen;
    return settle();
}

BaseUI* HubPlayer::startScreen(int level) {
    SceneManager* screens = SceneManager::getInstance();
    BaseUI* top = screens->getTopUI();
    if (top && startLevel(top) == level && top->isTouchAvailable()) return top;
    // A hub already at rest (the road has just seen it come to rest) is not waited for again.
    Rest rest = isIdle() ? Rest::Idle : reachHub() ? settle() : Rest::Stuck;
    top = screens->getTopUI();
    if (rest == Rest::StartScreen && startLevel(top) == level) return top;
    if (rest == Rest::StartScreen) rest = closeStartScreen();
    if (rest != Rest::Idle) return nullptr;

    FarmUI* farm = hub();
    engine::Node* start = farm ? farm->findChildByNameDepthFirst("StartBtn") : nullptr;
    if (start && start->getTag() == level) {
        say("hub: Start for level %d", level);
        if (!player_.tapWidget(farm, "StartBtn")) return nullptr;
    } else {
        // Another level than the one the hub offers: the map's level buttons open it this way.
        say("hub: the start screen of level %d opened as a level button of the map would", level);
        farm->showLevelUI(level);
    }
    BaseUI* opened = nullptr;
    waitFor(
        [&] {
            BaseUI* now = screens->getTopUI();
            if (now && startLevel(now) == level && now->isTouchAvailable()) opened = now;
            return opened != nullptr;
        },
        kWaitFrames);
    return opened;
}

}  // namespace quorvane::play
