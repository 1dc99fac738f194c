#pragma once

#include <rapidjson/document.h>

#include <string>

#include "scene/base_ui.h"

namespace engine {
class Node;
namespace ui {
class Text;
}
}  // namespace engine

namespace quorvane {

// The online gifts (25, layout "OnlineUI"): four gold gifts that today's play reaches after 10,
// 20, 40 and 60 minutes, taken one at a time, plain or three times over after a rewarded video.
// It closes by itself once the fourth is taken. Only the island map would open it.
class OnlineRewardUI : public BaseUI {
public:
    static constexpr int kGifts = 4;
    static constexpr int kSource = 5;
    static constexpr int kItemsZ = 1003;
    // The video is offered only to a player holding less gold than this.
    static constexpr int kVideoGoldLimit = 500;
    static constexpr int kVideoFactor = 3;

    static OnlineRewardUI* create(const std::string& name) { return createScreen<OnlineRewardUI>(name); }

    void initWidgets() override;
    void onClear(bool keepTimeline) override;
    // Every 0.1 s: today's online time, then the buttons and marks.
    void onUpdateA(float dt) override;
    void onTEnd(engine::ui::Widget* widget) override;

    // The buttons and the rows' marks from the record; with `texts` the rows' minutes and gold too.
    void updateOnlineReward(bool texts);
    // The gold of the gift reached after that many minutes, by the player's class.
    static int getAmount(int minutes);
    // Takes the next waiting gift and shows it; nothing when none waits.
    void getOnlineReward(bool tripled);
    // The store's side of taking a gift: the taken count goes up by one, the record is saved with
    // the gold granted (through the game manager, whose items the item pop-up shows, when `shown`).
    // The gold, or 0 when no gift waited (nothing changes then).
    static int takeGift(bool tripled, bool shown);
    // A random reward of the screen's own table, which nothing loads; nothing calls it.
    void randomOnlineReward(int index);

    int getReachedCount() const { return reached_; }
    engine::Node* getGetButton() const { return getBtn_; }
    engine::Node* getVideoButton() const { return videoBtn_; }

    OnlineRewardUI() = default;

private:
    // What one rewarded video has paid: the gift it was asked for (the taken count at the press),
    // paid plain (its answer was not "earned") or three times over.
    struct VideoGift {
        int taken = 0;
        bool paidPlain = false;
        bool tripled = false;
    };
    // Pays the video's answer once for its own gift: the gift three times over (or plain, not
    // earned) while it still waits; after a plain payment only a later "earned" adds the rest.
    // The gold paid, 0 for nothing.
    static int payVideo(VideoGift& gift, bool earned, bool shown);
    // After a gift was paid (gold above 0): the item pop-up, and the screen closes after the fourth.
    void showGift(int gold);

    struct Row {
        engine::Node* lock = nullptr;
        engine::Node* taken = nullptr;
        engine::ui::Text* time = nullptr;
        engine::ui::Text* num = nullptr;
    };

    engine::ui::Text* timer_ = nullptr;
    engine::Node* getBtn_ = nullptr;
    engine::Node* videoBtn_ = nullptr;
    Row rows_[kGifts];
    int reached_ = 0;
    rapidjson::Document rewards_;
};

}  // namespace quorvane
