/*
 * Checks how a scroll view moves its inner container: by jumps, by scrolls over time and by
 * dragging, and which events each of these sends. The fixture puts one view into the scene and
 * records its events in order, and tests that compare the record clear it first. Vertical percent
 * counts from the top, so with this geometry y = -1600 + 16 * percent, held between -1600 and 0.
 * Touches are queued on the director and take effect when the next frame runs, so each test steps
 * frames before it looks at the result. Container positions are local, and a child's world
 * position is its own plus the container's plus the view's.
 */
#include "engine/scroll_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/button.h"
#include "platform_fixture.h"

namespace enginetest {
namespace {

using engine::Size;
using engine::Vec2;
using engine::ui::ScrollView;
using Event = ScrollView::EventType;

// A 400 x 400 view at (100, 100) onto a 400 x 2000 container: its y runs from -1600 (top
// in view) to 0 (bottom in view).
class ScrollViewTest : public PlatformTest {
protected:
    // The base has to run first, because it sets scene_. The callback is registered after the
    // sizes, so whatever the sizing itself sends is not recorded.
    void SetUp() override {
        PlatformTest::SetUp();
        view_ = ScrollView::create();
        view_->setContentSize(Size(400, 400));
        view_->setPosition(Vec2(100, 100));
        view_->setInnerContainerSize(Size(400, 2000));
        view_->setTouchEnabled(true);
        view_->setEventCallback([this](ScrollView*, Event type) { events_.push_back(type); });
        scene_->addChild(view_);
    }

    int count(Event type) const {
        int n = 0;
        // The comparison yields 1 for a match and 0 otherwise, so the sum is the number of
        // matches.
        for (Event e : events_) n += e == type;
        return n;
    }

    ScrollView* view_ = nullptr;
    std::vector<Event> events_;
};

TEST_F(ScrollViewTest, StartsWithTheTopInViewAndKeepsTheTopWhenGrown) {
    EXPECT_EQ(view_->getInnerContainerPosition(), Vec2(0, -1600));
    EXPECT_FLOAT_EQ(view_->getVerticalPercent(), 0.0f);
    events_.clear();
    // The top is in view when y is the view height less the container height: 400 - 3000 = -2600.
    // Keeping the old y of -1600 would leave the view 1000 units below the top.
    view_->setInnerContainerSize(Size(400, 3000));
    EXPECT_EQ(view_->getInnerContainerPosition(), Vec2(0, -2600));
    view_->setInnerContainerSize(Size(100, 100));
    EXPECT_EQ(view_->getInnerContainerSize(), Size(400, 400)) << "never smaller than the view";
    EXPECT_EQ(view_->getInnerContainerPosition(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, JumpMovesAtOnceAndSendsOnlyContainerMoved) {
    events_.clear();
    view_->jumpToVerticalPercent(25);
    EXPECT_EQ(view_->getInnerContainerPosition(), Vec2(0, -1200));
    EXPECT_EQ(events_, (std::vector<Event>{Event::ContainerMoved}));
    view_->jumpToVerticalPercent(25);
    EXPECT_EQ(events_.size(), 1u) << "no move, no event";

    // Percentages outside 0 to 100 are clamped, so 150 lands where 100 does and -20 where 0 does.
    // Halfway is -1600 + 16 * 50 = -800.
    const struct { float percent, y; } cases[] = {{0, -1600}, {100, 0}, {150, 0}, {-20, -1600}, {50, -800}};
    for (const auto& c : cases) {
        view_->jumpToVerticalPercent(c.percent);
        EXPECT_FLOAT_EQ(view_->getInnerContainerPosition().y, c.y) << c.percent;
    }
}

TEST_F(ScrollViewTest, ScrollOverTimeSendsItsEventsAndArrivesExactly) {
    events_.clear();
    // Half a second is 30 frames, and the frame counts below add up to that: 1, then 28, then the
    // last one.
    view_->scrollToVerticalPercent(100, 0.5f, true);
    EXPECT_TRUE(view_->isAutoScrolling());
    EXPECT_EQ(events_, (std::vector<Event>{Event::ScrollingBegan}));
    EXPECT_EQ(view_->getInnerContainerPosition(), Vec2(0, -1600)) << "nothing moves before a frame";

    frames(1);
    // Attenuated: the first frame (a thirtieth of the time) goes more than four times as far
    // as an even pace would.
    const float firstStep = view_->getInnerContainerPosition().y + 1600;
    // An even pace would cover 1600 / 30, about 53 units, in this frame, so the check asks for
    // more than 213.
    EXPECT_GT(firstStep, 1600.0f / 30 * 4);
    EXPECT_EQ(events_, (std::vector<Event>{Event::ScrollingBegan, Event::ContainerMoved, Event::Scrolling}));

    // After 29 of the 30 frames the scroll must still be short of its end. The last frame has to
    // land on 0 exactly, with no rounding left over.
    frames(28);
    EXPECT_TRUE(view_->isAutoScrolling());
    EXPECT_LT(view_->getInnerContainerPosition().y, 0.0f);
    frames(1);
    EXPECT_FALSE(view_->isAutoScrolling());
    EXPECT_EQ(view_->getInnerContainerPosition(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(view_->getVerticalPercent(), 100.0f);
    EXPECT_EQ(events_.back(), Event::AutoScrollEnded);
    EXPECT_EQ(count(Event::ContainerMoved), count(Event::Scrolling));
    // Each of the 30 frames sends one ContainerMoved and one Scrolling, the last frame included.
    EXPECT_EQ(count(Event::ContainerMoved), 30);
    EXPECT_EQ(count(Event::AutoScrollEnded), 1);

    events_.clear();
    frames(10);
    EXPECT_TRUE(events_.empty());
}

TEST_F(ScrollViewTest, PlainScrollMovesEvenlyAndAJumpInterruptsIt) {
    view_->scrollToVerticalPercent(50, 1.0f, false);
    seconds(0.5f);
    // The scroll runs from -1600 to -800 in one second, so half the time gives half the way,
    // -1200.
    EXPECT_NEAR(view_->getInnerContainerPosition().y, -1200.0f, 0.01f);
    events_.clear();
    view_->jumpToVerticalPercent(0);
    // The running scroll is ended before the container moves, so a listener never sees the jump as
    // part of the scroll.
    EXPECT_EQ(events_, (std::vector<Event>{Event::AutoScrollEnded, Event::ContainerMoved}));
    // The old scroll still had half a second to go. If the jump had not stopped it, it would pull
    // the container away from the top again.
    seconds(1.0f);
    EXPECT_EQ(view_->getInnerContainerPosition(), Vec2(0, -1600));
}

TEST_F(ScrollViewTest, ZeroOrNegativeTimeJumps) {
    events_.clear();
    view_->scrollToVerticalPercent(100, 0, true);
    EXPECT_EQ(view_->getInnerContainerPosition(), Vec2(0, 0));
    // No ScrollingBegan and no AutoScrollEnded: without a duration this behaves as a plain jump.
    EXPECT_EQ(events_, (std::vector<Event>{Event::ContainerMoved}));
    view_->scrollToVerticalPercent(0, -2, true);
    EXPECT_EQ(view_->getInnerContainerPosition(), Vec2(0, -1600));
}

TEST_F(ScrollViewTest, DragMovesTheContainerAndTakesTheTouchFromAButton) {
    auto* button = engine::ui::Button::create("res/button.png");
    button->setPosition(Vec2(200, 1800));  // in view near the top: world (300, 300)
    std::vector<std::string> heard;
    button->setTouchCallback([&](engine::ui::Widget*, engine::ui::Widget::TouchEventType type) {
        heard.push_back(type == engine::ui::Widget::TouchEventType::Ended       ? "ended"
                        : type == engine::ui::Widget::TouchEventType::Cancelled ? "cancelled"
                        : type == engine::ui::Widget::TouchEventType::Began     ? "began"
                                                                                : "moved");
    });
    // The view hands the child on to its inner container, which is why the button's position is
    // given in container coordinates and why it moves with the content.
    view_->addChild(button);
    ASSERT_EQ(button->getParent(), view_->getInnerContainer());

    events_.clear();
    director_->queueTouchBegan(0, Vec2(300, 300));
    frames(1);
    director_->queueTouchMoved(0, Vec2(300, 305));  // under the threshold: still a press
    frames(1);
    EXPECT_TRUE(events_.empty());
    EXPECT_FALSE(view_->isDragging());
    director_->queueTouchMoved(0, Vec2(300, 405));
    frames(1);
    EXPECT_TRUE(view_->isDragging());
    // The container follows from the last touch position, 305, so 405 moves it by 100, from -1600
    // to -1500. The 5 units moved below the threshold are not made up for.
    EXPECT_FLOAT_EQ(view_->getInnerContainerPosition().y, -1500.0f);
    director_->queueTouchMoved(0, Vec2(300, 455));
    frames(1);
    EXPECT_FLOAT_EQ(view_->getInnerContainerPosition().y, -1450.0f);
    director_->queueTouchEnded(0, Vec2(300, 455));
    frames(1);
    // The button hears the press begin as usual. Once the drag takes the touch over, it gets a
    // cancel in place of an end.
    EXPECT_EQ(heard.front(), "began");
    EXPECT_EQ(heard.back(), "cancelled") << "a drag is no click";
    ASSERT_GE(events_.size(), 4u);
    EXPECT_EQ(events_[0], Event::ScrollingBegan);
    EXPECT_EQ(count(Event::ScrollingEnded), 1);
    // The finger's speed carries the container on for a while.
    EXPECT_TRUE(view_->isAutoScrolling());
    // The finger was moving up when it let go, so the glide must carry y further up from here and
    // come to rest within a second.
    const float released = view_->getInnerContainerPosition().y;
    seconds(1.0f);
    EXPECT_FALSE(view_->isAutoScrolling());
    EXPECT_GT(view_->getInnerContainerPosition().y, released);
    EXPECT_EQ(events_.back(), Event::AutoScrollEnded);
}

TEST_F(ScrollViewTest, AButtonRemovedDuringADragEndsTheDrag) {
    auto* button = engine::ui::Button::create("res/button.png");
    button->setPosition(Vec2(200, 1800));  // world (300, 300)
    view_->addChild(button);
    events_.clear();
    director_->queueTouchBegan(0, Vec2(300, 300));
    // Both touches are handled in the same frame. The 50 units are past the threshold, so the drag
    // has begun when the frame ends.
    director_->queueTouchMoved(0, Vec2(300, 350));
    frames(1);
    ASSERT_TRUE(view_->isDragging());
    button->removeFromParent();
    // No frame is stepped in between: removing the widget that was pressed ends the drag at once.
    EXPECT_FALSE(view_->isDragging());
    EXPECT_EQ(count(Event::ScrollingEnded), 1);
    EXPECT_FALSE(view_->isAutoScrolling()) << "a cancelled drag carries nothing on";
    const Vec2 at = view_->getInnerContainerPosition();
    // The finger is still down as far as the player knows. The rest of its touch must neither move
    // the container nor end the drag a second time.
    director_->queueTouchMoved(0, Vec2(300, 450));
    director_->queueTouchEnded(0, Vec2(300, 450));
    frames(2);
    EXPECT_EQ(view_->getInnerContainerPosition(), at);
    EXPECT_EQ(count(Event::ScrollingEnded), 1);
    // The next drag on the view itself works.
    director_->queueTouchBegan(1, Vec2(400, 200));
    director_->queueTouchMoved(1, Vec2(400, 260));
    director_->queueTouchEnded(1, Vec2(400, 260));
    frames(1);
    EXPECT_GE(view_->getInnerContainerPosition().y, at.y + 60.0f);  // the drag, then its glide
    EXPECT_EQ(count(Event::ScrollingEnded), 2);
}

TEST_F(ScrollViewTest, ShortPressOnAButtonStillClicks) {
    auto* button = engine::ui::Button::create("res/button.png");
    button->setName("LevelBtn");
    button->setPosition(Vec2(200, 1800));
    int clicks = 0;
    button->setClickCallback([&](engine::ui::Widget*) { ++clicks; });
    view_->addChild(button);
    events_.clear();
    director_->queueTouchBegan(0, Vec2(300, 300));
    // A move of (3, 2) is below the drag threshold, so the button keeps its touch and the view
    // sends nothing.
    director_->queueTouchMoved(0, Vec2(303, 302));
    director_->queueTouchEnded(0, Vec2(303, 302));
    frames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(view_->getInnerContainerPosition(), Vec2(0, -1600));
}

TEST_F(ScrollViewTest, ContentScrolledOutOfViewTakesNoTouch) {
    auto* button = engine::ui::Button::create("res/button.png");
    button->setPosition(Vec2(200, 1100));  // world y 1100 - 1600 + 100 = -400: below the view
    int clicks = 0;
    button->setClickCallback([&](engine::ui::Widget*) { ++clicks; });
    view_->addChild(button);
    // The tap goes to the button's own centre, so being scrolled out of the view is the only
    // reason for it to miss.
    const Vec2 at = button->getWorldCenter();
    director_->queueTap(at);
    frames(1);
    EXPECT_EQ(clicks, 0);
    // The button is now at 1100 - 800 + 100 = 400, and the view covers world y from 100 to 500.
    view_->jumpToVerticalPercent(50);  // container y -800: the button at world y 400, in view
    director_->queueTap(button->getWorldCenter());
    frames(1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollViewTest, EventHandlerMayRemoveTheView) {
    // The handler takes the view out of the scene, which gives up the parent's reference. This one
    // keeps the view valid for the check after the frames.
    view_->retain();
    view_->setEventCallback([this](ScrollView* sender, Event type) {
        events_.push_back(type);
        // Scrolling is sent while the view is in the middle of its own frame step, so the view has
        // to survive being removed there. The frames after the first then run with it gone from
        // the scene.
        if (type == Event::Scrolling) sender->removeFromParent();
    });
    view_->scrollToVerticalPercent(100, 0.5f, true);
    frames(3);
    EXPECT_EQ(view_->getParent(), nullptr);
    view_->release();
}

}  // namespace
}  // namespace enginetest
