#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "engine/particle_system.h"
#include "engine/skeletal_factory.h"
#include "game/box2d_layer.h"
#include "game/bubble.h"
#include "game/devil.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "game/score_effect.h"
#include "game/word_art.h"
#include "tests/game/bubble_fixture.h"
#include "tests/game/open_board.h"
#include "ui/game_ui.h"

namespace quorvane::test {

// A real board whose lists and records a test can reach.
class FallBoard : public OpenBoard<FallBoard> {
public:
    BubbleList& links() { return linkBubbles; }
    BubbleList& wheels() { return wheelBubbles; }
    BubbleList& makers() { return makeBubbles; }
    BubbleList& witches() { return witchBubbles; }
    BubbleList& stars() { return starBubbles; }
    CoverMap& devils() { return devilMap; }

protected:
    friend class OpenBoard<FallBoard>;
    FallBoard() = default;
};

// A pooled bubble of the kind on the board at a point, ready to be handed to the physics layer.
inline Bubble* falling(GameModel* board, int type, const engine::Vec2& at) {
    Bubble* b = RootObject::borrowObject<Bubble>();
    b->init(type, false);
    board->addChild(b);
    b->setPosition(at);
    return b;
}

// A registered board in a running scene with the bubble table and looks, the effect and devil
// armatures and sound, the board node where a level's board rests.
class FallFixture : public BubbleFixture {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    // A bubble (with a cover unless `on` is -1) entered as the level's build enters it.
    Bubble* place(int type, int x, int y, int on = -1) {
        Bubble* b = RootObject::borrowObject<Bubble>();
        b->init(type, x, y, on);
        b->setPosition(gm_->convertToPosition(x, y, false));
        board_->getBubbleParent()->addChild(b, Bubble::getZOrder(type));
        board_->addBubbleToMap(b, Grid2D(x, y), true);
        return b;
    }

protected:

    void SetUp() override {
        BubbleFixture::SetUp();
        auto* factory = engine::skeletal::Factory::getInstance();
        ASSERT_NE(factory->loadSkeletonData("dragon/effect/effect_ske.json"), nullptr);
        ASSERT_NE(factory->loadSkeletonData("dragon/devil/devil_ske.json"), nullptr);
        AppManager::getInstance()->setUIRatio(AppManager::kPadRatio);
        std::srand(1234);
    }

    void TearDown() override {
        dropBoard();
        RootObject::clearPool(ScoreEffect::getTypeIndex());
        RootObject::clearPool(WordArt::getTypeIndex());
        AppManager::destroyInstance();
        BubbleFixture::TearDown();
    }

    // The board leaves the scene once its score numbers have finished (they go back to their
    // pool when their clip ends, not when the board goes).
    void dropBoard() {
        for (int i = 0; i < 120; ++i) director->step(kFrame);
        if (board_) board_->removeFromParentAndCleanup(true);
        board_ = nullptr;
    }

    FallBoard* makeBoard(GameType mode = GameType::Bird, bool physics = true) {
        gm_->setGameType(mode);
        board_ = FallBoard::create();
        scene->addChild(board_);
        const engine::Rect game = gm_->getGameRect();
        const engine::Vec2 rest = mode == GameType::Sprite
                                      ? engine::Vec2(game.midX(), game.midY())
                                      : engine::Vec2(game.origin.x - Bubble::R, gm_->getVisibleRect().size.height - 200.0f);
        board_->makeBubbleParent(rest);
        ui_ = GameUI::create();
        scene->addChild(ui_);
        gm_->setGameModel(board_);
        gm_->setGameUI(ui_);
        gm_->gameInfo.shoot = 10;
        gm_->gameInfo.virtual_shoot = 10;
        gm_->gameInfo.target = 99;
        gm_->setDifferGridY(30);
        if (physics) board_->initBox2dLayer();
        return board_;
    }

    // A witch over a gray bubble at (x, y) with its six neighbours (green where the cell is
    // empty), claimed as the build claims them; `claimed` gets the seven bubbles.
    Bubble* placeWitch(int x, int y, std::vector<Bubble*>* claimed = nullptr) {
        Bubble* home = place(Bubble::Gray, x, y, Bubble::Witch);
        Bubble* witch = home->getWhatOn();
        board_->addBubbleToDevilMap(witch, home);
        if (claimed) claimed->push_back(home);
        for (int d = 0; d < 6; ++d) {
            const Grid2D cell = gm_->findGrid2D(Grid2D(x, y), static_cast<ZDirection>(d), 1);
            Bubble* n = board_->findBubbleFromMap(cell);
            if (!n) n = place(Bubble::Green, cell.x, cell.y);
            board_->addBubbleToDevilMap(witch, n);
            if (claimed) claimed->push_back(n);
        }
        std::sort(board_->witches().begin(), board_->witches().end(), cmp);
        return witch;
    }

    // A row of colour bubbles hanging from row 0 down to `rows` - 1 in column x.
    void column(int x, int rows, int type = Bubble::Green) {
        for (int y = 0; y < rows; ++y) place(type, x, y);
    }

    void tick(int n = 1, float dt = kFrame) {
        for (int i = 0; i < n; ++i) {
            director->step(dt);
            if (board_) board_->onUpdate(dt);
        }
    }

    // Seconds of ticks of `dt` until `done` holds, at most `limit` seconds; -1 when it never does.
    template <class F>
    float timeUntil(F done, float dt = 1.0f / 240.0f, float limit = 5.0f) {
        float t = 0.0f;
        while (!done()) {
            if (t > limit) return -1.0f;
            tick(1, dt);
            t += dt;
        }
        return t;
    }

    static bool inList(const GameModel::BubbleList& list, const Bubble* b) {
        return std::find(list.begin(), list.end(), b) != list.end();
    }
    bool inMap(const Bubble* b) const {
        for (const auto& entry : board_->getAllBubbles()) {
            if (entry.second == b) return true;
        }
        return false;
    }
    // A bubble given back and borrowed again at once, as the next pop or shot would.
    Bubble* reborrow(Bubble* b) {
        b->returnToPool();
        Bubble* again = RootObject::borrowObject<Bubble>();
        EXPECT_EQ(again, b);
        again->init(Bubble::Blue, false);
        owned_.push_back(again);
        return again;
    }

    template <class T>
    int childrenOf(engine::Node* node) const {
        int n = 0;
        for (engine::Node* child : node->getChildren()) n += dynamic_cast<T*>(child) != nullptr;
        return n;
    }

    FallBoard* board_ = nullptr;
    GameUI* ui_ = nullptr;
};

}  // namespace quorvane::test
