#include "app/road_runner.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

#include "app/touch_player.h"
#include "data/flower.h"
#include "data/flower_room.h"
#include "data/guide.h"
#include "data/storage_data.h"
#include "data/storage_types.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/text.h"
#include "scene/base_ui.h"
#include "scene/guide_manager.h"
#include "scene/scene_manager.h"
#include "scene/singleton_scene.h"
#include "ui/farm_ui.h"
#include "ui/flower_node.h"
#include "ui/screen_tools.h"

namespace quorvane::play {

namespace {

constexpr int kCloseFrames = 90;  // a pop-up tapped on its way out is gone by then

// The way out of each pop-up the hub opens: the widget a player taps, or none for one that
// closes by itself.
struct WayOut {
    UIFlag flag;
    const char* widget;
};
constexpr WayOut kWaysOut[] = {
    {NewItemFlag, "ConfirmBtn"},
    {RewardBoxFlag, "ConfirmBtn"},
    {RateFlag, "ExitBtn"},
    {FlowerRoomFlag, "MapBtn"},
    {FlowerSpeedFlag, "ExitBtn"},
    {LackStarFlag, "ExitBtn"},
    {GetItemFlag, nullptr},
    {RequestFlag, nullptr},
};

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

void HubPlayer::watchFlowers() {
    StorageData* storage = StorageData::getInstance();
    const std::vector<zone::Flower>& flowers = storage->getFlowerRoom()->flowers;
    const FarmUI* farm = hub();
    const bool growing =
        farm && (farm->getMapState() == FarmUI::Growing || farm->getMapState() == FarmUI::Settling);
    const bool first = flowers_.empty();
    flowers_.resize(flowers.size());
    for (size_t i = 0; i < flowers.size(); ++i) {
        const zone::Flower& now = flowers[i];
        SeenFlower& seen = flowers_[i];
        const int id = static_cast<int>(i);
        auto need = [&now] {
            return now.lvl >= 0 && static_cast<size_t>(now.lvl) < now.grow_star.size()
                       ? now.grow_star[static_cast<size_t>(now.lvl)]
                       : 0;
        };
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
                reportGrowth();
                say("hub: flower %d upgraded to %d", id, now.lvl);
            } else if (now.lvl == seen.lvl && now.star > seen.star) {
                seen.grown += now.star - seen.star;
            }
        }
        seen.state = now.state;
        seen.lvl = now.lvl;
        seen.star = now.star;
        if (!growing || now.state == StateReady) reportGrowth();
    }
}

bool HubPlayer::plant(FarmUI* farm) {
    const zone::Flower* flower = farm->getCurrentFlower();
    engine::Node* land = flower ? farm->getLand(flower->id) : nullptr;
    return land && player_.tapWidget(land, "Plant");
}

bool HubPlayer::harvest(FarmUI* farm) {
    for (FlowerNode* node : farm->getFlowerNodes()) {
        zone::Flower* flower = node->getFlower();
        if (!flower || node->canHarvest() == engine::Vec2()) continue;
        if (!player_.tapWidget(node, "Produce")) continue;
        if (flower->timer.state != StateRunning) continue;
        say("hub: flower %d harvested: Gold %d", flower->id, flower->produce);
        return true;
    }
    return false;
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

bool HubPlayer::takeWayOut(BaseUI* popup) {
    const WayOut* way = nullptr;
    for (const WayOut& candidate : kWaysOut) {
        if (candidate.flag == popup->getUIFlag()) way = &candidate;
    }
    if (way && !way->widget) return false;  // it closes by itself
    const std::string name = popup->getName();
    const int flag = popup->getUIFlag();
    if (way) {
        // A button still growing in may not take the tap yet: it is tried again.
        if (!player_.tapWidget(popup, way->widget)) return false;
    } else {
        engine::Director* director = engine::Director::getInstance();
        director->queueKey(engine::KeyCode::Back, true);
        director->queueKey(engine::KeyCode::Back, false);
        hooks_.step();
    }
    popup->retain();
    const bool gone = waitFor([popup] { return popup->getParent() == nullptr; }, kCloseFrames);
    popup->release();
    if (gone) say("hub: pop-up %s (%d) %s", name.c_str(), flag, way ? "taken" : "closed with the back key");
    return gone;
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
            watchFlowers();
            FarmUI* farm = hub();
            BaseUI* top = screens->getTopUI();
            if (!farm || !top || screens->isChangingUI()) return false;
            // The flower tutorial's steps, on the hub and in the flower room (and its end told
            // as it comes); a level start screen's own guide is the level's player's.
            const zone::Guide* guide = GuideManager::getInstance()->getGuide();
            if ((!guide || guide->id == FarmUI::kFlowerGuide) && hooks_.followGuide && hooks_.followGuide()) {
                return false;
            }
            if (top == farm) {
                if (farm->isTouchAvailable() && farm->getMapState() == FarmUI::PlantWaiting) {
                    plant(farm);
                    return false;
                }
                if (isIdle() && harvest(farm)) return false;
                if (isIdle()) rest = Rest::Idle;
                return rest == Rest::Idle;
            }
            if (!top->isTouchAvailable()) return false;
            if (top->getUIFlag() == LevelFlag) {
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

HubPlayer::Rest HubPlayer::closeStartScreen() {
    BaseUI* top = SceneManager::getInstance()->getTopUI();
    const int level = startLevel(top);
    if (!level) return Rest::Stuck;
    // Exit is refused while the screen's own guide holds it: the screen then stays.
    top->retain();
    const bool gone =
        player_.tapWidget(top, "ExitBtn") && waitFor([top] { return top->getParent() == nullptr; }, kCloseFrames);
    top->release();
    if (!gone) return Rest::StartScreen;
    say("hub: the start screen of level %d closed with Exit", level);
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
