#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/storage_data.h"
#include "engine/director.h"
#include "engine/gl_view.h"
#include "engine/scene.h"
#include "game/bubble.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "game/sight_line.h"
#include "ui/game_ui.h"

namespace quorvane::test {

// A board whose cell map and lists a test fills by hand.
class TestBoard : public GameModel {
public:
    static TestBoard* create() {
        auto* board = new TestBoard();
        board->init();
        board->autorelease();
        return board;
    }

    // The node that holds the grid bubbles, as the board makes it when it fills itself.
    engine::Node* makeBubbleParent() {
        if (!bubbleParent) {
            bubbleParent = engine::Node::create();
            addChild(bubbleParent, 1);
        }
        return bubbleParent;
    }
    void forgetBubbleParent() { bubbleParent = nullptr; }

    void putInMap(Bubble* b) {
        allBubbles.assign(b->getGrid2D(), b);
        activeChanged();
    }
    void putActive(Bubble* b) {
        activeBubbles.push_back(b);
        activeChanged();
    }
    void putTop(Bubble* b) { topBubbles.push_back(b); }
    void putStar(Bubble* b) { starBubbles.push_back(b); }

protected:
    TestBoard() = default;
};

// A fresh director with a running scene of the given visible size, and a fresh game manager.
class BoardFixture : public ::testing::Test {
protected:
    void SetUp() override { startScene(810.0f, 1440.0f); }

    void TearDown() override {
        // The board gives its bubbles back as it leaves the scene, before the pools go.
        if (board_) board_->removeFromParentAndCleanup(true);
        board_ = nullptr;
        delete GameManager::_gInstance;
        StorageData::destroyInstance();
        for (Bubble* b : owned_) b->returnToPool();
        owned_.clear();
        RootObject::clearPool(Bubble::getTypeIndex());
        RootObject::clearPool(SightNode::getTypeIndex());
        engine::Director::destroyInstance();
    }

    void startScene(float width, float height) {
        engine::Director::destroyInstance();
        engine::Director* director = engine::Director::getInstance();
        engine::GLView* view = engine::GLView::createWithRect("test", engine::Rect(0, 0, width, height));
        view->setDesignResolutionSize(width, height, engine::ResolutionPolicy::ExactFit);
        director->setOpenGLView(view);
        scene_ = engine::Scene::create();
        director->runWithScene(scene_);
        director->step(0.0f);
        delete GameManager::_gInstance;
        gm_ = GameManager::getInstance();
        gm_->onInit();
    }

    // A registered board (and display) of the given kind, with its bubble node in place.
    TestBoard* makeBoard(GameType mode = GameType::Star) {
        gm_->setGameType(mode);
        board_ = TestBoard::create();
        scene_->addChild(board_);
        board_->makeBubbleParent();
        ui_ = GameUI::create();
        scene_->addChild(ui_);
        gm_->setGameModel(board_);
        gm_->setGameUI(ui_);
        return board_;
    }

    // A bubble of the given kind in cell (x, y) of the board: in the cell map and, unless
    // told otherwise, among the active bubbles.
    Bubble* addBubble(int type, int x, int y, bool active = true) {
        Bubble* b = newBubble(type);
        b->updateGrid2D(Grid2D(x, y));
        b->setPosition(gm_->convertToPosition(x, y, false));
        board_->getBubbleParent()->addChild(b);
        board_->putInMap(b);
        if (active) board_->putActive(b);
        return b;
    }

    // A ceiling bubble of row -1 (not in the cell map).
    Bubble* addTop(int x) {
        Bubble* b = newBubble(Bubble::Top);
        b->updateGrid2D(Grid2D(x, -1));
        b->setPosition(gm_->convertToPosition(x, -1, false));
        board_->getBubbleParent()->addChild(b);
        board_->putTop(b);
        return b;
    }

    // A shot at a world point, moving at `degrees`, with the shot's collision radius.
    Bubble* addShot(const engine::Vec2& world, float degrees, int type = Bubble::Blue) {
        Bubble* b = newBubble(type);
        b->setR(Bubble::detectR);
        b->setMoveRadian(degrees * 0.017453292f);
        scene_->addChild(b);
        b->setPosition(world);
        return b;
    }

    Bubble* newBubble(int type) {
        Bubble* b = RootObject::borrowObject<Bubble>();
        b->init(type, false);
        owned_.push_back(b);
        return b;
    }

    // The world position of a cell's centre on the current board.
    engine::Vec2 worldOf(int x, int y) const {
        return gm_->convertToWorldPositionByBubbleParent(gm_->convertToPosition(x, y, false));
    }

    void step(float seconds) {
        engine::Director* director = engine::Director::getInstance();
        const float dt = 1.0f / 60.0f;
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt) director->step(dt);
    }

    engine::Scene* scene_ = nullptr;
    GameManager* gm_ = nullptr;
    TestBoard* board_ = nullptr;
    GameUI* ui_ = nullptr;
    std::vector<Bubble*> owned_;
};

}  // namespace quorvane::test
