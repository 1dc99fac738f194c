// The save-record codec against a plain RapidJSON parse and write of the same texts, for the
// largest records: the daily reward with its seven gifts, and the player.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

#include "data/daily_reward.h"
#include "data/json_tool.h"
#include "data/player.h"

namespace {

using quorvane::Item;
using quorvane::JsonTool;

quorvane::zone::DailyReward sampleDailyReward() {
    quorvane::zone::DailyReward reward;
    reward.state = 9;
    reward.day = 2;
    reward.timer.state = 1;
    reward.timer.start = 1551740889;
    reward.timer.current = 1551741000.25;
    reward.timer.end = 1551827289;
    const char* names[] = {"Gold", "Heart", "FireBall", "AddFive", "Gold", "RainbowBall", "LightningBall"};
    const int amounts[] = {100, 1, 2, 1, 200, 1, 3600};
    for (int i = 0; i < 7; ++i) {
        Item gift;
        gift.id = names[i];
        gift.amount = amounts[i];
        gift.state = i % 2 ? 13 : 0;
        reward.rewards.push_back(gift);
    }
    return reward;
}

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

// --- the codec -------------------------------------------------------------------------------

void BM_EncodeDailyReward(benchmark::State& state) {
    quorvane::zone::DailyReward reward = sampleDailyReward();
    for (auto _ : state) benchmark::DoNotOptimize(JsonTool::formatDailyReward(reward, ""));
}
BENCHMARK(BM_EncodeDailyReward);

void BM_DecodeDailyReward(benchmark::State& state) {
    quorvane::zone::DailyReward source = sampleDailyReward();
    const std::string text = JsonTool::formatDailyReward(source, "");
    quorvane::zone::DailyReward reward;
    for (auto _ : state) {
        benchmark::DoNotOptimize(JsonTool::formatDailyReward(reward, text));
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

// --- plain RapidJSON on the same texts -------------------------------------------------------

std::string dailyRewardText() {
    quorvane::zone::DailyReward reward = sampleDailyReward();
    return JsonTool::formatDailyReward(reward, "");
}

std::string playerText() {
    quorvane::zone::Player player = samplePlayer();
    return JsonTool::formatPlayer(player, "");
}

void plainParse(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(doc.HasParseError());
    }
}

void plainWrite(benchmark::State& state, const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        benchmark::DoNotOptimize(std::string(buffer.GetString(), buffer.GetSize()));
    }
}

void BM_PlainParseDailyReward(benchmark::State& state) { plainParse(state, dailyRewardText()); }
BENCHMARK(BM_PlainParseDailyReward);
void BM_PlainWriteDailyReward(benchmark::State& state) { plainWrite(state, dailyRewardText()); }
BENCHMARK(BM_PlainWriteDailyReward);
void BM_PlainParsePlayer(benchmark::State& state) { plainParse(state, playerText()); }
BENCHMARK(BM_PlainParsePlayer);
void BM_PlainWritePlayer(benchmark::State& state) { plainWrite(state, playerText()); }
BENCHMARK(BM_PlainWritePlayer);

}  // namespace

BENCHMARK_MAIN();
