// The tutorial guides and their overlay: the eight guides of the game's data walked from start
// to finish, the step machine's transitions, the touch gate, and broken guide data.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "data/json_tool.h"
#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/layout_loader.h"
#include "engine/scene.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "engine/text.h"
#include "engine/timeline.h"
#include "engine/ui_layout.h"
#include "engine/widget.h"
#include "game/emitter.h"
#include "game/game_manager.h"
#include "scene/guide_manager.h"
#include "scene/guide_ui.h"
#include "scene/scene_manager.h"
#include "scene/singleton_scene.h"
#include "tests/support/app_fixture.h"

namespace quorvane::test {
namespace {

// Guide states as the record and the save hold them, for example {"state":13,"step":2}. An armed
// guide can be started and stays at 13 while it runs; its last advance sets 10.
constexpr int kFinished = 10;
constexpr int kArmed = 13;

// Claims every touch below the overlay, as the game's screens would, and counts them.
class GameUnderneath : public engine::Layer {
public:
    // The layer is autoreleased, so it must be added to a parent soon after creation; SetUp does
    // so at once.
    static GameUnderneath* create() {
        auto* layer = new GameUnderneath();
        layer->init();
        layer->autorelease();
        layer->setTouchEnabled(true);
        return layer;
    }
    // Counting at the beginning of a touch gives one per tap. A tap that the overlay swallows does
    // not arrive here, so an unchanged count means the gate held.
    bool onTouchBegan(engine::Touch*, engine::Event*) override {
        ++touches;
        return true;
    }
    int touches = 0;
};

class Guides : public testsupport::AppFixture {
protected:
    // The order matters: the boot screen goes first, then the save fills the guide records, then
    // the finger's skeleton is loaded so that the overlay can build its finger, and last the touch
    // counter is put in place.
    void SetUp() override {
        AppFixture::SetUp();
        boot();
        // The boot screen would hand over to the title, whose panel takes every tap: it leaves
        // before it starts, and the save is loaded here.
        SceneManager::getInstance()->removeAllUI(nullptr);
        loadSaveState();
        engine::skeletal::Factory::getInstance()->loadSkeletonData("dragon/finger/finger_ske.json", "finger");
        stepFrames(1);
        game = GameUnderneath::create();
        // At z order 0 the layer lies beneath the overlay, which sits at 1006 and so gets each
        // touch first.
        scene()->addChild(game, 0);
        stepFrames(1);
    }

    GuideManager* guides() { return GuideManager::getInstance(); }
    GuideUI* overlay() { return guides()->getGuideUI(); }
    StorageData* storage() { return StorageData::getInstance(); }
    zone::Guide& record(int id) { return storage()->getGuide(id); }
    // The save as raw text, so that the tests compare what was written and not the record in
    // memory. Guide 2 is kept under "guide_2".
    std::string stored(int id) { return settings().getStringForKey("guide_" + std::to_string(id)); }
    std::string shownText() {
        engine::ui::Text* text = overlay() ? overlay()->getDialogText() : nullptr;
        return text ? text->getString() : std::string("<none>");
    }
    static std::string text(const std::string& key) { return LocalData::getInstance()->getText(key); }

    // Arms guide `id` for `level` with `steps` steps (0 keeps the data's) and starts it.
    bool start(int id, int level = 7, int steps = 0) {
        // A reference into the storage, so the changes below are what checkGuide reads. Resetting
        // state and step allows a guide to be started again, even one that has finished.
        zone::Guide& guide = record(id);
        guide.state = kArmed;
        guide.step = 0;
        guide.level = level;
        // The count includes the advance that finishes. With 5, steps 1 to 4 can be shown and the
        // advance to 5 ends the guide.
        if (steps > 0) guide.steps = steps;
        return guides()->checkGuide(level, id);
    }

    // Files of this test found before the game's own: relative path -> text.
    void useFiles(const std::vector<std::pair<std::string, std::string>>& files) {
        static int folders = 0;
        // The process id and the counter give each call a folder of its own, so neither a second
        // call nor a test process running alongside mixes its files with these.
        const std::string root = engine::FileUtils::getInstance().getWritablePath() + "guide-fixture-" +
                                 std::to_string(::getpid()) + "-" + std::to_string(++folders) + "/";
        for (const auto& file : files) {
            const std::string path = root + file.first;
            std::string dir = path.substr(0, path.rfind('/'));
            std::string made;
            // Creates the parents one level at a time, starting behind the leading slash. For
            // "/tmp/a" it makes "/tmp", then finds no further slash, so substr takes the whole
            // path and makes "/tmp/a" before the loop ends. A folder that already exists just
            // makes mkdir fail, which does no harm.
            for (size_t at = 0; at != std::string::npos;) {
                at = dir.find('/', at + 1);
                made = dir.substr(0, at);
                ::mkdir(made.c_str(), 0755);
            }
            // The stream is a temporary, so the file is closed and complete at the end of this
            // statement, before the folder joins the search.
            std::ofstream(path) << file.second;
        }
        addAssetFolder(root);
    }
    // Replaces only the guide data; dialogs, texts and the finger still come from the game's own
    // files.
    void useDoc(const std::string& json) { useFiles({{"data/guide.json", json}}); }

    void tapAt(float x, float y) { tap(engine::Vec2(x, y)); }

    GameUnderneath* game = nullptr;
};

// --- the game's eight guides ---------------------------------------------------------------------

TEST_F(Guides, EveryGuideIsShownSteppedFinishedAndSaved) {
    // The document is read separately from the guide manager, to tell which steps hide and which
    // text each of the others should show.
    rapidjson::Document doc;
    ASSERT_TRUE(JsonTool::loadJson("data/guide.json", doc));
    for (int id = 0; id < StorageData::kGuideCount; ++id) {
        zone::Guide& guide = record(id);
        SCOPED_TRACE(guide.key);
        // The count comes from the record and start() leaves it alone, so each guide runs at its
        // real length.
        const int steps = guide.steps;
        ASSERT_TRUE(start(id, guide.level));
        GuideUI* ui = overlay();
        ASSERT_NE(ui, nullptr);
        EXPECT_EQ(ui->getParent(), scene());
        EXPECT_EQ(ui->getLocalZOrder(), 1006);
        // The overlay hangs on the scene itself and must not be on the UI stack, where it would
        // count as the top screen.
        for (BaseUI* stacked : scene()->getUIStack()) EXPECT_NE(stacked, ui);
        const rapidjson::Value& member = doc[guide.key.c_str()];
        int hides = 0;
        int expectedHides = 0;
        for (int s = 1; s < steps; ++s) {
            SCOPED_TRACE(s);
            // Half a second is 30 frames, enough for the old dialog to leave (12 frames for
            // "CatIn") and the next to arrive (18 for "CatOut").
            step(0.5f);
            EXPECT_EQ(guide.step, s);
            EXPECT_EQ(ui->getState(), GuideUI::kWaiting);
            const rapidjson::Value& shown = member[("step_" + std::to_string(s)).c_str()];
            if (JsonTool::GetBool(shown, "hide", false)) {
                // A hiding step is not saved: the stored step is the one shown before it.
                EXPECT_EQ(stored(id), "{\"state\":13,\"step\":" + std::to_string(s - 1) + "}");
                EXPECT_FALSE(ui->isVisible());
                // With -1 the question is whether a guide is showing at present; with an id it is
                // whether that guide is running, which stays true through a hidden step.
                EXPECT_FALSE(guides()->isGuiding(-1));
                EXPECT_TRUE(guides()->isGuiding(id));
                ++expectedHides;
            } else {
                EXPECT_EQ(stored(id), "{\"state\":13,\"step\":" + std::to_string(s) + "}");
                EXPECT_TRUE(ui->isVisible());
                EXPECT_TRUE(guides()->isGuiding(-1));
                EXPECT_EQ(shownText(), text(shown["dialog"]["text"].GetString()));
            }
            // As a step, -1 matches whichever one is current, while a number has to equal it.
            EXPECT_TRUE(guides()->clickGuide(id, -1));
            EXPECT_TRUE(guides()->clickGuide(id, s));
            // The callback is passed on every advance, but should run only when the step it leads
            // to hides the overlay. The counter lives outside this loop because the call comes
            // later, when the dialog has left during the next wait.
            guides()->onStep([&hides] { ++hides; });
        }
        // The advance from the last shown step only begins the dialog's exit; the guide is
        // finished once that clip has ended.
        step(0.5f);
        EXPECT_EQ(guide.state, kFinished);
        EXPECT_EQ(stored(id), "{\"state\":10,\"step\":" + std::to_string(steps) + "}");
        EXPECT_FALSE(ui->isVisible());
        EXPECT_FALSE(guides()->isGuiding(-1));
        EXPECT_FALSE(guides()->isGuiding(id));
        EXPECT_EQ(guides()->getGuide(), nullptr);
        // Equal counts mean that the ordinary advances and the finishing one did not run their
        // callbacks.
        EXPECT_EQ(hides, expectedHides);
    }
}

// Every member has exactly the shown steps of its record; every shown step has a dialog whose
// clips and text exist and a finger whose animation exists; every node target names nodes of
// its layout. Layouts of screens not built yet are named here so they are checked once they come.
TEST_F(Guides, TheDataFitsTheRecordsTheDialogTheFingerAndTheLayouts) {
    const std::set<std::string> layoutsToCome = {"GameUI", "LevelUI", "FarmUI", "FlowerRoomUI"};
    rapidjson::Document doc;
    ASSERT_TRUE(JsonTool::loadJson("data/guide.json", doc));
    ASSERT_TRUE(doc.IsObject());
    EXPECT_EQ(doc.MemberCount(), static_cast<rapidjson::SizeType>(StorageData::kGuideCount));
    engine::Timeline* dialogClips = engine::LayoutLoader::loadTimeline(GuideUI::kDialogFile);
    ASSERT_NE(dialogClips, nullptr);
    // Takes a reference of its own because the clips are consulted throughout the long loop below,
    // while many other layouts are loaded. The release at the end gives it back, and the finger is
    // held the same way.
    dialogClips->retain();
    engine::Timeline* markClips = engine::LayoutLoader::loadTimeline(GuideUI::kMarkFile);
    ASSERT_NE(markClips, nullptr);
    EXPECT_TRUE(markClips->hasClip("show"));
    EXPECT_TRUE(markClips->hasClip("hide"));
    engine::skeletal::ArmatureDisplay* finger = engine::skeletal::Factory::getInstance()->buildArmatureDisplay("Finger");
    ASSERT_NE(finger, nullptr);
    finger->retain();
    for (int id = 0; id < StorageData::kGuideCount; ++id) {
        const zone::Guide& guide = record(id);
        SCOPED_TRACE(guide.key);
        ASSERT_TRUE(doc.HasMember(guide.key.c_str()));
        const rapidjson::Value& member = doc[guide.key.c_str()];
        ASSERT_TRUE(member.IsObject());
        // The finishing step number has no data: a record with 5 steps needs exactly "step_1" to
        // "step_4". One member more or less would mean a step that is not reached or one with
        // nothing to show.
        EXPECT_EQ(member.MemberCount(), static_cast<rapidjson::SizeType>(guide.steps - 1));
        for (int s = 1; s < guide.steps; ++s) {
            SCOPED_TRACE(s);
            const std::string name = "step_" + std::to_string(s);
            ASSERT_TRUE(member.HasMember(name.c_str()));
            const rapidjson::Value& shown = member[name.c_str()];
            // A hiding step needs neither dialog nor finger, so there is nothing further to check.
            if (JsonTool::GetBool(shown, "hide", false)) continue;
            ASSERT_TRUE(shown.HasMember("dialog") && shown["dialog"].IsObject());
            const rapidjson::Value& dialog = shown["dialog"];
            // The value is a prefix for two clips. "Cat" stands for "CatOut", which brings the
            // dialog in, and "CatIn", which takes it away.
            const std::string ani = JsonTool::GetString(dialog, "ani", "");
            EXPECT_TRUE(dialogClips->hasClip(ani + "Out")) << ani;
            EXPECT_TRUE(dialogClips->hasClip(ani + "In")) << ani;
            const std::string key = JsonTool::GetString(dialog, "text", "");
            // The key is looked up in each language's own file, so a text left untranslated is
            // reported with its language.
            for (const char* language : {"en", "de"}) {
                rapidjson::Document texts;
                ASSERT_TRUE(JsonTool::loadJson(std::string("data/") + language + "/ui.json", texts));
                EXPECT_TRUE(texts.HasMember(key.c_str())) << language << " " << key;
            }
            if (!shown.HasMember("finger")) continue;
            const rapidjson::Value& hand = shown["finger"];
            // play() hands back null for an animation the armature does not have, which catches a
            // misspelt "idle".
            EXPECT_NE(finger->getAnimation()->play(JsonTool::GetString(hand, "idle", ""), 0), nullptr);
            const rapidjson::Value& pos = hand["pos"];
            // Other position types are plain coordinates or cells and name no node.
            if (JsonTool::GetString(pos, "type", "") != "node") continue;
            const rapidjson::Value& target = pos["target"];
            ASSERT_TRUE(target.IsArray() && target.Size() >= 1);
            if (target.Size() == 1) {
                // A button of the home place, whichever that is: both places have it.
                for (const char* home : {"ui/FarmUI.csb", "ui/MapUI.csb"}) {
                    engine::Node* place = engine::LayoutLoader::load(home);
                    ASSERT_NE(place, nullptr) << home;
                    EXPECT_NE(place->findChildByNameDepthFirst(target[0].GetString()), nullptr) << home;
                }
                continue;
            }
            // In a longer target the first name is the layout and the rest is a path into it.
            const std::string layout = target[0].GetString();
            std::string file = "ui/" + layout + ".csb";
            // Index of the first name to look up inside the loaded file. It becomes 2 for the
            // launcher, because there the first two names together choose the file.
            rapidjson::SizeType first = 1;
            if (layout == "GameUI" && std::string(target[1].GetString()) == "BubbleEmitter") {
                // The launcher is the board's, built from its own layout.
                file = Emitter::kLayout;
                first = 2;
            }
            if (!engine::FileUtils::getInstance().isFileExist(file)) {
                // A layout file that does not exist is accepted only if it is listed above, so a
                // misspelt layout name still fails.
                EXPECT_TRUE(layoutsToCome.count(layout)) << layout;
                continue;
            }
            engine::Node* node = engine::LayoutLoader::load(file);
            ASSERT_NE(node, nullptr) << file;
            // Each name is searched beneath the node found before it. The check does not end the
            // test, so the loop condition stops at the first name not found instead of searching
            // from null.
            for (rapidjson::SizeType i = first; node && i < target.Size(); ++i) {
                node = node->findChildByNameDepthFirst(target[i].GetString());
                EXPECT_NE(node, nullptr) << target[i].GetString();
            }
        }
    }
    finger->release();
    dialogClips->release();
}

// --- the step machine ----------------------------------------------------------------------------

const char* const kTwoDialogs = R"({"Aim": {
  "step_1": {"finger": {"pos": {"type": "center", "x": 0, "y": -200}, "idle": "click", "scale": 1.5,
                        "time_scale": 0.5},
             "mark": {"x": 30, "y": 40, "scale": 0.5},
             "dialog": {"pos": {"type": "center", "x": 0, "y": 300}, "ani": "Cat", "text": "GuideAim1"},
             "opera_area": {"type": "none"}},
  "step_2": {"mark": {"x": 10, "y": 20},
             "dialog": {"ani": "Tip", "text": "GuideAim3"}, "opera_area": {"type": "none"}},
  "step_3": {"hide": true}
}})";

TEST_F(Guides, StepsChangeDialogsFingerAndMarkInOrder) {
    // The data holds three steps while the record is given five, so step 4 is one without data and
    // the fifth advance ends the guide.
    useDoc(kTwoDialogs);
    ASSERT_TRUE(start(2, 7, 5));
    GuideUI* ui = overlay();
    // Offsets of the "center" type count from the middle of the visible area, so the expected
    // positions are worked out from its size and hold for any window.
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const engine::Vec2 centre(visible.width / 2, visible.height / 2);
    // Step 1 on its way in: the finger 200 below the centre, the text set at once.
    EXPECT_EQ(ui->getState(), GuideUI::kShowing);
    EXPECT_EQ(shownText(), text("GuideAim1"));
    ASSERT_NE(ui->getFinger(), nullptr);
    EXPECT_TRUE(ui->getFinger()->isVisible());
    EXPECT_FLOAT_EQ(ui->getFinger()->getPosition().x, centre.x);
    EXPECT_FLOAT_EQ(ui->getFinger()->getPosition().y, centre.y - 200);
    EXPECT_FLOAT_EQ(ui->getFinger()->getScale(), 1.5f);
    EXPECT_FLOAT_EQ(ui->getFinger()->getAnimation()->getTimeScale(), 0.5f);
    EXPECT_EQ(ui->getFinger()->getAnimation()->getLastAnimationName(), "click");
    EXPECT_FLOAT_EQ(ui->getMark()->getPosition().x, centre.x + 30);  // the base, not the finger's offsets
    EXPECT_FLOAT_EQ(ui->getMark()->getPosition().y, centre.y + 40);
    EXPECT_FLOAT_EQ(ui->getDialog()->getPosition().y, centre.y + 300);
    // The finger fades in over 0.1 s.
    stepFrames(3);
    EXPECT_GT(ui->getFinger()->getOpacity(), 0);
    EXPECT_LT(ui->getFinger()->getOpacity(), 255);
    // An advance while the dialog comes in changes nothing, not even the step.
    guides()->onStep(nullptr);
    EXPECT_EQ(record(2).step, 1);
    step(0.3f);  // "CatOut": 18 frames
    EXPECT_EQ(ui->getState(), GuideUI::kWaiting);
    EXPECT_EQ(ui->getFinger()->getOpacity(), 255);

    // Step 2: "CatIn" first, the new text only once it has ended, then "TipOut".
    guides()->onStep(nullptr);
    // The record moves on at once, while the screen follows only as the clips end. Code that asks
    // for the step therefore gets the new number during the change.
    EXPECT_EQ(record(2).step, 2);
    EXPECT_EQ(ui->getDialogClip(), "Tip");
    EXPECT_FALSE(ui->getFinger()->isVisible());
    // One frame short of the 12 that "CatIn" lasts, so the old text must still be there; it would
    // be seen changing if it were replaced any earlier.
    stepFrames(11);
    EXPECT_EQ(shownText(), text("GuideAim1"));
    stepFrames(1);  // 12 frames: "CatIn" has ended
    EXPECT_EQ(shownText(), text("GuideAim3"));
    EXPECT_EQ(ui->getState(), GuideUI::kShowing);
    EXPECT_FLOAT_EQ(ui->getMark()->getPosition().x, 10);  // no finger: the base is the origin
    EXPECT_FLOAT_EQ(ui->getMark()->getPosition().y, 20);
    EXPECT_FALSE(ui->getFinger()->isVisible());
    EXPECT_FLOAT_EQ(ui->getDialog()->getPosition().x, 0);  // no "pos": the origin
    step(0.3f);
    EXPECT_EQ(ui->getState(), GuideUI::kWaiting);

    // Step 3 hides: the dialog leaves, the overlay hides, then the callback runs.
    int called = 0;
    guides()->onStep([&called] { ++called; });
    EXPECT_TRUE(ui->isVisible());
    EXPECT_EQ(called, 0);
    // 0.2 s are the 12 frames of the leaving clip. The overlay hides and the callback runs only at
    // its end, so the caller does not act under a dialog that is still visible.
    step(0.2f);
    EXPECT_FALSE(ui->isVisible());
    EXPECT_EQ(called, 1);
    EXPECT_EQ(ui->getDialogClip(), "");
    EXPECT_TRUE(guides()->isGuiding(2));
    EXPECT_FALSE(guides()->isGuiding(-1));
    tapAt(400, 700);
    EXPECT_EQ(game->touches, 1) << "the hidden overlay takes no touch";

    // Step 4 is missing: the overlay keeps out of the way; the fifth advance finishes.
    guides()->onStep(nullptr);
    EXPECT_FALSE(ui->isVisible());
    tapAt(400, 700);
    EXPECT_EQ(game->touches, 2);
    guides()->onStep(nullptr);
    EXPECT_EQ(record(2).state, kFinished);
    // The save holds the step count of the record, 5, although the data describes only three
    // steps.
    EXPECT_EQ(stored(2), "{\"state\":10,\"step\":5}");
}

TEST_F(Guides, TheLastAdvanceTakesTheDialogAwayBeforeFinishing) {
    useDoc(kTwoDialogs);
    // With a count of 2 there is a single shown step, so the next advance is already the last one.
    ASSERT_TRUE(start(2, 7, 2));
    step(0.5f);
    guides()->onStep(nullptr);
    EXPECT_EQ(record(2).state, kArmed) << "finished when the dialog's exit clip ends";
    EXPECT_TRUE(overlay()->isVisible());
    step(0.2f);
    EXPECT_EQ(record(2).state, kFinished);
    EXPECT_FALSE(overlay()->isVisible());
    EXPECT_EQ(overlay()->getState(), GuideUI::kIdle);
}

// --- the touch gate ------------------------------------------------------------------------------

TEST_F(Guides, TheGateLetsThroughByArea) {
    useDoc(R"({"Aim": {
      "step_1": {"dialog": {"ani": "Cat", "text": "GuideAim1"}, "opera_area": {"type": "grid2d", "g2d_x": 5, "g2d_y": 10}},
      "step_2": {"dialog": {"ani": "Cat", "text": "GuideAim1"}, "opera_area": {"type": "scene"}},
      "step_3": {"dialog": {"ani": "Cat", "text": "GuideAim1"}, "opera_area": {"type": "none"}},
      "step_4": {"dialog": {"ani": "Cat", "text": "GuideAim1"}},
      "step_5": {"dialog": {"ani": "Cat", "text": "GuideAim1"}, "opera_area": {"type": "sideways"}}
    }})");
    // Seven steps keep the guide running through the five described here, so none of the advances
    // below can finish it and open the gate by accident.
    ASSERT_TRUE(start(2, 7, 7));
    // On its way in, every touch is the overlay's.
    tapAt(10, 10);
    EXPECT_EQ(game->touches, 0);
    step(0.5f);
    // The area reaches about 100 to each side of the cell's centre: 99 passes and 101 does not. It
    // is a square and not a circle, since the tap at 50 across and 99.5 down passes although it
    // lies some 111 away from the centre.
    const engine::Vec2 cell = GameManager::getInstance()->convertToPosition(5, 10, true);
    tapAt(cell.x + 99, cell.y);
    EXPECT_EQ(game->touches, 1);
    tapAt(cell.x + 101, cell.y);
    EXPECT_EQ(game->touches, 1);
    tapAt(cell.x - 50, cell.y - 99.5f);
    EXPECT_EQ(game->touches, 2);
    guides()->onStep(nullptr);
    step(0.5f);
    // "scene": the first touch anywhere advances the guide and reaches the game.
    tapAt(700, 100);
    EXPECT_EQ(game->touches, 3);
    // The tap itself moved the guide from step 2 to 3; the test made no call to onStep for it.
    EXPECT_EQ(record(2).step, 3);
    step(0.5f);
    tapAt(5, 5);
    EXPECT_EQ(game->touches, 4) << "\"none\" lets everything through";
    guides()->onStep(nullptr);
    step(0.5f);
    // Step 4 names no area. It differs from "none": leaving the area out locks the game, while
    // "none" has to be written to open it.
    tapAt(5, 5);
    EXPECT_EQ(game->touches, 4) << "no area swallows";
    guides()->onStep(nullptr);
    step(0.5f);
    tapAt(5, 5);
    EXPECT_EQ(game->touches, 4) << "an unknown area swallows";
}

TEST_F(Guides, ANodeAreaLetsThroughOnlyInsideItsNode) {
    // The target lives in the game layer and is found by its name alone, as a button on a real
    // screen would be.
    engine::ui::Layout* button = engine::ui::Layout::create();
    button->setName("TargetBtn");
    button->setContentSize(engine::Size(100, 60));
    button->setPosition(engine::Vec2(200, 300));
    game->addChild(button);
    useDoc(R"({"Aim": {
      "step_1": {"finger": {"pos": {"type": "node", "target": ["TargetBtn"], "x": 5}, "idle": "click"},
                 "dialog": {"ani": "Cat", "text": "GuideAim1"}, "opera_area": {"type": "node"}},
      "step_2": {"finger": {"pos": {"type": "node", "target": ["NoSuchBtn"]}, "idle": "click"},
                 "dialog": {"ani": "Cat", "text": "GuideAim1"}, "opera_area": {"type": "node"}}
    }})");
    ASSERT_TRUE(start(2, 7, 3));
    step(0.5f);
    EXPECT_EQ(guides()->getOperaNode(), button);
    // The node's x of 200 plus the offset of 5 from the data. No "y" is given, so the height stays
    // at 300.
    EXPECT_FLOAT_EQ(overlay()->getFinger()->getPosition().x, 205);
    EXPECT_FLOAT_EQ(overlay()->getFinger()->getPosition().y, 300);
    tapAt(250, 330);
    EXPECT_EQ(game->touches, 1);
    // The node is 100 wide and starts at 200, so 310 lies outside it and the overlay keeps the
    // touch.
    tapAt(310, 330);
    EXPECT_EQ(game->touches, 1);
    // A target that is not on the screen points at the origin and does not lock the game.
    guides()->onStep(nullptr);
    step(0.5f);
    EXPECT_EQ(guides()->getOperaNode(), nullptr);
    EXPECT_FLOAT_EQ(overlay()->getFinger()->getPosition().x, 0);
    // Without a node there is no area to hold the player to, so a tap anywhere reaches the game.
    // Swallowing it would leave the player stuck, as nothing on the screen could be pressed.
    tapAt(600, 1000);
    EXPECT_EQ(game->touches, 2);
}

// --- the controller's questions ------------------------------------------------------------------

TEST_F(Guides, QuestionsAboutTheRunningGuide) {
    // With no guide running the questions must answer no, or -1 for an id, without needing an
    // overlay first.
    EXPECT_FALSE(guides()->isGuiding(-1));
    EXPECT_FALSE(guides()->clickGuide(-1, -1));
    EXPECT_EQ(guides()->getPropGuideID(), -1);
    ASSERT_TRUE(start(2, 5));
    for (int s = 1; s <= 3; ++s) {
        SCOPED_TRACE(s);
        step(0.5f);
        EXPECT_TRUE(guides()->clickGuide(2, -1));
        // Unlike isGuiding, clickGuide does not take -1 to mean any guide: the first argument has
        // to be the running one.
        EXPECT_FALSE(guides()->clickGuide(-1, -1));
        EXPECT_FALSE(guides()->clickGuide(1, -1));
        // Asked at steps 1, 2 and 3, this is true only at the second.
        EXPECT_EQ(guides()->clickGuide(2, 2), s == 2);
        guides()->onStep(nullptr);
    }
    ASSERT_TRUE(start(4, 15));
    EXPECT_EQ(guides()->getPropGuideID(), 8);
    // The question needs the right item and the right step together: FireBall fits guide 4 at step
    // 1, but neither another step nor another item does.
    EXPECT_TRUE(guides()->clickPropGuide(FireBall, 1));
    EXPECT_FALSE(guides()->clickPropGuide(FireBall, 2));
    EXPECT_FALSE(guides()->clickPropGuide(RainbowBall, 1));
    EXPECT_FALSE(guides()->clickPropGuide(AddFive, 1));
    EXPECT_TRUE(guides()->isPropGuide(FireBall, 15));
    EXPECT_FALSE(guides()->isPropGuide(FireBall, 16));
    EXPECT_FALSE(guides()->isPropGuide(Gold, 15));
    // Guide 3 is only armed here and not started, while guide 4 is still running. isPropGuide
    // therefore goes by the record's state and level, not by the guide on the screen.
    record(3).state = kArmed;
    record(3).level = 8;
    EXPECT_TRUE(guides()->isPropGuide(RainbowBall, 8));
    ASSERT_TRUE(start(6, 5));
    // Guide 6 is not about a prop, so the id falls back to -1 although a guide is running.
    EXPECT_EQ(guides()->getPropGuideID(), -1);
}

TEST_F(Guides, StartingAnotherGuideSendsTheUnfinishedOneBackToItsStart) {
    ASSERT_TRUE(start(2, 5));
    step(0.5f);
    guides()->onStep(nullptr);
    step(0.5f);
    EXPECT_EQ(record(2).step, 2);
    // Guide 6 starts while guide 2's step is still coming in.
    guides()->onStep(nullptr);
    ASSERT_TRUE(start(6, 5));
    // Back to step 0 but still armed, and saved that way, so the guide is shown from its beginning
    // next time instead of resuming halfway.
    EXPECT_EQ(record(2).step, 0);
    EXPECT_EQ(stored(2), "{\"state\":13,\"step\":0}");
    EXPECT_EQ(record(6).step, 1);
    EXPECT_EQ(guides()->getGuide(), &record(6));
    // The overlay was in the middle of guide 2's change when it was taken over. It has to settle
    // on guide 6's step, with no leftover clip holding it up.
    step(0.5f);
    EXPECT_EQ(overlay()->getState(), GuideUI::kWaiting);
}

TEST_F(Guides, CheckGuideFindsTheLevelsGuideOrAnArmedOne) {
    record(2).state = kArmed;
    record(2).level = 5;
    // Either argument may be -1. With no id the guide is searched by level, so 4 finds nothing and
    // 5 finds guide 2; with no level, as further down, the id alone is checked and the guide only
    // has to be armed.
    EXPECT_FALSE(guides()->checkGuide(4, -1));
    EXPECT_TRUE(guides()->checkGuide(5, -1));
    EXPECT_EQ(guides()->getGuide(), &record(2));
    EXPECT_TRUE(overlay()->isVisible());
    EXPECT_EQ(record(2).step, 1);
    record(7).state = 12;  // locked
    // Naming a guide by its id does not get round its state: at 12 it is refused, and the same
    // call succeeds once it is armed.
    EXPECT_FALSE(guides()->checkGuide(-1, 7));
    record(7).state = kArmed;
    EXPECT_TRUE(guides()->checkGuide(-1, 7));
    EXPECT_EQ(guides()->getGuide(), &record(7));
}

// --- broken guide data ---------------------------------------------------------------------------

TEST_F(Guides, BrokenGuideDataNeverLeavesAGateOverTheGame) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        bool finishes;  // at start; otherwise the overlay stands aside or waits
    };
    const std::vector<Case> cases = {
        {"no document", {{"data/guide.json", "{not json"}}, true},
        {"no member", {{"data/guide.json", R"({"Swap": {}})"}}, true},
        {"member of another type", {{"data/guide.json", R"({"Aim": [1, 2]})"}}, true},
        {"no step", {{"data/guide.json", R"({"Aim": {"step_2": {}}})"}}, false},
        {"step of another type", {{"data/guide.json", R"({"Aim": {"step_1": "show"}})"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the app afresh for each row, so guide data, records and overlay of the previous
        // row cannot decide this one.
        TearDown();
        SetUp();
        useFiles(c.files);
        // Read after the restart, because SetUp puts a new layer in place of the old one.
        const int before = game->touches;
        ASSERT_TRUE(start(2, 5, 4));
        step(0.5f);
        // Without a usable document or member there is nothing to walk, so the guide finishes at
        // once. If only the step is unusable the guide keeps running out of sight, so that later
        // steps can still be shown.
        if (c.finishes) {
            EXPECT_EQ(record(2).state, kFinished);
            EXPECT_EQ(guides()->getGuide(), nullptr);
        } else {
            EXPECT_EQ(record(2).state, kArmed);
            EXPECT_TRUE(guides()->isGuiding(2));
        }
        EXPECT_FALSE(overlay()->isVisible());
        // The point of every row: whichever way the data is broken, this tap must arrive at the
        // game.
        tapAt(400, 700);
        EXPECT_EQ(game->touches, before + 1);
    }
}

TEST_F(Guides, MistypedMembersAreIgnoredAndAStepWithoutADialogWaits) {
    useDoc(R"({"Aim": {
      "step_1": {"finger": "here", "mark": 3, "dialog": [1], "hide": "yes", "opera_area": {"type": "none"}},
      "step_2": {"finger": {"pos": {"type": "grid2d", "g2d_x": "a"}, "idle": 5, "scale": "big"},
                 "dialog": {"pos": "center", "ani": 7, "text": {"k": 1}}, "opera_area": {"type": 3}}
    }})");
    ASSERT_TRUE(start(2, 5, 3));
    // Step 1: no finger, mark or dialog of the right type: it waits and lets the game be touched.
    EXPECT_EQ(overlay()->getState(), GuideUI::kWaiting);
    EXPECT_TRUE(overlay()->isVisible());
    EXPECT_FALSE(overlay()->getDialog()->isVisible());
    tapAt(400, 700);
    EXPECT_EQ(game->touches, 1);
    guides()->onStep(nullptr);
    step(0.5f);
    EXPECT_EQ(overlay()->getState(), GuideUI::kWaiting);
    // Values of the wrong type fall back to defaults: "big" becomes a scale of 1 and the object
    // given as text becomes an empty string. The step still reaches its waiting state.
    EXPECT_FLOAT_EQ(overlay()->getFinger()->getScale(), 1.0f);
    EXPECT_EQ(shownText(), "");
    tapAt(400, 700);
    EXPECT_EQ(game->touches, 1) << "an area type that is no text swallows";
}

TEST_F(Guides, ADialogWithoutATextAndNoFingerDataStillRunTheGuide) {
    // Discards the skeleton that SetUp loaded, so the overlay is built without a finger although
    // step 1 asks for one.
    engine::skeletal::Factory::destroyInstance();  // no finger armature loaded
    // This dialog has clips for "Cat" but no text node, and none for the "Tip" that step 2 names.
    // The guide still has to get through both steps and finish.
    useFiles({{"prefabs/GuideDialog.csb",
               R"({"clips": [{"name": "CatOut", "start": 0, "end": 6}, {"name": "CatIn", "start": 6, "end": 12}],
                   "root": {"kind": "Node", "name": "GuideDialog"}})"},
              {"data/guide.json", kTwoDialogs}});
    ASSERT_TRUE(start(2, 5, 3));
    EXPECT_EQ(overlay()->getFinger(), nullptr);
    EXPECT_EQ(overlay()->getDialogText(), nullptr);
    step(0.5f);
    EXPECT_EQ(overlay()->getState(), GuideUI::kWaiting);
    guides()->onStep(nullptr);
    step(0.5f);
    guides()->onStep(nullptr);
    step(0.5f);
    EXPECT_EQ(record(2).state, kFinished);
}

TEST_F(Guides, ResetLeavesNoGuideWithoutSaving) {
    ASSERT_TRUE(start(2, 5));
    step(0.5f);
    // Taken after the first step was saved, so a reset that wrote to the save would show as a
    // difference.
    const std::string before = stored(2);
    guides()->reset();
    EXPECT_EQ(guides()->getGuide(), nullptr);
    EXPECT_FALSE(overlay()->isVisible());
    EXPECT_EQ(stored(2), before);
    // With no guide left, advancing and finishing must both do nothing; in particular they must
    // not mark the dropped guide as finished in the save.
    guides()->onStep(nullptr);
    guides()->finishGuide();
    EXPECT_EQ(stored(2), before);
}

}  // namespace
}  // namespace quorvane::test
