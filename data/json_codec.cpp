// The stored text of every save record: members in writing order, their kinds and the defaults
// of members that are missing or of another kind.
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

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

// Writes one record straight to compact text, members in the order of the calls. The text is
// the one that a document built member by member would write.
class RecordWriter {
public:
    // Opens the root object that finish() closes, so the members a caller writes in between land
    // at the top level of the record.
    RecordWriter() : writer_(buffer_) { writer_.StartObject(); }

    // Leaves the writer waiting for a value: a call that writes exactly one value, or one whole
    // array or object through raw(), has to follow before the next key.
    void key(const char* name) { writer_.Key(name); }
    void integer(const char* name, int32_t value) {
        key(name);
        writer_.Int(value);
    }
    void boolean(const char* name, bool value) {
        key(name);
        writer_.Bool(value);
    }
    // The size is passed along, so a NUL inside the text is written as an escape instead of ending
    // it. Reading stops at the first NUL: a five-byte value of "ab", NUL, "cd" is stored whole but
    // comes back as "ab".
    void text(const char* name, const std::string& value) {
        key(name);
        writer_.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    }
    // A countdown's members; a time that is not finite cannot be written.
    void timerMembers(const zone::Timer& timer) {
        // Writes no braces of its own, so the same four members serve both layouts: formatTimer
        // puts them straight into the root object, while timer() wraps them in a nested one.
        integer("state", timer.state);
        time("start", timer.start);
        time("current", timer.current);
        time("end", timer.end);
    }
    void timer(const zone::Timer& value) {
        key("timer");
        writer_.StartObject();
        timerMembers(value);
        writer_.EndObject();
    }
    // Mirrors formatToItem, which reads these three members back. free_amount is not among them,
    // so an item nested in another record loses it on a round trip.
    void item(const Item& value) {
        key("item");
        writer_.StartObject();
        integer("amount", value.amount);
        integer("state", value.state);
        text("id", value.id);
        writer_.EndObject();
    }
    // For the arrays and list elements that the helpers do not cover. Whoever starts an array or
    // object here must end it before finish(), which closes just the root.
    rapidjson::Writer<rapidjson::StringBuffer>& raw() { return writer_; }

    // The text, or an empty one when a number could not be written.
    std::string finish() {
        // Ends the root object, so finish() can be called once per writer and nothing may be
        // written after it.
        writer_.EndObject();
        // IsComplete looks at nesting alone. A refused number leaves a key with no value while the
        // braces still balance, so without failed_ a text such as {"start":,"end":2.0} would be
        // answered as good.
        if (failed_ || !writer_.IsComplete()) return std::string();
        return std::string(buffer_.GetString(), buffer_.GetSize());
    }

private:
    // Double keeps a fraction or exponent even for whole numbers: 5 is written as 5.0, which
    // GetDouble accepts on the way back. Written through integer() it would be 5, and the time
    // would read as 0.
    void time(const char* name, double value) {
        key(name);
        // The writer refuses NaN and infinities and would leave the text cut there.
        if (!writer_.Double(value)) failed_ = true;
    }

    // Declared before writer_, which keeps a pointer to it, so the buffer is built first and
    // destroyed last.
    rapidjson::StringBuffer buffer_;
    rapidjson::Writer<rapidjson::StringBuffer> writer_;
    // Set once and never cleared: a single bad time, even deep inside a list, empties the whole
    // record's text.
    bool failed_ = false;
};

// Parses first and calls `read` only on success, which is what keeps a record untouched by a bad
// text. Success means valid JSON, not a fitting layout: a text of 5 or [] has no members, so it
// answers "success" and the callback fills the record with defaults. The document dies on return,
// so the callback has to copy what it keeps.
template <class Read>
std::string readRecord(const std::string& text, Read read) {
    rapidjson::Document doc;
    JsonTool::parse(doc, text.data(), text.size());
    if (doc.HasParseError()) return JsonTool::kError;
    read(static_cast<const rapidjson::Value&>(doc));
    return JsonTool::kSuccess;
}

}  // namespace

// Never answers a null pointer, so lookups can be chained: member(info, "item") on an element
// without an item gives the null value, and the getters then fall back to their defaults. When a
// name occurs twice the first one counts, so {"state":1,"state":2} reads as 1.
const rapidjson::Value& JsonTool::member(const rapidjson::Value& value, std::string_view name) {
    // Static because callers hold the returned reference after this function has ended.
    static const rapidjson::Value null;
    const rapidjson::Value* found = findMember(value, name);
    return found ? *found : null;
}

// Overwrites all four fields whatever it is given. A null value, as member() answers for a missing
// countdown, therefore resets the timer to zeros instead of leaving old times in it.
void JsonTool::readTimer(const rapidjson::Value& value, zone::Timer& timer) {
    timer.state = GetInt(value, "state", 0);
    timer.start = GetDouble(value, "start", 0);
    timer.current = GetDouble(value, "current", 0);
    timer.end = GetDouble(value, "end", 0);
}

// --- nested objects --------------------------------------------------------------------------

void JsonTool::addTimerValue(rapidjson::Value& object, const zone::Timer& timer, rapidjson::Document& doc) {
    // The object has to belong to this document, since the new value is moved into it and lives in
    // this allocator's memory. The member names are literals and are stored by pointer, without a
    // copy. A time that is not finite is accepted here and shows up later, when valueToString
    // gives an empty text.
    auto& alloc = doc.GetAllocator();
    rapidjson::Value value(rapidjson::kObjectType);
    value.AddMember("state", timer.state, alloc);
    value.AddMember("start", timer.start, alloc);
    value.AddMember("current", timer.current, alloc);
    value.AddMember("end", timer.end, alloc);
    // AddMember does not look for an existing name. A second call on the same object appends
    // another "timer", and findMember would go on answering the first. The move leaves `value`
    // null.
    object.AddMember("timer", value, alloc);
}

void JsonTool::addItemValue(rapidjson::Value& object, const Item& item, rapidjson::Document& doc) {
    auto& alloc = doc.GetAllocator();
    rapidjson::Value value(rapidjson::kObjectType);
    value.AddMember("amount", item.amount, alloc);
    value.AddMember("state", item.state, alloc);
    // The id is copied with the allocator because the document may outlive the item. Without the
    // allocator argument the value would merely point at the item's characters.
    value.AddMember("id", rapidjson::Value(item.id.c_str(), static_cast<rapidjson::SizeType>(item.id.size()), alloc),
                    alloc);
    object.AddMember("item", value, alloc);
}

void JsonTool::formatTimer(zone::Timer& timer, const rapidjson::Value& value) { readTimer(value, timer); }

// The id is replaced too: an object without one leaves the item with an empty id, not with the id
// it had before.
void JsonTool::formatToItem(Item& item, const rapidjson::Value& value) {
    item.amount = GetInt(value, "amount", 0);
    item.state = GetInt(value, "state", 0);
    item.id = GetString(value, "id", "");
}

// Takes a parsed value and sets the id as well, unlike the overload that takes a text, which
// leaves the id alone.
void JsonTool::formatItem(Item& item, const rapidjson::Value& value) { formatToItem(item, value); }

void JsonTool::formatItems(const rapidjson::Value& array, std::vector<Item>& items) {
    // Cleared before the kind is checked, so a value that is not an array leaves an empty list,
    // not the old one.
    items.clear();
    if (!array.IsArray()) return;
    items.reserve(array.Size());
    for (const rapidjson::Value& element : array.GetArray()) {
        // A fresh item per element keeps values from carrying over. An element that is not an
        // object still adds an item with default members, so the list keeps the array's length and
        // positions: [1, {"amount":2}] gives two items, the first with amount 0.
        Item item;
        formatToItem(item, element);
        items.push_back(std::move(item));
    }
}

// --- records ---------------------------------------------------------------------------------

std::string JsonTool::formatTimer(zone::Timer& timer, const std::string& text) {
    // The empty text selects the direction here and in the other two-way functions. Passing on the
    // empty text of a record that was never stored therefore answers JSON of the current values,
    // not "error".
    if (text.empty()) {
        RecordWriter out;
        // The members go into the root with no "timer" object around them, so the reader below
        // hands the root itself to readTimer.
        out.timerMembers(timer);
        return out.finish();
    }
    return readRecord(text, [&timer](const rapidjson::Value& v) { readTimer(v, timer); });
}

// The item layout that carries free_amount. formatItem's text lacks it, so reading such a text
// with formatStringToItem sets free_amount to 0.
std::string JsonTool::formatItemToString(const Item& item) {
    RecordWriter out;
    out.integer("amount", item.amount);
    out.integer("state", item.state);
    out.integer("free_amount", item.free_amount);
    out.text("id", item.id);
    return out.finish();
}

std::string JsonTool::formatStringToItem(const std::string& text, Item& item) {
    // There is no write direction in this function: an empty text goes to the parser, fails there
    // and answers "error".
    return readRecord(text, [&item](const rapidjson::Value& v) {
        item.amount = GetInt(v, "amount", 0);
        item.state = GetInt(v, "state", 0);
        item.free_amount = GetInt(v, "free_amount", 0);
    });
}

std::string JsonTool::formatItem(Item& item, const std::string& text) {
    if (text.empty()) {
        RecordWriter out;
        out.integer("state", item.state);
        out.integer("amount", item.amount);
        return out.finish();
    }
    // Touches two fields; the item's id and free_amount keep what they held before the call.
    return readRecord(text, [&item](const rapidjson::Value& v) {
        item.state = GetInt(v, "state", 0);
        item.amount = GetInt(v, "amount", 0);
    });
}

std::string JsonTool::formatLevel(Level& level, const std::string& text) {
    if (text.empty()) {
        RecordWriter out;
        out.integer("state", level.state);
        out.integer("score", level.score);
        out.integer("star", level.star);
        out.integer("real_star", level.real_star);
        out.integer("shoot", level.shoot);
        return out.finish();
    }
    // Each field is read by its own name with no link between them: a text with star 3 but no
    // real_star loads as star 3 and real_star 0.
    return readRecord(text, [&level](const rapidjson::Value& v) {
        level.state = GetInt(v, "state", 0);
        level.score = GetInt(v, "score", 0);
        level.star = GetInt(v, "star", 0);
        level.real_star = GetInt(v, "real_star", 0);
        level.shoot = GetInt(v, "shoot", 0);
    });
}

std::string JsonTool::formatGuide(zone::Guide& guide, const std::string& text) {
    if (text.empty()) {
        RecordWriter out;
        out.integer("state", guide.state);
        out.integer("step", guide.step);
        return out.finish();
    }
    // The write list above and this read list are kept in step by hand, as in the other records. A
    // field added only to the writer is never loaded, and one added only here is reset to its
    // default on each load.
    return readRecord(text, [&guide](const rapidjson::Value& v) {
        guide.state = GetInt(v, "state", 0);
        guide.step = GetInt(v, "step", 0);
    });
}

std::string JsonTool::formatHeart(zone::Heart& heart, const std::string& text) {
    if (text.empty()) {
        RecordWriter out;
        out.integer("state", heart.state);
        out.integer("amount", heart.amount);
        out.timer(heart.timer);
        return out.finish();
    }
    return readRecord(text, [&heart](const rapidjson::Value& v) {
        heart.state = GetInt(v, "state", 0);
        heart.amount = GetInt(v, "amount", 0);
        // A text without a countdown still zeroes heart.timer, because readTimer then gets the
        // null value.
        readTimer(member(v, "timer"), heart.timer);
    });
}

std::string JsonTool::formatDailyReward(zone::DailyReward& reward, const std::string& text) {
    if (text.empty()) {
        RecordWriter out;
        out.integer("state", reward.state);
        out.integer("day", reward.day);
        out.timer(reward.timer);
        out.key("infos");
        out.raw().StartArray();
        // Each gift is written as {"item":{...}}, one level deeper than the bare item objects that
        // formatItems expects, so that function cannot read this array.
        for (const Item& gift : reward.rewards) {
            out.raw().StartObject();
            out.item(gift);
            out.raw().EndObject();
        }
        out.raw().EndArray();
        return out.finish();
    }
    return readRecord(text, [&reward](const rapidjson::Value& v) {
        reward.state = GetInt(v, "state", 0);
        reward.day = GetInt(v, "day", 0);
        readTimer(member(v, "timer"), reward.timer);
        reward.rewards.clear();
        const rapidjson::Value& infos = member(v, "infos");
        // Leaves just the callback: the list stays empty, the fields above keep their new values
        // and the answer is still "success".
        if (!infos.IsArray()) return;
        reward.rewards.reserve(infos.Size());
        for (const rapidjson::Value& info : infos.GetArray()) {
            Item gift;
            // An element without "item" becomes a gift with amount 0 and an empty id instead of
            // being skipped, so the later gifts keep their positions.
            formatToItem(gift, member(info, "item"));
            reward.rewards.push_back(std::move(gift));
        }
    });
}

std::string JsonTool::formatOnline(zone::Online& online, const std::string& text) {
    if (text.empty()) {
        RecordWriter out;
        out.integer("state", online.state);
        out.integer("index", online.index);
        out.timer(online.timer);
        return out.finish();
    }
    return readRecord(text, [&online](const rapidjson::Value& v) {
        online.state = GetInt(v, "state", 0);
        online.index = GetInt(v, "index", 0);
        // Runs even when "timer" is missing, so times from before the load do not survive next to
        // the new index.
        readTimer(member(v, "timer"), online.timer);
    });
}

std::string JsonTool::formatFlowerRoom(zone::FlowerRoom& room, const std::string& text) {
    if (text.empty()) {
        RecordWriter out;
        out.integer("state", room.state);
        out.integer("index", room.index);
        out.integer("star", room.star);
        return out.finish();
    }
    return readRecord(text, [&room](const rapidjson::Value& v) {
        room.state = GetInt(v, "state", 0);
        room.index = GetInt(v, "index", 0);
        room.star = GetInt(v, "star", 0);
    });
}

std::string JsonTool::formatFlower(zone::Flower& flower, const std::string& text) {
    if (text.empty()) {
        RecordWriter out;
        out.integer("state", flower.state);
        out.integer("lvl", flower.lvl);
        out.integer("star", flower.star);
        out.timer(flower.timer);
        return out.finish();
    }
    return readRecord(text, [&flower](const rapidjson::Value& v) {
        flower.state = GetInt(v, "state", 0);
        flower.lvl = GetInt(v, "lvl", 0);
        flower.star = GetInt(v, "star", 0);
        // A "timer" of the wrong kind, such as a number, has no members and resets the countdown
        // just as a missing one does.
        readTimer(member(v, "timer"), flower.timer);
    });
}

std::string JsonTool::formatStarReward(zone::RewardBox& box, const std::string& text) {
    if (text.empty()) {
        RecordWriter out;
        out.integer("state", box.state);
        out.integer("index", box.index);
        return out.finish();
    }
    return readRecord(text, [&box](const rapidjson::Value& v) {
        box.state = GetInt(v, "state", 0);
        box.index = GetInt(v, "index", 0);
    });
}

std::string JsonTool::formatPlayer(zone::Player& player, const std::string& text) {
    if (text.empty()) {
        RecordWriter out;
        out.integer("day", player.day);
        out.text("version", player.version);
        out.boolean("music", player.music);
        out.boolean("sound", player.sound);
        out.boolean("rate", player.rate);
        out.boolean("no_ads", player.no_ads);
        out.boolean("vip", player.vip);
        out.boolean("pay_user", player.pay_user);
        out.integer("level", player.level);
        out.integer("pass_level", player.pass_level);
        out.boolean("stats", player.stats);
        out.boolean("reward_rate", player.reward_rate);
        out.integer("attr", player.attr);
        return out.finish();
    }
    // Replaces the whole player, not only the members present: a text of {} answers "success" and
    // leaves level 0, an empty version, and music and sound off.
    return readRecord(text, [&player](const rapidjson::Value& v) {
        player.day = GetInt(v, "day", 0);
        player.version = GetString(v, "version", "");
        // The flags must be stored as true or false. A 1, the form formatDayStats uses for
        // pay_user, reads as false here.
        player.music = GetBool(v, "music", false);
        player.sound = GetBool(v, "sound", false);
        player.rate = GetBool(v, "rate", false);
        player.no_ads = GetBool(v, "no_ads", false);
        player.vip = GetBool(v, "vip", false);
        player.pay_user = GetBool(v, "pay_user", false);
        player.level = GetInt(v, "level", 0);
        player.pass_level = GetInt(v, "pass_level", 0);
        player.stats = GetBool(v, "stats", false);
        player.reward_rate = GetBool(v, "reward_rate", false);
        player.attr = GetInt(v, "attr", 0);
    });
}

std::string JsonTool::formatDayStats(zone::DayStats& stats) {
    RecordWriter out;
    out.integer("day", stats.day);
    out.integer("pass_level", stats.pass_level);
    out.integer("pay_user", stats.pay_user ? 1 : 0);
    out.integer("unlock_level", stats.unlock_level);
    out.key("items");
    out.raw().StartArray();
    static const std::string kNoLabel;
    // items and bins are matched by index and may differ in length. With three items and one bin,
    // the second and third items get an empty "value"; bins beyond the last item are not written.
    for (size_t i = 0; i < stats.items.size(); ++i) {
        out.raw().StartObject();
        out.text("id", stats.items[i].id);
        out.text("value", i < stats.bins.size() ? stats.bins[i] : kNoLabel);
        out.integer("amount", stats.items[i].amount);
        out.raw().EndObject();
    }
    out.raw().EndArray();
    return out.finish();
}

std::string JsonTool::formatMagicSchool(zone::MagicSchool& school, const std::string& text) {
    if (text.empty()) {
        RecordWriter out;
        out.integer("state", school.state);
        out.key("infos");
        out.raw().StartArray();
        for (const zone::MagicInfo& slot : school.infos) {
            out.raw().StartObject();
            out.text("name", slot.name);
            out.integer("state", slot.state);
            // A slot's time that is not finite makes finish() drop the entire school, the other
            // slots included.
            out.timer(slot.timer);
            out.raw().EndObject();
        }
        out.raw().EndArray();
        return out.finish();
    }
    return readRecord(text, [&school](const rapidjson::Value& v) {
        school.state = GetInt(v, "state", 0);
        school.infos.clear();
        const rapidjson::Value& infos = member(v, "infos");
        if (!infos.IsArray()) return;
        school.infos.reserve(infos.Size());
        for (const rapidjson::Value& info : infos.GetArray()) {
            zone::MagicInfo slot;
            slot.name = GetString(info, "name", "");
            slot.state = GetInt(info, "state", 0);
            // A slot without a countdown is idle, unlike the other records' countdowns.
            const rapidjson::Value& timer = member(info, "timer");
            // An empty object still counts as a countdown and sets the times to 0. A missing, null
            // or otherwise wrong "timer" leaves the slot's countdown as MagicInfo constructed it.
            if (timer.IsObject()) readTimer(timer, slot.timer);
            school.infos.push_back(std::move(slot));
        }
    });
}

std::string JsonTool::formatTask(zone::Task& task, const std::string& text) {
    if (text.empty()) {
        RecordWriter out;
        out.integer("state", task.state);
        // The task's type is stored under the name "id". The read below uses the same name, and
        // changing one without the other would load every task with type 0.
        out.integer("id", task.type);
        out.integer("amount", task.amount);
        out.text("name", task.name);
        out.timer(task.timer);
        out.key("infos");
        out.raw().StartArray();
        for (const zone::TaskInfo& goal : task.infos) {
            out.raw().StartObject();
            out.integer("target", goal.target);
            out.integer("state", goal.state);
            // Nests the item under "item" beside the goal's own members, which keeps the goal's
            // "state" apart from the item's "state".
            out.item(goal.item);
            out.raw().EndObject();
        }
        out.raw().EndArray();
        return out.finish();
    }
    return readRecord(text, [&task](const rapidjson::Value& v) {
        task.state = GetInt(v, "state", 0);
        task.type = GetInt(v, "id", 0);
        task.amount = GetInt(v, "amount", 0);
        task.name = GetString(v, "name", "");
        readTimer(member(v, "timer"), task.timer);
        task.infos.clear();
        const rapidjson::Value& infos = member(v, "infos");
        // Reached after the clear, so a text without a list drops the goals the task had before
        // the call.
        if (!infos.IsArray()) return;
        task.infos.reserve(infos.Size());
        for (const rapidjson::Value& info : infos.GetArray()) {
            zone::TaskInfo goal;
            goal.target = GetInt(info, "target", 0);
            goal.state = GetInt(info, "state", 0);
            // A goal without an item keeps its target and state and gets an item with amount 0 and
            // an empty id.
            formatToItem(goal.item, member(info, "item"));
            task.infos.push_back(std::move(goal));
        }
    });
}

std::string JsonTool::formatPurchase(Iap::Purchase& purchase, const std::string& text) {
    if (text.empty()) {
        RecordWriter out;
        out.text("key", purchase.key);
        out.text("sku", purchase.sku);
        out.text("type", purchase.type);
        out.text("msg", purchase.msg);
        out.text("price", purchase.price);
        out.integer("state", purchase.state);
        out.integer("id", purchase.id);
        return out.finish();
    }
    return readRecord(text, [&purchase](const rapidjson::Value& v) {
        purchase.key = GetString(v, "key", "");
        purchase.sku = GetString(v, "sku", "");
        purchase.type = GetString(v, "type", "");
        purchase.msg = GetString(v, "msg", "");
        // The price is a text like its neighbours: a stored "4.99" is kept as it stands, while a
        // bare number 4.99 is of another kind and reads as empty.
        purchase.price = GetString(v, "price", "");
        purchase.state = GetInt(v, "state", 0);
        purchase.id = GetInt(v, "id", 0);
    });
}

}  // namespace quorvane
