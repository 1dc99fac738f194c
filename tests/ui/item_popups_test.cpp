// The prop offer, the supply and the item pop-ups, opened over the title of a booted game.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/storage_data.h"
#include "engine/host_call.h"
#include "engine/image_view.h"
#include "engine/text.h"
#include "game/game_manager.h"
#include "platform/ads_manager.h"
#include "scene/base_ui.h"
#include "scene/scene_manager.h"
#include "scene/sound_manager.h"
#include "tests/support/app_fixture.h"
#include "ui/item_popups.h"

namespace quorvane::test {
namespace {

// Answers every bool host call with `answer`.
class VideoHost : public engine::HostReceiver {
public:
    // The count comes before the answer, so a video request is counted even when it is refused.
    // Calls with another result type get false whatever `answer` is.
    bool onHostCall(const engine::HostCallInfo& call) override {
        videos += call.method == "jniShowRewardedVideoAds";
        return call.result == engine::HostResult::Bool && answer;
    }
    bool answer = false;
    int videos = 0;  // rewarded videos asked for
};

class ItemPopups : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        boot();
        step(1.5f);
        ASSERT_EQ(stackFlags(), std::vector<int>{MainFlag});
        // The host goes in after the boot, so the calls made while booting do not reach it and do
        // not count as videos.
        engine::HostCall::setHost(&host);
    }
    void TearDown() override {
        // The host is a member of this fixture, so it is unhooked before the base tears down and
        // before the member is destroyed.
        engine::HostCall::setHost(nullptr);
        AppFixture::TearDown();
    }

    BaseUI* open(UIFlag flag, const std::string& param) {
        UiIntent intent(std::string(), std::string(), param, 1000, 0, flag, PushAtStart);
        BaseUI* ui = SceneManager::getInstance()->pushUI(intent, topUI());
        // Half a second lets the entry finish; a pop-up still entering might not take the taps
        // that follow.
        stepFrames(30);  // entered
        return ui;
    }
    static std::string text(engine::Node* parent, const char* name) {
        auto* t = parent ? dynamic_cast<engine::ui::Text*>(parent->findChildByNameDepthFirst(name)) : nullptr;
        return t ? t->getString() : std::string("<none>");
    }
    static engine::Node* find(engine::Node* parent, const char* name) {
        return parent ? parent->findChildByNameDepthFirst(name) : nullptr;
    }
    // Hands the touch straight to the pop-up, without a hit test by position. A widget that is
    // hidden or lies under another pop-up is therefore reached too, which the pending-video test
    // relies on.
    void tapOn(BaseUI* ui, const char* name) {
        auto* widget = dynamic_cast<engine::ui::Widget*>(find(ui, name));
        ASSERT_NE(widget, nullptr) << name;
        ui->onTouch(widget, BaseUI::TouchType::Began);
        ui->onTouch(widget, BaseUI::TouchType::Ended);
    }
    // Matches the recorded paths against the sound list, as the audio calls know files and not
    // sound numbers. A number past the end of the list counts as no plays.
    int plays(int sound) const {
        const std::vector<std::string>& list = SoundManager::getInstance()->getSoundList();
        int n = 0;
        for (const engine::AudioEngine::Call& call : audioCalls()) {
            if (call.op == "play" && sound < static_cast<int>(list.size()) && call.path == list[sound]) ++n;
        }
        return n;
    }
    StorageData* storage() { return StorageData::getInstance(); }
    VideoHost host;
};

// The parameter "8" is the item's number as text. Of the 500 gold, 150 is spent and 350 stays. The
// host answers false here, so the video button is hidden and the buy button sits at 330 instead of
// the 208 it has beside a video button.
TEST_F(ItemPopups, ThePropOfferSellsForItsPriceAndHandsTheItemBack) {
    storage()->getItem(Gold)->amount = 500;
    storage()->getItem(FireBall)->amount = 0;
    auto* offer = dynamic_cast<PropUI*>(open(PropFlag, "8"));
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getItem(), FireBall);
    EXPECT_EQ(offer->getPrice(), 150);
    engine::Node* info = offer->getInfoPanel();
    EXPECT_EQ(text(info, "Name"), "Fire Ball");
    EXPECT_EQ(text(info, "Price"), "150");
    EXPECT_FALSE(find(info, "VideoBtn")->isVisible()) << "no video loaded";
    EXPECT_FLOAT_EQ(find(info, "BuyBtn")->getPosition().x, 330.0f);
    tapOn(offer, "BuyBtn");
    EXPECT_EQ(storage()->getItem(Gold)->amount, 350);
    EXPECT_EQ(storage()->getItem(FireBall)->amount, 1);
    EXPECT_EQ(offer->getUIState(), ExitState);
}

TEST_F(ItemPopups, ShortGoldSpendsNothingAndNoPriceSellsNothing) {
    // With 150 gold against a price of 200 the purchase is 50 short. The offer must stay open with
    // both amounts untouched.
    storage()->getItem(Gold)->amount = 150;
    const int five = storage()->getItem(AddFive)->amount;
    auto* offer = dynamic_cast<PropUI*>(open(PropFlag, "3"));  // AddFive at 200
    ASSERT_NE(offer, nullptr);
    tapOn(offer, "BuyBtn");
    EXPECT_EQ(storage()->getItem(Gold)->amount, 150);
    EXPECT_EQ(storage()->getItem(AddFive)->amount, five);
    EXPECT_NE(offer->getUIState(), ExitState);
    // The exit gets a second to play, so that the next offer opens over the title and not over
    // this one.
    offer->onExitUI("exit");
    step(1.0f);

    // Gold has a price of 0 in the descriptions, and "x" names no item: neither is sold.
    for (const char* param : {"0", "x", "99"}) {
        SCOPED_TRACE(param);
        const int gold = storage()->getItem(Gold)->amount;
        auto* free = dynamic_cast<PropUI*>(open(PropFlag, param));
        ASSERT_NE(free, nullptr);
        tapOn(free, "BuyBtn");
        EXPECT_EQ(storage()->getItem(Gold)->amount, gold);
        EXPECT_NE(free->getUIState(), ExitState);
        free->onExitUI("exit");
        step(1.0f);
    }
}

TEST_F(ItemPopups, TheVideoItemOffersASecondButtonThatGrantsOne) {
    // The answer and the video item are both in place before the offer opens, as the button layout
    // is checked right after the entry.
    host.answer = true;  // a video is loaded
    GameManager::getInstance()->setGameVideoItem(FireBall);
    auto* offer = dynamic_cast<PropUI*>(open(PropFlag, "8"));
    ASSERT_NE(offer, nullptr);
    engine::Node* info = offer->getInfoPanel();
    EXPECT_TRUE(find(info, "VideoBtn")->isVisible());
    EXPECT_FLOAT_EQ(find(info, "BuyBtn")->getPosition().x, 208.0f);
    const int before = storage()->getItem(FireBall)->amount;
    tapOn(offer, "VideoBtn");
    // The answer 1 is an earned video. It adds one FireBall, clears the video item so that the
    // offer cannot be used twice, and closes the pop-up.
    AdsManager::getInstance()->onVideoCallback(1);
    stepFrames(2);
    EXPECT_EQ(storage()->getItem(FireBall)->amount, before + 1);
    EXPECT_EQ(GameManager::getInstance()->getGameVideoItem(), NoItem);
    EXPECT_EQ(offer->getUIState(), ExitState);
}

TEST_F(ItemPopups, TheSupplyGrantsGoldAndAPropAndRestartsTheBalloon) {
    // State 7 with no time left is a marker: it must still be 7 after a video that was not earned,
    // and becomes 1 when the balloon is started again.
    storage()->resetBalloonTimer(7, 0);
    const int gold = storage()->getItem(Gold)->amount;
    BaseUI* supply = open(SupplyFlag, "");
    ASSERT_NE(supply, nullptr);
    // A video not earned closes it with nothing.
    tapOn(supply, "VideoBtn");
    AdsManager::getInstance()->onVideoCallback(0);
    stepFrames(2);
    EXPECT_EQ(supply->getUIState(), ExitState);
    EXPECT_EQ(storage()->getItem(Gold)->amount, gold);
    EXPECT_EQ(storage()->getBalloon()->state, 7);
    step(1.0f);

    supply = open(SupplyFlag, "");
    tapOn(supply, "VideoBtn");
    AdsManager::getInstance()->onVideoCallback(1);
    stepFrames(1);
    const int got = storage()->getItem(Gold)->amount - gold;
    // The amount varies, so the test checks its bounds, 20 to 49, and not one value.
    EXPECT_GE(got, 20);
    EXPECT_LE(got, 49);
    const zone::Timer* balloon = storage()->getBalloon();
    EXPECT_EQ(balloon->state, 1);
    // The restarted timer runs 240 seconds; the tolerance of one second covers the frames stepped
    // since.
    EXPECT_NEAR(balloon->end - balloon->current, 240.0, 1.0);
    const std::vector<int> flags = stackFlags();
    EXPECT_NE(std::find(flags.begin(), flags.end(), GetItemFlag), flags.end());
}

// While its video is pending the pop-up takes no touch (the waiting pop-up above it lets them
// through); an answer after it has gone still grants what was earned.
TEST_F(ItemPopups, APendingVideoHoldsTheOfferAndTheSupplyAndItsLateAnswerIsKept) {
    host.answer = true;
    // The supply may grant any one of these three props, so their sum is compared. FireBall is
    // among them, and the same sum therefore serves the offer as well.
    const auto props = [this] {
        int n = 0;
        for (ItemID id : {RainbowBall, FireBall, LightningBall}) n += storage()->getItemAmount(id);
        return n;
    };
    struct Case {
        UIFlag flag;
        const char* param;
        std::vector<const char*> buttons;  // tapped while the video is pending
        int stateAfterAFailedVideo;
    };
    const Case cases[] = {
        {PropFlag, "8", {"BuyBtn", "ExitBtn", "VideoBtn"}, ReadyState},  // the offer stays
        {SupplyFlag, "", {"ExitBtn", "VideoBtn"}, ExitState},             // the supply closes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        // Gold, balloon and video item are set again for each case, because the case before has
        // changed them.
        storage()->getItem(Gold)->amount = 500;
        storage()->resetBalloonTimer(7, 0);
        GameManager::getInstance()->setGameVideoItem(FireBall);
        BaseUI* ui = open(c.flag, c.param);
        ASSERT_NE(ui, nullptr);
        const int props0 = props();
        // Zeroed after the opening, so the count below holds only what the taps asked for. It must
        // end at 1 although the video button is tapped twice.
        host.videos = 0;
        tapOn(ui, "VideoBtn");
        EXPECT_EQ(ui->getUIState(), BusyState);
        // Each button and then the back key is tried during the wait. Gold staying at 500 shows
        // that the buy button sold nothing, and BusyState shows that neither exit worked.
        for (const char* button : c.buttons) tapOn(ui, button);
        pressBack();
        stepFrames(2);
        EXPECT_EQ(host.videos, 1);
        EXPECT_EQ(ui->getUIState(), BusyState);
        EXPECT_EQ(storage()->getItemAmount(Gold), 500);
        AdsManager::getInstance()->onVideoCallback(AdsManager::kVideoFailed);
        stepFrames(1);
        EXPECT_EQ(ui->getUIState(), c.stateAfterAFailedVideo);
        EXPECT_EQ(props(), props0);
        // After a failed video the offer is still up and has to be closed by hand, while the
        // supply is already leaving.
        if (ui->getUIState() != ExitState) ui->onExitUI("exit");
        step(1.0f);

        // Gone before the answer: the grant is kept, and the waiting pop-up shows the supply.
        ui = open(c.flag, c.param);
        ASSERT_NE(ui, nullptr);
        tapOn(ui, "VideoBtn");
        // The pop-up is taken off the stack while its video is pending, and `ui` is not used again
        // until the next case assigns it.
        SceneManager::getInstance()->popUI(ui);
        stepFrames(2);
        // Cleared just before the answer, so the pushed flags below come from the late grant
        // alone.
        clearRecords();
        AdsManager::getInstance()->onVideoCallback(AdsManager::kVideoEarned);
        step(0.5f);
        EXPECT_EQ(props(), props0 + 1);
        if (c.flag == PropFlag) {
            EXPECT_EQ(GameManager::getInstance()->getGameVideoItem(), NoItem);
        } else {
            EXPECT_EQ(storage()->getBalloon()->state, 1);
            const std::vector<int> pushed = pushedFlags();
            EXPECT_NE(std::find(pushed.begin(), pushed.end(), GetItemFlag), pushed.end());
            // An empty list shows that the get-item pop-up has taken over the granted items and
            // they will not be shown a second time.
            EXPECT_TRUE(GameManager::getInstance()->getItems().empty());
        }
        // Two seconds let the get-item pop-up time out and leave before the next case opens its
        // own.
        step(2.0f);
    }
}

TEST_F(ItemPopups, TheGetItemRowShowsAtMostSixEmptiesTheListAndClosesItself) {
    GameManager* manager = GameManager::getInstance();
    // Eight items go in for a row of six, so the last shown is Item_5 and Item_6 must be missing.
    // The Heart amount is a time in seconds: 3600 is shown as "1h".
    for (ItemID id : {Gold, Heart, MagicArray, AddFive, IceBall, GuardElf, SightBall, RainbowBall}) {
        manager->addItem(id, id == Heart ? 3600 : 10, 2);
    }
    clearRecords();
    SceneManager::getInstance()->showGetItemUI(3000);
    stepFrames(1);
    BaseUI* items = topUI();
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->getUIFlag(), GetItemFlag);
    // The whole list is emptied on opening, including the two items that had no place in the row.
    EXPECT_TRUE(manager->getItems().empty());
    engine::Node* row = find(items, "GetItem6");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(find(row, "Item_6"), nullptr);
    EXPECT_EQ(text(find(row, "Item_0"), "Num"), "10");
    EXPECT_EQ(text(find(row, "Item_1"), "Num"), "1h");
    EXPECT_EQ(dynamic_cast<engine::ui::ImageView*>(find(find(row, "Item_1"), "Icon"))->getPictureName(), "Heart.png");
    EXPECT_EQ(plays(GetItemUI::kSound), 1);
    items->onTouchKeyBack();  // ignored
    EXPECT_NE(items->getUIState(), ExitState);
    // One frame and 66 more make about 1.12 s, just short of the 1.2 s the row stays up. The 36
    // frames after that reach about 1.72 s, enough for the exit clip too.
    step(1.1f);
    EXPECT_EQ(topUI()->getUIState(), ReadyState) << "still up before 1.2 s";
    step(0.6f);  // then its exit clip
    const std::vector<int> flags = stackFlags();
    EXPECT_EQ(std::find(flags.begin(), flags.end(), GetItemFlag), flags.end());

    // Nothing waiting: only the light, no sound.
    clearRecords();
    // The first showing has emptied the list, so this call finds no items.
    SceneManager::getInstance()->showGetItemUI(3000);
    stepFrames(2);
    EXPECT_EQ(plays(GetItemUI::kSound), 0);
}

TEST_F(ItemPopups, TheRewardCardGrantsThreeOfAValidItemOnly) {
    const int fire = storage()->getItem(FireBall)->amount;
    BaseUI* card = open(RewardItemFlag, "8");
    ASSERT_NE(card, nullptr);
    // The three are granted as the card opens, before any tap. The same amount is checked again
    // after the confirm button and the exit, so a second grant there would fail the test.
    EXPECT_EQ(storage()->getItem(FireBall)->amount, fire + 3);
    EXPECT_EQ(text(card->getInfoPanel(), "Name"), "Fire Ball");
    tapOn(card, "ConfirmBtn");
    EXPECT_EQ(card->getUIState(), ExitState);
    step(1.0f);
    EXPECT_EQ(storage()->getItem(FireBall)->amount, fire + 3);

    // "15" and "-1" lie outside the item range, "8x" starts with a valid number but is not one as
    // a whole, and "" holds no number.
    for (const char* param : {"15", "-1", "8x", ""}) {
        SCOPED_TRACE(param);
        int total = 0;
        // Summing over the whole item range catches a grant to any item, not only to FireBall.
        for (int id = 0; id < kItemCount; ++id) total += storage()->getItemAmount(static_cast<ItemID>(id));
        BaseUI* bad = open(RewardItemFlag, param);
        ASSERT_NE(bad, nullptr);
        int after = 0;
        for (int id = 0; id < kItemCount; ++id) after += storage()->getItemAmount(static_cast<ItemID>(id));
        EXPECT_EQ(after, total);
        EXPECT_EQ(text(bad->getInfoPanel(), "Name"), "");
        bad->onExitUI("exit");
        step(1.0f);
    }
}

TEST_F(ItemPopups, TheNewItemCardShowsTheItemAndGrantsNothing) {
    const int fire = storage()->getItem(FireBall)->amount;
    BaseUI* card = open(NewItemFlag, "8");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(text(card->getInfoPanel(), "Name"), "Fire Ball");
    EXPECT_EQ(dynamic_cast<engine::ui::ImageView*>(find(card->getInfoPanel(), "Icon"))->getPictureName(),
              "FireBall.png");
    EXPECT_EQ(storage()->getItem(FireBall)->amount, fire);
    // The back key closes this card, unlike the get-item row, which ignores it.
    card->onTouchKeyBack();
    EXPECT_EQ(card->getUIState(), ExitState);
    step(1.0f);

    // A parameter that names no item shows an empty card and plays nothing.
    for (const char* param : {"15", "-1", "8x", ""}) {
        SCOPED_TRACE(param);
        // The records are cleared before each opening, so the sound count belongs to this card
        // alone.
        clearRecords();
        BaseUI* bad = open(NewItemFlag, param);
        ASSERT_NE(bad, nullptr);
        EXPECT_EQ(text(bad->getInfoPanel(), "Name"), "");
        EXPECT_EQ(text(bad->getInfoPanel(), "Info"), "");
        EXPECT_EQ(plays(NewItemUI::kSound), 0);
        bad->onExitUI("exit");
        step(1.0f);
    }
}

}  // namespace
}  // namespace quorvane::test
