// Stored texts of the save records through every record reader. A text that reads as success
// gives a record that can be written, and the written text reads back to the same record.
#include <functional>
#include <string>

#include <rapidjson/document.h>

#include "data/daily_reward.h"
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
#include "fuzz/fuzz_target.h"

using quorvane::JsonTool;

namespace {

// Reads the text into a fresh record, writes it, reads that into another fresh record and
// writes it again: both writes must give the same non-empty text.
template <class Record>
void roundTrip(const char* what, const std::string& text,
               const std::function<std::string(Record&, const std::string&)>& format) {
    Record first;
    if (format(first, text) != JsonTool::kSuccess) return;
    const std::string written = format(first, "");
    if (written.empty()) fuzz::fail(what, "a record read from a text cannot be written");
    Record second;
    if (format(second, written) != JsonTool::kSuccess) fuzz::fail(what, "the written text does not read");
    if (format(second, "") != written) fuzz::fail(what, "the written text does not read back");
}

}  // namespace

GLIMWICK_FUZZ_TARGET(record_codec) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.empty()) return 0;  // an empty text asks the codec to write
    using namespace quorvane;
    roundTrip<zone::Timer>("timer", text, [](zone::Timer& r, const std::string& t) { return JsonTool::formatTimer(r, t); });
    roundTrip<Item>("item", text, [](Item& r, const std::string& t) { return JsonTool::formatItem(r, t); });
    roundTrip<Level>("level", text, [](Level& r, const std::string& t) { return JsonTool::formatLevel(r, t); });
    roundTrip<zone::Guide>("guide", text, [](zone::Guide& r, const std::string& t) { return JsonTool::formatGuide(r, t); });
    roundTrip<zone::Heart>("heart", text, [](zone::Heart& r, const std::string& t) { return JsonTool::formatHeart(r, t); });
    roundTrip<zone::DailyReward>("daily reward", text,
                                 [](zone::DailyReward& r, const std::string& t) { return JsonTool::formatDailyReward(r, t); });
    roundTrip<zone::Online>("online", text, [](zone::Online& r, const std::string& t) { return JsonTool::formatOnline(r, t); });
    roundTrip<zone::FlowerRoom>("flower room", text,
                                [](zone::FlowerRoom& r, const std::string& t) { return JsonTool::formatFlowerRoom(r, t); });
    roundTrip<zone::Flower>("flower", text, [](zone::Flower& r, const std::string& t) { return JsonTool::formatFlower(r, t); });
    roundTrip<zone::RewardBox>("star reward", text,
                               [](zone::RewardBox& r, const std::string& t) { return JsonTool::formatStarReward(r, t); });
    roundTrip<zone::Player>("player", text, [](zone::Player& r, const std::string& t) { return JsonTool::formatPlayer(r, t); });
    roundTrip<zone::MagicSchool>("magic school", text,
                                 [](zone::MagicSchool& r, const std::string& t) { return JsonTool::formatMagicSchool(r, t); });
    roundTrip<zone::Task>("task", text, [](zone::Task& r, const std::string& t) { return JsonTool::formatTask(r, t); });
    roundTrip<Iap::Purchase>("purchase", text,
                             [](Iap::Purchase& r, const std::string& t) { return JsonTool::formatPurchase(r, t); });

    // The item's own text and the item objects of lists.
    Item item;
    if (JsonTool::formatStringToItem(text, item) == JsonTool::kSuccess && JsonTool::formatItemToString(item).empty())
        fuzz::fail("item text", "an item read from a text cannot be written");
    rapidjson::Document doc;
    JsonTool::parse(doc, text.data(), text.size());
    if (!doc.HasParseError()) {
        std::vector<Item> items;
        JsonTool::formatItems(doc, items);
        zone::Timer timer;
        JsonTool::formatTimer(timer, static_cast<const rapidjson::Value&>(doc));
        if (JsonTool::formatTimer(timer, "").empty()) fuzz::fail("timer object", "a countdown read cannot be written");
    }
    return 0;
}
