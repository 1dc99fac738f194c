/*
 * Walks the place between levels by tapping, swiping and pressing keys, and runs the game's frames
 * itself while it waits. Blocking steps go through waitFor, which calls hooks_.step until a
 * condition holds. startScreen ties the pieces together: reachHub brings the home up and starts
 * the visit's crown and star bookkeeping, settle clears pop-ups and tips until the home rests, and
 * then the level is opened from the hub or the map. Alongside, watchCrowns, watchFlowers and
 * noteGrants compare the game's records with what was last seen. They run from settle's loop and
 * from beforeShown, so a change is told before the screen that follows it.
 */
#include "app/road_runner.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <utility>

#include "app/touch_player.h"
#include "data/daily_reward.h"
#include "data/flower.h"
#include "data/flower_room.h"
#include "data/guide.h"
#include "data/item.h"
#include "data/storage_data.h"
#include "data/storage_types.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/image_view.h"
#include "engine/text.h"
#include "game/game_manager.h"
#include "scene/base_ui.h"
#include "scene/guide_manager.h"
#include "scene/scene_manager.h"
#include "scene/singleton_scene.h"
#include "ui/farm_ui.h"
#include "ui/flower_node.h"
#include "ui/hub_popups.h"
#include "ui/map_node.h"
#include "ui/map_ui.h"
#include "ui/screen_tools.h"

namespace quorvane::play {

namespace {

// At 1/60 s a frame this is 1.5 s.
constexpr int kCloseFrames = 90;  // a pop-up tapped on its way out is gone by then
// A spin turns the wheel and rests on the prize before the wheel closes into the item pop-up.
constexpr int kSpinFrames =
    static_cast<int>((LuckyDrawUI::kTurnSeconds + LuckyDrawUI::kRestSeconds) * 60.0f) + kCloseFrames;
// The hub draws its tips once a second: they are read once that has run since it came.
constexpr uint64_t kTipFrames = 65;

// The way out of each pop-up the hub opens: what a player taps to take what it offers, or else
// to close it, or the back key, or nothing for one that closes by itself.
enum class Out { Tap, BackKey, Itself };
// A null name means that button does not exist for the pop-up. With Out::Tap, when the take is not
// showing and close is null, there is nothing to tap yet and takeWayOut reports false, so settle
// comes back on a later frame.
struct WayOut {
    UIFlag flag;
    Out out;
    const char* take;    // the button that takes the offer, while it shows
    const char* unless;  // while this shows too, the take asks for a video: closed instead
    const char* close;   // the button that closes it untaken
    int frames;          // how long it may take to go once tapped
};
// Looked up by flag in takeWayOut, so each flag should stand here once; with a duplicate the later
// row would win. The frames of the Out::Itself rows are not used, because takeWayOut returns
// before it waits.
constexpr WayOut kWaysOut[] = {
    {NewItemFlag, Out::Tap, "ConfirmBtn", nullptr, nullptr, kCloseFrames},
    {RewardBoxFlag, Out::Tap, "ConfirmBtn", nullptr, nullptr, kCloseFrames},
    {RateFlag, Out::Tap, nullptr, nullptr, "ExitBtn", kCloseFrames},
    {DailyRewardFlag, Out::Tap, "GetBtn", nullptr, "ExitBtn", kCloseFrames},
    {LuckyDrawFlag, Out::Tap, "SpinBtn", "VideoTip", "ExitBtn", kSpinFrames},
    {ShopFlag, Out::Tap, nullptr, nullptr, "ExitBtn", kCloseFrames},
    {StarterPackFlag, Out::Tap, nullptr, nullptr, "ExitBtn", kCloseFrames},
    {SpecialPackFlag, Out::Tap, nullptr, nullptr, "ExitBtn", kCloseFrames},
    {FlowerRoomFlag, Out::Tap, "MapBtn", nullptr, nullptr, kCloseFrames},
    {FlowerSpeedFlag, Out::Tap, nullptr, nullptr, "ExitBtn", kCloseFrames},
    {LackStarFlag, Out::Tap, nullptr, nullptr, "ExitBtn", kCloseFrames},
    {StarRewardFlag, Out::BackKey, nullptr, nullptr, nullptr, kCloseFrames},
    {GetItemFlag, Out::Itself, nullptr, nullptr, nullptr, 0},
    {RequestFlag, Out::Itself, nullptr, nullptr, nullptr, 0},
};
// The fallback for a pop-up whose flag has no row above: it gets the back key. Its NoneFlag is not
// compared with anything.
constexpr WayOut kUnknownWay = {NoneFlag, Out::BackKey, nullptr, nullptr, nullptr, kCloseFrames};

// The hub's tips, each the marker inside the button that opens its pop-up.
struct Tip {
    // Must name a child of the farm screen, since tipsWait taps it there.
    const char* button;
    UIFlag popup;
};
// The order is the priority: when both tips show, the daily reward is tapped first. A tip's index
// here is also its index in answered_.
constexpr Tip kTipsShown[] = {
    {"DailyBtn", DailyRewardFlag},
    {"LotteryBtn", LuckyDrawFlag},
};
// The loops over this table run to kTips and answered_ is sized by it, so a row added here needs
// kTips raised with it.
static_assert(std::size(kTipsShown) == HubPlayer::kTips);

// Every popup other than DailyRewardFlag is read as the lottery's marker, so a third tip needs its
// own branch here and in hiddenBecause.
bool tipShown(const FarmUI* farm, const Tip& tip) {
    const engine::Node* node = tip.popup == DailyRewardFlag ? farm->getDailyTip() : farm->getLotteryTip();
    return node && node->isVisible();
}

// Why a tip is not shown, as the records have it.
std::string hiddenBecause(UIFlag popup) {
    // The reason is worked out from the stored states alone, not from the marker, so it is
    // meaningful only once tipShown has said false.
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

// A null name or root counts as not showing, which lets callers pass the table's empty take and
// unless fields straight in.
bool shows(engine::Node* root, const char* name) {
    engine::Node* node = name && root ? root->findChildByNameDepthFirst(name) : nullptr;
    return node && node->isVisible();
}

// A crown counts as collected once the level's record leaves these two states; watchCrowns relies
// on that change.
bool crownWaits(int level) {
    const int state = StorageData::getInstance()->getLevel(level).state;
    return state == StateFirstCrown || state == StateReplayCrown;
}

}  // namespace

// The player is held by reference and must outlive this object; the hooks are moved in.
HubPlayer::HubPlayer(TouchPlayer& player, Hooks hooks) : player_(player), hooks_(std::move(hooks)) {}

// A line is cut at 255 characters, so a long list of grants loses its end rather than overrunning
// the buffer.
void HubPlayer::say(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    hooks_.say(text);
}

namespace {

// Finds the first screen of type T in stack order, whether or not it lies on top. Null also covers
// a scene or manager that does not exist yet, so it can be asked at any time during the boot.
template <class T>
T* onStack() {
    SceneManager* screens = SceneManager::getInstance();
    const SingletonScene* scene = screens ? screens->getSingletonScene() : nullptr;
    if (!scene) return nullptr;
    for (BaseUI* ui : scene->getUIStack()) {
        if (auto* screen = dynamic_cast<T*>(ui)) return screen;
    }
    return nullptr;
}

std::string mapBoxText(engine::ui::Text* text) { return text ? text->getString() : "?"; }

}  // namespace

FarmUI* HubPlayer::hub() { return onStack<FarmUI>(); }

MapUI* HubPlayer::map() { return onStack<MapUI>(); }

// Anything but MapFlag is treated as the hub. A result here means the screen is on the stack, not
// that it is on top or takes touches.
BaseUI* HubPlayer::home() const {
    if (home_ == MapFlag) return map();
    return hub();
}

// The level travels as text in the intent that opened the screen. Callers use 0 as "not a start
// screen", so the result doubles as a yes or no.
int HubPlayer::startLevel(const BaseUI* screen) {
    if (!screen || screen->getUIFlag() != LevelFlag) return 0;
    return screens::parseInt(screen->getFromUiIntent().param, 0);
}

std::string HubPlayer::boxText() {
    FarmUI* farm = hub();
    return farm && farm->getCrownBoxText() ? farm->getCrownBoxText()->getString() : "?";
}

// The condition is tested before each frame, so one that already holds costs no frame, and once
// more after the last. It may act as well as look: settle does its work inside it. Such a
// condition can call waitFor again, so `frames` counts passes of this loop, not the frames run by
// nested waits.
bool HubPlayer::waitFor(const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        if (hooks_.outOfFrames()) return false;
        hooks_.step();
    }
    return done();
}

// Ends as soon as the home is on the stack; it may still be animating or covered, which is for
// settle to deal with. What the visit has to report is gathered here, so this must come before the
// first watchCrowns that should see those crowns.
bool HubPlayer::reachHub() {
    SceneManager* screens = SceneManager::getInstance();
    StorageData* storage = StorageData::getInstance();
    const bool reached = waitFor(
        [&] {
            // Nothing is tapped or requested during a change of screen, so the request made below
            // is not repeated while it is being carried out.
            if (screens->isChangingUI()) return false;
            if (home()) return true;
            BaseUI* top = screens->getTopUI();
            if (top && top->getUIFlag() == MainFlag && top->isTouchAvailable()) {
                // With only level 1 unlocked the tap would start that level instead of leading
                // home.
                if (storage->getUnlockLevel() > 1) {
                    player_.tapWidget(top, "StartBtn");
                } else {
                    // The title would take a new player straight into level 1.
                    screens->changeUI(LoadFlag, MainFlag, home_);
                }
            }
            return false;
        },
        kWaitFrames);
    // The last visit's notes are dropped even when the home did not come, so stale crowns are not
    // reported later.
    crowns_.clear();
    starsPending_ = false;
    restReported_ = false;
    if (!reached) return false;
    // Levels count from 1 and kLevelCount is included.
    for (int level = 1; level <= StorageData::kLevelCount; ++level) {
        if (crownWaits(level)) crowns_.push_back(level);
    }
    if (home_ == MapFlag) {
        // The map's star step shows the played level's stars earned since it last showed them.
        const int played = GameManager::getInstance()->getCurrentLevel();
        // The current level may lie outside the records, for instance before one was played; then
        // there is no star step to report.
        if (played >= 1 && played <= StorageData::kLevelCount) {
            const Level& record = storage->getLevel(played);
            // The counts are copied now because the map may change the record while it shows the
            // stars; the report needs the values from before.
            stars_ = Stars{played, record.star, record.real_star};
            starsPending_ = true;
        }
    }
    return true;
}

// Compares each flower's record with the copy kept from the last look. Growth is summed over many
// looks and told in one line: stars going 3, 5, 6 on the same level add 2 and then 1, and are
// reported as 3 grown.
void HubPlayer::watchFlowers() {
    StorageData* storage = StorageData::getInstance();
    const std::vector<zone::Flower>& flowers = storage->getFlowerRoom()->flowers;
    const FarmUI* farm = hub();
    const bool growing =
        farm && (farm->getMapState() == FarmUI::Growing || farm->getMapState() == FarmUI::Settling);
    // The first look has nothing to compare with, so it stores the records without reporting
    // planted or upgraded flowers.
    const bool first = flowers_.empty();
    flowers_.resize(flowers.size());
    for (size_t i = 0; i < flowers.size(); ++i) {
        const zone::Flower& now = flowers[i];
        SeenFlower& seen = flowers_[i];
        const int id = static_cast<int>(i);
        // A level beyond the grow_star table needs 0 stars, which keeps the lookup in bounds.
        auto need = [&now] {
            return now.lvl >= 0 && static_cast<size_t>(now.lvl) < now.grow_star.size()
                       ? now.grow_star[static_cast<size_t>(now.lvl)]
                       : 0;
        };
        // Prints from `seen`, so its place matters: called before the copy below it tells the old
        // level, called after it the new one. Clearing the sum keeps the same stars from being
        // told twice.
        auto reportGrowth = [&] {
            if (seen.grown <= 0) return;
            say("hub: flower %d grew %d star%s: level %d, %d/%d", id, seen.grown, seen.grown == 1 ? "" : "s",
                seen.lvl, seen.star, need());
            seen.grown = 0;
        };
        if (!first) {
            if (seen.state == StateLocked && now.state != StateLocked) {
                say("hub: flower %d planted for %d stars", id, now.grow_star.empty() ? 0 : now.grow_star.front());
            } else if (now.lvl > seen.lvl) {
                // The stars grown on the old level are told first, while `seen` still holds that
                // level.
                reportGrowth();
                say("hub: flower %d upgraded to %d", id, now.lvl);
            } else if (now.lvl == seen.lvl && now.star > seen.star) {
                seen.grown += now.star - seen.star;
            }
        }
        seen.state = now.state;
        seen.lvl = now.lvl;
        seen.star = now.star;
        // While the hub is still growing its flowers the sum is held back, unless this flower is
        // already ready.
        if (!growing || now.state == StateReady) reportGrowth();
    }
}

// False when there is no current flower or no land for it, or when the tap is refused; settle then
// tries again on its next pass.
bool HubPlayer::plant(FarmUI* farm) {
    const zone::Flower* flower = farm->getCurrentFlower();
    engine::Node* land = flower ? farm->getLand(flower->id) : nullptr;
    return land && player_.tapWidget(land, "Plant");
}

// At most one flower is harvested a call; settle calls again for the next.
bool HubPlayer::harvest(FarmUI* farm) {
    for (FlowerNode* node : farm->getFlowerNodes()) {
        zone::Flower* flower = node->getFlower();
        // canHarvest answers with a position, and the zero vector stands for "not now".
        if (!flower || node->canHarvest() == engine::Vec2()) continue;
        if (!player_.tapWidget(node, "Produce")) continue;
        // A tap that was delivered is not yet a harvest: the gold is reported only if the flower's
        // timer has started running again.
        if (flower->timer.state != StateRunning) continue;
        say("hub: flower %d harvested: Gold %d", flower->id, flower->produce);
        return true;
    }
    return false;
}

// Goes through the crowns that waited when reachHub ran and reports those whose record has changed
// since. On the map the record changes before the crown has landed, so the line is held until the
// flight is over.
void HubPlayer::watchCrowns() {
    MapUI* onMap = home_ == MapFlag ? map() : nullptr;
    for (auto it = crowns_.begin(); it != crowns_.end();) {
        if (crownWaits(*it)) {
            ++it;
            continue;
        }
        // While a crown is in flight, or the map is gone, the loop stops here and the remaining
        // crowns wait for a later call.
        if (home_ == MapFlag) {
            // The map counts a crown as it shows it; the line waits for its landing.
            if (!onMap || onMap->getObtainedCrown()) break;
            say("map: crown lands on level %d (crown box %s)", *it, mapBoxText(onMap->getCrownBoxText()).c_str());
        } else {
            say("hub: crown of level %d collected, crown box %s", *it, boxText().c_str());
        }
        it = crowns_.erase(it);
    }
    // The star step is over once the map has left its sequence (or a box has flown).
    if (starsPending_ && onMap && onMap->getMapState() != MapUI::Entering && onMap->getMapState() != MapUI::Cleared &&
        crowns_.empty()) {
        // Cleared first so that the step is told once a visit.
        starsPending_ = false;
        // Never negative: 1 shown and 3 earned gives +2 and the text 1->3, while 3 shown and 3
        // earned gives +0 and 3->3.
        const int added = stars_.earned > stars_.shown ? stars_.earned - stars_.shown : 0;
        say("map: stars %d->%d popped on level %d, star box +%d", stars_.shown, stars_.shown + added, stars_.level,
            added);
    }
}

// Everything that belongs before the new screen is told first. Only a push of the hub goes on to
// reset the tips, and the frame stored here is what tipsWait counts from.
void HubPlayer::beforeShown(int flag) {
    watchCrowns();
    watchFlowers();
    noteGrants();
    if (flag != FarmFlag) return;
    for (bool& answered : answered_) answered = false;
    toldHidden_ = false;
    visitFrame_ = engine::Director::getInstance()->getTotalFrames();
}

// Works by the length of the game's item list. With 2 seen and 3 present, only the third is noted;
// when the list has shrunk from 3 to 1, counting restarts at 0 and the one item is noted. Outside
// a take it does nothing.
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

// False means the pop-up is still there, or closes by itself; settle ignores the result and looks
// again on its next pass.
bool HubPlayer::takeWayOut(BaseUI* popup) {
    const WayOut* way = &kUnknownWay;
    for (const WayOut& candidate : kWaysOut) {
        if (candidate.flag == popup->getUIFlag()) way = &candidate;
    }
    if (way->out == Out::Itself) return false;
    // Name and flag are read while the pop-up is in the scene, for the line printed after it has
    // gone.
    const std::string name = popup->getName();
    const int flag = popup->getUIFlag();
    for (int t = 0; t < kTips; ++t) {
        if (kTipsShown[t].popup == flag) answered_[t] = true;  // its tip is answered by it
    }
    // An offer that costs a video is not taken, even though its button shows.
    const bool video = shows(popup, way->unless);
    const bool take = way->take && shows(popup, way->take) && !video;
    std::string how = "taken";
    grants_.clear();
    if (way->out == Out::Tap) {
        const char* button = take ? way->take : way->close;
        // A button still growing in may not take the tap yet: it is tried again.
        if (!button) return false;
        GameManager* game = GameManager::getInstance();
        // Set before the tap, because a screen pushed during the tap or the wait calls
        // beforeShown, which must already collect grants. The length of the list is taken at the
        // same moment as the starting point.
        taking_ = take;
        itemsSeen_ = game->getItems().size();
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
        // The press and the release are queued as a pair, and one frame is run so that they are
        // handled before the wait.
        director->queueKey(engine::KeyCode::Back, true);
        director->queueKey(engine::KeyCode::Back, false);
        hooks_.step();
        how = "closed with the back key";
    }
    // Leaving the scene could free the pop-up; the extra reference keeps getParent valid during
    // the wait.
    popup->retain();
    const bool gone = waitFor([popup] { return popup->getParent() == nullptr; }, way->frames);
    popup->release();
    // Catches grants made since the last screen was pushed, before collecting is switched off.
    noteGrants();
    taking_ = false;
    if (!grants_.empty()) {
        how += ":";
        for (size_t i = 0; i < grants_.size(); ++i) how += (i ? ", " : " ") + grants_[i];
    }
    if (gone) say("%s: pop-up %s (%d) %s", home_ == MapFlag ? "map" : "hub", name.c_str(), flag, how.c_str());
    return gone;
}

// Does not stop at the first tip found, so the reasons for all the hidden ones are told in the
// same pass.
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

// True asks settle for another pass; false lets the home or the start screen count as at rest.
bool HubPlayer::tipsWait(FarmUI* farm, BaseUI* top) {
    if (!tips_) return false;
    // A hub pushed at frame 1000 has its tips read from frame 1065 on; earlier, a tip that is due
    // could be taken for hidden.
    if (engine::Director::getInstance()->getTotalFrames() < visitFrame_ + kTipFrames) return true;
    if (GuideManager::getInstance()->isGuiding(-1)) {
        // The guide's overlay takes every touch: the tips are left for this visit.
        bool left = false;
        for (int t = 0; t < kTips; ++t) {
            if (!answered_[t] && tipShown(farm, kTipsShown[t])) left = true;
            // Marking all as answered keeps them from being tapped later in this visit, once the
            // guide has gone.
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
        // Without this, settle would try to close the same start screen on every pass until its
        // time ran out.
        for (bool& answered : answered_) answered = true;
        say("hub: the start screen of level %d stays over the hub's tips", startLevel(top));
        return false;
    }
    const char* button = kTipsShown[tip].button;
    // Marked before the tap, so a button that refuses it is not tried again on this visit.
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

// The map, unlike the hub, also has to be free of any guide before it counts as idle.
bool HubPlayer::isHomeIdle() const {
    if (home_ != MapFlag) return isIdle();
    SceneManager* screens = SceneManager::getInstance();
    MapUI* onMap = map();
    return onMap && screens->getTopUI() == onMap && !screens->isChangingUI() && onMap->isTouchAvailable() &&
           onMap->getMapState() == MapUI::Idle && screens->pendingCount() == 0 &&
           !GuideManager::getInstance()->isGuiding(-1);
}

void HubPlayer::reportMapAtRest() {
    MapUI* onMap = map();
    if (!onMap || restReported_) return;
    restReported_ = true;
    say("map: head icon at level %d", onMap->getHeadIconLevel());
    if (!onMap->getMapNodes().empty()) {
        say("map: islands %d..%d", onMap->getMapNodes().front()->getIndex(), onMap->getMapNodes().back()->getIndex());
    }
}

// Each pass looks at the top screen and does at most one thing, then returns false so that the
// next pass sees the result. The outcome is left in `rest`, which stays Stuck if the wait ends
// first.
HubPlayer::Rest HubPlayer::settle() {
    SceneManager* screens = SceneManager::getInstance();
    Rest rest = Rest::Stuck;
    waitFor(
        [&] {
            watchCrowns();
            watchFlowers();
            BaseUI* place = home();
            BaseUI* top = screens->getTopUI();
            if (!place || !top || screens->isChangingUI()) return false;
            // The flower tutorial's steps, on the home and in the flower room (and its end told
            // as it comes); a level start screen's own guide is the level's player's.
            const zone::Guide* guide = GuideManager::getInstance()->getGuide();
            // Guides come before anything else, since their overlay takes the touches. A guide
            // with another id is left alone here.
            if ((!guide || guide->id == FarmUI::kFlowerGuide) && hooks_.followGuide && hooks_.followGuide()) {
                return false;
            }
            FarmUI* farm = hub();  // null while the map is the home
            if (top == place) {
                // The hub stays in this state until its flower is planted, so a refused tap is
                // simply repeated on a later pass.
                if (farm && farm->isTouchAvailable() && farm->getMapState() == FarmUI::PlantWaiting) {
                    plant(farm);
                    return false;
                }
                // Gold is harvested before the tips are looked at, and either one keeps the hub
                // from counting as idle on this pass.
                if (farm && isIdle() && (harvest(farm) || tipsWait(farm, top))) return false;
                if (isHomeIdle()) rest = Rest::Idle;
                return rest == Rest::Idle;
            }
            if (!top->isTouchAvailable()) return false;
            if (top->getUIFlag() == LevelFlag) {
                // Tips under a start screen get their turn before that screen is accepted as the
                // resting place.
                if (farm && tipsWait(farm, top)) return false;
                rest = Rest::StartScreen;
                return true;
            }
            takeWayOut(top);
            return false;
        },
        kWaitFrames);
    if (home_ == MapFlag && rest != Rest::Stuck) reportMapAtRest();
    if (rest == Rest::Stuck) {
        // What held the home, for the run's last lines.
        BaseUI* top = screens->getTopUI();
        BaseUI* place = home();
        // -2 marks a home that is not on the stack; the screen states use -1 for the same.
        const int mapState = home_ == MapFlag ? (map() ? map()->getMapState() : -2) : (hub() ? hub()->getMapState() : -2);
        say("%s not at rest: top %s (%d) in state %d, home in state %d and map state %d, %zu queued, %s",
            home_ == MapFlag ? "map" : "hub", top ? top->getName().c_str() : "none", top ? top->getUIFlag() : -1,
            top ? top->getUIState() : -1, place ? place->getUIState() : -1, mapState, screens->pendingCount(),
            GuideManager::getInstance()->isGuiding(-1) ? "a guide shows" : "no guide shows");
    }
    if (rest == Rest::Idle) {
        StorageData* storage = StorageData::getInstance();
        if (home_ == MapFlag) {
            MapUI* onMap = map();
            say("map idle: highest level %d, star pool %d, crown box %s, star box %s", storage->getUnlockLevel(),
                storage->getFlowerRoom()->star, mapBoxText(onMap ? onMap->getCrownBoxText() : nullptr).c_str(),
                mapBoxText(onMap ? onMap->getStarBoxText() : nullptr).c_str());
        } else {
            say("hub idle: highest level %d, star pool %d, crown box %s", storage->getUnlockLevel(),
                storage->getFlowerRoom()->star, boxText().c_str());
        }
    }
    return rest;
}

bool HubPlayer::leaveStartScreen(BaseUI* screen) {
    const int level = startLevel(screen);
    if (!level) return false;
    // Exit is refused while the screen's own guide holds it: the screen then stays.
    screen->retain();
    // When the tap is refused the wait is skipped. The reference taken above keeps the screen
    // valid until it has left its parent.
    const bool gone = player_.tapWidget(screen, "ExitBtn") &&
                      waitFor([screen] { return screen->getParent() == nullptr; }, kCloseFrames);
    screen->release();
    if (gone) say("%s: the start screen of level %d closed with Exit", home_ == MapFlag ? "map" : "hub", level);
    return gone;
}

// Stuck here can also mean that no start screen was on top to begin with.
HubPlayer::Rest HubPlayer::closeStartScreen() {
    BaseUI* top = SceneManager::getInstance()->getTopUI();
    if (!startLevel(top)) return Rest::Stuck;
    if (!leaveStartScreen(top)) return Rest::StartScreen;
    return settle();
}

// Drags the map step by step until the level's picture is in the middle half of the view, then
// taps it. True means the tap was made; startScreen does the waiting for the screen it opens.
bool HubPlayer::tapMapLevel(int level) {
    MapUI* onMap = map();
    if (!onMap) return false;
    // An open set panel takes the first press on the map to close: it is closed first.
    if (onMap->isSetPanelShown() && player_.tapWidget(onMap, "SetBtn")) {
        waitFor([onMap] { return !onMap->isSetPanelShown() && onMap->isTouchAvailable(); }, 120);
        say("map: the set panel closed with its button");
    }
    const float visible = engine::Director::getInstance()->getVisibleSize().height;
    // Its island stands in the map once the level's part of the map is in view: drag towards
    // it, at most a screen at a time.
    for (int tries = 0; tries < 80; ++tries) {
        // Looked up afresh on each try, because a drag can change which islands stand in the map.
        const MapNode* island = onMap->getMapNode(level);
        engine::Node* button = island ? island->getLevelNode(level) : nullptr;
        auto* picture = button ? dynamic_cast<engine::ui::Widget*>(button->findChildByNameDepthFirst("Level")) : nullptr;
        float y = 0.0f;
        if (picture) {
            y = picture->getWorldCenter().y;
            // With a view 1280 high the picture must lie between 320 and 960, clear of both edges.
            if (y > visible * 0.25f && y < visible * 0.75f) {
                say("map: level button %d tapped", level);
                player_.tap(picture->getWorldCenter());
                return true;
            }
        } else if (onMap->getMapNodes().empty()) {
            return false;
        } else {
            // Not in the islands shown: towards the side its island lies on.
            y = onMap->getMapNodes().front()->getIndex() * MapUI::kLevelsPerIsland >= level ? -visible : 2.0f * visible;
        }
        // The drag that would centre the picture, limited to 0.6 of the view. At height 1280 a
        // picture at y 1500 asks for -860 and gets -768; one at y 200 asks for 440 and gets it.
        const float shift = std::max(-visible * 0.6f, std::min(visible * 0.6f, visible * 0.5f - y));
        say("map: a drag %s towards level %d", shift > 0.0f ? "up" : "down", level);
        // The swipe is centred on the middle of the view, so even the longest stays inside: a
        // shift of -768 at height 1280 runs from 1024 down to 256.
        const engine::Vec2 from(visible * 0.375f, visible * 0.5f - shift / 2.0f);
        player_.swipe(from, from + engine::Vec2(0.0f, shift), 12);
        // The glide after the lift comes to rest first.
        waitFor([onMap] { return !onMap->getScrollView() || !onMap->getScrollView()->isAutoScrolling(); }, 120);
    }
    return false;
}

// Tries the cheapest way first: the screen already open, then a home at rest, then the whole way
// through reachHub and settle.
BaseUI* HubPlayer::startScreen(int level) {
    SceneManager* screens = SceneManager::getInstance();
    BaseUI* top = screens->getTopUI();
    if (top && startLevel(top) == level && top->isTouchAvailable()) return top;
    // A home already at rest (the road has just seen it come to rest) is not waited for again.
    Rest rest = isHomeIdle() ? Rest::Idle : reachHub() ? settle() : Rest::Stuck;
    top = screens->getTopUI();
    if (rest == Rest::StartScreen && startLevel(top) == level) return top;
    // A start screen for another level is in the way; it is closed and the home has to come to
    // rest again.
    if (rest == Rest::StartScreen) rest = closeStartScreen();
    if (rest != Rest::Idle) return nullptr;

    if (home_ == MapFlag) {
        if (!tapMapLevel(level)) {
            say("map: no button of level %d to tap", level);
            return nullptr;
        }
    } else if (!openFromHub(level)) {
        return nullptr;
    }
    BaseUI* opened = nullptr;
    waitFor(
        [&] {
            BaseUI* now = screens->getTopUI();
            // The level is compared too, so a start screen of another level is not returned by
            // mistake.
            if (now && startLevel(now) == level && now->isTouchAvailable()) opened = now;
            return opened != nullptr;
        },
        kWaitFrames);
    return opened;
}

bool HubPlayer::openFromHub(int level) {
    FarmUI* farm = hub();
    engine::Node* start = farm ? farm->findChildByNameDepthFirst("StartBtn") : nullptr;
    // The Start button's tag holds the level it offers, and it is tapped only when that is the
    // level wanted.
    if (start && start->getTag() == level) {
        say("hub: Start for level %d", level);
        return player_.tapWidget(farm, "StartBtn");
    }
    if (!farm) return false;
    // Another level than the one the hub offers: the map's level buttons open it this way.
    say("hub: the start screen of level %d opened as a level button of the map would", level);
    // Called directly, with no tap, so nothing here can refuse it; startScreen still waits for the
    // screen to take touches.
    farm->showLevelUI(level);
    return true;
}

}  // namespace quorvane::play
