#pragma once

// Reading the resource groups of data/ui_texture.json in tests: {"<kind>": {"<group>": [...]}}
// for the kinds "texture", "plist", "dragonBones", "dragonBonesName" and the groups the boot
// screen loads.
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace testsupport {

// The string entries of one kind: of `group`, or of every group when it is null. Empty where
// the table holds no such kind or group.
inline std::vector<std::string> resourceEntries(const rapidjson::Value& table, const char* kind,
                                                const char* group = nullptr) {
    std::vector<std::string> out;
    if (!table.IsObject()) return out;
    const auto groups = table.FindMember(kind);
    if (groups == table.MemberEnd() || !groups->value.IsObject()) return out;
    for (const auto& entry : groups->value.GetObject()) {
        if (group && entry.name.GetString() != std::string(group)) continue;
        if (!entry.value.IsArray()) continue;
        for (const auto& item : entry.value.GetArray()) {
            if (item.IsString()) out.emplace_back(item.GetString(), item.GetStringLength());
        }
    }
    return out;
}

// Whether `group` (or any group when null) of the kind lists the entry.
inline bool resourceListed(const rapidjson::Value& table, const char* kind, const char* group,
                           const std::string& entry) {
    for (const std::string& listed : resourceEntries(table, kind, group)) {
        if (listed == entry) return true;
    }
    return false;
}

}  // namespace testsupport
