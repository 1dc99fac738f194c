// What the board's scoring and docking ask of the level's counters: points and stars, the
// goal counts, the missed-shot count behind the prop hint, and the display's goal effects.
#include <cmath>

#include "engine/actions.h"
#include "game/bubble.h"
#include "game/game_display.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "game/random_fraction.h"
#include "scene/sound_manager.h"

namespace quorvane {

void GameManager::addScoreEffect(int points, float scale, const engine::Vec2& position, const std::string& clip,
                                 const std::string& font) {
    // Without a board neither the effect nor the points happen.
    if (!gameModel_) return;
    // The truncated value runs from 0 to 99 for a fraction below 1, and 20 of those values pass,
    // so an even spread plays the sound about once in five calls.
    if (static_cast<int>(randomFraction() * 100.0) <= 19) SoundManager::getInstance()->playSound(21);
    gameModel_->addScoreEffect(points, scale, position, clip, font);
    // The points are counted here as well as shown, so a caller must not add them a second time.
    addScore(points);
}

void GameManager::addScore(int points) {
    gameInfo.score += points;
    // The thresholds are passed in order, so one large score may award all three stars, each
    // with its own effect.
    if (gameInfo.score >= gameInfo.one_star && gameInfo.stars < 1) {
        // The star count is the guard that lets each effect fly only once. With thresholds of 300,
        // 600 and 900, going from 0 to 700 passes this step and the next in one call and stops at
        // two stars.
        gameInfo.stars = 1;
        if (gameUI_) gameUI_->flyStarEffect(1);
    }
    if (gameInfo.score >= gameInfo.two_star && gameInfo.stars <= 1) {
        gameInfo.stars = 2;
        if (gameUI_) gameUI_->flyStarEffect(2);
    }
    if (gameInfo.score >= gameInfo.three_star && gameInfo.stars <= 2) {
        gameInfo.stars = 3;
        if (gameUI_) gameUI_->flyStarEffect(3);
    }
    updateScore();
}

void GameManager::updateScore() {
    if (!gameUI_) return;
    gameUI_->updateScore(gameInfo.score);
    // A level without a full score has no bar to fill.
    if (gameInfo.max_star != 0) {
        // The product is formed in 64 bits, since a score above about 21 million times 100 would
        // overflow an int. The division drops the fraction, so 299 of 1000 shows 29, and a score
        // past the full one gives more than 100.
        gameUI_->updateScoreBar(static_cast<float>(static_cast<long long>(gameInfo.score) * 100 / gameInfo.max_star));
    }
}

void GameManager::updateTarget(bool up, int n) {
    // Going up touches only the found count; the shown count follows separately through
    // updateShowTarget. Going down lowers both, so the two stay in step.
    if (up) {
        gameInfo.found += n;
        return;
    }
    gameInfo.shown -= n;
    gameInfo.found -= n;
    updateTargetText();
}

void GameManager::updateShowTarget(bool up, int n) {
    if (up) {
        gameInfo.shown += n;
        SoundManager::getInstance()->playSound(61);
    } else {
        gameInfo.shown -= n;
        gameInfo.found -= n;
    }
    updateTargetText();
}

void GameManager::updateTarget(int type) {
    // Each mode counts only its own kind. Star levels have no entry, so nothing is counted for
    // them here.
    const bool counts = (gameType_ == GameType::Bird && type == Bubble::Bird) ||
                        (gameType_ == GameType::Sprite && type == Bubble::Sprite) ||
                        (gameType_ == GameType::Animal && type == Bubble::Animal) ||
                        (gameType_ == GameType::Witch && type == Bubble::Witch);
    if (counts) ++gameInfo.found;
}

void GameManager::updateTipProp(int n) {
    if (n == 0) {
        tipProp_ = 0;
        return;
    }
    // With n = 1 the first call only counts and the second asks the display for a hint. Later
    // calls ask again until the count is reset by passing 0.
    tipProp_ += n;
    // The display resets the count when it finds a prop to point at.
    if (tipProp_ > 1 && gameUI_) gameUI_->tipPropAI();
}

void GameManager::doDropFloorEft(Bubble* bubble) {
    if (gameModel_) gameModel_->doDropFloorEft(bubble);
}

engine::Action* GameManager::createFlyBezier(const engine::Vec2& from, const engine::Vec2& to, float angle,
                                             float duration, float distance, bool autoSide) {
    const engine::Vec2 d = to - from;
    const float heading = std::atan2(d.y, d.x);
    // The side depends on the horizontal direction, so that both ways bend alike. With an angle of
    // 90, flights from (0, 0) to (200, 0) and to (-200, 0) both get the control point (0, -100).
    if (autoSide) angle = d.x > 0.0f ? -std::fabs(angle) : std::fabs(angle);
    const engine::Vec2 pivot =
        distance == -1.0f ? (from + to) * 0.5f : from + engine::Vec2(std::cos(heading), std::sin(heading)) * distance;
    const float a = angle * 0.017453292f;
    const engine::Vec2 offset = pivot - from;
    // Turns the pivot around the start point by the angle; an angle of 0 leaves it on the line and
    // the flight straight.
    const engine::Vec2 control = from + engine::Vec2(offset.x * std::cos(a) - offset.y * std::sin(a),
                                                     offset.x * std::sin(a) + offset.y * std::cos(a));
    // A duration of -1 means a speed of 1000 units per second, so a distance of 500 takes half a
    // second.
    if (duration == -1.0f) duration = d.length() / 1000.0f;
    engine::BezierConfig config;
    config.controlPoint1 = control;
    config.controlPoint2 = control;
    config.endPosition = to;
    return engine::BezierTo::create(duration, config);
}

void GameManager::addDropInWaterEffect(int points, const engine::Vec2& position) {
    if (gameModel_) gameModel_->addDropInWaterEffect(points, position);
}

}  // namespace quorvane
