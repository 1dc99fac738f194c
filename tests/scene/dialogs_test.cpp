/*
 * Drives the rating, exit, settings, language, purchase, tutorial and waiting pop-ups over the
 * booted title screen. A test opens a dialog, presses its buttons by node name and then compares
 * three records: the stored player data, the flags pushed on or popped from the UI stack, and the
 * calls the host received. Dialogs enter and leave over several frames, so a test steps until the
 * wanted screen is ready before it presses again. Storage, the game manager and the sound manager
 * are singletons that outlive a dialog, which is why the table-driven tests set them back for each
 * row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/storage_data.h"
#include "engine/button.h"
#include "engine/clock.h"
#include "engine/skeletal_armature.h"
#include "engine/text.h"
#include "game/game_manager.h"
#include "platform/social_manager.h"
#include "scene/load_ui.h"
#include "scene/main_ui.h"
#include "scene/menu_dialogs.h"
#include "scene/message_dialogs.h"
#include "scene/sound_manager.h"
#include "tests/scene/shell_fixture.h"

namespace quorvane::test {
namespace {

class Dialogs : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // The item pop-up is replaced by a plain screen built from the "MessageUI" layout, so a
        // granted reward has something to push. Other flags yield null here and still open their
        // real dialogs, as the tests below rely on.
        SceneManager::setScreenMaker([](UIFlag flag) -> BaseUI* {
            return flag == GetItemFlag ? createScreen<BaseUI>("MessageUI") : nullptr;
        });
        bootToTitle();
        storage = StorageData::getInstance();
    }
    // Opens a dialog over the title as the settings dialog opens its own, and waits until it
    // takes touches.
    template <class T>
    T* openOverTitle(UIFlag flag, const std::string& param = std::string()) {
        // Expects rather than asserts readiness, because gtest's fatal assertions need a function
        // that returns void. Callers therefore check the returned pointer themselves before using
        // it.
        find<MainUI>()->pushUI(UiIntent(std::string(), std::string(), param, 1002, 0, flag, PushAtStart), OpenState);
        EXPECT_TRUE(stepUntilReady(flag));
        return topAs<T>();
    }
    // Counts as closing both a dialog already off the stack and one still playing its exit. The
    // stack is searched first, so the state of a dialog that has left it is not read through a
    // pointer that may be stale.
    bool closing(BaseUI* ui) const {
        const std::vector<BaseUI*>& stack = scene()->getUIStack();
        return std::find(stack.begin(), stack.end(), ui) == stack.end() || ui->getUIState() == ExitState;
    }
    // Day and level are the same either way, so the gold alone decides: 150 qualifies and 500 does
    // not. The call overwrites the gold, so a balance to compare against has to be read after it.
    void qualifyForTheRatingReward(bool yes) {
        storage->getPlayer()->day = 3;
        storage->getPlayer()->level = 30;
        storage->getItem(Gold)->amount = yes ? 150 : 500;
    }
    StorageData* storage = nullptr;
};

// --- the rating dialog -----------------------------------------------------------------------

struct RateCase {
    const char* what;
    // Qualifying is set twice because the two moments matter separately: at opening it decides
    // whether the gold is shown, while the outcome belongs to the moment of the answer.
    bool qualifiesAtOpen;
    bool qualifiesAtAnswer;
    // One of SocialManager's answer codes, handed straight to onRateCallback.
    int answer;
    bool rated;
    bool rewarded;             // the 400 gold granted by this rating
    bool rewardedBefore = false;  // the player's "reward_rate" when the dialog opens
};

TEST_F(Dialogs, TheRatingDialogRecordsTheRatingAndGrantsTheRewardByTheAnswer) {
    const RateCase cases[] = {
        {"rated, qualifies", true, true, SocialManager::kRatedWithReward, true, true},
        {"rated, no longer qualifies", true, false, SocialManager::kRated, true, false},
        {"rated, never qualified", false, false, SocialManager::kRated, true, false},
        {"rated, qualifies only at the answer", false, true, SocialManager::kRatedWithReward, true, true},
        {"back too soon", true, true, SocialManager::kNotRated, false, false},
        {"declined", true, true, SocialManager::kDeclined, false, false},
        {"rated again, rewarded before", true, true, SocialManager::kRatedWithReward, true, false, true},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows share one player, so the marks of the previous row are wiped before the dialog
        // opens and reads them.
        storage->getPlayer()->rate = false;
        storage->getPlayer()->reward_rate = c.rewardedBefore;
        // Empties the item list, so that the size checked after the answer counts this row's
        // reward alone.
        GameManager::getInstance()->clearItems();
        qualifyForTheRatingReward(c.qualifiesAtOpen);
        const bool offered = c.qualifiesAtOpen && !c.rewardedBefore;  // the gold is shown
        RateUI* rate = openOverTitle<RateUI>(RateFlag);
        ASSERT_NE(rate, nullptr);
        engine::Node* gold = rate->getInfoPanel()->findChildByNameDepthFirst("Gold");
        auto* num = dynamic_cast<engine::ui::Text*>(rate->getInfoPanel()->findChildByNameDepthFirst("Num"));
        ASSERT_TRUE(gold && num);
        EXPECT_EQ(gold->isVisible(), offered);
        EXPECT_EQ(num->isVisible(), offered);
        if (offered) {
            EXPECT_EQ(num->getString(), "400");
        }

        // The press only starts the trip to the store. The dialog must stay open with the request
        // pending until the callback brings an answer.
        ASSERT_TRUE(press("RateBtn"));
        EXPECT_TRUE(SocialManager::getInstance()->isRatePending());
        EXPECT_FALSE(closing(rate)) << "open while the player is at the store";
        qualifyForTheRatingReward(c.qualifiesAtAnswer);
        // Read after the gold was set for the answer. In the first row this is 150 and the reward
        // makes it 550; in the second it is 500 and stays 500.
        const int before = storage->getItemAmount(Gold);
        SocialManager::getInstance()->onRateCallback(c.answer);
        EXPECT_TRUE(closing(rate));
        EXPECT_EQ(storage->isRate(), c.rated);
        // A reward mark from an earlier rating survives, although the last row grants no second
        // 400 gold.
        EXPECT_EQ(storage->isRewardRate(), c.rewarded || c.rewardedBefore);
        EXPECT_EQ(storage->getItemAmount(Gold), before + (c.rewarded ? 400 : 0));
        EXPECT_EQ(GameManager::getInstance()->getItems().size(), c.rewarded ? 1u : 0u);
        if (c.rewarded) {
            EXPECT_EQ(pushedFlags().back(), GetItemFlag);
            EXPECT_EQ(topUI()->getLocalZOrder(), RateUI::kGetItemZ);
        }
        // A reward leaves the item pop-up on top, while the other answers lead back to the title.
        // Both ways must end at a ready title, since the next row opens its dialog from there.
        ASSERT_TRUE(stepUntilReady(c.rewarded ? GetItemFlag : MainFlag));
        if (c.rewarded) {
            pressBack();  // closes the stand-in item pop-up
            ASSERT_TRUE(stepUntilReady(MainFlag));
        }
    }
}

// Takes the whole path that the previous test cuts short by calling the callback itself: the
// answer is worked out when the app returns from the background.
TEST_F(Dialogs, TheRatingAnswerComesFromTheTimeAwayAtTheStore) {
    qualifyForTheRatingReward(true);
    RateUI* rate = openOverTitle<RateUI>(RateFlag);
    ASSERT_NE(rate, nullptr);
    ASSERT_TRUE(press("RateBtn"));
    toBackground();
    // The clock moves between leaving and returning, so the time away is exactly 30 whatever the
    // real speed of the test. That is long enough to count as a rating, and the player qualifies
    // for the reward.
    engine::WallClock::setFixed(kNow + 30);
    toForeground();
    EXPECT_TRUE(closing(rate));
    EXPECT_TRUE(storage->isRate());
    EXPECT_TRUE(storage->isRewardRate());
}

TEST_F(Dialogs, TheRatingIsDeclinedOnlyWhenTheDialogReallyCloses) {
    // Pushed directly, because openOverTitle would step past the entering state that this test
    // needs to catch.
    find<MainUI>()->pushUI(UiIntent(std::string(), std::string(), std::string(), 1002, 0, RateFlag, PushAtStart),
                           OpenState);
    RateUI* rate = topAs<RateUI>();
    ASSERT_NE(rate, nullptr);
    ASSERT_EQ(rate->getUIState(), EnterState);
    // Back is pressed while the dialog enters, and it must be ignored completely: the dialog stays
    // and the host hears of no decline. The same key after the entry closes it and reports exactly
    // one.
    pressBack();
    EXPECT_EQ(host.count("jniStatsRate"), 0u) << "no decline while it enters";
    EXPECT_FALSE(closing(rate));
    ASSERT_TRUE(stepUntilReady(RateFlag));
    pressBack();
    EXPECT_TRUE(closing(rate));
    EXPECT_EQ(host.count("jniStatsRate"), 1u);
    pressBack();  // the title opens its exit dialog; no second decline
    EXPECT_EQ(host.count("jniStatsRate"), 1u);
    EXPECT_FALSE(storage->isRate());
}

// --- the exit, settings and language dialogs -------------------------------------------------

TEST_F(Dialogs, OpeningTheExitDialogSavesAndItsOkEndsTheGame) {
    const std::string key = storage->getStorageKey(HeartSection);
    // With the stored section deleted first, finding its key again proves that opening the dialog
    // wrote the save.
    settings().deleteValueForKey(key);
    ExitUI* exit = openOverTitle<ExitUI>(ExitFlag);
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(settings().hasKey(key)) << "saved as it opened";
    // The string has to match the node name in the layout letter for letter, including its
    // spelling.
    ASSERT_TRUE(press("CancleBtn"));
    EXPECT_TRUE(closing(exit));
    ASSERT_TRUE(stepUntilReady(MainFlag));
    openOverTitle<ExitUI>(ExitFlag);
    ASSERT_TRUE(press("OkBtn"));
    EXPECT_TRUE(director->isEnded());
}

// Pairs a place with the index of its track in getMusicList().
struct MusicCase {
    int place;
    int music;
};

TEST_F(Dialogs, MusicSwitchedOnPlaysTheMusicOfThePlace) {
    const MusicCase cases[] = {{MainFlag, 0}, {FarmFlag, 0}, {GameFlag, 1}};
    for (const MusicCase& c : cases) {
        SCOPED_TRACE(c.place);
        // The title and the farm both expect track 0, so a track left playing by the first row
        // could satisfy the second without any music having been started.
        SoundManager::destroyInstance();  // no track started yet
        storage->setMusic(false);
        SetUI* set = openOverTitle<SetUI>(SetFlag);
        ASSERT_NE(set, nullptr);
        auto* music = dynamic_cast<engine::ui::Button*>(set->getRoot()->findChildByNameDepthFirst("MusicBtn"));
        ASSERT_NE(music, nullptr);
        EXPECT_FALSE(music->isBright());
        // Changes only the flag of the current place; the title itself stays on the stack. The
        // track must follow the flag as it is at the press, not as it was when the dialog opened.
        SceneManager::getInstance()->setSceneFlag(static_cast<UIFlag>(c.place));
        ASSERT_TRUE(press("MusicBtn"));
        EXPECT_TRUE(storage->isMusic());
        EXPECT_TRUE(music->isBright());
        EXPECT_EQ(SoundManager::getInstance()->getCurrentMusicPath(), SoundManager::getInstance()->getMusicList()[c.music]);
        ASSERT_TRUE(press("MusicBtn"));
        EXPECT_FALSE(music->isBright());
        EXPECT_FALSE(storage->isMusic());
        ASSERT_TRUE(press("UIPanel"));  // a tap beside the panel closes
        EXPECT_TRUE(closing(set));
        ASSERT_TRUE(stepUntilReady(MainFlag));
    }
}

TEST_F(Dialogs, TheSettingsOpenTheirDialogsAndLeaveForTheTitle) {
    SetUI* set = openOverTitle<SetUI>(SetFlag);
    ASSERT_NE(set, nullptr);
    // The starting value is read instead of assumed, so the check is that the press flips it.
    const bool sound = storage->isSound();
    ASSERT_TRUE(press("SoundBtn"));
    EXPECT_EQ(storage->isSound(), !sound);
    ASSERT_TRUE(press("LanguageBtn"));
    EXPECT_EQ(topUI()->getUIFlag(), LanguageFlag);
    EXPECT_EQ(topUI()->getLocalZOrder(), SetUI::kDialogZ);
    // The settings stay open beneath the dialogs they push, so closing the language or rating
    // dialog returns to them. Each return is awaited before the next press.
    EXPECT_EQ(set->getUIState(), OpenState);
    ASSERT_TRUE(stepUntilReady(LanguageFlag));
    ASSERT_TRUE(press("ExitBtn"));
    ASSERT_TRUE(stepUntilReady(SetFlag));
    ASSERT_TRUE(press("RateBtn"));
    EXPECT_EQ(topUI()->getUIFlag(), RateFlag);
    ASSERT_TRUE(stepUntilReady(RateFlag));
    ASSERT_TRUE(press("ExitBtn"));
    ASSERT_TRUE(stepUntilReady(SetFlag));
    // Drops the pushes of the two dialogs above, so the list below holds nothing but the way out.
    clearRecords();
    ASSERT_TRUE(press("ExitBtn"));
    EXPECT_EQ(pushedFlags(), std::vector<int>{LoadFlag});
    // The loading screen is what gets pushed; the screen to show after it is kept in the scene
    // manager.
    EXPECT_EQ(SceneManager::getInstance()->getToUIFlag(), MainFlag);
}

struct LanguageCase {
    const char* saved;
    const char* pressed;  // a language's button, or "" for none
    const char* after;    // the language after "ApplyBtn"
    bool leaves;          // back to the title through the loading screen
};

TEST_F(Dialogs, TheLanguageDialogAppliesOnlyAnotherLanguage) {
    const LanguageCase cases[] = {
        {"en", "", "en", false},
        {"en", "en", "en", false},
        {"en", "de", "de", true},
        {"fr", "", "fr", false},  // a saved language without a button
        {"fr", "de", "de", true},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(std::string(c.saved) + " then " + c.pressed);
        storage->setLanguage(c.saved);
        LanguageUI* dialog = openOverTitle<LanguageUI>(LanguageFlag);
        ASSERT_NE(dialog, nullptr);
        // "fr" can be the saved language but has no button, so the dialog opens without a current
        // one and has to cope with null.
        const bool saved = std::string(c.saved) != "fr";
        EXPECT_EQ(dialog->getCurrentLanguageBtn() != nullptr, saved);
        if (saved) {
            EXPECT_EQ(dialog->getCurrentLanguageBtn()->getName(), c.saved);
        }
        if (*c.pressed) {
            // A language's entry and the button inside it carry the same name, so the button is
            // reached step by step from "Languages" and tapped directly.
            auto* button = dynamic_cast<engine::ui::Button*>(
                dialog->getRoot()->findChildByNameDepthFirst("Languages")->getChildByName(c.pressed)->getChildByName(c.pressed));
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(engine::ui::queueTapOnWidget(button, c.pressed));
            // The tap is only queued above; this frame delivers it.
            stepFrames(1);
            EXPECT_EQ(dialog->getSelectedLanguageBtn(), button);
            EXPECT_TRUE(button->isBright());
            // Only going from "en" to "de" has an old button to dim. With "en" pressed on "en"
            // both are the same button, and with "fr" there is no current one.
            if (dialog->getCurrentLanguageBtn() && dialog->getCurrentLanguageBtn() != button) {
                EXPECT_FALSE(dialog->getCurrentLanguageBtn()->isBright());
            }
        }
        clearRecords();
        ASSERT_TRUE(press("ApplyBtn"));
        EXPECT_EQ(storage->getLanguage(), c.after);
        EXPECT_EQ(pushedFlags(), c.leaves ? std::vector<int>{LoadFlag} : std::vector<int>{});
        if (c.leaves) {
            // Waits until the title is alone on the stack, which means the loading screen has gone
            // too. The stored "lang" is compared after that.
            ASSERT_TRUE(stepUntil([this] { return stackFlags() == std::vector<int>{MainFlag}; }));
            EXPECT_EQ(settings().getStringForKey("lang"), c.after);
        } else {
            EXPECT_TRUE(closing(dialog));
        }
        ASSERT_TRUE(stepUntilReady(MainFlag));
    }
}

// --- the waiting pop-up, the purchase message, the tutorial ----------------------------------

class Waiting : public Dialogs {
protected:
    // Looks through the scene's children instead of the UI stack, so a pop-up that is still
    // playing its exit is found as well.
    std::vector<RequestUI*> requests() const {
        std::vector<RequestUI*> out;
        for (engine::Node* child : scene()->getChildren()) {
            if (auto* r = dynamic_cast<RequestUI*>(child)) out.push_back(r);
        }
        return out;
    }
    // The time chooses the behaviour: a positive one closes the pop-up after that many seconds, -1
    // leaves it open until told, and 0 removes it within the call. The result is the last pop-up
    // in the scene, or null if none is left.
    RequestUI* show(const std::string& text, float time) {
        SceneManager::getInstance()->showRequestUI(text, time);
        std::vector<RequestUI*> all = requests();
        return all.empty() ? nullptr : all.back();
    }
    // "?" stands for no pop-up or no text node, so a comparison fails readably without reading
    // through null.
    static std::string text(RequestUI* r) { return r && r->getInfoText() ? r->getInfoText()->getString() : "?"; }
};

TEST_F(Waiting, OnePopUpForEveryCallerAndTimeZeroTakesItAwayAtOnce) {
    RequestUI* first = show("Paying", -1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getLocalZOrder(), SceneManager::kTopZ);
    EXPECT_EQ(show("Loading video", -1), first);
    EXPECT_EQ(requests().size(), 1u);
    EXPECT_EQ(text(first), "Loading video");
    pressBack();
    step(1.0f);
    EXPECT_EQ(requests().size(), 1u) << "the back key cannot close it";
    clearRecords();
    show("ignored", 0);
    EXPECT_TRUE(requests().empty()) << "gone in the call, no exit clip";
    EXPECT_EQ(poppedFlags(), std::vector<int>{RequestFlag});
}

TEST_F(Waiting, ATimedMessageClosesAfterItsTime) {
    RequestUI* request = show("Reward received!", 1.0f);
    ASSERT_NE(request, nullptr);
    step(0.5f);
    EXPECT_NE(request->getUIState(), ExitState);
    show("Watch the whole video", 1.5f);  // a new time starts again
    // Now 1.5 s have passed since the first call, beyond its 1.0 s, but only 1.0 s since the
    // second. The next 0.55 s bring that to 1.55 s and pass the new limit of 1.5 s.
    step(1.0f);
    EXPECT_NE(request->getUIState(), ExitState);
    step(0.55f);
    EXPECT_EQ(request->getUIState(), ExitState);
    EXPECT_TRUE(stepUntil([this] { return requests().empty(); }));
}

// The bridges end their open-ended waits themselves (their own timeouts); the pop-up covers
// until told, through a trip to the background, and an earlier timed close does not cut it.
TEST_F(Waiting, AnOpenEndedWaitStaysUntilToldThroughTheBackground) {
    RequestUI* request = show("Paying", -1);
    ASSERT_NE(request, nullptr);
    step(95.3f);
    toBackground();
    toForeground();
    step(1.0f);
    EXPECT_NE(request->getUIState(), ExitState);
    show("ignored", 0);
    ASSERT_TRUE(requests().empty());

    request = show("Video failed", 2.0f);
    step(1.0f);
    EXPECT_EQ(show("Loading video", -1), request) << "a new wait takes the pop-up over";
    // The timed message had 1 s left when the open-ended wait took over. Five seconds go well past
    // that, so a close still pending from it would show here.
    step(5.0f);
    EXPECT_NE(request->getUIState(), ExitState) << "the failed message's close no longer applies";
    EXPECT_EQ(text(request), "Loading video");

    request = show("Reward received!", 1.0f);  // a timed message stays through a resume
    toBackground();
    toForeground();
    EXPECT_NE(request->getUIState(), ExitState);
    step(1.05f);
    EXPECT_EQ(request->getUIState(), ExitState);
}

TEST_F(Waiting, APopUpOnItsWayOutIsReplacedByAFreshOne) {
    RequestUI* old = show("Reward received!", 0.1f);
    // The 0.1 s are over, so the old pop-up is in its exit but still a child of the scene. Reusing
    // it would make the new wait vanish with it.
    step(0.15f);
    ASSERT_EQ(old->getUIState(), ExitState);
    RequestUI* fresh = show("Paying", -1);
    ASSERT_NE(fresh, old);
    EXPECT_EQ(text(fresh), "Paying");
    // Two pop-ups may exist at this moment, and the text has to reach the one that stays.
    EXPECT_EQ(show("Still paying", -1), fresh);
    ASSERT_TRUE(stepUntil([this, fresh] { return requests() == std::vector<RequestUI*>{fresh}; }));
    EXPECT_EQ(text(fresh), "Still paying");
}

TEST_F(Waiting, WithItemsWaitingTheDelayedCloseOpensTheItemPopUp) {
    show("Reward received!", 0.5f);
    step(0.55f);
    // Kept in a local so that begin and end belong to the same vector.
    const std::vector<int> pushed = pushedFlags();
    EXPECT_EQ(std::count(pushed.begin(), pushed.end(), GetItemFlag), 0);
    ASSERT_TRUE(stepUntil([this] { return requests().empty(); }));

    // The same timed close as above, now with an item in the list: this is the one difference that
    // makes the close push the item pop-up.
    GameManager::getInstance()->addItem(Gold, 100, 2);
    RequestUI* request = show("Reward received!", 0.5f);
    step(0.55f);
    EXPECT_EQ(request->getUIState(), ExitState);
    EXPECT_EQ(pushedFlags().back(), GetItemFlag);
    EXPECT_EQ(topUI()->getUIFlag(), GetItemFlag);
}

TEST_F(Dialogs, ThePurchaseMessageShowsTheHostsTextUntilConfirmed) {
    SceneManager::getInstance()->showIapMsgUI("Payment declined by the store");
    // Read without stepping a frame, so the text must already be set when the call returns. The
    // button is pressed only after the entry has finished.
    auto* message = topAs<IapMsgUI>();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getLocalZOrder(), SceneManager::kTopZ);
    ASSERT_NE(message->getInfoText(), nullptr);
    EXPECT_EQ(message->getInfoText()->getString(), "Payment declined by the store");
    ASSERT_TRUE(stepUntilReady(IapMsgFlag));
    ASSERT_TRUE(press("ConfirmBtn"));
    EXPECT_TRUE(closing(message));
}

TEST_F(Dialogs, TheTutorialPlaysItsAnimationAndPlayStartsWhenItCloses) {
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton);
        // Clears the host's calls, so each pass counts its own report.
        host.calls.clear();
        // The intent's parameter names the animation to play.
        TutorialUI* tutorial = openOverTitle<TutorialUI>(TutorialFlag, "save_elf");
        ASSERT_NE(tutorial, nullptr);
        engine::skeletal::ArmatureDisplay* display = tutorial->getTutorialDisplay();
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->getAnimation()->getLastAnimationName(), "save_elf");
        EXPECT_FLOAT_EQ(display->getAnimation()->getTimeScale(), TutorialUI::kTimeScale);
        EXPECT_EQ(display->getParent(), tutorial->getInfoPanel());
        EXPECT_EQ(display->getLocalZOrder(), 100);
        EXPECT_EQ(display->getPosition(), engine::Vec2(338, 248));
        if (byButton) {
            ASSERT_TRUE(press("ConfirmBtn"));
        } else {
            pressBack();
        }
        EXPECT_EQ(host.count("jniStatsLevelState"), 0u) << "not before it has closed";
        // Waits for the dialog to be gone from the scene, not merely on its way out, because the
        // report to the host is tied to that moment.
        ASSERT_TRUE(stepUntil([this, tutorial] { return !find<TutorialUI>(); }));
        EXPECT_EQ(host.count("jniStatsLevelState"), 1u);
        ASSERT_TRUE(stepUntilReady(MainFlag));
    }
}

}  // namespace
}  // namespace quorvane::test
