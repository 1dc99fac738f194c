// The shipped levels: each loads through the game manager's own path and keeps the rules a
// level file must keep, and together they hold every level kind, every bubble kind a level file
// can hold and the tutorials' levels.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/json_tool.h"
#include "data/local_data.h"
#include "game/bubble.h"
#include "game/bubble_kinds.h"
#include "game/game_manager.h"
#include "tests/support/app_fixture.h"

namespace quorvane {
namespace {

constexpr int kShipped = 340;
// Levels 1 to 20 show most kinds once each; the later ones bring their kinds in again one by one.
constexpr int kFirstLater = 21;
const char* const kKinds[] = {"Star", "Bird", "Sprite", "Animal", "Witch"};

class LevelFiles : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        boot();
        loadSaveState();
    }
};

int countCells(const rapidjson::Value& data, const char* key, std::set<int> kinds) {
    int n = 0;
    for (const rapidjson::Value& cell : data.GetArray()) n += kinds.count(JsonTool::GetInt(cell, key, -1)) ? 1 : 0;
    return n;
}

const std::vector<ZDirection> kAround = {ZDirection::Left,  ZDirection::UpLeft,    ZDirection::UpRight,
                                         ZDirection::Right, ZDirection::DownRight, ZDirection::DownLeft};

// Every cell of the file that a cover of `covers` claims (its own and its neighbours towards
// `directions`) holds `kind`.
void expectClaimedCells(const rapidjson::Value& data, std::set<int> covers, const std::vector<ZDirection>& directions,
                        int kind) {
    std::map<Grid2D, int> kinds;
    for (const rapidjson::Value& cell : data.GetArray()) {
        kinds[Grid2D(JsonTool::GetInt(cell, "grid2d_x", 0), JsonTool::GetInt(cell, "grid2d_y", 0))] =
            JsonTool::GetInt(cell, "type", -2);
    }
    GameManager* manager = GameManager::getInstance();
    for (const rapidjson::Value& cell : data.GetArray()) {
        if (!covers.count(JsonTool::GetInt(cell, "on", -1))) continue;
        const Grid2D at(JsonTool::GetInt(cell, "grid2d_x", 0), JsonTool::GetInt(cell, "grid2d_y", 0));
        std::vector<Grid2D> claimed = {at};
        for (ZDirection d : directions) claimed.push_back(manager->findGrid2D(at, d, 1));
        for (const Grid2D& c : claimed) {
            const auto found = kinds.find(c);
            if (found == kinds.end()) continue;
            EXPECT_EQ(found->second, kind) << c.x << ", " << c.y;
        }
    }
}

TEST_F(LevelFiles, EveryShippedLevelLoadsAndKeepsTheLevelFileRules) {
    GameManager* manager = GameManager::getInstance();
    std::set<int> modes;
    std::set<int> guided;
    for (int n = 1; n <= kShipped; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        ASSERT_TRUE(manager->gotoGame(n));
        const rapidjson::Document& doc = manager->getLevelDoc();
        ASSERT_TRUE(doc.IsObject());
        for (const char* key : {"shoot", "target", "mode", "bubble_type", "random_type", "max_star"}) {
            ASSERT_TRUE(doc.HasMember(key) && doc[key].IsInt()) << key;
        }
        ASSERT_TRUE(doc.HasMember("guide") && doc["guide"].IsBool());
        ASSERT_TRUE(doc.HasMember("data") && doc["data"].IsArray());
        const rapidjson::Value& data = doc["data"];
        const int mode = doc["mode"].GetInt();
        ASSERT_GE(mode, 0);
        ASSERT_LT(mode, 5);
        modes.insert(mode);
        if (doc["guide"].GetBool()) guided.insert(n);
        EXPECT_GT(doc["max_star"].GetInt(), 0);
        EXPECT_GT(doc["shoot"].GetInt(), 0);
        EXPECT_GE(doc["bubble_type"].GetInt(), 1);
        EXPECT_LE(doc["bubble_type"].GetInt(), 6);
        EXPECT_EQ(manager->gameInfo.one_star, GameManager::starThreshold(doc["max_star"].GetInt(), 0.3f));

        // The kind agrees with the level index the hub and the start screen read.
        const rapidjson::Value& info = LocalData::getInstance()->getLevelInfo(n);
        ASSERT_TRUE(info.IsObject());
        EXPECT_STREQ(JsonTool::GetString(info, "type", "").c_str(), kKinds[mode]);

        // The goal count is what the board can meet.
        const int target = doc["target"].GetInt();
        switch (static_cast<GameType>(mode)) {
            case GameType::Star: {
                EXPECT_EQ(target, 11);
                // Each goal star hides behind its column's top bubble: a column without one
                // would count as found before the first shot.
                std::set<int> top;
                for (const rapidjson::Value& cell : data.GetArray()) {
                    if (JsonTool::GetInt(cell, "grid2d_y", -1) == 0) top.insert(JsonTool::GetInt(cell, "grid2d_x", -1));
                }
                EXPECT_EQ(top.size(), 11u);
                break;
            }
            case GameType::Bird:
                EXPECT_EQ(target, countCells(data, "type", {Bubble::Bird, Bubble::KittenRed, Bubble::KittenYellow,
                                                            Bubble::KittenBlue}));
                break;
            case GameType::Animal:
                EXPECT_EQ(target, countCells(data, "on", {Bubble::Animal, Bubble::GrandpaCat}));
                // An animal's three cells are crystal: a colour group through them would take
                // the animal away without its flight, and its goal would be lost.
                expectClaimedCells(data, {Bubble::Animal, Bubble::GrandpaCat, Bubble::GrandmaCat},
                                   {ZDirection::DownLeft, ZDirection::DownRight}, Bubble::Crystal);
                break;
            case GameType::Sprite:
                EXPECT_EQ(target, 1);
                EXPECT_EQ(countCells(data, "type", {Bubble::Sprite}), 1);
                break;
            case GameType::Witch:
                // Each witch popped is one hit on the devil.
                EXPECT_GT(target, 0);
                EXPECT_EQ(target, countCells(data, "on", {Bubble::Witch}));
                // A witch's seven cells hold no kind: a colour group through them would pop the
                // witch without a hit, and the goal could no longer be met.
                expectClaimedCells(data, {Bubble::Witch}, kAround, Bubble::None);
                break;
        }
        // Every cell lies on the board (a turning board is centred on its elf instead).
        for (const rapidjson::Value& cell : data.GetArray()) {
            const int x = JsonTool::GetInt(cell, "grid2d_x", 0);
            const int y = JsonTool::GetInt(cell, "grid2d_y", 0);
            if (static_cast<GameType>(mode) == GameType::Sprite) continue;
            EXPECT_GE(y, 0);
            EXPECT_GE(x, 0);
            EXPECT_LT(x, manager->checkRowType(y)) << x << ", " << y;
        }
    }
    EXPECT_EQ(modes.size(), 5u) << "every level kind at least once";
    EXPECT_EQ(guided, (std::set<int>{1, 4, 9, 14})) << "the tutorials' levels";
    for (int n : guided) EXPECT_STRNE(GameManager::tutorialName(n), "");
}

// What the shipped levels hold, all together: every kind written in a cell's "type" or "on",
// and every kind of the bubbles and covers that the game manager builds from those cells.
std::set<int> kindsHeldByTheShippedLevels(GameManager* manager) {
    std::set<int> held;
    for (int n = 1; n <= kShipped; ++n) {
        if (!manager->gotoGame(n)) continue;
        const rapidjson::Value& data = manager->getLevelDoc()["data"];
        for (const rapidjson::Value& cell : data.GetArray()) {
            held.insert(JsonTool::GetInt(cell, "type", -1));
            held.insert(JsonTool::GetInt(cell, "on", -1));
            Bubble* b = manager->createBubble(cell);
            if (!b) continue;
            held.insert(b->getType());
            held.insert(b->getOnType());
            b->returnToPool();
        }
    }
    return held;
}

TEST_F(LevelFiles, TheShippedLevelsHoldEveryKindALevelFileCanHold) {
    // Every kind but the prop shots (Rainbow, Fire), the aim line's probe (Empty) and what the
    // board adds of itself (the goal stars and the ceiling). Where the loader reads a file kind
    // as another (Ice as Crystal, Light as Missile, BlackHole as Chomper, Bird as KittenRed, an
    // Animal cover as GrandpaCat), both are listed: the file kind and the one on the board.
    const std::map<int, const char*> fileKinds = {
        {Bubble::Blue, "colour"},          {Bubble::Green, "colour"},        {Bubble::Red, "colour"},
        {Bubble::Yellow, "colour"},        {Bubble::Violet, "colour"},       {Bubble::Pink, "colour"},
        {Bubble::Gray, "plain"},           {Bubble::Orange, "no rule"},      {Bubble::Ice, "read as Crystal"},
        {Bubble::Magic, "no rule"},        {Bubble::Witch, "cover"},         {Bubble::Sprite, "the elf"},
        {Bubble::Light, "read as Missile"}, {Bubble::Animal, "cover, read as GrandpaCat"},
        {Bubble::BlackHole, "read as Chomper"}, {Bubble::Stone, "stone"},    {Bubble::Cloud, "cover"},
        {Bubble::Make, "maker"},           {Bubble::Bomb, "bomb"},           {Bubble::Bird, "read as KittenRed"},
        {Bubble::Bat, "no rule"},          {Bubble::Add, "extra shots"},     {Bubble::Viruses, "virus"},
        {Bubble::Wheel, "wheel"},          {Bubble::Discolor, "no rule"},    {Bubble::Thorn, "thorn"},
        {Bubble::Wood1, "wood"},           {Bubble::Copy, "copier"},         {Bubble::Crystal, "crystal"},
        {Bubble::Wood2, "wood"},           {Bubble::Wood3, "wood"},          {Bubble::Missile, "missile"},
        {Bubble::Chomper, "chomper"},      {Bubble::KittenRed, "kitten"},    {Bubble::KittenYellow, "kitten"},
        {Bubble::KittenBlue, "kitten"},    {Bubble::GrandpaCat, "cover"},    {Bubble::GrandmaCat, "cover"},
        {Bubble::Cobweb, "cover"},         {Bubble::Firefly, "cover"},       {Bubble::Shell, "cover"},
        {Bubble::Arrow, "cover"},          {Bubble::HalfBlue, "cover"},      {Bubble::HalfRed, "cover"},
        {Bubble::HalfYellow, "cover"},     {Bubble::Cookie, "no rule"},
    };
    EXPECT_EQ(fileKinds.size(), static_cast<size_t>(Bubble::kKindCount) - 5);
    const std::set<int> held = kindsHeldByTheShippedLevels(GameManager::getInstance());
    for (const auto& [kind, what] : fileKinds) {
        EXPECT_TRUE(held.count(kind)) << bubble_kinds::name(kind) << " (" << what << ") is in no shipped level";
    }
}

// The kinds a level shows besides its colours and its goal: what the board plays as its own
// rule (a cell kind or a cover), each named once.
std::set<int> specialsOf(const rapidjson::Value& data) {
    // An animal's three cells are crystal as part of the animal.
    std::set<Grid2D> animalCells;
    GameManager* manager = GameManager::getInstance();
    for (const rapidjson::Value& cell : data.GetArray()) {
        const int on = JsonTool::GetInt(cell, "on", -1);
        if (on != Bubble::Animal && on != Bubble::GrandpaCat && on != Bubble::GrandmaCat) continue;
        const Grid2D at(JsonTool::GetInt(cell, "grid2d_x", 0), JsonTool::GetInt(cell, "grid2d_y", 0));
        animalCells.insert({at, manager->findGrid2D(at, ZDirection::DownLeft, 1),
                            manager->findGrid2D(at, ZDirection::DownRight, 1)});
    }
    std::set<int> kinds;
    for (const rapidjson::Value& cell : data.GetArray()) {
        const int type = JsonTool::GetInt(cell, "type", -1);
        const int on = JsonTool::GetInt(cell, "on", -1);
        const Grid2D at(JsonTool::GetInt(cell, "grid2d_x", 0), JsonTool::GetInt(cell, "grid2d_y", 0));
        if (animalCells.count(at)) continue;
        const bool goal = type == Bubble::Bird || type == Bubble::KittenYellow || type == Bubble::KittenBlue ||
                          type == Bubble::Sprite || on == Bubble::Witch || on == Bubble::Animal ||
                          on == Bubble::GrandpaCat || on == Bubble::GrandmaCat;
        if (goal) continue;
        if (type > Bubble::Pink) kinds.insert(type);
        if (on != -1) kinds.insert(on);
    }
    return kinds;
}

TEST_F(LevelFiles, TheLaterLevelsBringTheirKindsInAFewAtATimeEachFirstWithoutTheOthers) {
    GameManager* manager = GameManager::getInstance();
    std::set<int> seen;
    int introductions = 0;
    for (int n = kFirstLater; n <= kShipped; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        ASSERT_TRUE(manager->gotoGame(n));
        const std::set<int> kinds = specialsOf(manager->getLevelDoc()["data"]);
        std::set<int> fresh;
        for (int k : kinds) {
            if (!seen.count(k)) fresh.insert(k);
        }
        if (fresh.empty()) continue;
        ++introductions;
        // A new kind comes alone: the kinds already met stay off its first level, and at most
        // three of a family (the woods, the half covers) come together.
        EXPECT_EQ(fresh, kinds) << bubble_kinds::name(*fresh.begin()) << " first comes with kinds already met";
        EXPECT_LE(fresh.size(), 3u);
        seen.insert(fresh.begin(), fresh.end());
    }
    EXPECT_GE(introductions, 15) << "the kinds come in one by one, not all at once";
}

TEST_F(LevelFiles, ALevelBeyondTheShippedOnesIsMissingAndChangesNothing) {
    GameManager* manager = GameManager::getInstance();
    ASSERT_TRUE(manager->gotoGame(3));
    EXPECT_FALSE(manager->gotoGame(kShipped + 1));
    EXPECT_EQ(manager->getCurrentLevel(), 3);
}

}  // namespace
}  // namespace quorvane
