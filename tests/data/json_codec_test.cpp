/*
 * Checks the JSON codecs of the saved records against fixed texts. A table in the fixture pairs
 * each two-way record with a sample, its codec call, the exact stored text and the text of its
 * defaults, and the table tests run every rule over all rows: round trips, defaults, broken input,
 * odd bytes and extreme times. Tests for single records follow, covering member order, kinds,
 * lists and non-finite times, then the item functions and the write-only day report. The texts are
 * compared character by character, so a change in member order or number format fails here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "data/daily_reward.h"
#include "data/day_stats.h"
#include "data/flower.h"
#include "data/flower_room.h"
#include "data/guide.h"
#include "data/heart.h"
#include "data/item.h"
#include "data/json_tool.h"
#include "data/level.h"
#include "data/magic_school.h"
#include "data/online.h"
#include "data/player.h"
#include "data/purchase.h"
#include "data/reward_box.h"
#include "data/task.h"
#include "data/timer.h"

namespace quorvane {
namespace {

zone::Timer timer(int state, double start, double current, double end) {
    zone::Timer t;
    t.state = state;
    t.start = start;
    t.current = current;
    t.end = end;
    return t;
}

// The free amount is stored by the item string pair but not by the item objects nested in other
// records, hence the default of 0.
Item item(const char* id, int amount, int state, int freeAmount = 0) {
    Item i;
    i.id = id;
    i.amount = amount;
    i.state = state;
    i.free_amount = freeAmount;
    return i;
}

// A member without outer braces, to be spliced into the expected text of any record that holds a
// countdown.
const char* const kNoTimer = R"("timer":{"state":0,"start":0.0,"current":0.0,"end":0.0})";

// Every two-way record codec, with a sample record, its stored text and the text of the record
// that an empty object reads as.
struct CodecCase {
    const char* record;
    std::function<void()> fill;                             // sets the sample
    // One function serves both directions: a call either gives the record's text or reads a stored
    // text and answers "success" or "error".
    std::function<std::string(const std::string&)> format;  // the codec on the fixture's record
    std::string golden;
    std::string defaults;
};

class Codec : public ::testing::Test {
protected:
    // The lambdas capture this and work on the fixture's records, so the cases must not outlive
    // the fixture, and what one call leaves in a record is seen by the next. A new codec needs a
    // record among the members below and a row here.
    std::vector<CodecCase> cases() {
        return {
            {"bare countdown", [this] { countdown = timer(7, 1551740889, 1551741000.25, 1551744489); },
             [this](const std::string& t) { return JsonTool::formatTimer(countdown, t); },
             R"({"state":7,"start":1551740889.0,"current":1551741000.25,"end":1551744489.0})",
             R"({"state":0,"start":0.0,"current":0.0,"end":0.0})"},
            {"level",
             [this] {
                 // All five values differ, so two swapped members would show in the text.
                 level.state = 19;
                 level.score = 12345;
                 level.star = 3;
                 level.real_star = 2;
                 level.shoot = 17;
             },
             [this](const std::string& t) { return JsonTool::formatLevel(level, t); },
             R"({"state":19,"score":12345,"star":3,"real_star":2,"shoot":17})",
             R"({"state":0,"score":0,"star":0,"real_star":0,"shoot":0})"},
            {"guide",
             [this] {
                 guide.state = 10;
                 guide.step = 4;
             },
             [this](const std::string& t) { return JsonTool::formatGuide(guide, t); }, R"({"state":10,"step":4})",
             R"({"state":0,"step":0})"},
            {"heart",
             [this] {
                 heart.state = 1;
                 heart.amount = 3;
                 // Whole times are stored with a fraction, 100.0 and not 100, because the reader
                 // takes a plain integer in a time's place as the default.
                 heart.timer = timer(1, 100, 160.5, 400);
             },
             [this](const std::string& t) { return JsonTool::formatHeart(heart, t); },
             R"({"state":1,"amount":3,"timer":{"state":1,"start":100.0,"current":160.5,"end":400.0}})",
             std::string(R"({"state":0,"amount":0,)") + kNoTimer + "}"},
            {"daily reward",
             [this] {
                 daily.state = 9;
                 daily.day = 2;
                 daily.timer = timer(-1, 0, 1551740889, 1551740889);
                 // Stored under "infos", each gift wrapped in an object with an "item" member.
                 // Gold and Heart occur twice, so a codec that merged gifts by name or reordered
                 // them would fail.
                 daily.rewards = {item("Gold", 100, 0),   item("Heart", 1, 0),  item("FireBall", 2, 13),
                                  item("AddFive", 1, 12), item("Gold", 200, 0), item("RainbowBall", 1, 13),
                                  item("Heart", 3600, 0)};
             },
             [this](const std::string& t) { return JsonTool::formatDailyReward(daily, t); },
             R"({"state":9,"day":2,"timer":{"state":-1,"start":0.0,"current":1551740889.0,"end":1551740889.0},)"
             R"("infos":[{"item":{"amount":100,"state":0,"id":"Gold"}},{"item":{"amount":1,"state":0,"id":"Heart"}},)"
             R"({"item":{"amount":2,"state":13,"id":"FireBall"}},{"item":{"amount":1,"state":12,"id":"AddFive"}},)"
             R"({"item":{"amount":200,"state":0,"id":"Gold"}},{"item":{"amount":1,"state":13,"id":"RainbowBall"}},)"
             R"({"item":{"amount":3600,"state":0,"id":"Heart"}}]})",
             std::string(R"({"state":0,"day":0,)") + kNoTimer + R"(,"infos":[]})"},
            {"online",
             [this] {
                 online.state = 1;
                 online.index = 2;
                 // The start is larger than the current time and the end is 0: times are stored as
                 // given, with no ordering forced on them.
                 online.timer = timer(1, 1551740889, 1300.5, 0);
             },
             [this](const std::string& t) { return JsonTool::formatOnline(online, t); },
             R"({"state":1,"index":2,"timer":{"state":1,"start":1551740889.0,"current":1300.5,"end":0.0}})",
             std::string(R"({"state":0,"index":0,)") + kNoTimer + "}"},
            {"flower room",
             [this] {
                 // The room's flower list is not part of this text; a later test checks that
                 // reading leaves it alone.
                 room.state = 13;
                 room.index = 2;
                 room.star = 25;
             },
             [this](const std::string& t) { return JsonTool::formatFlowerRoom(room, t); },
             R"({"state":13,"index":2,"star":25})", R"({"state":0,"index":0,"star":0})"},
            {"flower",
             [this] {
                 flower.state = 14;
                 flower.lvl = 3;
                 flower.star = 6;
                 flower.timer = timer(7, 100, 100, 160);
             },
             [this](const std::string& t) { return JsonTool::formatFlower(flower, t); },
             R"({"state":14,"lvl":3,"star":6,"timer":{"state":7,"start":100.0,"current":100.0,"end":160.0}})",
             std::string(R"({"state":0,"lvl":0,"star":0,)") + kNoTimer + "}"},
            {"reward box",
             [this] {
                 box.state = 7;
                 box.index = 1;
             },
             [this](const std::string& t) { return JsonTool::formatStarReward(box, t); }, R"({"state":7,"index":1})",
             R"({"state":0,"index":0})"},
            {"player",
             [this] {
                 player.day = 3;
                 player.version = "1.1.0";
                 // Six of the eight flags are true while sound and no_ads are false, so a codec
                 // that wrote one constant for all of them would fail.
                 player.music = true;
                 player.sound = false;
                 player.rate = true;
                 player.no_ads = false;
                 player.vip = true;
                 player.pay_user = true;
                 player.level = 16;
                 player.pass_level = 4;
                 player.stats = true;
                 player.reward_rate = true;
                 player.attr = 2;
             },
             [this](const std::string& t) { return JsonTool::formatPlayer(player, t); },
             R"({"day":3,"version":"1.1.0","music":true,"sound":false,"rate":true,"no_ads":false,"vip":true,)"
             R"("pay_user":true,"level":16,"pass_level":4,"stats":true,"reward_rate":true,"attr":2})",
             R"({"day":0,"version":"","music":false,"sound":false,"rate":false,"no_ads":false,"vip":false,)"
             R"("pay_user":false,"level":0,"pass_level":0,"stats":false,"reward_rate":false,"attr":0})"},
            {"magic school",
             [this] {
                 school.state = 13;
                 // The second slot stays as constructed and shows the defaults in memory: its own
                 // state and its countdown's state are both -1, unlike the 0 that a countdown
                 // object without a state reads as.
                 school.infos.assign(2, zone::MagicInfo{});
                 school.infos[0].name = "FireBall";
                 school.infos[0].state = 1;
                 school.infos[0].timer = timer(1, 100, 150, 400);
             },
             [this](const std::string& t) { return JsonTool::formatMagicSchool(school, t); },
             R"({"state":13,"infos":[{"name":"FireBall","state":1,"timer":{"state":1,"start":100.0,"current":150.0,)"
             R"("end":400.0}},{"name":"","state":-1,"timer":{"state":-1,"start":0.0,"current":0.0,"end":0.0}}]})",
             R"({"state":0,"infos":[]})"},
            {"task",
             [this] {
                 task.state = 1;
                 // Stored under the key "id", not "type".
                 task.type = 3;
                 task.amount = 5;
                 // The quotes must be escaped in the stored text and come back as plain quotes.
                 task.name = "Pop \"big\" ones";
                 task.timer = timer(1, 10, 20.5, 30);
                 task.infos.assign(2, zone::TaskInfo{});
                 task.infos[0].target = 10;
                 task.infos[0].state = 1;
                 task.infos[0].item = item("Gold", 50, 0);
                 task.infos[1].target = 20;
                 task.infos[1].state = 7;
                 task.infos[1].item = item("FireBall", 1, 13);
             },
             [this](const std::string& t) { return JsonTool::formatTask(task, t); },
             R"({"state":1,"id":3,"amount":5,"name":"Pop \"big\" ones",)"
             R"("timer":{"state":1,"start":10.0,"current":20.5,"end":30.0},)"
             R"("infos":[{"target":10,"state":1,"item":{"amount":50,"state":0,"id":"Gold"}},)"
             R"({"target":20,"state":7,"item":{"amount":1,"state":13,"id":"FireBall"}}]})",
             std::string(R"({"state":0,"id":0,"amount":0,"name":"",)") + kNoTimer + R"(,"infos":[]})"},
            {"purchase",
             [this] {
                 purchase.key = "Gold200";
                 purchase.sku = "gold_200";
                 purchase.type = "consumable";
                 purchase.msg = "d\xc3\xa9j\xc3\xa0 vu";
                 purchase.price = "$0.99";
                 purchase.id = 3;
                 purchase.state = -1;
             },
             [this](const std::string& t) { return JsonTool::formatPurchase(purchase, t); },
             "{\"key\":\"Gold200\",\"sku\":\"gold_200\",\"type\":\"consumable\",\"msg\":\"d\xc3\xa9j\xc3\xa0 vu\","
             "\"price\":\"$0.99\",\"state\":-1,\"id\":3}",
             R"({"key":"","sku":"","type":"","msg":"","price":"","state":0,"id":0})"},
            {"item state and amount",
             [this] {
                 // This text holds state and amount alone, state first, whereas the nested item
                 // objects put amount first and add the id.
                 held.state = 13;
                 held.amount = 4;
             },
             [this](const std::string& t) { return JsonTool::formatItem(held, t); }, R"({"state":13,"amount":4})",
             R"({"state":0,"amount":0})"},
        };
    }

    // The records that the case lambdas fill and format. The test framework builds a new fixture
    // for each test, so changes made to them last for one test.
    zone::Timer countdown;
    Level level;
    zone::Guide guide;
    zone::Heart heart;
    zone::DailyReward daily;
    zone::Online online;
    zone::FlowerRoom room;
    zone::Flower flower;
    zone::RewardBox box;
    zone::Player player;
    zone::MagicSchool school;
    zone::Task task;
    Iap::Purchase purchase;
    Item held;
};

TEST_F(Codec, EveryRecordWritesItsGoldenTextAndReadsItBack) {
    for (const CodecCase& c : cases()) {
        SCOPED_TRACE(c.record);
        c.fill();
        EXPECT_EQ(c.format(""), c.golden);
        // The record still holds the sample here, so this read could not reveal a member that the
        // reader skips. The pass through an empty object below closes that gap.
        EXPECT_EQ(c.format(c.golden), "success");
        EXPECT_EQ(c.format(""), c.golden);
        // From a record that holds the defaults, every field comes back from the text.
        EXPECT_EQ(c.format("{}"), "success");
        EXPECT_EQ(c.format(c.golden), "success");
        EXPECT_EQ(c.format(""), c.golden);
    }
}

TEST_F(Codec, EmptyObjectOrAnotherJsonKindGivesDefaultsAndSuccess) {
    for (const CodecCase& c : cases()) {
        // The array with an object inside must not be searched for a state: a valid value that is
        // not an object counts as an object with no members.
        for (const char* text : {"{}", "[]", "[{\"state\":1}]", "5", "null", "\"state\"", R"({"other":1})"}) {
            SCOPED_TRACE(std::string(c.record) + " with " + text);
            // Real values go in first, so the read has to overwrite them with defaults and not
            // just leave a new record as it was.
            c.fill();
            EXPECT_EQ(c.format(text), "success");
            EXPECT_EQ(c.format(""), c.defaults);
        }
    }
}

TEST_F(Codec, TextThatIsNotJsonGivesErrorAndChangesNothing) {
    // A million open brackets would exhaust the stack of a parser that calls itself once per
    // level; the codec has to answer "error" instead.
    const std::string deep(1000000, '[');
    for (const CodecCase& c : cases()) {
        // Some of these start with a complete value, such as the object followed by x, so the
        // reader must check the whole text before it stores a single member.
        for (const std::string& text :
             {std::string("not json"), std::string(" "), std::string("{"), std::string(R"({"state":1,})"),
              std::string("{} {}"), std::string(R"({"state":1} x)"), std::string("{'state':1}"),
              c.golden.substr(0, c.golden.size() - 1), deep}) {
            // Shortens the label, since the deep text alone would print a million characters.
            SCOPED_TRACE(std::string(c.record) + " with " + text.substr(0, 20));
            c.fill();
            EXPECT_EQ(c.format(text), "error");
            EXPECT_EQ(c.format(""), c.golden);
        }
    }
}

TEST_F(Codec, TextWithBytesAfterItsValueOrAPartialMarkIsAnError) {
    using namespace std::string_literals;
    for (const CodecCase& c : cases()) {
        // The s suffix keeps the zero byte inside the string, where a reader that stops at a
        // terminator would see just the good text before it and succeed. The last two texts begin
        // with two bytes and one byte of the three-byte UTF-8 mark.
        for (const std::string& text : {c.golden + "\0"s, c.golden + "\0"s + "junk", c.golden + "\0"s + c.golden,
                                        "\xEF\xBB"s + c.golden, "\xEF"s + c.golden}) {
            // PrintToString escapes bytes that cannot be printed, which keeps the label readable.
            SCOPED_TRACE(std::string(c.record) + " with " + ::testing::PrintToString(text.substr(0, 4)));
            c.fill();
            EXPECT_EQ(c.format(text), "error");
            EXPECT_EQ(c.format(""), c.golden);
        }
        SCOPED_TRACE(c.record);
        // The complete mark before the value and white space after it are both accepted.
        EXPECT_EQ(c.format("\xEF\xBB\xBF"s + c.golden + " \n"), "success");
        EXPECT_EQ(c.format(""), c.golden);
    }
}

// Every record with a countdown, its first time replaced in the stored text.
std::string withFirstTime(const std::string& golden, const char* member, const std::string& number) {
    const std::string key = std::string("\"") + member + "\":";
    const size_t at = golden.find(key);
    if (at == std::string::npos) return std::string();
    const size_t from = at + key.size();
    // The value ends at the next comma or brace: for "current":160.5, that is the comma, and for
    // "end":400.0}} the first brace, so both braces stay.
    const size_t to = golden.find_first_of(",}", from);
    return golden.substr(0, from) + number + golden.substr(to);
}

TEST_F(Codec, TimeBeyondTheLargestDoubleReadsAsItsDefaultAndTheRecordCanBeWrittenAgain) {
    int withTimes = 0;
    for (const CodecCase& c : cases()) {
        // The largest double is about 1.7977e308, so 1.8e308 lies just above it. The last number
        // is 2 to the power of 64, one more than an unsigned 64-bit integer holds; a double could
        // hold it, yet it is expected to read as the default too.
        for (const char* number : {"1.8e308", "8e308", "-8e308", "18446744073709551616"}) {
            const std::string text = withFirstTime(c.golden, "end", number);
            if (text.empty()) continue;
            SCOPED_TRACE(std::string(c.record) + " with " + number);
            ++withTimes;
            c.fill();
            EXPECT_EQ(c.format(text), "success");
            // One unusable time must not cost the whole record: it becomes 0.0 and the other
            // members keep their values. Read as infinity, it would make the record impossible to
            // write.
            EXPECT_EQ(c.format(""), withFirstTime(c.golden, "end", "0.0"));
        }
    }
    // If no text held the member, every case would be skipped and the loop would pass without
    // checking anything.
    EXPECT_GT(withTimes, 0);
}

TEST_F(Codec, TimesReadBackAsExactlyTheNumbersWritten) {
    const double ticks = 0.1 + 0.1 + 0.1;  // 0.30000000000000004
    for (const CodecCase& c : cases()) {
        // The replacement text is not used here; the call just finds out whether the record has a
        // countdown.
        if (withFirstTime(c.golden, "current", "0").empty()) continue;
        // Besides sums and a third, which need many digits, these are the smallest positive double
        // and the largest finite one.
        for (double time : {ticks, 1551741000.1 + 0.2, 1.0 / 3.0, 5e-324, 1.7976931348623157e308}) {
            SCOPED_TRACE(std::string(c.record) + " with " + std::to_string(time));
            c.fill();
            char written[40];
            // Seventeen significant digits are enough for a double to read back unchanged. The
            // longest such form has 24 characters, so the buffer has room to spare.
            std::snprintf(written, sizeof(written), "%.17g", time);
            ASSERT_EQ(c.format(withFirstTime(c.golden, "current", written)), "success");
            const std::string text = c.format("");
            ASSERT_FALSE(text.empty());
            // Puts the sample back, so the second read must take the time from the codec's own
            // text and cannot find it still in memory.
            c.fill();
            ASSERT_EQ(c.format(text), "success");
            EXPECT_EQ(c.format(""), text);
            // The key with its quotes and colon is 10 characters long, so this is where the number
            // starts; strtod stops at the comma or brace after it.
            const size_t at = text.find("\"current\":") + 10;
            EXPECT_EQ(std::strtod(text.c_str() + at, nullptr), time) << text;
        }
    }
}

TEST_F(Codec, MembersReadInAnyOrderAndTheFirstOfTwinsCounts) {
    // The state occurs twice, as 1 and then 5, and 1 is kept. The countdown has no start or
    // current, so both are written as 0.0.
    EXPECT_EQ(JsonTool::formatHeart(heart, R"({"timer":{"end":400.0,"state":1},"amount":3,"state":1,"state":5})"),
              "success");
    EXPECT_EQ(JsonTool::formatHeart(heart, ""),
              R"({"state":1,"amount":3,"timer":{"state":1,"start":0.0,"current":0.0,"end":400.0}})");
}

TEST_F(Codec, MemberOfAnotherKindReadsAsItsDefault) {
    // A time stored without a fraction, an integer with one, a flag stored as a number, a text
    // stored as a number, a countdown that is not an object.
    EXPECT_EQ(JsonTool::formatTimer(countdown, R"({"state":1.0,"start":5,"current":6.5,"end":"9.0"})"), "success");
    // 1.0 is no integer, so the state is 0; 5 has no fraction, so the start is 0.0; 6.5 is taken;
    // "9.0" is a text, so the end is 0.0.
    EXPECT_EQ(countdown.state, 0);
    EXPECT_EQ(countdown.start, 0.0);
    EXPECT_EQ(countdown.current, 6.5);
    EXPECT_EQ(countdown.end, 0.0);

    // Values are not converted between kinds: 1 does not become true, 110 does not become a text
    // and "16" does not become a number.
    EXPECT_EQ(JsonTool::formatPlayer(player, R"({"music":1,"sound":true,"version":110,"level":"16"})"), "success");
    EXPECT_FALSE(player.music);
    EXPECT_TRUE(player.sound);
    EXPECT_EQ(player.version, "");
    EXPECT_EQ(player.level, 0);

    EXPECT_EQ(JsonTool::formatHeart(heart, R"({"state":1,"amount":3,"timer":[1,100.0,160.5,400.0]})"), "success");
    // Just the countdown falls back to its defaults; the state and amount beside it are kept.
    EXPECT_EQ(JsonTool::formatHeart(heart, ""), std::string(R"({"state":1,"amount":3,)") + kNoTimer + "}");
}

TEST_F(Codec, ReadingAListTwiceReplacesItInsteadOfAppending) {
    const std::string gifts =
        R"({"state":14,"day":0,"infos":[{"item":{"amount":100,"state":0,"id":"Gold"}},{"other":1},7]})";
    ASSERT_EQ(JsonTool::formatDailyReward(daily, gifts), "success");
    ASSERT_EQ(JsonTool::formatDailyReward(daily, gifts), "success");
    // Three elements give three gifts even though two of them are unusable, so each later gift
    // keeps its position. Appending on the second read would give six.
    ASSERT_EQ(daily.rewards.size(), 3u);
    EXPECT_EQ(daily.rewards[0].id, "Gold");
    EXPECT_EQ(daily.rewards[0].amount, 100);
    // An element without "item" is a gift with no name and nothing in it.
    EXPECT_EQ(daily.rewards[1].id, "");
    EXPECT_EQ(daily.rewards[1].amount, 0);
    EXPECT_EQ(daily.rewards[2].state, 0);

    // The second goal has neither state nor item, and both must come out as defaults.
    const std::string goals = R"({"state":1,"infos":[{"target":10,"state":1},{"target":20}]})";
    ASSERT_EQ(JsonTool::formatTask(task, goals), "success");
    ASSERT_EQ(JsonTool::formatTask(task, goals), "success");
    ASSERT_EQ(task.infos.size(), 2u);
    EXPECT_EQ(task.infos[1].target, 20);
    EXPECT_EQ(task.infos[1].state, 0);
    EXPECT_EQ(task.infos[1].item.id, "");

    const std::string slots = R"({"state":13,"infos":[{"name":"IceBall"}]})";
    ASSERT_EQ(JsonTool::formatMagicSchool(school, slots), "success");
    ASSERT_EQ(JsonTool::formatMagicSchool(school, slots), "success");
    ASSERT_EQ(school.infos.size(), 1u);

    // formatItems takes a parsed value instead of a text, and its elements hold the item's members
    // directly, without an "item" wrapper.
    rapidjson::Document doc;
    doc.Parse(R"([{"id":"Gold","amount":5,"state":0},{"id":"FireBall","amount":1}])");
    // The old entry must vanish as well: appending would leave 1 + 2 + 2 = 5 items instead of 2.
    std::vector<Item> rewards = {item("Heart", 1, 0, 9)};
    JsonTool::formatItems(doc, rewards);
    JsonTool::formatItems(doc, rewards);
    ASSERT_EQ(rewards.size(), 2u);
    EXPECT_EQ(rewards[1].id, "FireBall");
    EXPECT_EQ(rewards[1].free_amount, 0);
    // A value that is not an array empties the list instead of leaving the old items in it.
    JsonTool::formatItems(rapidjson::Value(rapidjson::kObjectType), rewards);
    EXPECT_TRUE(rewards.empty());
}

TEST_F(Codec, BrewingSlotWithoutACountdownIsIdle) {
    ASSERT_EQ(JsonTool::formatMagicSchool(
                  school, R"({"state":13,"infos":[{"name":"IceBall","state":1},{"name":"AddFive","timer":{}}]})"),
              "success");
    ASSERT_EQ(school.infos.size(), 2u);
    // With no countdown member the slot's countdown keeps the -1 of a new slot, while the empty
    // countdown object of the second slot is read as a record of its own and gives 0.
    EXPECT_EQ(school.infos[0].timer.state, -1);
    EXPECT_EQ(school.infos[0].timer.end, 0.0);
    EXPECT_EQ(school.infos[1].timer.state, 0);  // a countdown without a state reads as 0, as elsewhere
}

TEST_F(Codec, FlowerRoomTextLeavesTheFlowerList) {
    // An empty object resets state, index and star, but the list is not in this text, so clearing
    // it would lose flowers that nothing here could restore.
    room.flowers.resize(3);
    ASSERT_EQ(JsonTool::formatFlowerRoom(room, "{}"), "success");
    EXPECT_EQ(room.flowers.size(), 3u);
}

TEST_F(Codec, TimeThatIsNotFiniteIsNeverWrittenTruncated) {
    // JSON has no form for these numbers, and rapidjson's writer stops when it meets one, leaving
    // a text cut off in the middle. The codec must give no text at all, since a partial one could
    // be stored and then fail to read.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        heart.timer = timer(1, 100, bad, 400);
        EXPECT_EQ(JsonTool::formatHeart(heart, ""), "");
        countdown = timer(1, bad, 0, 0);
        EXPECT_EQ(JsonTool::formatTimer(countdown, ""), "");
        daily.rewards = {item("Gold", 1, 0)};
        // The minus makes the second pass try negative infinity, and the bad time now sits in the
        // end field, after it was tried as current and as start.
        daily.timer = timer(1, 0, 0, -bad);
        EXPECT_EQ(JsonTool::formatDailyReward(daily, ""), "");
        school.infos.assign(1, zone::MagicInfo{});
        school.infos[0].timer.current = bad;
        EXPECT_EQ(JsonTool::formatMagicSchool(school, ""), "");
    }
}

// --- items -----------------------------------------------------------------------------------

TEST(ItemCodec, ItemTextHoldsTheNameButReadingKeepsTheKeysName) {
    Item gold = item("Gold", 500, 0, 2);
    const std::string text = JsonTool::formatItemToString(gold);
    EXPECT_EQ(text, R"({"amount":500,"state":0,"free_amount":2,"id":"Gold"})");

    Item heart = item("Heart", 1, 13, 1);
    // The text names Gold, but the item keeps its own id and takes just the numbers.
    JsonTool::formatStringToItem(text, heart);
    EXPECT_EQ(heart.id, "Heart");
    EXPECT_EQ(heart.amount, 500);
    EXPECT_EQ(heart.state, 0);
    EXPECT_EQ(heart.free_amount, 2);

    // Members missing from a readable text go back to 0, so the free amount of 2 does not survive.
    JsonTool::formatStringToItem(R"({"amount":7})", heart);
    EXPECT_EQ(heart.amount, 7);
    EXPECT_EQ(heart.free_amount, 0);

    // Text that cannot be parsed leaves the item untouched, hence the 7 from the read above.
    for (const char* bad : {"", "{", "gold"}) {
        JsonTool::formatStringToItem(bad, heart);
        EXPECT_EQ(heart.amount, 7);
    }
}

TEST(ItemCodec, ItemObjectReadsNameAmountAndStateAndLeavesTheFreeAmount) {
    rapidjson::Document doc;
    doc.Parse(R"({"id":"FireBall","amount":2,"state":13,"free_amount":5})");
    Item read = item("Gold", 9, 9, 4);
    // Unlike the string version this one takes the id from the JSON. It leaves the free amount
    // alone: the object says 5 and the item keeps its 4.
    JsonTool::formatToItem(read, doc);
    EXPECT_EQ(read.id, "FireBall");
    EXPECT_EQ(read.amount, 2);
    EXPECT_EQ(read.state, 13);
    EXPECT_EQ(read.free_amount, 4);
    // A default rapidjson value is null, which reads like an object with no members.
    JsonTool::formatItem(read, rapidjson::Value());
    EXPECT_EQ(read.id, "");
    EXPECT_EQ(read.amount, 0);
}

TEST(ItemCodec, DocumentHelpersBuildTheCodecsNestedObjects) {
    rapidjson::Document doc;
    // A new rapidjson document is null and has to be made an object before members can be added.
    doc.SetObject();
    JsonTool::addTimerValue(doc, timer(1, 100, 160.5, 400), doc);
    // The free amount of 3 does not appear in the nested object, and the members stand in the
    // order of these calls.
    JsonTool::addItemValue(doc, item("Gold", 100, 0, 3), doc);
    EXPECT_EQ(JsonTool::valueToString(doc), R"({"timer":{"state":1,"start":100.0,"current":160.5,"end":400.0},)"
                                            R"("item":{"amount":100,"state":0,"id":"Gold"}})");
}

// --- the day report --------------------------------------------------------------------------

TEST(DayReport, PayingPlayerIsTheNumberOneAndItemsCarryTheirLabels) {
    zone::DayStats stats;
    stats.day = 3;
    stats.pass_level = 4;
    // Written as 1 or 0 here, whereas the player's text stores the same kind of flag as true or
    // false.
    stats.pay_user = true;
    stats.unlock_level = 16;
    stats.items = {item("RainbowBall", 3, 13), item("FireBall", 0, 12), item("LightningBall", 12, 13),
                   item("Gold", 450, 0)};
    // Labels and items are matched by position, so bins[0] becomes the "value" of items[0] and
    // both lists must be built in the same order. The item states are not reported.
    stats.bins = {"<2-3", "0-1", ">10", ">1000"};
    EXPECT_EQ(JsonTool::formatDayStats(stats),
              R"({"day":3,"pass_level":4,"pay_user":1,"unlock_level":16,"items":[)"
              R"({"id":"RainbowBall","value":"<2-3","amount":3},{"id":"FireBall","value":"0-1","amount":0},)"
              R"({"id":"LightningBall","value":">10","amount":12},{"id":"Gold","value":">1000","amount":450}]})");
    stats.pay_user = false;
    stats.items.resize(1);
    stats.bins.clear();  // a label the builder forgot is empty, never read past the list
    EXPECT_EQ(JsonTool::formatDayStats(stats), R"({"day":3,"pass_level":4,"pay_user":0,"unlock_level":16,"items":[)"
                                               R"({"id":"RainbowBall","value":"","amount":3}]})");
}

}  // namespace
}  // namespace quorvane
