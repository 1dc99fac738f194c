#include "game/cell_index.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "game/bubble.h"
#include "game/game_manager.h"

namespace quorvane {

namespace {

// Beyond this many cells the box of a turning board is not worth a table: its bubbles are
// tested one by one.
constexpr long kMaxCells = 1L << 16;

// A row or column bound from a float that may lie far off the board: its floor or its ceiling,
// kept within a hundred million (the same as std::floor and std::ceil, without their calls).
int floorBound(float v) {
    if (v < -1.0e8f) return -100000000;
    if (v > 1.0e8f) return 100000000;
    const int i = static_cast<int>(v);
    return static_cast<float>(i) > v ? i - 1 : i;
}

int ceilBound(float v) {
    if (v < -1.0e8f) return -100000000;
    if (v > 1.0e8f) return 100000000;
    const int i = static_cast<int>(v);
    return static_cast<float>(i) < v ? i + 1 : i;
}

}  // namespace



void CellIndex::rebuild(const std::vector<Bubble*>& active, const engine::Node* board) {
    stale_ = false;
    items_.clear();
    outliers_.clear();
    cellOf_.assign(active.size(), -1);
    maxR_ = 0.0f;
    int minX = 0, maxX = -1, minY = 0, maxY = -1;
    bool any = false;
    for (const Bubble* b : active) {
        maxR_ = std::max(maxR_, b->getR());
        const Grid2D cell = b->getGrid2D();
        if (b->getParent() != board || cell == Grid2D::INVALID) continue;
        if (!any) {
            minX = maxX = cell.x;
            minY = maxY = cell.y;
            any = true;
        } else {
            minX = std::min(minX, cell.x);
            maxX = std::max(maxX, cell.x);
            minY = std::min(minY, cell.y);
            maxY = std::max(maxY, cell.y);
        }
    }
    const long columns = any ? static_cast<long>(maxX) - minX + 1 : 0;
    const long rows = any ? static_cast<long>(maxY) - minY + 1 : 0;
    const bool table = any && columns * rows <= kMaxCells;
    minX_ = minX;
    minY_ = minY;
    columns_ = table ? static_cast<int>(columns) : 0;
    rows_ = table ? static_cast<int>(rows) : 0;
    start_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_) + 1, 0);

    for (size_t i = 0; i < active.size(); ++i) {
        const Bubble* b = active[i];
        const Grid2D cell = b->getGrid2D();
        if (!table || b->getParent() != board || cell == Grid2D::INVALID) {
            outliers_.push_back(static_cast<uint32_t>(i));
            continue;
        }
        const int at = (cell.y - minY_) * columns_ + (cell.x - minX_);
        cellOf_[i] = at;
        ++start_[static_cast<size_t>(at) + 1];
    }
    for (size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
    const GameManager* gm = GameManager::getInstance();
    const GameType mode = gm->getGameType();
    rowY_ = gm->convertToPosition(0, 0, mode).y;
    rowX_.resize(static_cast<size_t>(rows_));
    for (int r = 0; r < rows_; ++r) rowX_[static_cast<size_t>(r)] = gm->convertToPosition(0, minY_ + r, mode).x;
    items_.resize(start_.back());
    // A second pass in list order keeps each cell's entries in that order.
    std::vector<uint32_t>& fill = found_;
    fill.assign(start_.begin(), start_.end() - 1);
    for (size_t i = 0; i < active.size(); ++i) {
        if (cellOf_[i] < 0) continue;
        items_[fill[static_cast<size_t>(cellOf_[i])]++] = static_cast<uint32_t>(i);
    }
    found_.clear();
}

void CellIndex::query(const std::vector<Bubble*>& active, const engine::Node* board,
                      const engine::Affine& boardToWorld, const engine::Affine& worldToBoard,
                      const engine::Vec2& centre, float radius, bool skipBreakable, std::vector<Bubble*>& hits) {
    if (stale_) rebuild(active, board);
    found_.clear();
    WorldPositions positions;
    positions.seed(board, boardToWorld);
    auto test = [&](uint32_t i) {
        const Bubble* b = active[i];
        if (skipBreakable && b->isBreakable()) return;
        // The distance test of Bubble::isCollision; the clearly distant are passed over
        // before the square root (the margin is far wider than the rounding of either side).
        const engine::Vec2 d = centre - positions.of(b);
        const float squared = d.x * d.x + d.y * d.y;
        const float touch = radius + b->getR();
        if (squared > touch * touch * 1.001f) return;
        if (std::sqrt(squared) <= touch) found_.push_back(i);
    };

    if (columns_ > 0 && board && std::isfinite(centre.x) && std::isfinite(centre.y)) {
        // The search box in the board node's space: touching distance plus one cell, measured
        // in that space (the board may be turned, never scaled unevenly).
        const engine::Affine& toLocal = worldToBoard;
        const engine::Vec2 local = toLocal.apply(centre);
        const float scale = toLocal.apply(centre + engine::Vec2(1.0f, 0.0f)).distance(local);
        const float reach = (radius + maxR_ + kCellWidth) * scale + 1.0f;
        // Row centres fall by one cell height a row from row 0's.
        const float y0 = rowY_;
        const int rowLo = std::max(minY_, ceilBound((y0 - (local.y + reach)) / kCellHeight));
        const int rowHi = std::min(minY_ + rows_ - 1, floorBound((y0 - (local.y - reach)) / kCellHeight));
        for (int row = rowLo; row <= rowHi; ++row) {
            const float x0 = rowX_[static_cast<size_t>(row - minY_)];
            const int colLo = std::max(minX_, ceilBound((local.x - reach - x0) / kCellWidth));
            const int colHi = std::min(minX_ + columns_ - 1, floorBound((local.x + reach - x0) / kCellWidth));
            const int base = (row - minY_) * columns_ - minX_;
            for (int column = colLo; column <= colHi; ++column) {
                const size_t at = static_cast<size_t>(base + column);
                for (uint32_t k = start_[at]; k < start_[at + 1]; ++k) test(items_[k]);
            }
        }
    }
    for (uint32_t i : outliers_) test(i);

    // The cells were visited out of list order.
    if (found_.size() > 1) std::sort(found_.begin(), found_.end());
    for (uint32_t i : found_) hits.push_back(active[i]);
}

}  // namespace quorvane
