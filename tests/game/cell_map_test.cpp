// The cell map and the lists: entering, finding, replacing and removing bubbles, the holding
// marks and the lowest row.
#include <algorithm>

#include "board_fixture.h"

namespace quorvane::test {
namespace {

// A real board whose lists a test can read.
class MapBoard : public GameModel {
public:
    static MapBoard* create() {
        auto* board = new MapBoard();
        board->init();
        board->autorelease();
        return board;
    }
    void makeParent() {
        bubbleParent = engine::Node::create();
        addChild(bubbleParent, 1);
    }
    BubbleList& active() { return activeBubbles; }
    BubbleList& pops() { return popBubbles; }
    int goalCalls = 0;

protected:
    MapBoard() = default;
    void statsTarget(Bubble*, bool) override { ++goalCalls; }
};

class CellMap : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        gm_->setGameType(GameType::Star);
        map_ = MapBoard::create();
        scene_->addChild(map_);
        map_->makeParent();
        gm_->setGameModel(map_);
    }
    void TearDown() override {
        map_->removeFromParentAndCleanup(true);
        BoardFixture::TearDown();
    }
    Bubble* enter(int type, int x, int y, bool init = true, int on = -1) {
        Bubble* b = RootObject::borrowObject<Bubble>();
        b->init(type, x, y, on);
        map_->getBubbleParent()->addChild(b);
        map_->addBubbleToMap(b, Grid2D(x, y), init);
        return b;
    }
    size_t count(const GameModel::BubbleList& list, const Bubble* b) const {
        return static_cast<size_t>(std::count(list.begin(), list.end(), b));
    }
    MapBoard* map_ = nullptr;
};

TEST_F(CellMap, EnteringABubbleActivatesItRaisesTheLowestRowAndMarksWhatHolds) {
    Bubble* top = enter(Bubble::Red, 2, 0);
    Bubble* low = enter(Bubble::Blue, 3, 3);
    Bubble* webbed = enter(Bubble::Green, 4, 3, true, Bubble::Cobweb);
    EXPECT_EQ(map_->getLowestY(), 3);
    EXPECT_EQ(top->getState(), Bubble::Active);
    EXPECT_EQ(webbed->getLocalZOrder(), Bubble::getZOrder(Bubble::Cobweb));
    EXPECT_EQ(map_->getActiveBubbles(), (GameModel::BubbleList{top, low, webbed}));
    EXPECT_EQ(map_->getLinkBubbles(), (GameModel::BubbleList{top, webbed}));
    // Entered again it is listed once.
    map_->addBubbleToMap(top, Grid2D(2, 0), true);
    EXPECT_EQ(count(map_->getLinkBubbles(), top), 1u);
    EXPECT_EQ(count(map_->getActiveBubbles(), top), 1u);
    // The build counts no goals; play does.
    EXPECT_EQ(map_->goalCalls, 0);
    enter(Bubble::Red, 5, 1, false);
    EXPECT_EQ(map_->goalCalls, 1);
}

TEST_F(CellMap, OnATurningBoardOnlyTheElfHolds) {
    gm_->setGameType(GameType::Sprite);
    Bubble* row0 = enter(Bubble::Red, 1, 0);
    Bubble* elf = enter(Bubble::Sprite, 0, 0);
    EXPECT_EQ(map_->getLinkBubbles(), (GameModel::BubbleList{elf}));
    EXPECT_FALSE(row0->getIsLink());
}

TEST_F(CellMap, AReplacedOccupantLeavesEveryListAndGoesBackToItsPool) {
    Bubble* old = enter(Bubble::Red, 2, 0);
    Bubble* newer = enter(Bubble::Blue, 2, 0);
    EXPECT_TRUE(old->isInPool());
    EXPECT_EQ(map_->findBubbleFromMap(2, 0), newer);
    EXPECT_EQ(map_->getActiveBubbles(), (GameModel::BubbleList{newer}));
    EXPECT_EQ(map_->getLinkBubbles(), (GameModel::BubbleList{newer}));
    EXPECT_EQ(map_->getAllBubbles().size(), 1u);
}

TEST_F(CellMap, RemovingABubbleRemovesItAndNothingThatNowHoldsItsCell) {
    Bubble* a = enter(Bubble::Red, 2, 0);
    // b claims a's cell in a's record without the map knowing: removing a must leave b.
    Bubble* b = enter(Bubble::Blue, 3, 0);
    map_->emptyGrid2dInMap(Grid2D(3, 0));
    b->updateGrid2D(Grid2D(2, 0));
    map_->removeBubbleFromMap(b);
    EXPECT_EQ(map_->findBubbleFromMap(2, 0), a);
    EXPECT_EQ(map_->getActiveBubbles(), (GameModel::BubbleList{a}));
    map_->removeBubbleFromMap(a);
    EXPECT_TRUE(map_->getAllBubbles().empty());
    // Emptying a cell leaves the lists alone: b still holds.
    EXPECT_EQ(map_->getLinkBubbles(), (GameModel::BubbleList{b}));
    EXPECT_TRUE(map_->getActiveBubbles().empty());
    // The lowest row waits for the drop search.
    EXPECT_EQ(map_->getLowestY(), 0);
    a->returnToPool();
    b->returnToPool();
}

TEST_F(CellMap, ListsRefusePooledAndListedBubblesAndMovesMayKeepTheGrid) {
    Bubble* a = enter(Bubble::Red, 2, 3);
    EXPECT_TRUE(map_->addBubbleToVector(a, map_->pops()));
    EXPECT_FALSE(map_->addBubbleToVector(a, map_->pops()));
    Bubble* pooled = RootObject::borrowObject<Bubble>();
    pooled->returnToPool();
    EXPECT_FALSE(map_->addBubbleToVector(pooled, map_->pops()));
    EXPECT_EQ(map_->pops(), (GameModel::BubbleList{a}));
    map_->pops().clear();
    // Without remove the bubble stays in the grid and among the active bubbles.
    map_->removeBubbleFromMapToVector(a, map_->pops(), false);
    EXPECT_EQ(map_->findBubbleFromMap(2, 3), a);
    EXPECT_TRUE(map_->isInActiveBubbles(a));
    map_->pops().clear();
    map_->removeBubbleFromMapToVector(a, map_->pops(), true);
    EXPECT_EQ(map_->findBubbleFromMap(2, 3), nullptr);
    EXPECT_FALSE(map_->isInActiveBubbles(a));
    EXPECT_EQ(map_->pops(), (GameModel::BubbleList{a}));
}

TEST_F(CellMap, LookupsByDirectionFollowTheRowParityAndSixLooksUpTheCellItself) {
    Bubble* centre = enter(Bubble::Red, 3, 3);
    Bubble* upLeft = enter(Bubble::Blue, 3, 2);   // odd row: up-left is the same column
    Bubble* downRight = enter(Bubble::Green, 4, 4);
    EXPECT_EQ(map_->findBubbleFromMap(Grid2D(3, 3), ZDirection::UpLeft, 1), upLeft);
    EXPECT_EQ(map_->findBubbleFromMap(Grid2D(3, 3), ZDirection::DownRight, 1), downRight);
    EXPECT_EQ(map_->findBubbleFromMap(Grid2D(3, 3), ZDirection::NotNeighbour, 1), centre);
    EXPECT_EQ(map_->findBubbleFromMap(Grid2D(3, 3), ZDirection::Left, 1), nullptr);
}

TEST_F(CellMap, TheActiveBandFollowsTheLowestRowAndOnlyTheSixColoursRemain) {
    const int reach = gm_->getDifferGridY();
    Bubble* high = enter(Bubble::Red, 0, 0);
    Bubble* low = enter(Bubble::Blue, 0, reach + 2);
    Bubble* wheel = enter(Bubble::Wheel, 1, reach + 2);
    enter(Bubble::Viruses, 2, reach + 2);
    map_->updateActiveBubbles();
    // Row 0 lies more than DifferGridY rows above the lowest row.
    EXPECT_FALSE(map_->isInActiveBubbles(high));
    EXPECT_TRUE(map_->isInActiveBubbles(low));
    EXPECT_TRUE(map_->isInActiveBubbles(wheel));
    // Red and Blue are left; the virus is no shot colour.
    EXPECT_EQ(gm_->getRemainTypes(), (std::vector<int>{Bubble::Red, Bubble::Blue}));
    enter(Bubble::Green, 3, 1);
    map_->updateActiveBubbles();
    EXPECT_TRUE(gm_->getRemainTypes().empty());
}

}  // namespace
}  // namespace quorvane::test
