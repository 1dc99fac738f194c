// The hexagonal grid: cells and positions, neighbours and directions, board tests, the play
// rectangles and the board's vertical adjustment.
#include <cmath>

#include "engine/node.h"
#include "game/bubble.h"
#include "game/game_manager.h"
#include "game/game_model.h"

namespace quorvane {

namespace {

// 180 divided by pi, so that the radian lookup can go through the degree version and both agree on
// where one direction ends and the next begins.
constexpr float kRadToDeg = 57.29578f;


// The direction each side of a ring walks along, from its first corner to its last.
constexpr ZDirection kRingWalk[6] = {ZDirection::UpRight,  ZDirection::Right, ZDirection::DownRight,
                                     ZDirection::DownLeft, ZDirection::Left,  ZDirection::UpLeft};

// The low bit also works for rows above the board: -1 counts as odd and -2 as even.
bool isOddRow(int row) { return (row & 1) != 0; }

Grid2D stepOnce(const Grid2D& cell, int dir) { return neighbourCell(cell, dir); }

}  // namespace

// --- cells and positions ----------------------------------------------------------------

engine::Vec2 GameManager::convertToPosition(int x, int y, GameType mode) const {
    // Sprite boards put the centre of cell (0, 0) on the board's origin; the other modes put that
    // cell's top left corner there. Odd rows shift right by half a cell in both. Cell (2, 1) lands
    // at column 2.5 and 1 cell height down here, but at column 3.0 and 1.5 heights down in the
    // other modes.
    if (mode == GameType::Sprite) {
        const float column = isOddRow(y) ? static_cast<float>(x) + 0.5f : static_cast<float>(x);
        return engine::Vec2(column * kCellWidth, -static_cast<float>(y) * kCellHeight);
    }
    const float column = isOddRow(y) ? static_cast<float>(x) + 1.0f : static_cast<float>(x) + 0.5f;
    return engine::Vec2(column * kCellWidth, -(static_cast<float>(y) + 0.5f) * kCellHeight);
}

engine::Vec2 GameManager::convertToPosition(int x, int y, bool withBoard) const {
    engine::Vec2 position = convertToPosition(x, y, gameType_);
    if (withBoard) {
        // Only the board's position is added, not its rotation or scale;
        // convertToWorldPositionByBubbleParent goes through the node's own transform instead.
        if (const engine::Node* board = boardNode()) position += board->getPosition();
    }
    return position;
}

engine::Vec2 GameManager::convertToPosition(const Grid2D& cell, bool withBoard) const {
    return convertToPosition(cell.x, cell.y, withBoard);
}

Grid2D GameManager::convertToGrid(const engine::Vec2& position, GameType mode) const {
    if (mode == GameType::Sprite) {
        // The row has to be settled first, because its parity decides how far the column is
        // shifted. Adding 0.5 picks the nearest row: 1.4 cell heights down gives floor(1.9), row
        // 1. Floor rather than a plain cast keeps points above or left of the origin in negative
        // cells instead of pulling them into cell 0.
        const int row = static_cast<int>(std::floor(0.5f - position.y / kCellHeight));
        const float column = position.x / kCellWidth;
        return Grid2D(static_cast<int>(std::floor(isOddRow(row) ? column : column + 0.5f)), row);
    }
    const int row = static_cast<int>(std::floor(-position.y / kCellHeight));
    const float column = position.x / kCellWidth;
    // Undoes the shift of the corner-based layout: an odd row's cell 2 has its centre at column
    // 3.0, and 3.0 - 0.5 floors back to 2.
    return Grid2D(static_cast<int>(std::floor(isOddRow(row) ? column - 0.5f : column)), row);
}

Grid2D GameManager::convertToGrid(const engine::Vec2& position, bool fromWorld) const {
    return convertToGrid(fromWorld ? convertToBubbleParentPosition(position) : position, gameType_);
}

engine::Vec2 GameManager::convertToBubbleParentPosition(const engine::Vec2& world) const {
    const engine::Node* board = boardNode();
    // Without a board the point comes back unchanged, so callers get a usable value but no sign
    // that nothing was converted.
    return board ? board->convertToNodeSpace(world) : world;
}

engine::Vec2 GameManager::convertToWorldPositionByBubbleParent(const engine::Vec2& local) const {
    const engine::Node* board = boardNode();
    return board ? board->convertToWorldSpace(local) : local;
}

engine::Vec2 GameManager::convertToWorldPosition(const engine::Vec2& local) const {
    const GameModel* model = gameModel_;
    return model ? model->convertToWorldSpace(local) : local;
}

// --- neighbours and directions ------------------------------------------------------------

Grid2D GameManager::findGrid2D(const Grid2D& cell, ZDirection dir, int steps) const {
    const int d = static_cast<int>(dir);
    // A direction outside 0 to 5 yields the starting cell, which a caller cannot tell apart from a
    // walk of zero steps.
    if (d < 0 || d > 5) return cell;
    Grid2D current = cell;
    // Walked cell by cell, because odd rows sit half a cell to the right and the column change of
    // a diagonal step therefore depends on the row it starts from.
    for (int i = 0; i < steps; ++i) current = stepOnce(current, d);
    return current;
}

Grid2D GameManager::findGrid2DByDegrees(const Grid2D& cell, float degrees, int steps) const {
    return findGrid2D(cell, convertDirectionByDegrees(degrees), steps);
}

Grid2D GameManager::findGrid2DByRadian(const Grid2D& cell, float radians) const {
    return findGrid2D(cell, convertDirectionByRadian(radians), 1);
}

ZDirection GameManager::convertDirectionByDegrees(float degrees) const { return directionOfDegrees(degrees); }

ZDirection GameManager::convertDirectionByRadian(float radians) const {
    return convertDirectionByDegrees(radians * kRadToDeg);
}

float GameManager::formatDegrees360(float degrees) const { return degreesWithinTurn(degrees); }

float GameManager::formatDegrees180(float degrees) const {
    const float a = formatDegrees360(degrees);
    // The upper half of the turn becomes negative: 270 gives -90, and exactly 180 gives -180.
    return a >= 180.0f ? a - 360.0f : a;
}

ZDirection GameManager::checkDirection(const Grid2D& a, const Grid2D& b) const {
    for (int d = 0; d < 6; ++d) {
        // The answer is the way from b to a, so swapping the arguments gives the opposite
        // direction. Equal cells and cells further apart match no step.
        if (stepOnce(b, d) == a) return static_cast<ZDirection>(d);
    }
    return ZDirection::NotNeighbour;
}

std::vector<Grid2D> GameManager::findAroundGrid2D(const Grid2D& cell, int n, bool validOnly) const {
    std::vector<Grid2D> ring;
    if (n <= 0) return ring;
    ring.reserve(static_cast<size_t>(6 * n));
    // Sprite levels treat no cell as off the board, so validOnly changes nothing there.
    const bool skipOffBoard = validOnly && !isSpriteLevel();
    for (int side = 0; side < 6; ++side) {
        // Each side holds n cells: its first corner and the n - 1 cells after it; the last
        // corner opens the next side.
        Grid2D current = findGrid2D(cell, static_cast<ZDirection>(side), n);
        for (int i = 0; i < n; ++i) {
            if (!(skipOffBoard && isInvalid(current))) ring.push_back(current);
            // The walk moves on even when the cell was skipped, so a ring that leaves the board
            // picks up again where it comes back.
            current = findGrid2D(current, kRingWalk[side], 1);
        }
    }
    return ring;
}

std::vector<Grid2D> GameManager::findAllAroundGrid2D(const Grid2D& cell, int n, bool validOnly) const {
    std::vector<Grid2D> all;
    // Unlike findAroundGrid2D, a count below 1 still gives the first ring. The rings come nearest
    // first and without the centre cell: n = 2 gives 6 + 12 = 18 cells before any are skipped.
    const int rings = n < 1 ? 1 : n;
    for (int k = 1; k <= rings; ++k) {
        const std::vector<Grid2D> ring = findAroundGrid2D(cell, k, validOnly);
        all.insert(all.end(), ring.begin(), ring.end());
    }
    return all;
}

// --- board tests ------------------------------------------------------------------------

bool GameManager::isInvalidGrid2D(const Grid2D& cell) const { return !isSpriteLevel() && isInvalid(cell); }

bool GameManager::isAvailableGrid2D(const Grid2D& cell, bool acceptBreakable) const {
    if (isInvalidGrid2D(cell)) return false;
    const Bubble* bubble = gameModel_ ? gameModel_->findBubbleFromMap(cell) : nullptr;
    // An empty cell is available, and so is one whose bubble can be broken if the caller accepts
    // that. Without a model each cell on the board counts as empty.
    return !bubble || (acceptBreakable && bubble->isBreakable());
}

bool GameManager::isHaveBubble(int x, int y) const {
    return gameModel_ && gameModel_->findBubbleFromMap(x, y) != nullptr;
}

bool GameManager::isOutRunRect(const Bubble* bubble) const {
    // Out means that no part of the bubble touches the rectangle. This test uses the bubble's own
    // radius, the two below the shared constant.
    return !runRect_.intersectsCircle(bubble->getWorldPosition(), bubble->getR());
}

bool GameManager::isOutGameRect(const Bubble* bubble) const {
    const engine::Vec2 p = bubble->getWorldPosition();
    // The sides are compared with the bubble's centre, but top and bottom are drawn in by a
    // radius: half a bubble may stick out sideways, none of it above or below.
    return p.x < gameRect_.minX() || p.x > gameRect_.maxX() || p.y < gameRect_.minY() + Bubble::R ||
           p.y > gameRect_.maxY() - Bubble::R;
}

bool GameManager::isOutVisibleRect(const Bubble* bubble) const {
    const engine::Vec2 p = bubble->getWorldPosition();
    // Here the limits are pushed outwards by a radius, so a bubble is out only once it has passed
    // the edge completely. The lower limit is measured from world height 0.
    return p.x < visibleRect_.minX() - Bubble::R || p.x > visibleRect_.maxX() + Bubble::R || p.y < -Bubble::R ||
           p.y > visibleRect_.maxY() + Bubble::R;
}

// --- board adjustment -------------------------------------------------------------------

engine::Vec2 GameManager::adjustBubbleParent(const engine::Node* board, int lowestRow) const {
    if (!board) return engine::Vec2(0.0f, 0.0f);
    const float y0 = board->convertToWorldSpace(engine::Vec2(0.0f, 0.0f)).y;
    const float row = static_cast<float>(lowestRow);
    const float rowY = isSpriteLevel() ? -row * kCellHeight : -(row + 0.5f) * kCellHeight;
    // The move that would bring the lowest row to lowestVec2_, next to the one that would bring
    // the board to its resting height.
    const float lift = lowestVec2_.y - (y0 + rowY);
    const float rest = bubbleParentLowestVec2_.y - y0;
    // The result is a move, not a position, and it never leaves the board below its resting
    // height. With lowestVec2_ at 600, rest at 800 and the board at 800, a row 300 below the
    // origin gives lift 100, and 900 is above 800, so the board rises by 100. A row only 100 below
    // gives lift -100, so the rest move of 0 is taken.
    return engine::Vec2(0.0f, y0 + lift > bubbleParentLowestVec2_.y ? lift : rest);
}

engine::Node* GameManager::boardNode() const { return gameModel_ ? gameModel_->getBubbleParent() : nullptr; }

}  // namespace quorvane
