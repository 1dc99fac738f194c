/*
 * Checks how widgets take touches and what pictures, bars, check boxes, lists and drawing nodes
 * keep of what they are given. A touch test places buttons whose callbacks write into one shared
 * list, queues touches on the director, steps a frame to deliver them and compares the list. The
 * order of the entries is part of the result, since a click has to follow the end of its touch.
 * The list view tests build on the same fixture and add square entries told apart by their tags.
 */
#include "engine/widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/check_box.h"
#include "engine/debug_draw_node.h"
#include "engine/image_view.h"
#include "engine/list_view.h"
#include "engine/loading_bar.h"
#include "engine/motion_streak.h"
#include "engine/progress_timer.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"
#include "engine/text.h"
#include "engine/ui_layout.h"
#include "platform_fixture.h"

namespace enginetest {
namespace {

using engine::Vec2;
using engine::ui::Button;
using engine::ui::Widget;
using Type = Widget::TouchEventType;

// The word for a touch event as it appears in heard_. The return after the switch answers for
// values outside the enumeration.
const char* name(Type type) {
    switch (type) {
        case Type::Began:
            return "began";
        case Type::Moved:
            return "moved";
        case Type::Ended:
            return "ended";
        case Type::Cancelled:
            return "cancelled";
    }
    return "?";
}

class WidgetTest : public PlatformTest {
protected:
    // A 120 x 60 button centred on the point, recording what it hears.
    Button* addButton(const std::string& buttonName, const Vec2& at, engine::Node* parent = nullptr) {
        // The size comes from the picture, which is why the tests can reckon with 60 to each side
        // of the centre and 30 above and below it.
        Button* button = Button::create("res/button.png");
        EXPECT_NE(button, nullptr);
        button->setName(buttonName);
        button->setPosition(at);
        button->setTouchCallback(
            [this](Widget* sender, Type type) { heard_.push_back(sender->getName() + " " + name(type)); });
        // Clicks are recorded apart from touch events, so a test sees whether one came and that it
        // came after "ended". A test that replaces the touch callback still hears the click.
        button->setClickCallback([this](Widget* sender) { heard_.push_back(sender->getName() + " click"); });
        (parent ? parent : scene_)->addChild(button);
        return button;
    }

    // Shared by all buttons of a test, in the order in which the events arrive.
    std::vector<std::string> heard_;
};

TEST_F(WidgetTest, TapInsideBeginsEndsAndClicksOnce) {
    addButton("PlayBtn", Vec2(200, 300));
    ASSERT_TRUE(engine::ui::queueTapOnWidget(scene_, "PlayBtn"));
    EXPECT_TRUE(heard_.empty()) << "a queued tap waits for the next frame";
    frames(1);
    EXPECT_EQ(heard_, (std::vector<std::string>{"PlayBtn began", "PlayBtn ended", "PlayBtn click"}));
    EXPECT_FALSE(engine::ui::queueTapOnWidget(scene_, "NoSuchBtn"));
}

TEST_F(WidgetTest, TouchEndingOutsideIsCancelledWithoutClick) {
    Button* button = addButton("PlayBtn", Vec2(200, 300));
    director_->queueTouchBegan(0, Vec2(200, 300));
    frames(1);
    EXPECT_TRUE(button->isHighlighted());
    // The button reaches from x 140 to 260, so 400 is outside. It keeps hearing the touch that
    // began on it but drops its highlight.
    director_->queueTouchMoved(0, Vec2(400, 300));
    frames(1);
    EXPECT_FALSE(button->isHighlighted());
    director_->queueTouchEnded(0, Vec2(400, 300));
    frames(1);
    // The release outside is reported as "cancelled" in place of "ended", and no click follows.
    EXPECT_EQ(heard_, (std::vector<std::string>{"PlayBtn began", "PlayBtn moved", "PlayBtn cancelled"}));
}

TEST_F(WidgetTest, MovingBackInsideBeforeTheEndStillClicks) {
    addButton("PlayBtn", Vec2(200, 300));
    director_->queueTouchBegan(0, Vec2(200, 300));
    // All four steps are delivered in one frame and in order. Leaving the button does not end the
    // touch for it: what counts is where the finger is lifted, and (210, 310) is inside again.
    director_->queueTouchMoved(0, Vec2(500, 300));
    director_->queueTouchMoved(0, Vec2(210, 310));
    director_->queueTouchEnded(0, Vec2(210, 310));
    frames(1);
    // An assertion, because back() on an empty list is undefined.
    ASSERT_FALSE(heard_.empty());
    EXPECT_EQ(heard_.back(), "PlayBtn click");
}

TEST_F(WidgetTest, AWidgetTakesNoTouchUnlessReady) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*spoil)(Button* button, engine::Node* holder);
    };
    const Case cases[] = {
        {"hidden", [](Button* b, engine::Node*) { b->setVisible(false); }},
        {"hidden parent", [](Button*, engine::Node* holder) { holder->setVisible(false); }},
        {"disabled", [](Button* b, engine::Node*) { b->setEnabled(false); }},
        {"touch off", [](Button* b, engine::Node*) { b->setTouchEnabled(false); }},
        {"not in the scene", [](Button*, engine::Node* holder) { holder->removeFromParent(); }},
    };
    for (const Case& c : cases) {
        heard_.clear();
        engine::Node* holder = engine::Node::create();
        // One case takes the holder out of the scene; this reference keeps it valid until the end
        // of the round.
        holder->retain();
        scene_->addChild(holder);
        Button* below = addButton("Below", Vec2(200, 300));
        Button* button = addButton("Top", Vec2(200, 300), holder);
        // Puts the upper button in front. Without it the tap could reach the lower one first, and
        // the case would pass without testing anything.
        holder->setLocalZOrder(10);
        c.spoil(button, holder);
        director_->queueTap(Vec2(200, 300));
        frames(1);
        // The lower button hears a complete tap, so the spoiled one not only stayed silent but
        // also let the touch through.
        EXPECT_EQ(heard_, (std::vector<std::string>{"Below began", "Below ended", "Below click"})) << c.what;
        holder->removeFromParent();
        holder->release();
        // Both buttons leave before the next round; one left behind could take the next tap.
        below->removeFromParent();
    }
}

TEST_F(WidgetTest, TopMostWidgetSwallowsTheTap) {
    addButton("Lower", Vec2(200, 300));
    Button* upper = addButton("Upper", Vec2(220, 300));
    upper->setLocalZOrder(5);
    // The buttons cover x 140 to 260 and 160 to 280, so 210 lies in both while 150, used below,
    // lies in the lower one alone.
    director_->queueTap(Vec2(210, 300));
    frames(1);
    EXPECT_EQ(heard_, (std::vector<std::string>{"Upper began", "Upper ended", "Upper click"}));
    heard_.clear();
    director_->queueTap(Vec2(150, 300));  // only the lower one is there
    frames(1);
    EXPECT_EQ(heard_.front(), "Lower began");
}

TEST_F(WidgetTest, DimmedButtonStillTakesTouches) {
    Button* button = addButton("AddHeartBtn", Vec2(200, 300));
    // This changes the look and nothing else; setEnabled(false) is what stops the touches.
    button->setBright(false);
    director_->queueTap(Vec2(200, 300));
    frames(1);
    EXPECT_EQ(heard_.back(), "AddHeartBtn click");
    EXPECT_FALSE(button->isBright());
}

TEST_F(WidgetTest, ClippingLayoutCutsOffTouchesOutsideIt) {
    auto* panel = engine::ui::Layout::create();
    panel->setContentSize(engine::Size(100, 100));
    panel->setPosition(Vec2(100, 100));
    panel->setClippingEnabled(true);
    scene_->addChild(panel);
    addButton("Edge", Vec2(100, 50), panel);  // world x 140..260, panel covers 100..200
    // x 230 is inside the button but beyond the panel's right edge at 200. The same tap goes
    // through further down, once clipping is off, so it was the panel that stopped it.
    director_->queueTap(Vec2(230, 150));
    frames(1);
    EXPECT_TRUE(heard_.empty()) << "outside the clipping panel";
    director_->queueTap(Vec2(160, 150));
    frames(1);
    EXPECT_EQ(heard_.back(), "Edge click");
    panel->setClippingEnabled(false);
    heard_.clear();
    director_->queueTap(Vec2(230, 150));
    frames(1);
    EXPECT_EQ(heard_.back(), "Edge click");
}

TEST_F(WidgetTest, HitTestFollowsRotationAndScale) {
    Button* button = addButton("Turned", Vec2(400, 400));
    button->setRotation(90);  // 60 wide, 120 tall on screen
    // Turned, the button covers x 370 to 430 and y 340 to 460. This point is 55 above the centre
    // and inside; the next is 55 to the right and outside. Unturned, the answers would be the
    // other way round.
    EXPECT_TRUE(button->hitTest(Vec2(400, 455)));
    EXPECT_FALSE(button->hitTest(Vec2(455, 400)));
    button->setRotation(0);
    // A scale of zero has no inverse with which to bring the point into the button's own
    // coordinates, so the answer must be a plain no.
    button->setScale(0.0f);
    EXPECT_FALSE(button->hitTest(Vec2(400, 400))) << "a button scaled to nothing takes no touch";
}

TEST_F(WidgetTest, CallbackMayRemoveItsOwnWidget) {
    Button* button = addButton("CloseBtn", Vec2(200, 300));
    // Replaces the recording touch callback, which is why just the click is heard below. The click
    // still comes although the widget left its parent one event earlier.
    button->setTouchCallback([](Widget* sender, Type type) {
        if (type == Type::Ended) sender->removeFromParent();
    });
    director_->queueTap(Vec2(200, 300));
    frames(1);
    // Looked up by name, since the button pointer may no longer be valid.
    EXPECT_EQ(scene_->getChildByName("CloseBtn"), nullptr);
    EXPECT_EQ(heard_, (std::vector<std::string>{"CloseBtn click"}));
    // One more frame, in which nothing may still refer to the removed button.
    frames(1);
}

TEST_F(WidgetTest, AButtonThatHidesItsDialogOnPressEndsCleanly) {
    engine::Node* dialog = engine::Node::create();
    scene_->addChild(dialog, 10);
    Button* close = addButton("CloseBtn", Vec2(200, 300), dialog);
    close->setTouchCallback([this, dialog](Widget* sender, Type type) {
        heard_.push_back(sender->getName() + " " + name(type));
        if (type == Type::Began) dialog->setVisible(false);
    });
    addButton("OtherBtn", Vec2(500, 300));
    director_->queueTap(Vec2(200, 300));
    frames(1);
    // The end of the tap finds the button hidden: it counts as cancelled and gives no click,
    // though the finger never moved.
    EXPECT_EQ(heard_, (std::vector<std::string>{"CloseBtn began", "CloseBtn cancelled"}));
    EXPECT_FALSE(close->isHighlighted());
    heard_.clear();
    // A second tap elsewhere shows that the first touch is no longer held by the hidden button.
    director_->queueTap(Vec2(500, 300));
    frames(1);
    EXPECT_EQ(heard_, (std::vector<std::string>{"OtherBtn began", "OtherBtn ended", "OtherBtn click"}));
}

TEST_F(WidgetTest, AButtonRemovedMidTouchIsCancelledAndNeverClicks) {
    engine::Node* dialog = engine::Node::create();
    scene_->addChild(dialog, 10);
    Button* button = addButton("PlayBtn", Vec2(200, 300), dialog);
    dialog->retain();
    director_->queueTouchBegan(0, Vec2(200, 300));
    frames(1);
    EXPECT_TRUE(button->isHighlighted());
    dialog->removeFromParent();
    // The removal itself cancels the touch and clears the highlight; no frame is stepped in
    // between.
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(heard_, (std::vector<std::string>{"PlayBtn began", "PlayBtn cancelled"}));
    // Puts the button back under the finger, so that the end of the touch arrives where the button
    // is. It must not pick up a touch that was already cancelled.
    scene_->addChild(dialog, 10);
    director_->queueTouchEnded(0, Vec2(200, 300));
    frames(1);
    EXPECT_EQ(heard_.size(), 2u) << "the end of a touch it lost is not its";
    dialog->release();
}

TEST_F(WidgetTest, ButtonShowsTheLookOfItsState) {
    Button* button = Button::create("res/button.png", "res/button_down.png");
    scene_->addChild(button);
    EXPECT_EQ(button->getShownPicture().name(), "res/button.png");
    button->setHighlighted(true);
    EXPECT_EQ(button->getShownPicture().name(), "res/button_down.png");
    button->setHighlighted(false);
    button->setEnabled(false);
    EXPECT_EQ(button->getShownPicture().name(), "res/button.png") << "no disabled picture: the normal one";
    EXPECT_EQ(Button::create("res/missing.png"), nullptr);
    EXPECT_FALSE(button->loadPressedPicture("res/missing.png"));
    // A picture that fails to load leaves the earlier one in place, whereas a button created from
    // a missing picture is not made at all.
    EXPECT_EQ(button->getPressedPicture().name(), "res/button_down.png");
}

TEST_F(WidgetTest, PicturesSetTheSizeUnlessTheSizeIsUnified) {
    director_->getSpriteFrameCache()->addSpriteFramesWithFile("sheets/icons.plist");
    auto* icon = engine::ui::ImageView::create();
    ASSERT_TRUE(icon->loadPicture("Heart.png", engine::ui::PictureSource::SpriteFrame));
    // The trimmed rectangle in the sheet is 32 x 30; using that would make the icon shrink and
    // shift against untrimmed ones.
    EXPECT_EQ(icon->getContentSize(), engine::Size(34, 32)) << "a frame's untrimmed size";
    ASSERT_TRUE(icon->loadPicture("res/button.png"));
    EXPECT_EQ(icon->getContentSize(), engine::Size(120, 60));
    icon->setUnifiedSize(true);
    icon->setContentSize(engine::Size(50, 50));
    ASSERT_TRUE(icon->loadPicture("Gold.png", engine::ui::PictureSource::SpriteFrame));
    EXPECT_EQ(icon->getContentSize(), engine::Size(50, 50));
    // The picture did change; with a unified size just the content size is held.
    EXPECT_EQ(icon->getPictureName(), "Gold.png");

    EXPECT_FALSE(icon->loadPicture("NoSuch.png", engine::ui::PictureSource::SpriteFrame));
    EXPECT_EQ(icon->getPictureName(), "Gold.png") << "a missing picture leaves the old one";
    EXPECT_TRUE(logged("NoSuch.png"));
    // A file that is no PNG has no known size: the size stays.
    ASSERT_TRUE(icon->loadPicture("res/not_a_png.png"));
    // With the unified size off, a known size would now replace 50 x 50. The size staying put is
    // therefore due to the file, not to the setting.
    icon->setUnifiedSize(false);
    ASSERT_TRUE(icon->loadPicture("res/not_a_png.png"));
    EXPECT_EQ(icon->getContentSize(), engine::Size(50, 50));
}

TEST_F(WidgetTest, PercentagesStayWithinZeroAndHundred) {
    auto* bar = engine::ui::LoadingBar::create();
    auto* sprite = engine::Sprite::create("res/bar.png");
    auto* timer = engine::ProgressTimer::create(sprite);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(engine::ProgressTimer::create(nullptr), nullptr);
    EXPECT_EQ(timer->getSprite(), sprite);
    // Values outside the range move to its nearer end: -5 becomes 0 and 250 becomes 100. NaN needs
    // its own care, as comparisons with it are false and a simple test against both limits would
    // let it through.
    const struct { float given, kept; } cases[] = {{35, 35}, {-5, 0}, {100, 100}, {250, 100}, {std::nanf(""), 0}};
    for (const auto& c : cases) {
        bar->setPercent(c.given);
        timer->setPercentage(c.given);
        EXPECT_FLOAT_EQ(bar->getPercent(), c.kept) << c.given;
        EXPECT_FLOAT_EQ(timer->getPercentage(), c.kept) << c.given;
    }
}

TEST_F(WidgetTest, CheckBoxClickToggles) {
    auto* box = engine::ui::CheckBox::create();
    box->setName("Guide");
    box->setContentSize(engine::Size(40, 40));
    box->setPosition(Vec2(100, 100));
    scene_->addChild(box);
    std::vector<bool> changes;
    box->setSelectCallback([&](engine::ui::CheckBox*, bool selected) { changes.push_back(selected); });
    // Starts from selected, so the two taps give false and then true. Starting from the unselected
    // state the order would be reversed.
    box->setSelected(true);
    EXPECT_TRUE(changes.empty()) << "code sets it without listeners";
    engine::ui::queueTapOnWidget(scene_, "Guide");
    frames(1);
    engine::ui::queueTapOnWidget(scene_, "Guide");
    frames(1);
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    EXPECT_TRUE(box->isSelected());
}

TEST_F(WidgetTest, FindWidgetLooksAtDirectChildrenFirst) {
    auto* outer = engine::ui::Layout::create();
    auto* inner = engine::ui::Layout::create();
    auto* deep = engine::ui::Layout::create();
    deep->setName("Item");
    inner->addChild(deep);
    outer->addChild(inner);
    auto* direct = engine::ui::Layout::create();
    direct->setName("Item");
    outer->addChild(direct);
    auto* plain = engine::Node::create();
    plain->setName("Other");
    outer->addChild(plain);
    // The nested "Item" lies under a child that was added first, so a search that goes down each
    // branch in turn would find it before the direct one.
    EXPECT_EQ(engine::ui::findWidget(outer, "Item"), direct);
    EXPECT_EQ(engine::ui::findWidget(outer, "Other"), nullptr) << "a plain node is no widget";
}

class ListViewTest : public WidgetTest {
protected:
    engine::ui::Layout* entry(int tag) {
        auto* item = engine::ui::Layout::create();
        item->setContentSize(engine::Size(140, 140));
        // With the anchor in the middle, the positions checked in the list tests are the centres
        // of the entries.
        item->setAnchorPoint(Vec2(0.5f, 0.5f));
        item->setTag(tag);
        return item;
    }
};

TEST_F(ListViewTest, InsertsFindsAndRemovesItemsInOrder) {
    auto* list = engine::ui::ListView::create();
    list->setContentSize(engine::Size(140, 300));
    list->setItemMargin(10);
    scene_->addChild(list);
    list->appendItem(entry(41));
    list->insertItem(entry(42), 0);
    // An index beyond the end adds the entry at the end instead of failing.
    list->insertItem(entry(43), 99);
    ASSERT_EQ(list->getItems().size(), 3u);
    EXPECT_EQ(list->getItem(0)->getTag(), 42);
    EXPECT_EQ(list->getItem(1)->getTag(), 41);
    EXPECT_EQ(list->getItem(2)->getTag(), 43);
    EXPECT_EQ(list->getItemByTag(43), list->getItem(2));
    EXPECT_EQ(list->getItemByTag(5), nullptr);

    // 3 x 140 + 2 x 10 = 440 tall, filled from the top.
    EXPECT_EQ(list->getInnerContainerSize(), engine::Size(140, 440));
    // From the top at 440 half an entry down gives 370; each further entry is 140 + 10 lower, so
    // 220 and 70.
    EXPECT_EQ(list->getItem(0)->getPosition(), Vec2(70, 370));
    EXPECT_EQ(list->getItem(1)->getPosition(), Vec2(70, 220));
    EXPECT_EQ(list->getItem(2)->getPosition(), Vec2(70, 70));
    // The view is 300 tall and the content 440, so the container is moved down by 140 to show its
    // upper end.
    EXPECT_EQ(list->getInnerContainerPosition(), Vec2(0, -140)) << "the top of the list in view";

    EXPECT_TRUE(list->removeItemByTag(41));
    // The tag is gone by now, so the second removal finds nothing and says so.
    EXPECT_FALSE(list->removeItemByTag(41));
    ASSERT_EQ(list->getItems().size(), 2u);
    EXPECT_EQ(list->getIndex(list->getItemByTag(43)), 1);
    // Two entries need 2 x 140 + 10 = 290, less than the view, so the container keeps the view's
    // 300. The entries are still laid out from the top: 300 - 70 - 150 = 80 for the second.
    EXPECT_EQ(list->getInnerContainerSize(), engine::Size(140, 300)) << "never smaller than the view";
    EXPECT_EQ(list->getItem(1)->getPosition(), Vec2(70, 80));

    // An item taken out another way leaves the list too.
    list->getItemByTag(42)->removeFromParent();
    ASSERT_EQ(list->getItems().size(), 1u);
    EXPECT_EQ(list->getItem(0)->getTag(), 43);
    list->removeAllItems();
    EXPECT_TRUE(list->getItems().empty());
}

TEST_F(ListViewTest, TapOnAnEntryReachesIt) {
    auto* list = engine::ui::ListView::create();
    list->setContentSize(engine::Size(140, 300));
    list->setPosition(Vec2(600, 1000));
    scene_->addChild(list);
    auto* item = entry(41);
    item->setName("Entry");
    item->setTouchEnabled(true);
    int clicks = 0;
    item->setClickCallback([&](Widget*) { ++clicks; });
    list->insertItem(item, 0);
    // The search starts at the list, and the entry is reached although the caller knows nothing of
    // the container that holds the items.
    ASSERT_TRUE(engine::ui::queueTapOnWidget(list, "Entry"));
    frames(1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, DrawingNodesKeepWhatTheyAreGiven) {
    auto* streak = engine::MotionStreak::create(0.1f, 1, 60, engine::Color3B::white(), "res/button.png");
    ASSERT_NE(streak, nullptr);
    EXPECT_FLOAT_EQ(streak->getFadeTime(), 0.1f);
    EXPECT_FLOAT_EQ(streak->getStroke(), 60.0f);
    EXPECT_EQ(streak->getTextureFile(), "res/button.png");
    auto* missing = engine::MotionStreak::create(0.1f, 1, 60, engine::Color3B::white(), "res/bubble_tailing.png");
    // A missing picture does not stop the streak from being created: it has an empty file name,
    // and the log tells which picture was missing.
    EXPECT_EQ(missing->getTextureFile(), "");
    EXPECT_TRUE(logged("bubble_tailing"));

    auto* draw = engine::DebugDrawNode::create();
    draw->drawDot(Vec2(), 3, engine::Color4F());
    draw->drawPolygon({Vec2(), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)}, engine::Color4F(), 1, engine::Color4F());
    // One point makes no polygon, so this call adds nothing: the count of 2 is the dot and the
    // square.
    draw->drawPolygon({Vec2()}, engine::Color4F(), 1, engine::Color4F());
    EXPECT_EQ(draw->getShapeCount(), 2u);
    draw->clear();
    EXPECT_EQ(draw->getShapeCount(), 0u);
}

}  // namespace
}  // namespace enginetest
