#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ref_counted.h"

namespace quorvane {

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
    // Only numbers written with a fraction or an exponent count: a stored 5 gives the default.
    // The countdown times of the save records are always written with a fraction.
    static double GetDouble(const rapidjson::Value& value, std::string_view name, double fallback);
    // Any number whose value as a float is not 0; a stored 0 gives the default (assets rely on it).
    static float GetFloat(const rapidjson::Value& value, std::string_view name, float fallback);

    // Loads an asset through the file search paths. False when the file is missing (the document
    // is left as it was), cannot be read, or does not parse (the document then holds the parse
    // error and a null value).
    static bool loadJson(const std::string& path, rapidjson::Document& doc);

    // Compact JSON text. Empty when the value cannot be written (a number that is NaN or
    // infinite): a truncated text is never answered.
    static std::string valueToString(const rapidjson::Value& value);
    static std::string docToString(const rapidjson::Document& doc);

private:
    // The first member of that name when it is of the wanted kind, else null.
    static const rapidjson::Value* findMember(const rapidjson::Value& value, std::string_view name);
};

}  // namespace quorvane
