/*
 * Runs the daily calendar, the lucky-draw wheel and the star panel, each of which finds its nodes
 * by name in a loaded layout and puts up with missing ones. The calendar and the wheel keep their
 * lasting state in StorageData and settle the gift or prize while the screen is being filled; a
 * button then grants it directly or after a video. A video request carries two callbacks, one for
 * a screen still there and one for a screen that has gone, and both look at the stored state again
 * before granting. Flags on the screen hold the gift and the spin to one run each.
 */
#include "ui/hub_popups.h"

#include <algorithm>
#include <cstdlib>

#include "core/date_time.h"
#include "data/daily_reward.h"
#include "data/json_tool.h"
#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/actions.h"
#include "engine/image_view.h"
#include "engine/loading_bar.h"
#include "engine/text.h"
#include "engine/widget.h"
#include "game/game_manager.h"
#include "platform/ads_manager.h"
#include "scene/scene_manager.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"
#include "ui/screen_tools.h"

namespace quorvane {

namespace {

const char* const kDaily = "DailyRewardUI";
const char* const kLucky = "LuckyDrawUI";
const char* const kStar = "StarUI";

// The cast gives null for a null node as well as for one that is not a widget, so initDay can pass
// on tabs and marks it failed to find.
void setBright(engine::Node* node, bool bright) {
    if (auto* widget = dynamic_cast<engine::ui::Widget*>(node)) widget->setBright(bright);
}

void show(engine::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

void loadFrame(engine::Node* image, const std::string& frame) {
    UITool::loadImageView(image, frame, true, engine::ui::PictureSource::SpriteFrame);
}

// The amount as the screens write it: a heart grant of seconds as a time, anything else as is.
std::string amountText(const Item& item, const char* prefix) {
    // A heart grant drops the prefix. Any other item keeps it, so 50 with the prefix "x" reads
    // "x50".
    if (StorageData::getInstance()->getItemID(item.id) == Heart) return UITool::HeartToString(item.amount);
    return prefix + std::to_string(item.amount);
}

}  // namespace

// --- DailyRewardUI -----------------------------------------------------------------------------------

engine::Vec2 DailyRewardUI::itemPlace(int n, int k) {
    // The row is centred on x = 45 with 110 between neighbours, whatever n is: one item stands at
    // 45, two at -10 and 100, three at -65, 45 and 155.
    return engine::Vec2(100.0f - 55.0f * static_cast<float>(n) + 110.0f * static_cast<float>(k), 8.0f);
}

void DailyRewardUI::initWidgets() { BaseUI::initWidgets(); }

void DailyRewardUI::onClear(bool keepTimeline) { BaseUI::onClear(keepTimeline); }

// The panels are filled here and not in initWidgets, so pending_ is empty and the button pointers
// are null until this callback has run.
void DailyRewardUI::onEnterTransitionCallback() {
    BaseUI::onEnterTransitionCallback();
    initDay();
}

void DailyRewardUI::initDay() {
    rapidjson::Document table;
    if (!JsonTool::loadJson(kTable, table) || !table.IsObject()) {
        engine::log("%s: no table %s; the panels stay empty", kDaily, kTable);
        // An empty object stands in for a table that failed to load: each day's lookup then misses
        // and pending_ stays empty, while the tabs and marks below are still set from the record.
        table.SetObject();
    }
    const zone::DailyReward* record = StorageData::getInstance()->getDailyReward();
    const int today = record->day;
    const int state = record->state;
    // initRewardInfo appends today's items during the loop, so a second run without this line
    // would hold the gift twice.
    pending_.clear();

    // The buttons are looked up before the loop because the pass for today hides them unless the
    // state is StateAvailable.
    videoBtn_ = screens::findNode(infoPanel, "VideoBtn", kDaily);
    getBtn_ = screens::findNode(infoPanel, "GetBtn", kDaily);
    if (videoBtn_) UITool::playJellyEffectA(videoBtn_, 1.5f, 0.05f);
    if (getBtn_) UITool::playJellyEffectA(getBtn_, 2.0f, 0.05f);

    for (int i = 0; i < kDays; ++i) {
        const std::string tabName = "Day_" + std::to_string(i);
        const std::string panelName = "DayPanel_" + std::to_string(i);
        engine::Node* tab = screens::findNode(infoPanel, tabName.c_str(), kDaily);
        engine::Node* num = tab ? screens::findNode(tab, "Num", kDaily) : nullptr;
        engine::Node* panel = screens::findNode(infoPanel, panelName.c_str(), kDaily);
        engine::Node* got = panel ? screens::findNode(panel, "Got", kDaily) : nullptr;
        engine::Node* link = panel ? screens::findNode(panel, "Link", kDaily) : nullptr;
        if (panel) {
            UITool::playAnimation(kPanelFile, "idle", panel, nullptr, true);
            initRewardInfo(i, panel, table, today);
        }

        // Days before today count as taken. With today = 2 and StateTaken, tabs 0 to 2 are lit,
        // day 3 is dim but its link is lit, and days 4 to 6 are dim with their mark hidden. Until
        // today's gift is taken, day 3 falls into the last branch as well and its link stays dim.
        if (i < today) {
            setBright(tab, true);
            setBright(num, true);
            setBright(got, true);
            setBright(link, true);
        } else if (i == today) {
            setBright(tab, state == StateTaken);
            setBright(num, state == StateTaken);
            // Once the gift is taken the mark is left as the layout has it. Today's link is not
            // touched in this branch in either case.
            if (state != StateTaken) setBright(got, false);
            if (state != StateAvailable) {
                show(getBtn_, false);
                show(videoBtn_, false);
            }
        } else if (i == today + 1 && state == StateTaken) {
            setBright(tab, false);
            setBright(num, false);
            setBright(got, false);
            setBright(link, true);
        } else {
            setBright(tab, false);
            setBright(num, false);
            show(got, false);
            setBright(link, false);
        }
        if (i == kDays - 1 && panel) loadFrame(screens::findNode(panel, "Panel", kDaily), kLastPanelFrame);
        // A link joins a day to the one before it, so the first day shows none.
        if (i == 0) show(link, false);
    }
}

void DailyRewardUI::initRewardInfo(int day, engine::Node* panel, const rapidjson::Value& table, int today) {
    if (!panel || !table.IsObject()) return;
    // Panels count from 0 and the table from 1: panel 0 reads "Day_1" and panel 6 reads "Day_7".
    // StringRef only points at the characters of key, so key has to outlive the lookup.
    const std::string key = "Day_" + std::to_string(day + 1);
    auto member = table.FindMember(rapidjson::StringRef(key.data(), key.size()));
    if (member == table.MemberEnd() || !member->value.IsArray()) return;
    const rapidjson::Value& rewards = member->value;
    const int n = static_cast<int>(rewards.Size());
    for (int k = 0; k < n; ++k) {
        const rapidjson::Value& entry = rewards[static_cast<rapidjson::SizeType>(k)];
        Item reward;
        reward.id = JsonTool::GetString(entry, "id", std::string());
        // A gift never takes anything away, whatever the table holds.
        reward.amount = std::max(0, JsonTool::GetInt(entry, "amount", 0));
        if (engine::Node* node = UITool::createItem(reward.id, reward.amount, kItemFile)) {
            node->setScale(kItemScale);
            node->setPosition(itemPlace(n, k));
            panel->addChild(node);
        } else {
            engine::log("%s: no %s", kDaily, kItemFile);
        }
        // The gift is collected even when its node could not be made, so a missing prefab costs
        // the picture and not the reward.
        if (day == today) pending_.push_back(reward);
    }
}

void DailyRewardUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    const std::string& name = widget->getName();
    StorageData* storage = StorageData::getInstance();
    if (UITool::isEqualString(name, "ExitBtn")) {
        onTouchKeyBack();
    } else if (UITool::isEqualString(name, "GetBtn")) {
        // The stored record is asked again at the touch, as the day may have been taken since the
        // buttons were shown.
        if (storage->haveDailyReward()) getReward(false);
    } else if (UITool::isEqualString(name, "VideoBtn")) {
        if (!storage->haveDailyReward()) return;
        // The gift is today's: an answer that comes after the day was taken, by whatever path,
        // or on another day, grants nothing.
        const int day = storage->getDailyReward()->day;
        auto stillDue = [day] {
            const zone::DailyReward* record = StorageData::getInstance()->getDailyReward();
            return record->state == StateAvailable && record->day == day;
        };
        // A copy, because the second callback answers for a screen that is gone and cannot read
        // pending_. That callback stores the gift straight through bonusItem, while the first goes
        // through getReward, which also opens the item pop-up and closes the calendar.
        const std::vector<Item> rewards = pending_;
        screens::requestVideo(
            this, AdsManager::kDaily,
            [this, stillDue](int result) {
                // A late answer to a calendar already closing lets its exit run on.
                if (getUIState() != ExitState) setUIState(ReadyState);
                if (result == AdsManager::kVideoEarned && stillDue()) getReward(true);
            },
            [stillDue, rewards](int result) {
                if (result != AdsManager::kVideoEarned || !stillDue()) return;
                StorageData* store = StorageData::getInstance();
                store->signinDaily();
                for (const Item& reward : rewards) store->bonusItem(reward.id, screens::twice(reward.amount), kSource);
            });
    }
}

void DailyRewardUI::getReward(bool doubled) {
    // One grant per screen: another call while the calendar is closing would sign in a second
    // time.
    if (taken_) return;
    taken_ = true;
    StorageData::getInstance()->signinDaily();
    GameManager* game = GameManager::getInstance();
    // Read before the loop, which leaves pending_ empty. A day without items is still signed in,
    // but no item pop-up is opened for it.
    const bool any = !pending_.empty();
    while (!pending_.empty()) {
        // Copied out first, since the erase destroys the element. Taking from the front keeps the
        // order of the table.
        const Item reward = pending_.front();
        pending_.erase(pending_.begin());
        game->addItem(reward.id, doubled ? screens::twice(reward.amount) : reward.amount, kSource);
    }
    if (any) SceneManager::getInstance()->showGetItemUI(SceneManager::kTopZ);
    onTouchKeyBack();
}

void DailyRewardUI::updateReward() {
    engine::Node* other = screens::findNode(infoPanel, "OtherReward", kDaily);
    engine::Node* signin = screens::findNode(infoPanel, "SiginBtn", kDaily);
    const zone::DailyReward* record = StorageData::getInstance()->getDailyReward();
    if (record->state == StateTaken || record->state == StateLocked) show(signin, false);
    const int number = record->day + 1;
    const int milestones[] = {3, 5, 7};
    for (int r = 0; r < 3; ++r) {
        const std::string rowName = "Reward_" + std::to_string(r);
        engine::Node* row = other ? screens::findNode(other, rowName.c_str(), kDaily) : nullptr;
        engine::Node* got = row ? screens::findNode(row, "Got", kDaily) : nullptr;
        const int m = milestones[r];
        const rapidjson::Value* rewards = nullptr;
        if (otherRewards_.IsObject()) {
            auto it = otherRewards_.FindMember(rapidjson::StringRef(rowName.data(), rowName.size()));
            if (it != otherRewards_.MemberEnd() && it->value.IsArray()) rewards = &it->value;
        }
        if (number == m) {
            show(got, record->state == StateTaken);
        } else {
            show(got, record->day >= m);
        }
        if (!rewards) continue;
        for (rapidjson::SizeType j = 0; j < rewards->Size(); ++j) {
            Item item;
            JsonTool::formatToItem(item, (*rewards)[j]);
            if (number == m && record->state != StateTaken) pending_.push_back(item);
            const std::string slotName = "Item_" + std::to_string(j);
            engine::Node* slot = row ? row->findChildByNameDepthFirst(slotName) : nullptr;
            if (!slot) continue;
            loadFrame(slot->findChildByNameDepthFirst("Icon"), item.id + ".png");
            if (auto* num = dynamic_cast<engine::ui::Text*>(slot->findChildByNameDepthFirst("Num"))) {
                num->setString(amountText(item, ""));
            }
        }
    }
}

void DailyRewardUI::onDayTouch(engine::ui::Widget* sender, TouchType type) {
    if (!sender || !isTouchAvailable()) return;
    if (type == TouchType::Began) {
        SoundManager::getInstance()->playSound(kClickSound);
        UITool::onTouchDown(sender);
    } else if (type == TouchType::Ended || type == TouchType::Cancelled) {
        UITool::onTouchUp(sender);
    }
}

// --- LuckyDrawUI -------------------------------------------------------------------------------------

void LuckyDrawUI::initWidgets() {
    BaseUI::initWidgets();
    const rapidjson::Value& rewards = LocalData::getInstance()->getLuckyDrawInfo("Rewards");
    spinPanel_ = screens::findNode(infoPanel, "SpinPanel", kLucky);
    timer_ = screens::find<engine::ui::Text>(infoPanel, "Timer", kLucky);
    videoTip_ = screens::findNode(infoPanel, "VideoTip", kLucky);
    spinBtn_ = screens::findNode(infoPanel, "SpinBtn", kLucky);
    if (videoTip_) UITool::playAnimation(kVideoFile, "idle", videoTip_, nullptr, true);
    prize_.reset();
    // The slot is drawn before the table is walked, so the loop can copy the matching entry into
    // prize_. With slot 4 and a table of three entries nothing matches and prize_ stays as reset()
    // left it, which is the case the hasPrize() check below reports.
    slot_ = randomLuckDraw();
    if (rewards.IsArray()) {
        // One reward a slot: a longer list has nowhere to show the rest, and none of it can be won.
        const int count = std::min(static_cast<int>(rewards.Size()), kSlots);
        for (int i = 0; i < count; ++i) {
            const rapidjson::Value& entry = rewards[static_cast<rapidjson::SizeType>(i)];
            Item reward;
            reward.id = JsonTool::GetString(entry, "id", std::string());
            reward.amount = JsonTool::GetInt(entry, "amount", 0);
            const std::string slotName = "Reward_" + std::to_string(i);
            if (engine::Node* slot = spinPanel_ ? screens::findNode(spinPanel_, slotName.c_str(), kLucky) : nullptr) {
                loadFrame(slot->findChildByNameDepthFirst("Icon"), reward.id + ".png");
                if (auto* num = screens::find<engine::ui::Text>(slot, "Num", kLucky)) num->setString(amountText(reward, "x"));
            }
            if (i == slot_) prize_ = reward;
        }
    } else {
        engine::log("%s: no rewards in the lucky-draw table; nothing can be won", kLucky);
    }
    if (!hasPrize()) engine::log("%s: slot %d holds no prize; the wheel cannot be spun", kLucky, slot_);
    // Sets the buttons and the countdown at once, without waiting for the first regular update.
    onUpdateA(0.0f);
}

int LuckyDrawUI::randomLuckDraw() {
    // Worked in single precision, as the wheel always has: 100 when the product reaches 1.
    const float fraction = static_cast<float>(std::rand()) * (1.0f / 2147483648.0f);
    const int r = static_cast<int>(fraction * 100.0f);
    StorageData* storage = StorageData::getInstance();
    // Without endless hearts slot 2 is certain. Short of gold, slots 1, 3, 5 and 7 have a quarter
    // of the range each; otherwise slot 4 has half of it and slots 0 and 6 a quarter each. So r =
    // 60 gives slot 5 in the first case and slot 0 in the second, and an r of 100 ends in the last
    // return of its group.
    if (!storage->isHeartEndless()) return 2;
    if (storage->isLackOfGold()) {
        if (r < 25) return 1;
        if (r < 50) return 3;
        if (r < 75) return 5;
        return 7;
    }
    if (r < 50) return 4;
    if (r < 75) return 0;
    return 6;
}

bool LuckyDrawUI::hasPrize() const {
    // findItemID needs somewhere to write the kind it finds; only whether it knows the name counts
    // here.
    ItemID id = NoItem;
    return prize_.amount > 0 && findItemID(prize_.id, id);
}

void LuckyDrawUI::onUpdateA(float dt) {
    BaseUI::onUpdateA(dt);
    const zone::Timer* timer = StorageData::getInstance()->getLuckyDraw();
    const bool cooling = timer->state == StateRunning;
    // An empty slot would use the spin up for nothing: the wheel is not offered.
    const bool prize = hasPrize();
    show(spinBtn_, !cooling && prize);
    // The tip shows only in StateReady, when the next spin costs a video. In StateFree the spin
    // button stands without it.
    show(videoTip_, timer->state == StateReady && prize);
    if (!timer_) return;
    timer_->setVisible(cooling);
    if (cooling) {
        // Clamped before the cast: a timer past its end shows zero and not a negative time, and
        // the upper bound fits int64_t with plenty of room.
        const double left = std::clamp(timer->end - timer->current, 0.0, 1e9);
        timer_->setString(DateTime::FormatMinute(static_cast<int64_t>(left)));
    }
}

void LuckyDrawUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    const std::string& name = widget->getName();
    if (UITool::isEqualString(name, "ExitBtn")) {
        onTouchKeyBack();
        return;
    }
    if (!UITool::isEqualString(name, "SpinBtn") || !hasPrize()) return;
    // A timer in StateRunning matches neither branch below, so a touch while the wheel is cooling
    // down does nothing.
    const int state = StorageData::getInstance()->getLuckyDraw()->state;
    if (state == StateFree) {
        // The argument is the state the timer takes after the turn, not the one it has now: a free
        // spin leads to StateReady, a video spin to StateRunning.
        spin(StateReady);
    } else if (state == StateReady) {
        const Item prize = prize_;
        // A spin for the video the draw was ready for: one that has come back free, or cooling,
        // meanwhile is not paid for by it.
        auto stillReady = [] { return StorageData::getInstance()->getLuckyDraw()->state == StateReady; };
        // What the video earned when there is no wheel to turn for it: the prize and the countdown.
        auto keep = [stillReady, prize](int result) {
            if (result != AdsManager::kVideoEarned || !stillReady()) return;
            StorageData* storage = StorageData::getInstance();
            storage->resetLuckyDrawTimer(StateRunning, DateTime::SystemTime());
            storage->bonusItem(prize, kSource);
            GameManager::getInstance()->resetTipLucky(true);
        };
        screens::requestVideo(
            this, AdsManager::kLuckyDraw,
            [this, stillReady, keep](int result) {
                // A late answer to a wheel already closing: its turn would be cut off by the exit.
                if (getUIState() == ExitState) {
                    keep(result);
                } else if (result == AdsManager::kVideoEarned && stillReady()) {
                    spin(StateRunning);
                } else {
                    // Only the branch without a spin has to make the screen usable again, since
                    // spin() puts it into BusyState for the length of the turn.
                    setUIState(ReadyState);
                }
            },
            keep);
    }
}

void LuckyDrawUI::spin(int state) {
    // One turn per screen: prize_ is drawn once, when the screen is built, so a second turn would
    // pay the same prize again.
    if (spun_) return;
    spun_ = true;
    spinState_ = state;
    GameManager::getInstance()->resetTipLucky(true);
    setUIState(BusyState);
    engine::CallFunc* end = engine::CallFunc::create([this, state] { endSpin(state); });
    if (spinPanel_) {
        // The angle is absolute and includes the whole turns: slot 2 stops at 2520 degrees,
        // exactly seven turns, slot 0 at 2610 and slot 7 at 2295. The short delay leaves the
        // stopped wheel in view before endSpin runs.
        spinPanel_->runAction(engine::Sequence::create(
            {engine::EaseSineInOut::create(engine::RotateTo::create(kTurnSeconds, spinAngle(slot_))),
             engine::DelayTime::create(kRestSeconds), end}));
    } else {
        // With no wheel to turn, the screen itself waits the same 3.3 s, so the countdown and the
        // prize still follow.
        runAction(engine::Sequence::create({engine::DelayTime::create(kTurnSeconds + kRestSeconds), end}));
    }
}

void LuckyDrawUI::endSpin(int state) {
    // Set before anything else, so that onExit does not grant the prize a second time when the
    // screen closes.
    ended_ = true;
    // The countdown and the prize reach the disk together: a free spin is never left on it.
    StorageData::getInstance()->resetLuckyDrawTimer(state, DateTime::SystemTime());
    GameManager::getInstance()->addItem(prize_, kSource);
    pushUI(UiIntent("exit", std::string(), std::string(), UiIntent::kDefaultZ, 0, GetItemFlag, PushAtStart), ExitState);
}

void LuckyDrawUI::onExit() {
    // A video spin cut off by a change of place was paid for: its prize and countdown are kept.
    // A free one cut off stays free.
    if (spun_ && !ended_ && spinState_ == StateRunning) {
        ended_ = true;
        StorageData* storage = StorageData::getInstance();
        storage->resetLuckyDrawTimer(StateRunning, DateTime::SystemTime());
        storage->bonusItem(prize_, kSource);
    }
    BaseUI::onExit();
}

void LuckyDrawUI::onTouchKeyBack() {
    BaseUI::onTouchKeyBack();
    // A spin passes true to the same call; leaving by the exit button or the back key passes
    // false.
    GameManager::getInstance()->resetTipLucky(false);
}

// --- StarRewardUI ------------------------------------------------------------------------------------

void StarRewardUI::onEnter() {
    BaseUI::onEnter();
    GameManager::getInstance()->setTipStar(true);
}

void StarRewardUI::initWidgets() {
    BaseUI::initWidgets();
    starBar_ = screens::find<engine::ui::LoadingBar>(infoPanel, "StarBar", kStar);
    percentText_ = screens::find<engine::ui::Text>(infoPanel, "PercentText", kStar);
    rewardBox_ = screens::findNode(infoPanel, "RewardBox", kStar);
    engine::Node* get = screens::findNode(infoPanel, "GetBtn", kStar);
    if (get) {
        // The label is searched for inside the button, so getText_ keeps its null when the layout
        // has no GetBtn.
        getText_ = screens::find<engine::ui::Text>(get, "Info", kStar);
        UITool::playJellyEffectA(get, 1.5f, 0.05f);
    }
}

void StarRewardUI::onTouchKeyBack() {
    BaseUI::onTouchKeyBack();
    // The list belongs to GameManager and outlives this screen. Anything left in it would turn up
    // in the next GetItemUI, which shows whatever the list holds.
    GameManager::getInstance()->clearItems();
}

}  // namespace quorvane
