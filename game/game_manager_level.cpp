// Level files: loading one into the game manager and turning its cells into bubbles.
#include <cstdio>
#include <cstring>
#include <string>

#include "data/json_tool.h"
#include "data/storage_data.h"
#include "data/z_csv_parser.h"
#include "engine/director.h"
#include "engine/log.h"
#include "game/bubble.h"
#include "game/game_manager.h"
#include "game/level_check.h"

namespace quorvane {

namespace {

// Substitutions of kinds that level files write but the board plays as other kinds.
int boardKind(int type) {
    // createBubble sends only types outside the colour range here, and a kind without a case is
    // played as written.
    switch (type) {
        case Bubble::Ice:
            return Bubble::Crystal;
        case Bubble::Light:
            return Bubble::Missile;
        case Bubble::BlackHole:
            return Bubble::Chomper;
        case Bubble::Bird:
            return Bubble::KittenRed;
        default:
            return type;
    }
}

}  // namespace

int GameManager::starThreshold(int maxStar, float share) {
    // The cast drops the fraction: a full score of 1005 with a share of 0.3 gives 301.
    return static_cast<int>(static_cast<float>(maxStar) * share);
}

// Replaces only the stored document and keeps the old one on failure. Counters, game type and
// layout are left alone; gotoGame sets those.
bool GameManager::loadGame(const std::string& path) {
    rapidjson::Document doc;
    if (!JsonTool::loadJson(path, doc)) return false;
    levelDoc_.Swap(doc);
    return true;
}

bool GameManager::gotoGame(int level) {
    char path[64];
    std::snprintf(path, sizeof(path), "levels/level_%d.json", level);
    // Read and check everything first, so a level that cannot be played changes nothing.
    rapidjson::Document doc;
    if (!JsonTool::loadJson(path, doc)) {
        engine::log("level file %s is missing or does not parse", path);
        return false;
    }
    // An empty string means that no fault was found. Up to here only locals have been written, so
    // returning leaves the current level as it was.
    if (const std::string fault = findLevelFileFault(doc); !fault.empty()) {
        engine::log("level file %s: %s", path, fault.c_str());
        return false;
    }

    // A replay is any level but the one the player is to win next. The raw unlock level is
    // compared, not the value capped at 340, so that 340 is a replay once it has been won.
    isOldLevel_ = level != StorageData::getInstance()->getPlayer()->level;
    levelTypes_.clear();
    currentLevel_ = level;
    // The swap takes over the parsed tree without copying it. The previous level's tree moves into
    // the local document and is freed on return, so no reference into the old levelDoc_ may be
    // kept across this call.
    levelDoc_.Swap(doc);

    gameInfo.target = JsonTool::GetInt(levelDoc_, "target", 0);
    gameInfo.max_star = JsonTool::GetInt(levelDoc_, "max_star", 0);
    // With a full score of 1000 the stars fall at 300, 600 and 900. addScore tests them in this
    // order and relies on them rising.
    gameInfo.one_star = starThreshold(gameInfo.max_star, 0.3f);
    gameInfo.two_star = starThreshold(gameInfo.max_star, 0.6f);
    gameInfo.three_star = starThreshold(gameInfo.max_star, 0.9f);
    gameInfo.bubble_type = JsonTool::GetInt(levelDoc_, "bubble_type", 0);
    gameInfo.random_type = JsonTool::GetInt(levelDoc_, "random_type", 0);
    // Every way out of a level empties the queue; a level loaded twice queues twice.
    const auto preset = levelDoc_.FindMember("preset_bubble");
    if (preset != levelDoc_.MemberEnd() && preset->value.IsArray()) {
        for (const rapidjson::Value& colour : preset->value.GetArray()) {
            // Entries that are not integers are dropped, and the others join the end of the queue
            // in file order.
            if (colour.IsInt()) presetTypes_.push_back(colour.GetInt());
        }
    }
    gameInfo.guide = JsonTool::GetBool(levelDoc_, "guide", false);
    gameInfo.shoot = JsonTool::GetInt(levelDoc_, "shoot", 0);
    gameInfo.virtual_shoot = gameInfo.shoot;
    gameInfo.mode = JsonTool::GetInt(levelDoc_, "mode", 0);
    // The game type has to be in place before the layout below asks isSpriteLevel.
    setGameType(static_cast<GameType>(gameInfo.mode));

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float w = visible.width;
    const float h = visible.height;
    originVec2_ = engine::Vec2(0.0f, 0.0f);
    // Two heights steer adjustBubbleParent: the lowest row is held at h / 2 + 100, and the board's
    // origin rests at h - 200. For a visible height of 1280 these are 740 and 1080.
    lowestVec2_ = engine::Vec2(w / 2.0f, h / 2.0f + 100.0f);
    bubbleParentLowestVec2_ = engine::Vec2(0.0f, h - 200.0f);
    // Sprite boards are centred on the game rectangle. Other boards start half a cell to its left,
    // which puts the centre of cell 0 in an even row exactly on the rectangle's left edge.
    bubbleParentVec2_ = isSpriteLevel() ? engine::Vec2(gameRect_.midX(), gameRect_.midY())
                                        : engine::Vec2(gameRect_.minX() - kCellWidth / 2.0f, h - 200.0f);
    // Whole rows that fit between the two heights, plus 4. At a height of 1280 the span is 1080 -
    // 740 = 340, and the cast drops any part of a row.
    differGridY_ = static_cast<int>((h - 200.0f - (h / 2.0f + 100.0f)) / kCellHeight) + 4;

    initBubbleType(false);
    return true;
}

Bubble* GameManager::createBubble(const rapidjson::Value& cell) {
    Bubble* bubble = RootObject::borrowObject<Bubble>();
    // When no bubble can be borrowed the caller gets null. A bubble that is returned has been
    // added to no node and no map yet; that is left to the caller.
    if (!bubble) return nullptr;
    const int x = JsonTool::GetInt(cell, "grid2d_x", 0);
    const int y = JsonTool::GetInt(cell, "grid2d_y", 0);
    int type = JsonTool::GetInt(cell, "type", 0);
    // Missing keys mean a plain bubble: nothing on it, open, and an angle of 0.
    int on = JsonTool::GetInt(cell, "on", Bubble::None);
    const bool open = JsonTool::GetBool(cell, "open", true);
    const float angle = JsonTool::GetFloat(cell, "angle", 0.0f);

    // The range test needs the colour kinds to stay consecutive from Blue to Gray in the enum.
    // Colours go through the level's colour rule, everything else through boardKind.
    if (type >= Bubble::Blue && type <= Bubble::Gray) {
        type = applyColourRule(type);
    } else {
        type = boardKind(type);
    }
    if (on == Bubble::Animal) on = Bubble::GrandpaCat;

    bubble->init(type, x, y, on);
    // These two adjustments have to follow init, which is what receives the kind of the thing on
    // the bubble. The file's open flag matters only for a shell and its angle only for an arrow.
    if (bubble->isWhatOn(Bubble::Shell) && !open) bubble->getWhatOn()->doClose();
    if (bubble->isWhatOn(Bubble::Arrow)) bubble->getWhatOn()->doRotate(angle);
    // Without the board's offset, because the position is meant for a child of the board node.
    bubble->setPosition(convertToPosition(x, y, false));
    return bubble;
}

Bubble* GameManager::randomBubble() {
    Bubble* bubble = RootObject::borrowObject<Bubble>();
    if (bubble) bubble->init(randomBubbleType(false), false);
    return bubble;
}

GameType GameManager::whichType(const char* name) const {
    // The comparison is exact, including case. Null and unknown names both fall back to Star.
    if (!name) return GameType::Star;
    if (std::strcmp(name, "star") == 0) return GameType::Star;
    if (std::strcmp(name, "bird") == 0) return GameType::Bird;
    if (std::strcmp(name, "animal") == 0) return GameType::Animal;
    if (std::strcmp(name, "sprite") == 0) return GameType::Sprite;
    if (std::strcmp(name, "witch") == 0) return GameType::Witch;
    return GameType::Star;
}

void GameManager::onLoadLevelBubbleData(int level) {
    char path[64];
    std::snprintf(path, sizeof(path), "csv/Level_%03d.csv", level);
    ZCsvParser* parser = ZCsvParser::getInstance();
    if (!parser) return;
    for (const ZCsvParser::Record& record : parser->parserCsvFile(path)) {
        for (size_t column = 0; column < 4 && column < record.size(); ++column) {
            const std::string value = record[column].second;
            (void)value;
        }
    }
}

}  // namespace quorvane
