/*
 * Checks how layout files become node trees and how their clips animate those trees, using layouts
 * shipped with the tests and layouts written on the spot. LayoutLoader::load builds the nodes,
 * while LayoutLoader::loadTimeline reads the clips of a file on its own, so a test brings the two
 * together. It adds the tree to scene_, plays a clip by name, runs the timeline as an action on
 * the tree's root and then steps frames. A refused file gives a null pointer and leaves its reason
 * in LayoutLoader::lastError(), which is read before the next load can replace it.
 */
#include "engine/layout_loader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/check_box.h"
#include "engine/image_view.h"
#include "engine/list_view.h"
#include "engine/loading_bar.h"
#include "engine/particle_system.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"
#include "engine/text.h"
#include "engine/timeline.h"
#include "platform_fixture.h"

namespace enginetest {
namespace {

using engine::LayoutLoader;
using engine::Node;
using engine::Timeline;

class LayoutTest : public PlatformTest {
protected:
    void SetUp() override {
        // The base SetUp has to run first, because the next line already goes through director_.
        PlatformTest::SetUp();
        director_->getSpriteFrameCache()->addSpriteFramesWithFile("sheets/icons.plist");
    }

    // Uses EXPECT_NE because gtest's fatal assertions work only in functions that return void. A
    // failed load is therefore recorded and the null pointer still returned, so callers assert on
    // the result before they touch it.
    Node* loadScreen() {
        Node* root = LayoutLoader::load("ui/Screen.csb");
        EXPECT_NE(root, nullptr) << LayoutLoader::lastError();
        return root;
    }

    // Searches level by level, so of two nodes with the same name the one nearer the root is
    // found. The root is dereferenced unchecked and must not be null.
    static Node* find(Node* root, const std::string& name) { return root->findChildByNameBreadthFirst(name); }

    // Puts a layout into the writable directory and returns its full path, which load and
    // loadTimeline accept like the path of a shipped file. A failed write marks the test as failed
    // but does not end it.
    std::string writeLayout(const std::string& name, const std::string& text) {
        const std::string path = engine::FileUtils::getInstance().getWritablePath() + name;
        EXPECT_TRUE(engine::FileUtils::getInstance().writeStringToFile(text, path));
        return path;
    }
};

// One load of the screen serves all the checks. Each node is looked up by name and cast to the
// type its kind should produce.
TEST_F(LayoutTest, BuildsEveryKindWithItsProperties) {
    Node* root = loadScreen();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "ScreenRoot");

    // The cast gives null both when the name is not found and when the node has another type, so
    // the one assertion covers both and guards the calls after it. The same pattern repeats for
    // the nodes below.
    auto* info = dynamic_cast<engine::ui::Layout*>(find(root, "InfoPanel"));
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->isClippingEnabled());
    EXPECT_EQ(info->getContentSize(), engine::Size(600, 400));
    EXPECT_EQ(info->getPosition(), engine::Vec2(105, 520));

    auto* button = dynamic_cast<engine::ui::Button*>(find(root, "ConfirmBtn"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTitle(), "OK");
    EXPECT_EQ(button->getNormalPicture().name(), "res/button.png");
    EXPECT_EQ(button->getContentSize(), engine::Size(120, 60)) << "takes the picture's size when the file gives none";
    EXPECT_TRUE(button->isTouchEnabled());

    auto* text = dynamic_cast<engine::ui::Text*>(find(root, "Title_ML"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Hello");
    EXPECT_FLOAT_EQ(text->getFontSize(), 30.0f);

    auto* font = dynamic_cast<engine::ui::TextBMFont*>(find(root, "Score"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getString(), "12");
    EXPECT_EQ(font->getFontFile(), "") << "a missing font file is not taken";

    auto* bar = dynamic_cast<engine::ui::LoadingBar*>(find(root, "ScoreBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getPercent(), 40.0f);
    EXPECT_EQ(bar->getDirection(), engine::ui::LoadingBar::Direction::Right);

    auto* box = dynamic_cast<engine::ui::CheckBox*>(find(root, "Guide"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isSelected());

    auto* field = dynamic_cast<engine::ui::TextField*>(find(root, "Text"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getString(), "12");
    EXPECT_EQ(field->getPlaceholder(), "level");

    auto* heart = dynamic_cast<engine::ui::ImageView*>(find(root, "HeartIcon"));
    ASSERT_NE(heart, nullptr);
    EXPECT_EQ(heart->getPictureName(), "Heart.png");
    EXPECT_EQ(heart->getContentSize(), engine::Size(50, 50));
    EXPECT_TRUE(heart->isTouchEnabled());

    EXPECT_NE(dynamic_cast<engine::ParticleSystem*>(find(root, "Sparks")), nullptr);
    EXPECT_NE(dynamic_cast<engine::ui::ListView*>(find(root, "MenuListView")), nullptr);

    auto* scroll = dynamic_cast<engine::ui::ScrollView*>(find(root, "MapScrollView"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getInnerContainerSize(), engine::Size(400, 2000));
    EXPECT_EQ(scroll->getLocalZOrder(), -2);
    // The search starts at the scroll view, not at the root, and still finds the node although it
    // sits one level further down, inside the inner container.
    Node* head = find(scroll, "HeadIconNode");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->getParent(), scroll->getInnerContainer()) << "a scroll view's children live in its container";

    auto* sprite = dynamic_cast<engine::Sprite*>(find(root, "Back"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_FALSE(sprite->isVisible());
    EXPECT_EQ(sprite->getOpacity(), 128);
    EXPECT_EQ(sprite->getAnchorPoint(), engine::Vec2(0, 1));
    // The two axes have different values, 2 and 0.5, so a loader that applied one number to both
    // would be caught here.
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 0.5f);
    EXPECT_FLOAT_EQ(sprite->getRotation(), 15.0f);
}

// The instance combines two files. Its name, tag and position come from the screen that places it:
// it is found as "Badge", although the prefab's own root is called "BadgeRoot". Its two children
// come from the prefab.
TEST_F(LayoutTest, PrefabInstanceHoldsThePrefabSubtreePlacedByTheUser) {
    Node* root = loadScreen();
    ASSERT_NE(root, nullptr);
    Node* badge = find(root, "Badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getTag(), 7);
    EXPECT_EQ(badge->getPosition(), engine::Vec2(100, 100));
    ASSERT_EQ(badge->getChildrenCount(), 2u);
    EXPECT_NE(badge->getChildByName<engine::ui::ImageView>("Icon"), nullptr);
    auto* num = badge->getChildByName<engine::ui::Text>("Num");
    ASSERT_NE(num, nullptr);
    EXPECT_EQ(num->getTextColor(), engine::Color4B(255, 200, 0, 255));
}

// Loading a file twice must give two separate trees. A button deep inside is compared as well as
// the root, which catches a loader that makes a new root but shares what hangs below it.
TEST_F(LayoutTest, EveryLoadBuildsFreshNodes) {
    Node* first = loadScreen();
    Node* second = loadScreen();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(find(first, "ConfirmBtn"), find(second, "ConfirmBtn"));
}

TEST_F(LayoutTest, RootCanTakeTheVisibleSizeAndEveryNodeIsReported) {
    std::vector<std::string> names;
    engine::LayoutOptions options;
    options.fitVisibleSize = true;
    // The callback reads the name at once, so a node must already carry its name when it is
    // reported. The list expected below also fixes the order: the parent first, then its children
    // as they stand in the file.
    options.onNodeCreated = [&](Node* node) { names.push_back(node->getName()); };
    Node* root = LayoutLoader::load("prefabs/Badge.csb", options);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getContentSize(), director_->getVisibleSize());
    EXPECT_EQ(names, (std::vector<std::string>{"BadgeRoot", "Icon", "Num"}));
}

// Follows one clip frame by frame to its end. At 60 frames a second its 30 frames take 0.5 s,
// while the badge's scale goes from 0.5 to 1 and the icon's opacity from 0 to 255.
TEST_F(LayoutTest, ThirtyFrameClipAtSixtyFramesEndsAfterHalfASecondWithOneCallback) {
    Node* root = loadScreen();
    ASSERT_NE(root, nullptr);
    scene_->addChild(root);
    Node* badge = find(root, "Badge");
    auto* icon = badge->getChildByName("Icon");

    Timeline* timeline = LayoutLoader::loadTimeline("prefabs/Badge.csb");
    ASSERT_NE(timeline, nullptr);
    timeline->retain();  // read after it is done
    int ended = 0;
    timeline->setClipEndCallback("pop", [&] { ++ended; });
    // play only selects the clip; the nodes change once runAction has tied the timeline to the
    // badge.
    ASSERT_TRUE(timeline->play("pop", false));
    badge->runAction(timeline);
    EXPECT_FLOAT_EQ(badge->getScale(), 0.5f) << "the first frame shows at once, on the instance itself";
    EXPECT_EQ(icon->getOpacity(), 0);

    frames(15);
    // Halfway, after 15 of 30 frames: the scale is 0.5 + 0.5 * 15 / 30 = 0.75. The opacity is 255
    // / 2 = 127.5, and the tolerance of 1 accepts rounding in either direction.
    EXPECT_NEAR(badge->getScale(), 0.75f, 1e-4);
    EXPECT_NEAR(icon->getOpacity(), 128, 1);
    frames(14);
    EXPECT_EQ(ended, 0) << "29 frames are not half a second";
    EXPECT_TRUE(timeline->isPlaying());
    frames(1);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_FLOAT_EQ(badge->getScale(), 1.0f);
    EXPECT_EQ(icon->getOpacity(), 255);
    // The action manager has let go of the finished timeline by now, so the calls on it rely on
    // the reference taken above.
    EXPECT_EQ(badge->getNumberOfRunningActions(), 0u);
    // Another full second passes to show that the end is reported once and not again on later
    // frames.
    frames(60);
    EXPECT_EQ(ended, 1);
    timeline->release();
}

// Wrapping round is not an end: a looping clip starts over without calling its end callback and
// stays on the badge as a running action.
TEST_F(LayoutTest, LoopingClipNeverEnds) {
    Node* badge = LayoutLoader::load("prefabs/Badge.csb");
    ASSERT_NE(badge, nullptr);
    scene_->addChild(badge);
    Timeline* timeline = LayoutLoader::loadTimeline("prefabs/Badge.csb");
    int ended = 0;
    timeline->setClipEndCallback("idle", [&] { ++ended; });
    ASSERT_TRUE(timeline->play("idle", true));
    badge->runAction(timeline);
    auto* icon = badge->getChildByName("Icon");
    frames(30);  // half of the 60-frame clip: rotation 0 -> 360 over it
    EXPECT_NEAR(icon->getRotation(), 180.0f, 0.01f);
    // Ten seconds are 600 frames, which is ten rounds of the 60-frame clip and so ten chances to
    // call the callback by mistake.
    seconds(10);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_EQ(badge->getNumberOfRunningActions(), 1u);
}

TEST_F(LayoutTest, MissingClipIsReportedAbsent) {
    // No tree is loaded here. A timeline can answer which clips it has without being attached to a
    // node.
    Timeline* timeline = LayoutLoader::loadTimeline("prefabs/Badge.csb");
    ASSERT_NE(timeline, nullptr);
    EXPECT_TRUE(timeline->hasClip("pop"));
    EXPECT_FALSE(timeline->hasClip("enter"));
    EXPECT_FALSE(timeline->hasClip(""));
    // Playing an unknown clip reports false and leaves the timeline idle, so callers can try an
    // optional clip and go by the result.
    EXPECT_FALSE(timeline->play("enter", false));
    EXPECT_FALSE(timeline->isPlaying());
    // The names are expected in alphabetical order.
    EXPECT_EQ(timeline->getClipNames(), (std::vector<std::string>{"idle", "pop"}));
    EXPECT_EQ(LayoutLoader::loadTimeline("prefabs/NoSuch.csb"), nullptr);
}

// Nodes inside a prefab instance belong to the prefab's file, so a screen's clip must leave them
// alone. The instance node itself belongs to the screen, and the screen's clips do drive it.
TEST_F(LayoutTest, ScreenClipAnimatesOnlyTheNodesOfItsOwnFile) {
    Node* root = loadScreen();
    ASSERT_NE(root, nullptr);
    scene_->addChild(root);
    Node* button = find(root, "ConfirmBtn");
    Node* badge = find(root, "Badge");
    Node* icon = badge->getChildByName("Icon");
    // These two values serve as markers. The prefab's own "pop" clip drives the same properties,
    // opacity from 0 to 255 and scale from 0.5 to 1, so if the screen's timeline reached those
    // keyframes, 77 and 2 would be overwritten.
    icon->setOpacity(77);
    badge->setScale(2.0f);

    Timeline* timeline = LayoutLoader::loadTimeline("ui/Screen.csb");
    timeline->retain();  // kept across clips, as a screen keeps it
    ASSERT_TRUE(timeline->play("enter", false));
    root->runAction(timeline);
    // The clip's first frame applies as soon as the action runs, before any step. The button
    // starts at y = -200 and reaches its resting place at y = 200 half a second later.
    EXPECT_EQ(button->getPosition(), engine::Vec2(300, -200));
    seconds(0.5f);
    EXPECT_EQ(button->getPosition(), engine::Vec2(300, 200));
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(icon->getOpacity(), 77) << "the prefab's own keyframes belong to the prefab's clips";
    EXPECT_FLOAT_EQ(badge->getScale(), 2.0f);

    // The instance node answers the screen's keyframes.
    root->stopAction(timeline);
    ASSERT_TRUE(timeline->play("exit", false));
    root->runAction(timeline);
    frames(2);
    EXPECT_FALSE(badge->isVisible());
    timeline->release();
}

// Stopping a clip is not the same as finishing it: the end callback stays silent. The timeline is
// not retained here, so the test does not touch it after stopAction.
TEST_F(LayoutTest, StoppedClipCallsNoCallback) {
    Node* badge = LayoutLoader::load("prefabs/Badge.csb");
    scene_->addChild(badge);
    Timeline* timeline = LayoutLoader::loadTimeline("prefabs/Badge.csb");
    int ended = 0;
    timeline->setClipEndCallback("pop", [&] { ++ended; });
    timeline->play("pop", false);
    badge->runAction(timeline);
    frames(10);
    badge->stopAction(timeline);
    // The clip had 20 of its 30 frames left when it was stopped. A second is 60 frames, well past
    // the point where the callback would have come.
    seconds(1.0f);
    EXPECT_EQ(ended, 0);
}

TEST_F(LayoutTest, EndCallbackMayPlayTheNextClipOnTheSameTimeline) {
    // A screen keeps one timeline and plays its next clip from the end of the last one.
    Node* badge = LayoutLoader::load("prefabs/Badge.csb");
    scene_->addChild(badge);
    Timeline* timeline = LayoutLoader::loadTimeline("prefabs/Badge.csb");
    timeline->retain();
    std::vector<std::string> ended;
    // This runs from inside the timeline's own end handling, and it stops, re-targets and restarts
    // that same timeline. The reference taken above keeps the object alive between stopAction and
    // runAction, when the badge no longer holds it.
    timeline->setClipEndCallback("pop", [&] {
        ended.push_back("pop");
        badge->stopAction(timeline);
        timeline->play("idle", false);
        badge->runAction(timeline);
    });
    timeline->setClipEndCallback("idle", [&] { ended.push_back("idle"); });
    timeline->play("pop", false);
    badge->runAction(timeline);
    seconds(0.5f);
    EXPECT_EQ(ended, (std::vector<std::string>{"pop"}));
    // "idle" is 60 frames long and played without looping, so one second brings it to its end. The
    // list also shows that "pop" was not reported a second time.
    seconds(1.0f);
    EXPECT_EQ(ended, (std::vector<std::string>{"pop", "idle"}));
    timeline->release();
}

// Takes away first an animated node and then the node that runs the clip, and steps on after each,
// so the timeline has to cope with targets that are gone.
TEST_F(LayoutTest, NodesLeavingTheTreeDuringAClipAreSafe) {
    Node* badge = LayoutLoader::load("prefabs/Badge.csb");
    scene_->addChild(badge);
    Timeline* timeline = LayoutLoader::loadTimeline("prefabs/Badge.csb");
    timeline->play("idle", true);
    badge->runAction(timeline);
    frames(1);
    Node* icon = badge->getChildByName("Icon");
    ASSERT_NE(icon, nullptr);
    // One frame has already run, so the timeline has had the icon as a target. From here on the
    // icon is asked for by name only, because the pointer may no longer be valid.
    icon->removeFromParent();
    frames(5);
    EXPECT_EQ(badge->getChildByName("Icon"), nullptr);
    EXPECT_TRUE(timeline->isPlaying());
    // The frame number counts along the whole file, not from the start of the clip. "idle" begins
    // at frame 30, and 1 + 5 stepped frames bring it to 36.
    EXPECT_NEAR(timeline->getCurrentFrame(), 36.0f, 1e-3) << "six frames into the loop";
    badge->removeFromParent();  // the last reference: the badge goes, and its clip with it
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    EXPECT_EQ(director_->getActionManager()->getNumberOfRunningActions(), 0u);
    // Steps on with the badge and its timeline gone, to show that nothing scheduled still reaches
    // for them.
    frames(5);
}

TEST_F(LayoutTest, BrokenLayoutsAreRefusedWithAReason) {
    // The text is a std::string and not a C string because one case carries a NUL byte in its
    // middle. The reason is a fragment that must occur in the error, so the rest of the message
    // can change freely.
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // Each text breaks one rule, so the reason found must belong to that rule. A float reaches
    // about 3.4e38, which puts 1e39 beyond it, while 1e-50 is smaller than the smallest positive
    // float, about 1.4e-45, and becomes zero.
    const std::vector<Case> cases = {
        {"not json", "{\"root\": ", "not JSON"},
        {"no root", "{\"clips\": []}", "no root"},
        {"unknown kind", R"({"root": {"kind": "Window"}})", "unknown kind"},
        {"clip ends before it starts", R"({"clips": [{"name": "a", "start": 9, "end": 3}], "root": {}})", "bad range"},
        {"clip twice", R"({"clips": [{"name": "a", "start": 0, "end": 3}, {"name": "a", "start": 0, "end": 3}],
           "root": {}})",
         "twice"},
        {"keyframes out of order", R"({"root": {"frames": {"opacity": [[10, 0], [5, 255]]}}})", "go up"},
        {"opacity out of range", R"({"root": {"opacity": 300}})", "opacity"},
        {"position of three numbers", R"({"root": {"position": [1, 2, 3]}})", "two numbers"},
        {"negative size", R"({"root": {"size": [-1, 2]}})", "negative"},
        {"prefab without file", R"({"root": {"children": [{"kind": "Prefab"}]}})", "needs a file"},
        {"bad frame rate", R"({"frameRate": 0, "root": {}})", "frameRate"},
        // Finite as doubles, but an infinity and a zero as the float the timelines divide by.
        {"frame rate beyond the float range", R"({"frameRate": 1e39, "root": {}})", "frameRate"},
        {"frame rate that rounds to zero", R"({"frameRate": 1e-50, "root": {}})", "frameRate"},
        {"position beyond the float range", R"({"root": {"position": [1e39, 0]}})", "two numbers"},
        {"keyframe beyond the float range", R"({"root": {"frames": {"rotation": [[0, -1e39]]}}})", "numbers"},
        {"scale beyond the float range", R"({"root": {"scale": 1e39}})", "scale"},
        {"NUL byte after the layout", std::string(R"({"root": {}})") + '\0' + "junk", "not JSON"},
        {"partial byte-order mark", "\xEF\xBB{\"root\": {}}", "not JSON"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // Each case gets a file name of its own, so no case can be answered with the content of an
        // earlier one.
        const std::string path = writeLayout("broken" + std::to_string(i) + ".csb", cases[i].text);
        EXPECT_EQ(LayoutLoader::load(path), nullptr) << cases[i].what;
        // The reason is checked before loadTimeline is called, since that call fails too and may
        // set a reason of its own.
        EXPECT_NE(LayoutLoader::lastError().find(cases[i].reason), std::string::npos)
            << cases[i].what << ": " << LayoutLoader::lastError();
        // A timeline is refused for faults in the nodes as well, such as an opacity of 300, so a
        // file is either good for both calls or for neither.
        EXPECT_EQ(LayoutLoader::loadTimeline(path), nullptr) << cases[i].what;
    }
}

TEST_F(LayoutTest, FrameOfAClipAtTheLargestRateStaysWithinItsKeyframes) {
    // The rate lies just below the largest float. One step of 1/60 s then covers about 5.7e36
    // frames of a clip that is 10 frames long, so the position has to be brought back into 0 to 10
    // without passing through infinity or NaN.
    const std::string path = writeLayout("fast.csb", R"({"frameRate": 3.4e38,
        "clips": [{"name": "go", "start": 0, "end": 10}],
        "root": {"frames": {"rotation": [[0, 0], [10, 90]]}}})");
    Node* root = LayoutLoader::load(path);
    ASSERT_NE(root, nullptr) << LayoutLoader::lastError();
    scene_->addChild(root);
    Timeline* timeline = LayoutLoader::loadTimeline(path);
    ASSERT_NE(timeline, nullptr);
    ASSERT_TRUE(timeline->play("go", true));
    root->runAction(timeline);
    // Several steps are checked, so a position carried from one step to the next is covered as
    // well as the first one.
    for (int frame = 0; frame < 3; ++frame) {
        director_->step(1.0f / 60.0f);
        const float shown = timeline->getCurrentFrame();
        EXPECT_GE(shown, 0.0f);
        EXPECT_LE(shown, 10.0f);
        EXPECT_TRUE(std::isfinite(root->getRotation()));
    }
}

// A prefab of prefabs multiplies: ten of a file holding ten of a file ... The nodes of the
// built tree count against one limit, however few each file holds.
TEST_F(LayoutTest, PrefabsOfPrefabsCountTheirNodesAgainstOneLimit) {
    // Builds the text of one file: a root with ten children. Above the last depth each child is a
    // prefab that names the file one depth further down; at the last depth the children are plain
    // empty nodes. With four levels, depths 0 to 2 hold prefabs and depth 3 holds the leaves.
    auto level = [&](int depth, int levels) {
        std::string text = R"({"root": {"children": [)";
        for (int i = 0; i < 10; ++i) {
            if (i) text += ",";
            text += depth + 1 < levels ? R"({"kind": "Prefab", "file": ")" +
                                             engine::FileUtils::getInstance().getWritablePath() + "fan" +
                                             std::to_string(levels) + "_" + std::to_string(depth + 1) + R"(.csb"})"
                                       : std::string("{}");
        }
        return text + "]}}";
    };
    // One more level makes the tree about ten times larger, which carries it from below the limit
    // of 65535 nodes to above it. The level count is part of each file name, so the two sets do
    // not overwrite each other.
    for (int levels : {4, 5}) {
        for (int depth = levels - 1; depth >= 0; --depth)
            writeLayout("fan" + std::to_string(levels) + "_" + std::to_string(depth) + ".csb", level(depth, levels));
    }
    // 4 levels: 1 + 10 + 100 + 1000 roots and leaves, within the limit.
    Node* fits = LayoutLoader::load(engine::FileUtils::getInstance().getWritablePath() + "fan4_0.csb");
    ASSERT_NE(fits, nullptr) << LayoutLoader::lastError();
    // Counts direct children only, not the nodes below them.
    EXPECT_EQ(fits->getChildrenCount(), 10u);
    // 5 levels: 111111 nodes from five files of eleven nodes each.
    EXPECT_EQ(LayoutLoader::load(engine::FileUtils::getInstance().getWritablePath() + "fan5_0.csb"), nullptr);
    EXPECT_NE(LayoutLoader::lastError().find("more than 65535 nodes"), std::string::npos) << LayoutLoader::lastError();
}

// A prefab that leads back to itself would otherwise be expanded without end. The whole load fails
// when something inside cannot be built, so no partial tree is returned.
TEST_F(LayoutTest, PrefabsThatHoldThemselvesOrAreMissingAreRefused) {
    EXPECT_EQ(LayoutLoader::load("prefabs/SelfLoop.csb"), nullptr);
    EXPECT_NE(LayoutLoader::lastError().find("holds itself"), std::string::npos) << LayoutLoader::lastError();
    EXPECT_EQ(LayoutLoader::load("prefabs/LoopA.csb"), nullptr);
    EXPECT_NE(LayoutLoader::lastError().find("holds itself"), std::string::npos) << LayoutLoader::lastError();
    EXPECT_EQ(LayoutLoader::load("prefabs/MissingInner.csb"), nullptr);
    // The file asked for was MissingInner.csb, yet the reason has to mention NoSuchPrefab, so that
    // it points to the trouble inside and not just to the outer file.
    EXPECT_NE(LayoutLoader::lastError().find("NoSuchPrefab"), std::string::npos) << LayoutLoader::lastError();
    EXPECT_EQ(LayoutLoader::load("ui/NoSuchScreen.csb"), nullptr);
    EXPECT_NE(LayoutLoader::lastError().find("no such layout file"), std::string::npos);
}

// The text is well-formed, with 200 objects each inside the children of the one before, so the
// refusal must come from the depth limit and not from the parser's "not JSON".
TEST_F(LayoutTest, DeepNestingIsRefusedNotWalked) {
    std::string text = "{\"root\": ";
    const int depth = 200;
    for (int i = 0; i < depth; ++i) text += "{\"children\": [";
    text += "{}";
    for (int i = 0; i < depth; ++i) text += "]}";
    text += "}";
    EXPECT_EQ(LayoutLoader::load(writeLayout("deep.csb", text)), nullptr);
    EXPECT_NE(LayoutLoader::lastError().find("deeper"), std::string::npos) << LayoutLoader::lastError();
}

}  // namespace
}  // namespace enginetest
