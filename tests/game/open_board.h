/*
 * Gives tests a GameModel they can inspect and steer from outside: the template builds and
 * initialises the derived board, and its accessors return references to the model's own
 * containers, so a change made through one acts on the live board.
 */
#pragma once

#include "engine/node.h"
#include "game/game_model.h"

namespace quorvane::test {

// A real board whose lists and records a test can reach; `Self` adds what its tests need.
template <class Self>
class OpenBoard : public GameModel {
public:
    // The board comes back autoreleased, so the caller must give it a parent or retain it to keep
    // it.
    static Self* create() {
        auto* board = new Self();
        board->init();
        board->autorelease();
        return board;
    }

    engine::Node* makeBubbleParent(const engine::Vec2& at) {
        bubbleParent = engine::Node::create();
        bubbleParent->setPosition(at);
        addChild(bubbleParent, 1);
        return bubbleParent;
    }

    BubbleList& docks() { return dockBubbles; }
    BubbleList& delayPops() { return delayPopBubbles; }
    BubbleList& drops() { return dropBubbles; }
    BubbleList& flies() { return flyBubbles; }
    BubbleList& eats() { return eatBubbles; }
    BubbleList& active() { return activeBubbles; }
    CoverMap& animals() { return animalMap; }
    void setLowest(int y) { lowestY = y; }
    void setSprite(Bubble* b) { spriteBubble = b; }

protected:
    OpenBoard() = default;
};

}  // namespace quorvane::test
