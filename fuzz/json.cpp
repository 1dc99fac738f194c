// JSON texts through the game's reader, its getters, its writer and loadJson.
#include <rapidjson/document.h>

#include "data/json_tool.h"
#include "fuzz/fuzz_target.h"

using quorvane::JsonTool;

GLIMWICK_FUZZ_TARGET(json) {
    const char* text = reinterpret_cast<const char*>(data);
    rapidjson::Document doc;
    JsonTool::parse(doc, text, size);

    // loadJson reads the same text from a file and must agree with the reader.
    rapidjson::Document loaded;
    const bool load = JsonTool::loadJson(fuzz::writeFile("fuzz.json", data, size), loaded);
    if (load == doc.HasParseError()) fuzz::fail("json", "loadJson and parse disagree");
    if (doc.HasParseError()) return 0;

    if (doc.IsObject()) {
        for (const auto& member : doc.GetObject()) {
            const std::string_view name(member.name.GetString(), member.name.GetStringLength());
            (void)JsonTool::GetInt(doc, name, 0);
            (void)JsonTool::GetInt64(doc, name, 0);
            (void)JsonTool::GetBool(doc, name, false);
            (void)JsonTool::GetString(doc, name, "");
            (void)JsonTool::GetDouble(doc, name, 0.0);
            (void)JsonTool::GetFloat(doc, name, 0.0f);
        }
    }
    // What was read can always be written, and writing what the writer wrote reads back to
    // the same text.
    const std::string written = JsonTool::valueToString(doc);
    if (written.empty()) fuzz::fail("json", "a parsed value cannot be written");
    rapidjson::Document again;
    JsonTool::parse(again, written.data(), written.size());
    if (again.HasParseError()) fuzz::fail("json", "the written text does not parse");
    if (JsonTool::valueToString(again) != written) fuzz::fail("json", "the written text does not read back");
    if (JsonTool::valueToString(loaded) != written) fuzz::fail("json", "loadJson read another value");
    return 0;
}
