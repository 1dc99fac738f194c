/*
 * Walks a parsed level from its top members down to its cell records and returns the first fault
 * as text, or an empty string. The helpers answer in the same way, so a caller stops at the first
 * string that is not empty. Order matters: "mode" picks the bounds for the cells, and
 * "random_type" decides how "bubble_type" and Gray cells are judged, so both are read before the
 * cells. findClaimFault comes last, when coordinates and kinds are known to be whole numbers in
 * range.
 */
#include "game/level_check.h"

#include <cmath>
#include <string>

#include "game/bubble.h"
#include "game/level_claims.h"

namespace quorvane {

namespace {

using namespace level_limits;

std::string quoted(const char* name) { return std::string("\"") + name + "\""; }

std::string range(int low, int high) { return std::to_string(low) + " to " + std::to_string(high); }

// A member that must be a whole number within [low, high] when present. `value` keeps what was
// read (or the default). Answers the fault, empty when sound.
std::string checkInt(const rapidjson::Value& object, const char* name, int low, int high, bool required, int& value) {
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd()) {
        if (required) return quoted(name) + " is missing; it must be a whole number from " + range(low, high);
        return {};
    }
    const rapidjson::Value& v = member->value;
    // IsInt holds only for a number without a fraction that fits 32 bits, so 5.0 and 3000000000
    // both stop here and GetInt below is allowed.
    if (!v.IsInt()) return quoted(name) + " must be a whole number from " + range(low, high);
    if (v.GetInt() < low || v.GetInt() > high) {
        return quoted(name) + " is " + std::to_string(v.GetInt()) + "; it must lie from " + range(low, high);
    }
    // Written only after every test, so an absent or faulty member leaves the caller's starting
    // value in place.
    value = v.GetInt();
    return {};
}

std::string checkInt(const rapidjson::Value& object, const char* name, int low, int high, bool required) {
    int ignored = 0;
    return checkInt(object, name, low, high, required, ignored);
}

// An absent member passes; the numbers 0 and 1 do not count as booleans.
std::string checkBool(const rapidjson::Value& object, const char* name) {
    const auto member = object.FindMember(name);
    if (member != object.MemberEnd() && !member->value.IsBool()) return quoted(name) + " must be true or false";
    return {};
}

// A cell coordinate as written, for naming the cell: "?" when it is no whole number.
std::string coordinate(const rapidjson::Value& record, const char* name) {
    const auto member = record.FindMember(name);
    // An absent coordinate counts as 0, the same default findClaimFault reads.
    if (member == record.MemberEnd()) return "0";
    return member->value.IsInt() ? std::to_string(member->value.GetInt()) : "?";
}

// The answer continues a sentence the caller begins. Column 12 in record 4 of a star level reads:
// cell record 4 of "data" at (12, 0): "grid2d_x" is 12; it must lie from -1 to 11.
std::string checkCell(const rapidjson::Value& record, const CellBounds& cells, int rule) {
    // Must come first: the member lookups below need an object.
    if (!record.IsObject()) return "is not an object";
    int type = 0;
    std::string fault = checkInt(record, "grid2d_x", cells.minX, cells.maxX, false);
    if (fault.empty()) fault = checkInt(record, "grid2d_y", cells.minY, cells.maxY, false);
    // The kind is kept because the Gray test below needs it; an absent "type" counts as None.
    if (fault.empty()) fault = checkInt(record, "type", Bubble::None, Bubble::kKindCount - 1, false, type);
    if (fault.empty()) fault = checkInt(record, "on", Bubble::None, Bubble::kKindCount - 1, false);
    if (fault.empty()) fault = checkBool(record, "open");
    if (fault.empty()) {
        const auto angle = record.FindMember("angle");
        // Written as a negated "within the limit", so that a NaN, which fails every comparison, is
        // refused too.
        if (angle != record.MemberEnd() &&
            (!angle->value.IsNumber() || !(std::fabs(angle->value.GetDouble()) <= kMaxArrowAngle))) {
            // The limit is spelled out in this text, so it has to change together with
            // kMaxArrowAngle.
            fault = "\"angle\" must be a number of degrees from -3600 to 3600";
        }
    }
    // A permuting rule maps colour c to entry c of the six colours.
    if (fault.empty() && rule == 1 && type == Bubble::Gray) fault = "is Gray (6) under \"random_type\" 1";
    if (fault.empty()) return {};
    return "at (" + coordinate(record, "grid2d_x") + ", " + coordinate(record, "grid2d_y") + "): " + fault;
}

}  // namespace

CellBounds levelCellBounds(GameType mode) {
    if (mode == GameType::Sprite) return CellBounds{-kSpriteReach, kSpriteReach, -kSpriteReach, kSpriteReach};
    return CellBounds{-1, 11, -1, kMaxRow};
}

// With a reach of 3, a sprite level grows from -20..20 to -23..23 both ways, and other levels to
// columns -4..14 and rows -4..302.
CellBounds boardCellBounds(GameType mode) { return levelCellBounds(mode).grown(kBoardReach); }

std::string findLevelFileFault(const rapidjson::Value& level) {
    if (!level.IsObject()) return "not a JSON object";
    int mode = 0;
    int rule = 0;
    int count = 0;
    for (const auto& [name, high] : {std::pair<const char*, int>{"shoot", kMaxShots},
                                     {"target", kMaxTarget},
                                     {"max_star", kMaxFullScore}}) {
        if (std::string fault = checkInt(level, name, 1, high, true); !fault.empty()) return fault;
    }
    // An absent mode stays 0, the star level. The number is cast to GameType further down.
    if (std::string fault = checkInt(level, "mode", 0, 4, false, mode); !fault.empty()) {
        return fault + " (0 star, 1 bird, 2 sprite, 3 animal, 4 witch)";
    }
    // Any rule is a rule (other values keep the colours as written); the count is an index.
    const int kAnyInt = 2147483647;
    // Only the type is tested, as the range spans every int. The lowest int is written as a
    // subtraction because its digits alone do not fit an int.
    if (std::string fault = checkInt(level, "random_type", -kAnyInt - 1, kAnyInt, false, rule); !fault.empty()) {
        return fault;
    }
    // Read without a limit because the limit depends on the rule: a count of 7 passes under rule 0
    // or 1 and is refused under rule 2.
    if (std::string fault = checkInt(level, "bubble_type", -kAnyInt - 1, kAnyInt, false, count); !fault.empty()) {
        return fault;
    }
    // The random rules index the six colours with the count; 0 picks the first.
    if (rule != 0 && rule != 1 && (count < 0 || count > 6)) return "\"bubble_type\" must lie between 0 and 6";
    if (std::string fault = checkBool(level, "guide"); !fault.empty()) return fault;

    const auto preset = level.FindMember("preset_bubble");
    if (preset != level.MemberEnd()) {
        if (!preset->value.IsArray()) return "\"preset_bubble\" must be an array of colours";
        if (preset->value.Size() > static_cast<rapidjson::SizeType>(kMaxShots)) {
            return "\"preset_bubble\" holds more than " + std::to_string(kMaxShots) + " colours";
        }
        for (const rapidjson::Value& colour : preset->value.GetArray()) {
            // IsInt has to be asked first, since GetInt may only be called on an int. Gray (6) is
            // refused here as well.
            if (!colour.IsInt() || colour.GetInt() < Bubble::Blue || colour.GetInt() > Bubble::Pink) {
                return "a \"preset_bubble\" colour lies outside 0 to 5";
            }
        }
    }

    const auto data = level.FindMember("data");
    if (data != level.MemberEnd()) {
        if (!data->value.IsArray()) return "\"data\" must be an array of cell records";
        const rapidjson::SizeType cells = data->value.Size();
        // Checked before the loop, so an oversized list is refused without reading its records.
        if (cells > static_cast<rapidjson::SizeType>(kMaxCells)) {
            return "\"data\" holds " + std::to_string(cells) + " cell records, more than a board holds (" +
                   std::to_string(kMaxCells) + ")";
        }
        const CellBounds bounds = levelCellBounds(static_cast<GameType>(mode));
        for (rapidjson::SizeType i = 0; i < cells; ++i) {
            if (std::string fault = checkCell(data->value[i], bounds, rule); !fault.empty()) {
                return "cell record " + std::to_string(i) + " of \"data\" " + fault;
            }
        }
    }
    // A level without "data" gets this far and has no claims to break.
    return findClaimFault(level);
}

}  // namespace quorvane
