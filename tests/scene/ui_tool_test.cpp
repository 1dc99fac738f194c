/*
 * Exercises the UITool helpers on real engine nodes: markers in widget names, item and package
 * widgets, animation clips, press and jelly effects, flights, and the walk that hands out touch
 * handlers. Tests build their nodes in code or load them from fixture layouts, call a helper and
 * read the node back. Where time matters, the node is first added to the scene and frames are run
 * with step. The search paths and the game singletons are shared by the whole process, so the
 * fixture puts the paths back and destroys the singletons after each test.
 */
#include "scene/ui_tool.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "data/item.h"
#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/image_view.h"
#include "engine/particle_system.h"
#include "engine/sprite_frame.h"
#include "engine/text.h"
#include "engine/ui_layout.h"
#include "tests/support/engine_fixture.h"

namespace quorvane::test {
namespace {

// Puts the fixture assets in front of the normal search paths and loads the item sprite sheet,
// which the icon tests need to find frames such as "Gold.png". Texts are left to the test that
// wants them.
class UIToolTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        saved_ = engine::FileUtils::getInstance().getSearchPaths();
        // Must come before the sheet is loaded, since its relative path is looked up through the
        // search paths. The flag puts the folder ahead of those already there.
        engine::FileUtils::getInstance().addSearchPath(std::string(GLIMWICK_TEST_DIR) + "/scene/fixtures", true);
        director->getSpriteFrameCache()->addSpriteFramesWithFile("sheets/items.plist");
    }
    void TearDown() override {
        // The game singletons are destroyed while the engine is still up; the base class takes its
        // part down last.
        engine::FileUtils::getInstance().setSearchPaths(saved_);
        LocalData::destroyInstance();
        StorageData::destroyInstance();
        AppManager::destroyInstance();
        EngineFixture::TearDown();
    }
    // The texts of tests/scene/fixtures/data/en/ui.json.
    static void loadTexts() {
        // One onLoad call does one stage of the loading, so it is repeated until the data reports
        // itself complete.
        LocalData* local = LocalData::getInstance();
        while (!local->isComplete()) local->onLoad();
    }
    std::vector<std::string> saved_;
};

// The text to search comes first and the part to look for second. An empty part is found in any
// text, even an empty one, while equality takes the whole name.
TEST_F(UIToolTest, NameTests) {
    EXPECT_TRUE(UITool::isContainsString("CloseBtn", ""));
    EXPECT_TRUE(UITool::isContainsString("", ""));
    EXPECT_TRUE(UITool::isContainsString("CloseBtn", "Btn"));
    EXPECT_FALSE(UITool::isContainsString("Btn", "CloseBtn"));
    EXPECT_TRUE(UITool::isEqualString("ConfirmBtn", "ConfirmBtn"));
    EXPECT_FALSE(UITool::isEqualString("ConfirmBtn", "ConfirmBtn2"));
    EXPECT_FALSE(UITool::isEqualString("", "ConfirmBtn"));
}

struct KeyCase {
    const char* name;
    const char* key;
};

// Leading underscores are skipped before the name is cut at the next one: "_A_B" gives "A" and
// "__Title_USEML" gives "Title". A name without an underscore is its own key, and one made of
// underscores alone gives an empty key.
TEST_F(UIToolTest, TheTextKeyIsTheNameUpToItsFirstUnderscore) {
    const KeyCase cases[] = {
        {"Title_ML", "Title"},
        {"__Title_USEML", "Title"},
        {"Tip_ML_USE", "Tip"},
        {"ML", "ML"},
        {"Start", "Start"},
        {"___", ""},
        {"", ""},
        {"_A_B", "A"},
    };
    for (const KeyCase& c : cases) EXPECT_EQ(UITool::markerKey(c.name), c.key) << c.name;
}

// One widget to build, with what analysisNode should leave behind. For an image the text is null
// and is not looked at.
struct MarkerCase {
    const char* kind;  // "Text" or "ImageView"
    const char* name;
    const char* text;  // what a text widget shows afterwards ("orig" when untouched)
    bool unified;
};

// An ML marker replaces the text with the one found under the name's key, a USE marker turns on
// the unified size, and USEML does both. "Tip_ML_USE" shows that the two may also stand apart: key
// "Tip", text "Tap to start", size unified.
TEST_F(UIToolTest, NameMarkersLocaliseTextsAndUnifySizes) {
    loadTexts();
    const MarkerCase cases[] = {
        {"Text", "Tip_USEML", "Tap to start", true},
        {"Text", "Tip_ML_USE", "Tap to start", true},
        {"Text", "Tip_ML", "Tap to start", false},
        {"Text", "__Title_ML", "Farm", false},
        {"Text", "Nope_ML", "Nope", false},  // a key without a text shows the key
        {"Text", "Icon_USE", "orig", true},
        {"Text", "Plain", "orig", false},
        {"ImageView", "Icon_USE", nullptr, true},
        {"ImageView", "Tip_ML", nullptr, false},  // not a text widget: keeps its content
        {"ImageView", "Tip_USEML", nullptr, true},
        {"ImageView", "Mouse", nullptr, false},
    };
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.name);
        engine::ui::Widget* widget = nullptr;
        engine::ui::Text* text = nullptr;
        if (std::string(c.kind) == "Text") {
            widget = text = engine::ui::Text::create("orig", "", 20);
        } else {
            widget = engine::ui::ImageView::create();
        }
        widget->setName(c.name);
        UITool::analysisNode(widget);
        EXPECT_EQ(widget->isUnifiedSize(), c.unified);
        // Stays null for an image, so the string is compared for text widgets alone.
        if (text) {
            EXPECT_EQ(text->getString(), c.text);
        }
    }
    // No expectation follows these calls; the test asks just that a node that is no widget, and a
    // null pointer, are accepted.
    engine::Node* plain = engine::Node::create();
    plain->setName("Box_USEML");
    UITool::analysisNode(plain);  // no widget: nothing to change
    UITool::analysisNode(nullptr);
    UITool::adaptMultiLanguage(nullptr, "Tip");
}

// Up to and including 60 the number is shown bare. Above that it is read as seconds and split into
// hours and minutes, with spare seconds dropped and a zero part left out: 3659 is 1 h 0 min 59 s
// and gives "1h". Hours do not roll over into days, so 90061 gives "25h1m".
TEST_F(UIToolTest, HeartTimeTexts) {
    const std::pair<int, const char*> cases[] = {
        {0, "0"},     {60, "60"},     {61, "1m"},     {3599, "59m"},  {3600, "1h"},
        {3659, "1h"}, {3660, "1h1m"}, {7320, "2h2m"}, {86400, "24h"}, {90061, "25h1m"},
    };
    for (const auto& c : cases) EXPECT_EQ(UITool::HeartToString(c.first), c.second) << c.first;
}

// For a heart the amount also picks the picture: 59 keeps "Heart.png", 60 and 600 take
// "HeartEndless.png". The text changes one step later, since 60 is still written bare. Gold with
// the same 600 keeps its own picture and a plain number.
TEST_F(UIToolTest, AnItemWidgetShowsItsIconAndAmount) {
    struct Case {
        const char* name;
        int amount;
        const char* frame;
        const char* text;
    } const cases[] = {
        {"Heart", 59, "Heart.png", "59"},
        {"Heart", 600, "HeartEndless.png", "10m"},
        {"Heart", 60, "HeartEndless.png", "60"},
        {"Gold", 600, "Gold.png", "600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.amount));
        engine::Node* item = UITool::createItem(c.name, c.amount, "prefabs/ItemNode.csb");
        ASSERT_NE(item, nullptr);
        auto* icon = dynamic_cast<engine::ui::ImageView*>(item->getChildByName("Icon"));
        auto* num = dynamic_cast<engine::ui::Text*>(item->getChildByName("Num"));
        // Stops the test here if either child is missing or of another kind, because both are
        // dereferenced below.
        ASSERT_TRUE(icon && num);
        EXPECT_EQ(icon->getPictureName(), c.frame);
        EXPECT_TRUE(icon->isUnifiedSize());
        EXPECT_EQ(icon->getContentSize(), engine::Size(80, 80)) << "the unified size keeps the laid-out size";
        EXPECT_EQ(num->getString(), c.text);
    }
    Item gold;
    gold.id = "Gold";
    gold.amount = 25;
    // The overload for an Item record takes the id and amount from it and must fill the widget the
    // same way.
    engine::Node* fromRecord = UITool::createItem(gold, "prefabs/ItemNode.csb");
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(fromRecord->getChildByName("Num"))->getString(), "25");
    EXPECT_EQ(UITool::createItem("Gold", 1, "prefabs/Missing.csb"), nullptr);

    // Children of other kinds are left as they are.
    engine::Node* odd = engine::Node::create();
    // A text under the name an image should have. The node has no "Num" child either, so initItem
    // must cope with both a wrong kind and a missing child.
    engine::ui::Text* icon = engine::ui::Text::create();
    icon->setName("Icon");
    odd->addChild(icon);
    UITool::initItem(odd, "Gold", 3);
    EXPECT_EQ(icon->getString(), "");
}

// Entry number i goes to the child named "Item_i". The same filling is tried from a JSON array and
// from a vector of records.
TEST_F(UIToolTest, APackageFillsTheItemSlotsItHas) {
    engine::Node* package = UITool::loadCsb("prefabs/PackageNode.csb");
    ASSERT_NE(package, nullptr);
    rapidjson::Document entries;
    entries.Parse(R"([{"id": "Gold", "amount": 500}, {"id": "Heart", "amount": 3600}, {"id": "Gold", "amount": 9}])");
    UITool::initPackage(package, entries);
    auto num = [package](const char* slot) {
        return dynamic_cast<engine::ui::Text*>(package->getChildByName(slot)->getChildByName("Num"))->getString();
    };
    EXPECT_EQ(num("Item_0"), "500");
    EXPECT_EQ(num("Item_1"), "1h");

    std::vector<Item> items(1);
    items[0].id = "Heart";
    items[0].amount = 2;
    // A list shorter than the slots: Item_0 is rewritten, and Item_1 keeps the "1h" of the first
    // call, since slots beyond the list are not cleared.
    UITool::initPackage(package, items);
    EXPECT_EQ(num("Item_0"), "2");
    EXPECT_EQ(num("Item_1"), "1h");
}

TEST_F(UIToolTest, AClipTheLayoutLacksCallsBackAtOnce) {
    engine::Node* node = UITool::loadCsb("ui/Clips.csb");
    scene->addChild(node);
    int ended = 0;
    // For an unknown clip the end callback runs inside the call itself, before any frame, and no
    // action is left on the node. Code waiting for the end therefore never hangs on a missing
    // clip.
    UITool::playAnimation(
        "ui/Clips.csb", "nope", node, [&ended] { ++ended; }, false);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    UITool::playAnimation("ui/Clips.csb", "nope", node, nullptr, false);
    // This clip exists, so the count is still 1 right after the call and goes to 2 once frames
    // have run for 0.25 s.
    UITool::playAnimation(
        "ui/Clips.csb", "exit", node, [&ended] { ++ended; }, false);
    EXPECT_EQ(ended, 1);
    step(0.25f);
    EXPECT_EQ(ended, 2);
}

// Both effects mark their action with a tag and do not add a second one while it is there, so
// these four calls leave two actions.
TEST_F(UIToolTest, JellyEffectsRunOncePerNodeByTag) {
    engine::Node* node = engine::Node::create();
    scene->addChild(node);
    UITool::playJellyEffect(node, 2.0f, 0.05f);
    UITool::playJellyEffect(node, 2.0f, 0.05f);
    UITool::playJellyEffectA(node, 2.0f, 0.05f);
    UITool::playJellyEffectA(node, 1.0f, 0.1f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    EXPECT_NE(node->getActionByTag(UITool::kJellyTag), nullptr);
    EXPECT_NE(node->getActionByTag(UITool::kJellyWobbleTag), nullptr);
    // With the wobble gone, the scales read below come from the squash alone.
    node->stopActionByTag(UITool::kJellyWobbleTag);

    // One round of the squash: 0.3 s to (0.95, 1), ... back to (1, 1) at 1.2 s, then the pause.
    step(0.3f);
    EXPECT_NEAR(node->getScaleX(), 0.95f, 1e-4f);
    EXPECT_NEAR(node->getScaleY(), 1.0f, 1e-4f);
    step(0.9f);
    EXPECT_NEAR(node->getScaleX(), 1.0f, 1e-4f);
    EXPECT_NEAR(node->getScaleY(), 1.0f, 1e-4f);
    // The 2.0 passed above is the pause between rounds. The first round ended at 1.2 s, so this
    // step crosses the pause and lands 0.3 s into the second round, at the same squash as before.
    step(2.0f + 0.3f);
    EXPECT_NEAR(node->getScaleX(), 0.95f, 1e-4f) << "the next round after the pause";
}

// Both directions must be finished after 0.1 s: pressing shrinks the node to 0.95 and letting go
// brings it back to exactly 1, so repeated presses do not add up.
TEST_F(UIToolTest, PressFeedbackEndsAtFullSize) {
    engine::Node* node = engine::Node::create();
    scene->addChild(node);
    UITool::onTouchDown(node);
    step(0.1f);
    EXPECT_NEAR(node->getScale(), 0.95f, 1e-4f);
    UITool::onTouchUp(node);
    step(0.1f);
    EXPECT_NEAR(node->getScale(), 1.0f, 1e-4f);
}

TEST_F(UIToolTest, ChangeParentKeepsTheWorldPositionAndTheRunningActions) {
    engine::Node* from = engine::Node::create();
    from->setPosition(100, 200);
    from->setScale(2.0f);
    engine::Node* to = engine::Node::create();
    to->setPosition(300, 50);
    scene->addChild(from);
    scene->addChild(to);
    engine::ui::Layout* node = engine::ui::Layout::create();
    node->setContentSize(engine::Size(40, 20));
    // The position belongs to the anchor point, so an off-corner anchor shows whether changeParent
    // takes it into account; ignoring it would shift the node by half its size.
    node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    node->setPosition(10, 10);
    from->addChild(node);
    node->runAction(engine::MoveBy::create(1.0f, engine::Vec2(0, 60)));
    // Half of the move is done, so the node stands at (10, 40) under a parent at (100, 200) with
    // scale 2. In the scene that is (120, 280), which under the new parent at (300, 50) becomes
    // (-180, 230).
    step(0.5f);
    const engine::Vec2 world = node->convertToWorldSpaceAR(engine::Vec2());

    UITool::changeParent(node, to);
    EXPECT_EQ(node->getParent(), to);
    EXPECT_TRUE(node->convertToWorldSpaceAR(engine::Vec2()).fuzzyEquals(world, 1e-3f));
    EXPECT_EQ(from->getChildrenCount(), 0u);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    const float y = node->getPositionY();
    // The remaining half of the 60 is 30, now in the units of the new, unscaled parent.
    step(0.5f);
    EXPECT_NEAR(node->getPositionY(), y + 30.0f, 1e-3f) << "the move goes on under the new parent";
}

// The way is (400, 300), 500 long, with unit direction (0.8, 0.6). The control point lies at a
// given distance along that direction from the start, turned about the start by the angle; a
// distance of -1 stands for half the way.
TEST_F(UIToolTest, FlyBezierBendsAboutTheStart) {
    const engine::Vec2 from(100, 100);
    const engine::Vec2 to(500, 400);  // 500 px away

    // Straight: the control point is the midpoint, 1000 px/s.
    engine::Vec2 c = UITool::flyBezierControl(from, to, 0.0f, -1.0f, false);
    EXPECT_TRUE(c.fuzzyEquals(engine::Vec2(300, 250), 1e-3f));
    EXPECT_NEAR(UITool::flyBezierDuration(from, to, c, -1.0f), 0.5f, 1e-5f);
    // The last argument is a factor and not a time: 2 doubles the 0.5 s of the flight, and -1
    // leaves it unchanged.
    EXPECT_NEAR(UITool::flyBezierDuration(from, to, c, 2.0f), 1.0f, 1e-5f);

    // 90 degrees at a distance of 100 along the way: a quarter turn counter-clockwise.
    c = UITool::flyBezierControl(from, to, 90.0f, 100.0f, false);
    EXPECT_TRUE(c.fuzzyEquals(engine::Vec2(100 - 60, 100 + 80), 1e-3f));
    // With the direction flag the turn is clockwise when the flight goes right...
    c = UITool::flyBezierControl(from, to, 90.0f, 100.0f, true);
    EXPECT_TRUE(c.fuzzyEquals(engine::Vec2(100 + 60, 100 - 80), 1e-3f));
    // ... and counter-clockwise when it goes left, whatever the angle's sign.
    c = UITool::flyBezierControl(to, from, -90.0f, 100.0f, true);
    EXPECT_TRUE(c.fuzzyEquals(engine::Vec2(500 + 60, 400 - 80), 1e-3f));

    engine::IntervalAction* fly = UITool::createFlyBezier(from, to, 0.0f, -1.0f, -1.0f, false);
    EXPECT_NEAR(fly->getDuration(), 0.5f, 1e-5f);
    engine::Node* node = engine::Node::create();
    node->setPosition(from);
    scene->addChild(node);
    node->runAction(fly);
    // With the control point in the middle the curve is a straight line at even speed, so half the
    // time gives the midpoint.
    step(0.25f);
    EXPECT_TRUE(node->getPosition().fuzzyEquals(engine::Vec2(300, 250), 0.5f));
    step(0.25f);
    EXPECT_TRUE(node->getPosition().fuzzyEquals(to, 1e-3f));
}

TEST_F(UIToolTest, DelayedCallsAndTheFlyJump) {
    engine::Node* node = engine::Node::create();
    scene->addChild(node);
    int calls = 0;
    UITool::doCallFunc(
        node, [&calls] { ++calls; }, 0.5f);
    // Looks just before and just after the 0.5 s delay.
    step(0.45f);
    EXPECT_EQ(calls, 0);
    step(0.1f);
    EXPECT_EQ(calls, 1);
    // This overload also runs an action before the callback. The delay of 0.1 s and the move of
    // 0.2 s make 0.3 s, so one step of 0.35 s covers both and the call.
    UITool::doCallFunc(
        node, engine::MoveBy::create(0.2f, engine::Vec2(10, 0)), [&calls] { ++calls; }, 0.1f);
    step(0.35f);
    EXPECT_EQ(calls, 2);
    EXPECT_NEAR(node->getPositionX(), 10.0f, 1e-4f);

    node->runAction(UITool::flyTo(engine::Vec2(100, 0), 1.0f, 7.0f));
    // A jump reaches its full height at half its time. Start and target both have y = 0, so the
    // height can be read straight from the position.
    step(0.5f);
    EXPECT_NEAR(node->getPositionY(), -500.0f, 1e-2f) << "one jump of height -500";
    step(0.5f);
    EXPECT_TRUE(node->getPosition().fuzzyEquals(engine::Vec2(100, 0), 1e-3f));
}

TEST_F(UIToolTest, LoadersAndSmallHelpers) {
    EXPECT_EQ(UITool::loadCsb("prefabs/Missing.csb"), nullptr);
    EXPECT_EQ(UITool::createPsq("fx/missing.plist", true), nullptr);
    engine::ParticleSystem* ribbon = UITool::createPsq("fx/fx_ribbon.plist", true);
    ASSERT_NE(ribbon, nullptr);
    EXPECT_TRUE(ribbon->isRemoveWhenFinished());

    engine::ui::ImageView* image = engine::ui::ImageView::create();
    image->setContentSize(engine::Size(10, 10));
    // The picture's size replaces the 10 x 10 set above, as the flag for keeping the size is off.
    UITool::loadImageView(image, "Gold.png", false, engine::ui::PictureSource::SpriteFrame);
    EXPECT_EQ(image->getPictureName(), "Gold.png");
    EXPECT_EQ(image->getContentSize(), engine::Size(24, 24));

    // The width shared among the characters, rounded down: 100 / 3 gives 33. A count of 0 gives 0
    // instead of a division by zero.
    EXPECT_EQ(UITool::adaptTextFontSize(engine::Size(100, 10), 3), 33);
    EXPECT_EQ(UITool::adaptTextFontSize(engine::Size(100, 10), 0), 0);

    engine::Node* root = engine::Node::create();
    engine::Node* child = engine::Node::create();
    engine::Node* grandchild = engine::Node::create();
    root->addChild(child);
    child->addChild(grandchild);
    // Without the last flag the order is set on the root alone; with it, the value goes down
    // through all levels to the grandchild.
    UITool::setGlobalZOrder(root, 5.0f, false);
    EXPECT_FLOAT_EQ(child->getGlobalZOrder(), 0.0f);
    UITool::setGlobalZOrder(root, 7.0f, true);
    EXPECT_FLOAT_EQ(grandchild->getGlobalZOrder(), 7.0f);
}

// The walk does two jobs in one pass: it hands the handler to touchable widgets and applies the
// name markers, which is why "Icon_USE" ends up with a unified size.
TEST_F(UIToolTest, TheToolsWalkGivesItsHandlerToTouchableWidgets) {
    engine::Node* root = UITool::loadCsb("ui/Plain.csb");
    ASSERT_NE(root, nullptr);
    std::vector<std::string> touched;
    UITool::foreachAddTouchEventListener(root, [&touched](engine::ui::Widget* w, engine::ui::Widget::TouchEventType) {
        touched.push_back(w->getName());
    });
    EXPECT_TRUE(engine::ui::findWidget(root, "OkBtn")->hasTouchCallback());
    EXPECT_TRUE(engine::ui::findWidget(root, "BgPanel")->hasTouchCallback());
    EXPECT_FALSE(engine::ui::findWidget(root, "Tip_ML")->hasTouchCallback());
    EXPECT_FALSE(engine::ui::findWidget(root, "CenterPanel")->hasTouchCallback());
    EXPECT_TRUE(engine::ui::findWidget(root, "Icon_USE")->isUnifiedSize());
    scene->addChild(root);
    ASSERT_TRUE(engine::ui::queueTapOnWidget(root, "OkBtn"));
    stepFrames(1);
    // One tap gives two events, the press and the release, and both reach the handler in the
    // single frame that was run.
    EXPECT_EQ(touched, (std::vector<std::string>{"OkBtn", "OkBtn"}));
}

}  // namespace
}  // namespace quorvane::test
