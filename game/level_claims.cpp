/*
 * Finds cells of a level that contradict each other, in two passes. The first puts every record's
 * cell and cover kind in a map and stops at a duplicate. The second takes each animal or witch
 * cover, works out the neighbours it claims and tests them against that map and the claims made so
 * far. The map must be complete before the second pass, because a claimed cell may be recorded
 * after its cover.
 */
#include "game/level_claims.h"

#include <map>
#include <string>

#include "data/json_tool.h"
#include "game/bubble.h"
#include "game/game_manager.h"

namespace quorvane {

namespace {

std::string cellText(const Grid2D& cell) {
    return "(" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")";
}

bool isAnimalCover(int on) { return on == Bubble::Animal || on == Bubble::GrandpaCat || on == Bubble::GrandmaCat; }

}  // namespace

std::string findClaimFault(const rapidjson::Value& level) {
    if (!level.IsObject()) return {};
    const auto data = level.FindMember("data");
    if (data == level.MemberEnd() || !data->value.IsArray()) return {};

    std::map<Grid2D, int> covers;  // every cell of the level, with its record's cover kind
    for (const rapidjson::Value& record : data->value.GetArray()) {
        // Absent coordinates read as 0, so two records without any are duplicates of cell (0, 0).
        const Grid2D cell(JsonTool::GetInt(record, "grid2d_x", 0), JsonTool::GetInt(record, "grid2d_y", 0));
        const int on = JsonTool::GetInt(record, "on", Bubble::None);
        if (!covers.emplace(cell, on).second) return "two cell records for cell " + cellText(cell);
    }

    const GameManager* gm = GameManager::getInstance();
    // Claimed cell to the cell of the cover that claimed it.
    std::map<Grid2D, Grid2D> claimedBy;
    for (const auto& [cell, on] : covers) {
        const bool animal = isAnimalCover(on);
        if (!animal && on != Bubble::Witch) continue;
        const char* who = animal ? "the animal" : "the witch";
        static const ZDirection kAnimalCells[] = {ZDirection::DownRight, ZDirection::DownLeft};
        static const ZDirection kWitchCells[] = {ZDirection::Left,  ZDirection::UpLeft,    ZDirection::UpRight,
                                                 ZDirection::Right, ZDirection::DownRight, ZDirection::DownLeft};
        const ZDirection* dirs = animal ? kAnimalCells : kWitchCells;
        // Must match the length of the table chosen above.
        const int count = animal ? 2 : 6;
        for (int i = 0; i < count; ++i) {
            const Grid2D near = gm->findGrid2D(cell, dirs[i], 1);
            const std::string where = std::string(who) + " at " + cellText(cell) + " claims cell " + cellText(near);
            const auto found = covers.find(near);
            if (found == covers.end()) return where + ", which holds no bubble";
            if (found->second != Bubble::None) return where + ", which has a cover of its own";
            // Animals side by side at (3, 2) and (4, 2) both claim the cell below and between
            // them, so the later one in map order is reported.
            if (!claimedBy.emplace(near, cell).second) {
                return where + ", which the cover at " + cellText(claimedBy[near]) + " claims already";
            }
        }
    }
    return {};
}

}  // namespace quorvane
