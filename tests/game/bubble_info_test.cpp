// The bubble table's check when it loads: a table the board could not play is refused and the
// fault names the kind.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <functional>
#include <string>

#include "data/json_tool.h"
#include "data/local_data.h"
#include "game/bubble_kinds.h"
#include "tests/support/storage_fixture.h"

namespace quorvane {
namespace {

class BubbleTable : public testsupport::StorageFixture {
protected:
    static rapidjson::Document realTable() {
        rapidjson::Document table;
        EXPECT_TRUE(JsonTool::loadJson(LocalData::kBubbleInfoPath, table));
        return table;
    }
};

struct Fault {
    const char* what;
    std::function<void(rapidjson::Document&)> spoil;
    const char* named;  // what the message must name
};

TEST_F(BubbleTable, ATableTheBoardCannotPlayIsRefusedNamingTheKind) {
    const Fault faults[] = {
        {"an entry missing", [](rapidjson::Document& t) { t.RemoveMember("Cookie"); }, "Cookie (50)"},
        {"an entry that is no object", [](rapidjson::Document& t) { t["Stone"].SetInt(3); }, "Stone (17)"},
        {"no type", [](rapidjson::Document& t) { t["Gray"].RemoveMember("type"); }, "Gray (6)"},
        {"an unknown type", [](rapidjson::Document& t) { t["Gray"]["type"].SetString("picture"); }, "Gray (6)"},
        {"no file", [](rapidjson::Document& t) { t["Bird"].RemoveMember("file"); }, "Bird (21)"},
        {"an empty file", [](rapidjson::Document& t) { t["Bird"]["file"].SetString(""); }, "Bird (21)"},
        {"an empty file list", [](rapidjson::Document& t) { t["Witch"]["file"].SetArray(); }, "Witch (12)"},
        {"a file list with a number",
         [](rapidjson::Document& t) { t["Witch"]["file"].PushBack(5, t.GetAllocator()); }, "Witch (12)"},
        {"a kitten without its break",
         [](rapidjson::Document& t) { t["KittenBlue"].RemoveMember("break"); }, "KittenBlue (40)"},
        {"an arrow without its break", [](rapidjson::Document& t) { t["Arrow"].RemoveMember("break"); },
         "Arrow (46)"},
        {"an adder without its pop", [](rapidjson::Document& t) { t["Add"].RemoveMember("die"); }, "Add (23)"},
        {"an armature kind drawn as a picture",
         [](rapidjson::Document& t) { t["Chomper"]["type"].SetString("frame"); }, "Chomper (37)"},
    };
    // Read before any override, which the search paths find first.
    const rapidjson::Document real = realTable();
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        rapidjson::Document table;
        table.CopyFrom(real, table.GetAllocator());
        f.spoil(table);
        overrideAssets({{LocalData::kBubbleInfoPath, JsonTool::docToString(table)}});
        LocalData::destroyInstance();
        takeLog();
        loadConfig();
        LocalData* local = LocalData::getInstance();
        EXPECT_TRUE(local->isComplete());
        EXPECT_NE(local->getBubbleInfoError().find(f.named), std::string::npos) << local->getBubbleInfoError();
        // Nothing of the refused table is handed out.
        EXPECT_TRUE(local->getBubbleInfo("Blue").IsNull());
        bool logged = false;
        for (const std::string& line : takeLog()) logged = logged || line.find(f.named) != std::string::npos;
        EXPECT_TRUE(logged);
    }
}

TEST_F(BubbleTable, TheGameTablePassesAndIsHandedOut) {
    loadConfig();
    LocalData* local = LocalData::getInstance();
    EXPECT_TRUE(local->getBubbleInfoError().empty()) << local->getBubbleInfoError();
    EXPECT_TRUE(local->getBubbleInfo("Chomper").IsObject());
    EXPECT_TRUE(local->getBubbleInfo(std::string("Cookie")).IsObject());
    EXPECT_TRUE(local->getBubbleInfo("Nothing").IsNull());
    // A kind whose animations are only named by their own names may leave them out of the entry
    // as long as the board does not wait for them.
    rapidjson::Document table = realTable();
    table["Wheel"].RemoveMember("work");
    std::string error;
    EXPECT_TRUE(bubble_kinds::checkTable(table, error)) << error;
    EXPECT_FALSE(bubble_kinds::checkTable(rapidjson::Value(5), error));
}

}  // namespace
}  // namespace quorvane
