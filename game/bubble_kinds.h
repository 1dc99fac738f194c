#pragma once

#include <rapidjson/document.h>

#include <string>

namespace quorvane {

// What is fixed about each bubble kind whatever a bubble is doing: its name (which keys
// data/bubbleInfo.json and builds picture names), its match colour, whether the board lays it
// as a cover, and the names the behaviours play on its armature. Kinds are the numbers of
// Bubble::Type; -1 is none.
namespace bubble_kinds {

constexpr int kCount = 51;

// The name of a kind 0 to 50; null for any other number.
const char* name(int kind);
// The colour under which a bubble of this kind joins a group: 0 to 5 and 24 (Viruses); the
// kittens and the half covers lend Blue, Red or Yellow; -1 for every other kind.
int matchColour(int kind);
// Laid by the board on another bubble, in the same cell.
bool isCover(int kind);
// "%sBubble.png" and "%sDevil.png" of a kind 0 to 50; empty for any other number.
std::string bubbleFrame(int kind);
std::string devilFrame(int kind);

// --- names the behaviours play --------------------------------------------------------------
constexpr const char* kIdle = "idle";
constexpr const char* kIdleEat = "idle_eat";
constexpr const char* kIdleClose = "idle_close";
constexpr const char* kClose = "close";
constexpr const char* kOpen = "open";
constexpr const char* kCopy = "copy";
constexpr const char* kWork = "work";
constexpr const char* kMake = "make";
constexpr const char* kEatIn = "eat_in";
// Indexed by the direction from the chomper to what it eats (0 left ... 5 down-left).
constexpr const char* kEatToward[6] = {"eat_l", "eat_lu", "eat_ru", "eat_r", "eat_rd", "eat_ld"};
constexpr const char* kDie = "die";
constexpr const char* kBreak = "break";
constexpr const char* kFly = "fly";

constexpr const char* kHaloArmature = "Halo";  // the docking halo; plays kDie
constexpr const char* kSlotWater = "water";    // a maker's turn counter
constexpr const char* kSlotNum = "num";        // an adder's extra-shot count
constexpr const char* kSlotBubble = "bubble";  // where a chomper holds what it eats

constexpr const char* kFireTailFile = "fx/fx_fire_tail.plist";
constexpr const char* kInfectFile = "fx/fx_infect01.plist";
constexpr const char* kTrailTexture = "res/bubble_tailing.png";

// What one kind's behaviours need of its armature: the animations they play by name, a slot
// they show displays of (with the number of displays they pick from), and the animation whose
// end moves the bubble on (the board waits for it, so it must exist).
struct ArmatureNeeds {
    int kind;
    const char* animations[10];  // null-terminated
    const char* slot;            // null for none
    int displays;
    const char* awaited;  // null for none
};

// One entry per kind that must be drawn as an armature.
const ArmatureNeeds* armatureNeeds(int kind);
const ArmatureNeeds* armatureNeedsBegin();
const ArmatureNeeds* armatureNeedsEnd();

// The animation an entry plays for a name: the "name" of the entry's object of that name, or
// the name itself.
std::string animationName(const rapidjson::Value& entry, const char* name);

// Checks a bubble table: an object with an entry for every kind, each with a "type" among
// "frame", "dragon", "image" and "spine" and a "file" that is a non-empty string or a non-empty
// array of them; every kind that must be an armature is "dragon", and every animation the
// board waits for is declared in its entry. False with a message naming the first faulty kind.
bool checkTable(const rapidjson::Value& table, std::string& error);
// Checks a bubble table against the skeletal data loaded so far: every armature a "dragon"
// kind names (each element of a "file" list) exists and holds its idle animations and the
// animations and slot displays its behaviours need, named through its entry; the docking halo
// exists with its animation. Run it once the skeletal data is loaded.
bool checkArmatures(const rapidjson::Value& table, std::string& error);

}  // namespace bubble_kinds
}  // namespace quorvane
