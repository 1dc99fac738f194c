#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/skeletal_factory.h"
#include "engine/sprite_frame.h"
#include "game/bubble.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "game/score_effect.h"
#include "game/word_art.h"
#include "tests/game/bubble_fixture.h"
#include "tests/game/open_board.h"
#include "ui/game_ui.h"

namespace quorvane::test {

// A board whose lists a test can see, with the devil's witch under the test's control.
class ShotBoard : public OpenBoard<ShotBoard> {
public:
    BubbleList& runs() { return runBubbles; }
    BubbleList& pops() { return popBubbles; }
    BubbleList& copies() { return copyBubbles; }
    void setCombo(int c) { combo = c; }
    void setComboTime(float t) { comboTime = t; }
    void setRotateDegrees(float d) { rotateDegrees = d; }
    void putTop(Bubble* b) { topBubbles.push_back(b); }

    const Bubble* devilWitch = nullptr;  // the witch cover the devil sits on, if any
    std::vector<const Bubble*> devilHits;

    bool isDevilOn(const Bubble* witch) const override { return witch && witch == devilWitch; }
    void hitDevil(Bubble* witch) override { devilHits.push_back(witch); }

protected:
    friend class OpenBoard<ShotBoard>;
    ShotBoard() = default;
};

// A registered board of the given kind in a running scene, with the bubble table, the bubble
// looks, the effect armatures and sound. Frames step the director and then the board's tick,
// as the in-level display's tick drives it.
class ShotFixture : public BubbleFixture {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        BubbleFixture::SetUp();
        auto* factory = engine::skeletal::Factory::getInstance();
        ASSERT_NE(factory->loadSkeletonData("dragon/effect/effect_ske.json"), nullptr);
        ASSERT_TRUE(engine::Director::getInstance()->getSpriteFrameCache()->addSpriteFramesWithFile("ui/wordart.plist"));
        std::srand(1234);
    }

    void TearDown() override {
        if (board_) board_->removeFromParentAndCleanup(true);
        board_ = nullptr;
        RootObject::clearPool(ScoreEffect::getTypeIndex());
        RootObject::clearPool(WordArt::getTypeIndex());
        BubbleFixture::TearDown();
    }

    // The board node rests where a level's board rests: its top edge 200 below the top of
    // the screen (the centre of the play area on turning boards).
    ShotBoard* makeBoard(GameType mode = GameType::Star) {
        gm_->setGameType(mode);
        board_ = ShotBoard::create();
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
        return board_;
    }

    // A bubble (with a cover unless `on` is -1) entered in the cell map, as a level's build
    // enters it.
    Bubble* place(int type, int x, int y, int on = -1) {
        Bubble* b = RootObject::borrowObject<Bubble>();
        b->init(type, x, y, on);
        b->setPosition(gm_->convertToPosition(x, y, false));
        board_->getBubbleParent()->addChild(b, Bubble::getZOrder(type));
        board_->addBubbleToMap(b, Grid2D(x, y), true);
        return b;
    }

    // A shot released on the board layer at a point of it, moving at `degrees`.
    Bubble* fire(int type, const engine::Vec2& at, float degrees) {
        Bubble* b = RootObject::borrowObject<Bubble>();
        b->init(type, false);
        b->setR(Bubble::detectR);
        b->setMoveRadian(degrees * 0.017453292f);
        board_->addChild(b, 50000);
        b->setPosition(at);
        board_->runs().push_back(b);
        board_->setShooting(true);
        gm_->setGameState(game::Flying);
        return b;
    }

    // A shot fired straight up from below a cell so that it docks just under it.
    Bubble* fireUnder(int type, int x, int y, float dx = 0.0f) {
        const engine::Vec2 cell = gm_->convertToPosition(x, y, true);
        return fire(type, engine::Vec2(cell.x + dx, cell.y - 300.0f), 90.0f);
    }

    // A shot that has just docked in a cell, as the flight pass hands it on.
    Bubble* dockAt(int type, int x, int y) {
        Bubble* b = RootObject::borrowObject<Bubble>();
        b->init(type, false);
        b->setPosition(gm_->convertToPosition(x, y, false));
        board_->getBubbleParent()->addChild(b, 20000);
        board_->addBubbleToMap(b, Grid2D(x, y), false);
        board_->docks().push_back(b);
        return b;
    }

    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            engine::Director::getInstance()->step(kFrame);
            if (board_) board_->onUpdate(kFrame);
        }
    }

    // Frames until the state leaves `state`, at most `limit`; the number of frames.
    int tickWhile(int state, int limit = 1200) {
        int n = 0;
        while (gm_->getGameState() == state && n < limit) {
            tick();
            ++n;
        }
        return n;
    }

    // The frame (counted from now) on which a bubble leaves delayPopBubbles; -1 never.
    int framesUntilPopping(const Bubble* b, int limit) {
        for (int n = 1; n <= limit; ++n) {
            tick();
            if (!inList(board_->delayPops(), b)) return n;
        }
        return -1;
    }

    bool inList(const GameModel::BubbleList& list, const Bubble* b) const {
        return std::find(list.begin(), list.end(), b) != list.end();
    }
    bool inMap(const Bubble* b) const {
        for (const auto& entry : board_->getAllBubbles()) {
            if (entry.second == b) return true;
        }
        return false;
    }

    template <class T>
    std::vector<T*> childrenOf(engine::Node* node) const {
        std::vector<T*> out;
        for (engine::Node* child : node->getChildren()) {
            if (auto* c = dynamic_cast<T*>(child)) out.push_back(c);
        }
        return out;
    }

    ShotBoard* board_ = nullptr;
    GameUI* ui_ = nullptr;
};

}  // namespace quorvane::test
