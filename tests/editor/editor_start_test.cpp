// The editor's start screen: the typed level opens the editor screen, the back key leaves it
// open, and as a desktop build's first screen it loads the configuration tables itself.
#include <gtest/gtest.h>

#include "app/app_manager.h"
#include "data/local_data.h"
#include "tests/editor/editor_fixture.h"

namespace quorvane::test {
namespace {

class EditorStart : public EditorFixture {
protected:
    EditorStartUI* openStart() {
        auto* start = dynamic_cast<EditorStartUI*>(manager->pushUI(EditorStartFlag, UiIntent::kDefaultZ, 0));
        if (start) {
            start->retain();
            held_.push_back(start);
        }
        stepFrames(30);
        return start;
    }
    // Types the level, presses the button and waits for the editor to enter.
    EditorLevelUI* openFrom(const std::string& typed) {
        typeInto("Level", typed);
        select("EditorBtn");
        stepFrames(60);
        auto* editor = dynamic_cast<EditorLevelUI*>(topUI());
        if (editor) {
            editor->retain();
            held_.push_back(editor);
        }
        return editor;
    }
};

TEST_F(EditorStart, TheTypedLevelOpensTheEditorAndBackBringsTheStartScreenAgain) {
    EditorStartUI* start = openStart();
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->isTouchAvailable());
    EditorLevelUI* editor = openFrom("17");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getOpener(), start);
    EXPECT_EQ(fieldText("Level"), "17");
    EXPECT_EQ(editor->getMode(), GameType::Witch);  // shipped level 17 is a witch level
    EXPECT_EQ(start->getUIState(), HideState);
    select("BackBtn");
    stepFrames(60);
    EXPECT_EQ(topUI(), start);
    EXPECT_TRUE(start->isTouchAvailable());
    EXPECT_EQ(stackFlags(), std::vector<int>{EditorStartFlag});
}

TEST_F(EditorStart, AnEmptyFieldOpensLevelOneAndATextWithoutANumberLevelZero) {
    const std::vector<std::pair<std::string, std::string>> cases = {{"", "1"}, {"abc", "0"}, {"12abc", "12"}};
    for (const auto& [typed, level] : cases) {
        SCOPED_TRACE(typed);
        EditorStartUI* start = openStart();
        ASSERT_NE(start, nullptr);
        EditorLevelUI* editor = openFrom(typed);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(fieldText("Level"), level);
        manager->removeAllUI(nullptr);
        stepFrames(1);
    }
}

TEST_F(EditorStart, TheBackKeyLeavesTheStartScreenOpen) {
    EditorStartUI* start = openStart();
    ASSERT_NE(start, nullptr);
    pressBack();
    stepFrames(30);
    EXPECT_EQ(topUI(), start);
    EXPECT_TRUE(start->isTouchAvailable());
}

TEST_F(EditorStart, ASecondStartScreenDoesNotLoadTheTablesAgain) {
    LocalData* tables = LocalData::getInstance();
    ASSERT_TRUE(tables->isComplete());
    rapidjson::Document& index = tables->getLevelsInfoDoc();
    index.AddMember("probe", 1, index.GetAllocator());
    ASSERT_NE(openStart(), nullptr);
    ASSERT_NE(openStart(), nullptr);
    EXPECT_TRUE(tables->getLevelsInfoDoc().HasMember("probe"));
    EXPECT_EQ(tables->getStage(), LocalData::kStageCount);
}

// A desktop build that starts the editor: no boot screen runs, the start screen loads the tables
// while it is built.
class EditorFirstScreen : public testsupport::AppFixture {
protected:
    void TearDown() override {
        AppManager::setFirstScreen(LogoFlag);
        AppFixture::TearDown();
    }
};

TEST_F(EditorFirstScreen, AsTheFirstScreenItLoadsTheTablesWhileItIsBuilt) {
    AppManager::setFirstScreen(EditorStartFlag);
    ASSERT_FALSE(LocalData::getInstance()->isComplete());
    boot();
    EXPECT_TRUE(LocalData::getInstance()->isComplete());
    stepFrames(2);
    ASSERT_NE(topUI(), nullptr);
    EXPECT_EQ(topUI()->getUIFlag(), EditorStartFlag);
    EXPECT_EQ(stackFlags(), std::vector<int>{EditorStartFlag});
}

}  // namespace
}  // namespace quorvane::test
