#include "data/json_tool.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/file_utils.h"

namespace quorvane {

const rapidjson::Value* JsonTool::findMember(const rapidjson::Value& value, std::string_view name) {
    if (!value.IsObject()) return nullptr;
    for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
        const rapidjson::Value& key = it->name;
        if (key.GetStringLength() == name.size() && std::memcmp(key.GetString(), name.data(), name.size()) == 0) {
            return &it->value;
        }
    }
    return nullptr;
}

int JsonTool::GetInt(const rapidjson::Value& value, std::string_view name, int fallback) {
    const rapidjson::Value* member = findMember(value, name);
    return member && member->IsInt() ? member->GetInt() : fallback;
}

int64_t JsonTool::GetInt64(const rapidjson::Value& value, std::string_view name, int64_t fallback) {
    const rapidjson::Value* member = findMember(value, name);
    return member && member->IsInt64() ? member->GetInt64() : fallback;
}

bool JsonTool::GetBool(const rapidjson::Value& value, std::string_view name, bool fallback) {
    const rapidjson::Value* member = findMember(value, name);
    return member && member->IsBool() ? member->GetBool() : fallback;
}

std::string JsonTool::GetString(const rapidjson::Value& value, std::string_view name, const std::string& fallback) {
    const rapidjson::Value* member = findMember(value, name);
    return member && member->IsString() ? std::string(member->GetString()) : fallback;
}

double JsonTool::GetDouble(const rapidjson::Value& value, std::string_view name, double fallback) {
    const rapidjson::Value* member = findMember(value, name);
    return member && member->IsDouble() ? member->GetDouble() : fallback;
}

float JsonTool::GetFloat(const rapidjson::Value& value, std::string_view name, float fallback) {
    const rapidjson::Value* member = findMember(value, name);
    if (!member || !member->IsNumber()) return fallback;
    // Beyond the float range the value is an infinity (a plain conversion would be undefined).
    const double wide = member->GetDouble();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const float number = std::fabs(wide) > std::numeric_limits<float>::max() ? (wide > 0 ? kInfinity : -kInfinity)
                                                                             : static_cast<float>(wide);
    return number != 0.0f ? number : fallback;
}

void JsonTool::parse(rapidjson::Document& doc, const char* text, size_t length) {
    // The recursive reader nests one call per level, so its depth is bounded by the length. Short
    // texts (every save record) take it; longer ones the iterative reader, which accepts the same
    // texts a third slower but keeps its stack on the heap.
    constexpr size_t kRecursiveLimit = 2048;
    if (length <= kRecursiveLimit) {
        doc.Parse(text, length);
    } else {
        doc.Parse<rapidjson::kParseIterativeFlag>(text, length);
    }
}

bool JsonTool::loadJson(const std::string& path, rapidjson::Document& doc) {
    const engine::FileUtils& files = engine::FileUtils::getInstance();
    if (!files.isFileExist(path)) return false;
    std::string text;
    if (!files.readText(path, text)) return false;
    parse(doc, text.data(), text.size());
    if (doc.HasParseError()) {
        // The reader leaves the old root in place on an error; a failed load must not look loaded.
        doc.SetNull();
        return false;
    }
    return true;
}

std::string JsonTool::valueToString(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    if (!value.Accept(writer)) return std::string();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string JsonTool::docToString(const rapidjson::Document& doc) { return valueToString(doc); }

}  // namespace quorvane
