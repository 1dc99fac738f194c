#pragma once

#include "engine/math.h"
#include "game/grid2d.h"

namespace quorvane {
class Bubble;
}

// The kind of a level, as its file's "mode" gives it.
enum class GameType : int {
    Star = 0,    // collect the stars of the top row
    Bird = 1,    // drop the trapped kittens
    Sprite = 2,  // a board that turns around the trapped elf
    Animal = 3,  // free the grandpa and grandma cats
    Witch = 4,   // defeat the devil that hops between witches
};

namespace game {

// The game states of GameManager::setGameState. Values without a name here are never
// requested; a request for one is only stored.
enum State : int {
    Cleared = -1,
    SetUp = 0,          // fill the board and slide it in
    Enter = 1,          // the display's entry
    PhysicsLayer = 2,   // create the falling-bubble layer
    HelpElf = 3,        // create the help elf
    LoadShot = 4,       // load the next shot
    Adjust = 5,         // move the board to its lowest row
    Launcher = 6,       // create the launcher
    GoalIntro = 7,      // open the level-goal intro
    LevelProp = 8,      // the pre-level prop (nothing to do)
    Devil = 10,         // place the devil
    WorkDone = 11,      // the work cycle after a shot has ended
    Ready = 12,         // ready to shoot
    Shooting = 14,      // a shot is released
    Flying = 15,        // a shot flies
    Readjust = 20,      // the board moves to its lowest row after a shot
    Swapping = 22,      // the launcher swap runs
    PropArmed = 23,     // a prop ball is being armed
    PropGivenUp = 24,   // a prop ball has been given up
    Work = 29,          // the work cycle: chompers, wheels, shells, arrows, makers
    Revive = 35,        // offer a revive
    Failed = 36,        // the level is lost
    Won = 38,           // record the won level
    WinAnimation = 44,  // the win sequence
    DropAll = 45,       // drop the whole board
    ClearRemain = 46,   // forget the colours left on the board
};

}  // namespace game

// The counters of the level in play. The board, the launcher and the screens read and write
// the fields directly.
struct GameInfo {
    int score = 0;
    int stars = 0;          // 0 to 3
    int target = 0;         // the goal count
    int shown = 0;          // goal progress as displayed
    int found = 0;          // goal progress that decides the win
    int virtual_shoot = 0;  // shot total as displayed; lags while extra shots fly in
    int shoot = 0;          // real shot total: given plus added
    int mode = 0;           // the level's GameType as the file gives it
    int bubble_type = 0;    // how many colours the random colour rules draw from
    int used = 0;           // shots fired
    int random_type = 0;    // the colour rule
    int one_star = 0;
    int two_star = 0;
    int three_star = 0;
    int max_star = 0;  // the full (crown) score
    bool guide = false;
    bool add_five = false;     // five extra shots chosen on the level start screen
    bool magic_array = false;  // next-bubble preview chosen on the level start screen
    // The choice came from the start screen's bonus box or its guide: nothing is spent for it.
    bool add_five_free = false;
    bool magic_array_free = false;
    int add_five_used = 0;
    int magic_array_used = 0;
    int rainbow_used = 0;
    int fire_used = 0;
    int lightning_used = 0;
};

// The record of one collision query.
struct IntersectInfo {
    enum Wall : int {
        RightWall = 0,
        LeftWall = 3,
        TopEdge = 7,  // only on turning boards
        NoWall = 9,
    };
    static constexpr float kNoRadian = 10000.0f;

    engine::Vec2 hitPoint = quorvane::kFarPoint;   // where a line meets a bubble or a wall
    engine::Vec2 cellPoint = quorvane::kFarPoint;  // centre of the cell next to the bubble met
    int wall = NoWall;
    float radian = kNoRadian;            // direction after a rebound (line tests: angle to the wall)
    quorvane::Bubble* bubble = nullptr;  // nearest bubble touched, not owned

    void reset() { *this = IntersectInfo(); }
};
