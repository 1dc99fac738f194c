#include "app/auto_aim.h"

#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "game/bubble.h"
#include "game/bubble_kinds.h"
#include "game/cell_map.h"
#include "game/devil.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "game/game_types.h"

namespace quorvane::play {

namespace {

// What a goal freed by a shot is worth, against the bubbles it pops and drops.
constexpr int kGoalScore = 25;

Grid2D near(const Grid2D& cell, int d) { return GameManager::getInstance()->findGrid2D(cell, static_cast<ZDirection>(d), 1); }

// A set of cells, flat over the box of the board's cell map (where every bubble's cell lies);
// a cell beyond it is kept aside. Its cells in the order they came.
class CellSet {
public:
    explicit CellSet(const GameModel* board) : box_(board->getAllBubbles().bounds()) {
        if (box_.minX <= box_.maxX && box_.minY <= box_.maxY) {
            width_ = static_cast<size_t>(box_.maxX - box_.minX + 1);
            marks_.assign(width_ * static_cast<size_t>(box_.maxY - box_.minY + 1), 0);
        }
    }
    bool count(const Grid2D& c) const {
        if (!box_.contains(c.x, c.y)) return beyond_.count(c) != 0;
        return marks_[index(c)] != 0;
    }
    // Whether the cell is new to the set.
    bool insert(const Grid2D& c) {
        if (!box_.contains(c.x, c.y)) {
            if (!beyond_.insert(c).second) return false;
        } else {
            uint8_t& mark = marks_[index(c)];
            if (mark) return false;
            mark = 1;
        }
        cells_.push_back(c);
        return true;
    }
    const std::vector<Grid2D>& cells() const { return cells_; }

private:
    size_t index(const Grid2D& c) const {
        return static_cast<size_t>(c.y - box_.minY) * width_ + static_cast<size_t>(c.x - box_.minX);
    }

    CellBounds box_;
    size_t width_ = 0;
    std::vector<uint8_t> marks_;
    std::set<Grid2D> beyond_;
    std::vector<Grid2D> cells_;
};

// A kind that pops when a shot docks beside it.
bool popsOnTouch(const Bubble* b) {
    const int t = b->getType();
    if (t == Bubble::Crystal) return !b->isAnimalOn();
    return t == Bubble::Missile || t == Bubble::Bomb || t == Bubble::Add || t == Bubble::Wood1;
}

// The cells of the group a shot of `colour` docking in `cell` joins, the shot's cell first.
std::vector<Grid2D> groupCells(const GameModel* board, const Grid2D& cell, int colour) {
    CellSet group(board);
    group.insert(cell);
    for (size_t i = 0; i < group.cells().size(); ++i) {
        for (int d = 0; d < 6; ++d) {
            const Grid2D c = near(group.cells()[i], d);
            if (group.count(c)) continue;
            const Bubble* b = board->findBubbleFromMap(c);
            if (!b || joinColour(b) != colour) continue;
            group.insert(c);
        }
    }
    return group.cells();
}

// The cells joined to a holding bubble when the cells of `gone` have popped.
CellSet heldCells(const GameModel* board, const CellSet& gone) {
    CellSet held(board);
    std::vector<Grid2D> todo;
    for (const Bubble* b : board->getLinkBubbles()) {
        if (!b || gone.count(b->getGrid2D())) continue;
        if (held.insert(b->getGrid2D())) todo.push_back(b->getGrid2D());
    }
    while (!todo.empty()) {
        const Grid2D c = todo.back();
        todo.pop_back();
        for (int d = 0; d < 6; ++d) {
            const Grid2D n = near(c, d);
            if (gone.count(n) || held.count(n) || !board->findBubbleFromMap(n)) continue;
            held.insert(n);
            todo.push_back(n);
        }
    }
    return held;
}

// What the board lets fall once `gone` has popped: the bubbles held before and no longer, and
// the goals among them (kittens and grandpa cats).
void countFalls(const GameModel* board, const CellSet& gone, int& falls, int& goals) {
    const CellSet before = heldCells(board, CellSet(board));
    const CellSet after = heldCells(board, gone);
    for (const Grid2D& cell : before.cells()) {
        if (after.count(cell) || gone.count(cell)) continue;
        const Bubble* b = board->findBubbleFromMap(cell);
        if (!b) continue;
        ++falls;
        if (b->isKitten() || (b->isAnimalOn() && b->isRealOn() && b->haveOn()->getType() == Bubble::GrandpaCat)) ++goals;
    }
}

}  // namespace

int joinColour(const Bubble* b) {
    if (!b) return -1;
    if (const Bubble* cover = b->haveOn()) {
        const int kind = cover->getType();
        if (kind == Bubble::Ice) return -1;
        if (kind == Bubble::Shell && !cover->getIsOpen()) return -1;
        const int lent = bubble_kinds::matchColour(kind);
        if (kind >= Bubble::HalfBlue && kind <= Bubble::HalfYellow && lent >= 0) return lent;
    }
    return b->realNormalType();
}

int groupAround(const GameModel* board, const Grid2D& cell, int colour) {
    if (!board || colour < 0) return 0;
    return static_cast<int>(groupCells(board, cell, colour).size()) - 1;
}

const Bubble* devilWitch(const GameModel* board) {
    const Devil* devil = board ? board->getDevil() : nullptr;
    const Bubble* seat = devil ? devil->getOnBubble() : nullptr;
    const Bubble* witch = seat ? seat->getWhatOn() : nullptr;
    return witch && witch->getType() == Bubble::Witch ? witch : nullptr;
}

bool touchesWitch(const GameModel* board, const Grid2D& cell, const Bubble* witch) {
    if (!board || !witch) return false;
    for (int d = 0; d < 6; ++d) {
        const Bubble* b = board->findBubbleFromMap(cell, static_cast<ZDirection>(d), 1);
        if (b && b->getWhatOn() == witch) return true;
    }
    return false;
}

int aimScore(const GameModel* board, const Grid2D& cell, int colour, int after) {
    if (!board) return kDockScore;
    int touched = 0;
    bool virus = false;
    for (int d = 0; d < 6; ++d) {
        const Bubble* b = board->findBubbleFromMap(cell, static_cast<ZDirection>(d), 1);
        if (!b) continue;
        // A hungry chomper eats the shot and a thorn pops it, whatever else lies around.
        if (b->getType() == Bubble::Thorn || (b->getType() == Bubble::Chomper && b->canEat())) return kLostScore;
        if (b->getType() == Bubble::Viruses) virus = true;
        if (b->isShellOpen() && popsOnTouch(b)) ++touched;
    }
    int score = kDockScore;
    const int shotColour = virus ? static_cast<int>(Bubble::Viruses) : colour;
    const std::vector<Grid2D> group = groupCells(board, cell, shotColour);
    const int joined = static_cast<int>(group.size()) - 1;
    const int needed = virus ? 5 : 3;
    if (joined + 1 >= needed) {
        CellSet gone(board);
        for (size_t i = 1; i < group.size(); ++i) gone.insert(group[i]);
        int falls = 0;
        int goals = 0;
        countFalls(board, gone, falls, goals);
        int topRow = 0;
        for (const Grid2D& c : gone.cells()) topRow += c.y == 0 ? 1 : 0;
        for (const Grid2D& c : gone.cells()) {
            const Bubble* b = board->findBubbleFromMap(c);
            if (b && b->isKitten()) ++goals;
        }
        score = kPopScore + 4 * (joined + 1) + 3 * falls + kGoalScore * goals;
        if (GameManager::getInstance()->isStarLevel()) score += 8 * topRow;
        if (const Bubble* elf = board->getSpriteBubble()) {
            // The elf goes free once nothing touches it.
            bool free = true;
            for (int d = 0; d < 6 && free; ++d) {
                const Grid2D c = near(elf->getGrid2D(), d);
                if (board->findBubbleFromMap(c) && !gone.count(c)) free = false;
            }
            if (free) score += 10 * kGoalScore;
        }
    } else if (virus) {
        score = kLostScore;
    } else {
        score += 4 * joined;
    }
    score += 6 * touched;
    const Bubble* witch = devilWitch(board);
    if (touchesWitch(board, cell, witch)) {
        if (witch->getIndex() == colour) {
            score += kHitScore;
        } else if (after == colour) {
            score += kTurnScore;
        }
    }
    return score;
}

bool worthSwapping(int held, int next) {
    if (next >= kHitScore && held < kHitScore) return true;
    if (held < kPopScore && next >= kPopScore) return true;
    return held <= kDockScore && next > kDockScore;
}

float bestAim(const GameModel* board, const std::vector<AimCell>& sweep, int colour, int after, int& bestScore,
              float fallback) {
    float best = fallback;
    float bestSteep = 1e9f;
    // Neighbouring aims of a sweep mostly mark the same cell: each cell is rated once.
    std::vector<std::pair<Grid2D, int>> rated;
    rated.reserve(sweep.size());
    for (const AimCell& aim : sweep) {
        int score = -1;
        for (const auto& [cell, worth] : rated) {
            if (cell == aim.cell) {
                score = worth;
                break;
            }
        }
        if (score < 0) {
            score = aimScore(board, aim.cell, colour, after);
            rated.emplace_back(aim.cell, score);
        }
        const float steep = std::fabs(aim.degrees - 90.0f);
        if (score > bestScore || (score == bestScore && steep < bestSteep)) {
            bestScore = score;
            bestSteep = steep;
            best = aim.degrees;
        }
    }
    return best;
}

}  // namespace quorvane::play
