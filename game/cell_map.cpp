/*
 * Stores the board's bubbles in one array over a box of cells and tracks which part of it is in
 * use. Entering a bubble outside the box lays out a larger array first, then fills the slot and
 * widens the used box. Walks and clearing visit just that used box, which keeps its extent as
 * entries go and is reset when the last one leaves.
 */
#include "game/cell_map.h"

#include <algorithm>

namespace quorvane {

namespace {

// A box inverted on either axis counts as empty and adds nothing to the union.
CellBounds unite(const CellBounds& a, const CellBounds& b) {
    if (a.minX > a.maxX || a.minY > a.maxY) return b;
    if (b.minX > b.maxX || b.minY > b.maxY) return a;
    return CellBounds{std::min(a.minX, b.minX), std::max(a.maxX, b.maxX), std::min(a.minY, b.minY),
                      std::max(a.maxY, b.maxY)};
}

}  // namespace

void CellMap::reserve(const CellBounds& box) {
    const CellBounds wanted = unite(box_, box);
    if (wanted.minX != box_.minX || wanted.maxX != box_.maxX || wanted.minY != box_.minY ||
        wanted.maxY != box_.maxY) {
        layOut(wanted);
    }
}

// The new box must cover the old one, or entries outside it are lost. The const key in each slot
// rules out assignment, so a fresh vector is filled; at() still reads through the old box, which
// is replaced only afterwards.
void CellMap::layOut(const CellBounds& box) {
    std::vector<value_type> slots;
    const long width = static_cast<long>(box.maxX) - box.minX + 1;
    const long height = static_cast<long>(box.maxY) - box.minY + 1;
    slots.reserve(static_cast<size_t>(width * height));
    for (int x = box.minX; x <= box.maxX; ++x) {
        for (int y = box.minY; y <= box.maxY; ++y) slots.emplace_back(Grid2D(x, y), at(x, y));
    }
    slots_.swap(slots);
    box_ = box;
    width_ = static_cast<unsigned>(width);
    height_ = static_cast<unsigned>(height);
}

void CellMap::grow(const Grid2D& cell) {
    // Half again in the direction that lacks room, so that a board growing row by row (shots
    // docking below its lowest row) lays the array out a few times only.
    CellBounds box = unite(box_, CellBounds{cell.x, cell.x, cell.y, cell.y});
    // With rows 0 to 9, a bubble at row 10 gives padY 5 and a box down to row 15, so the next five
    // rows need no new layout.
    const int padX = std::max(4, static_cast<int>(width_ / 2));
    const int padY = std::max(4, static_cast<int>(height_ / 2));
    if (width_ > 0) {
        if (cell.x < box_.minX) box.minX = cell.x - padX;
        if (cell.x > box_.maxX) box.maxX = cell.x + padX;
        if (cell.y < box_.minY) box.minY = cell.y - padY;
        if (cell.y > box_.maxY) box.maxY = cell.y + padY;
    }
    layOut(box);
}

void CellMap::take(const Grid2D& cell) {
    ++size_;
    used_ = unite(used_, CellBounds{cell.x, cell.x, cell.y, cell.y});
}

std::pair<CellMap::iterator, bool> CellMap::emplace(const Grid2D& cell, Bubble* bubble) {
    if (!box_.contains(cell.x, cell.y)) grow(cell);
    // The reference is taken after grow, which replaces the array.
    value_type& s = slot(cell.x, cell.y);
    const iterator it(this, cell.x, cell.y);
    if (s.second || !bubble) return {it, false};
    s.second = bubble;
    take(cell);
    return {it, true};
}

Bubble* CellMap::assign(const Grid2D& cell, Bubble* bubble) {
    if (!bubble) return nullptr;
    if (!box_.contains(cell.x, cell.y)) grow(cell);
    value_type& s = slot(cell.x, cell.y);
    Bubble* was = s.second;
    s.second = bubble;
    if (!was) take(cell);
    return was;
}

CellMap::iterator CellMap::erase(iterator it) {
    if (it == end()) return it;
    // The next entry is sought before the erase, because removing the last entry resets the used_
    // box that the walk reads.
    iterator next = it;
    ++next;
    value_type& s = slot(it.x_, it.y_);
    if (s.second) {
        s.second = nullptr;
        if (--size_ == 0) used_ = CellBounds();
    }
    return next;
}

size_t CellMap::erase(const Grid2D& cell) {
    if (!at(cell)) return 0;
    erase(iterator(this, cell.x, cell.y));
    return 1;
}

CellMap::iterator CellMap::begin() const {
    if (size_ == 0) return end();
    int x = used_.minX;
    int y = used_.minY;
    if (!slot(x, y).second) advance(x, y);
    return iterator(this, x, y);
}

void CellMap::advance(int& x, int& y) const {
    // Live bounds: an entry made during a walk is met when it lies ahead.
    while (true) {
        if (++y > used_.maxY) {
            y = used_.minY;
            if (++x > used_.maxX) break;
        }
        // If the map was emptied and refilled during a walk, used_ may now start at a later row.
        if (y < used_.minY) y = used_.minY;
        if (slot(x, y).second) return;
    }
    x = INT_MAX;
    y = INT_MAX;
}

void CellMap::clear() {
    if (size_ > 0) {
        for (int x = used_.minX; x <= used_.maxX; ++x) {
            for (int y = used_.minY; y <= used_.maxY; ++y) slot(x, y).second = nullptr;
        }
    }
    size_ = 0;
    used_ = CellBounds();
}

void CellMap::swap(CellMap& other) noexcept {
    slots_.swap(other.slots_);
    std::swap(box_, other.box_);
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(size_, other.size_);
    std::swap(used_, other.used_);
}

}  // namespace quorvane
