/*
 * Shows today's online gifts, keeps rows and buttons in step with play time, and pays a gift plain
 * or tripled as gold. The stored online record decides everything: a refresh reads it again, and
 * the screen itself keeps only widget pointers and the last reached count. A plain press goes
 * through takeGift, a video's answer through payVideo, and both end in showGift while the screen
 * is up. The payment methods are static, so an earned video still pays after the screen is gone.
 */
#include "ui/online_reward_ui.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/date_time.h"
#include "data/storage_data.h"
#include "engine/text.h"
#include "game/game_manager.h"
#include "platform/ads_manager.h"
#include "scene/scene_manager.h"
#include "scene/ui_tool.h"
#include "ui/screen_tools.h"

namespace quorvane {

namespace {

const char* const kName = "OnlineRewardUI";
const engine::Vec2 kGetAlone(330.0f, 150.0f);
const engine::Vec2 kGetBesideVideo(195.0f, 150.0f);

// Accepts null, so a layout that lacks a button or mark leaves the rest of the refresh working.
void show(engine::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

}  // namespace

void OnlineRewardUI::initWidgets() {
    BaseUI::initWidgets();
    getBtn_ = screens::findNode(infoPanel, "GetBtn", kName);
    videoBtn_ = screens::findNode(infoPanel, "VideoBtn", kName);
    timer_ = screens::find<engine::ui::Text>(infoPanel, "Timer", kName);
    if (getBtn_) UITool::playJellyEffectA(getBtn_, 2.0f, 0.05f);
    if (videoBtn_) UITool::playJellyEffectA(videoBtn_, 2.2f, 0.05f);
    for (int i = 0; i < kGifts; ++i) {
        const std::string name = "Online_" + std::to_string(i);
        engine::Node* row = screens::findNode(infoPanel, name.c_str(), kName);
        if (!row) continue;
        rows_[i].lock = screens::findNode(row, "Lock", kName);
        rows_[i].taken = screens::findNode(row, "Get", kName);
        rows_[i].time = screens::find<engine::ui::Text>(row, "Time", kName);
        rows_[i].num = screens::find<engine::ui::Text>(row, "Num", kName);
    }
    // Comes last because it writes through the pointers found above; the later ticks refresh
    // without the texts.
    updateOnlineReward(true);
}

void OnlineRewardUI::onClear(bool keepTimeline) {
    BaseUI::onClear(keepTimeline);
    // The pointers are borrowed, so they are dropped without a release, and a refresh after this
    // finds null and touches no widget.
    timer_ = nullptr;
    getBtn_ = nullptr;
    videoBtn_ = nullptr;
    for (Row& row : rows_) row = Row();
    reached_ = 0;
}

int OnlineRewardUI::getAmount(int minutes) {
    int multiplier = 20;
    switch (StorageData::getInstance()->getPlayerAttr()) {
        case 1:
        case 2:
        case 3:
            multiplier = 30;
            break;
        case 6:
            multiplier = 15;
            break;
        default:
            break;
    }
    // Multiplies before dividing so that 15 keeps its half: 10 minutes give 150 / 10 = 15 gold,
    // against 20 at the default and 30 for classes 1 to 3. Dividing first would turn 15 / 10 into
    // 1.
    return minutes * multiplier / 10;
}

void OnlineRewardUI::updateOnlineReward(bool texts) {
    StorageData* storage = StorageData::getInstance();
    const zone::Online* online = storage->getOnline();
    reached_ = storage->checkOnlineTimer();
    if (storage->haveOnline()) {
        show(getBtn_, true);
        const bool video = AdsManager::getInstance()->isVideoReceived() && !storage->enoughItem(Gold, kVideoGoldLimit);
        show(videoBtn_, video);
        // The plain button moves left to make room while the video button shows.
        if (getBtn_) getBtn_->setPosition(video ? kGetBesideVideo : kGetAlone);
    } else {
        show(getBtn_, false);
        show(videoBtn_, false);
    }
    for (int i = 0; i < kGifts; ++i) {
        Row& row = rows_[i];
        if (texts) {
            const int minutes = StorageData::kOnlineThresholds[i] / 60;
            if (row.time) row.time->setString(std::to_string(minutes) + "Min");
            if (row.num) row.num->setString(std::to_string(getAmount(minutes)));
        }
        // This state marks all four rows as taken, whatever the counts say. Otherwise the two
        // counts split the rows: with 3 reached and 1 taken, row 0 is marked taken, rows 1 and 2
        // are open and row 3 is locked.
        if (online->state == StateReady) {
            show(row.lock, false);
            show(row.taken, true);
        } else if (i < reached_) {
            show(row.lock, false);
            show(row.taken, i < online->index);
        } else {
            show(row.lock, true);
            show(row.taken, false);
        }
    }
}

void OnlineRewardUI::onUpdateA(float dt) {
    BaseUI::onUpdateA(dt);
    if (timer_) {
        // Seconds counted today; a broken record cannot overflow the conversion.
        const double seconds = std::clamp(StorageData::getInstance()->getOnline()->timer.current, 0.0, 1e9);
        timer_->setString(DateTime::FormatNormal(static_cast<int64_t>(seconds)));
    }
    updateOnlineReward(false);
}

void OnlineRewardUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    const std::string& name = widget->getName();
    if (UITool::isEqualString(name, "ExitBtn")) {
        onTouchKeyBack();
    } else if (UITool::isEqualString(name, "GetBtn")) {
        getOnlineReward(false);
    } else if (UITool::isEqualString(name, "VideoBtn")) {
        // The video is for the gift that waits now. The bridge may answer twice: "failed" at its
        // timeout, which pays that gift plain, then a late "earned", which makes it three times.
        auto gift = std::make_shared<VideoGift>();
        // Fixes the gift at the press. Both callbacks share this one object, so a second answer
        // sees what the first has paid.
        gift->taken = StorageData::getInstance()->getOnline()->index;
        screens::requestVideo(
            this, AdsManager::kOnline,
            [this, gift](int result) {
                setUIState(ReadyState);
                showGift(payVideo(*gift, result == AdsManager::kVideoEarned, true));
            },
            // Gone: only what a video earned is kept; the plain gift waits for the next visit.
            [gift](int result) {
                // Captures no screen pointer, and passes false for shown, so the gold goes
                // straight to the store.
                if (result == AdsManager::kVideoEarned) payVideo(*gift, true, false);
            });
    }
}

// The gift's flags keep one video from paying twice. At the default class and the 20-minute gift,
// a failed answer pays 40 and a late earned one adds 40 * 2 = 80, the same 120 that an earned
// answer pays at once.
int OnlineRewardUI::payVideo(VideoGift& gift, bool earned, bool shown) {
    if (gift.tripled) return 0;
    StorageData* storage = StorageData::getInstance();
    if (!gift.paidPlain) {
        // Taken by some other way meanwhile (or a new day began): this video pays nothing.
        if (storage->getOnline()->index != gift.taken) return 0;
        const int gold = takeGift(earned, shown);
        // A flag is set only when gold was paid, so an answer that paid nothing leaves the gift
        // open for the next one.
        if (gold > 0 && earned) gift.tripled = true;
        if (gold > 0 && !earned) gift.paidPlain = true;
        return gold;
    }
    // The waiting check is not repeated here, since the plain payment itself moved the count past
    // this gift. The range check keeps the threshold lookup inside the table.
    if (!earned || gift.taken < 0 || gift.taken >= kGifts) return 0;
    // Paid plain already: the two thirds it lacks.
    gift.tripled = true;
    const int gold = getAmount(StorageData::kOnlineThresholds[gift.taken] / 60) * (kVideoFactor - 1);
    if (shown) {
        GameManager::getInstance()->addItem(Gold, gold, kSource);
    } else {
        storage->bonusItem(Gold, gold, kSource);
    }
    return gold;
}

int OnlineRewardUI::takeGift(bool tripled, bool shown) {
    StorageData* storage = StorageData::getInstance();
    if (!storage->haveOnline()) return 0;
    const int before = storage->getOnline()->index;
    const int taken = storage->getOnlineReward(storage->checkOnlineTimer());
    // The store answers the count it had when nothing more was reached: that pays nothing.
    if (taken <= before || taken < 1 || taken > kGifts) return 0;
    // The new count is one past the gift's row: a count of 2 pays row 1, the 20-minute gift, so 40
    // gold plain or 120 tripled at the default class.
    const int minutes = StorageData::kOnlineThresholds[taken - 1] / 60;
    const int gold = getAmount(minutes) * (tripled ? kVideoFactor : 1);
    // The count and the gold reach the disk in one write: the grant's save flushes both.
    storage->saveStorage(OnlineSection, false);
    if (shown) {
        GameManager::getInstance()->addItem(Gold, gold, kSource);
    } else {
        storage->bonusItem(Gold, gold, kSource);
    }
    storage->onFlush();
    return gold;
}

void OnlineRewardUI::getOnlineReward(bool tripled) { showGift(takeGift(tripled, true)); }

void OnlineRewardUI::showGift(int gold) {
    updateOnlineReward(false);
    if (gold <= 0) return;
    SceneManager::getInstance()->showGetItemUI(kItemsZ);
    // Closes only after the pop-up was asked for, so the last gift is still shown.
    if (StorageData::getInstance()->getOnline()->state == StateReady) onTouchKeyBack();
}

void OnlineRewardUI::randomOnlineReward(int index) {
    if (!rewards_.IsObject()) return;
    auto online = rewards_.FindMember("online");
    if (online == rewards_.MemberEnd() || !online->value.IsArray() || index < 0 ||
        static_cast<rapidjson::SizeType>(index) >= online->value.Size()) {
        return;
    }
    const rapidjson::Value& entry = online->value[static_cast<rapidjson::SizeType>(index)];
    if (!entry.IsObject()) return;
    auto list = entry.FindMember("reward");
    if (list == entry.MemberEnd() || !list->value.IsArray() || list->value.Empty()) return;
    const double r = static_cast<double>(std::rand()) / 2147483648.0;
    const rapidjson::SizeType size = list->value.Size();
    const rapidjson::SizeType pick = std::min(static_cast<rapidjson::SizeType>(r * size), size - 1);
    GameManager::getInstance()->addItem(list->value[pick], kSource);
}

}  // namespace quorvane
