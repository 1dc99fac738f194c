// The level screens' shared tools and the heart and gold node.
#include <gtest/gtest.h>

#include "data/local_data.h"
#include "engine/text.h"
#include "tests/ui_screens/level_screens_fixture.h"
#include "ui/common_node.h"
#include "ui/screen_tools.h"

namespace quorvane::test {
namespace {

// Checks the text and number helpers of the level screens on plain tables, then the node that
// shows hearts, gold and the heart timer. The helpers need no fixture; the node reads its values
// from storage, so its test sets them and calls onUpdate() before reading each text.
TEST(ScreenText, ATranslatedTextTakesItsValueBySubstitutionOnly) {
    struct Case {
        const char* pattern;
        const char* value;
        const char* out;
    };
    // The value goes in as it is, whatever the conversion asks: "%.2d" with "7" gives "7", not
    // "07". "%%" becomes one percent sign, and a lone "%" at the end stays.
    const Case cases[] = {
        {"Level %d", "12", "Level 12"},
        {"Next heart in %s", "02:05", "Next heart in 02:05"},
        {"%.2d left", "7", "7 left"},
        {"100%% sure: %d", "3", "100% sure: 3"},
        {"%d and %s and %n", "5", "5 and  and "},  // one value; further conversions take nothing
        {"no place", "5", "no place"},
        {"trailing %", "5", "trailing %"},
        {"%5.1f%%", "x", "x%"},
    };
    for (const Case& c : cases) EXPECT_EQ(screens::fill(c.pattern, c.value), c.out) << c.pattern;
    EXPECT_EQ(screens::fill("Level %d", -3), "Level -3");
}

TEST(ScreenText, AParameterIsANumberOnlyWhenItIsWhollyOne) {
    // 99 is the fallback. Spaces around the number are allowed, other characters are not, and one
    // past the int range falls back too. The lowest int is written as a subtraction because
    // 2147483648 does not fit an int.
    const std::pair<const char*, int> cases[] = {{"5", 5},        {" 15 ", 15},      {"-1", -1},  {"", 99},
                                                 {"5a", 99},      {"a5", 99},        {"+", 99},   {"2147483647", 2147483647},
                                                 {"2147483648", 99}, {"99999999999999999999", 99}, {"-2147483648", -2147483647 - 1}};
    for (const auto& [text, value] : cases) EXPECT_EQ(screens::parseInt(text, 99), value) << text;
}

class HeartAndGold : public LevelScreensFixture {};

TEST_F(HeartAndGold, NothingBeforeThePrefabAndTheValuesAfterIt) {
    CommonNode* node = CommonNode::create();
    ASSERT_NE(node, nullptr);
    node->onUpdate(0.1f);  // no prefab yet: nothing to do, nothing dereferenced
    node->onShow();
    EXPECT_EQ(node->getGoldText(), nullptr);
    int touched = 0;
    node->initPrefab([&touched](engine::ui::Widget*, engine::ui::Widget::TouchEventType) { ++touched; });
    ASSERT_NE(node->getGoldText(), nullptr);
    ASSERT_NE(node->getHeartText(), nullptr);
    ASSERT_NE(node->getTimerText(), nullptr);
    LocalData* local = LocalData::getInstance();

    setGold(345);
    setHearts(10, 10);
    node->onUpdate(0.1f);
    EXPECT_EQ(node->getGoldText()->getString(), "345");
    EXPECT_EQ(node->getHeartText()->getString(), "10");
    EXPECT_EQ(node->getTimerText()->getString(), local->getText("Full"));

    // 125 s is 2 minutes and 5 seconds; the seconds are dropped.
    setHearts(4, StateRunning, 125);
    node->onUpdate(0.1f);
    EXPECT_EQ(node->getHeartText()->getString(), "4");
    EXPECT_EQ(node->getTimerText()->getString(), "0h02m");

    // 5400 s gives 1h30m, and the word for endless replaces the count of 4.
    setHearts(4, StateUnlimited, 90 * 60);
    node->onUpdate(0.1f);
    EXPECT_EQ(node->getHeartText()->getString(), local->getText("Endless"));
    EXPECT_EQ(node->getTimerText()->getString(), "1h30m");

    // A timer past its end shows no negative time.
    storage->getHeart()->timer.end = storage->getHeart()->timer.current - 500.0;
    // The end now lies 500 s before the current time, and the difference is shown as zero.
    node->onUpdate(0.1f);
    EXPECT_EQ(node->getTimerText()->getString(), "0h00m");
}

}  // namespace
}  // namespace quorvane::test
