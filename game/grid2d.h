#pragma once

#include "engine/math.h"

namespace quorvane {

// The bubble cell of the offset hexagonal grid, in design pixels.
constexpr float kCellWidth = 73.6f;
constexpr float kCellHeight = 64.0f;
// A point that stands for "not found" in the collision records.
constexpr engine::Vec2 kFarPoint(10000.0f, 10000.0f);
// The design size every level is laid out in.
constexpr float kDesignWidth = 810.0f;
constexpr float kDesignHeight = 1440.0f;

// A cell of the board: column x, row y. Row 0 is a level's top row, rows grow downward and
// row -1 is the ceiling row.
struct Grid2D {
    int x = 0;
    int y = 0;

    static const Grid2D INVALID;  // (-10000, -10000)

    constexpr Grid2D() = default;
    constexpr Grid2D(int column, int row) : x(column), y(row) {}

    bool operator==(const Grid2D& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Grid2D& o) const { return !(*this == o); }
    // Column first, then row: the order of the board's cell map.
    bool operator<(const Grid2D& o) const { return x != o.x ? x < o.x : y < o.y; }
};

inline const Grid2D Grid2D::INVALID{-10000, -10000};

}  // namespace quorvane

// The six neighbour directions; NotNeighbour is only ever an answer.
enum class ZDirection : int {
    Left = 0,
    UpLeft = 1,
    UpRight = 2,
    Right = 3,
    DownRight = 4,
    DownLeft = 5,
    NotNeighbour = 6,
};
