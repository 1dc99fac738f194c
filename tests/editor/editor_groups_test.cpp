// Animals, witches and wheels: their placement tests, their whole removal, and the bubbles of
// the cells they claim, each of which goes back to its pool exactly once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/editor/editor_fixture.h"

namespace quorvane::test {
namespace {

class EditorGroups : public EditorFixture {
protected:
    EditorLevelUI* editor = nullptr;
    void SetUp() override {
        EditorFixture::SetUp();
        editor = openEditor("412");
        ASSERT_NE(editor, nullptr);
    }
    // Places a bubble of the kind at each cell.
    void fill(const std::string& kind, const std::vector<Grid2D>& cells) {
        select(kind);
        for (const Grid2D& c : cells) tapCell(editor, c.x, c.y);
    }
    size_t groupCount() const { return editor->getAnimalMap().size() + editor->getDevilMap().size(); }
};

TEST_F(EditorGroups, AnAnimalTakesItsCellAndTheTwoBelowAndAnyOfThemTakesItAway) {
    for (const Grid2D& touched : {Grid2D(4, 1), Grid2D(4, 2), Grid2D(5, 2)}) {
        select("Animal");
        tapCell(editor, 4, 1);  // odd row: the cells below are (4, 2) and (5, 2)
        Bubble* main = at(editor, 4, 1);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->getType(), Bubble::Crystal);
        EXPECT_EQ(main->getOnType(), Bubble::Animal);
        Bubble* cover = main->getWhatOn();
        ASSERT_NE(cover, nullptr);
        ASSERT_EQ(editor->getAnimalMap().count(cover), 1u);
        const std::vector<Bubble*>& list = editor->getAnimalMap().at(cover);
        ASSERT_EQ(list.size(), 3u);
        EXPECT_EQ(list[0], main);
        EXPECT_EQ(list[1], at(editor, 4, 2));
        EXPECT_EQ(list[2], at(editor, 5, 2));
        for (const Bubble* below : {list[1], list[2]}) {
            EXPECT_EQ(below->getType(), Bubble::Crystal);
            EXPECT_EQ(below->getOnType(), Bubble::None);
            EXPECT_EQ(below->getWhatOn(), cover);
        }
        expectSound(editor);
        const std::vector<Bubble*> gone = list;
        select("Blue");
        tapCell(editor, touched.x, touched.y);
        EXPECT_TRUE(editor->getBubbles().empty()) << touched.x << "," << touched.y;
        EXPECT_TRUE(editor->getAnimalMap().empty());
        for (const Bubble* b : gone) EXPECT_TRUE(b->isInPool());
        EXPECT_TRUE(cover->isInPool());
    }
    EXPECT_TRUE(reported(EditorReport::Kind::Edit, "animal at (4, 1) placed"));
    EXPECT_TRUE(reported(EditorReport::Kind::Edit, "animal at (4, 1) removed"));
}

TEST_F(EditorGroups, AnAnimalNeedsBothCellsBelowOnTheGrid) {
    struct Case {
        Grid2D cell;
        bool placed;
    };
    const std::vector<Case> cases = {
        {{0, 2}, false},                                   // even row: down-left would be column -1
        {{10, 2}, false},                                  // even row: the odd row below ends at column 9
        {{0, 3}, true},   {{9, 3}, true}, {{5, 0}, true},  // row 0: the upper neighbours lie off the grid
    };
    select("GrandpaCat");
    for (const Case& c : cases) {
        reports.clear();
        tapCell(editor, c.cell.x, c.cell.y);
        EXPECT_EQ(at(editor, c.cell.x, c.cell.y) != nullptr, c.placed) << c.cell.x << "," << c.cell.y;
        if (!c.placed) {
            EXPECT_TRUE(reported(EditorReport::Kind::Refusal, "refused")) << allReports();
            EXPECT_FALSE(tips().empty());
        }
        // Each placed one goes again, so the next case starts on an empty grid.
        if (c.placed) tapCell(editor, c.cell.x, c.cell.y);
        EXPECT_TRUE(editor->getBubbles().empty()) << c.cell.x << "," << c.cell.y;
    }
    EXPECT_EQ(tips(), std::vector<std::string>(tips().size(), "error"));
}

TEST_F(EditorGroups, AWitchTakesItsSixNeighboursEvenAboveTheTopRowAndAnyOfThemTakesItAway) {
    // Any of its cells on the grid takes the whole witch away.
    for (const Grid2D& touched : {Grid2D(5, 0), Grid2D(4, 0), Grid2D(6, 0), Grid2D(5, 1)}) {
        select("Witch");
        tapCell(editor, 5, 0);
        ASSERT_EQ(editor->getBubbles().size(), 7u);
        select("Red");
        tapCell(editor, touched.x, touched.y);
        EXPECT_TRUE(editor->getBubbles().empty()) << touched.x << "," << touched.y;
        EXPECT_TRUE(editor->getDevilMap().empty());
    }
    select("Witch");
    tapCell(editor, 5, 0);
    Bubble* main = at(editor, 5, 0);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->getType(), Bubble::None);
    EXPECT_EQ(main->getOnType(), Bubble::Witch);
    Bubble* cover = main->getWhatOn();
    ASSERT_EQ(editor->getDevilMap().count(cover), 1u);
    const std::vector<Bubble*> list = editor->getDevilMap().at(cover);
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[0], main);
    // In direction order: left, up-left, up-right, right, down-right, down-left.
    const std::vector<Grid2D> around = {{4, 0}, {4, -1}, {5, -1}, {6, 0}, {5, 1}, {4, 1}};
    for (size_t i = 0; i < around.size(); ++i) {
        EXPECT_EQ(list[i + 1], at(editor, around[i].x, around[i].y)) << i;
        EXPECT_EQ(list[i + 1]->getType(), Bubble::None);
        EXPECT_EQ(list[i + 1]->getWhatOn(), cover);
    }
    expectSound(editor);
    EXPECT_TRUE(reported(EditorReport::Kind::Edit, "witch at (5, 0) placed"));
    // Row -1 lies off the grid: a tap there is no edit; one on a neighbour inside takes it all.
    tapCell(editor, 4, -1);
    EXPECT_EQ(editor->getBubbles().size(), 7u);
    tapCell(editor, 4, 1);
    EXPECT_TRUE(editor->getBubbles().empty());
    EXPECT_TRUE(editor->getDevilMap().empty());
    for (const Bubble* b : list) EXPECT_TRUE(b->isInPool());
}

TEST_F(EditorGroups, AWitchNeedsTwoFreeRingsAndItsNeighboursReplaceWhatTheyHeld) {
    select("Witch");
    tapCell(editor, 3, 3);
    ASSERT_EQ(editor->getDevilMap().size(), 1u);
    // Another witch, animal or wheel within two cells refuses a witch.
    for (const Grid2D& near : {Grid2D(5, 3), Grid2D(4, 5), Grid2D(1, 3)}) {
        tapCell(editor, near.x, near.y);
        EXPECT_EQ(editor->getDevilMap().size(), 1u) << near.x << "," << near.y;
    }
    EXPECT_TRUE(reported(EditorReport::Kind::Refusal, "witch at (5, 3) refused"));
    tapCell(editor, 6, 3);  // three cells away
    EXPECT_EQ(editor->getDevilMap().size(), 2u);
    // Plain bubbles where the neighbours go are replaced, each given back once.
    fill("Red", {{8, 5}, {9, 4}});
    select("Ice");
    tapCell(editor, 9, 4);
    select("Witch");
    tapCell(editor, 9, 5);  // odd row: its neighbours are (8, 5), (9, 4), (10, 4), (10, 5), (10, 6), (9, 6)
    ASSERT_EQ(editor->getDevilMap().size(), 3u);
    Bubble* cover = at(editor, 9, 5)->getWhatOn();
    for (const Grid2D& c : std::vector<Grid2D>{{8, 5}, {9, 4}, {10, 5}}) {
        ASSERT_NE(at(editor, c.x, c.y), nullptr);
        EXPECT_EQ(at(editor, c.x, c.y)->getType(), Bubble::None);
        EXPECT_EQ(at(editor, c.x, c.y)->getWhatOn(), cover);
    }
    expectSound(editor);
}

TEST_F(EditorGroups, AWheelIsRefusedNextToAnAnimalOrAWitchButNotNextToTheCats) {
    select("GrandpaCat");
    tapCell(editor, 2, 1);
    select("Wheel");
    tapCell(editor, 1, 1);  // next to the grandpa cat
    ASSERT_NE(at(editor, 1, 1), nullptr);
    EXPECT_EQ(at(editor, 1, 1)->getType(), Bubble::Wheel);
    select("Animal");
    tapCell(editor, 6, 1);
    select("Wheel");
    tapCell(editor, 7, 1);  // next to the animal
    EXPECT_EQ(at(editor, 7, 1), nullptr);
    tapCell(editor, 5, 3);  // next to the animal's cell (6, 2): its cover link is the animal's
    EXPECT_EQ(at(editor, 5, 3), nullptr);
    tapCell(editor, 0, 4);  // on the grid's edge: a neighbour lies off it
    EXPECT_EQ(at(editor, 0, 4), nullptr);
    EXPECT_TRUE(reported(EditorReport::Kind::Refusal, "wheel at (7, 1) refused"));
    // An animal whose cells below have a wheel beside them is refused; so is one beside a wheel.
    tapCell(editor, 3, 5);
    ASSERT_NE(at(editor, 3, 5), nullptr);
    select("GrandmaCat");
    tapCell(editor, 3, 3);  // its cell (3, 4) is next to the wheel at (3, 5)
    EXPECT_EQ(at(editor, 3, 3), nullptr);
    tapCell(editor, 4, 5);  // next to the wheel itself
    EXPECT_EQ(at(editor, 4, 5), nullptr);
    tapCell(editor, 7, 5);
    EXPECT_NE(at(editor, 7, 5), nullptr);
    expectSound(editor);
}

// The placement tests do not look two cells away: an animal's cells below can fall on a
// witch's neighbours, and a witch's neighbours on the Sprite. Such a placement is refused, so
// that no bubble is listed by two groups or given back twice.
TEST_F(EditorGroups, APlacementOverACellOfAnotherGroupOrTheSpriteIsRefused) {
    select("Witch");
    tapCell(editor, 5, 4);  // its upper neighbours are (4, 3) and (5, 3)
    const std::vector<Bubble*> witch = editor->getDevilMap().begin()->second;
    select("Animal");
    tapCell(editor, 4, 2);  // even row: its cells below are (3, 3) and (4, 3)
    EXPECT_EQ(at(editor, 4, 2), nullptr);
    EXPECT_TRUE(reported(EditorReport::Kind::Refusal, "belongs to the witch at (5, 4)")) << allReports();
    EXPECT_EQ(editor->getDevilMap().begin()->second, witch);
    for (const Bubble* b : witch) EXPECT_FALSE(b->isInPool());
    expectSound(editor);

    // Another animal's cells below in the way of a witch's neighbours.
    select("Animal");
    tapCell(editor, 1, 1);  // (1, 2) and (2, 2) below
    ASSERT_EQ(editor->getAnimalMap().size(), 1u);
    select("Witch");
    tapCell(editor, 1, 3);  // its upper neighbours are the animal's cells below (and its rings hold it)
    EXPECT_EQ(at(editor, 1, 3), nullptr);
    expectSound(editor);

    // In sprite mode the Sprite holds (0, 0).
    select("ModeSprite");
    ASSERT_NE(editor->getSpriteBubble(), nullptr);
    select("Animal");
    tapCell(editor, 0, -1);  // odd row -1: the cells below are (0, 0) and (1, 0)
    EXPECT_EQ(at(editor, 0, -1), nullptr);
    EXPECT_EQ(at(editor, 0, 0), editor->getSpriteBubble());
    EXPECT_TRUE(reported(EditorReport::Kind::Refusal, "holds the Sprite")) << allReports();
    expectSound(editor);
}

TEST_F(EditorGroups, EnteringSpriteModeMakesWayForTheSpriteWhole) {
    select("Witch");
    tapCell(editor, 1, 0);  // (0, 0) is its left neighbour
    ASSERT_NE(at(editor, 0, 0), nullptr);
    const std::vector<Bubble*> witch = editor->getDevilMap().begin()->second;
    ASSERT_EQ(witch.size(), 7u);
    select("ModeSprite");
    EXPECT_EQ(at(editor, 0, 0), editor->getSpriteBubble());
    EXPECT_TRUE(editor->getDevilMap().empty());
    for (const Grid2D& c : std::vector<Grid2D>{{1, 0}, {0, -1}, {1, -1}, {2, 0}, {1, 1}, {0, 1}}) {
        EXPECT_EQ(at(editor, c.x, c.y), nullptr) << c.x << "," << c.y;
    }
    (void)witch;
    EXPECT_TRUE(reported(EditorReport::Kind::Edit, "cell (0, 0): Witch removed for the Sprite")) << allReports();
    expectSound(editor);
}

TEST_F(EditorGroups, APlacementTheGamesCheckRefusesIsRefusedAndChangesNothing) {
    // A check that refuses any cell left of column 0 (as a stricter check of the game might).
    EditorLevelUI::setLevelCheck([](const rapidjson::Value& level) -> std::string {
        for (const rapidjson::Value& cell : level["data"].GetArray()) {
            if (JsonTool::GetInt(cell, "grid2d_x", 0) < 0) return "a cell lies left of column 0";
        }
        return std::string();
    });
    select("Witch");
    tapCell(editor, 0, 2);  // even row: its left neighbours are at column -1
    EXPECT_TRUE(editor->getBubbles().empty());
    EXPECT_TRUE(reported(EditorReport::Kind::Refusal,
                         "witch at (0, 2) refused: the game's check refuses it: a cell "
                         "lies left of column 0"))
        << allReports();
    EXPECT_EQ(tips(), std::vector<std::string>{"error"});
    tapCell(editor, 1, 2);
    EXPECT_EQ(editor->getBubbles().size(), 7u);
}

// The game's check looks at the level's numbers before its cells, and a level begun on an empty
// board has none yet: the placement is judged by its cells all the same.
TEST_F(EditorGroups, APlacementIsJudgedByItsCellsWhateverThePanelShows) {
    EditorLevelUI::setLevelCheck([](const rapidjson::Value& level) -> std::string {
        if (JsonTool::GetInt(level, "shoot", 0) < 1) return "\"shoot\" must be 1 or more";
        for (const rapidjson::Value& cell : level["data"].GetArray()) {
            if (JsonTool::GetInt(cell, "grid2d_x", 0) < 0) return "a cell lies left of column 0";
        }
        return std::string();
    });
    typeInto("ShootAmount", "0");
    select("Witch");
    tapCell(editor, 0, 2);  // even row: its left neighbours are at column -1
    EXPECT_TRUE(editor->getBubbles().empty());
    EXPECT_TRUE(reported(EditorReport::Kind::Refusal, "the game's check refuses it: a cell lies left of column 0"))
        << allReports();
    tapCell(editor, 1, 2);
    EXPECT_EQ(editor->getBubbles().size(), 7u) << "the shots are the save's to refuse";
    expectSound(editor);
}

TEST_F(EditorGroups, ClosingTheEditorGivesEveryBubbleBackOnce) {
    select("Witch");
    tapCell(editor, 3, 2);
    select("Animal");
    tapCell(editor, 8, 1);
    fill("Red", {{0, 5}, {1, 5}});
    select("Shell");
    tapCell(editor, 0, 5);
    std::vector<Bubble*> lent;
    for (const auto& [cell, b] : editor->getBubbles()) lent.push_back(b);
    for (Bubble* star : editor->getStarBubbles()) lent.push_back(star);
    select("BackBtn");
    stepFrames(30);
    EXPECT_NE(topUI(), editor);
    for (BaseUI* ui : held_) ui->release();
    held_.clear();
    stepFrames(1);  // the screen goes with the frame's end
    for (const Bubble* b : lent) EXPECT_TRUE(b->isInPool());
}

}  // namespace
}  // namespace quorvane::test
