// The editor screen: its entry, the palette, the modes, the grid's drag and the editing of single
// cells, all through real taps, drags and typed text.
#include <gtest/gtest.h>

#include "engine/director.h"
#include "tests/editor/editor_fixture.h"

namespace quorvane::test {
namespace {

class EditorScreen : public EditorFixture {};

TEST_F(EditorScreen, EntryShowsThePanelInStarModeWithBlueAndTheStarRowOutsideTheLevel) {
    EditorLevelUI* editor = openEditor("412");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isTouchAvailable());
    EXPECT_TRUE(editor->isLevelPanelShown());
    EXPECT_EQ(editor->getMode(), GameType::Star);
    EXPECT_EQ(game->getGameType(), GameType::Star);
    EXPECT_EQ(editor->getSelectedType(), Bubble::Blue);
    EXPECT_EQ(fieldText("Level"), "412");
    // No level 412 anywhere: an empty level but for the eleven stars drawn for orientation.
    EXPECT_TRUE(editor->getBubbles().empty());
    ASSERT_EQ(editor->getStarBubbles().size(), 11u);
    for (int column = 0; column <= 10; ++column) {
        const Bubble* star = editor->getStarBubbles()[static_cast<size_t>(column)];
        EXPECT_EQ(star->getType(), Bubble::Star);
        EXPECT_EQ(star->getGrid2D(), Grid2D(column, 0));
        EXPECT_TRUE(star->isVisible());
    }
    // The grid starts at the design area's left edge, 200 below the design height.
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    EXPECT_EQ(editor->getGridNode()->getPosition(), engine::Vec2((visible.width - 810.0f) / 2.0f, 1240.0f));
    const engine::Rect& rect = editor->getEditRect();
    EXPECT_FLOAT_EQ(rect.origin.x, (visible.width - 810.0f) / 2.0f + 36.8f);
    EXPECT_FLOAT_EQ(rect.origin.y, 820.0f);
    EXPECT_FLOAT_EQ(rect.size.width, 810.0f - 73.6f);
    EXPECT_FLOAT_EQ(rect.size.height, visible.height - 970.0f);
}

TEST_F(EditorScreen, ThePaletteSelectsItsKindAndMovesTheMarker) {
    EditorLevelUI* editor = openEditor("");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(fieldText("Level"), "1");
    engine::Node* marker = editor->findChildByNameDepthFirst("BubbleSelect");
    ASSERT_NE(marker, nullptr);
    for (const auto& [name, kind] : std::vector<std::pair<std::string, int>>{
             {"Cookie", Bubble::Cookie}, {"Witch", Bubble::Witch}, {"Blue", Bubble::Blue}, {"Top", Bubble::Top}}) {
        select(name);
        EXPECT_EQ(editor->getSelectedType(), kind) << name;
        engine::Node* entry = editor->findChildByNameDepthFirst(name);
        EXPECT_EQ(marker->convertToWorldSpaceAR(engine::Vec2()), entry->convertToWorldSpaceAR(engine::Vec2())) << name;
    }
    // The panel between its entries, and widgets that are no entry, select nothing.
    engine::Node* palette = editor->findChildByNameDepthFirst("BubblePanel");
    tap(palette->convertToWorldSpace(engine::Vec2(81.0f, 360.0f)));
    select("Delete");
    EXPECT_EQ(editor->getSelectedType(), Bubble::Top);
}

TEST_F(EditorScreen, AColourPlacesAndAnotherTapTakesItAway) {
    EditorLevelUI* editor = openEditor("412");
    ASSERT_NE(editor, nullptr);
    select("Red");
    tapCell(editor, 3, 2);
    Bubble* b = at(editor, 3, 2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getType(), Bubble::Red);
    EXPECT_EQ(b->getParent(), editor->getGridNode());
    EXPECT_EQ(b->getPosition(), game->convertToPosition(3, 2, GameType::Star));
    tapCell(editor, 3, 2);
    EXPECT_EQ(at(editor, 3, 2), nullptr);
    EXPECT_TRUE(b->isInPool());
    tapCell(editor, 3, 2);
    ASSERT_NE(at(editor, 3, 2), nullptr);
    EXPECT_EQ(at(editor, 3, 2)->getType(), Bubble::Red);
    EXPECT_TRUE(reported(EditorReport::Kind::Edit, "cell (3, 2): Red placed"));
    EXPECT_TRUE(reported(EditorReport::Kind::Edit, "cell (3, 2): Red removed"));
    expectSound(editor);
}

TEST_F(EditorScreen, CoversGoOnBubblesOnlyAndComeOffAgain) {
    EditorLevelUI* editor = openEditor("412");
    ASSERT_NE(editor, nullptr);
    // A cover kind over an empty cell places nothing and says nothing.
    for (const char* cover :
         {"Ice", "Cobweb", "Firefly", "Shell", "Arrow", "HalfBlue", "HalfRed", "HalfYellow", "Cookie"}) {
        select(cover);
        tapCell(editor, 4, 1);
        EXPECT_EQ(at(editor, 4, 1), nullptr) << cover;
    }
    EXPECT_TRUE(tips().empty());
    select("Green");
    tapCell(editor, 4, 1);
    select("Cobweb");
    tapCell(editor, 4, 1);
    Bubble* b = at(editor, 4, 1);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isWhatOn(Bubble::Cobweb));
    EXPECT_EQ(b->getOnType(), Bubble::Cobweb);
    // Any kind now takes the cover off and keeps the bubble.
    select("Blue");
    tapCell(editor, 4, 1);
    EXPECT_EQ(at(editor, 4, 1), b);
    EXPECT_EQ(b->getWhatOn(), nullptr);
    EXPECT_EQ(b->getType(), Bubble::Green);
    EXPECT_TRUE(reported(EditorReport::Kind::Edit, "cell (4, 1): Cobweb cover added"));
    EXPECT_TRUE(reported(EditorReport::Kind::Edit, "cell (4, 1): Cobweb cover removed"));
}

TEST_F(EditorScreen, ACloudStandsAloneAndAnyTapClearsItWhole) {
    EditorLevelUI* editor = openEditor("412");
    ASSERT_NE(editor, nullptr);
    select("Cloud");
    tapCell(editor, 2, 3);
    Bubble* b = at(editor, 2, 3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getType(), Bubble::None);
    ASSERT_TRUE(b->isCloudOn());
    Bubble* cloud = b->getWhatOn();
    select("Pink");
    tapCell(editor, 2, 3);
    EXPECT_EQ(at(editor, 2, 3), nullptr);
    EXPECT_TRUE(b->isInPool());
    EXPECT_TRUE(cloud->isInPool());
}

TEST_F(EditorScreen, AShellOpensAndClosesWithShellAndComesOffWithAnotherKind) {
    EditorLevelUI* editor = openEditor("412");
    ASSERT_NE(editor, nullptr);
    select("Yellow");
    tapCell(editor, 5, 2);
    select("Shell");
    tapCell(editor, 5, 2);
    Bubble* b = at(editor, 5, 2);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isWhatOn(Bubble::Shell));
    EXPECT_TRUE(b->getWhatOn()->getIsOpen());
    tapCell(editor, 5, 2);
    EXPECT_FALSE(b->getWhatOn()->getIsOpen());
    tapCell(editor, 5, 2);
    EXPECT_TRUE(b->getWhatOn()->getIsOpen());
    tapCell(editor, 5, 2);
    select("Red");
    tapCell(editor, 5, 2);
    EXPECT_EQ(at(editor, 5, 2), b);
    EXPECT_EQ(b->getWhatOn(), nullptr);
    EXPECT_EQ(b->getType(), Bubble::Yellow);
}

TEST_F(EditorScreen, AnArrowTurnsOneStopAPressAndAFireflyGoesAtOnce) {
    EditorLevelUI* editor = openEditor("412");
    ASSERT_NE(editor, nullptr);
    select("Violet");
    tapCell(editor, 6, 2);
    select("Arrow");
    tapCell(editor, 6, 2);
    Bubble* b = at(editor, 6, 2);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isWhatOn(Bubble::Arrow));
    tapCell(editor, 6, 2);
    step(0.6f);
    EXPECT_NEAR(b->getWhatOn()->getRotation(), 180.0f, 0.01f);
    tapCell(editor, 6, 2);
    step(0.6f);
    EXPECT_NEAR(b->getWhatOn()->getRotation(), 240.0f, 0.01f);

    select("Firefly");
    tapCell(editor, 7, 2);
    EXPECT_EQ(at(editor, 7, 2), nullptr);  // a cover: it needs a bubble
    select("Blue");
    tapCell(editor, 7, 2);
    select("Firefly");
    tapCell(editor, 7, 2);
    ASSERT_TRUE(at(editor, 7, 2)->isFireflyOn());
    tapCell(editor, 7, 2);  // any tap: the cover comes off
    EXPECT_EQ(at(editor, 7, 2)->getWhatOn(), nullptr);
    // A bubble of the Firefly kind itself goes at a tap, whatever is selected.
    tapCell(editor, 8, 2);  // empty: Firefly is a cover kind, nothing is placed
    EXPECT_EQ(at(editor, 8, 2), nullptr);
}

TEST_F(EditorScreen, ATouchOutsideTheGridChangesNothing) {
    EditorLevelUI* editor = openEditor("412");
    ASSERT_NE(editor, nullptr);
    select("Blue");
    for (const Grid2D& outside : {Grid2D(11, 0), Grid2D(10, 1), Grid2D(-1, 2), Grid2D(3, -1)}) {
        tapCell(editor, outside.x, outside.y);
        EXPECT_EQ(at(editor, outside.x, outside.y), nullptr) << outside.x << "," << outside.y;
    }
    EXPECT_TRUE(editor->getBubbles().empty());
}

TEST_F(EditorScreen, ADragMovesTheGridUpAndDownAndItsEndEditsTheCellUnderIt) {
    EditorLevelUI* editor = openEditor("412");
    ASSERT_NE(editor, nullptr);
    select("Green");
    const engine::Vec2 start = editor->getGridNode()->getPosition();
    // Row 9 lies under the panel; the grid is dragged up by four rows first.
    const engine::Vec2 from = editor->cellToWorld(Grid2D(4, 5));
    drag(from, 256.0f);
    EXPECT_EQ(editor->getGridNode()->getPosition().x, start.x);
    EXPECT_NEAR(editor->getGridNode()->getPosition().y, start.y + 256.0f, 0.01f);
    // The drag's end edited the cell under it: the grid moved with the finger, so it is the
    // cell where the drag began.
    ASSERT_NE(at(editor, 4, 5), nullptr);
    tapCell(editor, 4, 9);
    ASSERT_NE(at(editor, 4, 9), nullptr);
    drag(editor->cellToWorld(Grid2D(4, 9)), -100.0f);
    EXPECT_NEAR(editor->getGridNode()->getPosition().y, start.y + 156.0f, 0.01f);
    EXPECT_EQ(at(editor, 4, 9), nullptr);  // a tap on the bubble: it went
}

TEST_F(EditorScreen, TheLevelPanelHidesAndShowsAndTheBackKeyLeavesTheEditorOpen) {
    EditorLevelUI* editor = openEditor("412");
    ASSERT_NE(editor, nullptr);
    engine::Node* panel = editor->findChildByNameDepthFirst("LevelInfoPanel");
    ASSERT_NE(panel, nullptr);
    select("LevelPanel");
    EXPECT_FALSE(editor->isLevelPanelShown());
    stepFrames(20);
    EXPECT_FALSE(panel->isVisible());
    select("LevelPanel");
    EXPECT_TRUE(editor->isLevelPanelShown());
    stepFrames(20);
    EXPECT_TRUE(panel->isVisible());
    pressBack();
    stepFrames(30);
    EXPECT_EQ(topUI(), editor);
    EXPECT_TRUE(editor->isTouchAvailable());
}

TEST_F(EditorScreen, SpriteModeBringsTheSpriteAtTheCentreAndLeavingTakesItAway) {
    EditorLevelUI* editor = openEditor("412");
    ASSERT_NE(editor, nullptr);
    select("ModeSprite");
    EXPECT_EQ(editor->getMode(), GameType::Sprite);
    EXPECT_EQ(game->getGameType(), GameType::Sprite);
    Bubble* sprite = editor->getSpriteBubble();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(at(editor, 0, 0), sprite);
    EXPECT_EQ(sprite->getType(), Bubble::Sprite);
    for (const Bubble* star : editor->getStarBubbles()) EXPECT_FALSE(star->isVisible());
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    EXPECT_EQ(editor->getGridNode()->getPosition(), engine::Vec2(visible.width / 2, visible.height / 2 + 335));
    // The Sprite keeps its cell; the Sprite kind places nothing; negative cells are cells here.
    select("Blue");
    tapCell(editor, 0, 0);
    EXPECT_EQ(at(editor, 0, 0), sprite);
    select("Sprite");
    tapCell(editor, 1, 0);
    EXPECT_EQ(at(editor, 1, 0), nullptr);
    select("Red");
    tapCell(editor, -2, -1);
    ASSERT_NE(at(editor, -2, -1), nullptr);
    // A cell outside the game rectangle takes nothing.
    tapCell(editor, -6, 0);
    EXPECT_EQ(at(editor, -6, 0), nullptr);
    EXPECT_TRUE(reported(EditorReport::Kind::Edit, "outside the game rectangle"));

    select("ModeWitch");
    EXPECT_EQ(editor->getSpriteBubble(), nullptr);
    EXPECT_EQ(at(editor, 0, 0), nullptr);
    EXPECT_TRUE(sprite->isInPool());
    for (const auto& [cell, b] : editor->getBubbles()) EXPECT_NE(b->getType(), Bubble::Sprite);
    for (const Bubble* star : editor->getStarBubbles()) EXPECT_TRUE(star->isVisible());
    // The cells stay; what is drawn follows the mode.
    EXPECT_EQ(at(editor, -2, -1)->getPosition(), game->convertToPosition(-2, -1, GameType::Witch));
    expectSound(editor);
}

}  // namespace
}  // namespace quorvane::test
