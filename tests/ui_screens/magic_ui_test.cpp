// The magic school and its potion info: brewing spends the potions and is saved, a brew reaches
// "Get" when its end passes on the clock, a collect grants the prop once and draws the next one in
// the same write (a kill right after it allows no second collect), the speed-up for a video is
// saved and acts once, the potion info hands back a level or nothing, and slots without an entry
// or with a short formula are guarded.
#include "ui/magic_ui.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/button.h"
#include "engine/image_view.h"
#include "engine/text.h"
#include "engine/ui_layout.h"
#include "platform/ads_manager.h"
#include "scene/guide_manager.h"
#include "tests/ui_screens/side_screens_fixture.h"
#include "ui/potion_info_ui.h"

namespace quorvane::test {
namespace {

// Index s is the slot number. SetUp gives slot s the name at s, and the collect test also reads
// the list as the set of props a fresh draw has to avoid, so reordering it changes which formula
// each test's slot number brews.
const char* const kSlotProps[] = {"MagicArray", "AddFive", "IceBall", "GuardElf"};

// Base of every test here. It starts from an open school with four idle slots and potions chosen
// so that slot 0 can brew and slot 1 cannot, which lets one setup show both the bright and the
// dimmed button.
class MagicSchool : public SideScreensFixture {
protected:
    void SetUp() override {
        SideScreensFixture::SetUp();
        zone::MagicSchool* school = storage->getMagicSchool();
        school->state = StateUnlocked;
        // assign replaces all the entries, so whatever the boot left in the slots is gone. The
        // names have to be set after it, because the new entries come without them.
        school->infos.assign(4, zone::MagicInfo());
        for (int s = 0; s < 4; ++s) school->infos[static_cast<size_t>(s)].name = kSlotProps[s];
        // MagicArray wants 2 star and 1 kitten potions; AddFive 2 kitten and 1 elf potions.
        setPotions(5, 5, 0, 0, 0);
    }
    // Relies on the five potion ids following StarPotion without a gap, in the order of the
    // parameters. The amounts are set in memory with no save, so the disk differs from them until
    // the code under test writes.
    void setPotions(int star, int bird, int sprite, int animal, int witch) {
        const int amounts[] = {star, bird, sprite, animal, witch};
        for (int i = 0; i < 5; ++i) storage->getItem(static_cast<ItemID>(StarPotion + i))->amount = amounts[i];
    }
    zone::MagicInfo& entry(int s) { return storage->getMagicSchool()->infos[static_cast<size_t>(s)]; }
    // Puts slot s in the middle of a brew: begun 100 seconds ago, with `left` seconds still to
    // run. With 700 the button shows 11:40. Nothing is saved, so a slot found on disk afterwards
    // was written by the code under test.
    void brewing(int s, int64_t left) {
        entry(s).state = StateRunning;
        entry(s).timer.start = static_cast<double>(now() - 100);
        entry(s).timer.current = static_cast<double>(now());
        entry(s).timer.end = static_cast<double>(now() + left);
    }
    // The half second lets the screen reach ReadyState, which the taps need. The fixture holds the
    // screen until TearDown, so the pointer can still be read after the school has closed.
    MagicUI* openSchool() {
        MagicUI* ui = openAs<MagicUI>(MagicFlag);
        step(0.5f);
        return ui;
    }
    // Walks a path such as "PotionInfo_0/Icon" from the slot's panel: the slash at 12 gives
    // "PotionInfo_0", then start 13 gives "Icon". Each name is searched depth first below the node
    // found so far, so levels in between may be left out. A missing name gives null.
    engine::Node* part(MagicUI* ui, int s, const std::string& path) {
        engine::Node* node = ui->getMakePanel(s);
        size_t start = 0;
        while (node && start <= path.size()) {
            const size_t slash = path.find('/', start);
            // For the last name slash is npos, and the oversized length makes substr take the rest
            // of the path.
            node = node->findChildByNameDepthFirst(path.substr(start, slash - start));
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return node;
    }
    engine::ui::Button* button(MagicUI* ui, int s) { return dynamic_cast<engine::ui::Button*>(part(ui, s, "MakeBtn")); }
    // A missing node or one that is no Text gives "?", so a wrong layout fails the comparison with
    // both values printed and does not end the run on a null pointer.
    std::string textOf(engine::Node* node) {
        auto* text = dynamic_cast<engine::ui::Text*>(node);
        return text ? text->getString() : "?";
    }
    std::string info(MagicUI* ui, int s) { return textOf(part(ui, s, "MakeBtn/Info")); }
    std::string timer(MagicUI* ui, int s) { return textOf(part(ui, s, "MakeBtn/Timer")); }
    std::string picture(engine::Node* node) {
        if (auto* b = dynamic_cast<engine::ui::Button*>(node)) return b->getNormalPicture().name();
        if (auto* i = dynamic_cast<engine::ui::ImageView*>(node)) return i->getPictureName();
        return "?";
    }
    // Expected labels come from the text table by key, so the tests check which label is shown and
    // not its wording.
    static std::string text(const char* key) { return LocalData::getInstance()->getText(key); }
    // Slot s of the school as the disk holds it.
    const rapidjson::Value* slotOnDisk(const rapidjson::Document& doc, int s) {
        // The result points into doc, so the caller has to keep the document in a local for as
        // long as it reads the slot. A record without a list of infos, or with too few of them,
        // gives null.
        if (!doc.IsObject() || !doc.HasMember("infos") || !doc["infos"].IsArray()) return nullptr;
        const auto& infos = doc["infos"];
        return static_cast<rapidjson::SizeType>(s) < infos.Size() ? &infos[static_cast<rapidjson::SizeType>(s)]
                                                                  : nullptr;
    }
    int slotStateOnDisk(int s) {
        const rapidjson::Document doc = onDiskJson(sectionKey(MagicSchoolSection));
        const rapidjson::Value* slot = slotOnDisk(doc, s);
        return slot ? (*slot)["state"].GetInt() : -99;
    }
    std::string slotNameOnDisk(int s) {
        const rapidjson::Document doc = onDiskJson(sectionKey(MagicSchoolSection));
        const rapidjson::Value* slot = slotOnDisk(doc, s);
        return slot ? (*slot)["name"].GetString() : "?";
    }
    double slotEndOnDisk(int s) {
        const rapidjson::Document doc = onDiskJson(sectionKey(MagicSchoolSection));
        const rapidjson::Value* slot = slotOnDisk(doc, s);
        return slot ? (*slot)["timer"]["end"].GetDouble() : -1.0;
    }
    int amount(ItemID id) { return storage->getItemAmount(id); }
};

TEST_F(MagicSchool, MakeIsBrightOnlyWithTheIngredientsAndABrewSpendsThemAndIsSaved) {
    MagicUI* ui = openSchool();
    ASSERT_NE(ui, nullptr);
    ASSERT_EQ(ui->getUIState(), ReadyState);
    EXPECT_TRUE(button(ui, 0)->isBright());
    EXPECT_FALSE(button(ui, 1)->isBright());
    EXPECT_EQ(info(ui, 0), text("Make"));
    EXPECT_EQ(picture(button(ui, 0)), "magicUI(8).png");
    EXPECT_EQ(picture(part(ui, 0, "MakeNode/Icon")), "MagicArray.png");
    EXPECT_EQ(picture(part(ui, 0, "PotionInfo_0/Icon")), "StarPotion.png");
    // Owned over needed: 5 star potions against the 2 the formula takes. An ingredient that is
    // short shows its empty picture instead, as slot 1 does with 0 of 1.
    EXPECT_EQ(textOf(part(ui, 0, "PotionInfo_0/NeedInfo")), "5/2");
    EXPECT_EQ(picture(part(ui, 1, "PotionInfo_1/Icon")), "SpritePotionEmpty.png");
    EXPECT_EQ(textOf(part(ui, 1, "PotionInfo_1/NeedInfo")), "0/1");
    EXPECT_FALSE(part(ui, 0, "MakeBtn/Timer")->isVisible());

    // Without the ingredients nothing brews.
    tapOn(button(ui, 1));
    // Slot 1 has enough of one ingredient and none of the other. The unchanged 5 shows that a
    // refused brew does not spend the part it could have paid.
    EXPECT_EQ(entry(1).state, StateUnset);
    EXPECT_EQ(amount(BirdPotion), 5);

    tapOn(button(ui, 0));
    // The formula takes 2 and 1, so 5 and 5 become 3 and 4.
    EXPECT_EQ(amount(StarPotion), 3);
    EXPECT_EQ(amount(BirdPotion), 4);
    EXPECT_EQ(entry(0).state, StateRunning);
    EXPECT_EQ(entry(0).timer.end, static_cast<double>(now() + 1800));
    // The disk is read with no further step after the tap, so the running slot and the spent
    // potions have to be written by the tap itself. Saving only one of them would give back
    // potions or lose a brew at a restart.
    EXPECT_EQ(slotStateOnDisk(0), StateRunning);
    EXPECT_EQ(itemOnDisk("StarPotion"), 3);
    EXPECT_EQ(info(ui, 0), text("Speed"));
    EXPECT_EQ(picture(button(ui, 0)), "magicUI(11).png");
    EXPECT_EQ(timer(ui, 0), "30:00");
    EXPECT_TRUE(part(ui, 0, "MakeBtn/Timer")->isVisible());
    EXPECT_TRUE(part(ui, 0, "MakeBtn/VideoTip")->isVisible());
}

TEST_F(MagicSchool, ABrewReachesGetWhenItsEndPassesOnTheClock) {
    MagicUI* ui = openSchool();
    ASSERT_NE(ui, nullptr);
    tapOn(button(ui, 0));
    ASSERT_EQ(entry(0).state, StateRunning);
    // The clock and the frames move separately: advanceClock passes the brew's seconds and the
    // short step gives the tick a chance to see them. 1799 of 1800 seconds leave 00:01, and one
    // more reaches the end.
    advanceClock(1799);
    step(0.2f);
    EXPECT_EQ(entry(0).state, StateRunning);
    EXPECT_EQ(timer(ui, 0), "00:01");
    advanceClock(1);
    step(0.2f);
    EXPECT_EQ(entry(0).state, StateNew);  // ready, and the screen shows it
    // Memory and disk differ here on purpose. The tick saves StateReady, while the screen's own
    // move to StateNew has not been written, so a reload would find the brew ready to be
    // collected.
    EXPECT_EQ(slotStateOnDisk(0), StateReady);
    EXPECT_EQ(info(ui, 0), text("Get"));
    EXPECT_EQ(picture(button(ui, 0)), "magicUI(7).png");
    EXPECT_FALSE(part(ui, 0, "MakeBtn/Timer")->isVisible());
    EXPECT_FALSE(part(ui, 0, "MakeBtn/VideoTip")->isVisible());
}

TEST_F(MagicSchool, ABrewThatEndedWhileTheSchoolWasClosedIsReadyWhenItOpens) {
    // The slot is set running before any school is open, so only the store's tick can finish it.
    // Opening the screen afterwards is what turns StateReady into StateNew.
    brewing(2, 60);
    advanceClock(61);
    step(0.2f);  // the store's tick, with no school on the screen
    EXPECT_EQ(entry(2).state, StateReady);
    EXPECT_EQ(slotStateOnDisk(2), StateReady);
    MagicUI* ui = openSchool();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(entry(2).state, StateNew);
    EXPECT_EQ(info(ui, 2), text("Get"));
}

TEST_F(MagicSchool, ACollectGrantsTheBrewOnceAndDrawsAPropNoSlotHeldInTheSameWrite) {
    entry(0).state = StateNew;
    const int before = amount(MagicArray);
    MagicUI* ui = openSchool();
    ASSERT_NE(ui, nullptr);
    // Cleared after the screen is open, so the counts of writes and pushed screens below belong to
    // the tap alone.
    clearRecords();
    tapOn(button(ui, 0));
    EXPECT_EQ(amount(MagicArray), before + 1);
    EXPECT_EQ(itemOnDisk("MagicArray"), before + 1);
    const std::string next = entry(0).name;
    // The set still holds all four starting names, the collected one included, so the draw may not
    // repeat the prop just granted either.
    EXPECT_EQ(std::set<std::string>(std::begin(kSlotProps), std::end(kSlotProps)).count(next), 0u) << next;
    EXPECT_EQ(entry(0).state, StateUnset);
    EXPECT_EQ(slotNameOnDisk(0), next);
    EXPECT_EQ(slotStateOnDisk(0), StateUnset);
    // With two writes, a kill between them could keep the prop and leave the slot collectable, or
    // empty the slot without granting the prop.
    EXPECT_EQ(settingsWrites(), 1u) << "the prop and the slot in one write";
    EXPECT_EQ(pushes(GetItemFlag), 1u);
    EXPECT_EQ(ui->getUIState(), OpenState);

    // The slot moves out showing the old prop, turns to the new one out of sight and comes back.
    engine::Node* panel = ui->getMakePanel(0);
    // Sampled at 0.1, 0.25 and 0.45 seconds into the move: the old picture on the way out, the new
    // one once the panel is past x 1000, then the panel back in its place. The record already
    // holds the new name throughout.
    step(0.1f);
    EXPECT_EQ(picture(part(ui, 0, "MakeNode/Icon")), "MagicArray.png");
    step(0.15f);
    EXPECT_EQ(picture(part(ui, 0, "MakeNode/Icon")), next + ".png");
    EXPECT_GT(panel->getPosition().x, 1000.0f);
    step(0.2f);
    EXPECT_EQ(panel->getPosition(), MagicUI::kPanelAt);
    EXPECT_EQ(info(ui, 0), text("Make"));

    // Back from the pop-up, the button brews the next prop; nothing is collected twice.
    step(2.0f);
    ASSERT_EQ(ui->getUIState(), ReadyState);
    tapOn(button(ui, 0));
    EXPECT_EQ(amount(MagicArray), before + 1);
}

TEST_F(MagicSchool, AKillRightAfterACollectAllowsNoSecondCollect) {
    entry(0).state = StateNew;
    const int before = amount(MagicArray);
    MagicUI* ui = openSchool();
    ASSERT_NE(ui, nullptr);
    tapOn(button(ui, 0));  // killed at once, inside the slot's move
    // Copied before the restart, because the reload rebuilds the entries and only what reached the
    // disk survives. No step comes between the tap and the kill, so a save delayed until the
    // slot's move ends would fail here.
    const std::string next = entry(0).name;
    killAndRestart();
    EXPECT_EQ(amount(MagicArray), before + 1);
    EXPECT_EQ(entry(0).name, next);
    EXPECT_EQ(entry(0).state, StateUnset);
    ui = openSchool();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(info(ui, 0), text("Make"));
    // Without potions the tap cannot start a brew, so the only thing it could still do is collect
    // again.
    setPotions(0, 0, 0, 0, 0);
    tapOn(button(ui, 0));
    EXPECT_EQ(amount(MagicArray), before + 1);
    EXPECT_EQ(pushes(GetItemFlag), 0u);
}

// A stored school is read as hostile: a slot left collected (9), one brewing something that is no
// prop, or one in a state nothing moves gets a fresh prop to brew; a school neither locked nor open
// opens with fresh slots. The repaired record is written back; sound slots keep what they hold.
TEST_F(MagicSchool, ABrokenSchoolRecordIsRepairedAtTheLoadAndEverySlotCanBrew) {
    // Builds one stored slot as JSON text with an idle timer, so that names and states the game
    // itself would not write can be put on disk.
    const auto slot = [](const char* name, int state) {
        return std::string(R"({"name":")") + name + R"(","state":)" + std::to_string(state) +
               R"(,"timer":{"state":-1,"start":0.0,"current":0.0,"end":0.0}})";
    };
    const std::string slots =
        slot("FireBall", 9) + "," + slot("Nonsense", -1) + "," + slot("IceBall", 3) + "," + slot("GuardElf", -1);
    struct Case {
        int state;
        bool fresh;  // all four slots drawn again
    };
    for (const Case& c : {Case{StateUnlocked, false}, Case{5, true}}) {
        SCOPED_TRACE(c.state);
        // The record goes to the settings and is flushed before the restart, so it passes through
        // the real load. Changing the school in memory would skip the repair under test.
        settings().setStringForKey(sectionKey(MagicSchoolSection),
                                   R"({"state":)" + std::to_string(c.state) + R"(,"infos":[)" + slots + "]}");
        ASSERT_TRUE(settings().flush());
        killAndRestart();
        const zone::MagicSchool* school = storage->getMagicSchool();
        EXPECT_EQ(school->state, StateUnlocked);
        ASSERT_EQ(school->infos.size(), 4u);
        std::set<std::string> names;
        for (int s = 0; s < 4; ++s) {
            SCOPED_TRACE(s);
            EXPECT_EQ(entry(s).state, StateUnset);
            // A formula found for the name is the proof that the slot holds something that can be
            // brewed. Together with four distinct names below, this shows that a redrawn slot
            // avoids the props in the others.
            EXPECT_NE(LocalData::getInstance()->getFormula(entry(s).name), nullptr) << entry(s).name;
            EXPECT_EQ(slotNameOnDisk(s), entry(s).name);
            EXPECT_EQ(slotStateOnDisk(s), StateUnset);
            names.insert(entry(s).name);
        }
        EXPECT_EQ(names.size(), 4u);
        if (!c.fresh) {
            // Slot 3 is the only sound one, so its name has to survive when the school itself is
            // sound. When all slots are drawn again its name may be anything, so it is not
            // checked.
            EXPECT_EQ(entry(3).name, "GuardElf");
        }
        // Each slot offers its brew and takes it.
        setPotions(9, 9, 9, 9, 9);
        MagicUI* ui = openSchool();
        ASSERT_NE(ui, nullptr);
        for (int s = 0; s < 4; ++s) {
            SCOPED_TRACE(s);
            EXPECT_EQ(info(ui, s), text("Make"));
            tapOn(button(ui, s));
            EXPECT_EQ(entry(s).state, StateRunning);
        }
        manager->removeAllUI(nullptr);
        stepFrames(1);
    }
}

// The order matters: answerName uses the value as an index into its names. A new answer needs a
// name there, a case in the switch and an entry in the instantiation.
enum class Answer { Earned, Failed, Twice, None, AfterClose };

class MagicSpeed : public MagicSchool, public ::testing::WithParamInterface<Answer> {};

TEST_P(MagicSpeed, AnEarnedVideoTakesSixHundredSecondsOffOnceAndIsSaved) {
    brewing(1, 700);
    videoReady(true);
    MagicUI* ui = openSchool();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(timer(ui, 1), "11:40");
    clearRecords();
    tapOn(button(ui, 1));
    ASSERT_EQ(videoRequests(), 1u);
    EXPECT_EQ(AdsManager::getInstance()->getPlacement(), "speed");
    EXPECT_EQ(ui->getUIState(), BusyState);
    // While the video is awaited the screen is busy, so a second tap and the back key have to do
    // nothing. The request count stays at 1.
    tapOn(button(ui, 1));
    pressBack();
    EXPECT_EQ(videoRequests(), 1u);

    bool earned = true;
    switch (GetParam()) {
        case Answer::Earned:
            answerVideo(AdsManager::kVideoEarned);
            break;
        case Answer::Failed:
            answerVideo(AdsManager::kVideoFailed);
            earned = false;
            break;
        case Answer::Twice:
            answerVideo(AdsManager::kVideoEarned);
            // A second reward would take the remaining 100 seconds as well, so the 100 expected
            // below shows that one request pays once.
            answerVideo(AdsManager::kVideoEarned);
            break;
        case Answer::None:
            // Steps past the manager's own time limit with no answer. The frames do not move the
            // clock, so the brew still has its full 700 seconds.
            step(AdsManager::kVideoTimeout + 1.0f);
            earned = false;
            break;
        case Answer::AfterClose:
            // The school leaves the stack before the answer comes, and the reward still has to
            // reach the slot and the disk. This rules out a speed-up that depends on the screen
            // being there.
            manager->popUI(ui);
            stepFrames(2);
            answerVideo(AdsManager::kVideoEarned);
            break;
    }
    stepFrames(1);
    const int64_t left = earned ? 100 : 700;
    EXPECT_EQ(entry(1).timer.end, static_cast<double>(now() + left));
    // Read from disk only after a reward: brewing() does not save, so without one there is no
    // written end to compare.
    if (earned) {
        EXPECT_EQ(slotEndOnDisk(1), static_cast<double>(now() + left));
    }
    if (ui->getParent()) {
        EXPECT_EQ(ui->getUIState(), ReadyState);
        step(0.2f);
        EXPECT_EQ(timer(ui, 1), earned ? "01:40" : "11:40");
    }
}

std::string answerName(const ::testing::TestParamInfo<Answer>& param) {
    const char* const names[] = {"Earned", "Failed", "Twice", "NoAnswer", "AnswerAfterClose"};
    return names[static_cast<int>(param.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryAnswer, MagicSpeed,
                         ::testing::Values(Answer::Earned, Answer::Failed, Answer::Twice, Answer::None,
                                           Answer::AfterClose),
                         answerName);

TEST_F(MagicSchool, ASpeedUpWithLessThanSixHundredSecondsLeftEndsTheBrew) {
    brewing(1, 500);
    videoReady(true);
    MagicUI* ui = openSchool();
    ASSERT_NE(ui, nullptr);
    tapOn(button(ui, 1));
    answerVideo(AdsManager::kVideoEarned);
    stepFrames(1);
    // Only 500 seconds are left, so taking off 600 stops at the end of the timer and current meets
    // end. The slot becomes collectable at the following tick, which the step below provides.
    EXPECT_EQ(entry(1).timer.current, entry(1).timer.end);
    step(0.2f);
    EXPECT_EQ(entry(1).state, StateNew);
    EXPECT_EQ(info(ui, 1), text("Get"));
}

TEST_F(MagicSchool, ThePotionInfoHandsBackALevelOnlyThroughGo) {
    // 341 is one past the last level, so Go has to hand back 340 and not the player's own number.
    storage->getPlayer()->level = 341;  // every level passed: the last one
    struct Case {
        const char* way;
        bool queued;
    };
    for (const Case& c : {Case{"ExitBtn", false}, Case{"back", false}, Case{"GoBtn", true}}) {
        SCOPED_TRACE(c.way);
        MagicUI* ui = openSchool();
        ASSERT_NE(ui, nullptr);
        tapOn(part(ui, 0, "PotionInfo_0/Icon"));
        auto* potion = dynamic_cast<PotionInfoUI*>(topUI());
        ASSERT_NE(potion, nullptr);
        EXPECT_EQ(potion->getFromUiIntent().param, "StarPotion");
        EXPECT_EQ(ui->getUIState(), OpenState);
        step(0.5f);
        ASSERT_EQ(potion->getUIState(), ReadyState);
        engine::Node* panel = potion->getInfoPanel();
        EXPECT_EQ(picture(panel->findChildByNameDepthFirst("Icon")), "StarPotion.png");
        EXPECT_EQ(textOf(panel->findChildByNameDepthFirst("Name")), "Star Potion");
        EXPECT_EQ(textOf(panel->findChildByNameDepthFirst("Info")),
                  LocalData::getInstance()->getItemInfo("StarPotion")["info"].GetString());
        if (std::string(c.way) == "back") {
            pressBack();
        } else {
            ASSERT_TRUE(press(c.way));
        }
        step(1.0f);
        const UiIntent* queued = manager->findUiItent();
        if (c.queued) {
            ASSERT_NE(queued, nullptr);
            EXPECT_EQ(queued->flag, LevelFlag);
            EXPECT_EQ(queued->param, "340");
            EXPECT_EQ(ui->getParent(), nullptr);
            // The queued start screen would otherwise still be found in a later round and pass for
            // that round's result.
            manager->removeUiItent(LevelFlag);
        } else {
            EXPECT_EQ(queued, nullptr);
            EXPECT_EQ(ui->getUIState(), ReadyState);
            EXPECT_EQ(topUI(), ui);
        }
        manager->removeAllUI(nullptr);
        stepFrames(1);
    }
}

// Whatever a closing screen hands back, only a level number is read as a level: an item's name or
// a number that is no level shows the school again.
TEST_F(MagicSchool, OnlyALevelNumberHandedBackQueuesTheStartScreen) {
    // A null level means that the school has to come back with nothing queued. 341 is the near
    // miss, one above the last level, while 12 is passed on unchanged.
    const struct {
        const char* param;
        const char* level;
    } cases[] = {{"StarPotion", nullptr}, {"0", nullptr}, {"341", nullptr}, {"-1", nullptr}, {"12", "12"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.param);
        MagicUI* ui = openSchool();
        ASSERT_NE(ui, nullptr);
        tapOn(part(ui, 0, "PotionInfo_0/Icon"));
        auto* potion = dynamic_cast<PotionInfoUI*>(topUI());
        ASSERT_NE(potion, nullptr);
        step(0.5f);
        // Rewrites the intent the closing screen hands back, then closes it by the normal exit, so
        // the school reads the altered parameter the way it reads a real result.
        UiIntent result = potion->getFromUiIntent();
        result.param = c.param;
        potion->setFromUiIntent(result);
        potion->onExitUI("exit");
        step(1.0f);
        const UiIntent* queued = manager->findUiItent();
        if (c.level) {
            ASSERT_NE(queued, nullptr);
            EXPECT_EQ(queued->param, c.level);
            EXPECT_EQ(ui->getParent(), nullptr);
            manager->removeUiItent(LevelFlag);
        } else {
            EXPECT_EQ(queued, nullptr);
            EXPECT_EQ(ui->getUIState(), ReadyState);
        }
        manager->removeAllUI(nullptr);
        stepFrames(1);
    }
}

TEST_F(MagicSchool, ThePotionButtonsOpenTheInfoOfTheirPotion) {
    MagicUI* ui = openSchool();
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(press("Potion_WitchPotion"));
    auto* potion = dynamic_cast<PotionInfoUI*>(topUI());
    ASSERT_NE(potion, nullptr);
    EXPECT_EQ(potion->getFromUiIntent().param, "WitchPotion");
}

TEST_F(MagicSchool, ALockedSchoolShowsTheLockAndNoButton) {
    // Set before the screen opens, so the school is built from the locked state and all four
    // buttons have to be hidden at once.
    storage->getMagicSchool()->state = StateLocked;
    MagicUI* ui = openSchool();
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(ui->getUIPanel()->findChildByNameDepthFirst("Locked")->isVisible());
    for (int s = 0; s < 4; ++s) EXPECT_FALSE(button(ui, s)->isVisible()) << s;
}

TEST_F(MagicSchool, SlotsWithoutAnEntryOrWithAShortFormulaShowWhatThereIs) {
    addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/ui_screens/fixtures/side_formulas");
    // The formulas are read again after the folder is added, since the ones loaded at boot would
    // otherwise stay in use.
    LocalData::getInstance()->initMagicSchool();
    // MagicArray now takes one star potion and IceBall three (the first under a number that is no
    // item); the second slot brews a name without a formula, and the fourth slot has no entry.
    zone::MagicSchool* school = storage->getMagicSchool();
    // Three entries for four panels: slot 3 has nothing behind it, and its panel has to be hidden
    // without reading past the end of the list.
    school->infos.assign(3, zone::MagicInfo());
    school->infos[0].name = "MagicArray";
    school->infos[1].name = "Nothing";
    school->infos[2].name = "GuardElf";
    setPotions(1, 0, 1, 1, 1);
    MagicUI* ui = openSchool();
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(part(ui, 0, "PotionInfo_0")->isVisible());
    EXPECT_FALSE(part(ui, 0, "PotionInfo_1")->isVisible());
    EXPECT_TRUE(button(ui, 0)->isBright());
    EXPECT_FALSE(part(ui, 1, "PotionInfo_0")->isVisible());
    EXPECT_FALSE(part(ui, 1, "PotionInfo_1")->isVisible());
    EXPECT_FALSE(button(ui, 1)->isBright());
    EXPECT_FALSE(ui->getMakePanel(3)->isVisible());

    tapOn(button(ui, 1));
    EXPECT_EQ(entry(1).state, StateUnset);
    tapOn(button(ui, 0));
    EXPECT_EQ(entry(0).state, StateRunning);
    EXPECT_EQ(amount(StarPotion), 0);

    // A school of three slots with IceBall's three ingredients: two are shown, and the one under a
    // number that is no item opens nothing.
    manager->removeAllUI(nullptr);
    stepFrames(1);
    // Changed while no school is open, so the next one is built with the new formula.
    school->infos[2].name = "IceBall";
    ui = openSchool();
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(part(ui, 2, "PotionInfo_1")->isVisible());
    tapOn(part(ui, 2, "PotionInfo_0/Icon"));
    EXPECT_EQ(topUI(), ui);
    EXPECT_EQ(ui->getUIState(), ReadyState);
}

// A formula without a brewing time (missing, or below a second) brews nothing: its "Make" is dimmed
// and a tap spends none of the potions, which a brew of no time would take for nothing.
TEST_F(MagicSchool, AFormulaWithoutABrewingTimeBrewsNothingAndSpendsNothing) {
    addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/ui_screens/fixtures/side_timeless");
    LocalData::getInstance()->initMagicSchool();
    // MagicArray has no "time", AddFive -600; IceBall, with the same potions, 600 s.
    MagicUI* ui = openSchool();
    ASSERT_NE(ui, nullptr);
    EXPECT_FALSE(button(ui, 0)->isBright());
    EXPECT_FALSE(button(ui, 1)->isBright());
    EXPECT_TRUE(button(ui, 2)->isBright());
    // The raw stored text is kept, so any change to the saved potion shows up, even if the amount
    // in memory looks right.
    const std::string onDiskBefore = onDisk("StarPotion");
    for (int s : {0, 1}) {
        SCOPED_TRACE(s);
        tapOn(button(ui, s));
        EXPECT_EQ(entry(s).state, StateUnset);
        EXPECT_EQ(amount(StarPotion), 5);
        EXPECT_EQ(amount(BirdPotion), 5);
        EXPECT_EQ(onDisk("StarPotion"), onDiskBefore);
        EXPECT_EQ(info(ui, s), text("Make"));
    }
    // Nor does the hub's hint count it as a brew to start.
    EXPECT_FALSE(storage->canMake("MagicArray", false));
    EXPECT_FALSE(storage->canMake("AddFive", false));
    tapOn(button(ui, 2));
    EXPECT_EQ(entry(2).state, StateRunning);
    // The brew with a time takes one star potion, 5 to 4. This shows that the potions were
    // sufficient and that the missing time alone held the other two back.
    EXPECT_EQ(amount(StarPotion), 4);
}

TEST_F(MagicSchool, WhileAGuideShowsTheFirstSlotBrewsForNothing) {
    // With no potions at all, a bright button can only come from the guide. Slot 1 stays dimmed,
    // so the free brew is limited to the first slot.
    setPotions(0, 0, 0, 0, 0);
    GuideManager::getInstance()->startGuide(&storage->getGuide(1));
    ASSERT_TRUE(GuideManager::getInstance()->isGuiding(-1));
    MagicUI* ui = openSchool();
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(button(ui, 0)->isBright());
    EXPECT_FALSE(button(ui, 1)->isBright());
    const int guideStep = storage->getGuide(1).step;
    tapOn(button(ui, 0));
    EXPECT_EQ(entry(0).state, StateRunning);
    // The amounts have to stay at 0: a free brew that still subtracted its cost would leave them
    // negative.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(amount(static_cast<ItemID>(StarPotion + i)), 0);
    EXPECT_EQ(storage->getGuide(1).step, guideStep + 1) << "the brew is the guide's step";
    // The guide manager is shared by the whole process, so a guide left running could reach into
    // the tests that follow.
    GuideManager::getInstance()->reset();
}

}  // namespace
}  // namespace quorvane::test
