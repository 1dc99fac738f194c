// The whole check of a level file: every member the game reads has its type and range, the
// cells lie where a board can hold them, and a refused file is refused as an unreadable one is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_fixture.h"
#include "data/json_tool.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "game/level_check.h"

namespace quorvane::test {
namespace {

// Level texts are written as level 970 into a folder searched first.
class LevelCheck : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        engine::FileUtils& files = engine::FileUtils::getInstance();
        savedPaths_ = files.getSearchPaths();
        folder_ = files.getWritablePath();
        ASSERT_TRUE(files.createDirectories(folder_ + "levels"));
        files.addSearchPath(folder_, true);
        files.addSearchPath(std::string(GLIMWICK_TEST_DIR) + "/game/fixtures", true);
        previousSink_ = engine::setLogSink([this](const std::string& line) { logged_.push_back(line); });
    }

    void TearDown() override {
        engine::setLogSink(previousSink_);
        engine::FileUtils::getInstance().setSearchPaths(savedPaths_);
        BoardFixture::TearDown();
    }

    // gotoGame on the text as level 970; what it logged is in logged_.
    bool load(const std::string& text) {
        EXPECT_TRUE(engine::FileUtils::getInstance().writeStringToFile(text, folder_ + "levels/level_970.json"));
        logged_.clear();
        return gm_->gotoGame(970);
    }

    // A sound level's members with `members` in front (a member given twice is read first there).
    static std::string level(const std::string& members, const std::string& cells = "") {
        std::string text = "{" + members;
        if (!members.empty()) text += ",";
        text += R"("shoot":20,"target":11,"max_star":1000,"mode":0,"bubble_type":3,"random_type":0,"guide":false,)";
        text += "\"data\":[" + cells + "]}";
        return text;
    }
    static std::string cell(int x, int y, const std::string& extra = "") {
        return "{\"type\":0,\"grid2d_x\":" + std::to_string(x) + ",\"grid2d_y\":" + std::to_string(y) + extra + "}";
    }

    std::vector<std::string> savedPaths_;
    std::string folder_;
    engine::LogSink previousSink_;
    std::vector<std::string> logged_;
};

TEST_F(LevelCheck, MembersOfTheWrongTypeOrOutOfRangeAreRefusedNamingTheFileAndTheMember) {
    struct Case {
        std::string text;
        const char* says;
    };
    const std::vector<Case> cases = {
        // Each of these once played: a score that overflowed, a level won at once or never.
        {level(R"("shoot":2147483647)"), "\"shoot\" is 2147483647"},
        {level(R"("target":-3)"), "\"target\" is -3"},
        {level(R"("max_star":-100)"), "\"max_star\" is -100"},
        {level(R"("mode":9)"), "\"mode\" is 9"},
        {level("", cell(2147483647, 0)), "cell record 0 of \"data\" at (2147483647, 0): \"grid2d_x\""},
        {level("", cell(0, 0) + "," + cell(1000000, 1000000)), "cell record 1 of \"data\" at (1000000, 1000000)"},
        // Strings, fractions and other types where numbers belong.
        {level(R"("shoot":"20")"), "\"shoot\" must be a whole number from 1 to 999"},
        {level(R"("target":3.0)"), "\"target\" must be a whole number"},
        {level(R"("max_star":"3000")"), "\"max_star\" must be a whole number"},
        {level(R"("mode":"star")"), "\"mode\" must be a whole number"},
        {level(R"("bubble_type":"3")"), "\"bubble_type\" must be a whole number"},
        {level(R"("random_type":null)"), "\"random_type\" must be a whole number"},
        {level(R"("guide":1)"), "\"guide\" must be true or false"},
        {level("", R"({"type":"3","grid2d_x":0,"grid2d_y":0})"), "cell record 0 of \"data\" at (0, 0): \"type\""},
        {level("", R"({"type":0,"grid2d_x":1.5,"grid2d_y":0})"), "at (?, 0): \"grid2d_x\" must be a whole number"},
        {level("", R"({"type":0,"grid2d_x":1,"grid2d_y":"2"})"), "at (1, ?): \"grid2d_y\""},
        {level("", cell(0, 0, R"(,"on":"45")")), "\"on\" must be a whole number"},
        {level("", cell(0, 0, R"(,"on":45,"open":0)")), "\"open\" must be true or false"},
        {level("", cell(0, 0, R"(,"on":46,"angle":"90")")), "\"angle\" must be a number"},
        {level("", cell(0, 0, R"(,"on":46,"angle":1e9)")), "\"angle\" must be a number"},
        {level("", cell(0, 0) + ",5"), "cell record 1 of \"data\" is not an object"},
        {R"({"shoot":20,"target":11,"max_star":1000,"data":{"type":0}})", "\"data\" must be an array"},
        {level(R"("preset_bubble":2)"), "\"preset_bubble\" must be an array"},
        {level(R"("preset_bubble":[1,"2"])"), "\"preset_bubble\" colour"},
        // The counts a level must give.
        {R"({"shoot":20,"mode":0})", "\"target\" is missing"},
        {R"({"target":3,"max_star":100,"mode":0})", "\"shoot\" is missing"},
        {R"({"shoot":20,"target":3,"mode":0})", "\"max_star\" is missing"},
        {level(R"("shoot":0)"), "\"shoot\" is 0"},
        {level(R"("shoot":1000)"), "\"shoot\" is 1000; it must lie from 1 to 999"},
        {level(R"("target":0)"), "\"target\" is 0"},
        {level(R"("target":1000)"), "\"target\" is 1000"},
        {level(R"("max_star":0)"), "\"max_star\" is 0"},
        {level(R"("max_star":200001)"), "\"max_star\" is 200001"},
        {level(R"("mode":-1)"), "\"mode\" is -1"},
        // Cells off the range the board holds: a column beyond the witch's reach, a row above
        // the ceiling or below the deepest, a turning board's cell too far out.
        {level("", cell(12, 0)), "\"grid2d_x\" is 12; it must lie from -1 to 11"},
        {level("", cell(-2, 3)), "\"grid2d_x\" is -2"},
        {level("", cell(0, -2)), "\"grid2d_y\" is -2; it must lie from -1 to 299"},
        {level("", cell(0, 300)), "\"grid2d_y\" is 300"},
        {level(R"("mode":2)", cell(0, 21)), "\"grid2d_y\" is 21; it must lie from -20 to 20"},
        {level(R"("mode":2)", cell(-21, 0)), "\"grid2d_x\" is -21"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(gm_->gotoGame(901));
        EXPECT_FALSE(load(c.text));
        // Refused as an unreadable file is: nothing of it is taken.
        EXPECT_EQ(gm_->getCurrentLevel(), 901);
        EXPECT_EQ(gm_->gameInfo.shoot, 20);
        EXPECT_EQ(JsonTool::GetInt(gm_->getLevelDoc(), "target", 0), 11);
        ASSERT_EQ(logged_.size(), 1u);
        EXPECT_NE(logged_[0].find("levels/level_970.json"), std::string::npos) << logged_[0];
        EXPECT_NE(logged_[0].find(c.says), std::string::npos) << logged_[0];
        // The editor asks the same function before it writes a level.
        rapidjson::Document doc;
        doc.Parse(c.text.c_str());
        ASSERT_FALSE(doc.HasParseError());
        EXPECT_NE(findLevelFileFault(doc).find(c.says), std::string::npos);
    }
}

TEST_F(LevelCheck, TheLimitsThemselvesAndTheCellsTheBoardsOwnRulesUseAreAccepted) {
    const std::vector<std::string> sound = {
        level(R"("shoot":1,"target":1,"max_star":1)"),
        level(R"("shoot":999,"target":999,"max_star":200000)"),
        level(R"("mode":4)"),
        // Members that are absent read as their defaults.
        R"({"shoot":20,"target":11,"max_star":1000})",
        level(R"("guide":true,"preset_bubble":[0,5])"),
        // The corners of the grid's range, and the ceiling row.
        level("", cell(-1, -1) + "," + cell(11, 299) + "," + cell(0, 0, R"(,"on":46,"angle":-3600)")),
        // A witch in row 0 claims cells of row -1, one at the left edge a cell of column -1.
        level(R"("mode":4)", R"({"type":-1,"grid2d_x":0,"grid2d_y":0,"on":12},)" + cell(-1, -1) + "," + cell(0, -1) +
                                 "," + cell(-1, 0) + "," + cell(1, 0) + "," + cell(-1, 1) + "," + cell(0, 1)),
        // A turning board's cells lie around (0, 0), negative ones too.
        level(R"("mode":2)", cell(-20, -20) + "," + cell(20, 20) + R"(,{"type":13,"grid2d_x":0,"grid2d_y":0})"),
    };
    for (const std::string& text : sound) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(load(text)) << (logged_.empty() ? "" : logged_[0]);
        EXPECT_EQ(gm_->getCurrentLevel(), 970);
    }
}

TEST_F(LevelCheck, AFileOfMoreCellRecordsThanABoardHoldsIsRefused) {
    auto cells = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            if (i) text += ",";
            text += cell(i % 11, i / 11);
        }
        return text;
    };
    EXPECT_TRUE(load(level("", cells(level_limits::kMaxCells))));
    EXPECT_FALSE(load(level("", cells(level_limits::kMaxCells + 1))));
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_NE(logged_[0].find("\"data\" holds 3001 cell records, more than a board holds (3000)"), std::string::npos)
        << logged_[0];
}

}  // namespace
}  // namespace quorvane::test
