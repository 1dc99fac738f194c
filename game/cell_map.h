#pragma once

#include <climits>
#include <iterator>
#include <cstddef>
#include <utility>
#include <vector>

#include "game/grid2d.h"
#include "game/level_check.h"

namespace quorvane {

class Bubble;

// The board's grid: at most one bubble per cell, kept in a flat array over a box of cells (the
// box the level check allows, see boardCellBounds), so that a lookup is an index. It is walked
// column by column and, within a column, row by row: the order of an ordered map of
// (column, row), which the board's random draws follow.
//
// An entry is a cell with its bubble; a cell without one is no entry. A cell outside the box
// grows it (the array is laid out anew); the walk then covers the new cells in order too.
class CellMap {
public:
    using value_type = std::pair<const Grid2D, Bubble*>;

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CellMap::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        iterator() = default;
        reference operator*() const { return map_->slot(x_, y_); }
        pointer operator->() const { return &map_->slot(x_, y_); }
        iterator& operator++() {
            map_->advance(x_, y_);
            return *this;
        }
        iterator operator++(int) {
            iterator was = *this;
            ++*this;
            return was;
        }
        bool operator==(const iterator& o) const { return x_ == o.x_ && y_ == o.y_; }
        bool operator!=(const iterator& o) const { return !(*this == o); }

    private:
        friend class CellMap;
        iterator(const CellMap* map, int x, int y) : map_(map), x_(x), y_(y) {}
        // The cell the iterator stands on, so that growing the array moves nothing under it.
        const CellMap* map_ = nullptr;
        int x_ = INT_MAX;
        int y_ = INT_MAX;
    };
    using const_iterator = iterator;

    CellMap() = default;
    explicit CellMap(const CellBounds& box) { reserve(box); }

    // Makes the array cover the box too; entries stay.
    void reserve(const CellBounds& box);
    const CellBounds& bounds() const { return box_; }

    // The bubble of the cell, or null.
    Bubble* at(int x, int y) const {
        const unsigned dx = static_cast<unsigned>(x) - static_cast<unsigned>(box_.minX);
        const unsigned dy = static_cast<unsigned>(y) - static_cast<unsigned>(box_.minY);
        if (dx >= width_ || dy >= height_) return nullptr;
        return slots_[dx * height_ + dy].second;
    }
    Bubble* at(const Grid2D& cell) const { return at(cell.x, cell.y); }

    iterator begin() const;
    iterator end() const { return iterator(this, INT_MAX, INT_MAX); }
    iterator find(const Grid2D& cell) const { return at(cell) ? iterator(this, cell.x, cell.y) : end(); }

    // Enters the bubble (not null) for an empty cell; an occupied cell keeps its own.
    std::pair<iterator, bool> emplace(const Grid2D& cell, Bubble* bubble);
    // The cell's bubble becomes `bubble` (not null); answers the one it replaces, or null.
    Bubble* assign(const Grid2D& cell, Bubble* bubble);
    // Erases the entry and answers the next one.
    iterator erase(iterator it);
    size_t erase(const Grid2D& cell);

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Forgets every entry; the array keeps its box.
    void clear();
    void swap(CellMap& other) noexcept;

private:
    const value_type& slot(int x, int y) const { return slots_[index(x, y)]; }
    value_type& slot(int x, int y) { return slots_[index(x, y)]; }
    size_t index(int x, int y) const {
        return static_cast<size_t>(x - box_.minX) * height_ + static_cast<size_t>(y - box_.minY);
    }
    // Moves (x, y) on to the next entry in walking order, or to the end.
    void advance(int& x, int& y) const;
    void grow(const Grid2D& cell);
    void layOut(const CellBounds& box);
    void take(const Grid2D& cell);

    std::vector<value_type> slots_;  // column by column: slot (x, y) at (x - minX) * height + (y - minY)
    CellBounds box_;
    unsigned width_ = 0;
    unsigned height_ = 0;
    size_t size_ = 0;
    // The box of the cells that have held an entry since the map was last empty: the walk
    // looks only there.
    CellBounds used_;
};

}  // namespace quorvane
