// The save-record codec against plain RapidJSON on the same texts: a parse that reads the same
// fields into the same record (with the same type checks), and a write of the parsed document.
// The records: the largest ones (the daily reward with its seven gifts, the player) and the level,
// which a start reads 340 times.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

#include "data/daily_reward.h"
#include "data/json_tool.h"
#include "data/level.h"
#include "data/player.h"

namespace {

using quorvane::Item;
using quorvane::JsonTool;
using quorvane::Level;

quorvane::zone::DailyReward sampleDailyReward() {
    quorvane::zone::DailyReward reward;
    reward.state = 9;
    reward.day = 2;
    reward.timer.state = 1;
    reward.timer.start = 1551740889;
    // The quarter makes this a number with a fraction, while start and end are whole, so the text
    // exercises both forms. It is also exact in binary.
    reward.timer.current = 1551741000.25;
    reward.timer.end = 1551827289;
    const char* names[] = {"Gold", "Heart", "FireBall", "AddFive", "Gold", "RainbowBall", "LightningBall"};
    const int amounts[] = {100, 1, 2, 1, 200, 1, 3600};
    for (int i = 0; i < 7; ++i) {
        Item gift;
        gift.id = names[i];
        gift.amount = amounts[i];
        // Gifts at odd places, 1, 3 and 5, get state 13 and the other four get 0.
        gift.state = i % 2 ? 13 : 0;
        reward.rewards.push_back(gift);
    }
    return reward;
}

// The flags not set here, such as vip and no_ads, keep the record's defaults.
quorvane::zone::Player samplePlayer() {
    quorvane::zone::Player player;
    player.day = 12;
    player.version = "1.1.0";
    player.music = true;
    player.sound = true;
    player.pay_user = true;
    player.level = 87;
    player.pass_level = 5;
    player.stats = true;
    player.attr = 3;
    return player;
}

Level sampleLevel() {
    Level level;
    level.id = 87;
    level.state = 19;
    level.star = 3;
    level.real_star = 2;
    level.shoot = 31;
    level.score = 184250;
    return level;
}

// --- the codec -------------------------------------------------------------------------------

void BM_EncodeDailyReward(benchmark::State& state) {
    quorvane::zone::DailyReward reward = sampleDailyReward();
    // The record is built once before the loop, so only the formatting is timed.
    for (auto _ : state) benchmark::DoNotOptimize(JsonTool::formatDailyReward(reward, ""));
}
BENCHMARK(BM_EncodeDailyReward);

void BM_DecodeDailyReward(benchmark::State& state) {
    quorvane::zone::DailyReward source = sampleDailyReward();
    // The text is made by the codec itself, outside the timed loop, from a separate source record.
    const std::string text = JsonTool::formatDailyReward(source, "");
    // One target record serves all iterations, so storage its strings and list have already
    // acquired can be reused. plainParse does the same, which keeps the two comparable.
    quorvane::zone::DailyReward reward;
    for (auto _ : state) {
        benchmark::DoNotOptimize(JsonTool::formatDailyReward(reward, text));
        // The decoded fields are never read, so this makes the compiler treat the writes to the
        // record as observed.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DecodeDailyReward);

void BM_EncodePlayer(benchmark::State& state) {
    quorvane::zone::Player player = samplePlayer();
    for (auto _ : state) benchmark::DoNotOptimize(JsonTool::formatPlayer(player, ""));
}
BENCHMARK(BM_EncodePlayer);

void BM_DecodePlayer(benchmark::State& state) {
    quorvane::zone::Player source = samplePlayer();
    const std::string text = JsonTool::formatPlayer(source, "");
    quorvane::zone::Player player;
    for (auto _ : state) {
        benchmark::DoNotOptimize(JsonTool::formatPlayer(player, text));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DecodePlayer);

void BM_EncodeLevel(benchmark::State& state) {
    Level level = sampleLevel();
    for (auto _ : state) benchmark::DoNotOptimize(JsonTool::formatLevel(level, ""));
}
BENCHMARK(BM_EncodeLevel);

void BM_DecodeLevel(benchmark::State& state) {
    Level source = sampleLevel();
    const std::string text = JsonTool::formatLevel(source, "");
    Level level;
    for (auto _ : state) {
        benchmark::DoNotOptimize(JsonTool::formatLevel(level, text));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DecodeLevel);

// --- plain RapidJSON on the same texts -------------------------------------------------------

std::string dailyRewardText() {
    quorvane::zone::DailyReward reward = sampleDailyReward();
    // Both sides of the comparison work on text from the codec, so they see the same fields in the
    // same order.
    return JsonTool::formatDailyReward(reward, "");
}

std::string playerText() {
    quorvane::zone::Player player = samplePlayer();
    return JsonTool::formatPlayer(player, "");
}

// The getters a hand-written reader would use: the member when it holds the type, else the
// default.
int readInt(const rapidjson::Value& v, const char* name, int fallback) {
    auto it = v.FindMember(name);
    // IsInt holds only for whole numbers that fit 32 bits: 3.0 and 2147483648 both give the
    // fallback.
    return it != v.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : fallback;
}

double readDouble(const rapidjson::Value& v, const char* name) {
    auto it = v.FindMember(name);
    // IsNumber accepts integers as well, so a time written as 1551740889 without a decimal point
    // is still read.
    return it != v.MemberEnd() && it->value.IsNumber() ? it->value.GetDouble() : 0.0;
}

bool readBool(const rapidjson::Value& v, const char* name) {
    auto it = v.FindMember(name);
    // A missing member, one of another type and a stored false all answer false.
    return it != v.MemberEnd() && it->value.IsBool() && it->value.GetBool();
}

std::string readText(const rapidjson::Value& v, const char* name) {
    auto it = v.FindMember(name);
    return it != v.MemberEnd() && it->value.IsString()
               ? std::string(it->value.GetString(), it->value.GetStringLength())
               : std::string();
}

void readTimer(const rapidjson::Value& v, quorvane::zone::Timer& timer) {
    // Stands in for a missing or mistyped timer, so the reads below need no branch of their own:
    // state becomes -1 and the three times 0. It is static, so it is built only once.
    static const rapidjson::Value kNone(rapidjson::kObjectType);
    auto it = v.FindMember("timer");
    // Both arms are existing values, so the reference binds without a copy, which a RapidJSON
    // value does not allow.
    const rapidjson::Value& t = it != v.MemberEnd() && it->value.IsObject() ? it->value : kNone;
    timer.state = readInt(t, "state", -1);
    timer.start = readDouble(t, "start");
    timer.current = readDouble(t, "current");
    timer.end = readDouble(t, "end");
}

// Times parse and read together. Record has to be named by the caller, since it appears in no
// parameter, while Read is deduced from the function passed.
template <typename Record, typename Read>
void plainParse(benchmark::State& state, const std::string& text, Read read) {
    Record record;
    for (auto _ : state) {
        // A new document for each pass puts building and freeing the tree inside the measured
        // time.
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        // Text that fails to parse, or whose root is not an object, leaves the record as it was;
        // FindMember in the readers needs an object.
        if (!doc.HasParseError() && doc.IsObject()) read(doc, record);
        benchmark::DoNotOptimize(record);
        benchmark::ClobberMemory();
    }
}

void readDailyReward(const rapidjson::Value& v, quorvane::zone::DailyReward& reward) {
    reward.state = readInt(v, "state", -1);
    reward.day = readInt(v, "day", -1);
    readTimer(v, reward.timer);
    // The record is reused between passes, so without this the seven gifts would become 14, then
    // 21. Clearing before the array check also leaves the list empty when the member is missing.
    reward.rewards.clear();
    auto it = v.FindMember("rewards");
    if (it == v.MemberEnd() || !it->value.IsArray()) return;
    for (const rapidjson::Value& gift : it->value.GetArray()) {
        Item item;
        // An entry that is not an object still adds a default Item, so later gifts keep their
        // positions.
        if (gift.IsObject()) {
            item.id = readText(gift, "id");
            item.amount = readInt(gift, "amount", 0);
            item.state = readInt(gift, "state", 0);
        }
        reward.rewards.push_back(std::move(item));
    }
}

// Each field read here is overwritten even when its member is absent, so nothing from an earlier
// pass remains in it.
void readPlayer(const rapidjson::Value& v, quorvane::zone::Player& player) {
    player.day = readInt(v, "day", 0);
    player.version = readText(v, "version");
    player.music = readBool(v, "music");
    player.sound = readBool(v, "sound");
    player.rate = readBool(v, "rate");
    player.no_ads = readBool(v, "no_ads");
    player.vip = readBool(v, "vip");
    player.pay_user = readBool(v, "pay_user");
    player.level = readInt(v, "level", 0);
    player.pass_level = readInt(v, "pass_level", 0);
    player.stats = readBool(v, "stats");
    player.reward_rate = readBool(v, "reward_rate");
    player.attr = readInt(v, "attr", 0);
}

// The id is not read and keeps whatever the record holds. A missing state becomes -1, while the
// other fields fall back to 0.
void readLevel(const rapidjson::Value& v, Level& level) {
    level.state = readInt(v, "state", -1);
    level.score = readInt(v, "score", 0);
    level.star = readInt(v, "star", 0);
    level.real_star = readInt(v, "real_star", 0);
    level.shoot = readInt(v, "shoot", 0);
}

void plainWrite(benchmark::State& state, const std::string& text) {
    rapidjson::Document doc;
    // Parsed once before the loop, so the figure covers writing a finished tree and not filling
    // one from a record.
    doc.Parse(text.data(), text.size());
    for (auto _ : state) {
        // The buffer starts empty in each pass; one kept across passes would need clearing, or the
        // texts would pile up in it.
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        // The copy into a string is part of the measured work, so a pass ends with text that owns
        // its storage, not a view into the buffer.
        benchmark::DoNotOptimize(std::string(buffer.GetString(), buffer.GetSize()));
    }
}

std::string levelText() {
    Level level = sampleLevel();
    return JsonTool::formatLevel(level, "");
}

void BM_PlainParseDailyReward(benchmark::State& state) {
    // The text is a temporary made before plainParse starts its loop, and it lives until that call
    // returns, so the reference to it stays valid throughout.
    plainParse<quorvane::zone::DailyReward>(state, dailyRewardText(), readDailyReward);
}
BENCHMARK(BM_PlainParseDailyReward);
void BM_PlainWriteDailyReward(benchmark::State& state) { plainWrite(state, dailyRewardText()); }
BENCHMARK(BM_PlainWriteDailyReward);
void BM_PlainParsePlayer(benchmark::State& state) {
    plainParse<quorvane::zone::Player>(state, playerText(), readPlayer);
}
BENCHMARK(BM_PlainParsePlayer);
void BM_PlainWritePlayer(benchmark::State& state) { plainWrite(state, playerText()); }
BENCHMARK(BM_PlainWritePlayer);
// Level is the flat case, five integers with no list or nested object, so its cost is mostly
// parsing and member lookups.
void BM_PlainParseLevel(benchmark::State& state) { plainParse<Level>(state, levelText(), readLevel); }
BENCHMARK(BM_PlainParseLevel);
void BM_PlainWriteLevel(benchmark::State& state) { plainWrite(state, levelText()); }
BENCHMARK(BM_PlainWriteLevel);

}  // namespace

BENCHMARK_MAIN();
