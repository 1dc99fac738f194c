#pragma once

#include <rapidjson/document.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/json_tool.h"
#include "editor/editor_level_ui.h"
#include "editor/editor_output.h"
#include "editor/editor_start_ui.h"
#include "engine/check_box.h"
#include "engine/file_utils.h"
#include "engine/text.h"
#include "game/bubble.h"
#include "game/game_manager.h"
#include "scene/scene_manager.h"
#include "scene/singleton_scene.h"
#include "tests/support/app_fixture.h"

namespace quorvane::test {

// The application booted to its title, then the stack emptied; the editor writes into a fresh
// output folder of the test's own, and every report it makes is kept. The editor is driven
// through real taps, drags and typed text.
class EditorFixture : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        boot();
        stepFrames(150);
        manager = SceneManager::getInstance();
        game = GameManager::getInstance();
        manager->removeAllUI(nullptr);
        stepFrames(1);
        out = engine::FileUtils::getInstance().getWritablePath() + "editor-test-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        std::system(("rm -rf '" + out + "'").c_str());
        editorSettings() = EditorSettings{out, false};
        setEditorReporter([this](const EditorReport& report) { reports.push_back(report); });
        clearRecords();
    }
    void TearDown() override {
        for (BaseUI* ui : held_) ui->release();
        held_.clear();
        setEditorReporter(nullptr);
        EditorLevelUI::setLevelCheck(nullptr);
        editorSettings() = EditorSettings{};
        AppFixture::TearDown();
        std::system(("rm -rf '" + out + "'").c_str());
    }

    // The editor screen opened with the parameter, as the start screen opens it, and entered.
    EditorLevelUI* openEditor(const std::string& param) {
        const UiIntent intent("hide", "show", param, UiIntent::kDefaultZ, 0, EditorLevelFlag, PushAtEnd);
        auto* editor = dynamic_cast<EditorLevelUI*>(manager->pushUI(intent, nullptr));
        if (editor) {
            editor->retain();
            held_.push_back(editor);
        }
        stepFrames(30);  // the enter clip
        return editor;
    }

    // --- touches and typing -------------------------------------------------------------
    // A tap on the cell where the grid stands now; the cell must lie in the open area between
    // the panel and the top buttons.
    void tapCell(EditorLevelUI* editor, int x, int y) {
        const engine::Vec2 point = editor->cellToWorld(Grid2D(x, y));
        EXPECT_GT(point.y, 812.0f) << "(" << x << ", " << y << ") lies under the panel";
        EXPECT_LT(point.y, 1300.0f) << "(" << x << ", " << y << ") lies under the top buttons";
        tap(point);
    }
    // Presses a palette entry or button of the top screen and lets the frame run.
    void select(const std::string& name) { ASSERT_TRUE(press(name)) << name; }
    // Types into the text field of the holder (replacing what it shows) and presses Enter.
    void typeInto(const std::string& holder, const std::string& text) {
        engine::Node* top = topUI();
        ASSERT_NE(top, nullptr);
        engine::Node* box = top->findChildByNameDepthFirst(holder);
        ASSERT_NE(box, nullptr) << holder;
        ASSERT_TRUE(engine::ui::queueTypingIntoField(box, "Text", text, true)) << holder;
        stepFrames(1);
    }
    // The numbers without which the game refuses a level (shots, a goal, a full score), typed
    // in, for tests whose point lies elsewhere.
    void typeLevelNumbers() {
        typeInto("ShootAmount", "20");
        typeInto("TargetAmount", "1");
        typeInto("MaxStarScore", "3000");
    }
    std::string fieldText(const std::string& holder) const {
        engine::Node* box = topUI() ? topUI()->findChildByNameDepthFirst(holder) : nullptr;
        auto* field = box ? dynamic_cast<engine::ui::TextField*>(box->findChildByNameDepthFirst("Text")) : nullptr;
        return field ? field->getString() : std::string("<none>");
    }
    // A press at `from`, moved in steps of 10 px by dy, released there.
    void drag(const engine::Vec2& from, float dy) {
        touchBegan(from);
        stepFrames(1);
        const int steps = static_cast<int>(std::abs(dy) / 10.0f) + 1;
        for (int i = 1; i <= steps; ++i) {
            touchMoved(engine::Vec2(from.x, from.y + dy * static_cast<float>(i) / static_cast<float>(steps)));
            stepFrames(1);
        }
        touchEnded(engine::Vec2(from.x, from.y + dy));
        stepFrames(1);
    }

    // --- what the editor holds ----------------------------------------------------------
    static Bubble* at(EditorLevelUI* editor, int x, int y) { return editor->findBubble(Grid2D(x, y)); }
    // Every bubble recorded is on loan and recorded at its own cell; each animal's and witch's
    // bubbles are recorded and belong to one group only; the Sprite is recorded.
    static void expectSound(EditorLevelUI* editor) {
        std::set<const Bubble*> grouped;
        for (const auto& [cell, b] : editor->getBubbles()) {
            EXPECT_FALSE(b->isInPool()) << cell.x << "," << cell.y;
            EXPECT_EQ(b->getGrid2D(), cell) << cell.x << "," << cell.y;
        }
        for (const auto* groups : {&editor->getAnimalMap(), &editor->getDevilMap()}) {
            for (const auto& [cover, list] : *groups) {
                EXPECT_FALSE(cover->isInPool());
                for (const Bubble* b : list) {
                    EXPECT_TRUE(grouped.insert(b).second) << "a bubble in two groups";
                    EXPECT_EQ(editor->findBubble(b->getGrid2D()), b);
                    EXPECT_EQ(b->getWhatOn(), cover);
                }
            }
        }
        if (const Bubble* sprite = editor->getSpriteBubble()) {
            EXPECT_EQ(editor->findBubble(sprite->getGrid2D()), sprite);
        }
        for (const Bubble* star : editor->getStarBubbles()) EXPECT_FALSE(star->isInPool());
    }

    // --- files --------------------------------------------------------------------------
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static bool exists(const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0;
    }
    static void writeFile(const std::string& path, const std::string& text) {
        std::system(("mkdir -p '" + path.substr(0, path.find_last_of('/')) + "'").c_str());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string levelFile(int level) const { return out + "levels/level_" + std::to_string(level) + ".json"; }
    std::string indexFile() const { return out + "data/levelsInfo.json"; }
    static rapidjson::Document parse(const std::string& text) {
        rapidjson::Document doc;
        JsonTool::parse(doc, text.data(), text.size());
        return doc;
    }
    // The cells of a level text as "x,y:type/on[/open|/angle]", in the order written.
    static std::vector<std::string> cellsOf(const std::string& text) {
        std::vector<std::string> cells;
        const rapidjson::Document doc = parse(text);
        if (!doc.IsObject() || !doc.HasMember("data") || !doc["data"].IsArray()) return cells;
        for (const rapidjson::Value& c : doc["data"].GetArray()) {
            std::string s = std::to_string(JsonTool::GetInt(c, "grid2d_x", 0)) + "," +
                            std::to_string(JsonTool::GetInt(c, "grid2d_y", 0)) + ":" +
                            std::to_string(JsonTool::GetInt(c, "type", 0)) + "/" +
                            std::to_string(JsonTool::GetInt(c, "on", -1));
            if (c.HasMember("open")) s += c["open"].IsTrue() ? "/open" : "/closed";
            if (c.HasMember("angle") && c["angle"].IsNumber()) s += "/" + std::to_string(c["angle"].GetDouble());
            cells.push_back(s);
        }
        return cells;
    }

    // --- reports ------------------------------------------------------------------------
    bool reported(EditorReport::Kind kind, const std::string& part) const {
        for (const EditorReport& r : reports) {
            if (r.kind == kind && r.text.find(part) != std::string::npos) return true;
        }
        return false;
    }
    std::string allReports() const {
        std::string text;
        for (const EditorReport& r : reports) text += r.text + "\n";
        return text;
    }
    // The texts of the floating tips now on the scene.
    std::vector<std::string> tips() const {
        std::vector<std::string> texts;
        if (!scene()) return texts;
        for (engine::Node* child : scene()->getChildren()) {
            if (child->getName() != "TipTextNode") continue;
            if (auto* text = dynamic_cast<engine::ui::Text*>(child->findChildByNameDepthFirst("Text"))) {
                texts.push_back(text->getString());
            }
        }
        return texts;
    }

    SceneManager* manager = nullptr;
    GameManager* game = nullptr;
    std::string out;
    std::vector<EditorReport> reports;
    std::vector<BaseUI*> held_;
};

}  // namespace quorvane::test
