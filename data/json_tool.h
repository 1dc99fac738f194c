#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ref_counted.h"

namespace Iap {
struct Purchase;
}

namespace quorvane {

struct Item;
struct Level;
namespace zone {
struct DailyReward;
struct DayStats;
struct Flower;
struct FlowerRoom;
struct Guide;
struct Heart;
struct MagicSchool;
struct Online;
struct Player;
struct RewardBox;
struct Task;
struct Timer;
}  // namespace zone

// The one place where members of JSON values are read, assets are loaded and values are
// written as text. A member that is missing or of another kind reads as the caller's default,
// never as an error; a value that is not an object has no members.
class JsonTool : public engine::RefCounted {
public:
    ~JsonTool() override = default;
    virtual bool init() { return true; }

    // An integer number within 32 bits; 7.0, 1e2 and anything beyond the range give the default.
    static int GetInt(const rapidjson::Value& value, std::string_view name, int fallback);
    static int64_t GetInt64(const rapidjson::Value& value, std::string_view name, int64_t fallback);
    // true or false only; a number or a text gives the default.
    static bool GetBool(const rapidjson::Value& value, std::string_view name, bool fallback);
    // The string's text up to its first NUL.
    static std::string GetString(const rapidjson::Value& value, std::string_view name, const std::string& fallback);
    // Only numbers written with a fraction or an exponent count: a stored 5 gives the default,
    // and so does an integer beyond 64 bits. A number beyond the largest double (1.8e308) gives
    // the default too. The countdown times of the save records are always written with a fraction.
    static double GetDouble(const rapidjson::Value& value, std::string_view name, double fallback);
    // Any number whose value as a float is not 0; a stored 0 gives the default (assets rely on it),
    // and so does a number beyond the float range.
    static float GetFloat(const rapidjson::Value& value, std::string_view name, float fallback);

    // Loads an asset through the file search paths. False when the file is missing (the document
    // is left as it was), cannot be read, or does not parse (the document then holds the parse
    // error and a null value).
    static bool loadJson(const std::string& path, rapidjson::Document& doc);

    // Compact JSON text, of a value of any depth. Empty when the value cannot be written (a
    // number that is NaN or infinite): a truncated text is never answered.
    static std::string valueToString(const rapidjson::Value& value);
    static std::string docToString(const rapidjson::Document& doc);

    // --- the save-record codec ----------------------------------------------------------------
    // Each two-way function writes the record when `text` is empty and answers its compact JSON
    // (empty when a time is not finite: the caller must keep the stored text). Otherwise it reads
    // `text`: "error" when it does not parse (the record is untouched), else "success" with every
    // field of the record's layout set from its member or to its default. Lists in the text
    // replace the record's lists.
    static constexpr const char* kSuccess = "success";
    static constexpr const char* kError = "error";

    // The four countdown members at the top level.
    static std::string formatTimer(zone::Timer& timer, const std::string& text);
    // Reads a countdown object.
    static void formatTimer(zone::Timer& timer, const rapidjson::Value& value);
    static std::string formatItemToString(const Item& item);
    // Reads amount, state and free_amount; never the name (the item's key gives it). Answers
    // "success", or "error" when the text does not parse (the item is untouched).
    static std::string formatStringToItem(const std::string& text, Item& item);
    // Replaces the list with the items of an array of item objects.
    static void formatItems(const rapidjson::Value& array, std::vector<Item>& items);
    // Reads an item object: amount, state and name; free_amount is left alone.
    static void formatToItem(Item& item, const rapidjson::Value& value);
    static void formatItem(Item& item, const rapidjson::Value& value);
    // State and amount only.
    static std::string formatItem(Item& item, const std::string& text);
    static std::string formatLevel(Level& level, const std::string& text);
    static std::string formatGuide(zone::Guide& guide, const std::string& text);
    static std::string formatHeart(zone::Heart& heart, const std::string& text);
    static std::string formatDailyReward(zone::DailyReward& reward, const std::string& text);
    static std::string formatOnline(zone::Online& online, const std::string& text);
    static std::string formatFlowerRoom(zone::FlowerRoom& room, const std::string& text);
    static std::string formatFlower(zone::Flower& flower, const std::string& text);
    static std::string formatStarReward(zone::RewardBox& box, const std::string& text);
    static std::string formatPlayer(zone::Player& player, const std::string& text);
    // The day report, written only; "pay_user" is the number 0 or 1.
    static std::string formatDayStats(zone::DayStats& stats);
    static std::string formatMagicSchool(zone::MagicSchool& school, const std::string& text);
    static std::string formatTask(zone::Task& task, const std::string& text);
    static std::string formatPurchase(Iap::Purchase& purchase, const std::string& text);

    // Add the countdown object as "timer" and the item object as "item" to an object, with the
    // document's allocator.
    static void addTimerValue(rapidjson::Value& object, const zone::Timer& timer, rapidjson::Document& doc);
    static void addItemValue(rapidjson::Value& object, const Item& item, rapidjson::Document& doc);

    // One strict parse of the whole text into the document: an optional byte-order mark, one
    // value, nothing but white space after it (a NUL byte is no white space). Numbers read back
    // as exactly the doubles written. Deeply nested texts parse without exhausting the stack.
    // A bad text leaves the document null, holding the parse error.
    static void parse(rapidjson::Document& doc, const char* text, size_t length);

private:
    // The first member of that name when it is of the wanted kind, else null.
    static const rapidjson::Value* findMember(const rapidjson::Value& value, std::string_view name);
    // The member of that name whatever its kind, or a null value.
    static const rapidjson::Value& member(const rapidjson::Value& value, std::string_view name);
    static void readTimer(const rapidjson::Value& value, zone::Timer& timer);
};

}  // namespace quorvane
