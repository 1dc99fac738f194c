// The colours of new shots and of the board's random recolourings.
#include <algorithm>

#include "game/bubble.h"
#include "game/game_manager.h"
#include "game/random_fraction.h"

namespace quorvane {

namespace {

constexpr int kColourCount = 6;  // Blue, Green, Red, Yellow, Violet, Pink

bool contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

void GameManager::initBubbleType(bool keep) {
    bubbleTypes_.clear();
    for (int c = 0; c < kColourCount; ++c) bubbleTypes_.push_back(c);
    if (keep) return;
    const int rule = gameInfo.random_type;
    if (rule == 1 || rule == 2) {
        randomShuffle(bubbleTypes_);
    } else if (rule == 0) {
        bubbleTypes_.clear();
    }
}

int GameManager::colourSourceSize() const {
    const int rule = gameInfo.random_type;
    if (rule == 0 || rule == 1) return levelTypes_.empty() ? kColourCount : static_cast<int>(levelTypes_.size());
    const int listSize = bubbleTypes_.empty() ? kColourCount : static_cast<int>(bubbleTypes_.size());
    // A count of 0 picks the first entry, like a count of 1.
    return std::clamp(gameInfo.bubble_type, 1, listSize);
}

int GameManager::drawColour() const {
    const int n = colourSourceSize();
    const int i = randomIndex(n);
    const int rule = gameInfo.random_type;
    if (rule == 0 || rule == 1) return levelTypes_.empty() ? i : levelTypes_[static_cast<size_t>(i)];
    return bubbleTypes_.empty() ? i : bubbleTypes_[static_cast<size_t>(i)];
}

int GameManager::randomBubbleType(bool avoidTriple) {
    if (!presetTypes_.empty()) {
        const int colour = presetTypes_.front();
        presetTypes_.erase(presetTypes_.begin());
        return colour;
    }
    if (lessThanTowTypes())
        return remainTypes_[static_cast<size_t>(randomIndex(static_cast<int>(remainTypes_.size())))];

    int colour = drawColour();
    if (!avoidTriple) return colour;
    if (lastType1_ == -1) {
        lastType1_ = colour;
        return colour;
    }
    if (lastType2_ == -1) {
        lastType2_ = colour;
        return colour;
    }
    // The source's colours are distinct, so with two or more of them the redraw ends; a
    // single colour is taken as it is.
    if (colourSourceSize() > 1) {
        while (lastType1_ == lastType2_ && colour == lastType1_) colour = drawColour();
    }
    lastType1_ = lastType2_;
    lastType2_ = colour;
    return colour;
}

void GameManager::addType(int colour, std::vector<int>& list) {
    if (!contains(list, colour)) list.push_back(colour);
}

bool GameManager::addRemainTypes(int colour) {
    addType(colour, remainTypes_);
    if (remainTypes_.size() >= 3) {
        remainTypes_.clear();
        return false;
    }
    return true;
}

bool GameManager::isLastType(const Bubble* bubble) const { return bubble && contains(remainTypes_, bubble->getType()); }

int GameManager::applyColourRule(int colour) {
    switch (gameInfo.random_type) {
        case 2:
            return drawColour();
        case 1:
            // The loader keeps colour cells of a permuted level within the six colours.
            if (colour < 0 || colour >= static_cast<int>(bubbleTypes_.size())) return colour;
            colour = bubbleTypes_[static_cast<size_t>(colour)];
            addType(colour, levelTypes_);
            return colour;
        case 0:
            addType(colour, levelTypes_);
            return colour;
        default:
            return colour;
    }
}

int GameManager::realBubbleType(int type) { return applyColourRule(type); }

}  // namespace quorvane
