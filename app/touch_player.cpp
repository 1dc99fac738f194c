/*
 * Turns aiming angles, points and widget names into touches queued on the director, then runs
 * frames so that the game handles them as its own input. The calls that queue touches run a frame
 * before they return, so their effects can be read straight afterwards. A shot takes its origin
 * from the cat's sight line and passes that same origin through press, drag and release. The
 * function at the end uses no touch: it clears the interface and pushes a level's start screen.
 */
#include "app/touch_player.h"

#include <cmath>

#include "engine/director.h"
#include "engine/widget.h"
#include "game/bubble.h"
#include "game/cat.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "game/game_types.h"
#include "game/sight_line.h"
#include "scene/base_ui.h"
#include "scene/scene_manager.h"
#include "ui/game_ui.h"

namespace quorvane::play {

namespace {
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kPi = 3.14159265f;
constexpr float kDragLength = 300.0f;  // px from the aim line's origin
}  // namespace

TouchPlayer::TouchPlayer(std::function<void()> step) : step_(std::move(step)) {}

void TouchPlayer::step() {
    // Calling an empty std::function throws, so it is tested before use.
    if (step_) {
        step_();
    } else {
        engine::Director::getInstance()->step(kFrame);
    }
}

// The origin is the sight line's own zero point carried into world space. On false, origin is left
// as the caller set it.
bool TouchPlayer::aimOrigin(GameModel* board, engine::Vec2& origin) {
    Cat* cat = board ? board->getCat() : nullptr;
    if (!cat || !cat->getSightLine()) return false;
    origin = cat->getSightLine()->convertToWorldSpace(engine::Vec2(0.0f, 0.0f));
    return true;
}

engine::Vec2 TouchPlayer::aimPoint(const engine::Vec2& origin, float degrees) {
    // With an origin of (400, 200), 90 degrees gives about (400, 500) and 0 degrees gives (700,
    // 200).
    const float a = degrees * kPi / 180.0f;
    return origin + engine::Vec2(std::cos(a), std::sin(a)) * kDragLength;
}

bool TouchPlayer::canShoot() {
    GameManager* manager = GameManager::getInstance();
    GameModel* board = manager->getGameModel();
    // The order matters: each pointer is tested before the call made through it.
    return manager->getGameState() == game::Ready && board && board->getCat() && board->getCat()->getBubble() &&
           manager->getGameUI() && manager->getGameUI()->isTouchAvailable();
}

void TouchPlayer::press(const engine::Vec2& origin, float degrees) {
    engine::Director::getInstance()->queueTouchBegan(kTouchId, aimPoint(origin, degrees));
    step();
}

Grid2D TouchPlayer::drag(const engine::Vec2& origin, float degrees) {
    GameModel* board = GameManager::getInstance()->getGameModel();
    SightLine* line = board && board->getCat() ? board->getCat()->getSightLine() : nullptr;
    Bubble* probe = line ? line->getProbe() : nullptr;
    // Cleared first, so a drag that marks nothing does not answer the last drag's cell.
    if (probe) probe->setGrid2D(kNoCell);
    engine::Director::getInstance()->queueTouchMoved(kTouchId, aimPoint(origin, degrees));
    step();
    // A hidden line answers kNoCell even if its probe was given a cell. A non-null probe implies a
    // non-null line, so line needs no test here.
    return probe && line->isVisible() ? probe->getGrid2D() : kNoCell;
}

bool TouchPlayer::release(const engine::Vec2& origin, float degrees) {
    GameManager* manager = GameManager::getInstance();
    GameModel* board = manager->getGameModel();
    // Counted before the touch is delivered, because a shot is recognised by the growth of this
    // list during the frame.
    const size_t flying = board ? board->getRunBubbles().size() : 0;
    engine::Director::getInstance()->queueTouchEnded(kTouchId, aimPoint(origin, degrees));
    step();
    // The board may have been replaced by the frame; ask the manager again.
    board = manager->getGameModel();
    // Going from 0 running bubbles to 1 counts as a shot, and so does a game state that has left
    // Ready. With no board left, the state alone decides.
    return (board && board->getRunBubbles().size() > flying) || manager->getGameState() != game::Ready;
}

TouchPlayer::Shot TouchPlayer::shoot(float degrees) {
    Shot shot;
    GameModel* board = GameManager::getInstance()->getGameModel();
    engine::Vec2 origin;
    if (!aimOrigin(board, origin)) return shot;
    // aimOrigin has proved the board and its cat non-null, but the cat may hold no bubble. The
    // colour is read before the three frames run, while the cat still holds what is about to be
    // shot.
    const Bubble* held = board->getCat()->getBubble();
    shot.colour = held ? held->getType() : -1;
    press(origin, degrees);
    shot.landing = drag(origin, degrees);
    shot.fired = release(origin, degrees);
    return shot;
}

void TouchPlayer::tap(const engine::Vec2& at) {
    engine::Director::getInstance()->queueTouchBegan(kTouchId, at);
    // Both touches are queued before the single step, so one frame receives them together.
    engine::Director::getInstance()->queueTouchEnded(kTouchId, at);
    step();
}

bool TouchPlayer::tapWidget(engine::Node* root, const std::string& name) {
    engine::ui::Widget* widget = root ? engine::ui::findWidget(root, name) : nullptr;
    if (!widget || !widget->isVisible()) return false;
    tap(widget->getWorldCenter());
    return true;
}

void TouchPlayer::swipe(const engine::Vec2& from, const engine::Vec2& to, int frames) {
    engine::Director* director = engine::Director::getInstance();
    director->queueTouchBegan(kTouchId, from);
    step();
    // With fewer than 1 frame the loop would queue no move at all, so at least one is made.
    frames = frames < 1 ? 1 : frames;
    for (int i = 1; i <= frames; ++i) {
        // Counting i from 1 makes the last move land exactly on the end point: 4 frames give 0.25,
        // 0.5, 0.75 and 1 of the way.
        director->queueTouchMoved(kTouchId, from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
        step();
    }
    director->queueTouchEnded(kTouchId, to);
    step();
}

BaseUI* openStartScreen(int level) {
    SceneManager* screens = SceneManager::getInstance();
    // The hub stands in this place; the title it replaced is gone.
    screens->removeAllUI(nullptr);
    screens->setSceneFlag(FarmFlag);
    GameManager::getInstance()->setContinue(false);
    // The intent carries the level number as decimal text, so level 12 goes in as "12".
    const UiIntent intent(std::string(), std::string(), std::to_string(level), UiIntent::kDefaultZ, 0, LevelFlag,
                          PushAtStart);
    return screens->pushUI(intent, nullptr);
}

}  // namespace quorvane::play
