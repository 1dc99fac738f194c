/*
 * Holds the fixed data of the 51 bubble kinds and checks that the loaded tables can support it. A
 * kind number indexes a name table, and that name is both the key into the JSON table and the stem
 * of picture names. A second table lists the kinds drawn as armatures, with the animations and
 * slots they need. checkTable compares the JSON with both tables and never touches skeletal data;
 * checkArmatures then builds the armatures the JSON names and looks inside them. Each check stops
 * at its first fault and leaves the message in error.
 */
#include "game/bubble_kinds.h"

#include <cstring>
#include <vector>

#include "engine/skeletal_factory.h"
#include "game/bubble.h"

namespace quorvane {
namespace bubble_kinds {

namespace {

// The position is the kind number, so the order must match Bubble::Type: Ice is 8, Viruses 24 and
// Cookie, the last, 50. Renaming an entry changes its JSON key and both its picture names
// together. If the list were shorter than kCount, the remaining places would be null, and the
// checks that build a std::string from them would break.
const char* const kNames[kCount] = {
    "Blue",       "Green",      "Red",        "Yellow", "Violet",  "Pink",    "Gray",      "Orange",
    "Ice",        "Rainbow",    "Fire",       "Magic",  "Witch",   "Sprite",  "Light",     "Animal",
    "BlackHole",  "Stone",      "Cloud",      "Make",   "Bomb",    "Bird",    "Bat",       "Add",
    "Viruses",    "Wheel",      "Discolor",   "Thorn",  "Wood1",   "Copy",    "Star",      "Empty",
    "Crystal",    "Top",        "Wood2",      "Wood3",  "Missile", "Chomper", "KittenRed", "KittenYellow",
    "KittenBlue", "GrandpaCat", "GrandmaCat", "Cobweb", "Firefly", "Shell",   "Arrow",     "HalfBlue",
    "HalfRed",    "HalfYellow", "Cookie",
};

// The kinds whose behaviours play their armature. A kind that breaks off or pops by itself
// is only moved on by the end of that animation.
const ArmatureNeeds kNeeds[] = {
    {Bubble::Ice, {kIdle, kCopy, kDie}, nullptr, 0, nullptr},
    {Bubble::Rainbow, {kIdle, kCopy}, nullptr, 0, nullptr},
    {Bubble::Fire, {kIdle, kCopy}, nullptr, 0, nullptr},
    {Bubble::Light, {kIdle, kCopy}, nullptr, 0, nullptr},
    {Bubble::Make, {kIdle, kMake}, kSlotWater, 3, nullptr},
    {Bubble::Bomb, {kIdle}, nullptr, 0, nullptr},
    {Bubble::Add, {kIdle, kDie}, kSlotNum, 4, kDie},
    {Bubble::Viruses, {kIdle}, nullptr, 0, nullptr},
    {Bubble::Wheel, {kIdle, kWork}, nullptr, 0, nullptr},
    {Bubble::Copy, {kIdle, kCopy}, nullptr, 0, nullptr},
    {Bubble::Chomper,
     {kIdle, kEatToward[0], kEatToward[1], kEatToward[2], kEatToward[3], kEatToward[4], kEatToward[5], kIdleEat,
      kEatIn},
     kSlotBubble,
     1,
     nullptr},
    {Bubble::KittenRed, {kIdle, kBreak, kFly}, nullptr, 0, kBreak},
    {Bubble::KittenYellow, {kIdle, kBreak, kFly}, nullptr, 0, kBreak},
    {Bubble::KittenBlue, {kIdle, kBreak, kFly}, nullptr, 0, kBreak},
    {Bubble::GrandpaCat, {kIdle, kBreak, kFly}, nullptr, 0, kBreak},
    {Bubble::GrandmaCat, {kIdle, kFly}, nullptr, 0, nullptr},
    {Bubble::Firefly, {kIdle, kBreak, kFly}, nullptr, 0, kBreak},
    {Bubble::Shell, {kIdle, kClose, kOpen, kIdleClose}, nullptr, 0, nullptr},
    {Bubble::Arrow, {kIdle, kBreak, kFly}, nullptr, 0, kBreak},
};

// RapidJSON allows FindMember only on an object, so other values give null here, just as a missing
// name does. The pointer refers into the document and holds only while the table is left
// unchanged.
const rapidjson::Value* member(const rapidjson::Value& value, const char* name) {
    if (!value.IsObject()) return nullptr;
    const auto it = value.FindMember(name);
    return it == value.MemberEnd() ? nullptr : &it->value;
}

// The type is tested first because GetStringLength may be called only on a string.
bool isNonEmptyString(const rapidjson::Value& value) { return value.IsString() && value.GetStringLength() > 0; }

}  // namespace

// Checks both bounds, so -1 and 51 give null. The two checks below index kNames directly and
// depend on their kind coming from a 0 to 50 loop or from a kNeeds row.
const char* name(int kind) { return kind >= 0 && kind < kCount ? kNames[kind] : nullptr; }

// Kinds that share a colour return the same number: KittenRed and HalfRed both give 2, like Red
// itself. Gray and Orange fall through to -1 although they are named after colours.
int matchColour(int kind) {
    switch (kind) {
        case 0:
        case Bubble::KittenBlue:
        case Bubble::HalfBlue:
            return 0;
        case 2:
        case Bubble::KittenRed:
        case Bubble::HalfRed:
            return 2;
        case 3:
        case Bubble::KittenYellow:
        case Bubble::HalfYellow:
            return 3;
        // No kitten or half cover lends these colours, so each is simply its own number.
        case 1:
        case 4:
        case 5:
        case Bubble::Viruses:
            return kind;
        default:
            return -1;
    }
}

// The three coloured kittens are not covers, while GrandpaCat and GrandmaCat are. A new kind
// counts as no cover until it is listed here.
bool isCover(int kind) {
    switch (kind) {
        case Bubble::Ice:
        case Bubble::Witch:
        case Bubble::Animal:
        case Bubble::Cloud:
        case Bubble::GrandpaCat:
        case Bubble::GrandmaCat:
        case Bubble::Cobweb:
        case Bubble::Firefly:
        case Bubble::Shell:
        case Bubble::Arrow:
        case Bubble::HalfBlue:
        case Bubble::HalfRed:
        case Bubble::HalfYellow:
            return true;
        default:
            return false;
    }
}

// Going through name keeps an invalid kind from producing a bare "Bubble.png". Kind 8 gives
// "IceBubble.png"; whether such a picture exists is not checked.
std::string bubbleFrame(int kind) {
    const char* n = name(kind);
    return n ? std::string(n) + "Bubble.png" : std::string();
}

// Works as bubbleFrame does: kind 8 gives "IceDevil.png".
std::string devilFrame(int kind) {
    const char* n = name(kind);
    return n ? std::string(n) + "Devil.png" : std::string();
}

const ArmatureNeeds* armatureNeedsBegin() { return kNeeds; }
// The end is computed from the array size, so a row added to kNeeds reaches both the lookup and
// checkArmatures with no count to update.
const ArmatureNeeds* armatureNeedsEnd() { return kNeeds + sizeof(kNeeds) / sizeof(kNeeds[0]); }

// Null means the kind has no armature requirements, and checkTable then accepts any of the four
// types for it. The first matching row wins, so a kind should have a single row.
const ArmatureNeeds* armatureNeeds(int kind) {
    for (const ArmatureNeeds* n = armatureNeedsBegin(); n != armatureNeedsEnd(); ++n) {
        if (n->kind == kind) return n;
    }
    return nullptr;
}

// If the entry's "break" object carries the name "snap", asking for "break" gives "snap". If the
// object or its name is missing, or the name is a list, the answer is "break" itself; lists are
// read by idleNames.
std::string animationName(const rapidjson::Value& entry, const char* animation) {
    const rapidjson::Value* object = member(entry, animation);
    const rapidjson::Value* named = object ? member(*object, "name") : nullptr;
    if (named && named->IsString()) return std::string(named->GetString(), named->GetStringLength());
    return animation;
}

// Goes through the kinds in number order, so the message names the lowest faulty kind. Keys that
// match no kind are ignored, and error is left untouched on success.
bool checkTable(const rapidjson::Value& table, std::string& error) {
    if (!table.IsObject()) {
        error = "the bubble table is not an object";
        return false;
    }
    for (int kind = 0; kind < kCount; ++kind) {
        const std::string where = std::string(kNames[kind]) + " (" + std::to_string(kind) + ")";
        const rapidjson::Value* entry = member(table, kNames[kind]);
        if (!entry || !entry->IsObject()) {
            error = where + " has no entry";
            return false;
        }
        const rapidjson::Value* type = member(*entry, "type");
        // Null stands for both a missing and a non-string type, so the test below covers the two
        // cases and the later "dragon" comparison can rely on t being set.
        const char* t = type && type->IsString() ? type->GetString() : nullptr;
        if (!t || (std::strcmp(t, "frame") != 0 && std::strcmp(t, "dragon") != 0 && std::strcmp(t, "image") != 0 &&
                   std::strcmp(t, "spine") != 0)) {
            error = where + " has no \"type\" of \"frame\", \"dragon\", \"image\" or \"spine\"";
            return false;
        }
        const rapidjson::Value* file = member(*entry, "file");
        bool fileOk = file && isNonEmptyString(*file);
        // A list starts as acceptable if it has an element, and the loop can only turn fileOk to
        // false. A list of "a" and an empty string therefore fails, as does one holding a number.
        if (file && file->IsArray()) {
            fileOk = !file->Empty();
            for (const rapidjson::Value& f : file->GetArray()) fileOk = fileOk && isNonEmptyString(f);
        }
        if (!fileOk) {
            error = where + " has no \"file\" (a name or a list of names)";
            return false;
        }
        // A kind without a row in kNeeds has passed at this point; the remaining rules concern
        // armatures only.
        const ArmatureNeeds* needs = armatureNeeds(kind);
        if (!needs) continue;
        if (std::strcmp(t, "dragon") != 0) {
            error = where + " must be a \"dragon\": its behaviours play its armature";
            return false;
        }
        // Only the declaration is tested: the entry must hold an object under the awaited name,
        // such as "die" for Add or "break" for KittenRed. Whether the armature has that animation
        // is left to checkArmatures.
        if (needs->awaited) {
            const rapidjson::Value* awaited = member(*entry, needs->awaited);
            if (!awaited || !awaited->IsObject()) {
                error = where + " has no \"" + needs->awaited + "\" animation, and the board waits for its end";
                return false;
            }
        }
    }
    return true;
}

namespace {

// Writes error only on failure, so a caller can return false straight after it.
bool hasAnimation(engine::skeletal::ArmatureDisplay* display, const std::string& animation, const std::string& where,
                  std::string& error) {
    if (display->getAnimation()->hasAnimation(animation)) return true;
    error = where + ": armature " + display->getArmatureName() + " has no animation \"" + animation + "\"";
    return false;
}

// The idle animations an entry may start: "idle", the idle object's name, or each name of its list.
std::vector<std::string> idleNames(const rapidjson::Value& entry) {
    // A list element without a string name stands for "idle", so a list of an element named "a"
    // and a nameless one gives "a" and "idle". An empty list gives no names here, but plain "idle"
    // is still required through the animations in kNeeds.
    const rapidjson::Value* idle = member(entry, kIdle);
    const rapidjson::Value* named = idle ? member(*idle, "name") : nullptr;
    if (!named) return {kIdle};
    if (named->IsString()) return {std::string(named->GetString(), named->GetStringLength())};
    std::vector<std::string> list;
    if (named->IsArray()) {
        for (const rapidjson::Value& choice : named->GetArray()) {
            const rapidjson::Value* n = member(choice, "name");
            list.push_back(n && n->IsString() ? std::string(n->GetString(), n->GetStringLength()) : kIdle);
        }
    }
    return list;
}

}  // namespace

// Walks kNeeds and not the table, so only kinds with a row there have their armatures examined.
bool checkArmatures(const rapidjson::Value& table, std::string& error) {
    engine::skeletal::Factory* factory = engine::skeletal::Factory::getInstance();
    // The halo belongs to no bubble kind and has no row in kNeeds, so it is checked on its own
    // first.
    engine::skeletal::ArmatureDisplay* halo = factory->buildArmatureDisplay(kHaloArmature);
    if (!halo) {
        error = std::string("the docking halo ") + kHaloArmature + " is not in the skeletal data";
        return false;
    }
    if (!hasAnimation(halo, kDie, "the docking halo", error)) return false;
    for (const ArmatureNeeds* needs = armatureNeedsBegin(); needs != armatureNeedsEnd(); ++needs) {
        const std::string where = std::string(kNames[needs->kind]) + " (" + std::to_string(needs->kind) + ")";
        const rapidjson::Value* entry = member(table, kNames[needs->kind]);
        const rapidjson::Value* file = entry ? member(*entry, "file") : nullptr;
        std::vector<std::string> files;
        // A missing entry, a missing file and a list without strings all end as an empty files
        // list, reported below. Past that test entry cannot be null, which the loop over files
        // relies on.
        if (file && file->IsString()) files.emplace_back(file->GetString(), file->GetStringLength());
        if (file && file->IsArray()) {
            for (const rapidjson::Value& f : file->GetArray()) {
                if (f.IsString()) files.emplace_back(f.GetString(), f.GetStringLength());
            }
        }
        if (files.empty()) {
            error = where + " names no armature";
            return false;
        }
        for (const std::string& armature : files) {
            engine::skeletal::ArmatureDisplay* display = factory->buildArmatureDisplay(armature);
            if (!display) {
                error = where + ": armature " + armature + " is not in the skeletal data";
                return false;
            }
            // animationName cannot read a list of idles, so each possible choice is tested here.
            for (const std::string& idle : idleNames(*entry)) {
                if (!hasAnimation(display, idle, where, error)) return false;
            }
            // Some behaviours play the name itself, others the name the entry gives it.
            for (const char* const* a = needs->animations; *a; ++a) {
                // Both names are required: if the entry renames "fly" to "soar", an armature with
                // only one of the two fails.
                if (!hasAnimation(display, *a, where, error)) return false;
                if (!hasAnimation(display, animationName(*entry, *a), where, error)) return false;
            }
            if (needs->slot) {
                engine::skeletal::Slot* slot = display->getArmature()->getSlot(needs->slot);
                // More displays than needed are accepted, fewer are not: Make needs 3, Add 4 and
                // Chomper 1. The cast keeps the comparison between signed numbers.
                if (!slot || static_cast<int>(slot->getDisplayCount()) < needs->displays) {
                    error = where + ": armature " + armature + " has no slot \"" + needs->slot + "\" with " +
                            std::to_string(needs->displays) + " displays";
                    return false;
                }
            }
        }
    }
    return true;
}

}  // namespace bubble_kinds
}  // namespace quorvane
